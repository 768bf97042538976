// The heartbeat of the supervisor: one tick of the engine's 100 ms timer.
// It sends one frame of a running download, asks for the status every 12
// ticks, identifies and configures the unit, tells what it learns as facts
// and takes one reading for the holder of the line's lease. Plain C++ over
// the run state, the link and the engine's work, so every path runs in tests
// without a window.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "EngineEvents.h"
#include "FixedWidth.h"
#include "OperatorDialogs.h"
#include "Numbers.h"
#include "RunState.h"
#include "clRt61.h"
#include "pv6arc.h"

// The engine's work that the tick starts, by name.
class cCycleWork {
 public:
  virtual ~cCycleWork() = default;
  // The totals read and shown; a failure is told as for the operator's
  // "Totali".
  virtual void ReadTotals() = 0;
  // The totals shown as last read.
  virtual void ShowTotals() = 0;
  // One frame of the download in progress.
  virtual void SendDownloadFrame() = 0;
  // A lot the unit lost goes back: its program and its totals (0: the lot
  // of "pv6.tmp").
  virtual void ReloadLot(int lot) = 0;
  // The program of the lot in progress at the last stop ("pv6.tmp"), 0
  // when there is none.
  virtual int TemporaryProgram() const = 0;
  // One reading for the holder of the line's lease.
  virtual void ServiceReading(ServiceKind kind) = 0;
  // A line of the event log.
  virtual void Log(const std::string& line) = 0;
};

class cPollingCycle {
 public:
  static constexpr int kStatusEveryTicks = 12;

  // dialogs: where the failures of the unit's commands are told.
  cPollingCycle(RunState& run, cRT61& link, OperatorDialogs& dialogs, cConfiguration& config,
                cProgramStore& programs, cEngineEvents& events, cCycleWork& work);

  // One tick of the 100 ms timer.
  void Tick();

  // The program in work and its name, as stored.
  void ShowProgramName(int program);
  // Class names, weight ranges and exits of CurrentProgram.
  void ShowProgram();

  // Calibration factors waiting to be sent with "(": they go after a
  // status the unit answered, while nothing else holds the line, at most
  // once a status period; a failure is told once, the next answers try
  // again.
  void SetPendingCalibration(const std::string& text) {
    pendingCalibration_ = true;
    calibrationText_ = text;
    calibrationFailed_ = false;
  }
  std::optional<std::string> PendingCalibration() const {
    return pendingCalibration_ ? std::optional<std::string>(calibrationText_) : std::nullopt;
  }
  bool CalibrationPending() const { return pendingCalibration_; }

  // The unit configured from the configuration as it is now: tare delay,
  // magnet type, "C" + the configuration string, rotation, and "Z" when a
  // reset is pending. True when "C" went through; otherwise the next
  // status answer tries again.
  bool Initialise();

 private:
  void HandleStatus();
  void Identify();
  void ReportOnce(const std::string& what, const std::string& message);
  // A command of the unit, its failure told to the operator; true when done.
  bool Told(const cLinkResult& result);
  // The factors waiting, after a status answer.
  void SendPendingCalibration();

  RunState& run_;
  cRT61& link_;
  OperatorDialogs& dialogs_;
  cConfiguration& config_;
  cProgramStore& programs_;
  cEngineEvents& events_;
  cCycleWork& work_;
  bool pendingCalibration_ = false;
  std::string calibrationText_;
  bool calibrationFailed_ = false;  // told once; the next failures are not
  std::set<std::string> reported_;
};
