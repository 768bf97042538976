// "TEST NETTO MEMORIZZATO": for each line the cup the unit last weighed,
// its tare and the net weight it stored, as the unit streams them.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <array>

#include "Global.h"

class TTestMem : public QDialog {
  Q_OBJECT
 public:
  explicit TTestMem(QWidget* parent = nullptr);

  // The cells' tares read before the test, in the unit's counts: times
  // the factor when it is 1 or more.
  void ShowTares(const std::array<int, 4>& tares, int factor);
  // The latest of lines 1..4; scaled: tare and net in grams. A tare of 0
  // (none yet for the line) keeps the tare shown.
  void ShowStored(const std::array<rcTestMemorizzato, 4>& lines, bool scaled);

  std::array<QLabel*, 4> Ntazza{};
  std::array<QLabel*, 4> Tara{};
  std::array<QLabel*, 4> Netto{};
  QPushButton* BitBtn1;
};
