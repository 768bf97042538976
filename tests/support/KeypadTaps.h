// Taps as a finger gives them, for the forms' tests: on a widget, on the
// key of the on-screen keypad that types a character, and the activation a
// form needs before taps move its focus.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTest>
#include <QWidget>

#include "NumKeyboard.h"

inline void Tap(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

// Presses the key that types key on pad, in the layout it shows.
inline void Press(TNumKeyboard* pad, QChar key) {
  for (int row = 0; row < pad->Rows(); ++row)
    for (int column = 0; column < pad->Columns(); ++column)
      if (TNumKeyboard::KeyChar(pad->TipoNumber(), pad->TipoDecimale(), row * pad->Columns() + column + 1) == key) {
        QTest::mouseClick(pad, Qt::LeftButton, {}, pad->KeyRect(row, column).center());
        return;
      }
  ADD_FAILURE() << "no key " << QString(key).toStdString() << " on the pad";
}

inline void PressAll(TNumKeyboard* pad, const QString& keys) {
  for (QChar k : keys) Press(pad, k);
}

// Shows the form and makes it the active window, so that taps move the focus.
inline void Activate(QWidget* window) {
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}
