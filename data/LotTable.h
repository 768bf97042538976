// The lot archive as a table for the office: every whole record of
// "bolle.dat" read once into a row of values made ready for sorting and
// searching (the date as a day, the weights as numbers, the grower's code,
// name and note folded to small letters), then any number of selections
// and orders over it without reading the file again. Plain C++ over the
// archive's bytes, which the table keeps: a row's record and its texts are
// looked up there, never copied.
//
// A selection is a list of row indices (0-based; the lot's number is the
// index + 1). Text search finds the typed text, without regard to capitals,
// anywhere in the grower's code, name or note. A date range keeps the lots
// dated within it, both ends included; a lot whose date does not read as a
// day of the calendar is kept only when the range is open at both ends.
// Sorting puts numbers and dates in their order as numbers and days; a
// value that does not read comes before every one that does (after, in
// descending order); equal values keep the lots' own order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pv6arc.h"

// The columns of the lot list, in their order on the screen.
enum class LotColumn : int {
  Number,    // the lot's place in the archive
  Date,      // "dd/mm/yyyy"
  Time,      // "hh:mm"
  Program,   // "01"
  Delivery,  // the delivery-note number
  Code,      // grower code
  Name,      // grower name
  Note,
  Declared,  // declared weight, kilograms
  Graded,    // the classes summed, kilograms with one decimal and a comma
  Count
};
constexpr int kLotColumnCount = static_cast<int>(LotColumn::Count);

// A column's heading, as the list and the printed list show it.
const char* LotColumnHeading(LotColumn column);

struct LotQuery {
  std::string text;  // UTF-8 as typed; empty matches every lot
  int firstDay = 0;  // yyyymmdd; 0: no lower end
  int lastDay = 0;   // yyyymmdd; 0: no upper end
};

class cLotTable {
 public:
  // A value that does not read (a weight that is no number, a date that is
  // no day).
  static constexpr std::int64_t kNone = INT64_MIN;

  cLotTable() = default;
  // The whole records of bytes; a torn tail is not a lot.
  explicit cLotTable(std::string archiveBytes);

  int Count() const { return static_cast<int>(rows_.size()); }
  const std::string& Bytes() const { return bytes_; }
  // The 195 bytes of row i.
  std::string_view Record(int i) const;
  // What column shows for row i, UTF-8.
  std::string Text(int i, LotColumn column) const;
  // Row i's day (yyyymmdd), kNone when its date does not read.
  std::int64_t Day(int i) const { return rows_[static_cast<size_t>(i)].day; }
  // The earliest and the latest day of the lots whose date reads; 0 when none.
  int FirstDay() const { return firstDay_; }
  int LastDay() const { return lastDay_; }

  // The rows that pass query, in the archive's order.
  std::vector<int> Select(const LotQuery& query) const;
  // rows in the order of column.
  void Sort(std::vector<int>& rows, LotColumn column, bool ascending) const;

 private:
  struct Row {
    std::int64_t day = kNone;
    std::int64_t minutes = kNone;
    std::int64_t program = kNone;
    std::int64_t delivery = kNone;
    std::int64_t declared = kNone;
    std::int64_t graded = kNone;  // grams
    // code, name and note trimmed and folded, one after the other
    // (separated by a byte no text holds), in folded_.
    std::uint32_t at = 0;
    std::uint16_t codeEnd = 0, nameEnd = 0, noteEnd = 0;
  };
  std::string_view Folded(const Row& r, LotColumn column) const;
  std::int64_t Key(const Row& r, LotColumn column) const;

  std::string bytes_;
  std::string folded_;
  std::vector<Row> rows_;
  int firstDay_ = 0, lastDay_ = 0;
};

// Latin-1 bytes with the capital letters made small (A-Z and the accented
// capitals of Latin-1).
std::string FoldLatin1(std::string_view latin1);
