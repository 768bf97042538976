// The on-screen keypad of the editing windows. A drawn control that never
// takes the focus: a press records the key under the finger in KeyPressed,
// the release raises OnClick, and the form applies the key to whichever of
// its edit fields has the focus (KeypadRules.h).
//
// Number pad, 4 rows x 3 columns:      Letter pad, 8 rows x 6 columns:
//   7     8     9                        A  B  C  D  E  Svuota
//   4     5     6                        F  G  H  I  J  .
//   1     2     3                        K  L  M  N  O  ,
//   Canc  0     Invio (or "  .  ")       P  Q  R  S  T  '
//                                        U  V  W  X  Y  (
//                                        Z  0  1  2  3  )
//                                        4  5  6  7  8  /
//                                        9  +  -  (space)  Canc  abc
//
// The first five columns of the letter pad are the 40 keys it always had, in
// their places; the sixth holds the punctuation of names and addresses, the
// key that empties the field ("Svuota", at the top, away from "Canc" so that
// a finger aiming at "Canc" does not wipe the field) and the case key. The
// case key belongs to the pad: it switches the letters between capitals and
// small letters, the letter keys always show the case they type, and the
// case key shows the case it switches to ("abc" while capitals are shown,
// "ABC" while small letters are). It changes no field and raises no OnClick.
// Every character the pad types is a single Latin-1 byte in the data files.
#pragma once

#include <QChar>
#include <QColor>
#include <QString>
#include <QWidget>

class TNumKeyboard : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool Beveled READ Beveled WRITE SetBeveled)
  Q_PROPERTY(QColor Color READ Color WRITE SetColor)
  Q_PROPERTY(int Depth READ Depth WRITE SetDepth)
  Q_PROPERTY(bool TipoNumber READ TipoNumber WRITE SetTipoNumber)
  Q_PROPERTY(bool TipoDecimale READ TipoDecimale WRITE SetTipoDecimale)
  Q_PROPERTY(bool Minuscole READ Minuscole WRITE SetMinuscole)

 public:
  enum class TBorderStyle { None, Single };

  static constexpr char16_t kNoKey = 0;    // a press beside the keys
  static constexpr char16_t kCanc = 6;     // "Canc": delete
  static constexpr char16_t kInvio = 13;   // "Invio": enter
  static constexpr char16_t kShift = 14;   // the case key ("abc" / "ABC")
  static constexpr char16_t kSvuota = 24;  // "Svuota": empties the field

  explicit TNumKeyboard(QWidget* parent = nullptr);

  bool Beveled() const { return beveled_; }
  void SetBeveled(bool on);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style);
  // Key colour; the lighter and darker shades follow it.
  QColor Color() const { return color_; }
  void SetColor(const QColor& color);
  QColor LighterColor() const { return lighter_; }
  QColor DarkerColor() const { return darker_; }
  int Depth() const { return depth_; }
  void SetDepth(int depth);
  // true: number pad; false: letter-and-digit pad.
  bool TipoNumber() const { return tipoNumber_; }
  void SetTipoNumber(bool number);
  // Number pad only: the bottom-right key types "." in place of "Invio".
  bool TipoDecimale() const { return tipoDecimale_; }
  void SetTipoDecimale(bool decimal);
  // Letter pad only: the letter keys show and type small letters. The case
  // key switches it; it stays as the operator left it.
  bool Minuscole() const { return minuscole_; }
  void SetMinuscole(bool lower);

  // The key of the last press; kNoKey before the first one.
  QChar KeyPressed() const { return keyPressed_; }
  // Between a press and its release.
  bool IsPressed() const { return pressed_; }

  int Rows() const { return tipoNumber_ ? 4 : 8; }
  int Columns() const { return tipoNumber_ ? 3 : 6; }
  // Cell of one key: the control's width div Columns by height div Rows.
  QSize CellSize() const;
  // The cell of the key at row, column (from 0), in the control.
  QRect KeyRect(int row, int column) const;
  // The character of the key under point; kNoKey in the strip the integer
  // division leaves at the right and bottom edges, or outside the control.
  QChar KeyAt(QPointF point) const;

  // Key number (1 = top left, read row by row) to character and label;
  // minuscole counts on the letter pad only.
  static QChar KeyChar(bool tipoNumber, bool tipoDecimale, int key, bool minuscole = false);
  static QString KeyLabel(bool tipoNumber, bool tipoDecimale, int key, bool minuscole = false);
  // The character of the key at row, column (from 0) as the pad shows now.
  QChar KeyCharAt(int row, int column) const;
  // True for a key that puts a character into the field (not "Canc",
  // "Invio", "Svuota", the case key or a press beside the keys).
  static bool TypesCharacter(QChar key);
  // A channel raised or lowered by half, kept within 0..255.
  static QColor Shade(const QColor& color, bool lighter);

 signals:
  // Raised when a press is released.
  void OnClick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Press(QPointF point);
  void Release();
  void Cancel();
  int PressedKeyNumber() const;

  bool beveled_ = true;
  TBorderStyle borderStyle_ = TBorderStyle::Single;
  QColor color_{128, 128, 128};
  QColor lighter_;
  QColor darker_;
  int depth_ = 3;
  bool tipoNumber_ = true;
  bool tipoDecimale_ = false;
  bool minuscole_ = false;
  QChar keyPressed_{kNoKey};
  bool pressed_ = false;
  int pressedKey_ = 0;        // key number under the press, 0 for none
  bool touching_ = false;     // a touch is in progress: its mouse echo is ignored
};
