// "Test Encoder": the turn the unit counts, the encoder's value on it and
// the last five errors it found, newest first.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <array>

#include "Global.h"

class TTestEncoder : public QDialog {
  Q_OBJECT
 public:
  explicit TTestEncoder(QWidget* parent = nullptr);

  // The latest values: each right-aligned in 4.
  void ShowEncoder(const rcTestEncoder& values);

  QLabel* NGiro;
  QLabel* Valore;
  std::array<QLabel*, 5> Errore{};  // Errore1..Errore5
  QPushButton* BitBtn1;
};
