// "Riepilogo": the archived lots of a date range summed per grower and per
// program: lots, declared (delivered) weight, graded weight, weight per
// class and the two wastes. Plain C++ over the archive's bytes, one pass, no
// copy of a record; its CSV in the lot export's form.
//
// A lot counts when its date ("dd-mm-yy", years 80-99 being 1980-1999, the
// others 2000-2079) lies in the range, both ends included. A lot whose date
// does not read as a day of the calendar, or whose weights are not whole
// numbers (blanks alone read as 0), is skipped and counted: the summary
// says how many, in its note. A torn tail (part of a record) is not a lot.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SeasonRow {
  std::string code;  // grower code, or the program's number ("01")
  std::string name;  // grower name (UTF-8), or the program's name
  int lots = 0;
  std::int64_t declaredKg = 0;             // "Tot Partita": whole kilograms declared
  std::int64_t graded = 0;                 // grams: the sum of the classes
  std::array<std::int64_t, 12> classes{};  // grams
  std::int64_t wasteBench = 0;             // "Scarto Banchi", grams (within the classes)
  std::int64_t wasteSelection = 0;         // "Scarto Selezione", grams
  bool operator==(const SeasonRow&) const = default;
};

struct SeasonSummary {
  std::vector<SeasonRow> growers;   // by code, then name
  std::vector<SeasonRow> programs;  // by number
  SeasonRow total;
  int outside = 0;    // whole lots dated outside the range
  int badDates = 0;   // skipped: a date that is no day
  int badTotals = 0;  // skipped: a weight that is not a whole number
  // "" when nothing was skipped, else what was and why, for the operator.
  std::string Note() const;
};

// yyyymmdd of a lot's "dd-mm-yy"; none when it is not a day of the calendar.
std::optional<int> LotDay(std::string_view stored);
// yyyymmdd of a calendar day.
constexpr int DayNumber(int year, int month, int day) {
  return year * 10000 + month * 100 + day;
}

// The lots of the archive's bytes dated from first to last (yyyymmdd, both
// included).
SeasonSummary SummariseSeason(std::string_view archiveBytes, int first, int last);

namespace seasoncsv {
// The header row, without its line end.
std::string Header();
// The summary as CSV: byte-order mark, header, a row per grower
// ("Produttore"), per program ("Programma") and the total ("Totale"), CR LF
// line ends, weights in kilograms with three decimals and a decimal comma.
std::string Text(const SeasonSummary& summary);
}  // namespace seasoncsv
