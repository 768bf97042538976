// Run state of the main window: what the polling cycle, run control and
// the download work on. One plain struct, so handlers can be tested without
// a window.
#pragma once

#include <cstdint>
#include <string>

#include "Global.h"
#include "LineWork.h"
#include "Totals.h"
#include "clPort.h"

// The program in work is not known: the next answer of the unit in state
// "4" differs from it, which makes the program be read and shown again.
inline constexpr std::int32_t kProgramUnknown = 9999;

// Which part of a download the last frame belonged to.
enum class TransferPart : std::uint8_t { None, Program, Totals };

struct RunState {
  bool UnitOn = false;         // the last status request was answered
  bool VersionKnown = false;   // version and board type read since the unit came online
  bool ResetPending = false;   // send "Z" with the next initialisation
  bool InitBoard = false;      // the next status answer runs the initialisation
  bool LotResumed = false;     // an archived lot was being worked at the last stop
  std::int32_t ResumedLot = 0;
  std::int32_t CurrentProgram = kProgramUnknown;
  std::int32_t UnitState = 0;
  cLineWork Line;              // what the serial line is doing
  std::int32_t PollCounter = 1;
  std::string ProgramPath;
  std::string BaseCaption;
  std::string BoardName = "-----";
  bool UnitReady = false;      // board identified: downloads allowed
  std::int32_t BoardType = 0;
  cTotals Totals;              // class totals, production and cost measurement
  bool ZeroAfterEnd = true;
  rcStateMachine Status;       // copy of the last status answer
  // Counts the totals readings that went through: the window keeps the lot
  // in work on disk at each one.
  std::uint32_t TotalsReadings = 0;
  // A lot going back into the unit whose download has not ended yet: it
  // becomes the lot in work (LotResumed, ResumedLot) only once all of its
  // program and totals went through. -1: none.
  std::int32_t ReloadingLot = -1;

  // Program download (one frame per tick); its kind is in Line.
  std::int32_t TransferStep = 0;
  std::int32_t TransferIndex = 0;
  std::int32_t TransferProgress = 0;
  TransferPart TransferLabel = TransferPart::None;
  // The last download ended because the unit stopped answering.
  bool TransferInterrupted = false;
  // Why the serial port is not open, and its device; None when it is open.
  PortFault PortProblem;
  std::string PortDevice;
  // A program the unit grades with is known (not 0, not unknown).
  bool ProgramKnown() const { return CurrentProgram > 0 && CurrentProgram < kProgramUnknown; }
  bool operator==(const RunState&) const = default;
};
