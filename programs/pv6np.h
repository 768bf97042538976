// The grading program editor ("Nuovo programma"), built for the touch
// screen: every field can be filled from the on-screen keypad of its tab,
// and every field keeps the fixed number of characters the program files
// store (its maximum length minus one: its width).
//
// Tab "Pesi e Uscite": per class a name (6), lower and upper weight (3, or
// 4 digits of grams when the scale factor is above 1) and four exits (2).
// The upper weight of class k is the lower weight of class k+1: while the
// link is on, each copies into the other as it changes. Tab "Confezione":
// per class package weight and pieces (6) and the distribution mode.
// Classes 13 to 15 exist but are hidden and never stored.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTabWidget>
#include <array>
#include <string>

#include "NumKeyboard.h"
#include "OperatorDialogs.h"
#include "pv6arc.h"

class TNewProgram : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kClasses = 15;       // fields of the form
  static constexpr int kStoredClasses = 12;  // shown and stored
  static constexpr const char* kDefaultCaption = "Nuovo programma";

  explicit TNewProgram(OperatorDialogs& dialogs, QWidget* parent = nullptr);

  // "xmoltiply": the limit fields take 4 characters, or 5 above 1.
  void SetScaleFactor(int factor);
  int ScaleFactor() const { return factor_; }

  // Every field emptied (exits and package fields then read zeros), every
  // mode "Alternato".
  void Clear();
  // Program into the form, limits shown in grams; the link is off meanwhile.
  void LoadProgram(const rcProgramma& program);
  // The form into program: name, classes 1 to 12, limit k from the lower
  // weight of class k and limit 13 from the upper weight of class 12.
  // False, with the reason, when a weight cannot be stored; program is
  // then left as it was.
  bool StoreProgram(rcProgramma& program, std::string* why = nullptr) const;

  // Link on, first tab: done each time the form is shown.
  void BeforeShow();
  bool Linked() const { return link_; }

  // Handlers, also driven directly by the tests.
  void NumKeyboard1Click();
  void NumKeyboard2Click();
  void FieldEnter(QWidget* field);    // the focus arrives in a field
  void FieldClick(QLineEdit* field);  // a tap on a field
  // Leaving a weight field: its text normalised. False when it is not a
  // number (the operator is told once, the text stays as typed).
  bool WeightExit(QLineEdit* field);
  void PageControl1Change(int index);
  // Closes with OK when every stored weight is valid, the program has a
  // name and the limits of the classes in use rise.
  void SalvaClick();
  void AnnullaClick();

  // Why the program in the form, stored as p, cannot be saved: no name, or
  // a class in use with a missing limit or limits that do not rise; empty
  // when it can.
  std::string ProgramFault(const rcProgramma& p) const;

  // Characters a field holds: its maximum length minus one.
  static int Width(const QLineEdit* field) { return field->maxLength() - 1; }

  QLabel* Titolo;  // the caption, also shown inside: the screen has no title bars
  QLineEdit* NomeProgramma;
  QTabWidget* PageControl1;
  std::array<QLineEdit*, kClasses> NomeCal{};
  std::array<QLineEdit*, kClasses> PesoCalMin{};
  std::array<QLineEdit*, kClasses> PesoCalMax{};
  std::array<QLineEdit*, kClasses * 4> Uscita{};  // class k slot j at (k-1)*4 + (j-1)
  std::array<QLineEdit*, kClasses> NomeCalb{};
  std::array<QLineEdit*, kClasses> Pconf{};
  std::array<QLineEdit*, kClasses> Nconf{};
  // Mode lists "Peso", "Peso1".."Peso14" of classes 1 to 15.
  std::array<QComboBox*, kClasses> Peso{};
  TNumKeyboard* NumKeyboard1;
  TNumKeyboard* NumKeyboard2;
  QPushButton* Salva;
  QPushButton* Annulla;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  enum class Kind { None, Name, Weight, Exit, Package };
  Kind KindOf(const QObject* field) const;
  QWidget* BuildWeightsPage();
  QWidget* BuildPackagePage();
  QLineEdit* NewField(QWidget* parent, const QString& name, int maxLength, int characters);
  void NameChange(QLineEdit* field);
  void WeightChange(int index, bool upper);
  void FixedWidthChange(QLineEdit* field);
  void SetTextKeepingCaret(QLineEdit* field, const QString& text);
  void SetModeListFocused(QComboBox* list, bool focused);
  QLineEdit* FocusedField(bool packageTab) const;
  // A key of either keypad applied to field by the rule of its tab.
  void TypeKey(QLineEdit* field, QChar key, bool numeric);
  // A key of a real keyboard in an exit or package field; true when it
  // was taken.
  bool HardwareKey(QLineEdit* field, const QKeyEvent* key);

  OperatorDialogs& dialogs_;
  int factor_ = 0;
  bool link_ = false;
  QLineEdit* normalising_ = nullptr;  // its own change is not normalised again
  bool firstClick_ = false;
  bool reporting_ = false;            // a message box is up
};
