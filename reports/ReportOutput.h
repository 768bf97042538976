// Where a finished report goes. With a PDF folder (--print-to-pdf DIR)
// every report is written there as a PDF file, no dialog asked; otherwise
// the print dialog opens (through the modal seam) and the report goes to
// the printer chosen. In both cases a PDF copy is also kept in the
// "reports" folder of the working directory, so that a grower's report
// can be mailed or printed again. A station with no printer installed
// keeps the copy and says where it is.
//
// File names: <kind>-<number>-<yyyymmdd-hhmmss>.pdf, with "-2", "-3", ...
// before the extension when that name is taken: no report ever writes
// over another.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QPainter>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "ModalSeam.h"
#include "OperatorDialogs.h"

class QPrintDialog;

class cReportOutput {
 public:
  static constexpr const char* kNoPrinter = "Nessuna stampante installata: rapporto salvato in ";

  struct Job {
    QString kind;     // "bolla", "campionatura", "programma"
    int number = 0;   // the lot's or the program's number
    QString docName;  // the print job's title
    std::function<void(QPainter&)> draw;
  };

  struct Outcome {
    bool printed = false;  // went to the printer or into the PDF folder
    QString pdf;           // the file in the PDF folder
    QString copy;          // the copy in the reports folder
  };

  // pdfDir: the --print-to-pdf folder, or empty for the printer.
  // copiesDir: where the copies are kept ("reports" of the station's
  // folder, absolute).
  cReportOutput(OperatorDialogs& dialogs, ModalSeam& modal, QString pdfDir, QString copiesDir,
                QWidget* dialogParent = nullptr);

  // One report, one page. Problems are told through the dialogs: a folder
  // that is missing or cannot be written, a printer that does not start.
  // A cancelled print dialog prints nothing and keeps no copy.
  Outcome Print(const Job& job);

  // A file name in dir not yet taken: <stem>[-n].<extension>, created
  // empty (so that no other writer takes it meanwhile). Empty, with the
  // reason, when dir is missing or cannot be written.
  static QString NewFile(const QString& dir, const QString& stem, const QString& extension, QString& error);
  // "<kind>-<number>-<yyyymmdd-hhmmss>".
  static QString Stem(const QString& kind, int number, const QDateTime& when);
  // The one-page PDF of job, drawn once in memory: the PDF folder and the
  // copies folder get the same bytes.
  static QByteArray RenderPdf(const Job& job);
  // bytes into path (an existing file, emptied first). False with the file
  // and the system's reason ("No space left on device"); the file is left
  // for its maker to remove.
  static bool WriteBytes(const QString& path, const QByteArray& bytes, QString& error);
  // Writes a one-page PDF of job into path (an existing empty file).
  static bool WritePdf(const QString& path, const Job& job, QString& error) {
    return WriteBytes(path, RenderPdf(job), error);
  }

  const QString& PdfDir() const { return pdfDir_; }
  const QString& CopiesDir() const { return copiesDir_; }
  // Where exports go: the PDF folder when there is one, else the copies.
  QString ExportDir() const { return pdfDir_.isEmpty() ? copiesDir_ : pdfDir_; }

  // Whether the station has a printer; tests put their answer in.
  std::function<bool()> PrinterInstalled;
  // The clock of the file names.
  std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

  // The print dialog made fit for a finger: large text, tall controls.
  static void MakeTouchFriendly(QPrintDialog& dialog);

 private:
  // The PDF as a new file in dir; its path, or empty after telling the
  // operator why (a file begun is removed).
  QString WriteInto(const QString& dir, const QByteArray& pdf, const QString& stem);

  OperatorDialogs& dialogs_;
  ModalSeam& modal_;
  QString pdfDir_;
  QString copiesDir_;
  QWidget* dialogParent_;
};
