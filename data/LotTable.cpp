/*
 * Indexes the fixed-size lot records once and answers selection, sorting and display over them.
 * The constructor parses each record into a Row of numeric keys (day, minutes, program, delivery,
 * declared and summed class grams) and appends the trimmed, folded code, name and note to one
 * shared string, recording their offsets in the Row. Select and Sort work only on Rows and that
 * string; Text goes back to the record bytes for what is shown. Rows refer into both strings by
 * offset, so neither may change after construction.
 */
#include "LotTable.h"

#include <algorithm>

#include "Latin1.h"
#include "SeasonSummary.h"

namespace {

// Offsets and widths come from the kLotFields table, indexed by field id.
std::string_view FieldOf(std::string_view record, LotFieldId id) {
  return record.substr(kLotFields[id].at, kLotFields[id].width);
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A whole number with blanks round it and a minus allowed; blanks alone
// are blankValue.
std::int64_t Whole(std::string_view field, std::int64_t blankValue) {
  std::string_view text = Trimmed(field);
  if (text.empty()) return blankValue;
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  // A lone minus, a non-digit or more than 15 digits gives kNone; the 15-digit cap keeps value
  // below 10^15, far from overflow.
  if (text.empty() || text.size() > 15) return cLotTable::kNone;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return cLotTable::kNone;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// "hh:mm" as minutes of the day.
std::int64_t Minutes(std::string_view field) {
  const std::string_view t = Trimmed(field);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (t.size() != 5 || t[2] != ':' || !digit(t[0]) || !digit(t[1]) || !digit(t[3]) || !digit(t[4]))
    return cLotTable::kNone;
  const int h = (t[0] - '0') * 10 + (t[1] - '0'), m = (t[3] - '0') * 10 + (t[4] - '0');
  if (h > 23 || m > 59) return cLotTable::kNone;
  // E.g. "07:30" gives 450; "24:00" or "7:30" gives kNone.
  return h * 60 + m;
}

// The texts of the record shown on the screen: UTF-8, a control byte as "?".
std::string Shown(std::string_view latin1) {
  std::string text(latin1);
  for (char& c : text) {
    const auto u = static_cast<unsigned char>(c);
    // C1 bytes would otherwise become C1 control characters after conversion.
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) c = '?';
  }
  return Latin1ToUtf8(text);
}

// Kilograms with one decimal and a comma, from grams.
std::string Tenths(std::int64_t grams) {
  const bool negative = grams < 0;
  const std::uint64_t g =
      negative ? 0 - static_cast<std::uint64_t>(grams) : static_cast<std::uint64_t>(grams);
  // Adding 50 rounds the magnitude half up, the sign applied after: 12345 g gives 123 tenths,
  // "12,3"; -12355 g gives "-12,4"; -30 g gives 0 tenths and no minus, "0,0". Negating through
  // uint64 keeps INT64_MIN from overflowing.
  const std::uint64_t tenths = (g + 50) / 100;
  return (negative && tenths ? "-" : "") + std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

}  // namespace

const char* LotColumnHeading(LotColumn column) {
  switch (column) {
    case LotColumn::Number:
      return "N.";
    case LotColumn::Date:
      return "Data";
    case LotColumn::Time:
      return "Ora";
    case LotColumn::Program:
      return "Prog.";
    case LotColumn::Delivery:
      return "Ritiro";
    case LotColumn::Code:
      return "Cod.";
    case LotColumn::Name:
      return "Produttore";
    case LotColumn::Note:
      return "Note";
    case LotColumn::Declared:
      return "Dich. kg";
    case LotColumn::Graded:
      return "Lav. kg";
    case LotColumn::Count:
      break;
  }
  return "";
}

std::string FoldLatin1(std::string_view latin1) {
  std::string folded(latin1);
  for (char& c : folded) {
    const auto u = static_cast<unsigned char>(c);
    // 0xC0-0xDE are the accented capitals, each 0x20 below its small letter; 0xD7, the
    // multiplication sign, is skipped because 0xF7 is the division sign.
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) c = static_cast<char>(u + 0x20);
  }
  return folded;
}

cLotTable::cLotTable(std::string archiveBytes) : bytes_(std::move(archiveBytes)) {
  // Integer division drops a trailing partial record.
  const size_t count = bytes_.size() / kLotRecordSize;
  rows_.resize(count);
  folded_.reserve(count * 24);
  for (size_t i = 0; i < count; ++i) {
    const std::string_view record = Record(static_cast<int>(i));
    Row& r = rows_[i];
    if (const auto day = LotDay(FieldOf(record, kLotDate))) {
      r.day = *day;
      if (firstDay_ == 0 || *day < firstDay_) firstDay_ = *day;
      if (*day > lastDay_) lastDay_ = *day;
    }
    r.minutes = Minutes(FieldOf(record, kLotTime));
    r.program = Whole(FieldOf(record, kLotProgram), kNone);
    r.delivery = Whole(FieldOf(record, kLotNumero), kNone);
    r.declared = Whole(FieldOf(record, kLotDeclared), 0);
    std::int64_t graded = 0;
    // Blank classes count as 0; the first class that does not read makes the whole sum kNone and
    // ends the loop. E.g. 1000, blank, 250 gives 1250.
    for (size_t k = 0; k < 12 && graded != kNone; ++k) {
      const std::int64_t grams = Whole(FieldOf(record, static_cast<LotFieldId>(kLotClass1 + k)), 0);
      graded = grams == kNone ? kNone : graded + grams;
    }
    r.graded = graded;
    // The three ends are cumulative offsets from at: code is [0, codeEnd), name [codeEnd,
    // nameEnd), note [nameEnd, noteEnd), nothing between them.
    r.at = static_cast<std::uint32_t>(folded_.size());
    folded_ += FoldLatin1(Trimmed(FieldOf(record, kLotCode)));
    r.codeEnd = static_cast<std::uint16_t>(folded_.size() - r.at);
    folded_ += FoldLatin1(Trimmed(FieldOf(record, kLotName)));
    r.nameEnd = static_cast<std::uint16_t>(folded_.size() - r.at);
    folded_ += FoldLatin1(Trimmed(FieldOf(record, kLotNote)));
    r.noteEnd = static_cast<std::uint16_t>(folded_.size() - r.at);
  }
}

std::string_view cLotTable::Record(int i) const {
  return std::string_view(bytes_).substr(static_cast<size_t>(i) * kLotRecordSize, kLotRecordSize);
}

std::string_view cLotTable::Folded(const Row& r, LotColumn column) const {
  const std::string_view all = std::string_view(folded_).substr(r.at, r.noteEnd);
  switch (column) {
    case LotColumn::Code:
      return all.substr(0, r.codeEnd);
    case LotColumn::Name:
      return all.substr(r.codeEnd, r.nameEnd - r.codeEnd);
    case LotColumn::Note:
      return all.substr(r.nameEnd);
    default:
      return {};
  }
}

std::string cLotTable::Text(int i, LotColumn column) const {
  const std::string_view record = Record(i);
  const Row& r = rows_[static_cast<size_t>(i)];
  switch (column) {
    case LotColumn::Number:
      return std::to_string(i + 1);
    case LotColumn::Date: {
      if (r.day == kNone) return Shown(Trimmed(FieldOf(record, kLotDate)));
      const auto two = [](std::int64_t n) { return std::string{char('0' + n / 10), char('0' + n % 10)}; };
      // day is yyyymmdd: % 100 gives the day, / 100 % 100 the month, / 10000 the year, the first
      // two padded to two digits.
      return two(r.day % 100) + "/" + two(r.day / 100 % 100) + "/" + std::to_string(r.day / 10000);
    }
    case LotColumn::Time:
      return Shown(Trimmed(FieldOf(record, kLotTime)));
    case LotColumn::Program: {
      // An unreadable or negative program shows its raw text; otherwise it is padded to two
      // digits: 7 gives "07", 123 stays "123".
      if (r.program == kNone || r.program < 0) return Shown(Trimmed(FieldOf(record, kLotProgram)));
      const std::string n = std::to_string(r.program);
      return n.size() < 2 ? "0" + n : n;
    }
    case LotColumn::Delivery:
      return Shown(Trimmed(FieldOf(record, kLotNumero)));
    case LotColumn::Code:
      return Shown(Trimmed(FieldOf(record, kLotCode)));
    case LotColumn::Name:
      return Shown(Trimmed(FieldOf(record, kLotName)));
    case LotColumn::Note:
      return Shown(Trimmed(FieldOf(record, kLotNote)));
    case LotColumn::Declared:
      return Shown(Trimmed(FieldOf(record, kLotDeclared)));
    case LotColumn::Graded:
      // An unreadable sum shows empty; a sum of 0 shows "0,0".
      return r.graded == kNone ? std::string() : Tenths(r.graded);
    case LotColumn::Count:
      break;
  }
  return {};
}

std::vector<int> cLotTable::Select(const LotQuery& query) const {
  // The typed text is turned to Latin-1 and folded exactly like the stored texts, so find compares
  // bytes without regard to capitals; a character with no Latin-1 byte becomes '?'.
  const std::string needle = FoldLatin1(Utf8ToLatin1(query.text));
  const bool anyDay = query.firstDay == 0 && query.lastDay == 0;
  std::vector<int> rows;
  rows.reserve(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) {
    const Row& r = rows_[i];
    if (!anyDay) {
      // With either end set, a lot whose date does not read is dropped.
      if (r.day == kNone) continue;
      if (query.firstDay != 0 && r.day < query.firstDay) continue;
      if (query.lastDay != 0 && r.day > query.lastDay) continue;
    }
    // Each field is searched on its own, so a match cannot run from the end of the code into the
    // name.
    if (!needle.empty() && Folded(r, LotColumn::Code).find(needle) == std::string_view::npos &&
        Folded(r, LotColumn::Name).find(needle) == std::string_view::npos &&
        Folded(r, LotColumn::Note).find(needle) == std::string_view::npos)
      continue;
    rows.push_back(static_cast<int>(i));
  }
  return rows;
}

std::int64_t cLotTable::Key(const Row& r, LotColumn column) const {
  switch (column) {
    case LotColumn::Date:
      return r.day;
    case LotColumn::Time:
      return r.minutes;
    case LotColumn::Program:
      return r.program;
    case LotColumn::Delivery:
      return r.delivery;
    case LotColumn::Declared:
      return r.declared;
    case LotColumn::Graded:
      return r.graded;
    default:
      // Sort handles Number, Code, Name and Note before calling Key, so this 0 is never a sort key
      // there.
      return 0;
  }
}

void cLotTable::Sort(std::vector<int>& rows, LotColumn column, bool ascending) const {
  const auto row = [this](int i) -> const Row& { return rows_[static_cast<size_t>(i)]; };
  if (column == LotColumn::Number) {
    // Row indices are the archive order, so sorting them is enough; reversing gives the descending
    // order.
    std::sort(rows.begin(), rows.end());
    if (!ascending) std::reverse(rows.begin(), rows.end());
    return;
  }
  if (column == LotColumn::Code || column == LotColumn::Name || column == LotColumn::Note) {
    std::sort(rows.begin(), rows.end(), [&](int a, int b) {
      const int c = Folded(row(a), column).compare(Folded(row(b), column));
      if (c != 0) return ascending ? c < 0 : c > 0;
      // Ties fall back to the row index in both directions, keeping the archive order among equal
      // texts.
      return a < b;
    });
    return;
  }
  // Numbers and days: the key beside the row, so that the sort walks one
  // small array and never the rows themselves.
  std::vector<std::pair<std::int64_t, int>> keyed(rows.size());
  for (size_t k = 0; k < rows.size(); ++k) keyed[k] = {Key(row(rows[k]), column), rows[k]};
  std::sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
    // kNone is INT64_MIN, so unreadable values come first ascending and last descending; equal
    // keys keep index order.
    if (a.first != b.first) return ascending ? a.first < b.first : a.first > b.first;
    return a.second < b.second;
  });
  for (size_t k = 0; k < rows.size(); ++k) rows[k] = keyed[k].second;
}
