/*
 * Shows the operator's error, information and yes/no boxes as Qt message boxes over parent_, each
 * titled with the application's display name, and sounds the system beep.
 */
#include "QtDialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QString Title() { return QApplication::applicationDisplayName(); }
}

void QtOperatorDialogs::Error(const std::string& text) {
  QMessageBox::critical(parent_, Title(), QString::fromStdString(text), QMessageBox::Ok);
}

void QtOperatorDialogs::Information(const std::string& text) {
  QMessageBox::information(parent_, Title(), QString::fromStdString(text), QMessageBox::Ok);
}

// Only an explicit Yes gives true; No, or any other way of closing the box, gives false.
bool QtOperatorDialogs::Confirm(const std::string& text) {
  return QMessageBox::question(parent_, Title(), QString::fromStdString(text),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QtOperatorDialogs::Beep() { QApplication::beep(); }
