#include "Modify.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "DecimalInput.h"
#include "FormLook.h"
#include "KeypadRules.h"

namespace {
constexpr int kButtonHeight = 64;
// The number pad's keys are 100 px square; the letter pad's 70 x 60.
const QSize kNumberPad(300, 400);
const QSize kLetterPad(420, 480);
// The caret of the field: a bar a finger's glance finds from arm's length,
// not the one-pixel line of a desktop field.
constexpr int kCaretWidth = 5;

class WideCaret : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_TextCursorWidth) return formlook::Px(kCaretWidth);
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};
}  // namespace

TModifica::TModifica(QWidget* parent) : QDialog(parent) {
  setObjectName("Modifica");
  setModal(true);
  formlook::Apply(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(formlook::Px(16), formlook::Px(10), formlook::Px(16), formlook::Px(14));
  layout->setSpacing(formlook::Px(12));

  Titolo = formlook::NewTitle(this, 22, true);
  layout->addWidget(Titolo);

  Value = new QLineEdit(this);
  Value->setObjectName("Value");
  Value->setFont(formlook::FixedFont(28));
  Value->setFixedHeight(formlook::Px(60));
  auto* caret = new WideCaret;
  caret->setParent(this);
  Value->setStyle(caret);
  Value->setStyleSheet(
      "QLineEdit { background: #ffffb0; color: black; border: 3px solid #ff8c00; border-radius: 3px;"
      " selection-background-color: #004848; selection-color: white; }");
  layout->addWidget(Value);

  auto* row = new QHBoxLayout;
  row->setSpacing(formlook::Px(16));
  NumKeyboard1 = new TNumKeyboard(this);
  NumKeyboard1->setObjectName("NumKeyboard1");
  NumKeyboard1->setFont(formlook::Font(24));
  row->addWidget(NumKeyboard1, 0, Qt::AlignTop);

  // The caret arrows and the two buttons on the right, one above the other.
  auto* side = new QGridLayout;
  side->setSpacing(formlook::Px(12));
  Sinistra = new QPushButton("Sinistra", this);
  Sinistra->setObjectName("Sinistra");
  Destra = new QPushButton("Destra", this);
  Destra->setObjectName("Destra");
  Salva = new QPushButton("Salva", this);
  Salva->setObjectName("Salva");
  Chiudi = new QPushButton("Chiudi", this);
  Chiudi->setObjectName("Chiudi");
  for (QPushButton* b : {Sinistra, Destra, Salva, Chiudi}) {
    // Taps on the buttons leave the caret and the selection of the field.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setFont(formlook::Font(20));
    b->setMinimumSize(formlook::Px(140), formlook::Px(kButtonHeight));
  }
  side->addWidget(Sinistra, 0, 0);
  side->addWidget(Destra, 0, 1);
  side->setRowStretch(1, 1);
  side->addWidget(Salva, 2, 0);
  side->addWidget(Chiudi, 2, 1);
  row->addLayout(side, 1);
  layout->addLayout(row, 1);

  setWindowTitle(kCaption);
  Setup(QString(), 0, true);

  connect(NumKeyboard1, &TNumKeyboard::OnClick, this, &TModifica::NumKeyboard1Click);
  connect(Sinistra, &QPushButton::clicked, this, &TModifica::SinistraClick);
  connect(Destra, &QPushButton::clicked, this, &TModifica::DestraClick);
  connect(Salva, &QPushButton::clicked, this, &TModifica::SalvaClick);
  connect(Chiudi, &QPushButton::clicked, this, &TModifica::ChiudiClick);
}

void TModifica::Setup(const QString& text, int maxLength, bool number) {
  Setup(text, maxLength, number, -1, 0, static_cast<int>(text.size()));
}

void TModifica::Setup(const QString& text, int maxLength, bool number, int caret, int selectionStart,
                      int selectionLength) {
  // A new use: nothing checked, nothing saved yet.
  Check = nullptr;
  setResult(QDialog::Rejected);
  Value->setMaxLength(maxLength > 0 ? maxLength : 32767);
  Value->setText(text);
  NumKeyboard1->SetTipoNumber(number);
  NumKeyboard1->SetTipoDecimale(number && DecimalMarks(text) > 0);
  FitKeypad();
  caret_ = caret;
  selectionStart_ = selectionStart;
  selectionLength_ = selectionLength;
  placePending_ = true;
  PlaceCaret();
  Value->setFocus();
}

void TModifica::PlaceCaret() {
  const int length = static_cast<int>(Value->text().size());
  if (selectionStart_ >= 0 && selectionLength_ > 0 && selectionStart_ < length)
    Value->setSelection(selectionStart_, std::min(selectionLength_, length - selectionStart_));
  else
    Value->setCursorPosition(caret_ < 0 ? length : std::min(caret_, length));
}

void TModifica::setVisible(bool visible) {
  QDialog::setVisible(visible);
  if (visible) PlaceCaret();
}

bool TModifica::event(QEvent* event) {
  const bool done = QDialog::event(event);
  // Activation moves the focus again (and a field shown a second time
  // loses its selection then).
  if (event->type() == QEvent::WindowActivate && placePending_) {
    placePending_ = false;
    PlaceCaret();
  }
  return done;
}

void TModifica::FitKeypad() {
  const QSize pad = NumKeyboard1->TipoNumber() ? kNumberPad : kLetterPad;
  NumKeyboard1->setFixedSize(formlook::Px(pad));
  // Room for the field, the letter pad and the buttons beside it, whichever
  // pad shows: a dialog that changed its size between uses would open
  // somewhere else each time, and the operator's tap land beside the key.
  setFixedSize(formlook::Px(QSize(16 + kLetterPad.width() + 16 + 2 * 140 + 12 + 16 + 40,
                                  10 + 34 + 12 + 60 + 12 + kLetterPad.height() + 14 + 4)));
}

void TModifica::NumKeyboard1Click() {
  if (NumKeyboard1->KeyPressed().unicode() == TNumKeyboard::kInvio) {
    SalvaClick();
    return;
  }
  ApplyKeypadKey(KeypadRule::E, *Value, NumKeyboard1->KeyPressed(), NumKeyboard1->TipoNumber());
}

void TModifica::SalvaClick() {
  if (Check && !Check(Value->text())) {
    Value->setFocus();
    return;
  }
  accept();
}

void TModifica::keyPressEvent(QKeyEvent* event) {
  // The field passes Enter on (it has no use for it): it saves.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    SalvaClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TModifica::SinistraClick() {
  Value->deselect();
  Value->setCursorPosition(std::max(0, Value->cursorPosition() - 1));
}

void TModifica::DestraClick() {
  // With a selection Qt puts the caret at its end: the caret moves from
  // where the operator sees it.
  const int caret = Value->cursorPosition();
  Value->deselect();
  Value->setCursorPosition(std::min(static_cast<int>(Value->text().size()), caret + 1));
}

void TModifica::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowTitleChange) Titolo->setText(windowTitle().trimmed());
  QDialog::changeEvent(event);
}
