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

  explicit TImpCosti(OperatorDialogs& dialogs, QWidget* parent = nullptr);

  // Fills the six fields from the file's texts and works out the rest.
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

  OperatorDialogs& dialogs_;
};
