#include "pv6ic.h"

#include <QGridLayout>
#include <QRegularExpressionValidator>
#include <QHBoxLayout>

#include "FormButtons.h"
#include <QVBoxLayout>
#include <cmath>

#include "FormLook.h"
#include "KeypadRules.h"
#include "NumKeyboard.h"

namespace {

// A number as the operator typed it; no value when it is not one.
std::optional<double> Number(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  return ok ? std::optional<double>(v) : std::nullopt;
}

QString Fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

QLineEdit* NewField(QWidget* parent, const QString& name, int maxLength) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaxLength(maxLength);
  e->setAlignment(Qt::AlignRight);
  e->setMinimumHeight(46);
  e->setMinimumWidth(120);
  return e;
}

QLabel* NewResult(QWidget* parent, const QString& name) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setMinimumSize(140, 46);
  l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  l->setStyleSheet("background: #f4f4ee; padding-right: 6px;");
  return l;
}

}  // namespace

TImpCosti::TImpCosti(OperatorDialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
  setObjectName("ImpCosti");
  setWindowTitle("Impostazione Costi");
  formlook::Apply(this);
  setModal(true);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(10);
  grid->addWidget(new QLabel("N. Persone", this), 0, 1);
  grid->addWidget(new QLabel("Costo Orario  £", this), 0, 2);
  grid->addWidget(new QLabel("Euro", this), 0, 3);
  for (int k = 0; k < 3; ++k) {
    grid->addWidget(new QLabel(QString("Categoria %1").arg(k + 1), this), k + 1, 0);
    NPers[k] = NewField(this, QString("NPers%1").arg(k + 1), 3);
    CostoL[k] = NewField(this, QString("CostoL%1").arg(k + 1), 7);
    CostoE[k] = NewField(this, QString("CostoE%1").arg(k + 1), 6);
    // Digits only (a decimal point in euro): nothing else reaches q52.cst.
    NPers[k]->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d*"), NPers[k]));
    CostoL[k]->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d*"), CostoL[k]));
    CostoE[k]->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d*\\.?\\d{0,2}"), CostoE[k]));
    grid->addWidget(NPers[k], k + 1, 1);
    grid->addWidget(CostoL[k], k + 1, 2);
    grid->addWidget(CostoE[k], k + 1, 3);
    connect(NPers[k], &QLineEdit::textChanged, this, [this] { Recompute(); });
    connect(CostoL[k], &QLineEdit::textChanged, this, [this, k] { LireChanged(k); });
    connect(CostoE[k], &QLineEdit::textChanged, this, [this, k] { EuroChanged(k); });
  }
  CostoCompL = NewResult(this, "CostoCompL");
  CostoCompE = NewResult(this, "CostoCompE");
  CostoMinutoL = NewResult(this, "CostoMinutoL");
  CostoMinutoE = NewResult(this, "CostoMinutoE");
  grid->addWidget(new QLabel("Costo orario complessivo", this), 4, 0, 1, 2);
  grid->addWidget(CostoCompL, 4, 2);
  grid->addWidget(CostoCompE, 4, 3);
  grid->addWidget(new QLabel("Costo / Minuto", this), 5, 0, 1, 2);
  grid->addWidget(CostoMinutoL, 5, 2);
  grid->addWidget(CostoMinutoE, 5, 3);

  NumKeyboard1 = new TNumKeyboard(this);
  NumKeyboard1->setObjectName("NumKeyboard1");
  NumKeyboard1->setFixedSize(240, 230);
  connect(NumKeyboard1, &TNumKeyboard::OnClick, this, &TImpCosti::NumKeyboard1Click);

  QHBoxLayout* buttons = SaveCloseRow(this, Salva, Chiudi);
  connect(Salva, &QPushButton::clicked, this, &TImpCosti::SalvaClick);

  auto* top = new QHBoxLayout;
  top->addLayout(grid, 1);
  top->addWidget(NumKeyboard1, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
}

void TImpCosti::Load(const StaffCosts& costs) {
  for (int k = 0; k < 3; ++k) {
    NPers[k]->setText(QString::fromStdString(costs.NPers[k]).trimmed());
    CostoL[k]->setText(QString::fromStdString(costs.CostoL[k]).trimmed());
    const auto lire = Number(CostoL[k]->text());
    CostoE[k]->setText(lire ? Fixed(*lire / kLirePerEuro, 2) : QString());
  }
  Recompute();
}

StaffCosts TImpCosti::Texts() const {
  StaffCosts c;
  for (int k = 0; k < 3; ++k) {
    c.NPers[k] = NPers[k]->text().trimmed().toStdString();
    c.CostoL[k] = CostoL[k]->text().trimmed().toStdString();
  }
  return c;
}

double TImpCosti::CostoMinutoValue() const { return Number(CostoMinutoL->text()).value_or(0); }

void TImpCosti::Recompute() {
  double perHour = 0;
  for (int k = 0; k < 3; ++k) {
    bool ok = false;
    const int persons = NPers[k]->text().trimmed().toInt(&ok);
    const double lire = Number(CostoL[k]->text()).value_or(0);
    if (ok) perHour += persons * lire;
  }
  const double perMinute = perHour / 60.0;
  CostoCompL->setText(Fixed(perHour, 0));
  CostoMinutoL->setText(Fixed(perMinute, 0));
  CostoCompE->setText(Fixed(perHour / kLirePerEuro, 3));
  CostoMinutoE->setText(Fixed(perMinute / kLirePerEuro, 3));
}

// Lire and euro of one category follow each other; only the field the
// operator is in drives the other, so the change does not echo back.
void TImpCosti::LireChanged(int k) {
  Recompute();
  if (!CostoL[k]->hasFocus()) return;
  bool whole = false;
  const long lire = CostoL[k]->text().trimmed().toLong(&whole);
  if (whole) CostoE[k]->setText(Fixed(lire / kLirePerEuro, 2));
}

void TImpCosti::EuroChanged(int k) {
  if (!CostoE[k]->hasFocus()) return;
  const auto euro = Number(CostoE[k]->text());
  if (!euro) return;
  CostoL[k]->setText(QString::number(std::nearbyint(kLirePerEuro * *euro), 'f', 0));
  Recompute();
}

QLineEdit* TImpCosti::Focused() const {
  for (int k = 0; k < 3; ++k)
    for (QLineEdit* e : {NPers[k], CostoL[k], CostoE[k]})
      if (e->hasFocus()) return e;
  return nullptr;
}

void TImpCosti::NumKeyboard1Click() {
  if (QLineEdit* field = Focused()) ApplyKeypadKey(KeypadRule::C, *field, NumKeyboard1->KeyPressed(), true);
}

void TImpCosti::SalvaClick() {
  for (int k = 0; k < 3; ++k) {
    for (QLineEdit* field : {NPers[k], CostoL[k]}) {
      bool whole = false;
      field->text().trimmed().toLongLong(&whole);
      if (!whole && !field->text().trimmed().isEmpty()) {
        dialogs_.Error(QString("Categoria %1: valore non valido '%2'").arg(k + 1).arg(field->text()).toStdString());
        return;
      }
    }
    if (NPers[k]->text().trimmed().size() > 2 || CostoL[k]->text().trimmed().size() > 6) {
      dialogs_.Error(QString("Categoria %1: al massimo 99 persone e 999999 lire l'ora").arg(k + 1).toStdString());
      return;
    }
  }
  accept();
}
