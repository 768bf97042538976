// The heartbeat of the supervisor: one tick of the main window's 100 ms
// timer. It keeps the menus in step with the control unit, sends one frame
// of a running download, asks for the status every 12 ticks, identifies and
// configures the unit, and shows the program in work. Plain C++ over the run
// state, the link and a view, so every path runs in tests without a window.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "FixedWidth.h"
#include "OperatorDialogs.h"
#include "Numbers.h"
#include "RunState.h"
#include "clRt61.h"
#include "pv6arc.h"

// What the cycle shows; the main window implements it.
class MainView {
 public:
  virtual ~MainView() = default;
  virtual void SetPanel(int panel, const std::string& text) = 0;
  virtual void SetPanel3RightAligned(bool right) = 0;
  // Lavorazione, Assistenza1, ToolLavorazione and Assistenza2.
  virtual void SetUnitMenusEnabled(bool enabled) = 0;
  // The delete-lot items Cancella2 and Cancella4.
  virtual void SetDeleteLotEnabled(bool enabled) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // Label53 of the exits frame and Label1 of the main window.
  virtual void SetFeedBlockedVisible(bool visible) = 0;
  virtual void SetCupNumber(const std::string& text) = 0;
  // One class row of the exits frame (k = 1..12).
  virtual void SetClassRow(int k, const std::string& name, const std::string& range,
                           const std::string& exits) = 0;
  // Every total and percentage field of the frame to "0".
  virtual void ZeroTotals() = 0;
  // The totals with their shares, and the production and cost lines.
  virtual void ShowTotals(const TotalsDisplay&) {}
  virtual void ShowProductionAndCost(const std::string& /*production*/, const std::string& /*cost*/) {}
  // A copy of the run state after every tick and every operation.
  virtual void ShowRunState(const RunState&) {}
  // A lot was put back into the unit (n: its archive number, 0 the lot of
  // "pv6.tmp"): the window shows it as the lot in work.
  virtual void LotReloaded(int /*n*/, const rcBolla& /*lot*/) {}
  // A lot the unit lost could not be put back by itself (n: its archive
  // number, 0 the lot of "pv6.tmp"); why says so in words. The engine tries
  // no more: the window asks the operator for a program.
  virtual void ReloadFailed(int /*n*/, const std::string& /*why*/) {}
};

// Work of other parts of the main window that the cycle starts.
struct CycleHooks {
  std::function<void(int lot)> ReloadLot;         // program and lot sent again
  std::function<void()> Totali1Click;             // read and show the totals
  std::function<void()> ShowTotals;               // the totals display
  std::function<void()> RunTransferStep;          // one download frame
  std::function<std::string()> TransferPanel;     // panel 2 text of a download
  std::function<void(int)> ServiceReading;        // readings of a service window
  std::function<int()> TemporaryProgram;          // program of "pv6.tmp"
  std::function<void(int)> SetTemporaryProgram;
  std::function<void(const std::string&)> Log;    // the event log
};

class cPollingCycle {
 public:
  static constexpr int kStatusEveryTicks = 12;
  // Panel 1 and the cup number while the unit does not answer.
  static constexpr const char* kUnknownRate = "--,- tz/s";
  static constexpr const char* kUnknownCup = "---";

  // dialogs: where the failures of the unit's commands are told.
  cPollingCycle(RunState& run, cRT61& link, OperatorDialogs& dialogs, cConfiguration& config,
                cProgramStore& programs, MainView& view, CycleHooks hooks);

  // One tick of Timer1.
  void Timer1Timer();

  // Panel 0: program number in 2, " - ", the first 15 characters of its name.
  void ShowProgramName(int program);
  // Class names, weight ranges and exits of CurrentProgram.
  void ShowProgram();

  // Calibration factors waiting to be sent with "(".
  void SetPendingCalibration(const std::string& text) {
    pendingCalibration_ = true;
    calibrationText_ = text;
  }
  bool CalibrationPending() const { return pendingCalibration_; }

  static std::string StateCaption(char state);
  static std::string BoardText(int boardType);

 private:
  void HandleStatus();
  void Identify();
  void Initialise();
  void ReportOnce(const std::string& what, const std::string& message);
  // A command of the unit, its failure told to the operator; true when done.
  bool Told(const cLinkResult& result);

  RunState& run_;
  cRT61& link_;
  OperatorDialogs& dialogs_;
  cConfiguration& config_;
  cProgramStore& programs_;
  MainView& view_;
  CycleHooks hooks_;
  bool pendingCalibration_ = false;
  std::string calibrationText_;
  std::set<std::string> reported_;
};
