// Qt's own windows in Italian: the calendar of a date picker, the print
// dialog, the menu of a text field. Qt keeps its translations in a folder
// of its own (Debian: qt6-translations-l10n); the program loads "qtbase_it"
// from there. Without the file those windows stay in English and the
// program goes on.
#pragma once

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

// Loads qtbase_it from dir into translator and installs it in app; false,
// with nothing installed, when the file is not there or does not read.
bool LoadQtItalian(QCoreApplication& app, QTranslator& translator,
                   const QString& dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath));
