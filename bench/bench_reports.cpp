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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "FixedWidth.h"
#include "LotCsv.h"
#include "ReportOutput.h"
#include "ReportPage.h"
#include "pv6arc.h"

namespace {

// Median and best of several runs, in milliseconds: on a machine shared
// with other work the best run is the steadier figure.
struct Timing {
  double median, best;
};
Timing Summary(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.front()};
}
double Once(const std::function<void()>& work) {
  QElapsedTimer t;
  t.start();
  work();
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}
Timing Time(int runs, const std::function<void()>& work) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) ms.push_back(Once(work));
  return Summary(ms);
}
// Pieces of work timed in turns, so that all meet the same load of a
// shared machine.
std::vector<Timing> TimeInTurns(int runs, const std::vector<std::function<void()>>& works) {
  std::vector<std::vector<double>> ms(works.size());
  for (int i = 0; i < runs; ++i)
    for (size_t w = 0; w < works.size(); ++w) ms[w].push_back(Once(works[w]));
  std::vector<Timing> out;
  for (auto& m : ms) out.push_back(Summary(m));
  return out;
}

void Compare(const char* what, Timing ours, const char* floorName, Timing floor, double target) {
  std::printf("%s: median %.2f ms, best %.2f ms\n", what, ours.median, ours.best);
  std::printf("  %s: median %.2f ms, best %.2f ms\n", floorName, floor.median, floor.best);
  std::printf("  ratio: median %.2f, best %.2f (target at most %.0f)\n", ours.median / floor.median,
              ours.best / floor.best, target);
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

// One PDF of a page drawn by draw.
void Render(const std::string& dir, const std::function<void(QPainter&)>& draw) {
  static int n = 0;
  {
    const QString path = QString::fromStdString(dir + "/r" + std::to_string(n++) + ".pdf");
    std::ofstream(path.toStdString()).close();
    cReportOutput::Job job;
    job.docName = "bench";
    job.draw = draw;
    QString error;
    if (!cReportOutput::WritePdf(path, job, error)) std::fprintf(stderr, "%s\n", error.toStdString().c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
  char tmpl[] = "/tmp/pv6benchXXXXXX";
  const std::string dir = ::mkdtemp(tmpl);

  const ReportInput in = SampleReport();
  auto drawReport = [&](QPainter& p) { report::DrawLotReport(p, in); };
  // Fonts and the PDF writer warmed up once for both.
  Render(dir, PlainPage);
  Render(dir, drawReport);
  const auto page = TimeInTurns(runs, {[&] { Render(dir, drawReport); }, [&] { Render(dir, PlainPage); }});
  const Timing report = page[0], plain = page[1];
  const std::string floorName = "a plain page of " + std::to_string(kReportLines) + " text lines";
  Compare("lot report to PDF", report, floorName.c_str(), plain, 2);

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
  auto read = [&] {
    std::string whole;
    ReadFile(archive, whole);
    if (whole.size() != bytes.size()) std::fprintf(stderr, "short read\n");
  };
  // The fastest way to have the file whole: one read of its size.
  auto readOnce = [&] {
    std::string whole;
    const int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0) {
      whole.resize(static_cast<size_t>(st.st_size));
      size_t done = 0;
      for (ssize_t n; done < whole.size() && (n = ::read(fd, whole.data() + done, whole.size() - done)) > 0;)
        done += static_cast<size_t>(n);
      if (done != bytes.size()) std::fprintf(stderr, "short read\n");
    }
    if (fd >= 0) ::close(fd);
  };
  // The command makes the empty file under a name of its own first; making
  // and deleting the files is not the export's work and stays out of the time.
  std::vector<std::string> paths;
  for (int i = 0; i < runs + 8; ++i) {
    paths.push_back(dir + "/bolle" + std::to_string(i) + ".csv");
    std::ofstream(paths.back()).close();
  }
  size_t n = 0;
  auto exportCsv = [&] {
    const std::string& path = paths[std::min(n++, paths.size() - 1)];
    int rows = 0;
    std::string why;
    if (!lotcsv::Export(archive, path, rows, why) || rows != 100000) std::fprintf(stderr, "export: %s\n", why.c_str());
  };
  const auto csvTimes = TimeInTurns(runs, {exportCsv, read, readOnce});
  for (const auto& path : paths) std::filesystem::remove(path);
  const Timing csv = csvTimes[0], whole = csvTimes[1], wholeOnce = csvTimes[2];
  std::string converted;
  const Timing convert = Time(runs, [&] { converted = lotcsv::FromArchive(bytes); });
  const Timing write = Time(runs, [&] {
    std::FILE* f = std::fopen((dir + "/w.csv").c_str(), "wb");
    if (f) {
      std::fwrite(converted.data(), 1, converted.size(), f);
      std::fclose(f);
    }
    std::filesystem::remove(dir + "/w.csv");
  });
  const std::string what = "CSV export of 100000 lots (" + std::to_string(bytes.size() / 1000000) + " MB archive)";
  Compare(what.c_str(), csv, "reading the archive whole (the data layer's ReadFile, 8 KB reads)", whole, 3);
  Compare(what.c_str(), csv, "reading the archive whole (one read of its size)", wholeOnce, 3);
  std::printf("  of which converting in memory: median %.2f ms; writing the %.1f MB of CSV: median %.2f ms\n",
              convert.median, converted.size() / 1e6, write.median);
  std::filesystem::remove_all(dir);
  return 0;
}
