#include "ProgramCommands.h"

#include <string>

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

bool cProgramCommands::EditAndWrite(int number) {
  form_.BeforeShow();
  if (modal_.Exec(&form_) != QDialog::Accepted) return false;
  std::string error;
  if (!form_.StoreProgram(store_.current, &error) || !store_.WriteProgram(number, error)) {
    dialogs_.Error(error);
    return false;
  }
  if (!error.empty()) dialogs_.Information(error);  // damaged files put in order, and where they were kept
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
  const bool written = EditAndWrite(n);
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
  std::string error;
  if (!store_.DeleteProgram(n, error))
    dialogs_.Error(error);
  else if (!error.empty())
    dialogs_.Information(error);
}

void cProgramCommands::Register(cCommandRegistry& registry, std::function<cProgramCommands&()> made) {
  registry.Register("Nuovo1Click", [made] { made().Nuovo1Click(); });
  registry.Register("Modifica1Click", [made] { made().Modifica1Click(); });
  registry.Register("Copia1Click", [made] { made().Copia1Click(); });
  registry.Register("Cancella1Click", [made] { made().Cancella1Click(); });
}
