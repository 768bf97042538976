// "Impostazione Costi": three categories of staff with their number of
// persons and hourly cost, in lire with euro beside them, and what the line
// costs per hour and per minute.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "OperatorDialogs.h"
#include "pv6arc.h"

class TNumKeyboard;

class TImpCosti : public QDialog {
  Q_OBJECT
 public:
  static constexpr double kLirePerEuro = 1936.27;
  static constexpr int kEuroDecimals = 2;

  explicit TImpCosti(OperatorDialogs& dialogs, QWidget* parent = nullptr);

  // Fills the six fields from the file's texts and works out the rest.
  // These values are also what "Chiudi" goes back to.
  void Load(const StaffCosts& costs);
  // The six texts as the file takes them.
  StaffCosts Texts() const;
  // The cost per minute in lire the form shows; 0 when it is not a number.
  double CostoMinutoValue() const;
  // "Salva": refuses values wider than the file's fields, else accepts.
  void SalvaClick();
  void NumKeyboard1Click();
  // Results from the persons and lire fields.
  void Recompute();
  // "Salva" keeps what the form shows for the next opening; "Chiudi" (or
  // Esc, or closing the window) puts back what it showed when it was last
  // loaded or saved.
  void done(int result) override;

  std::array<QLineEdit*, 3> NPers{};
  std::array<QLineEdit*, 3> CostoL{};
  std::array<QLineEdit*, 3> CostoE{};
  QLabel* CostoCompL;
  QLabel* CostoCompE;
  QLabel* CostoMinutoL;
  QLabel* CostoMinutoE;
  TNumKeyboard* NumKeyboard1;
  QPushButton* Salva;
  QPushButton* Chiudi;

 private:
  void LireChanged(int k);
  void EuroChanged(int k);
  QLineEdit* Focused() const;
  bool IsEuroField(const QObject* field) const;
  // All nine fields in one go, with the lire/euro pairing kept out of it.
  using FieldTexts = std::array<QString, 9>;
  FieldTexts Snapshot() const;
  void Restore(const FieldTexts& texts);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FieldTexts kept_{};  // what the form showed when last loaded or saved
  // The finger has just come into a field: its first tap selects the whole
  // text, so that the first key replaces it.
  bool entered_ = false;

  OperatorDialogs& dialogs_;
};
