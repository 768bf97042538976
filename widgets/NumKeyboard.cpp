#include "NumKeyboard.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>
#include <algorithm>

namespace {

// Labels of the number pad, row by row; the last one depends on TipoDecimale.
const char* const kNumberLabels[12] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "Canc", "0", "Invio"};

// The letter pad's sixth column, top to bottom.
constexpr int kLetterRows = 8;
constexpr int kLetterColumns = 6;
constexpr char16_t kSixthColumn[kLetterRows] = {TNumKeyboard::kSvuota, '.', ',', '\'', '(', ')', '/',
                                                TNumKeyboard::kShift};

// Words are drawn at half the height of a character.
bool IsWordLabel(const QString& label) {
  return label == "Canc" || label == "Invio" || label == "  .  " || label == "Svuota" || label == "abc" ||
         label == "ABC";
}

// The label font whose line (ascent plus descent) is height pixels high,
// made smaller when the label would not fit width. A word that may be
// condensed is first drawn narrower, so that it stays as tall as it can.
QFont LabelFont(QFont f, const QString& label, int height, int width, bool condense = false) {
  int size = std::max(1, height);
  f.setPixelSize(size);
  const int line = QFontMetrics(f).height();
  if (line > height && line > 0) {
    size = std::max(1, size * height / line);
    f.setPixelSize(size);
  }
  const QString ink = label.trimmed();
  if (condense && QFontMetrics(f).horizontalAdvance(ink) > width) f.setStretch(QFont::Condensed);
  for (int advance = QFontMetrics(f).horizontalAdvance(ink); size > 6 && advance > width;
       advance = QFontMetrics(f).horizontalAdvance(ink)) {
    size = std::max(6, size * width / advance);
    f.setPixelSize(size);
    if (size == 6) break;
  }
  return f;
}

}  // namespace

TNumKeyboard::TNumKeyboard(QWidget* parent) : QWidget(parent) {
  // Presses must leave the focus on the form's edit field.
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_AcceptTouchEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  SetColor(color_);
  resize(45, 45);
}

void TNumKeyboard::SetBeveled(bool on) {
  beveled_ = on;
  update();
}

void TNumKeyboard::SetBorderStyle(TBorderStyle style) {
  borderStyle_ = style;
  update();
}

QColor TNumKeyboard::Shade(const QColor& color, bool lighter) {
  auto channel = [lighter](int c) { return std::clamp(lighter ? c + c / 2 : c - c / 2, 0, 255); };
  return QColor(channel(color.red()), channel(color.green()), channel(color.blue()));
}

void TNumKeyboard::SetColor(const QColor& color) {
  color_ = color;
  lighter_ = Shade(color, true);
  darker_ = Shade(color, false);
  update();
}

void TNumKeyboard::SetDepth(int depth) {
  depth_ = std::max(0, depth);
  update();
}

void TNumKeyboard::SetTipoNumber(bool number) {
  if (tipoNumber_ != number) Cancel();  // the keys move under the finger
  tipoNumber_ = number;
  update();
}

void TNumKeyboard::SetTipoDecimale(bool decimal) {
  tipoDecimale_ = decimal;
  update();
}

void TNumKeyboard::SetMinuscole(bool lower) {
  minuscole_ = lower;
  update();
}

QSize TNumKeyboard::CellSize() const { return QSize(width() / Columns(), height() / Rows()); }

QRect TNumKeyboard::KeyRect(int row, int column) const {
  const QSize cell = CellSize();
  return QRect(column * cell.width(), row * cell.height(), cell.width(), cell.height());
}

QChar TNumKeyboard::KeyChar(bool tipoNumber, bool tipoDecimale, int key, bool minuscole) {
  if (tipoNumber) {
    if (key < 1 || key > 12) return QChar(kNoKey);
    if (key == 10) return QChar(kCanc);
    if (key == 12) return tipoDecimale ? QChar('.') : QChar(kInvio);
    return QChar::fromLatin1(kNumberLabels[key - 1][0]);
  }
  if (key < 1 || key > kLetterRows * kLetterColumns) return QChar(kNoKey);
  const int row = (key - 1) / kLetterColumns, column = (key - 1) % kLetterColumns;
  if (column == kLetterColumns - 1) return QChar(kSixthColumn[row]);
  // The first five columns, read row by row, as the pad always had them.
  const int old = row * (kLetterColumns - 1) + column + 1;
  if (old <= 26) return QChar((minuscole ? 'a' : 'A') + old - 1);
  if (old <= 36) return QChar('0' + old - 27);
  switch (old) {
    case 37: return QChar('+');
    case 38: return QChar('-');
    case 39: return QChar(' ');
    default: return QChar(kCanc);
  }
}

QString TNumKeyboard::KeyLabel(bool tipoNumber, bool tipoDecimale, int key, bool minuscole) {
  if (tipoNumber) {
    if (key < 1 || key > 12) return {};
    if (key == 12 && tipoDecimale) return "  .  ";
    return kNumberLabels[key - 1];
  }
  const QChar c = KeyChar(false, false, key, minuscole);
  switch (c.unicode()) {
    case kCanc: return "Canc";
    case kSvuota: return "Svuota";
    case kShift: return minuscole ? "ABC" : "abc";  // the case it switches to
    case kNoKey:
    case ' ': return {};
    default: return QString(c);
  }
}

QChar TNumKeyboard::KeyCharAt(int row, int column) const {
  if (row < 0 || column < 0 || row >= Rows() || column >= Columns()) return QChar(kNoKey);
  return KeyChar(tipoNumber_, tipoDecimale_, row * Columns() + column + 1, minuscole_);
}

bool TNumKeyboard::TypesCharacter(QChar key) {
  switch (key.unicode()) {
    case kNoKey:
    case kCanc:
    case kInvio:
    case kShift:
    case kSvuota: return false;
    default: return true;
  }
}

QChar TNumKeyboard::KeyAt(QPointF point) const {
  const QSize cell = CellSize();
  if (point.x() < 0 || point.y() < 0 || cell.width() <= 0 || cell.height() <= 0) return QChar(kNoKey);
  return KeyCharAt(static_cast<int>(point.y()) / cell.height(), static_cast<int>(point.x()) / cell.width());
}

void TNumKeyboard::Press(QPointF point) {
  if (!isEnabled()) return;
  pressed_ = true;
  keyPressed_ = KeyAt(point);
  const QSize cell = CellSize();
  pressedKey_ = 0;
  if (keyPressed_ != QChar(kNoKey))
    pressedKey_ = static_cast<int>(point.y()) / cell.height() * Columns() + static_cast<int>(point.x()) / cell.width() + 1;
  update();
}

void TNumKeyboard::Release() {
  if (!isEnabled() || !pressed_) return;
  pressed_ = false;
  pressedKey_ = 0;
  update();
  // The case key is the pad's own: it changes the letters, not the field.
  if (keyPressed_ == QChar(kShift)) {
    SetMinuscole(!minuscole_);
    return;
  }
  emit OnClick();
}

void TNumKeyboard::Cancel() {
  pressed_ = false;
  pressedKey_ = 0;
  touching_ = false;
  update();
}

int TNumKeyboard::PressedKeyNumber() const { return pressed_ ? pressedKey_ : 0; }

void TNumKeyboard::mousePressEvent(QMouseEvent* event) {
  // A touch already pressed the key; the system's mouse echo of it must not
  // press it a second time.
  if (touching_ && event->source() != Qt::MouseEventNotSynthesized) return;
  if (event->button() == Qt::LeftButton) Press(event->position());
  event->accept();
}

void TNumKeyboard::mouseReleaseEvent(QMouseEvent* event) {
  if (touching_ && event->source() != Qt::MouseEventNotSynthesized) return;
  if (event->button() == Qt::LeftButton) Release();
  event->accept();
}

bool TNumKeyboard::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin: {
      auto* touch = static_cast<QTouchEvent*>(event);
      if (!isEnabled() || touch->points().isEmpty()) return false;
      touching_ = true;
      Press(touch->points().first().position());
      event->accept();
      return true;
    }
    case QEvent::TouchUpdate:
      event->accept();
      return true;
    case QEvent::TouchEnd:
      if (touching_) Release();
      touching_ = false;
      event->accept();
      return true;
    case QEvent::TouchCancel:
      Cancel();
      event->accept();
      return true;
    default:
      return QWidget::event(event);
  }
}

void TNumKeyboard::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange && !isEnabled()) Cancel();
  QWidget::changeEvent(event);
}

void TNumKeyboard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect area = rect();
  p.fillRect(area, color_);
  if (borderStyle_ == TBorderStyle::Single) {
    p.setPen(palette().color(QPalette::Shadow));
    p.drawRect(area.adjusted(0, 0, -1, -1));
    area.adjust(1, 1, -1, -1);
  }
  const int rows = Rows(), columns = Columns();
  const QSize cell = CellSize();
  if (cell.width() <= 0 || cell.height() <= 0) return;

  // Raised keys, the pressed one sunk in the darker shade.
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const QRect key = KeyRect(row, column).intersected(area);
      const bool sunk = PressedKeyNumber() == row * columns + column + 1;
      if (sunk) p.fillRect(key, darker_);
      const int depth = std::min({depth_, key.width() / 4, key.height() / 4});
      if (!beveled_ || depth <= 0) continue;
      const QColor topLeft = sunk ? color_.darker(150) : lighter_;
      const QColor bottomRight = sunk ? lighter_ : darker_;
      for (int i = 0; i < depth; ++i) {
        const QRect r = key.adjusted(i, i, -i - 1, -i - 1);
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
      }
    }
  }

  // The outer rectangle and the lines between the keys.
  p.setPen(QPen(lighter_, 1));
  p.drawRect(area.adjusted(0, 0, -1, -1));
  for (int row = 1; row < rows; ++row) {
    const int y = row * cell.height();
    p.drawLine(area.left(), y, area.right(), y);
  }
  for (int column = 1; column < columns; ++column) {
    const int x = column * cell.width();
    p.drawLine(x, area.top(), x, area.bottom());
  }

  // Labels: full cell height for characters, half for the words, each made
  // smaller still when it would not fit the width of its key.
  // "Svuota" wipes the whole field: its label is dark red, apart from the
  // keys that only type.
  const QColor ink = isEnabled() ? palette().color(QPalette::Active, QPalette::ButtonText)
                                 : palette().color(QPalette::Disabled, QPalette::WindowText);
  const QColor warning = isEnabled() ? QColor(140, 0, 0) : ink;
  p.setBackgroundMode(Qt::TransparentMode);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const QString label = KeyLabel(tipoNumber_, tipoDecimale_, row * columns + column + 1, minuscole_);
      if (label.isEmpty()) continue;
      p.setPen(KeyCharAt(row, column) == QChar(kSvuota) ? warning : ink);
      const QRect key = KeyRect(row, column);
      const int height = (IsWordLabel(label) ? cell.height() / 2 : cell.height()) - 2;
      // The letter pad's words ("Svuota", "Canc", the case key) sit in keys
      // narrower than the number pad's: they take the key's width inside
      // its bevel, condensed when they must.
      const bool word = IsWordLabel(label), letterWord = word && !tipoNumber_;
      const int room = word && !letterWord ? key.width() * 4 / 5 : key.width() - 2 * std::max(2, depth_ + 1);
      p.setFont(LabelFont(font(), label, height, room, letterWord));
      p.drawText(key, Qt::AlignCenter | Qt::TextSingleLine, label);
    }
  }
}
