#include "QtDialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QString Title() { return QApplication::applicationDisplayName(); }
}

void QtOperatorDialogs::Error(const std::string& text) {
  if (silent_) return;
  QMessageBox::critical(parent_, Title(), QString::fromStdString(text), QMessageBox::Ok);
}

void QtOperatorDialogs::Information(const std::string& text) {
  if (silent_) return;
  QMessageBox::information(parent_, Title(), QString::fromStdString(text), QMessageBox::Ok);
}

bool QtOperatorDialogs::Confirm(const std::string& text) {
  if (silent_) return false;
  // No is the default: a stray tap or Enter never confirms.
  return QMessageBox::question(parent_, Title(), QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void QtOperatorDialogs::Beep() {
  if (!silent_) QApplication::beep();
}
