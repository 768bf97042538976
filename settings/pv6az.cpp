#include "pv6az.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>

#include "FormButtons.h"
#include <QLabel>
#include <QTextBlock>
#include <QVBoxLayout>

#include "FormLook.h"
#include "KeypadRules.h"
#include "NumKeyboard.h"

TImpAzienda::TImpAzienda(QWidget* parent) : QDialog(parent) {
  setObjectName("ImpAzienda");
  setWindowTitle("Impostazione Azienda");
  formlook::Apply(this);
  setModal(true);

  RichEdit1 = new QPlainTextEdit(this);
  RichEdit1->setObjectName("RichEdit1");
  QFont mono("DejaVu Sans Mono");
  mono.setPixelSize(20);
  RichEdit1->setFont(mono);
  RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
  RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Four lines of 24 characters, the heading as the reports print it.
  const QFontMetrics fm(mono);
  const int frame = 2 * RichEdit1->frameWidth() + 2 * static_cast<int>(RichEdit1->document()->documentMargin());
  RichEdit1->setFixedHeight(4 * fm.lineSpacing() + frame + 8);
  RichEdit1->setMinimumWidth(fm.horizontalAdvance(QString(25, 'M')) + frame + 8);
  RichEdit1->installEventFilter(this);
  RichEdit1->viewport()->installEventFilter(this);
  // At most 96 characters, typed or pasted.
  connect(RichEdit1, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = RichEdit1->toPlainText();
    if (text.size() <= kMaxText) return;
    QTextCursor c = RichEdit1->textCursor();
    const int at = c.position();
    RichEdit1->setPlainText(text.left(kMaxText));
    c = RichEdit1->textCursor();
    c.setPosition(std::min(at, kMaxText));
    RichEdit1->setTextCursor(c);
  });

  NumKeyboard1 = new TNumKeyboard(this);
  NumKeyboard1->setObjectName("NumKeyboard1");
  NumKeyboard1->SetTipoNumber(false);
  NumKeyboard1->setFixedSize(400, 360);
  connect(NumKeyboard1, &TNumKeyboard::OnClick, this, &TImpAzienda::NumKeyboard1Click);

  QHBoxLayout* buttons = SaveCloseRow(this, Salva, Chiudi);
  connect(Salva, &QPushButton::clicked, this, &QDialog::accept);

  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel("Intestazione Azienda", this));
  left->addWidget(RichEdit1);
  left->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addWidget(NumKeyboard1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
}

bool TImpAzienda::eventFilter(QObject* watched, QEvent* event) {
  // Pressing the text box puts the keypad in letter mode.
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin)
    if (watched == RichEdit1 || watched == RichEdit1->viewport()) NumKeyboard1->SetTipoNumber(false);
  return QDialog::eventFilter(watched, event);
}

void TImpAzienda::Load(const CompanyHeading& heading) {
  QStringList lines;
  for (const auto& line : heading.Azienda) lines << QString::fromStdString(line);
  RichEdit1->setPlainText(lines.join('\n'));
  QTextCursor c = RichEdit1->textCursor();
  c.setPosition(0);
  RichEdit1->setTextCursor(c);
}

CompanyHeading TImpAzienda::Heading() const {
  CompanyHeading h;
  const QStringList lines = RichEdit1->toPlainText().split('\n');
  for (int i = 0; i < 4; ++i) h.Azienda[static_cast<size_t>(i)] = i < lines.size() ? lines[i].toStdString() : "";
  return h;
}

void TImpAzienda::NumKeyboard1Click() {
  QTextCursor c = RichEdit1->textCursor();
  KeypadField field;
  field.text = RichEdit1->toPlainText();
  field.caret = c.position();
  if (c.hasSelection()) {
    field.selectionStart = c.selectionStart();
    field.selectionLength = c.selectionEnd() - c.selectionStart();
  }
  field.maxLength = kMaxText;  // a key goes in while the text holds at most 95
  field.numeric = NumKeyboard1->TipoNumber();
  const KeypadResult r = ApplyKeypadKey(KeypadRule::D, field, NumKeyboard1->KeyPressed());
  if (!r.writeBack) return;
  RichEdit1->setPlainText(r.field.text);
  c = RichEdit1->textCursor();
  c.setPosition(std::clamp(r.field.caret, 0, static_cast<int>(r.field.text.size())));
  RichEdit1->setTextCursor(c);
}
