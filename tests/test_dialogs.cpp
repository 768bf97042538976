// The operator's message boxes on screen, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "QtDialogs.h"
#include "QtItalian.h"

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

TEST(OperatorDialogs, BoxesAreSizedForFingers) {
  QtOperatorDialogs dialogs;
  QFont textFont;
  int textLeft = -1, boxWidth = 0;
  std::vector<QRect> buttons;
  std::function<void()> look = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      QTimer::singleShot(10, look);
      return;
    }
    box->adjustSize();
    for (auto* label : box->findChildren<QLabel*>())
      if (!label->text().isEmpty()) {
        textFont = label->font();
        textLeft = label->x();
      }
    boxWidth = box->width();
    for (auto* b : box->buttons()) buttons.push_back(b->geometry());
    box->button(QMessageBox::No)->click();
  };
  QTimer::singleShot(0, look);
  dialogs.Confirm("I totali verranno azzerati, vuoi continuare ?");
  EXPECT_GE(QFontInfo(textFont).pixelSize(), 20);
  // The text starts beside the icon, not pushed across the box.
  EXPECT_GE(textLeft, 0);
  EXPECT_LT(textLeft, boxWidth / 4);
  ASSERT_EQ(buttons.size(), 2u);
  for (const QRect& r : buttons) {
    EXPECT_GE(r.height(), 64);
    EXPECT_GE(r.width(), 120);
  }
  const QRect left = buttons[0].x() < buttons[1].x() ? buttons[0] : buttons[1];
  const QRect right = buttons[0].x() < buttons[1].x() ? buttons[1] : buttons[0];
  EXPECT_GE(right.left() - left.right() - 1, 24);
}

// Qt's own windows (the print dialog, the calendar, a field's menu) speak
// Italian once Qt's translation is loaded; a folder without it leaves them
// in English and nothing stops. The operator's confirmations keep the
// "Yes" and "No" their questions name ("premere Yes per eseguire il Reset").
TEST(QtItalian, QtsOwnWindowsInItalianAndAMissingFileIsNoStop) {
  {
    QTemporaryDir empty;
    QTranslator none;
    EXPECT_FALSE(LoadQtItalian(*qApp, none, empty.path()));
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), "Print");
  }
  QTranslator italian;
  ASSERT_TRUE(LoadQtItalian(*qApp, italian))
      << "qt6-translations-l10n is installed by scripts/install-deps.sh";
  EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), "Stampa");
  EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), "Ann&ulla");

  QtOperatorDialogs dialogs;
  QStringList buttons;
  std::function<void()> look = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      QTimer::singleShot(10, look);
      return;
    }
    for (auto* b : box->buttons()) buttons << b->text().remove('&');
    box->button(QMessageBox::No)->click();
  };
  QTimer::singleShot(0, look);
  dialogs.Confirm("Verificare che la macchina sia vuota, premere Yes per eseguire il Reset.");
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"No", "Yes"}));
  QCoreApplication::removeTranslator(&italian);
}
