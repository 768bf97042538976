// "Test Magneti": the technician fires one exit's magnet as the cups pass
// (dynamic) or holds it on (static). Each "Inizio" sends its "U" commands
// through the engine; the form only knows what went through.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "ServiceRules.h"
#include "UpDown.h"

class TTestMagneti : public QDialog {
  Q_OBJECT
 public:
  // Sends the "U" parameters in order, stopping at the first the unit does
  // not take; `done` gets how many it took, on the window's thread.
  using Send = std::function<void(std::vector<std::string> parameters, std::function<void(size_t taken)> done)>;

  TTestMagneti(Send send, QWidget* parent = nullptr);

  // The mode as the unit last took it.
  service::MagnetMode Mode() const { return mode_; }
  void Button1Click();  // dynamic "Inizio"
  void Button2Click();  // static "Inizio"

  TUpDown* UpDown1;  // its field is UscitaDin
  TUpDown* UpDown2;  // its field is UscitaStat
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* BitBtn1;

 private:
  void Start(service::MagnetMode wanted, int exit);
  Send send_;
  service::MagnetMode mode_ = service::MagnetMode::None;
  bool sending_ = false;
};
