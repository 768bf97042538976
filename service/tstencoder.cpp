/*
 * Builds the "Test Encoder" dialog: seven read-only fields (turn, value and five errors), each
 * laid out by a row helper. ShowEncoder rewrites all seven from one rcTestEncoder, each padded to
 * 4 characters.
 */
#include "tstencoder.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "FixedWidth.h"
#include "ServiceLook.h"

namespace {

// PadLeft fills the number to 4 characters.
QString Right4(int value) { return QString::fromStdString(PadLeft(std::to_string(value), 4)); }

}  // namespace

TTestEncoder::TTestEncoder(QWidget* parent) : QDialog(parent) {
  setObjectName("TestEncoder");
  setWindowTitle("Test Encoder");
  formlook::Apply(this);
  setModal(true);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(formlook::Px(16));
  // Puts a right-aligned caption in column 0 and an empty value field named name in column 1 of
  // the given row, and returns the field.
  auto row = [&](int at, const QString& caption, const QString& name) {
    grid->addWidget(servicelook::NewLabel(this, caption), at, 0, Qt::AlignRight);
    QLabel* value = servicelook::NewValue(this, name, "");
    grid->addWidget(value, at, 1);
    return value;
  };
  NGiro = row(0, "N. Giro", "NGiro");
  Valore = row(1, "Valore", "Valore");
  const char* errors[] = {"Ultimo Errore", "Penultimo Errore", "Terzultimo Errore", "Quartultimo Errore",
                          "Quintultimo Errore"};
  // Errore1..Errore5 take rows 2 to 6, with captions in the same order as the Errore array.
  for (int k = 0; k < 5; ++k) Errore[static_cast<size_t>(k)] = row(k + 2, errors[k], QString("Errore%1").arg(k + 1));
  grid->setColumnStretch(1, 1);

  BitBtn1 = servicelook::NewKey(this, "BitBtn1", "Chiudi");
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

  servicelook::Arrange(this, grid, {BitBtn1});
}

void TTestEncoder::ShowEncoder(const rcTestEncoder& values) {
  NGiro->setText(Right4(values.NGiro));
  Valore->setText(Right4(values.Valore));
  for (size_t k = 0; k < 5; ++k) Errore[k]->setText(Right4(values.Errore[k]));
}
