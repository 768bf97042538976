// The lot list's table: what a search, a date range and a sort give over
// an archive with good lots and lots whose fields do not read.
#include <gtest/gtest.h>

#include "LotTable.h"

namespace {

struct LotSpec {
  std::string program, date, time, declared, delivery, code, name, note, firstClass;
};

std::string Record(const LotSpec& s) {
  rcBolla lot;
  lot.NProgramma = s.program;
  lot.DataBolla = s.date;
  lot.TimeBolla = s.time;
  lot.TotalePart = s.declared;
  lot.Numero = s.delivery;
  lot.CodProd = s.code;
  lot.NomeProd = s.name;
  lot.Note = s.note;
  lot.TotC[0] = s.firstClass;
  lot.TotC[1] = "500";
  return cLotArchive::BuildRecord(lot);
}

// Six lots: numbers 1-6 in this order.
std::string Archive() {
  std::string bytes;
  for (const LotSpec& s : std::vector<LotSpec>{
           {" 2", "05-09-26", "08:15", "120", "17", "R12", "ROSSI", "mele golden", "3000"},
           {" 1", "30-08-26", "17:40", "9", "100", "V07", "Verdi Ugo", "", "900"},
           {"10", "05-09-26", "07:05", "1000", "2", "B3", "BIANCHI", "cassoni ROSSI", "12000"},
           {" 1", "31-02-26", "12:00", "abc", "x9", "Z1", "ZETA", "data rotta", "1"},
           {" 3", "01-01-27", "ab:cd", "50", "5", "C\xC3\x80", "\xC3\x80NGELO", "", "zz"},
           {" 2", "10-09-26", "09:00", "", "6", "r12", "rossi bis", "", "100"},
       })
    bytes += Record(s);
  return bytes;
}

std::vector<int> Numbers(const std::vector<int>& rows) {
  std::vector<int> n;
  for (int r : rows) n.push_back(r + 1);
  return n;
}

TEST(LotTable, ReadsWholeRecordsOnlyAndShowsEachColumn) {
  const cLotTable table(Archive() + "torn tail");
  ASSERT_EQ(table.Count(), 6);
  const std::vector<std::pair<LotColumn, std::string>> first = {
      {LotColumn::Number, "1"},   {LotColumn::Date, "05/09/2026"},  {LotColumn::Time, "08:15"},
      {LotColumn::Program, "02"}, {LotColumn::Delivery, "17"},      {LotColumn::Code, "R12"},
      {LotColumn::Name, "ROSSI"}, {LotColumn::Note, "mele golden"}, {LotColumn::Declared, "120"},
      {LotColumn::Graded, "3,5"}};
  for (const auto& [column, text] : first) EXPECT_EQ(table.Text(0, column), text) << static_cast<int>(column);
  // A date that is no day and a weight that is no number are shown as stored.
  EXPECT_EQ(table.Text(3, LotColumn::Date), "31-02-26");
  EXPECT_EQ(table.Text(4, LotColumn::Graded), "");
  EXPECT_EQ(table.Text(4, LotColumn::Name), "\xC3\x80NGELO");  // stored as Latin-1, shown as UTF-8
  EXPECT_EQ(table.Text(2, LotColumn::Graded), "12,5");
  EXPECT_EQ(table.FirstDay(), 20260830);
  EXPECT_EQ(table.LastDay(), 20270101);
}

TEST(LotTable, SearchFindsTextInCodeNameOrNoteWithoutRegardToCapitals) {
  const cLotTable table(Archive());
  const std::vector<std::pair<std::string, std::vector<int>>> cases = {
      {"", {1, 2, 3, 4, 5, 6}},
      {"rossi", {1, 3, 6}},    // name, note, name in small letters
      {"R12", {1, 6}},         // code either way
      {"golden", {1}},         // note
      {"ugo", {2}},            // in the middle of a name
      {"\xC3\xA0ngelo", {5}},  // an accented small letter finds its capital
      {"nessuno", {}},
      {"12000", {}},  // weights are not searched
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Numbers(table.Select({text, 0, 0})), expected) << text;
}

TEST(LotTable, DateRangeKeepsBothEndsAndLeavesOutDatesThatDoNotRead) {
  const cLotTable table(Archive());
  const std::vector<std::tuple<int, int, std::vector<int>>> cases = {
      {0, 0, {1, 2, 3, 4, 5, 6}},    // open: every lot, the bad date too
      {20260905, 20260905, {1, 3}},  // one day, both ends included
      {20260830, 20260910, {1, 2, 3, 6}},
      {20260906, 0, {5, 6}},  // from a day on
      {0, 20260831, {2}},     // up to a day
      {20270102, 20271231, {}},
  };
  for (const auto& [first, last, expected] : cases)
    EXPECT_EQ(Numbers(table.Select({"", first, last})), expected) << first << "-" << last;
  EXPECT_EQ(Numbers(table.Select({"rossi", 20260901, 20260930})), (std::vector<int>{1, 3, 6}));
}

TEST(LotTable, SortsNumbersAndDatesAsSuchAndValuesThatDoNotReadFirst) {
  const cLotTable table(Archive());
  const std::vector<std::tuple<LotColumn, bool, std::vector<int>>> cases = {
      {LotColumn::Number, false, {6, 5, 4, 3, 2, 1}},
      // Days, not texts: "30-08-26" before "05-09-26"; equal days keep
      // the archive's order; the date that is no day first.
      {LotColumn::Date, true, {4, 2, 1, 3, 6, 5}},
      {LotColumn::Date, false, {5, 6, 1, 3, 2, 4}},
      {LotColumn::Time, true, {5, 3, 1, 6, 4, 2}},
      {LotColumn::Program, true, {2, 4, 1, 6, 5, 3}},   // 10 after 3
      {LotColumn::Delivery, true, {4, 3, 5, 6, 1, 2}},  // "x9" first, then 2 5 6 17 100
      {LotColumn::Declared, true, {4, 6, 2, 5, 1, 3}},  // blank reads 0; 9 before 50 and 120
      {LotColumn::Graded, false, {3, 1, 2, 6, 4, 5}},
      {LotColumn::Code, true, {3, 5, 1, 6, 2, 4}},  // capitals or not: R12 then r12
      {LotColumn::Name, true, {3, 1, 6, 2, 4, 5}},  // the accented letter after z
  };
  for (const auto& [column, ascending, expected] : cases) {
    std::vector<int> rows = table.Select({});
    table.Sort(rows, column, ascending);
    EXPECT_EQ(Numbers(rows), expected) << LotColumnHeading(column) << (ascending ? " up" : " down");
  }
}

TEST(LotTable, AnArchiveOfJunkOrNothingGivesRowsWithoutValuesOrNone) {
  EXPECT_EQ(cLotTable(std::string()).Count(), 0);
  EXPECT_EQ(cLotTable(std::string(kLotRecordSize - 1, 'x')).Count(), 0);
  std::string junk(2 * kLotRecordSize, '\0');
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>(i * 37);
  const cLotTable table(junk);
  ASSERT_EQ(table.Count(), 2);
  EXPECT_EQ(table.FirstDay(), 0);
  for (int row = 0; row < 2; ++row)
    for (int c = 0; c < kLotColumnCount; ++c) {
      const std::string text = table.Text(row, static_cast<LotColumn>(c));
      for (const char ch : text) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20) << c;
    }
  std::vector<int> rows = table.Select({"?", 20260101, 20261231});
  EXPECT_TRUE(rows.empty());
  rows = table.Select({});
  table.Sort(rows, LotColumn::Graded, true);
  EXPECT_EQ(rows, (std::vector<int>{0, 1}));
}

}  // namespace

// The pickers' column headings: each word starts where its column of the
// lot lines starts, for a lot whose fields fill their whole width; the
// number's heading ends where the right-aligned number ends.
TEST(LotListHeading, EachHeadingStandsOverItsColumn) {
  rcBolla lot;
  lot.NProgramma = "12";
  lot.DataBolla = "05-09-26";
  lot.TimeBolla = "08:15";
  lot.Numero = "123456";
  lot.CodProd = "C987";
  lot.NomeProd = "AZIENDA_AGRICOLA_ROS";
  const std::string line = cLotArchive::ListLine(1234, lot);
  const std::string heading = cLotArchive::ListHeading();
  auto starts = [](const std::string& text) {
    std::vector<size_t> at;
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] != ' ' && (i == 0 || text[i - 1] == ' ')) at.push_back(i);
    return at;
  };
  std::vector<size_t> headings = starts(heading), columns = starts(line);
  ASSERT_EQ(headings.size(), columns.size()) << "\n" << heading << "\n" << line;
  EXPECT_EQ(heading.substr(0, 5), "   N ");
  EXPECT_EQ(line.substr(0, 5), "1234 ");
  headings.erase(headings.begin());
  columns.erase(columns.begin());
  EXPECT_EQ(headings, columns) << "\n" << heading << "\n" << line;
  EXPECT_LE(heading.size(), line.size());
}
