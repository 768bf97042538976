/*
 * Builds the "TEST NETTO MEMORIZZATO" dialog: a grid of four lines, each with a cup, a tare and a
 * net field. ShowTares fills the tare column from the cells' tares before the test. ShowStored
 * rewrites the cup and net fields on every record. It rewrites the tare only when
 * service::KeepsShownTare says the stored tare should not keep the one already shown.
 */
#include "tstmem.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "FixedWidth.h"
#include "Numbers.h"
#include "ServiceLook.h"
#include "ServiceRules.h"

namespace {

// PadLeft fills the value to 4 characters.
QString Right4(long value) { return QString::fromStdString(PadLeft(std::to_string(value), 4)); }
// A weight in grams as the settings show weights.
QString Grams(long grams) { return QString::fromStdString(ScaleReading(std::to_string(grams), 1).value_or("----")); }

}  // namespace

TTestMem::TTestMem(QWidget* parent) : QDialog(parent) {
  setObjectName("TestMem");
  setWindowTitle("TEST NETTO MEMORIZZATO");
  formlook::Apply(this);
  setModal(true);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(formlook::Px(12));
  const char* heads[] = {"N. TAZZA", "TARA", "NETTO"};
  // The headers sit in row 0, columns 1 to 3; column 0 of rows 1 to 4 holds the line numbers.
  for (int c = 0; c < 3; ++c) grid->addWidget(servicelook::NewLabel(this, heads[c]), 0, c + 1, Qt::AlignCenter);
  for (int k = 0; k < 4; ++k) {
    const size_t i = static_cast<size_t>(k);
    grid->addWidget(servicelook::NewLabel(this, QString::number(k + 1), 28), k + 1, 0, Qt::AlignRight);
    Ntazza[i] = servicelook::NewValue(this, QString("Ntazza%1").arg(k + 1), "0000");
    Tara[i] = servicelook::NewValue(this, QString("Tara%1").arg(k + 1), "0000");
    Netto[i] = servicelook::NewValue(this, QString("Netto%1").arg(k + 1), "0000");
    grid->addWidget(Ntazza[i], k + 1, 1);
    grid->addWidget(Tara[i], k + 1, 2);
    grid->addWidget(Netto[i], k + 1, 3);
  }
  for (int c = 1; c <= 3; ++c) grid->setColumnStretch(c, 1);

  BitBtn1 = servicelook::NewKey(this, "BitBtn1", "Chiudi");
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

  servicelook::Arrange(this, grid, {BitBtn1});
}

void TTestMem::ShowTares(const std::array<int, 4>& tares, int factor) {
  // The multiplication is done in long, so a large tare times the factor does not overflow int.
  // For example, tare 300 with factor 2 shows 600, while factor 0 shows 300 as it is.
  for (size_t k = 0; k < 4; ++k) Tara[k]->setText(Right4(factor >= 1 ? static_cast<long>(tares[k]) * factor : tares[k]));
}

void TTestMem::ShowStored(const std::array<rcTestMemorizzato, 4>& lines, bool scaled) {
  for (size_t k = 0; k < 4; ++k) {
    const rcTestMemorizzato& r = lines[k];
    Ntazza[k]->setText(Right4(r.Ntazza));
    // KeepsShownTare gets the tare padded to 4 characters. When it returns true, the tare from
    // ShowTares or from an earlier record stays on screen.
    if (!service::KeepsShownTare(PadLeft(std::to_string(r.Tara), 4)))
      Tara[k]->setText(scaled ? Grams(r.Tara) : Right4(r.Tara));
    // The net is rewritten on every record, in grams or counts to match the tare.
    Netto[k]->setText(scaled ? Grams(r.Netto) : Right4(r.Netto));
  }
}
