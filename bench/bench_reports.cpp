// The cost of the reports, beside what Qt and the disk take anyway:
// - a lot report rendered to a PDF file, beside a page of the same number
//   of text lines drawn by Qt at fixed places with no layout logic (same
//   font, same sizes, same PDF writer);
// - a 100 000-lot archive exported to CSV (read, converted, written),
//   beside reading the archive file whole.
// Figures are medians of several runs; nothing here passes or fails.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_reports [runs, default 21]
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QPaintDevice>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <unistd.h>

#include "AtomicFile.h"
#include "FixedWidth.h"
#include "LotCsv.h"
#include "ReportOutput.h"
#include "ReportPage.h"
#include "pv6arc.h"

namespace {

double MedianMs(int runs, const std::function<void()>& work) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    work();
    ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

ReportInput SampleReport() {
  ReportInput in;
  in.title = "LAVORAZIONE";
  in.registration = 42;
  in.date = "13/12/2026";
  in.time = "08:05:00";
  in.numero = "B0042";
  in.codProd = "R12";
  in.nomeProd = "ROSSI MARIO";
  in.note = "Però è già così";
  in.programNumber = " 1";
  in.program.name = "MELE GOLDEN";
  rcBolla lot;
  for (size_t k = 0; k < 12; ++k) {
    in.program.classes[k].name = "CAL" + std::to_string(k + 1);
    in.program.classes[k].lower = std::to_string(100 + 20 * k);
    in.program.classes[k].upper = std::to_string(120 + 20 * k);
    for (size_t j = 0; j < 4; ++j) in.program.classes[k].exits[j] = FixRight(std::to_string(k * 4 + j + 1), 2);
    lot.TotC[k] = std::to_string(1000 * (k + 1));
  }
  lot.Pesato = "0";
  lot.NonPesato = "500";
  in.figures = report::PlainLotFigures(lot, true);
  in.costs = {"Costo al Kg. ", "L.     20", "€.      0.010", "Produzione oraria =   30 ql/h"};
  return in;
}

// The lines of text the lot report prints with the costs section: heading
// 4, date, title, data 2, grower 4, section title, program, headings, 12
// classes, section title, 4 totals, section title, 3 cost lines.
constexpr int kReportLines = 4 + 1 + 1 + 2 + 4 + 1 + 1 + 1 + 12 + 1 + 4 + 1 + 3;

// The same number of lines drawn at fixed places: the floor any report of
// this page costs in Qt's PDF writer.
void PlainPage(QPainter& p) {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  font.setPointSize(11);
  p.setFont(font);
  const int height = p.fontMetrics().height();
  for (int i = 0; i < kReportLines; ++i)
    p.drawText(248, 240 + i * height + p.fontMetrics().ascent(),
               QStringLiteral("   %1 CAL%1      120-140     5  6  7  8      1000 gr     20.00 %").arg(i));
}

double RenderMs(int runs, const std::string& dir, const std::function<void(QPainter&)>& draw) {
  int n = 0;
  return MedianMs(runs, [&] {
    const QString path = QString::fromStdString(dir + "/r" + std::to_string(n++) + ".pdf");
    std::ofstream(path.toStdString()).close();
    cReportOutput::Job job;
    job.docName = "bench";
    job.draw = draw;
    QString error;
    if (!cReportOutput::WritePdf(path, job, error)) std::fprintf(stderr, "%s\n", error.toStdString().c_str());
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
  char tmpl[] = "/tmp/pv6benchXXXXXX";
  const std::string dir = ::mkdtemp(tmpl);

  // Warm up fonts and the PDF writer once for both.
  RenderMs(2, dir, PlainPage);
  const ReportInput in = SampleReport();
  const double plain = RenderMs(runs, dir, PlainPage);
  const double report = RenderMs(runs, dir, [&](QPainter& p) { report::DrawLotReport(p, in); });
  std::printf("lot report to PDF: %.2f ms; plain page of %d text lines: %.2f ms; ratio %.2f (target at most 2)\n",
              report, kReportLines, plain, report / plain);

  // A 100 000-lot archive.
  rcBolla lot;
  lot.NProgramma = " 3";
  lot.DataBolla = "13-12-26";
  lot.TimeBolla = "08:05";
  lot.TotalePart = "    1250";
  lot.Numero = "B0042";
  lot.CodProd = "R12";
  lot.NomeProd = "ROSSI MARIO";
  lot.Note = "Però è già così";
  for (size_t k = 0; k < 12; ++k) lot.TotC[k] = std::to_string(104357 * (k + 1));
  lot.Pesato = "1200";
  lot.NonPesato = "3400";
  const std::string record = cLotArchive::BuildRecord(lot);
  std::string bytes;
  bytes.reserve(record.size() * 100000);
  for (int i = 0; i < 100000; ++i) bytes += record;
  const std::string archive = dir + "/bolle.dat";
  std::string error;
  if (!ReplaceFile(archive, bytes, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const double read = MedianMs(runs, [&] {
    std::string whole;
    ReadFile(archive, whole);
    if (whole.size() != bytes.size()) std::fprintf(stderr, "short read\n");
  });
  int n = 0;
  const double csv = MedianMs(runs, [&] {
    const std::string path = dir + "/bolle" + std::to_string(n++) + ".csv";
    int rows = 0;
    std::string why;
    if (!lotcsv::Export(archive, path, rows, why) || rows != 100000) std::fprintf(stderr, "export: %s\n", why.c_str());
    std::filesystem::remove(path);
  });
  std::printf("CSV export of 100000 lots (%.1f MB): %.2f ms; reading the archive whole: %.2f ms; ratio %.2f (target at "
              "most 3)\n",
              bytes.size() / 1e6, csv, read, csv / read);
  std::filesystem::remove_all(dir);
  return 0;
}
