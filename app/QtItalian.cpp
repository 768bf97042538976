/*
 * Installs Qt's Italian qtbase translation into app; false when loading or installing fails.
 */
#include "QtItalian.h"

bool LoadQtItalian(QCoreApplication& app, QTranslator& translator, const QString& dir) {
  if (!translator.load(QStringLiteral("qtbase_it"), dir)) return false;
  return app.installTranslator(&translator);
}
