// "Modifica valore": the value-entry dialog through which the lot editor's
// fields are filled by touch. One field, a keypad beside it (digits or
// letters, as the caller asks), "Salva", "Chiudi" and two large arrows,
// "Sinistra" and "Destra", that move the caret where a finger cannot place
// it. Keys are applied by the keypad rule E: typing stops when the field is
// full, "Canc" deletes the character after the caret. The field opens with
// its whole text selected, as on any touch keypad, so that the first key
// replaces it; the arrows drop the selection to change a text in place.
// "Invio" on the keypad and Enter on a keyboard save, like "Salva".
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "NumKeyboard.h"

class TModifica : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = "Modifica valore";

  explicit TModifica(QWidget* parent = nullptr);

  // What the caller hands over: the text, the most characters it may hold
  // and number or letter keypad; the whole text selected. The keypad's
  // decimal key stands in for "Invio" only when the text already holds a
  // decimal mark (a weight in kilograms). Setup forgets the last Check.
  void Setup(const QString& text, int maxLength, bool number);
  // The same with the caret and the selection given (start -1: none).
  void Setup(const QString& text, int maxLength, bool number, int caret, int selectionStart,
             int selectionLength);
  QString Text() const { return Value->text(); }
  // Asked by "Salva" with the text typed: false keeps the dialog open with
  // that text, for the operator to put right (the check tells why).
  std::function<bool(const QString&)> Check;

  // Handlers, also driven directly by the tests.
  void NumKeyboard1Click();
  void SinistraClick();
  void DestraClick();
  void SalvaClick();
  void ChiudiClick() { reject(); }

  QLabel* Titolo;
  QLineEdit* Value;
  TNumKeyboard* NumKeyboard1;
  QPushButton* Salva;
  QPushButton* Chiudi;
  QPushButton* Sinistra;
  QPushButton* Destra;

 protected:
  void changeEvent(QEvent* event) override;
  // Showing the dialog focuses the field as if by the tab key, which
  // selects the whole text: the caret and selection handed over are put
  // back.
  void setVisible(bool visible) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FitKeypad();
  void PlaceCaret();
  int caret_ = -1, selectionStart_ = -1, selectionLength_ = 0;
  bool placePending_ = false;  // until the window is active after a Setup
};
