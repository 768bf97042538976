#include "BackupCommands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDialog>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "ChangeLog.h"
#include "AtomicFile.h"
#include "Backup.h"
#include "RemovableMedia.h"
#include "Station.h"
#include "WorkAside.h"

namespace {

// Where a restored installation came from, for the change log.
const std::string kFromStick = "ripristino da chiavetta USB";
backup::Aside AsideWith(const char* busyText) {
  return [busyText](const std::function<void()>& work) { workaside::Run(busyText, work); };
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}
}  // namespace

cBackupCommands::cBackupCommands(cStation& station, OperatorDialogs& dialogs, ModalSeam& modal,
                                 std::function<TListaProgrammi&()> picker, std::string backupDir,
                                 std::function<void()> settingsRestored)
    : station_(station),
      dialogs_(dialogs),
      modal_(modal),
      picker_(std::move(picker)),
      backupDir_(std::move(backupDir)),
      settingsRestored_(std::move(settingsRestored)) {}

void cBackupCommands::Register(cCommandRegistry& registry) {
  registry.Register("SalvasuFloppy1Click", [this] { SalvasuFloppy1Click(); });
  registry.Register("RipristinadaFloppy1Click", [this] { RipristinadaFloppy1Click(); });
  registry.Register("SalvaarchiviosuFD1Click", [this] { SalvaarchiviosuFD1Click(); });
  registry.Register("AzzeramentoBolle1Click", [this] { AzzeramentoBolle1Click(); });
}

int cBackupCommands::Pick(const char* caption, const char* prompt, const char* countLabel,
                          const std::vector<std::string>& rows) {
  TListaProgrammi& picker = picker_();
  const QString savedCaption = picker.Caption(), savedPrompt = picker.Prompt(),
                savedCount = picker.CountLabel();
  picker.SetNames(rows);
  picker.SetCaption(caption);
  picker.SetPrompt(prompt);
  picker.SetCountLabel(countLabel);
  const int result = modal_.Exec(&picker);
  const int chosen = picker.Chosen();
  picker.SetCaption(savedCaption);
  picker.SetPrompt(savedPrompt);
  picker.SetCountLabel(savedCount);
  if (result != QDialog::Accepted || chosen < 1 || chosen > static_cast<int>(rows.size())) return 0;
  return chosen;
}

std::string cBackupCommands::ChooseMedium() {
  const media::Found found = find_ ? find_() : media::FindMedia(backupDir_, station_.Folder());
  if (found.media.empty()) {
    dialogs_.Error(found.why.empty() ? std::string(backup::kNoMedium)
                                     : backup::kNoMedium + ("\n" + found.why));
    return {};
  }
  if (found.media.size() == 1) return found.media.front();
  const int chosen = Pick(kStickCaption, kStickPrompt, kStickCount, found.media);
  return chosen > 0 ? found.media[static_cast<size_t>(chosen - 1)] : std::string();
}

// "&Salva su USB": settings, machine configuration and the program pair.
void cBackupCommands::SalvasuFloppy1Click() {
  const std::string medium = ChooseMedium();
  if (medium.empty()) return;
  cProgramStore& programs = station_.Programs();
  // A program save a crash cut between its two files is finished first,
  // so that the stick gets the two files of one pair.
  std::string error;
  programs.LoadProgramList(error);
  const cConfiguration& config = station_.Config();
  const auto items =
      backup::SettingsItems(config.IniPath(), config.CfgPath(), programs.WeightsPath(), programs.ExitsPath());
  const backup::SaveReport report =
      backup::Save(items, medium, std::time(nullptr), dialogs_, AsideWith(kSavingBusy));
  if (!report.datedFolder.empty()) station_.Log().Write("Salvataggio su USB " + report.datedFolder + "\r\n");
  backup::TellSave(report, dialogs_, backup::kSaved);
}

// "&Ripristina da USB": the files of the last save, or of a dated copy the
// operator picks; then the station takes them.
void cBackupCommands::RipristinadaFloppy1Click() {
  const std::string medium = ChooseMedium();
  if (medium.empty()) return;
  cConfiguration& config = station_.Config();
  cProgramStore& programs = station_.Programs();
  const auto items =
      backup::SettingsItems(config.IniPath(), config.CfgPath(), programs.WeightsPath(), programs.ExitsPath());
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item.name);
  std::string source = medium;
  bool dated = false;
  if (const auto copies = backup::DatedFolders(medium, names); !copies.empty()) {
    std::vector<std::string> rows{kLatestCopy};
    for (const auto& copy : copies) rows.push_back(kDatedCopy + backup::DatedFolderDate(copy));
    const int chosen = Pick(kCopyCaption, kCopyPrompt, kCopyCount, rows);
    if (chosen == 0) return;
    if (chosen > 1) {
      source = medium + "/" + copies[static_cast<size_t>(chosen - 2)];
      dated = true;
    }
  }
  const backup::RestoreReport report =
      backup::Restore(items, source, dated, programs.IntentPath(), dialogs_, AsideWith(kRestoringBusy));
  backup::TellRestore(report, dialogs_);
  if (report.restored.empty()) return;
  std::string restored;
  for (const auto& name : report.restored) restored += " " + name;
  station_.Log().Write("Ripristino da USB:" + restored + "\r\n");

  if (report.settingsChanged) {
    const Pv6Settings settingsWas = config.settings;
    const rcConfigMacchina machineWas = config.machine;
    for (const std::string& error : config.LoadConfiguration()) dialogs_.Error(error);
    for (const std::string& message :
         ConfigurationChangeMessages(settingsWas, machineWas, config.settings, config.machine, kFromStick))
      station_.Log().Write(message);
    if (settingsRestored_) settingsRestored_();
  }
  if (report.programsChanged) {
    std::string error;
    programs.LoadProgramList(error);
    if (!error.empty()) dialogs_.Error(error);
  }
  // The engine takes the settings, and the unit is identified again and
  // configured with them at its next answer; the program in work is read
  // again from the files that came back.
  station_.Engine().Post(QString(), [copy = config, settings = report.settingsChanged,
                                     programs = report.programsChanged](cEngine& e) {
    e.SetConfiguration(copy);
    RunState& run = e.State();
    if (settings) {
      run.VersionKnown = false;
      run.UnitReady = false;
      run.InitBoard = true;
    }
    if (programs) run.CurrentProgram = kProgramUnknown;
  });
}

// "Salva su &USB" of the lot menu: the lot archive.
void cBackupCommands::SalvaarchiviosuFD1Click() {
  const std::string medium = ChooseMedium();
  if (medium.empty()) return;
  const std::string archive = station_.Lots().Path();
  struct stat st {};
  if (::stat(archive.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
    dialogs_.Information(backup::kNoLotArchiveToSave);
    return;
  }
  const backup::SaveReport report = backup::Save({backup::LotArchiveItem(archive)}, medium,
                                                 std::time(nullptr), dialogs_, AsideWith(kSavingBusy));
  if (!report.datedFolder.empty())
    station_.Log().Write("Salvataggio Bolle su USB " + report.datedFolder + "\r\n");
  backup::TellSave(report, dialogs_, backup::kLotsSaved);
}

// "&Azzeramento Bolle": the archive goes, for a new season. It is not
// deleted outright: it is kept in the working folder under a dated name
// ("bolle-20261213-041502.dat"), which a rename does at once, whole.
void cBackupCommands::AzzeramentoBolle1Click() {
  cLotArchive& lots = station_.Lots();
  const std::string archive = lots.Path();
  struct stat st {};
  if (::stat(archive.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
    dialogs_.Information(kNoArchive);
    return;
  }
  // A lot taken up again from the archive, one going back into the unit, or
  // one archived whose zeroing is still to come all need their record.
  const RunState& run = station_.State();
  if (run.LotResumed || run.ReloadingLot >= 0 || station_.Run().Pending()) {
    dialogs_.Information(kResetRefused);
    return;
  }
  if (!dialogs_.Confirm(kAskReset)) return;
  const std::string kept = DatedName(archive);
  if (::rename(archive.c_str(), kept.c_str()) != 0) {
    dialogs_.Error(kResetFailed + archive + ": " + std::strerror(errno));
    return;
  }
  const int folder = ::open(FolderOf(archive).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  station_.Log().Write(DeedMessage("Archivio Bolle", "azzerato, copia in " + kept.substr(kept.rfind('/') + 1),
                                   changesource::Panel()));
  std::string error;
  lots.LoadLotList(error);  // an empty archive for the new season
  dialogs_.Information(kResetDone);
}
