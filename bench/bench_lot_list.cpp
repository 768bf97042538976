// "Elenco Bolle" over an archive of 100 000 lots (300 growers, a year of
// dates, notes on one lot in three, one lot in a thousand with a date that
// is no day): the table read once, a text search, a date range and a sort
// by each column on the lots alone, then the window itself (opening it,
// one key typed into the search, a tap on a heading, a repaint), and the
// CSV of every lot and of a thousand chosen ones.
//
// Prints figures; asserts nothing.
//
//   build/bench/bench_lot_list [lots, default 100000] [runs, default 11]
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LotCsv.h"
#include "LotListWindow.h"
#include "pv6arc.h"

namespace {

// Runs the work `runs` times and returns the middle time after sorting; with an even count it
// takes the upper of the two middle ones (4 runs give index 2). main never passes fewer than 3
// runs, so the vector is never empty.
template <typename Work>
double MedianMs(int runs, const Work& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Builds `count` records with BuildRecord, one after another in a single string; the reserve
// assumes each record is kLotRecordSize bytes. Lot i gets program 1 + i % 12, grower i % 300 and
// notes only when i % 3 == 1. Its hour is 6 + i % 14 and its minute i * 13 % 60. Its day is 1 + (i
// * 7) % 28 and its month 1 + (i / 97) % 12, so the month moves on every 97 lots; lot 100 gives
// "01-02-26".
std::string Archive(int count) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(count) * kLotRecordSize);
  const char* notes[] = {"", "golden, cassoni 40", ""};
  for (int i = 0; i < count; ++i) {
    rcBolla lot;
    lot.NProgramma = std::to_string(1 + i % 12);
    char date[16], time[8];
    std::snprintf(date, sizeof date, "%02d-%02d-26", 1 + (i * 7) % 28, 1 + (i / 97) % 12);
    std::snprintf(time, sizeof time, "%02d:%02d", 6 + i % 14, i * 13 % 60);
    // Lots 500, 1500, 2500 and so on get a date that no calendar has.
    lot.DataBolla = i % 1000 == 500 ? "31-02-26" : date;
    lot.TimeBolla = time;
    lot.TotalePart = std::to_string(1000 + i % 900);
    lot.Numero = std::to_string(i * 7919 % 100000);
    lot.CodProd = std::to_string(i % 300);
    lot.NomeProd = "PRODUTTORE " + std::to_string(i % 300);
    lot.Note = notes[i % 3];
    // Each of the 12 totals is different per lot and class, from 10000 to 99999.
    for (size_t k = 0; k < 12; ++k) lot.TotC[k] = std::to_string(10000 + (i * (k + 3)) % 90000);
    lot.Pesato = "1200";
    lot.NonPesato = "3400";
    bytes += cLotArchive::BuildRecord(lot);
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  // A platform already set in the environment is kept; otherwise the window runs offscreen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // A count below 1000, or text that atoi reads as 0, becomes 1000; runs are at least 3.
  const int count = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
  const int runs = argc > 2 ? std::max(3, std::atoi(argv[2])) : 11;
  const std::string bytes = Archive(count);
  std::printf("%d lots (%.1f MB), median of %d runs\n", count, static_cast<double>(bytes.size()) / 1e6, runs);

  std::shared_ptr<const cLotTable> table;
  // The table is built anew each run, and the last one is kept for the searches and sorts below.
  const double openMs = MedianMs(runs, [&] { table = std::make_shared<const cLotTable>(bytes); });
  std::printf("  table read once from the archive's bytes: %.2f ms\n", openMs);
  std::vector<int> rows;
  const double textMs = MedianMs(runs, [&] { rows = table->Select({"produttore 17", 0, 0}); });
  std::printf("  search \"produttore 17\": %.2f ms, %zu lots\n", textMs, rows.size());
  const double noteMs = MedianMs(runs, [&] { rows = table->Select({"golden", 0, 0}); });
  std::printf("  search \"golden\" (notes): %.2f ms, %zu lots\n", noteMs, rows.size());
  // The bounds are written as yyyymmdd, here the 30 days of September.
  const double rangeMs = MedianMs(runs, [&] { rows = table->Select({"", 20260901, 20260930}); });
  std::printf("  date range of one month: %.2f ms, %zu lots\n", rangeMs, rows.size());
  // Every row, in the table's own order: the starting list of each sort below.
  const std::vector<int> all = table->Select({});
  for (int c = 0; c < kLotColumnCount; ++c) {
    const auto column = static_cast<LotColumn>(c);
    const double sortMs = MedianMs(runs, [&] {
      // Copied each run so that every sort starts from the same order, not from the one the last
      // run left.
      rows = all;
      // Even columns are sorted up and odd ones down.
      table->Sort(rows, column, c % 2 == 0);
    });
    std::printf("  sort of every lot by %-10s %.2f ms\n", LotColumnHeading(column), sortMs);
  }

  TLotListWindow::Parts parts;
  // The window gets the benchmark's bytes in place of a file read and always succeeds.
  parts.readArchive = [&bytes](std::string& out, std::string&) {
    out = bytes;
    return true;
  };
  ScriptedDialogs dialogs;
  TLotListWindow window(std::move(parts), dialogs);
  window.resize(1024, 700);
  window.show();
  // Lets the first show finish before any timing.
  QApplication::processEvents();
  const double reloadMs = MedianMs(runs, [&] {
    window.Reload();
    QApplication::processEvents();
  });
  std::printf("  window: the archive read and shown (copy of the bytes, table, list): %.2f ms\n", reloadMs);
  int typed = 0;
  const double keyMs = MedianMs(runs, [&] {
    // Alternates the two texts, so each run's text differs from the one before.
    window.Cerca->setText(++typed % 2 ? "produttore 1" : "produttore 17");
    QApplication::processEvents();
  });
  std::printf("  window: one key typed into the search: %.2f ms\n", keyMs);
  // An empty search, so the sorts on a heading cover every lot.
  window.Cerca->clear();
  int tapped = 0;
  const double headingMs = MedianMs(runs, [&] {
    window.Tabella->sortByColumn(static_cast<int>(LotColumn::Date),
                                 ++tapped % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
    QApplication::processEvents();
  });
  std::printf("  window: a heading tapped, every lot sorted by date: %.2f ms\n", headingMs);
  // repaint paints at once, without waiting for the event loop.
  const double paintMs = MedianMs(runs, [&] { window.Tabella->viewport()->repaint(); });
  std::printf("  window: the list repainted: %.2f ms\n", paintMs);

  std::string csv;
  std::vector<int> lots(all.size());
  // FromLots gets row number plus one: row 0 becomes lot 1.
  for (size_t i = 0; i < all.size(); ++i) lots[i] = all[i] + 1;
  const double csvMs = MedianMs(runs, [&] { csv = lotcsv::FromLots(bytes, lots); });
  std::printf("  CSV of every lot: %.2f ms, %.1f MB\n", csvMs, static_cast<double>(csv.size()) / 1e6);
  // Keeps the first 1000 lot numbers, or fewer when there are fewer.
  lots.resize(std::min<size_t>(1000, lots.size()));
  const double someMs = MedianMs(runs, [&] { csv = lotcsv::FromLots(bytes, lots); });
  std::printf("  CSV of 1000 chosen lots: %.3f ms\n", someMs);
  return 0;
}
