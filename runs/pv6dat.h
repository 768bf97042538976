// "Dati Bolla": the data of the lot in work, typed during the run and
// copied into the lot when it ends: the delivery-note number, the grower's
// code and name ("Descrizione") and a note. Its own keypad types into the
// field that has the focus by the keypad rule A (the field keeps its last
// characters); a tap on "Bolla ritiro N:" gives the number pad, on the
// others the letter pad. Closed without "Salva" it gives back the four
// texts it had when it opened.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "ModalSeam.h"
#include "NumKeyboard.h"

class TModDati : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = "Dati Bolla";

  explicit TModDati(QWidget* parent = nullptr);

  // Shows the form through modal: the four texts are copied aside first and
  // put back unless it closes with "Salva".
  int Edit(ModalSeam& modal);
  // Empties the four fields (after the zeroing that follows the end of a lot).
  void Clear();

  // Characters a field keeps: its maximum length minus one.
  static int Width(const QLineEdit* field) { return field->maxLength() - 1; }

  // Handlers, also driven directly by the tests.
  void FieldClick(QLineEdit* field);
  void NumKeyboard1Click();
  void SalvaClick() { accept(); }
  void AnnullaClick() { reject(); }

  QLabel* Titolo;
  QLineEdit* Numero;       // "Bolla ritiro N:", 6
  QLineEdit* Codice;       // "Codice :", 4
  QLineEdit* Descrizione;  // "Descrizione :", 20
  QLineEdit* Note;         // "Note :", 30
  TNumKeyboard* NumKeyboard1;
  QPushButton* Salva;
  QPushButton* Annulla;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QLineEdit* NewField(const QString& name, int width);
  bool IsField(const QObject* o) const;
  void CutBack(QLineEdit* field);
  std::array<QLineEdit*, 4> Fields() const { return {Numero, Codice, Descrizione, Note}; }
  std::array<QString, 4> saved_;
};
