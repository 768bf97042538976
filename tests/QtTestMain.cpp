// GoogleTest main for tests that need a QApplication: offscreen, no display.
#include <QApplication>
#include <gtest/gtest.h>

#include <clocale>

#include "support/PrivateRuntimeDir.h"

int main(int argc, char** argv) {
  const PrivateRuntimeDir runtime;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // as the program itself does
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
