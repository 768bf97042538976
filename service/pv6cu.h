// "Controllo Calibri": the operator has the unit route a number of pieces
// of one weight class to one exit, to check that exit and its magnet. The
// exits the program in work uses are marked white on red.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <array>
#include <functional>
#include <string>

#include "UpDown.h"

class TContrCal : public QDialog {
  Q_OBJECT
 public:
  // The weight range of class 1..12 as the exits frame shows it.
  using WeightRange = std::function<QString(int cls)>;
  // Sends the instruction ("I" + 8 digits) through the engine; `done` gets
  // whether the unit took it, on the window's thread.
  using Send = std::function<void(const std::string& instruction, std::function<void(bool taken)> done)>;

  TContrCal(int exits, std::array<bool, 31> usedExits, WeightRange weightRange, Send send,
            std::function<void()> sent, QWidget* parent = nullptr);

  void Button1Click();  // "Inizia"
  // Whether exit n shows as used (white on red).
  bool ShownAsUsed() const;

  TUpDown* UpDown_Cal;  // its field is Num_Cal
  TUpDown* UpDown_Usc;  // its field is Num_Usc
  TUpDown* UpDown1;     // its field is Num_Pezzi
  QLabel* Peso;
  QPushButton* Button1;
  QPushButton* BitBtn1;

 private:
  void ColourExit();
  int exits_;
  std::array<bool, 31> used_;
  WeightRange weightRange_;
  Send send_;
  std::function<void()> sent_;
};
