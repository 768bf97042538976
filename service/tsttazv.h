// "Test Tazze Vuote": with the machine empty, the unit weighs every cup as
// it passes and sends those outside the limit; the window shows the last
// of each line.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <array>
#include <functional>
#include <string>

#include "Global.h"
#include "UpDown.h"

class TTestTazzeVuote : public QDialog {
  Q_OBJECT
 public:
  // Starts the check with the "N" parameter given, stopping first the one
  // running (restart true); `done` gets whether the unit took the start,
  // on the window's thread.
  using Start = std::function<void(const std::string& parameter, bool restart, std::function<void(bool started)> done)>;

  // factor: the weight factor of the settings.
  TTestTazzeVuote(int factor, Start start, QWidget* parent = nullptr);

  // A reading, shown only while a check runs; a line other than 1..4 is
  // not shown.
  void ShowEmptyCup(const rcCOntrolloTazzeVuote& record);
  void Button1Click();  // "Inizio"
  bool Running() const { return running_; }
  // The line is the window's (or not): "Inizio" waits for it.
  void SetLineReady(bool ready);
  // The window closes: no reading is shown from now on.
  void Stop() { running_ = false; }

  std::array<QLabel*, 4> NTazza{};
  std::array<QLabel*, 4> Valore{};
  TUpDown* UpDown1;  // its field is LimiteGr
  QPushButton* Button1;
  QPushButton* BitBtn1;
  QLabel* Stato;

 private:
  int factor_;
  Start start_;
  bool running_ = false;
  bool starting_ = false;
};
