/*
 * Shows and saves the general flags of the machine configuration and the unit the totals are
 * expressed in. Prepare copies the flags from config_.machine into four check boxes and the unit
 * list. SalvaClick copies them back, writes the machine configuration and, only when that
 * succeeds, passes the change messages to WriteLog and closes the dialog as accepted. The
 * configuration and the dialog service are held by reference, so both must outlive the form.
 * Prepare belongs before each showing, because the constructor leaves every field at its default.
 */
#include "pv6pprog.h"

#include "FormButtons.h"
#include "FormLook.h"
#include "ListLook.h"

#include "ChangeLog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TParProg::TParProg(cConfiguration& config, OperatorDialogs& dialogs, QWidget* parent)
    : QDialog(parent), config_(config), dialogs_(dialogs) {
  setObjectName("ParProg");
  setWindowTitle("Parametri  Programma");
  formlook::Apply(this);
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(formlook::Px(14));
  // The caption inside the form: a kiosk shows no title bar.
  QLabel* title = formlook::NewTitle(this, 22, true);
  title->setText(windowTitle().simplified());
  layout->addWidget(title);
  // Each box is appended to the column in call order, so the four calls below fix their order on
  // screen.
  auto box = [this, layout](const char* name, const char* caption) {
    auto* b = new QCheckBox(caption, this);
    b->setObjectName(name);
    b->setMinimumHeight(formlook::Px(48));  // a finger's width on the touch screen
    b->setStyleSheet("QCheckBox::indicator { width: 32px; height: 32px; }");
    layout->addWidget(b);
    return b;
  };
  Archiviazione = box("Archiviazione", "Archiviazione");
  StampaBolla = box("StampaBolla", "Stampa Bolla");
  TxRemoto = box("TxRemoto", "Trasmissione al remoto");
  StpGrammi = box("StpGrammi", "Stampa grammature");

  auto* unitRow = new QHBoxLayout;
  unitRow->addWidget(new QLabel("Totali espressi in", this));
  TotaliSmb1 = new QComboBox(this);
  TotaliSmb1->setObjectName("TotaliSmb1");
  // Index 0 is "grammi" and index 1 is "Kilogrammi": Prepare picks by index and SalvaClick
  // compares the text, so both depend on this order and this wording.
  TotaliSmb1->addItems({"grammi", "Kilogrammi"});
  listlook::Apply(TotaliSmb1);
  TotaliSmb1->setMinimumHeight(formlook::Px(48));
  unitRow->addWidget(TotaliSmb1, 1);
  layout->addLayout(unitRow);

  layout->addLayout(SaveCloseRow(this, Salva, Chiudi));
  connect(Salva, &QPushButton::clicked, this, &TParProg::SalvaClick);
}

void TParProg::Prepare(bool lotResumed) {
  const rcConfigMacchina& m = config_.machine;
  // A flag counts as set only when it equals 1; any other stored value shows unchecked and is
  // saved back as 0.
  Archiviazione->setChecked(m.Archiviazione == 1);
  StampaBolla->setChecked(m.StampaBolla == 1);
  TxRemoto->setChecked(m.TxRemoto == 1);
  StpGrammi->setChecked(m.StpGrammi == 1);
  TotaliSmb1->setCurrentIndex(m.TotaliGrammi == 1 ? 0 : 1);
  // Only the box is disabled; SalvaClick still writes whatever state it shows.
  Archiviazione->setEnabled(!lotResumed);
}

namespace {
// The form's fields as the operator reads them, for the event log.
std::vector<std::pair<std::string, std::string>> ParameterFields(const rcConfigMacchina& m) {
  auto yes = [](int flag) { return std::string(flag == 1 ? "sì" : "no"); };
  return {{"Archiviazione", yes(m.Archiviazione)},
          {"Stampa Bolla", yes(m.StampaBolla)},
          {"Trasmissione al remoto", yes(m.TxRemoto)},
          {"Stampa grammature", yes(m.StpGrammi)},
          {"Totali espressi in", m.TotaliGrammi == 1 ? "grammi" : "Kilogrammi"}};
}
}  // namespace

void TParProg::SalvaClick() {
  rcConfigMacchina& m = config_.machine;
  // The old field texts are taken before anything is overwritten, so ChangedFields can compare
  // them with the new ones.
  const auto before = ParameterFields(m);
  m.Archiviazione = Archiviazione->isChecked() ? 1 : 0;
  m.StampaBolla = StampaBolla->isChecked() ? 1 : 0;
  m.TxRemoto = TxRemoto->isChecked() ? 1 : 0;
  m.StpGrammi = StpGrammi->isChecked() ? 1 : 0;
  m.TotaliGrammi = TotaliSmb1->currentText() == "grammi" ? 1 : 0;
  // The unit callback runs before the file is written, so it is called even when the write below
  // fails.
  if (OnWeightUnit) OnWeightUnit(m.TotaliGrammi == 1 ? "gr" : "Kg");
  std::string error;
  if (!config_.WriteMachineConfiguration(error)) {
    // The values stay in memory as chosen; the file keeps what it had.
    dialogs_.Error(error);
    return;
  }
  // Logging is optional; without WriteLog the save still completes and the dialog closes.
  if (WriteLog)
    for (const std::string& message :
         ChangeMessages("Parametri programma", changesource::Panel(), ChangedFields(before, ParameterFields(m))))
      WriteLog(message);
  // The dialog closes accepted only after a successful write.
  accept();
}
