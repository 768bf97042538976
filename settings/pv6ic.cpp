#include "pv6ic.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>

#include "FormButtons.h"
#include <QVBoxLayout>
#include <algorithm>

#include "DecimalInput.h"
#include "FormLook.h"
#include "KeypadRules.h"
#include "NumKeyboard.h"
#include "Totals.h"

namespace {

// A number as the operator typed it, with a decimal comma or point; no
// value when it is not one.
std::optional<double> Number(const QString& text) { return ParseOperatorDecimal(text); }

// Shown to the operator: the Italian decimal comma (the file keeps lire,
// whole numbers, and the euro are worked out again from them).
QString Fixed(double value, int decimals) { return QString::number(value, 'f', decimals).replace('.', ','); }

// Whole lire, rounded as everywhere in the program: to the nearest, ties to
// even, so the form shows the cost per minute the main window works with.
QString WholeLire(double value) { return QString::number(RoundHalfEven(value)); }

QLineEdit* NewField(QWidget* parent, const QString& name, int maxLength) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaxLength(maxLength);
  e->setAlignment(Qt::AlignRight);
  e->setMinimumHeight(formlook::Px(46));
  e->setMinimumWidth(formlook::Px(120));
  return e;
}

QLabel* NewResult(QWidget* parent, const QString& name) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setMinimumSize(formlook::Px(140), formlook::Px(46));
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
  grid->setHorizontalSpacing(formlook::Px(12));
  grid->setVerticalSpacing(formlook::Px(10));
  grid->addWidget(new QLabel("N. Persone", this), 0, 1);
  grid->addWidget(new QLabel("Costo Orario  £", this), 0, 2);
  grid->addWidget(new QLabel("Euro", this), 0, 3);
  for (int k = 0; k < 3; ++k) {
    grid->addWidget(new QLabel(QString("Categoria %1").arg(k + 1), this), k + 1, 0);
    NPers[k] = NewField(this, QString("NPers%1").arg(k + 1), 3);
    CostoL[k] = NewField(this, QString("CostoL%1").arg(k + 1), 7);
    CostoE[k] = NewField(this, QString("CostoE%1").arg(k + 1), 6);
    // Euro take cents after a decimal comma or point. Persons and lire are
    // whole numbers, but a comma or point typed in them stays in sight
    // (were it dropped, "18000,50" would read 1800050) and "Salva" refuses
    // it: only digits reach q52.cst.
    NPers[k]->setValidator(NewDecimalValidator(9, NPers[k]));
    CostoL[k]->setValidator(NewDecimalValidator(9, CostoL[k]));
    CostoE[k]->setValidator(NewDecimalValidator(kEuroDecimals, CostoE[k]));
    for (QLineEdit* field : {NPers[k], CostoL[k], CostoE[k]}) field->installEventFilter(this);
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
  NumKeyboard1->setFixedSize(formlook::Px(240), formlook::Px(230));
  connect(NumKeyboard1, &TNumKeyboard::OnClick, this, &TImpCosti::NumKeyboard1Click);

  QHBoxLayout* buttons = SaveCloseRow(this, Salva, Chiudi);
  connect(Salva, &QPushButton::clicked, this, &TImpCosti::SalvaClick);

  auto* top = new QHBoxLayout;
  top->addLayout(grid, 1);
  top->addWidget(NumKeyboard1, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  // The caption inside the form: a kiosk shows no title bar.
  QLabel* title = formlook::NewTitle(this, 22, true);
  title->setText(windowTitle());
  layout->addWidget(title);
  layout->addLayout(top);
  layout->addLayout(buttons);
}

void TImpCosti::Load(const StaffCosts& costs) {
  FieldTexts texts;
  for (size_t k = 0; k < 3; ++k) {
    texts[k] = QString::fromStdString(costs.NPers[k]).trimmed();
    texts[3 + k] = QString::fromStdString(costs.CostoL[k]).trimmed();
    const auto lire = Number(texts[3 + k]);
    texts[6 + k] = lire ? Fixed(*lire / kLirePerEuro, kEuroDecimals) : QString();
  }
  Restore(texts);
  kept_ = texts;
}

TImpCosti::FieldTexts TImpCosti::Snapshot() const {
  FieldTexts texts;
  for (size_t k = 0; k < 3; ++k) {
    texts[k] = NPers[k]->text();
    texts[3 + k] = CostoL[k]->text();
    texts[6 + k] = CostoE[k]->text();
  }
  return texts;
}

void TImpCosti::Restore(const FieldTexts& texts) {
  // With the signals held back, a field that has the focus cannot recompute
  // its partner while the texts go in.
  for (size_t k = 0; k < 3; ++k) {
    const QSignalBlocker persons(NPers[k]), lire(CostoL[k]), euro(CostoE[k]);
    NPers[k]->setText(texts[k]);
    CostoL[k]->setText(texts[3 + k]);
    CostoE[k]->setText(texts[6 + k]);
  }
  Recompute();
}

void TImpCosti::done(int result) {
  if (result == QDialog::Accepted)
    kept_ = Snapshot();
  else
    Restore(kept_);
  QDialog::done(result);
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
  CostoCompL->setText(WholeLire(perHour));
  CostoMinutoL->setText(WholeLire(perMinute));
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
  if (whole) CostoE[k]->setText(Fixed(lire / kLirePerEuro, kEuroDecimals));
}

void TImpCosti::EuroChanged(int k) {
  if (!CostoE[k]->hasFocus()) return;
  const auto euro = Number(CostoE[k]->text());
  if (!euro) return;
  CostoL[k]->setText(WholeLire(kLirePerEuro * *euro));
  Recompute();
}

QLineEdit* TImpCosti::Focused() const {
  for (int k = 0; k < 3; ++k)
    for (QLineEdit* e : {NPers[k], CostoL[k], CostoE[k]})
      if (e->hasFocus()) return e;
  return nullptr;
}

bool TImpCosti::IsEuroField(const QObject* field) const {
  return std::find(CostoE.begin(), CostoE.end(), field) != CostoE.end();
}

bool TImpCosti::eventFilter(QObject* watched, QEvent* event) {
  // The field the finger is in decides the keypad: euro fields get the
  // decimal key in place of "Invio", persons and lire keep "Invio".
  if (event->type() == QEvent::FocusIn) {
    NumKeyboard1->SetTipoNumber(true);
    NumKeyboard1->SetTipoDecimale(IsEuroField(watched));
    // Back from a box or a pop-up is not a new entry.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    entered_ = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
  }
  // A field entered by a tap opens for a new value (a euro field showing
  // 0.00 would otherwise refuse every digit: no room for a third decimal);
  // the taps after it place the caret.
  if (event->type() == QEvent::MouseButtonRelease && entered_) {
    entered_ = false;
    if (auto* field = qobject_cast<QLineEdit*>(watched)) field->selectAll();
  }
  return QDialog::eventFilter(watched, event);
}

void TImpCosti::NumKeyboard1Click() {
  QLineEdit* field = Focused();
  if (!field) return;
  ApplyKeypadKey(KeypadRule::C, *field, NumKeyboard1->KeyPressed(), true, IsEuroField(field) ? kEuroDecimals : 0);
}

void TImpCosti::SalvaClick() {
  for (int k = 0; k < 3; ++k) {
    for (QLineEdit* field : {NPers[k], CostoL[k]}) {
      if (DecimalMarks(field->text()) > 0) {
        dialogs_.Error(QString("Categoria %1: persone e lire si scrivono senza virgola né punto ('%2')")
                           .arg(k + 1)
                           .arg(field->text())
                           .toStdString());
        return;
      }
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
