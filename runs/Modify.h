// "Modifica valore": the value-entry dialog through which the lot editor's
// fields are filled by touch. One field, a keypad beside it (digits or
// letters, as the caller asks), "Salva", "Chiudi" and two large arrows,
// "Sinistra" and "Destra", that move the caret where a finger cannot place
// it. Keys are applied by the keypad rule E: typing stops when the field is
// full, "Canc" deletes the character after the caret.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "NumKeyboard.h"

class TModifica : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = "Modifica valore";

  explicit TModifica(QWidget* parent = nullptr);

  // What the caller hands over: the text, the most characters it may hold,
  // number or letter keypad, the caret and the selection (start -1: none).
  // The keypad's decimal key stands in for "Invio" only when the text
  // already holds a decimal point (a weight in kilograms).
  void Setup(const QString& text, int maxLength, bool number, int caret = -1, int selectionStart = -1,
             int selectionLength = 0);
  QString Text() const { return Value->text(); }

  // Handlers, also driven directly by the tests.
  void NumKeyboard1Click();
  void SinistraClick();
  void DestraClick();
  void SalvaClick() { accept(); }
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

 private:
  void FitKeypad();
  void PlaceCaret();
  int caret_ = -1, selectionStart_ = -1, selectionLength_ = 0;
  bool placePending_ = false;  // until the window is active after a Setup
};
