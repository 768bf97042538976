// Operator boxes on screen: a beep and a modal Qt message box.
#pragma once

#include <QWidget>

#include "OperatorDialogs.h"

class QtOperatorDialogs : public OperatorDialogs {
 public:
  explicit QtOperatorDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  void Error(const std::string& text) override;
  void Information(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  void Beep() override;
  // While the program is being stopped no box may hold it up: errors and
  // notices are dropped and confirmations answer No.
  void SetSilent(bool silent) { silent_ = silent; }

 private:
  QWidget* parent_;
  bool silent_ = false;
};
