// The season summary over an archive of 100 000 lots (300 growers, 12
// programs, a year of dates, one lot in a thousand with a bad date and one
// with a weight that is no number): the summing of the whole year and of
// one month, and the CSV of the year, beside the 200 ms target.
//
// Prints figures; asserts nothing.
//
//   build/bench/bench_season_summary [lots, default 100000] [runs, default 11]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SeasonSummary.h"
#include "pv6arc.h"

namespace {

constexpr double kTargetMs = 200;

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

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
  const int runs = argc > 2 ? std::max(3, std::atoi(argv[2])) : 11;
  std::string bytes;
  bytes.reserve(static_cast<size_t>(count) * kLotRecordSize);
  for (int i = 0; i < count; ++i) {
    rcBolla lot;
    lot.NProgramma = std::to_string(1 + i % 12);
    const int day = 1 + (i * 7) % 28, month = 1 + (i / 97) % 12;
    char date[16];
    std::snprintf(date, sizeof date, "%02d-%02d-26", day, month);
    lot.DataBolla = i % 1000 == 500 ? "31-02-26" : date;
    lot.TimeBolla = "08:00";
    lot.TotalePart = std::to_string(1000 + i % 900);
    lot.CodProd = std::to_string(i % 300);
    lot.NomeProd = "PRODUTTORE " + std::to_string(i % 300);
    for (size_t k = 0; k < 12; ++k) lot.TotC[k] = std::to_string(10000 + (i * (k + 3)) % 90000);
    lot.Pesato = "1200";
    lot.NonPesato = i % 1000 == 700 ? "12x4" : "3400";
    bytes += cLotArchive::BuildRecord(lot);
  }
  SeasonSummary year;
  const double yearMs =
      MedianMs(runs, [&] { year = SummariseSeason(bytes, DayNumber(2026, 1, 1), DayNumber(2026, 12, 31)); });
  SeasonSummary month;
  const double monthMs =
      MedianMs(runs, [&] { month = SummariseSeason(bytes, DayNumber(2026, 9, 1), DayNumber(2026, 9, 30)); });
  std::string csv;
  const double csvMs = MedianMs(runs, [&] { csv = seasoncsv::Text(year); });
  std::printf("%d lots (%.1f MB), median of %d runs\n", count, static_cast<double>(bytes.size()) / 1e6, runs);
  std::printf(
      "  summary of the year: %.2f ms (ratio to the %.0f ms target %.3f): %d lots counted, %zu growers, %zu "
      "programs, %d bad dates, %d bad weights\n",
      yearMs, kTargetMs, yearMs / kTargetMs, year.total.lots, year.growers.size(), year.programs.size(),
      year.badDates, year.badTotals);
  std::printf("  summary of one month: %.2f ms (ratio %.3f): %d lots counted, %d outside\n", monthMs,
              monthMs / kTargetMs, month.total.lots, month.outside);
  std::printf("  CSV of the year's summary: %.3f ms, %zu bytes\n", csvMs, csv.size());
  return 0;
}
