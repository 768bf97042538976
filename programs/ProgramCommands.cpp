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
  if (store_.LoadProgramList(error)) return true;
  dialogs_.Error(error);
  return false;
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
  return true;
}

void cProgramCommands::Nuovo1Click() {
  if (!LoadList()) return;
  const int number = store_.Count() + 1;
  form_.Clear();
  const QString saved = form_.windowTitle();
  form_.setWindowTitle(kEditCaption + QString::number(number));
  EditAndWrite(number);
  form_.setWindowTitle(saved);
}

void cProgramCommands::Modifica1Click() {
  const int n = Pick(TListaProgrammi::kDefaultCaption);
  if (n == 0) return;
  std::string error;
  if (!store_.ReadProgram(n, error)) {
    dialogs_.Error(error);
    return;
  }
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
  std::string error;
  if (!store_.ReadProgram(n, error)) {
    dialogs_.Error(error);
    return;
  }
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
  std::string error;
  if (!store_.DeleteProgram(n, error)) dialogs_.Error(error);
}
