// What the engine tells whoever watches the machine: facts about the unit,
// the program in work, the totals and the download, as the engine learns
// them. No text for a screen is made here: the shell words these facts for
// its panels, state band and status bar, and a remote client for its
// replies, from the same calls.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "RunState.h"
#include "Totals.h"
#include "pv6arc.h"

// The progress of a download after one of its frames.
struct DownloadFacts {
  TransferPart part = TransferPart::None;  // what the last frame belonged to
  int progress = 0;                        // per cent of that part
  bool running = false;                    // frames are still to go
  bool interrupted = false;                // the unit stopped answering in the middle
};

// One service reading of a tick, for the holder of the line's lease: the
// field of its kind is filled, the others stay empty. Numbers as the unit
// gave them, except where the weight factor of the settings is 2 or more
// (scaled): then the weights the unit counts in units of the factor are
// given in grams, as ScaleReading turns them — the cells, the stored
// weights' tare and net, the calibration's weight, the empty-cup value
// (its first character, the sign, stays; the rest is scaled).
struct ServiceRecordFacts {
  ServiceKind kind = ServiceKind::Cells;
  int factor = 1;       // the weight factor of the settings
  bool scaled = false;  // factor >= 2: the weights below are in grams
  std::array<int, 4> cells{};                 // Cells: lines 1..4
  std::array<rcTestMemorizzato, 4> stored{};  // StoredWeights: the latest of lines 1..4 (a tare of 0 is
                                              // none yet: the window keeps what it shows)
  rcCalibrazioneLinee calibration{};          // Calibration
  rcTestEncoder encoder{};                    // Encoder
  rcCOntrolloTazzeVuote emptyCup{};           // EmptyCups
  rcTracciaGrafica trace{};                   // Trace
};

class cEngineEvents {
 public:
  virtual ~cEngineEvents() = default;

  // The link is not watched: before the engine started, after it stopped.
  virtual void LinkClosed() = 0;
  // A status request was not answered. portDevice names the device of a
  // port that is not open; empty when the port is open and the unit silent.
  virtual void UnitSilent(const std::string& portDevice) = 0;
  // The unit answered a status request.
  virtual void StatusAnswered(const rcStateMachine& status) = 0;
  // The unit's version was read; its board type too when it answered it.
  virtual void BoardIdentified(const std::string& version, std::optional<int> boardType) = 0;
  // The encoder's direction as the unit reported it (1 clockwise).
  virtual void EncoderDirection(int reported) = 0;
  // The program in work and its name as stored ("" when it is not stored).
  virtual void ProgramInWork(int number, const std::string& name) = 0;
  // Its classes, limits and exits; factor is the weight factor of the
  // settings (below 1: the limits are shown as stored).
  virtual void ProgramClasses(const rcProgramma& program, int factor) = 0;
  // No program in work: classes and totals are empty.
  virtual void ProgramCleared() = 0;
  // One frame of a download went (or the download ended).
  virtual void DownloadStep(const DownloadFacts& facts) = 0;
  // A download ended because the unit stopped answering: it holds no
  // program that can be graded with.
  virtual void DownloadInterrupted() = 0;
  // The totals as last read; grams: the settings show them in grams.
  virtual void TotalsRead(const cTotals& totals, bool grams, int factor) = 0;
  // The production and cost measurement after a reading; costShown: the
  // staff costs arm the cost display.
  virtual void ProductionAndCost(const cTotals& totals, bool costShown) = 0;
  // A lot went back into the unit (n its archive number, 0 the lot of
  // "pv6.tmp"): it is the lot in work.
  virtual void LotReloaded(int n, const rcBolla& lot) = 0;
  // A lot the unit lost could not be put back by itself; why in words.
  virtual void ReloadFailed(int n, const std::string& why) = 0;
  // A copy of the run state after every tick and every operation.
  virtual void RunStateChanged(const RunState& state) = 0;
  // A service reading of the tick for the lease's holder: at most one a
  // tick, only when there is something new.
  virtual void ServiceRecord(const ServiceRecordFacts& facts) = 0;
};
