#include "pv6az.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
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
  mono.setPixelSize(formlook::Px(20));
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
  connect(RichEdit1, &QPlainTextEdit::textChanged, this, &TImpAzienda::FitToHeading);

  NumKeyboard1 = new TNumKeyboard(this);
  NumKeyboard1->setObjectName("NumKeyboard1");
  NumKeyboard1->SetTipoNumber(false);
  NumKeyboard1->setFixedSize(formlook::Px(400), formlook::Px(360));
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
  // The caption inside the form: a kiosk shows no title bar.
  QLabel* title = formlook::NewTitle(this, 22, true);
  title->setText(windowTitle());
  layout->addWidget(title);
  layout->addLayout(top);
  layout->addLayout(buttons);
}

namespace {

// A line of the heading cut to width. A key let in by a blank at the end of
// its line pushes that blank out here.
QString FitLine(QString line, int width) {
  line.truncate(width);
  return line;
}

}  // namespace

bool TImpAzienda::KeyFits(const QString& typed) const {
  const QTextCursor c = RichEdit1->textCursor();
  if (typed == "\r" || typed == "\n")  // a line break: a fifth line has no place
    return c.hasSelection() || RichEdit1->document()->blockCount() < kLines;
  const QString line = c.block().text();
  int selected = 0;
  if (c.hasSelection() && RichEdit1->document()->findBlock(c.selectionStart()) == c.block() &&
      RichEdit1->document()->findBlock(c.selectionEnd()) == c.block())
    selected = c.selectionEnd() - c.selectionStart();
  else if (c.hasSelection())
    return true;  // across lines: what is left is cut to the heading afterwards
  int trailing = 0;
  while (trailing < line.size() && line[line.size() - 1 - trailing] == ' ') ++trailing;
  const int column = c.positionInBlock();
  // Blanks after the caret at the end of the line make room for the key.
  const int room = std::min<int>(trailing, static_cast<int>(line.size()) - column);
  return line.size() - selected - room + typed.size() <= kLineWidth;
}

void TImpAzienda::FitToHeading() {
  const QString text = RichEdit1->toPlainText();
  QStringList lines = text.split('\n');
  while (lines.size() > kLines) lines.removeLast();
  for (QString& line : lines) line = FitLine(line, kLineWidth);
  const QString fitted = lines.join('\n');
  if (fitted == text) return;
  // The caret stays on its line, at its column as far as the line reaches.
  const QTextCursor before = RichEdit1->textCursor();
  const int block = std::min(before.blockNumber(), static_cast<int>(lines.size()) - 1);
  const int column = before.positionInBlock();
  RichEdit1->setPlainText(fitted);  // runs this again, which then finds nothing to cut
  QTextCursor after = RichEdit1->textCursor();
  const QTextBlock line = RichEdit1->document()->findBlockByNumber(block);
  after.setPosition(line.position() + std::min(column, line.length() - 1));
  RichEdit1->setTextCursor(after);
}

bool TImpAzienda::eventFilter(QObject* watched, QEvent* event) {
  // Pressing the text box puts the keypad in letter mode.
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin)
    if (watched == RichEdit1 || watched == RichEdit1->viewport()) NumKeyboard1->SetTipoNumber(false);
  // A key typed on a full line, or a fifth line, is not taken.
  if (event->type() == QEvent::KeyPress && watched == RichEdit1) {
    auto* key = static_cast<QKeyEvent*>(event);
    QString typed = key->text();
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) typed = "\n";
    const bool printable = !typed.isEmpty() && (typed == "\n" || typed.at(0).isPrint());
    if (printable && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !KeyFits(typed)) {
      QApplication::beep();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TImpAzienda::Load(const CompanyHeading& heading) {
  QStringList lines;
  // A line break inside a stored line would move the lines after it down.
  for (const auto& line : heading.Azienda)
    lines << QString::fromStdString(line).replace('\r', ' ').replace('\n', ' ');
  RichEdit1->setPlainText(lines.join('\n'));
  QTextCursor c = RichEdit1->textCursor();
  c.setPosition(0);
  RichEdit1->setTextCursor(c);
}

CompanyHeading TImpAzienda::Heading() const {
  CompanyHeading h;
  const QStringList lines = RichEdit1->toPlainText().split('\n');
  for (int i = 0; i < kLines; ++i)
    h.Azienda[static_cast<size_t>(i)] = i < lines.size() ? FitLine(lines[i], kLineWidth).toStdString() : "";
  return h;
}

// The keypad works on the caret's line: a key goes in while the line has
// room (a blank at its end makes room), "Canc" takes the character after
// the caret on the same line, "Svuota" empties that line; the line breaks
// stay where they are.
void TImpAzienda::NumKeyboard1Click() {
  const QChar key = NumKeyboard1->KeyPressed();
  QTextCursor c = RichEdit1->textCursor();
  const QTextBlock block = c.block();
  KeypadField field;
  field.text = block.text();
  field.caret = c.positionInBlock();
  field.maxLength = kLineWidth;  // a key goes in while the line holds at most 23
  field.numeric = NumKeyboard1->TipoNumber();
  if (TNumKeyboard::TypesCharacter(key) && field.text.size() >= kLineWidth && field.text.endsWith(' ') &&
      field.caret < field.text.size()) {
    field.text.chop(1);
  }
  const KeypadResult r = ApplyKeypadKey(KeypadRule::D, field, key);
  if (!r.writeBack) return;
  QStringList lines = RichEdit1->toPlainText().split('\n');
  const int number = block.blockNumber();
  if (number >= lines.size()) return;
  lines[number] = r.field.text;
  RichEdit1->setPlainText(lines.join('\n'));
  c = RichEdit1->textCursor();
  const QTextBlock line = RichEdit1->document()->findBlockByNumber(number);
  c.setPosition(line.position() + std::clamp(r.field.caret, 0, line.length() - 1));
  RichEdit1->setTextCursor(c);
}
