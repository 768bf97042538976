// The on-screen keypad and the rules by which its keys change a field,
// offscreen, through real mouse and touch events.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointingDevice>
#include <memory>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QValidator>
#include <optional>

#include "DecimalInput.h"
#include "KeypadRules.h"
#include "Latin1.h"
#include "Modify.h"
#include "NumKeyboard.h"
#include "TempDir.h"
#include "pv6arc.h"
#include "pv6az.h"
#include "pv6dat.h"
#include "support/KeypadTaps.h"

namespace {

const QChar kNone(TNumKeyboard::kNoKey);
const QChar kCanc(TNumKeyboard::kCanc);
const QChar kInvio(TNumKeyboard::kInvio);
const QChar kShift(TNumKeyboard::kShift);
const QChar kSvuota(TNumKeyboard::kSvuota);

// The size the forms place it at: 217 / 3 and 201 / 4 leave a one-pixel
// strip at the right and at the bottom (also with the letter pad's six
// columns of 36).
struct Pad {
  TNumKeyboard pad;
  QSignalSpy clicks{&pad, &TNumKeyboard::OnClick};
  explicit Pad(bool number = true) {
    pad.resize(217, 201);
    pad.SetTipoNumber(number);
  }
  // Press and release at point; the key recorded at the press.
  QChar Tap(QPoint point) {
    QTest::mousePress(&pad, Qt::LeftButton, {}, point);
    const QChar key = pad.KeyPressed();
    QTest::mouseRelease(&pad, Qt::LeftButton, {}, point);
    return key;
  }
};

// Bounding box of the dark ink (the labels) inside rect of image.
QRect Ink(const QImage& image, const QRect& rect, int maxLightness = 80) {
  QRect box;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (QColor(image.pixel(x, y)).lightness() <= maxLightness) box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace

TEST(NumKeyboard, DefaultsAndShades) {
  TNumKeyboard pad;
  EXPECT_TRUE(pad.Beveled());
  EXPECT_EQ(pad.BorderStyle(), TNumKeyboard::TBorderStyle::Single);
  EXPECT_EQ(pad.Color(), QColor(128, 128, 128));
  EXPECT_EQ(pad.Depth(), 3);
  EXPECT_TRUE(pad.TipoNumber());
  EXPECT_FALSE(pad.TipoDecimale());
  EXPECT_EQ(pad.KeyPressed(), kNone);
  EXPECT_EQ(pad.size(), QSize(45, 45));
  EXPECT_EQ(pad.focusPolicy(), Qt::NoFocus);

  struct Case {
    QColor color, lighter, darker;
  };
  const Case cases[] = {
      {{128, 128, 128}, {192, 192, 192}, {64, 64, 64}},
      {{200, 100, 0}, {255, 150, 0}, {100, 50, 0}},  // kept within 0..255
      {{255, 1, 171}, {255, 1, 255}, {128, 1, 86}},
  };
  for (const auto& c : cases) {
    pad.SetColor(c.color);
    EXPECT_EQ(pad.LighterColor(), c.lighter) << c.color.name().toStdString();
    EXPECT_EQ(pad.DarkerColor(), c.darker) << c.color.name().toStdString();
  }
}

TEST(NumKeyboard, KeysOfBothLayoutsUnderThePress) {
  struct Case {
    bool number, decimal;
    int row, column;  // from 1, as the operator counts them
    QChar key;
    QString label;
  };
  const Case cases[] = {
      {true, false, 1, 1, '7', "7"},
      {true, false, 1, 3, '9', "9"},
      {true, false, 3, 1, '1', "1"},
      {true, false, 4, 1, kCanc, "Canc"},
      {true, false, 4, 2, '0', "0"},
      {true, false, 4, 3, kInvio, "Invio"},
      {true, true, 4, 3, '.', "  .  "},
      {true, true, 4, 1, kCanc, "Canc"},
      {false, false, 1, 1, 'A', "A"},
      {false, false, 1, 5, 'E', "E"},
      {false, false, 6, 1, 'Z', "Z"},
      {false, false, 6, 2, '0', "0"},
      {false, false, 8, 1, '9', "9"},
      {false, false, 8, 2, '+', "+"},
      {false, false, 8, 3, '-', "-"},
      {false, false, 8, 4, ' ', ""},  // the blank key types a space
      {false, false, 8, 5, kCanc, "Canc"},
      {false, true, 8, 5, kCanc, "Canc"},  // TipoDecimale is for the number pad only
      {false, false, 1, 6, kSvuota, "Svuota"},
      {false, false, 4, 6, '\'', "'"},
      {false, false, 7, 6, '/', "/"},
  };
  for (const auto& c : cases) {
    Pad p(c.number);
    p.pad.SetTipoDecimale(c.decimal);
    const QRect cell = p.pad.KeyRect(c.row - 1, c.column - 1);
    const std::string where = std::to_string(c.row) + "," + std::to_string(c.column) + (c.number ? " number" : " letter");
    // The centre and the last pixel of the cell: integer division, no rounding.
    EXPECT_EQ(p.Tap(cell.center()), c.key) << where;
    EXPECT_EQ(p.Tap(cell.bottomRight()), c.key) << where;
    EXPECT_EQ(p.clicks.count(), 2) << where;
    EXPECT_EQ(TNumKeyboard::KeyLabel(c.number, c.decimal, (c.row - 1) * p.pad.Columns() + c.column), c.label) << where;
  }
}

TEST(NumKeyboard, PressInTheLeftoverStripGivesCharacterZero) {
  struct Case {
    bool number;
    QPoint point;
  };
  const Case cases[] = {
      {true, {216, 10}},    // 3 x 72 = 216: the last column of pixels
      {true, {10, 200}},    // 4 x 50 = 200: the last row
      {false, {216, 10}},   // 6 x 36 = 216: one column left over
      {false, {216, 199}},  // its last pixel
      {false, {100, 200}},  // 8 x 25 = 200
  };
  for (const auto& c : cases) {
    Pad p(c.number);
    p.Tap({5, 5});  // a key first, so the strip has something to replace
    EXPECT_NE(p.pad.KeyPressed(), kNone);
    EXPECT_EQ(p.Tap(c.point), kNone) << c.point.x() << "," << c.point.y();
    EXPECT_EQ(p.clicks.count(), 2);  // released all the same; the rules ignore it
  }
}

TEST(NumKeyboard, OnClickIsRaisedOnReleaseOnly) {
  Pad p;
  const QPoint five = p.pad.KeyRect(1, 1).center();
  QTest::mousePress(&p.pad, Qt::LeftButton, {}, five);
  EXPECT_EQ(p.pad.KeyPressed(), QChar('5'));
  EXPECT_TRUE(p.pad.IsPressed());
  EXPECT_EQ(p.clicks.count(), 0);
  QTest::mouseRelease(&p.pad, Qt::LeftButton, {}, five);
  EXPECT_FALSE(p.pad.IsPressed());
  EXPECT_EQ(p.clicks.count(), 1);
  EXPECT_EQ(p.pad.KeyPressed(), QChar('5'));  // kept until the next press
}

TEST(NumKeyboard, DisabledPadIgnoresPressesAndRaisesNoClick) {
  Pad p;
  p.pad.show();
  p.Tap(p.pad.KeyRect(0, 0).center());  // "7"
  p.clicks.clear();
  p.pad.setEnabled(false);
  EXPECT_EQ(p.Tap(p.pad.KeyRect(2, 2).center()), QChar('7'));
  EXPECT_EQ(p.clicks.count(), 0);

  // Disabled between press and release: no click either.
  p.pad.setEnabled(true);
  QTest::mousePress(&p.pad, Qt::LeftButton, {}, p.pad.KeyRect(2, 2).center());
  p.pad.setEnabled(false);
  QTest::mouseRelease(&p.pad, Qt::LeftButton, {}, p.pad.KeyRect(2, 2).center());
  p.pad.setEnabled(true);
  QTest::mouseRelease(&p.pad, Qt::LeftButton, {}, p.pad.KeyRect(2, 2).center());
  EXPECT_EQ(p.clicks.count(), 0);
  EXPECT_FALSE(p.pad.IsPressed());
}

TEST(NumKeyboard, TouchPressesOnceAndClicksOnLift) {
  // The test's own device, deleted at its end (the window system only
  // lists it).
  const std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
  QPointingDevice* screen = device.get();
  Pad p(false);
  p.pad.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.pad));
  const QPoint z = p.pad.KeyRect(5, 0).center();
  QTest::touchEvent(&p.pad, screen).press(0, z);
  EXPECT_EQ(p.pad.KeyPressed(), QChar('Z'));
  EXPECT_TRUE(p.pad.IsPressed());
  EXPECT_EQ(p.clicks.count(), 0);
  QTest::touchEvent(&p.pad, screen).release(0, z);
  QApplication::processEvents();
  EXPECT_EQ(p.clicks.count(), 1);  // no second click from a mouse echo of the touch
  EXPECT_FALSE(p.pad.IsPressed());

  // A platform that also sends a mouse echo of the touch: one press, one click.
  const QPoint b = p.pad.KeyRect(0, 1).center();
  auto echo = [&p, b](QEvent::Type type) {
    QMouseEvent e(type, b, p.pad.mapToGlobal(b), p.pad.mapToGlobal(b), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {},
                  Qt::MouseEventSynthesizedBySystem);
    QApplication::sendEvent(&p.pad, &e);
  };
  QTest::touchEvent(&p.pad, screen).press(0, b);
  echo(QEvent::MouseButtonPress);
  echo(QEvent::MouseButtonRelease);
  EXPECT_EQ(p.clicks.count(), 1);
  QTest::touchEvent(&p.pad, screen).release(0, b);
  echo(QEvent::MouseButtonRelease);
  QApplication::processEvents();
  EXPECT_EQ(p.pad.KeyPressed(), QChar('B'));
  EXPECT_EQ(p.clicks.count(), 2);

  p.pad.setEnabled(false);
  QTest::touchEvent(&p.pad, screen).press(0, p.pad.KeyRect(0, 0).center());
  QTest::touchEvent(&p.pad, screen).release(0, p.pad.KeyRect(0, 0).center());
  QApplication::processEvents();
  EXPECT_EQ(p.pad.KeyPressed(), QChar('B'));
  EXPECT_EQ(p.clicks.count(), 2);
}

TEST(NumKeyboard, PressesLeaveTheFocusOnTheField) {
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* field = new QLineEdit(&window);
  auto* pad = new TNumKeyboard(&window);
  pad->setMinimumSize(217, 201);
  layout->addWidget(field);
  layout->addWidget(pad);
  QSignalSpy clicks(pad, &TNumKeyboard::OnClick);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  field->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), field);
  QTest::mouseClick(pad, Qt::LeftButton, {}, pad->KeyRect(0, 0).center());
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST(NumKeyboard, PaintsFrameLinesAndLabelsAtTheirHeights) {
  struct Case {
    bool number;
    TNumKeyboard::TBorderStyle border;
    QSize size;  // keys wide enough that only their height limits the labels
  };
  for (const Case c : {Case{true, TNumKeyboard::TBorderStyle::Single, {900, 400}},
                       Case{false, TNumKeyboard::TBorderStyle::None, {1000, 400}}}) {
    Pad p(c.number);
    p.pad.resize(c.size);
    p.pad.SetBorderStyle(c.border);
    p.pad.SetBeveled(false);  // plain cells: only frame, lines and labels
    const QImage image = p.pad.grab().toImage();
    const QSize cell = p.pad.CellSize();
    const bool single = c.border == TNumKeyboard::TBorderStyle::Single;
    // The frame in the window-frame colour, then the outer rectangle and
    // the lines between the keys in the lighter shade.
    const QRgb lighter = p.pad.LighterColor().rgb();
    EXPECT_EQ(image.pixel(0, 150), single ? p.pad.palette().color(QPalette::Shadow).rgb() : lighter);
    EXPECT_EQ(image.pixel(single ? 1 : 0, 150), lighter);
    EXPECT_EQ(image.pixel(cell.width(), cell.height() / 2), lighter);
    EXPECT_EQ(image.pixel(cell.width() / 2, cell.height()), lighter);

    // Characters nearly fill their key's height; the words take half.
    const int rows = p.pad.Rows(), columns = p.pad.Columns();
    const QRect character = Ink(image, p.pad.KeyRect(0, 1).adjusted(2, 2, -2, -2));
    const QRect word = Ink(image, p.pad.KeyRect(rows - 1, columns - 1).adjusted(2, 2, -2, -2));
    ASSERT_FALSE(character.isEmpty());
    ASSERT_FALSE(word.isEmpty());
    EXPECT_GT(character.height(), cell.height() / 2) << (c.number ? "number" : "letter");
    EXPECT_LT(word.height(), cell.height() / 2) << (c.number ? "number" : "letter");
    // Centred in the key, within a few pixels.
    EXPECT_NEAR(character.center().x(), p.pad.KeyRect(0, 1).center().x(), 3);
    EXPECT_NEAR(character.center().y(), p.pad.KeyRect(0, 1).center().y(), cell.height() / 8);
    if (!c.number) {  // the blank key carries no label
      const QRect blank = p.pad.KeyRect(7, 3).adjusted(2, 2, -2, -2);
      int painted = 0;
      for (int y = blank.top(); y <= blank.bottom(); ++y)
        for (int x = blank.left(); x <= blank.right(); ++x) painted += image.pixel(x, y) != p.pad.Color().rgb();
      EXPECT_EQ(painted, 0);
    }
  }
}

TEST(NumKeyboard, DisabledLabelsAreGrey) {
  Pad p;
  p.pad.resize(300, 400);
  const QRect key = p.pad.KeyRect(0, 0).adjusted(4, 4, -4, -4);
  const QRect enabled = Ink(p.pad.grab().toImage(), key);
  p.pad.setEnabled(false);
  const QImage image = p.pad.grab().toImage();
  EXPECT_FALSE(enabled.isEmpty());
  EXPECT_TRUE(Ink(image, key).isEmpty());  // no black label any more
  const QColor grey = p.pad.palette().color(QPalette::Disabled, QPalette::WindowText);
  bool greyInk = false;
  for (int y = key.top(); y <= key.bottom() && !greyInk; ++y)
    for (int x = key.left(); x <= key.right() && !greyInk; ++x) greyInk = QColor(image.pixel(x, y)) == grey;
  EXPECT_TRUE(greyInk);
}

// The letter pad, row by row, in both cases: the first five columns are the
// forty keys it always had, the sixth the punctuation, "Svuota" and the case
// key, which names the case it switches to.
TEST(NumKeyboard, LetterPadShowsAndTypesTheCaseItIsIn) {
  struct Case {
    bool lower;
    std::array<const char*, 8> rows;  // labels, one character each unless spelt with blanks between
  };
  const Case cases[] = {
      {false,
       {"A B C D E Svuota", "F G H I J .", "K L M N O ,", "P Q R S T '", "U V W X Y (", "Z 0 1 2 3 )",
        "4 5 6 7 8 /", "9 + - _ Canc abc"}},
      {true,
       {"a b c d e Svuota", "f g h i j .", "k l m n o ,", "p q r s t '", "u v w x y (", "z 0 1 2 3 )",
        "4 5 6 7 8 /", "9 + - _ Canc ABC"}},
  };
  for (const auto& c : cases) {
    Pad p(false);
    p.pad.SetMinuscole(c.lower);
    ASSERT_EQ(p.pad.Rows(), 8);
    ASSERT_EQ(p.pad.Columns(), 6);
    for (int row = 0; row < 8; ++row) {
      const QStringList labels = QString(c.rows[static_cast<size_t>(row)]).split(' ');
      ASSERT_EQ(labels.size(), 6);
      for (int column = 0; column < 6; ++column) {
        const QString want = labels[column] == "_" ? QString() : labels[column];  // the blank key
        const int key = row * 6 + column + 1;
        const std::string where =
            std::to_string(row + 1) + "," + std::to_string(column + 1) + (c.lower ? " lower" : " upper");
        EXPECT_EQ(TNumKeyboard::KeyLabel(false, false, key, c.lower), want) << where;
        // A key that types shows exactly what it types.
        const QChar typed = p.pad.KeyCharAt(row, column);
        EXPECT_EQ(typed, TNumKeyboard::KeyChar(false, false, key, c.lower)) << where;
        if (TNumKeyboard::TypesCharacter(typed)) {
          EXPECT_EQ(want.isEmpty() ? QString(" ") : want, QString(typed)) << where;
          // One Latin-1 byte in the files, the same byte as the character.
          const std::string bytes = Utf8ToLatin1(QString(typed).toStdString());
          ASSERT_EQ(bytes.size(), 1u) << where;
          EXPECT_EQ(static_cast<unsigned char>(bytes[0]), typed.unicode()) << where;
          EXPECT_NE(bytes, "?") << where;
        }
      }
    }
    EXPECT_EQ(p.pad.KeyCharAt(0, 5), kSvuota);
    EXPECT_EQ(p.pad.KeyCharAt(7, 5), kShift);
    EXPECT_EQ(p.pad.KeyCharAt(7, 4), kCanc);
  }
}

TEST(NumKeyboard, NumberPadIsTheSameInBothCases) {
  for (const bool decimal : {false, true}) {
    Pad upper(true), lower(true);
    lower.pad.SetMinuscole(true);
    for (Pad* p : {&upper, &lower}) p->pad.SetTipoDecimale(decimal);
    ASSERT_EQ(lower.pad.Rows(), 4);
    ASSERT_EQ(lower.pad.Columns(), 3);
    for (int key = 1; key <= 12; ++key) {
      EXPECT_EQ(TNumKeyboard::KeyChar(true, decimal, key, true),
                TNumKeyboard::KeyChar(true, decimal, key, false));
      EXPECT_EQ(TNumKeyboard::KeyLabel(true, decimal, key, true),
                TNumKeyboard::KeyLabel(true, decimal, key, false));
    }
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 3; ++column)
        EXPECT_EQ(lower.pad.KeyCharAt(row, column), upper.pad.KeyCharAt(row, column)) << row << "," << column;
    // The same pixels: the number pad draws nothing of the case.
    EXPECT_EQ(lower.pad.grab().toImage(), upper.pad.grab().toImage());
  }
}

TEST(NumKeyboard, CaseKeySwitchesTheLettersAndRaisesNoClick) {
  Pad p(false);
  p.pad.resize(400, 360);  // as the company form places it
  const QPoint a = p.pad.KeyRect(0, 0).center();
  const QPoint caseKey = p.pad.KeyRect(7, 5).center();
  const QPoint comma = p.pad.KeyRect(2, 5).center();
  EXPECT_EQ(p.Tap(a), QChar('A'));
  EXPECT_EQ(p.clicks.count(), 1);

  EXPECT_EQ(p.Tap(caseKey), kShift);
  EXPECT_TRUE(p.pad.Minuscole());
  EXPECT_EQ(p.clicks.count(), 1);  // the field hears nothing of it
  EXPECT_EQ(p.Tap(a), QChar('a'));
  EXPECT_EQ(p.Tap(comma), QChar(','));
  EXPECT_EQ(p.clicks.count(), 3);

  // Number pad and back: the letters stay as the operator left them.
  p.pad.SetTipoNumber(true);
  EXPECT_EQ(p.Tap(p.pad.KeyRect(0, 0).center()), QChar('7'));
  p.pad.SetTipoNumber(false);
  EXPECT_EQ(p.Tap(a), QChar('a'));

  EXPECT_EQ(p.Tap(caseKey), kShift);
  EXPECT_FALSE(p.pad.Minuscole());
  EXPECT_EQ(p.Tap(a), QChar('A'));

  // A touch with the system's mouse echo switches once, not twice.
  // The test's own device, deleted at its end (the window system only
  // lists it).
  const std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
  QPointingDevice* screen = device.get();
  p.pad.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.pad));
  auto echo = [&p, caseKey](QEvent::Type type) {
    QMouseEvent e(type, caseKey, p.pad.mapToGlobal(caseKey), p.pad.mapToGlobal(caseKey), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {},
                  Qt::MouseEventSynthesizedBySystem);
    QApplication::sendEvent(&p.pad, &e);
  };
  const int clicks = static_cast<int>(p.clicks.count());
  QTest::touchEvent(&p.pad, screen).press(0, caseKey);
  echo(QEvent::MouseButtonPress);
  QTest::touchEvent(&p.pad, screen).release(0, caseKey);
  echo(QEvent::MouseButtonRelease);
  QApplication::processEvents();
  EXPECT_TRUE(p.pad.Minuscole());
  EXPECT_EQ(p.clicks.count(), clicks);

  // A disabled pad keeps its case.
  p.pad.setEnabled(false);
  p.Tap(caseKey);
  EXPECT_TRUE(p.pad.Minuscole());
}

// What the operator sees: small letters drawn small, the case key's word,
// "Svuota" in dark red.
TEST(NumKeyboard, LabelsShowTheCaseThatWillBeTyped) {
  Pad p(false);
  p.pad.resize(600, 480);
  p.pad.SetBeveled(false);
  const QImage upper = p.pad.grab().toImage();
  p.pad.SetMinuscole(true);
  const QImage lower = p.pad.grab().toImage();
  const QSize cell = p.pad.CellSize();
  for (const int column : {0, 4}) {  // "A"/"a", "E"/"e"
    const QRect key = p.pad.KeyRect(0, column).adjusted(2, 2, -2, -2);
    const QRect capital = Ink(upper, key), small = Ink(lower, key);
    ASSERT_FALSE(capital.isEmpty());
    ASSERT_FALSE(small.isEmpty());
    EXPECT_LT(small.height(), capital.height() * 9 / 10) << column;
    EXPECT_GT(capital.height(), cell.height() / 2) << column;
  }
  // The case key: a word at half height, not the same in the two cases.
  const QRect caseKey = p.pad.KeyRect(7, 5).adjusted(2, 2, -2, -2);
  EXPECT_LT(Ink(upper, caseKey).height(), cell.height() / 2);
  EXPECT_NE(upper.copy(caseKey), lower.copy(caseKey));
  // The punctuation does not change with the case.
  const QRect bracket = p.pad.KeyRect(4, 5);
  EXPECT_EQ(upper.copy(bracket), lower.copy(bracket));
  EXPECT_GT(Ink(upper, bracket.adjusted(2, 2, -2, -2)).height(), cell.height() / 2);

  const QRect svuota = p.pad.KeyRect(0, 5).adjusted(2, 2, -2, -2);
  int red = 0;
  for (int y = svuota.top(); y <= svuota.bottom(); ++y)
    for (int x = svuota.left(); x <= svuota.right(); ++x)
      red += QColor(upper.pixel(x, y)) == QColor(140, 0, 0);
  EXPECT_GT(red, 20);
  EXPECT_LT(Ink(upper, svuota).height(), cell.height() / 2);

  // In the 60-pixel keys of the lot data window the words are drawn
  // narrower rather than smaller: still readable, inside their key.
  p.pad.resize(360, 480);
  const QImage small = p.pad.grab().toImage();
  ASSERT_EQ(p.pad.CellSize(), QSize(60, 60));
  for (const auto& [row, column] : {std::pair{0, 5}, std::pair{7, 4}, std::pair{7, 5}}) {
    const QRect key = p.pad.KeyRect(row, column);
    QRect ink;
    for (int y = key.top() + 1; y < key.bottom(); ++y)
      for (int x = key.left() + 1; x < key.right(); ++x) {
        const QColor c(small.pixel(x, y));
        if (c.lightness() <= 80 || c == QColor(140, 0, 0)) ink |= QRect(x, y, 1, 1);
      }
    ASSERT_FALSE(ink.isEmpty()) << row << "," << column;
    EXPECT_GE(ink.height(), 12) << row << "," << column;
    EXPECT_TRUE(key.adjusted(2, 0, -2, 0).contains(ink)) << row << "," << column;
  }
}

// Finger-sized keys where the forms place the letter pad.
TEST(NumKeyboard, LetterKeysAreFingerSizedInTheForms) {
  TImpAzienda azienda;
  TModDati dati;
  TModifica modifica;
  modifica.Setup("", 20, false);
  for (TNumKeyboard* pad : {azienda.NumKeyboard1, dati.NumKeyboard1, modifica.NumKeyboard1}) {
    pad->SetTipoNumber(false);
    const QSize cell = pad->CellSize();
    EXPECT_GE(cell.width(), 44) << pad->parentWidget()->objectName().toStdString();
    EXPECT_GE(cell.height(), 44) << pad->parentWidget()->objectName().toStdString();
  }
}

// ---------------------------------------------------------------- rules

namespace {

struct RuleCase {
  const char* what;
  KeypadRule rule;
  KeypadField in;
  QChar key;
  QString text;      // expected text
  int caret;         // expected caret
  bool writeBack;
};

KeypadField F(const QString& text, int n, int caret = -1, bool numeric = true, int selStart = -1, int selLength = 0) {
  KeypadField f;
  f.text = text;
  f.caret = caret < 0 ? static_cast<int>(text.size()) : caret;
  f.maxLength = n;
  f.numeric = numeric;
  f.selectionStart = selStart;
  f.selectionLength = selLength;
  return f;
}

void Check(const std::vector<RuleCase>& cases) {
  for (const auto& c : cases) {
    const KeypadResult r = ApplyKeypadKey(c.rule, c.in, c.key);
    EXPECT_EQ(r.writeBack, c.writeBack) << c.what;
    EXPECT_EQ(r.field.text, c.text) << c.what;
    if (c.writeBack) {
      EXPECT_EQ(r.field.caret, c.caret) << c.what;
      EXPECT_FALSE(r.field.HasSelection()) << c.what;
    } else {
      EXPECT_EQ(r.field, c.in) << c.what;
    }
  }
}

}  // namespace

TEST(KeypadRules, RuleAKeepsTheLastNMinusOne) {
  using enum KeypadRule;
  Check({
      {"123 + 4 drops the 1", A, F("123", 4), '4', "234", 3, true},
      {"Canc on 123 drops the 1, then the 3", A, F("123", 4), kCanc, "2", 1, true},
      {"short text grows", A, F("12", 4), '4', "124", 3, true},
      {"Canc on an empty field", A, F("", 4), kCanc, "", 0, true},
      {"Invio is not written back", A, F("123", 4), kInvio, "123", 3, false},
      {"no maximum: appended", A, F("123456", 0), '7', "1234567", 7, true},
      {"full field typed by hand: the key does not fit", A, F("1234", 4), '5', "1234", 4, true},
      {"a press beside the keys", A, F("12", 4), kNone, "12", 2, false},
  });
}

TEST(KeypadRules, RuleBKeepsTheLastNAndPadsOnInvio) {
  using enum KeypadRule;
  Check({
      {"123 + 4", B, F("123", 4), '4', "1234", 4, true},
      {"1234 + 5", B, F("1234", 4), '5', "2345", 4, true},
      {"Invio on 12, number", B, F("12", 4, -1, true), kInvio, "0012", 4, true},
      {"Invio on 12, text", B, F("12", 4, -1, false), kInvio, "12  ", 4, true},
      {"Invio on a full field leaves it whole", B, F("1234", 4), kInvio, "1234", 4, true},
      {"Canc deletes the last", B, F("123", 4), kCanc, "12", 2, true},
      {"Canc on empty", B, F("", 4), kCanc, "", 0, true},
      {"a press beside the keys", B, F("12", 4), kNone, "12", 2, false},
  });
}

TEST(KeypadRules, RuleCShiftsInAndReplacesASelection) {
  using enum KeypadRule;
  Check({
      {"first digit", C, F("", 4), '1', "1", 1, true},
      {"150 + 7 shifts", C, F("150", 4), '7', "507", 3, true},
      {"a selection is replaced", C, F("150", 4, 0, true, 0, 3), '7', "7", 1, true},
      {"a partial selection empties all", C, F("150", 4, 1, true, 1, 1), '7', "7", 1, true},
      {"Canc deletes the last", C, F("150", 4, 0), kCanc, "15", 2, true},
      {"Canc on a selection empties", C, F("150", 4, 0, true, 0, 3), kCanc, "", 0, true},
      {"Invio pads a number", C, F("5", 4, 0), kInvio, "005", 3, true},
      {"Invio leaves text alone", C, F("AB", 7, 0, false), kInvio, "AB", 2, true},
      {"Invio on a full number", C, F("150", 4), kInvio, "150", 3, true},
      {"letters shift in too", C, F("ABCDEF", 7, 2, false), 'G', "BCDEFG", 6, true},
      {"no maximum: appended", C, F("12", 0), '3', "123", 3, true},
      {"a press beside the keys", C, F("15", 4, 0, true, 0, 2), kNone, "15", 0, false},
  });
}

TEST(KeypadRules, RuleDInsertsAtTheCaretAndNeverEmptiesTheField) {
  using enum KeypadRule;
  Check({
      {"insert at the caret", D, F("abcd", 6, 2), 'X', "abXcd", 3, true},
      {"N-1 characters: one more fits", D, F("abcde", 6, 5), 'X', "abcdeX", 6, true},
      {"a full field is left as it was", D, F("abcdef", 6, 3), 'X', "abcdef", 3, false},
      {"Invio leaves the text as it was", D, F("abc", 6, 1), kInvio, "abc", 1, false},
      {"Canc deletes after the caret", D, F("abc", 6, 1), kCanc, "ac", 1, true},
      {"Canc at the end", D, F("abc", 6, 3), kCanc, "abc", 3, true},
      {"no maximum", D, F("abc", 0, 0), 'X', "Xabc", 1, true},
      {"a press beside the keys", D, F("abc", 6, 1), kNone, "abc", 1, false},
  });
}

TEST(KeypadRules, RuleEStopsWhenFullAndRefusesASecondPoint) {
  using enum KeypadRule;
  Check({
      {"insert at the caret", E, F("12", 5, 1), '3', "132", 2, true},
      {"a second point is refused", E, F("1.5", 5, 3), '.', "1.5", 3, false},
      {"a point after a typed comma is refused", E, F("1,5", 5, 3), '.', "1,5", 3, false},
      {"a first point is taken", E, F("15", 5, 1), '.', "1.5", 2, true},
      {"full without selection", E, F("12345", 5, 2), '6', "12345", 2, false},
      {"full with a selection", E, F("12345", 5, 3, true, 1, 2), '9', "1945", 2, true},
      {"Canc deletes after the caret", E, F("123", 5, 0), kCanc, "23", 0, true},
      {"Invio changes nothing", E, F("123", 5, 1), kInvio, "123", 1, false},
      {"a press beside the keys", E, F("123", 5, 1), kNone, "123", 1, false},
  });
}

TEST(KeypadRules, AppliedToALineEdit) {
  QLineEdit weight;
  weight.setMaxLength(4);
  weight.setText("150");
  weight.selectAll();
  EXPECT_TRUE(ApplyKeypadKey(KeypadRule::C, weight, '7', true));
  EXPECT_EQ(weight.text(), "7");
  EXPECT_EQ(weight.cursorPosition(), 1);
  EXPECT_FALSE(weight.hasSelectedText());

  // Rule C leaves the caret at the end of what the field's own change
  // handler made of the text.
  QLineEdit exit;
  exit.setMaxLength(3);
  QObject::connect(&exit, &QLineEdit::textChanged, [&exit](const QString& t) {
    if (t.size() < 2) exit.setText(t.rightJustified(2, '0'));
  });
  exit.setText("35");
  ApplyKeypadKey(KeypadRule::C, exit, kCanc, true);
  EXPECT_EQ(exit.text(), "03");
  EXPECT_EQ(exit.cursorPosition(), 2);

  QLineEdit free;  // no maximum: Qt's default length counts as none
  free.setText("abc");
  free.setCursorPosition(1);
  EXPECT_EQ(ReadKeypadField(free, false).maxLength, 0);
  EXPECT_TRUE(ApplyKeypadKey(KeypadRule::D, free, 'X', false));
  EXPECT_EQ(free.text(), "aXbc");
  EXPECT_EQ(free.cursorPosition(), 2);

  QLineEdit full;
  full.setMaxLength(3);
  full.setText("abc");
  EXPECT_FALSE(ApplyKeypadKey(KeypadRule::D, full, 'X', false));
  EXPECT_FALSE(ApplyKeypadKey(KeypadRule::D, full, kInvio, false));
  EXPECT_EQ(full.text(), "abc");
}

// ---------------------------------------------------------- decimal fields

namespace {
// A decimal field: at most `decimals` digits after its one mark.
KeypadField Dec(const QString& text, int n, int decimals, int selStart = -1, int selLength = 0) {
  KeypadField f = F(text, n, -1, true, selStart, selLength);
  f.decimals = decimals;
  return f;
}
}  // namespace

TEST(KeypadRules, ADecimalFieldTakesOneMarkAndItsDecimals) {
  using enum KeypadRule;
  Check({
      // Rule C, a euro field of 6 (the keypad keeps 5 characters): 12.50.
      {"the mark after the units", C, Dec("12", 6, 2), '.', "12.", 3, true},
      {"first decimal", C, Dec("12.", 6, 2), '5', "12.5", 4, true},
      {"second decimal", C, Dec("12.5", 6, 2), '0', "12.50", 5, true},
      {"a third decimal is refused", C, Dec("12.50", 8, 2), '3', "12.50", 5, false},
      {"a second mark is refused", C, Dec("12.5", 6, 2), '.', "12.5", 4, false},
      {"a mark after a typed comma is refused", C, Dec("12,5", 6, 2), '.', "12,5", 4, false},
      {"shifting in may not make three decimals", C, Dec("12.50", 6, 2), '3', "12.50", 5, false},
      {"shifting in keeps two decimals", C, Dec("123.4", 6, 2), '5', "23.45", 5, true},
      {"a selection goes, then the mark", C, Dec("9.30", 6, 2, 0, 4), '.', ".", 1, true},
      {"Canc puts right a field holding two marks", C, Dec("1.2.", 6, 2), kCanc, "1.2", 3, true},
      {"Canc deletes the mark", C, Dec("12.", 6, 2), kCanc, "12", 2, true},
      // The other rules keep the same limits.
      {"rule A: second mark", A, Dec("1.5", 6, 2), '.', "1.5", 3, false},
      {"rule B: third decimal", B, Dec("1.25", 6, 2), '5', "1.25", 4, false},
      {"rule B: a digit before the mark is fine", B, Dec("1.2", 6, 2), '5', "1.25", 4, true},
      {"rule E: a comma after a point", E, Dec("1.5", 6, 2), ',', "1.5", 3, false},
  });
}

TEST(DecimalInput, CommaAndPointAreBothTheDecimalMark) {
  struct Case {
    const char* text;
    std::optional<double> value;
    const char* file;  // what the data files are given
  };
  const std::vector<Case> cases = {
      {"12,50", 12.5, "12.50"},
      {"12.50", 12.5, "12.50"},
      {" 7 ", 7.0, "7"},
      {",5", 0.5, ".5"},
      {"12,", 12.0, "12."},
      {"20331", 20331.0, "20331"},
      {"", std::nullopt, ""},
      {",", std::nullopt, "."},
      {"1,2,3", std::nullopt, "1.2.3"},
      {"1.2,3", std::nullopt, "1.2.3"},
      {"1e3", std::nullopt, "1e3"},
      {"-1", std::nullopt, "-1"},
      {"inf", std::nullopt, "inf"},
      {"12,50 EUR", std::nullopt, "12.50 EUR"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseOperatorDecimal(c.text), c.value) << c.text;
    EXPECT_EQ(FileDecimal(c.text), c.file) << c.text;
  }
}

TEST(DecimalInput, ValidatorTakesEitherMarkOnceWithItsDecimals) {
  struct Case {
    const char* text;
    QValidator::State state;
  };
  const std::vector<Case> cases = {
      {"12,50", QValidator::Acceptable}, {"12.50", QValidator::Acceptable}, {"12,", QValidator::Acceptable},
      {"12", QValidator::Acceptable},    {"12,505", QValidator::Invalid},   {"1,2,3", QValidator::Invalid},
      {"1.2,3", QValidator::Invalid},    {"12a", QValidator::Invalid},      {"-1", QValidator::Invalid},
  };
  QObject owner;
  QValidator* euro = NewDecimalValidator(2, &owner);
  for (const auto& c : cases) {
    QString text = c.text;
    int pos = static_cast<int>(text.size());
    EXPECT_EQ(euro->validate(text, pos), c.state) << c.text;
  }
  // Typed on the keyboard: an Italian comma is kept, not dropped (it used
  // to vanish and turn 12,50 into 1250).
  QLineEdit field;
  field.setValidator(NewDecimalValidator(2, &field));
  QTest::keyClicks(&field, "12,50");
  EXPECT_EQ(field.text(), "12,50");
  QTest::keyClicks(&field, "9");  // a third decimal does not go in
  EXPECT_EQ(field.text(), "12,50");
  field.clear();
  QTest::keyClicks(&field, "3.5,");
  EXPECT_EQ(field.text(), "3.5");
}

TEST(KeypadRules, TheDecimalKeyReachesALineEditAsOneMark) {
  Pad p;
  p.pad.SetTipoDecimale(true);
  QLineEdit euro;
  euro.setMaxLength(6);
  const QPoint decimalKey = p.pad.KeyRect(3, 2).center();
  const QPoint one = p.pad.KeyRect(2, 0).center();
  const QPoint five = p.pad.KeyRect(1, 1).center();
  for (const QPoint key : {one, decimalKey, five, decimalKey, five, five})
    ApplyKeypadKey(KeypadRule::C, euro, p.Tap(key), true, 2);
  EXPECT_EQ(euro.text(), "1.55");
  EXPECT_EQ(p.clicks.count(), 6);
}

TEST(KeypadRules, RuleDTakesSmallLettersAndPunctuationWithinTheLine) {
  using enum KeypadRule;
  const QString full = "47521 Cesena (FC) Italia";  // 24, a full heading line
  ASSERT_EQ(full.size(), 24);
  Check({
      {"a small letter at the caret", D, F("Rossi", 24, 0, false), 'f', "fRossi", 1, true},
      {"an apostrophe in a name", D, F("dAmico", 24, 1, false), '\'', "d'Amico", 2, true},
      {"a point after an abbreviation", D, F("F.lli Rossi snc", 24, 15, false), '.', "F.lli Rossi snc.", 16,
       true},
      {"a comma in an address", D, F("Via Roma 3", 24, 8, false), ',', "Via Roma, 3", 9, true},
      {"a slash in a house number", D, F("Via Po 3a", 24, 8, false), '/', "Via Po 3/a", 9, true},
      {"a bracket takes the last place", D, F(full.left(23), 24, 23, false), ')', full.left(23) + ")", 24,
       true},
      {"a bracket on a full line is refused", D, F(full, 24, 13, false), '(', full, 13, false},
      {"a point on a full line is refused", D, F(full, 24, 24, false), '.', full, 24, false},
      {"Svuota empties a full line", D, F(full, 24, 6, false), kSvuota, "", 0, true},
      {"Svuota on an empty line", D, F("", 24, 0, false), kSvuota, "", 0, true},
      {"the case key changes nothing", D, F("abc", 24, 1, false), kShift, "abc", 1, false},
  });
}

TEST(KeypadRules, SvuotaEmptiesTheFieldUnderEveryRuleAndTheCaseKeyChangesNothing) {
  using enum KeypadRule;
  KeypadField decimal = Dec("12.50", 6, 2);
  KeypadField tooMany = Dec("1.2.3", 6, 2);  // typed by hand: still emptied
  Check({
      {"A, full", A, F("12345", 6), kSvuota, "", 0, true},
      {"A, text", A, F("ROSSI", 21, 2, false), kSvuota, "", 0, true},
      {"B, full", B, F("1234", 4), kSvuota, "", 0, true},
      {"C, selected", C, F("150", 4, 0, true, 1, 1), kSvuota, "", 0, true},
      {"C, a program name", C, F("Mele gala", 16, 4, false), kSvuota, "", 0, true},
      {"C, a decimal field", C, decimal, kSvuota, "", 0, true},
      {"C, a field holding two marks", C, tooMany, kSvuota, "", 0, true},
      {"D, caret in the middle", D, F("Via Roma", 24, 3, false), kSvuota, "", 0, true},
      {"E, a selection", E, F("12345", 5, 3, true, 1, 2), kSvuota, "", 0, true},
      {"E, no maximum", E, F("note", 0, 0, false), kSvuota, "", 0, true},
      {"A, the case key", A, F("123", 4), kShift, "123", 3, false},
      {"B, the case key", B, F("12", 4), kShift, "12", 2, false},
      {"C, the case key", C, F("AB", 7, 1, false), kShift, "AB", 1, false},
      {"E, the case key", E, F("ab", 5, 1, false), kShift, "ab", 1, false},
  });
}

TEST(KeypadRules, PointsAndCommasOfTextsUnderEveryRule) {
  using enum KeypadRule;
  Check({
      {"A: a second point in a name", A, F("s.r", 21, -1, false), '.', "s.r.", 4, true},
      {"C: a second point in a program name", C, F("Cat. I", 16, -1, false), '.', "Cat. I.", 7, true},
      {"E: a second point in a text", E, F("s.r.l", 20, 5, false), '.', "s.r.l.", 6, true},
      {"E: a second comma in a text", E, F("Via Po, 3", 30, 9, false), ',', "Via Po, 3,", 10, true},
      {"E: a point after a comma in a text", E, F("1,5", 20, 3, false), '.', "1,5.", 4, true},
      {"E: a second point in a number is still refused", E, F("1.5", 5, 3, true), '.', "1.5", 3, false},
      {"E: small letters stop at a full field", E, F("abcde", 5, 5, false), 'f', "abcde", 5, false},
  });
}

// ------------------------------------------------ the letter pad in the forms

namespace {

// Taps text on the letter pad as an operator would: the case key first
// whenever a letter is wanted in the other case.
void TypeOnLetterPad(TNumKeyboard* pad, const QString& text) {
  ASSERT_FALSE(pad->TipoNumber());
  auto tap = [pad](QChar key) {
    for (int row = 0; row < pad->Rows(); ++row)
      for (int column = 0; column < pad->Columns(); ++column)
        if (pad->KeyCharAt(row, column) == key) {
          QTest::mouseClick(pad, Qt::LeftButton, {}, pad->KeyRect(row, column).center());
          return;
        }
    ADD_FAILURE() << "no key " << QString(key).toStdString() << " on the pad";
  };
  for (const QChar c : text) {
    if (c.isLetter() && c.isLower() != pad->Minuscole()) tap(kShift);
    tap(c);
  }
}

}  // namespace

// The grower and the note of the lot in work, typed in small letters with
// the punctuation of a name, reach the lot archive and the lot in progress
// byte for byte and come back the same.
TEST(LetterPadForms, GrowerAndNoteKeepSmallLettersAndPunctuationIntoTheFiles) {
  TModDati dati;
  Activate(&dati);
  Tap(dati.Descrizione);
  ASSERT_EQ(QApplication::focusWidget(), dati.Descrizione);
  ASSERT_FALSE(dati.NumKeyboard1->TipoNumber());
  TypeOnLetterPad(dati.NumKeyboard1, "d'Amico s.r.l. (BO)");
  EXPECT_EQ(dati.Descrizione->text(), "d'Amico s.r.l. (BO)");

  Tap(dati.Note);
  TypeOnLetterPad(dati.NumKeyboard1, "mele rosse");
  EXPECT_EQ(dati.Note->text(), "mele rosse");
  Press(dati.NumKeyboard1, kSvuota);  // the whole note goes at once
  EXPECT_EQ(dati.Note->text(), "");
  TypeOnLetterPad(dati.NumKeyboard1, "Cat. I, cal. 70/75 - Via Po");
  EXPECT_EQ(dati.Note->text(), "Cat. I, cal. 70/75 - Via Po");
  EXPECT_EQ(dati.Descrizione->text(), "d'Amico s.r.l. (BO)");  // the other field untouched

  // The lot editor's own grower field goes through the value dialog.
  TModifica modifica;
  modifica.Setup("", 20, false);
  Activate(&modifica);
  TypeOnLetterPad(modifica.NumKeyboard1, "F.lli Neri, Forli'");
  EXPECT_EQ(modifica.Text(), "F.lli Neri, Forli'");

  // As the main window takes them into the lot.
  rcBolla lot;
  lot.NProgramma = "1";
  lot.DataBolla = "13-12-26";
  lot.TimeBolla = "06:30";
  lot.TotalePart = "0";
  lot.Numero = "123";
  lot.CodProd = "G7";
  lot.NomeProd = dati.Descrizione->text().toStdString();
  lot.Note = dati.Note->text().toStdString();
  for (auto& t : lot.TotC) t = "0";
  lot.Pesato = lot.NonPesato = "0";

  TempDir dir;
  cLotArchive archive(dir.path);
  std::string error;
  ASSERT_TRUE(archive.WriteLot(1, lot, error)) << error;
  const std::string record = dir.Read("bolle.dat");
  ASSERT_EQ(record.size(), kLotRecordSize);
  EXPECT_EQ(record.substr(33, 20), "d'Amico s.r.l. (BO) ");
  EXPECT_EQ(record.substr(53, 30), "Cat. I, cal. 70/75 - Via Po   ");
  rcBolla back;
  ASSERT_TRUE(archive.ReadLot(1, back, error)) << error;
  EXPECT_EQ(back.NomeProd, "d'Amico s.r.l. (BO) ");
  EXPECT_EQ(back.Note, "Cat. I, cal. 70/75 - Via Po   ");

  TemporaryLot current;
  current.lot = lot;
  ASSERT_TRUE(SaveCurrentLot(dir / "pv6.tmp", current, error)) << error;
  EXPECT_NE(dir.Read("pv6.tmp").find("d'Amico s.r.l. (BO)\r\n"), std::string::npos);
  TemporaryLot reread;
  ASSERT_TRUE(LoadCurrentLot(dir / "pv6.tmp", reread));
  EXPECT_EQ(reread.lot.NomeProd, "d'Amico s.r.l. (BO)");
  EXPECT_EQ(reread.lot.Note, "Cat. I, cal. 70/75 - Via Po");
}

// The company heading typed on the letter pad, one line at a time: "Svuota"
// empties the caret's line only, and "pv6.az" holds what was typed.
TEST(LetterPadForms, CompanyHeadingKeepsSmallLettersAndPunctuation) {
  TImpAzienda form;
  form.Load(CompanyHeading{{"", "", "", ""}});
  Activate(&form);
  form.RichEdit1->setFocus();
  auto caretAt = [&form](int block, int column) {
    QTextCursor c = form.RichEdit1->textCursor();
    c.setPosition(form.RichEdit1->document()->findBlockByNumber(block).position() + column);
    form.RichEdit1->setTextCursor(c);
  };
  auto line = [&form](int n) { return form.RichEdit1->toPlainText().split('\n').value(n); };

  caretAt(0, 0);
  TypeOnLetterPad(form.NumKeyboard1, "F.lli Rossi s.n.c.");
  caretAt(1, 0);
  TypeOnLetterPad(form.NumKeyboard1, "Via dell'Olmo 3/a");
  caretAt(2, 0);
  TypeOnLetterPad(form.NumKeyboard1, "wrong");
  caretAt(2, 2);
  Press(form.NumKeyboard1, kSvuota);
  EXPECT_EQ(line(2), "");
  EXPECT_EQ(line(1), "Via dell'Olmo 3/a");
  TypeOnLetterPad(form.NumKeyboard1, "47521 Cesena (FC), Italia");  // 25: the last one does not go in
  EXPECT_EQ(line(0), "F.lli Rossi s.n.c.");
  EXPECT_EQ(line(2), "47521 Cesena (FC), Itali");

  TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteCompanyHeading(dir / "pv6.az", form.Heading(), error)) << error;
  EXPECT_EQ(dir.Read("pv6.az"), std::string("F.lli Rossi s.n.c.      ") + "Via dell'Olmo 3/a       " +
                                    "47521 Cesena (FC), Itali" + std::string(24, ' '));
  const CompanyHeading back = LoadCompanyHeading(dir / "pv6.az");
  EXPECT_EQ(back.Azienda[0], "F.lli Rossi s.n.c.      ");
  EXPECT_EQ(back.Azienda[1], "Via dell'Olmo 3/a       ");
  EXPECT_EQ(back.Azienda[2], "47521 Cesena (FC), Itali");
}
