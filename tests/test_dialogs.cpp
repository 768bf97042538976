// The operator's message boxes on screen, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "QtDialogs.h"

namespace {

// Answers the box that Confirm opens: Enter on it, or a tap on its Yes.
bool ConfirmAnswering(bool tapYes) {
  QtOperatorDialogs dialogs;
  QMessageBox* seen = nullptr;
  QPushButton* defaultButton = nullptr;
  std::function<void()> answer = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      QTimer::singleShot(10, answer);  // not up yet
      return;
    }
    seen = box;
    defaultButton = box->defaultButton();
    if (tapYes)
      box->button(QMessageBox::Yes)->click();
    else if (defaultButton)
      defaultButton->click();  // what Enter does
    else
      box->button(QMessageBox::Yes)->click();
  };
  QTimer::singleShot(0, answer);
  const bool yes = dialogs.Confirm("Cancellare il programma 2 - PERE?");
  EXPECT_NE(seen, nullptr);
  EXPECT_NE(defaultButton, nullptr);
  return yes;
}

}  // namespace

TEST(OperatorDialogs, AConfirmationHasNoAsItsDefault) {
  EXPECT_FALSE(ConfirmAnswering(false));
  EXPECT_TRUE(ConfirmAnswering(true));
}
