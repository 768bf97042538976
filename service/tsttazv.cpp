#include "tsttazv.h"

#include <QGridLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "FixedWidth.h"
#include "ServiceLook.h"
#include "ServiceRules.h"

TTestTazzeVuote::TTestTazzeVuote(int factor, Start start, QWidget* parent)
    : QDialog(parent), factor_(factor), start_(std::move(start)) {
  setObjectName("TestTazzeVuote");
  setWindowTitle("Test Tazze Vuote");
  formlook::Apply(this);
  setModal(true);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(formlook::Px(16));
  grid->addWidget(servicelook::NewLabel(this, "Numero Tazza"), 0, 1, Qt::AlignCenter);
  grid->addWidget(servicelook::NewLabel(this, "Valore"), 0, 2, Qt::AlignCenter);
  for (int k = 0; k < 4; ++k) {
    const size_t i = static_cast<size_t>(k);
    grid->addWidget(servicelook::NewLabel(this, QString("L %1").arg(k + 1), 28), k + 1, 0, Qt::AlignRight);
    NTazza[i] = servicelook::NewValue(this, QString("NTazza%1").arg(k + 1), "000");
    Valore[i] = servicelook::NewValue(this, QString("Valore%1").arg(k + 1), "000");
    grid->addWidget(NTazza[i], k + 1, 1);
    grid->addWidget(Valore[i], k + 1, 2);
  }
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);

  const service::EmptyCupLimit atStart = service::EmptyCupLimitAtStart(factor);
  // The position runs 1..999 and starts where EmptyCupLimitAtStart puts it; each position's text
  // comes from EmptyCupLimitText with the weight factor, so the grams shown depend on that factor.
  UpDown1 = new TUpDown("UpDown1", 1, 999, atStart.upDown,
                        [factor](int position) { return QString::fromStdString(service::EmptyCupLimitText(position, factor)); }, this);
  UpDown1->Field()->setObjectName("LimiteGr");
  // On opening the field shows the limit of the settings as it stands.
  UpDown1->Field()->setText(QString::fromStdString(atStart.shown));
  Button1 = servicelook::NewKey(this, "Button1", "Inizio");
  connect(Button1, &QPushButton::clicked, this, &TTestTazzeVuote::Button1Click);
  BitBtn1 = servicelook::NewKey(this, "BitBtn1", "Chiudi");
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  Stato = servicelook::NewState(this);
  // Disabled until SetLineReady(true); the status says the link is being set up meanwhile.
  Button1->setEnabled(false);
  servicelook::SetState(Stato, "Collegamento con la centralina...", false);

  auto* limit = new QHBoxLayout;
  limit->addWidget(servicelook::NewLabel(this, "Limite +/-"));
  limit->addWidget(UpDown1, 1);
  limit->addWidget(servicelook::NewLabel(this, "gr"));
  limit->addSpacing(formlook::Px(16));
  limit->addWidget(Button1);

  auto* layout = new QVBoxLayout(this);
  // The caption inside the form: a kiosk shows no title bar.
  QLabel* title = formlook::NewTitle(this, 22, true);
  title->setText(windowTitle());
  layout->addWidget(title);
  layout->addLayout(grid);
  layout->addLayout(limit);
  layout->addWidget(Stato);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtn1);
  layout->addLayout(buttons);
}

void TTestTazzeVuote::SetLineReady(bool ready) {
  Button1->setEnabled(ready);
  if (ready) servicelook::SetState(Stato, "Fermo: scegliere il limite e premere Inizio", false);
  else servicelook::SetState(Stato, "La centralina è impegnata da un altro test", true);
}

void TTestTazzeVuote::ShowEmptyCup(const rcCOntrolloTazzeVuote& record) {
  // A line outside 1..4 would index past the four rows; readings that arrive before a start is
  // confirmed, during a restart or after Stop are dropped.
  if (!running_ || record.line < 1 || record.line > 4) return;
  const size_t k = static_cast<size_t>(record.line - 1);
  // The cup number is padded to three digits, so cup 7 shows as "007".
  NTazza[k]->setText(QString::fromStdString(ZeroPad(std::to_string(record.NTazza), 3)));
  Valore[k]->setText(QString::fromStdString(record.Valore));
}

void TTestTazzeVuote::Button1Click() {
  // A second press while a start is pending does nothing, and so does any press when no start
  // function was given.
  if (starting_ || !start_) return;
  // The limit is read from the field's text rather than the position, so an unusable text yields
  // no parameter and nothing is sent.
  const auto parameter = service::EmptyCupLimitParameter(UpDown1->Field()->text().toStdString(), factor_);
  if (!parameter) {
    servicelook::SetState(Stato, "Limite non valido", true);
    return;
  }
  // A press during a running check asks the unit to restart; running_ drops at once so readings
  // are hidden until the unit answers.
  const bool restart = running_;
  running_ = false;
  starting_ = true;
  Button1->setEnabled(false);
  servicelook::SetState(Stato, "Avvio del controllo...", false);
  QPointer<TTestTazzeVuote> self(this);  // the window may close before the unit answers
  start_(*parameter, restart, [this, self](bool started) {
    if (!self) return;
    starting_ = false;
    // The key comes back whatever the answer, so a refused start can be tried again.
    Button1->setEnabled(true);
    // "running" only once the unit took the start.
    running_ = started;
    if (started) servicelook::SetState(Stato, "Controllo in corso", false);
    else servicelook::SetState(Stato, "Controllo non avviato", true);
  });
}
