#include "ProgramCommands.h"

#include <string>

#include "ChangeLog.h"

cProgramCommands::cProgramCommands(cProgramStore& store, TListaProgrammi& picker, TNewProgram& form,
                                   OperatorDialogs& dialogs, ModalSeam& modal, std::function<int()> currentProgram,
                                   std::function<void()> currentProgramChanged)
    : store_(store),
      picker_(picker),
      form_(form),
      dialogs_(dialogs),
      modal_(modal),
      currentProgram_(std::move(currentProgram)),
      currentProgramChanged_(std::move(currentProgramChanged)) {}

bool cProgramCommands::LoadList() {
  std::string error;
  const bool loaded = store_.LoadProgramList(error);
  // Loaded or not, what the store has to say is said (once per state of
  // its files: the store does not repeat itself).
  if (!error.empty()) dialogs_.Error(error);
  return loaded;
}

bool cProgramCommands::Read(int n) {
  std::string error;
  const bool read = store_.ReadProgram(n, error);
  if (!error.empty()) dialogs_.Error(error);
  return read;
}

int cProgramCommands::Pick(const QString& caption) {
  if (!LoadList()) return 0;
  const QString saved = picker_.Caption();
  picker_.SetCaption(caption);
  picker_.SetNames(store_.Names());
  const int result = modal_.Exec(&picker_);
  picker_.SetCaption(saved);
  const int chosen = picker_.Chosen();
  if (result != QDialog::Accepted || chosen < 1 || chosen > store_.Count()) return 0;
  return chosen;
}

std::vector<std::pair<std::string, std::string>> cProgramCommands::ChangeFields(const rcProgramma& p) {
  auto trimmed = [](std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
  };
  // An exit, a package weight or a piece count of 0 is none: shown blank,
  // the others without their leading zeros, as typed.
  auto count = [&trimmed](const std::string& text) {
    std::string shown = trimmed(text);
    while (!shown.empty() && shown.front() == '0') shown.erase(0, 1);
    return shown;
  };
  std::vector<std::pair<std::string, std::string>> fields = {{"Nome", trimmed(p.NomeProgramma)}};
  constexpr size_t classes = TNewProgram::kStoredClasses;
  for (size_t k = 0; k < classes; ++k) {
    const std::string n = " " + std::to_string(k + 1);
    std::string exits;
    for (size_t j = 0; j < 4; ++j) exits += (j ? " " : "") + count(p.Uscita[k * 4 + j]);
    fields.emplace_back("Calibro" + n, trimmed(p.NomeCal[k]));
    fields.emplace_back("Uscite" + n, trimmed(exits));
    fields.emplace_back("Peso confez." + n, count(p.Pconf[k]));
    fields.emplace_back("Numero confezione" + n, count(p.Nconf[k]));
    fields.emplace_back("Modo" + n, p.Modo[k]);
  }
  for (size_t k = 0; k <= classes; ++k) fields.emplace_back("Limite " + std::to_string(k + 1), trimmed(p.LimiteCal[k]));
  return fields;
}

std::string cProgramCommands::Named(int n, const std::string& name) {
  std::string shown = name;
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return "Programma " + std::to_string(n) + (shown.empty() ? "" : " " + shown);
}

bool cProgramCommands::EditAndWrite(int number, const rcProgramma* before) {
  form_.BeforeShow();
  if (modal_.Exec(&form_) != QDialog::Accepted) return false;
  std::string error;
  if (!form_.StoreProgram(store_.current, &error) || !store_.WriteProgram(number, error)) {
    dialogs_.Error(error);
    return false;
  }
  if (!error.empty()) dialogs_.Information(error);  // damaged files put in order, and where they were kept
  if (WriteLog) {
    // Compared as stored: the files keep fixed widths and padded values.
    std::string unused;
    rcProgramma stored = store_.current;
    if (store_.ReadProgram(number, unused)) stored = store_.current;
    const std::string what = Named(number, stored.NomeProgramma);
    // A new program: each field it was given, against an empty one as the
    // files would keep it (zeros in the exits, the default mode).
    rcProgramma blank;
    cProgramStore::ParseRecords(cProgramStore::BuildWeightsRecord(blank), cProgramStore::BuildExitsRecord(blank), blank);
    std::vector<std::string> messages =
        ChangeMessages(before ? what : what + " nuovo", changesource::Panel(),
                       ChangedFields(ChangeFields(before ? *before : blank), ChangeFields(stored)));
    if (!before && messages.empty()) messages.push_back(DeedMessage(what, "nuovo", changesource::Panel()));
    for (const std::string& message : messages) WriteLog(message);
  }
  return true;
}

void cProgramCommands::Nuovo1Click() {
  if (!LoadList()) return;
  const int number = store_.Count() + 1;
  form_.Clear();
  // The editor keeps the caption of the new program afterwards: unlike
  // "&Modifica", "&Nuovo" does not put the previous one back.
  form_.setWindowTitle(kEditCaption + QString::number(number));
  EditAndWrite(number);
}

void cProgramCommands::Modifica1Click() {
  const int n = Pick(TListaProgrammi::kDefaultCaption);
  if (n != 0) EditNumber(n);
}

void cProgramCommands::EditNumber(int n) {
  if (n < 1 || !Read(n)) return;
  const QString saved = form_.windowTitle();
  form_.setWindowTitle(kEditCaption + QString::number(n));
  form_.LoadProgram(store_.current);
  const rcProgramma before = store_.current;
  const bool written = EditAndWrite(n, &before);
  form_.setWindowTitle(saved);
  // The program in the machine changed: the main window shows it again and
  // sends it to the control unit.
  if (written && currentProgram_ && n == currentProgram_() && currentProgramChanged_) currentProgramChanged_();
}

void cProgramCommands::Copia1Click() {
  const int n = Pick(kCopyCaption);
  if (n == 0) return;
  const int number = store_.Count() + 1;
  if (!Read(n)) return;
  form_.LoadProgram(store_.current);
  EditAndWrite(number);
}

void cProgramCommands::Cancella1Click() {
  const int n = Pick(kDeleteCaption);
  if (n == 0) return;
  if (currentProgram_ && n == currentProgram_()) {
    dialogs_.Error(kCurrentNotDeleted);
    return;
  }
  // One touch on the list must not be enough to lose a program.
  QString name = QString::fromStdString(store_.Names()[static_cast<size_t>(n - 1)]).trimmed();
  if (name.isEmpty()) name = TListaProgrammi::kNoName;
  if (!dialogs_.Confirm(kConfirmDelete + std::to_string(n) + " - " + name.toStdString() + "?")) return;
  const std::string what = Named(n, store_.Names()[static_cast<size_t>(n - 1)]);
  std::string error;
  if (!store_.DeleteProgram(n, error)) {
    dialogs_.Error(error);
    return;
  }
  if (!error.empty()) dialogs_.Information(error);
  if (WriteLog) WriteLog(DeedMessage(what, "cancellato", changesource::Panel()));
}

void cProgramCommands::Register(cCommandRegistry& registry, std::function<cProgramCommands&()> made) {
  registry.Register("Nuovo1Click", [made] { made().Nuovo1Click(); });
  registry.Register("Modifica1Click", [made] { made().Modifica1Click(); });
  registry.Register("Copia1Click", [made] { made().Copia1Click(); });
  registry.Register("Cancella1Click", [made] { made().Cancella1Click(); });
}
