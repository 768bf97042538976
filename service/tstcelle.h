// "Test Celle": the four load cells as the unit reads them at every tick,
// whole or less the tare the technician took with "Tara Stat.".
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <array>

class TTestCelle : public QDialog {
  Q_OBJECT
 public:
  explicit TTestCelle(QWidget* parent = nullptr);

  // A reading of cells 1..4; scaled: in grams (weight factor 2 or more),
  // shown as the weights of the settings are.
  void ShowReadings(const std::array<int, 4>& cells, bool scaled);
  // Whether the unit answers: while it does not, the fields keep their
  // last values and the window says the readings are held.
  void SetUnitAnswers(bool answers);
  void Button1Click();  // "Tara Stat."

  std::array<QLabel*, 4> Cella{};
  QCheckBox* relative;
  QPushButton* Button1;
  QPushButton* BitBtn1;
  QLabel* Stato;

 private:
  void Refresh();
  std::array<long, 4> readings_{};
  std::array<long, 4> tares_{};
  bool scaled_ = false;
  bool read_ = false;
};
