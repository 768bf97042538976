/*
 * Builds one station from its options: the event log, settings, program store and lot archive in
 * the data folder, an engine host, and run control, whose commands go into the station's table.
 * Open loads the settings and the program list, starts the engine, and posts a job that gives the
 * engine a copy of the settings and resets the run state. Each engine fact is passed on only when
 * a watcher is set. Run state changes and lot reloads also reach run control, and service records
 * also reach the remote consumer.
 */
#include "Station.h"

#include "ChangeLog.h"

#include <QStandardPaths>
#include <memory>

#include "Numbers.h"
#include "Totals.h"

namespace {
// Used only when options.ini is empty: "pv6.ini" in the user's writable generic configuration
// folder.
QString DefaultIniPath() {
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return dir + "/pv6.ini";
}
}  // namespace

cStation::cStation(const Options& options, OperatorDialogs& dialogs, RunParts parts)
    : options_(options),
      folder_(DataFolder(options)),
      dialogs_(dialogs),
      log_(File(datafiles::kEventLog)),
      config_(options.ini.empty() ? DefaultIniPath().toStdString() : InDataFolder(folder_, options.ini),
              File(datafiles::kMachineConfig)),
      programs_(folder_),
      lots_(folder_) {
  // The link is made here, from the options, on the device of the COM port
  // the settings name when the engine starts.
  engine_ = std::make_unique<cEngineHost>(&context_, static_cast<cEngineEvents&>(*this), dialogs_, log_, config_,
                                          folder_, [options = options_, folder = folder_](int port) {
                                            // Each call makes a fresh cRT61 at 19200 baud on the
                                            // device for that port. The lambda holds its own
                                            // copies of the options and the folder, so it does not
                                            // depend on the station's members; the port is cast to
                                            // std::uint8_t, which keeps only its low eight bits.
                                            auto link = std::make_unique<cRT61>();
                                            link->Create(static_cast<std::uint8_t>(port), 19200,
                                                         ComDevice(options, folder, port));
                                            return link;
                                          });
  // parts.modal is dereferenced here, so it must not be null.
  runControl_ =
      std::make_unique<cRunControl>(*engine_, config_, programs_, dialogs_, *parts.modal, log_, lots_,
                                    std::move(parts.picker), std::move(parts.window), folder_);
  runControl_->Register(commands_);
}

cStation::~cStation() {
  // Stops the engine before any member is destroyed, while the stores, the log and context_ that
  // the engine was given still exist.
  Shutdown();
}

void cStation::Shutdown() {
  if (engine_) engine_->Shutdown();
}

void cStation::Open(const std::string& programPath, const std::string& caption, const Told& told) {
  log_.Write("start PV6\r\n");
  // "pv6.ini" and "q52.cfg"; the engine works on a copy.
  for (const std::string& error : config_.LoadConfiguration()) told(error);
  // Program list, before the engine reads the program files: a save that a
  // crash interrupted is finished here first. Damaged program files are
  // told once, even when they could be read.
  std::string error;
  // A list that loaded but reported damaged files still reports the error, so it is told once even
  // though the list is usable.
  if (!programs_.LoadProgramList(error) || !error.empty()) told(error);
  engine_->Start();
  // The settings are copied now, after LoadConfiguration. Later changes reach the engine only
  // through ConfigurationChanged or Reconfigure.
  engine_->Post(QString(), [config = config_, programPath, caption](cEngine& e) {
    e.SetConfiguration(config);
    // Run state to its start values, the program path and the caption as
    // designed kept.
    RunState& run = e.State();
    // Every run-state field goes back to its default before the path, the caption and the dashed
    // board name are set.
    run = RunState{};
    run.ProgramPath = programPath;
    run.BaseCaption = caption;
    run.BoardName = "-----";
    e.StartMeasurement();
  });
  heading_ = LoadCompanyHeading(File(datafiles::kCompanyHeading));
  // Staff costs: they arm the cost display.
  staffCosts_ = LoadStaffCosts(File(datafiles::kStaffCosts));
  // Posts the staff cost to the engine, after the start-up job posted above.
  ApplyStaffCosts();
  // The link to the control unit, opened on the engine's thread, and the
  // polling cycle with its tick.
  engine_->Post(QString(), [](cEngine& e) { e.Start(); });
}

bool cStation::Resume(const Told& told) {
  const bool found = runControl_->LoadTemporaryLot(told);
  // Base of the hourly production: the first reading takes it.
  engine_->Post(QString(), [](cEngine& e) { e.StartMeasurement(); });
  return found;
}

void cStation::ConfigurationChanged() {
  engine_->Post(QString(), [copy = config_](cEngine& e) { e.SetConfiguration(copy); });
}

void cStation::Reconfigure(bool reset, std::function<void(bool configured)> done) {
  // The flag is shared between the job on the engine side and the completion callback, and it
  // stays alive until both have run. done may be empty.
  auto configured = std::make_shared<bool>(false);
  engine_->Post(
      QString(), [copy = config_, reset, configured](cEngine& e) { *configured = e.Reconfigure(copy, reset); },
      [configured, done = std::move(done)] {
        if (done) done(*configured);
      });
}

namespace {
// Pairs "Persone k" and "Costo k" for each row, numbered from 1, so ChangedFields can compare old
// and new values by name.
std::vector<std::pair<std::string, std::string>> CostFields(const StaffCosts& costs) {
  std::vector<std::pair<std::string, std::string>> fields;
  for (size_t k = 0; k < costs.NPers.size(); ++k) {
    fields.emplace_back("Persone " + std::to_string(k + 1), costs.NPers[k]);
    fields.emplace_back("Costo " + std::to_string(k + 1), costs.CostoL[k]);
  }
  return fields;
}
}  // namespace

bool cStation::SetStaffCosts(const StaffCosts& costs, std::string& error, const std::string& source) {
  // The changes are computed before staffCosts_ is replaced. Memory and the engine take the new
  // costs even if writing the file then fails; in that case nothing goes to the log.
  const std::vector<FieldChange> changed = ChangedFields(CostFields(staffCosts_), CostFields(costs));
  staffCosts_ = costs;
  ApplyStaffCosts();
  if (!WriteStaffCosts(File(datafiles::kStaffCosts), staffCosts_, error)) return false;
  for (const std::string& message : ChangeMessages("Costi", source, changed)) log_.Write(message);
  return true;
}

bool cStation::SetHeading(const CompanyHeading& heading, std::string& error) {
  heading_ = heading;
  return WriteCompanyHeading(File(datafiles::kCompanyHeading), heading_, error);
}

// An entry that does not parse counts as 0. For example, rows of 2 persons at 30000 and 3 at 20000
// give 120000 per hour, which is 2000 per minute. The loop always reads three rows.
void cStation::ApplyStaffCosts() {
  std::array<double, 3> persons{}, lire{};
  double perHour = 0;
  for (size_t k = 0; k < 3; ++k) {
    persons[k] = static_cast<double>(ParseStrictInteger(staffCosts_.NPers[k]).value_or(0));
    lire[k] = ParseDecimal(staffCosts_.CostoL[k]).value_or(0);
    perHour += persons[k] * lire[k];
  }
  // The cost per minute as the cost form shows it, with no decimals.
  const double perMinute = static_cast<double>(RoundHalfEven(perHour / 60.0));
  // The armed value comes from cTotals, separately from the displayed per-minute figure; the
  // engine gets both.
  const std::int32_t armed = cTotals::StaffCostPerMinute(persons, lire);
  engine_->Post(QString(), [perMinute, armed](cEngine& e) { e.SetStaffCosts(perMinute, armed); });
}

// ------------------------------------------------------------ the engine's facts

void cStation::LinkClosed() {
  // With no watcher shown, the fact is dropped.
  if (watcher_) watcher_->LinkClosed();
}
void cStation::UnitSilent(const std::string& portDevice) {
  if (watcher_) watcher_->UnitSilent(portDevice);
}
void cStation::StatusAnswered(const rcStateMachine& status) {
  if (watcher_) watcher_->StatusAnswered(status);
}
void cStation::BoardIdentified(const std::string& version, std::optional<int> boardType) {
  if (watcher_) watcher_->BoardIdentified(version, boardType);
}
void cStation::EncoderDirection(int reported) {
  if (watcher_) watcher_->EncoderDirection(reported);
}
void cStation::ProgramInWork(int number, const std::string& name) {
  if (watcher_) watcher_->ProgramInWork(number, name);
}
void cStation::ProgramClasses(const rcProgramma& program, int factor) {
  if (watcher_) watcher_->ProgramClasses(program, factor);
}
void cStation::ProgramCleared() {
  if (watcher_) watcher_->ProgramCleared();
}
void cStation::DownloadStep(const DownloadFacts& facts) {
  if (watcher_) watcher_->DownloadStep(facts);
}
void cStation::DownloadInterrupted() {
  if (watcher_) watcher_->DownloadInterrupted();
}
void cStation::TotalsRead(const cTotals& totals, bool grams, int factor) {
  if (watcher_) watcher_->TotalsRead(totals, grams, factor);
}
void cStation::ProductionAndCost(const cTotals& totals, bool costShown) {
  if (watcher_) watcher_->ProductionAndCost(totals, costShown);
}
void cStation::ServiceRecord(const ServiceRecordFacts& facts) {
  if (watcher_) watcher_->ServiceRecord(facts);
  if (remoteReadings_) remoteReadings_(facts);
}
void cStation::RunStateChanged(const RunState& state) {
  if (watcher_) watcher_->RunStateChanged(state);
  // Run control gets every state, even with no watcher shown, after the watcher has seen it.
  runControl_->StateChanged(state);
}
void cStation::LotReloaded(int n, const rcBolla& lot) {
  if (watcher_) watcher_->LotReloaded(n, lot);
  runControl_->LotReloaded(n, lot);
}
void cStation::ReloadFailed(int n, const std::string& why) {
  if (watcher_) watcher_->ReloadFailed(n, why);
  runControl_->ReloadFailed(n, why);
}
