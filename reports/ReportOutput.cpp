/*
 * Sends each report either as a PDF into the PDF folder or to a printer chosen in the print
 * dialog, and keeps a PDF copy in the copies folder. Names come from Stem; NewFile reserves them
 * by creating the file exclusively, WriteBytes fills them with plain system writes that report
 * errno, and WriteInto joins the two and removes a file that could not be filled. Within one Print
 * the PDF is rendered at most once, and the same bytes go to both files.
 */
#include "ReportOutput.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "FormLook.h"
#include "ListLook.h"

namespace {
// The PDF page: A4 at 300 dots per inch, the whole sheet addressable, as a
// printer of that resolution would give it.
constexpr int kPdfResolution = 300;

// Compares absolute paths, so "reports" and "./reports" match; no link is resolved.
bool SameFolder(const QString& a, const QString& b) {
  return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}
}  // namespace

cReportOutput::cReportOutput(OperatorDialogs& dialogs, ModalSeam& modal, QString pdfDir, QString copiesDir,
                             QWidget* dialogParent)
    : dialogs_(dialogs),
      modal_(modal),
      pdfDir_(std::move(pdfDir)),
      copiesDir_(std::move(copiesDir)),
      dialogParent_(dialogParent) {
  // The default asks Qt for installed printer names; tests replace it.
  PrinterInstalled = [] { return !QPrinterInfo::availablePrinterNames().isEmpty(); };
}

QString cReportOutput::Stem(const QString& kind, int number, const QDateTime& when) {
  // For example "bolla", 12 gives "bolla-12-" followed by the date and time down to the second.
  return kind + QLatin1Char('-') + QString::number(number) + QLatin1Char('-') +
         when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString cReportOutput::NewFile(const QString& dir, const QString& stem, const QString& extension, QString& error) {
  const QFileInfo folder(dir);
  if (!folder.exists()) {
    error = QStringLiteral("La cartella dei rapporti non esiste: ") + dir;
    return {};
  }
  if (!folder.isDir()) {
    error = QStringLiteral("Non è una cartella: ") + dir;
    return {};
  }
  // Tries stem.ext, then stem-2.ext up to stem-9999.ext.
  for (int n = 1; n < 10000; ++n) {
    const QString name = stem + (n > 1 ? QLatin1Char('-') + QString::number(n) : QString()) + QLatin1Char('.') + extension;
    const QString path = QDir(dir).filePath(name);
    QFile file(path);
    // NewOnly: a name another report took meanwhile is never written over.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return path;
    // A failed open on a name that does not exist is not a clash: the folder cannot be written, so
    // the search stops.
    if (!file.exists()) {
      error = QStringLiteral("Impossibile scrivere nella cartella dei rapporti ") + dir + QStringLiteral(": ") +
              file.errorString();
      return {};
    }
  }
  error = QStringLiteral("Troppi rapporti con lo stesso nome in ") + dir;
  return {};
}

QByteArray cReportOutput::RenderPdf(const Job& job) {
  QByteArray pdf;
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::WriteOnly);
  {
    // The writer is destroyed at the end of this scope, which completes the PDF in the buffer
    // before it is returned.
    QPdfWriter writer(&buffer);
    writer.setResolution(kPdfResolution);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(job.docName);
    writer.setCreator(QStringLiteral("PV6"));
    QPainter painter;
    // If the painter cannot begin, the buffer may stay empty, and WriteBytes refuses empty bytes.
    if (painter.begin(&writer)) {
      if (job.draw) job.draw(painter);
      painter.end();
    }
  }
  return pdf;
}

bool cReportOutput::WriteBytes(const QString& path, const QByteArray& bytes, QString& error) {
  const auto fail = [&] {
    error = QStringLiteral("Impossibile scrivere il rapporto ") + path + QStringLiteral(": ") +
            QString::fromLocal8Bit(std::strerror(errno));
    return false;
  };
  // Empty bytes are refused with no system reason, since no call failed.
  if (bytes.isEmpty()) {
    error = QStringLiteral("Impossibile scrivere il rapporto ") + path;
    return false;
  }
  // There is no O_CREAT, so the file must already exist, as NewFile leaves it.
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return fail();
  if (!WriteAll(fd, bytes.constData(), static_cast<size_t>(bytes.size()))) {
    // errno is saved because close may overwrite it before fail reads it.
    const int why = errno;
    ::close(fd);
    errno = why;
    return fail();
  }
  // A file system that takes the bytes now may refuse them at the close.
  if (::close(fd) != 0) return fail();
  return true;
}

QString cReportOutput::WriteInto(const QString& dir, const QByteArray& pdf, const QString& stem) {
  QString error;
  const QString path = NewFile(dir, stem, QStringLiteral("pdf"), error);
  if (path.isEmpty()) {
    dialogs_.Error(error.toStdString());
    return {};
  }
  if (!WriteBytes(path, pdf, error)) {
    // Removes the reserved file, so no empty or partial report stays.
    QFile::remove(path);
    dialogs_.Error(error.toStdString());
    return {};
  }
  return path;
}

void cReportOutput::MakeTouchFriendly(QPrintDialog& dialog) {
  dialog.setStyleSheet(QStringLiteral(
      "QWidget { font-size: 18px; }"
      "QPushButton, QToolButton, QComboBox, QSpinBox, QLineEdit { min-height: 44px; }"
      "QPushButton { min-width: 120px; }"
      "QCheckBox::indicator, QRadioButton::indicator { width: 32px; height: 32px; }"));
  dialog.setMinimumSize(formlook::Px(720), formlook::Px(560));
  // The printers, paper sizes and the like drop down in finger-high rows.
  for (QComboBox* box : dialog.findChildren<QComboBox*>()) listlook::Apply(box);
}

cReportOutput::Outcome cReportOutput::Print(const Job& job) {
  Outcome out;
  // One stem serves both files, so the PDF and its copy share a name in different folders.
  const QString stem = Stem(job.kind, job.number, Now());
  // The page is drawn once: the copy is the same file.
  QByteArray pdf;
  auto keepCopy = [&] {
    // The copies folder is ours: made when it is not there yet.
    if (!QDir().mkpath(copiesDir_)) {
      dialogs_.Error("Impossibile creare la cartella dei rapporti " + copiesDir_.toStdString());
      return;
    }
    // Renders only if nothing is rendered yet; on the printer path this is the one rendering.
    if (pdf.isEmpty()) pdf = RenderPdf(job);
    out.copy = WriteInto(copiesDir_, pdf, stem);
  };

  if (!pdfDir_.isEmpty()) {
    pdf = RenderPdf(job);
    out.pdf = WriteInto(pdfDir_, pdf, stem);
    out.printed = !out.pdf.isEmpty();
    // When both folders are the same, the PDF itself is the copy, so no "-2" duplicate is written.
    if (SameFolder(pdfDir_, copiesDir_)) out.copy = out.pdf;
    else keepCopy();
    return out;
  }

  // A missing PrinterInstalled function counts as no printer.
  if (!PrinterInstalled || !PrinterInstalled()) {
    // Nothing can be printed: the operator is told where the report is,
    // rather than left believing it went out.
    keepCopy();
    if (!out.copy.isEmpty()) dialogs_.Information(kNoPrinter + QDir::toNativeSeparators(out.copy).toStdString());
    return out;
  }

  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, dialogParent_);
  MakeTouchFriendly(dialog);
  // A cancel returns before keepCopy, so no copy is kept.
  if (modal_.Exec(&dialog) != QDialog::Accepted) return out;
  printer.setDocName(job.docName);
  printer.setFromTo(0, 0);
  QPainter painter;
  if (!painter.begin(&printer)) {
    dialogs_.Error("La stampa non è partita: controllare la stampante " + printer.printerName().toStdString());
  } else {
    // A printer that reports zero width only beeps; the drawing still goes ahead.
    if (printer.width() == 0) dialogs_.Beep();
    if (job.draw) job.draw(painter);
    painter.end();
    out.printed = true;
  }
  // The copy is kept whether or not the printer started.
  keepCopy();
  return out;
}
