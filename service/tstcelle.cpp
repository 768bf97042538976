/*
 * Builds the "Test Celle" dialog. ShowReadings stores the four latest readings and whether they
 * are in grams. Refresh writes them into the four fields, either whole or less the stored tares,
 * depending on the checkbox. Button1Click takes the current readings as the new tares.
 * SetUnitAnswers only changes the status line, so the fields keep their last text. Until the first
 * reading arrives Refresh does nothing, and the fields keep their "0000".
 */
#include "tstcelle.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "Numbers.h"
#include "ServiceLook.h"
#include "ServiceRules.h"

namespace {

// A weight in grams as the settings show weights: at least 4 digits, the
// sign in front of the zeros.
std::string GramsText(long grams) { return ScaleReading(std::to_string(grams), 1).value_or("----"); }

}  // namespace

TTestCelle::TTestCelle(QWidget* parent) : QDialog(parent) {
  setObjectName("TestCelle");
  setWindowTitle("Test Celle");
  formlook::Apply(this);
  setModal(true);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(formlook::Px(16));
  for (int k = 0; k < 4; ++k) {
    grid->addWidget(servicelook::NewLabel(this, QString::number(k + 1), 28), k, 0, Qt::AlignRight);
    Cella[static_cast<size_t>(k)] = servicelook::NewValue(this, QString("Cella%1").arg(k + 1), "0000", 36);
    grid->addWidget(Cella[static_cast<size_t>(k)], k, 1);
  }
  grid->setColumnStretch(1, 1);

  // Toggling the box redraws at once, switching the fields between whole and net values without
  // waiting for the next reading.
  relative = new QCheckBox("sottrai Tara ", this);
  relative->setObjectName("relative");
  relative->setFont(formlook::Font(20));
  relative->setMinimumHeight(formlook::Px(56));
  relative->setStyleSheet(
      QString("QCheckBox { color: white; } QCheckBox::indicator { width: %1px; height: %1px; }").arg(formlook::Px(32)));
  connect(relative, &QCheckBox::toggled, this, [this] { Refresh(); });
  Button1 = servicelook::NewKey(this, "Button1", "Tara Stat.");
  connect(Button1, &QPushButton::clicked, this, &TTestCelle::Button1Click);
  BitBtn1 = servicelook::NewKey(this, "BitBtn1", "Chiudi");
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  Stato = servicelook::NewState(this);

  auto* layout = new QVBoxLayout(this);
  // The caption inside the form: a kiosk shows no title bar.
  QLabel* title = formlook::NewTitle(this, 22, true);
  title->setText(windowTitle());
  layout->addWidget(title);
  layout->addLayout(grid);
  auto* tare = new QHBoxLayout;
  tare->addWidget(relative);
  tare->addStretch(1);
  tare->addWidget(Button1);
  layout->addLayout(tare);
  layout->addWidget(Stato);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtn1);
  layout->addLayout(buttons);
}

void TTestCelle::ShowReadings(const std::array<int, 4>& cells, bool scaled) {
  // The tares are kept in the same measure as the readings: a change of
  // the factor in the middle would mix them, so it starts them again.
  if (read_ && scaled != scaled_) tares_ = {};
  // For example, tares taken in counts are cleared to 0 when the first reading in grams arrives.
  // Net values then equal whole values until "Tara Stat." is pressed again.
  for (size_t k = 0; k < 4; ++k) readings_[k] = cells[k];
  scaled_ = scaled;
  // From here on Refresh draws, and SetUnitAnswers clears the status line instead of showing the
  // "in corso" text.
  read_ = true;
  Refresh();
}

void TTestCelle::SetUnitAnswers(bool answers) {
  // When the unit answers, the status is cleared once any reading has come in; before that it says
  // the cells are being read.
  if (answers) servicelook::SetState(Stato, read_ ? "" : "Lettura delle celle in corso...", false);
  else servicelook::SetState(Stato, "La centralina non risponde: valori fermi all'ultima lettura", true);
}

void TTestCelle::Button1Click() {
  // Pressed before any reading, this stores zeros as tares, and Refresh draws nothing.
  tares_ = readings_;
  Refresh();
}

void TTestCelle::Refresh() {
  if (!read_) return;
  for (size_t k = 0; k < 4; ++k) {
    std::string text;
    // In grams the subtraction is done here and the result formatted as a weight. For example, a
    // reading of 1250 with a tare of 1200 gives GramsText(50). In counts, both values go to the
    // rules' text helpers instead.
    if (scaled_)
      text = GramsText(relative->isChecked() ? readings_[k] - tares_[k] : readings_[k]);
    else
      text = relative->isChecked() ? service::RelativeCellText(readings_[k], tares_[k]) : service::CellText(readings_[k]);
    Cella[k]->setText(QString::fromStdString(text));
  }
}
