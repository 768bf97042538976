// cStation: one grading machine as the supervisor keeps it, with no window.
// It owns the absolute data folder and everything kept in it (settings,
// program store, lot archive, event log, company heading, staff costs),
// the engine that talks to the control unit, run control, and the table of
// operator commands that the subsystems fill through one module interface.
// A window shows a station (TMain); two stations in one process keep to
// their own folder and their own serial device.
//
// The station hears the engine's facts: run control takes from them what it
// needs (every run state, a lot reloaded or given up), and every fact goes
// on to the watcher shown (the window's presenter), when there is one.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "CommandRegistry.h"
#include "EngineHost.h"
#include "EventLog.h"
#include "ModalSeam.h"
#include "OperatorDialogs.h"
#include "EngineEvents.h"
#include "RunControl.h"
#include "pv6arc.h"

class cStation;

// A subsystem as the station takes it in: it registers its commands under
// their handler names, reaching the station's stores and engine through the
// station it is given.
class cModule {
 public:
  virtual ~cModule() = default;
  virtual void Register(cCommandRegistry& registry, cStation& station) = 0;
};

// A module made of a function, for subsystems whose commands need the
// window's forms (the window hands in how to reach them).
class cFunctionModule : public cModule {
 public:
  explicit cFunctionModule(std::function<void(cCommandRegistry&, cStation&)> registerCommands)
      : register_(std::move(registerCommands)) {}
  void Register(cCommandRegistry& registry, cStation& station) override { register_(registry, station); }

 private:
  std::function<void(cCommandRegistry&, cStation&)> register_;
};

class cStation : private cEngineEvents {
 public:
  // What run control needs of whoever shows the station.
  struct RunParts {
    ModalSeam* modal = nullptr;                // its pickers and forms
    std::function<TListaProgrammi&()> picker;  // the program picker
    cRunControl::Window window;                // the exits frame, the lot reports
  };

  // The folder comes from options (--workdir, else the directory the
  // program was started in, made absolute); COM<n> is opened on the device
  // --com gave it, else /dev/ttyS<n-1>.
  cStation(const Options& options, OperatorDialogs& dialogs, RunParts parts);
  ~cStation() override;
  cStation(const cStation&) = delete;
  cStation& operator=(const cStation&) = delete;

  // Where the engine's facts go on to (on the window's thread); null for
  // none.
  void Show(cEngineEvents* watcher) { watcher_ = watcher; }
  // Where the service readings go besides the watcher: the remote client
  // that holds the line (empty: nowhere).
  void SetRemoteReadings(std::function<void(const ServiceRecordFacts&)> consumer) {
    remoteReadings_ = std::move(consumer);
  }

  // Registers a subsystem's commands in the station's table.
  void Add(cModule& module) { module.Register(commands_, *this); }
  cCommandRegistry& Commands() { return commands_; }

  // Start-up, in two steps so that the window can ask its own questions
  // between them. Open: "start PV6" in the log, the settings and the
  // program list (what went wrong goes to told, in order), the staff costs
  // and the company heading, the engine started with a copy of the settings
  // and the link to the unit opened. programPath and caption are the run
  // state's.
  using Told = std::function<void(const std::string&)>;
  void Open(const std::string& programPath, const std::string& caption, const Told& told);
  // The lot in progress at the last stop goes back (false: there is none;
  // a damaged one is told), then the production is measured from now.
  bool Resume(const Told& told);
  // The settings changed: the engine takes a copy.
  void ConfigurationChanged();
  // The configuration as it stands goes to the engine and to the unit at
  // once, after what the engine is doing (cEngine::Reconfigure); done, on
  // the window's thread, says whether the unit took it.
  void Reconfigure(bool reset, std::function<void(bool configured)> done = {});
  // Staff costs: kept, written to "q52.cst" (false with error when that
  // failed) and handed to the engine.
  // Saves the staff costs; each change goes to the event log with its
  // source (changesource::Panel(), or Remote(peer) for a remote client).
  bool SetStaffCosts(const StaffCosts& costs, std::string& error, const std::string& source = "pannello");
  const StaffCosts& Costs() const { return staffCosts_; }
  // The company heading of the reports, kept and written to "pv6.az".
  bool SetHeading(const CompanyHeading& heading, std::string& error);
  const CompanyHeading& Heading() const { return heading_; }
  // The tick stops and the link closes after what the engine is doing.
  void RequestStop() { engine_->RequestStop(); }
  // The engine stops and its thread ends. Safe to call more than once.
  void Shutdown();

  const std::string& Folder() const { return folder_; }
  // A data file of the station: its name in the station's folder.
  std::string File(const std::string& name) const { return datafiles::InFolder(folder_, name); }
  OperatorDialogs& Dialogs() { return dialogs_; }
  cEventLog& Log() { return log_; }
  cConfiguration& Config() { return config_; }
  const cConfiguration& Config() const { return config_; }
  cProgramStore& Programs() { return programs_; }
  // The one lot archive of the window's thread: the lot commands, run
  // control and the reports all read and write bolle.dat through it.
  cLotArchive& Lots() { return lots_; }
  cEngineHost& Engine() { return *engine_; }
  const RunState& State() const { return engine_->State(); }
  cRunControl& Run() { return *runControl_; }

 private:
  // The engine's facts, on the station's thread.
  void LinkClosed() override;
  void UnitSilent(const std::string& portDevice) override;
  void StatusAnswered(const rcStateMachine& status) override;
  void BoardIdentified(const std::string& version, std::optional<int> boardType) override;
  void EncoderDirection(int reported) override;
  void ProgramInWork(int number, const std::string& name) override;
  void ProgramClasses(const rcProgramma& program, int factor) override;
  void ProgramCleared() override;
  void DownloadStep(const DownloadFacts& facts) override;
  void DownloadInterrupted() override;
  void TotalsRead(const cTotals& totals, bool grams, int factor) override;
  void ProductionAndCost(const cTotals& totals, bool costShown) override;
  void LotReloaded(int n, const rcBolla& lot) override;
  void ReloadFailed(int n, const std::string& why) override;
  void RunStateChanged(const RunState& state) override;
  void ServiceRecord(const ServiceRecordFacts& facts) override;

  // The staff costs as the engine needs them.
  void ApplyStaffCosts();

  Options options_;
  std::string folder_;
  OperatorDialogs& dialogs_;
  cEventLog log_;
  cConfiguration config_;
  cProgramStore programs_;
  cLotArchive lots_;
  CompanyHeading heading_;
  StaffCosts staffCosts_;
  // The engine's calls come back on this object's thread (the thread that
  // made the station).
  QObject context_;
  std::unique_ptr<cEngineHost> engine_;
  std::unique_ptr<cRunControl> runControl_;
  cCommandRegistry commands_;
  cEngineEvents* watcher_ = nullptr;
  std::function<void(const ServiceRecordFacts&)> remoteReadings_;
};
