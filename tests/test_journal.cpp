// The event log read as a journal: newest first from the end in blocks,
// whatever the file holds, filtered by day and text, followed while it
// grows, and its CSV.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>

#include "Journal.h"
#include "JournalCsv.h"
#include "TempDir.h"

namespace {

// The lines of a whole log as the journal is to show them, worked out in
// the plainest way: split at line feeds, a CR before the feed (or at the
// end) dropped, empty lines out, long lines in pieces of 4096 from their
// end, newest first.
std::vector<std::string> Expected(const std::string& log) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    // next is fixed before end is moved, so a last line with no feed still ends the loop at the
    // log's size.
    const size_t next = end == std::string::npos ? log.size() : end + 1;
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    // Only one CR before the feed, or at the very end, is dropped; a line that is nothing but CR
    // becomes empty and yields no piece.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> pieces;
    while (!line.empty()) {
      // Pieces are cut from the line's end, so only the first piece in file order can be short.
      // For 4097 bytes of 'b' that gives "b" then 4096 b's, and newest-first order puts the 4096
      // piece before the single "b".
      const size_t n = std::min<size_t>(line.size(), cJournalReader::kMaxLine);
      pieces.push_back(line.substr(line.size() - n));
      line.erase(line.size() - n);
    }
    std::reverse(pieces.begin(), pieces.end());
    lines.insert(lines.end(), pieces.begin(), pieces.end());
    start = next;
  }
  std::reverse(lines.begin(), lines.end());
  return lines;
}

// A JournalLine holds an offset and a size into the file, not text; the reader turns it back into
// text.
std::vector<std::string> Texts(const cJournalReader& reader, const std::vector<JournalLine>& lines) {
  std::vector<std::string> texts;
  for (const JournalLine& line : lines) texts.push_back(reader.Text(line));
  return texts;
}

// Reads the whole journal in slices of budget bytes.
std::vector<JournalLine> ReadAll(cJournalReader& reader, size_t budget, const cJournalFilter& filter = {}) {
  // ScanBack appends to lines and returns true while older lines remain; the call count is there
  // so a reader that never reaches the start fails the test instead of hanging.
  std::vector<JournalLine> lines;
  int calls = 0;
  while (reader.ScanBack(filter, budget, lines)) ++calls;
  EXPECT_LT(calls, 10'000'000) << "the reading must end";
  EXPECT_TRUE(reader.AtStart());
  return lines;
}

// A record is a dd/mm/yyyy date, a fixed time, " | ", the text and CR LF, the form JournalDay and
// journalcsv::Row take apart.
std::string Record(const std::string& date, const std::string& text) {
  return date + " 10:20:30 | " + text + "\r\n";
}

// The same seed always gives the same bytes, so a failing case repeats; the bytes can be anything,
// NUL, CR and LF included.
std::string Junk(size_t n, unsigned seed) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(seed >> 16);
  }
  return bytes;
}

}  // namespace

// Each log is read with block sizes from 1 byte up and budgets of 1 byte and 1 GiB, and must give
// the same lines as Expected every time.
TEST(Journal, EveryKindOfLogReadsNewestFirstWhateverTheBlockSize) {
  const std::string records = Record("01/03/2026", "start PV6") + Record("01/03/2026", "init PV7 board") +
                              Record("02/03/2026", "Stop PV6");
  const struct {
    const char* name;
    std::string log;
  } cases[] = {
      {"records", records},
      {"empty", ""},
      {"one line without an end", "12/03/2026 10:00:00 | half wr"},
      {"last line cut short", records + "03/03/2026 08:00:00 | sta"},
      {"last line ends in CR only", records + "03/03/2026 08:00:00 | x\r"},
      {"bare line feeds and blank lines", "a\n\n\r\nb\n\n"},
      {"a record cut to 255 bytes joins the next",
       "01/03/2026 10:00:00 | " + std::string(233, 'x') + Record("01/03/2026", "next")},
      {"binary junk between records", records + Junk(5000, 7) + "\r\n" + records},
      {"junk with no line end at all", Junk(20000, 3)},
      {"line over 4 KB", records + std::string(10000, 'L') + "\r\n" + records},
      {"line of exactly 4 KB and one more", std::string(4096, 'a') + "\n" + std::string(4097, 'b') + "\r\n"},
      {"CR LF alone lines", "\r\n\r\n\r\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    // The same file name is overwritten for each case; every reader below is opened on the current
    // content.
    dir.Write("pv6.log", c.log);
    for (const size_t block :
         {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{100}, size_t{4097}, cJournalReader::kBlock}) {
      for (const size_t budget : {size_t{1}, size_t{1} << 30}) {
        cJournalReader reader(dir / "pv6.log", block);
        std::string error;
        ASSERT_TRUE(reader.Open(error)) << error;
        const std::vector<JournalLine> lines = ReadAll(reader, budget);
        EXPECT_EQ(Texts(reader, lines), Expected(c.log))
            << c.name << ", block " << block << ", budget " << budget;
        // No line handed out, however long in the file, may exceed kMaxLine.
        for (const JournalLine& line : lines) EXPECT_LE(line.size, cJournalReader::kMaxLine) << c.name;
      }
    }
  }
}

TEST(Journal, AMissingLogIsAnEmptyJournalAFolderIsRefused) {
  TempDir dir;
  // A log that does not exist opens without error and scans to nothing, so the journal starts
  // empty.
  cJournalReader missing(dir / "pv6.log");
  std::string error;
  EXPECT_TRUE(missing.Open(error));
  std::vector<JournalLine> lines;
  EXPECT_FALSE(missing.ScanBack({}, 1 << 20, lines));
  EXPECT_TRUE(lines.empty());

  std::filesystem::create_directory(dir / "folder");
  // A folder at the path is refused at Open, and the error names the path.
  cJournalReader folder(dir / "folder");
  EXPECT_FALSE(folder.Open(error));
  EXPECT_NE(error.find("folder"), std::string::npos) << error;
}

TEST(Journal, TheFirstScreenReadsOnlyTheEndOfTheLog) {
  TempDir dir;
  std::string log;
  // Records here are 32 to 36 bytes long, so a 4096-byte block holds at most 4096 / 30 + 1 of
  // them.
  for (int i = 0; i < 20000; ++i) log += Record("05/03/2026", "evento " + std::to_string(i));
  dir.Write("pv6.log", log);
  cJournalReader reader(dir / "pv6.log", 4096);
  std::string error;
  ASSERT_TRUE(reader.Open(error));
  std::vector<JournalLine> lines;
  // With block and budget both 4096 one call reads one block from the end, so the newest record
  // comes first and the start is not reached.
  EXPECT_TRUE(reader.ScanBack({}, 4096, lines));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(reader.Text(lines.front()), "05/03/2026 10:20:30 | evento 19999");
  // One block read: the lines it holds and not many more.
  EXPECT_LT(lines.size(), 4096 / 30 + 2);
  EXPECT_FALSE(reader.AtStart());

  // A megabyte with no line end: its pieces come out as the reading goes,
  // the line is never gathered whole.
  dir.Write("pv6.log", std::string(1 << 20, 'x'));
  // One megabyte of 'x' with no line end: the first piece back is the last 4096 bytes, at offset
  // 1048576 - 4096 = 1044480.
  cJournalReader junk(dir / "pv6.log", 4096);
  ASSERT_TRUE(junk.Open(error));
  lines.clear();
  EXPECT_TRUE(junk.ScanBack({}, 8192, lines));
  EXPECT_GE(lines.size(), 1u);
  EXPECT_EQ(lines.front(), (JournalLine{(1 << 20) - 4096, 4096}));
}

TEST(Journal, FilterByDayRangeAndText) {
  // The undated junk line and the accented bytes test what a filter does with lines that are not
  // records and with letters outside ASCII.
  const std::string log = Record("28/02/2026", "start PV6") + Record("01/03/2026", "Reset da operatore") +
                          Record("01/03/2026", "Citt\xE0: \xC0NCONA") + "junk without a date\r\n" +
                          Record("02/03/2026", "Stop PV6") + Record("15/03/2027", "start PV6");
  TempDir dir;
  dir.Write("pv6.log", log);
  const struct {
    int from, to;
    std::string text;
    std::vector<std::string> events;  // what follows " | ", or the whole line; newest first
  } cases[] = {
      {0,
       0,
       "",
       {"start PV6", "Stop PV6", "junk without a date", "Citt\xE0: \xC0NCONA", "Reset da operatore",
        "start PV6"}},
      {20260301, 20260301, "", {"Citt\xE0: \xC0NCONA", "Reset da operatore"}},
      {20260301, 0, "", {"start PV6", "Stop PV6", "Citt\xE0: \xC0NCONA", "Reset da operatore"}},
      {0, 20260228, "", {"start PV6"}},
      {0, 0, "pv6", {"start PV6", "Stop PV6", "start PV6"}},
      {0, 0, "JUNK", {"junk without a date"}},
      {0, 0, "\xE0ncona", {"Citt\xE0: \xC0NCONA"}},
      {0, 0, "CITT\xC0", {"Citt\xE0: \xC0NCONA"}},
      {0, 0, "2027", {"start PV6"}},
      {20260101, 20261231, "start", {"start PV6"}},
      {0, 0, "nowhere", {}},
  };
  // A day of 0 leaves that end of the range open, and the range includes both ends. A line with no
  // date shows only when both ends are 0. The text is found anywhere in the line, date included,
  // whatever the case, accented letters too.
  for (const auto& c : cases) {
    cJournalReader reader(dir / "pv6.log", 64);
    std::string error;
    ASSERT_TRUE(reader.Open(error));
    std::vector<std::string> events;
    for (const std::string& text : Texts(reader, ReadAll(reader, 100, cJournalFilter(c.from, c.to, c.text))))
      events.push_back(text.find(" | ") == std::string::npos ? text : text.substr(text.find(" | ") + 3));
    EXPECT_EQ(events, c.events) << c.from << ".." << c.to << " '" << c.text << "'";
  }
}

TEST(Journal, DayOfARecord) {
  const struct {
    const char* line;
    int day;
  } cases[] = {
      {"01/03/2026 10:20:30 | x", 20260301},
      {"31/12/1999", 19991231},
      {"00/03/2026 x", 0},
      {"32/03/2026 x", 0},
      {"01/13/2026 x", 0},
      {"1/03/2026 xx", 0},
      {"01-03-2026 x", 0},
      {"01/03/20", 0},
      {"", 0},
  };
  // The day is yyyymmdd from a dd/mm/yyyy start. Each part must have its full digits and slashes,
  // day 1..31 and month 1..12; anything else gives 0.
  for (const auto& c : cases) EXPECT_EQ(JournalDay(c.line), c.day) << c.line;
}

// The log grows while the journal is open: the lines added come first, a
// last line half written is read again once whole.
TEST(Journal, FollowsALogThatGrows) {
  TempDir dir;
  const std::string path = dir / "pv6.log";
  // The second line has no line end yet, as if caught half written.
  dir.Write("pv6.log", Record("01/03/2026", "uno") + "01/03/2026 10:20:30 | du");
  // A block of 16 bytes makes every line span several reads.
  cJournalReader reader(path, 16);
  std::string error;
  ASSERT_TRUE(reader.Open(error));
  std::deque<JournalLine> shown;
  {
    const std::vector<JournalLine> lines = ReadAll(reader, 1 << 20);
    shown.assign(lines.begin(), lines.end());
  }
  // On Appended, shown lines at or past dropFrom are dropped, since the half line is read again
  // whole, and the added lines go on top; shown is newest first, so those lines sit at its front.
  auto follow = [&](const cJournalFilter& filter = {}) {
    std::vector<JournalLine> added;
    std::uint64_t dropFrom = 0;
    const cJournalReader::Growth growth = reader.Follow(filter, added, dropFrom);
    if (growth == cJournalReader::Growth::Appended) {
      while (!shown.empty() && shown.front().offset >= dropFrom) shown.pop_front();
      shown.insert(shown.begin(), added.begin(), added.end());
    }
    return growth;
  };
  auto texts = [&] {
    std::vector<std::string> t;
    for (const JournalLine& line : shown) t.push_back(reader.Text(line));
    return t;
  };
  // Before it grows, the half line shows as it stood, "du".
  EXPECT_EQ(texts(), (std::vector<std::string>{"01/03/2026 10:20:30 | du", "01/03/2026 10:20:30 | uno"}));
  EXPECT_EQ(follow(), cJournalReader::Growth::None);

  auto append = [&](const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "ab");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  // "e\r\n" completes "due", so "du" gives way to "due" and "tre" comes after it.
  append("e\r\n" + Record("01/03/2026", "tre"));
  EXPECT_EQ(follow(), cJournalReader::Growth::Appended);
  EXPECT_EQ(texts(), (std::vector<std::string>{"01/03/2026 10:20:30 | tre", "01/03/2026 10:20:30 | due",
                                               "01/03/2026 10:20:30 | uno"}));
  // A filter keeps to the lines added too.
  append(Record("02/03/2026", "quattro") + Record("02/03/2026", "cinque"));
  // Only lines that match the filter are added: "cinque" is left out, so three lines plus
  // "quattro" make four.
  EXPECT_EQ(follow(cJournalFilter(0, 0, "QUATTRO")), cJournalReader::Growth::Appended);
  EXPECT_EQ(texts().front(), "02/03/2026 10:20:30 | quattro");
  EXPECT_EQ(texts().size(), 4u);

  // Cut shorter, or replaced by another file: read again from the end.
  append("x");
  // The file ends shorter than what was read, so it counts as replaced and the reader must be
  // opened again.
  std::filesystem::resize_file(path, 10);
  EXPECT_EQ(follow(), cJournalReader::Growth::Replaced);
  ASSERT_TRUE(reader.Open(error));
  dir.Write("other", Record("09/09/2026", "nuovo"));
  // The file moved in is longer than the one it replaces, yet it is still reported as Replaced,
  // not Appended.
  std::filesystem::rename(dir / "other", path);
  EXPECT_EQ(follow(), cJournalReader::Growth::Replaced);
  ASSERT_TRUE(reader.Open(error));
  EXPECT_EQ(Texts(reader, ReadAll(reader, 1 << 20)),
            (std::vector<std::string>{"09/09/2026 10:20:30 | nuovo"}));
  // A log made after the journal opened on none.
  std::filesystem::remove(path);
  ASSERT_TRUE(reader.Open(error));
  EXPECT_EQ(follow(), cJournalReader::Growth::None);
  append("x\r\n");
  EXPECT_EQ(follow(), cJournalReader::Growth::Replaced);
}

TEST(JournalCsv, RowsOfRecordsAndOfLinesThatAreNone) {
  const struct {
    std::string line, row;
  } cases[] = {
      {"01/03/2026 10:20:30 | start PV6", "01/03/2026;10:20:30;start PV6\r\n"},
      {"01/03/2026 10:20:30 | a;b \"c\"", "01/03/2026;10:20:30;\"a;b \"\"c\"\"\"\r\n"},
      {"01/03/2026 10:20:30 | Citt\xE0", "01/03/2026;10:20:30;Città\r\n"},
      {"01/03/2026 10:20:30 | \x01\x7F\x9F\xA0", "01/03/2026;10:20:30;???\xC2\xA0\r\n"},
      {"01/03/2026 10:20:30 | ", "01/03/2026;10:20:30;\r\n"},
      {"01/03/2026 10:20:30 |x", ";;01/03/2026 10:20:30 |x\r\n"},
      {"01/03/2026 1x:20:30 | x", ";;01/03/2026 1x:20:30 | x\r\n"},
      {"junk\tline", ";;junk?line\r\n"},
  };
  // Fields are split by ';' and rows end in CR LF. A text with ';' or '"' is quoted with its
  // quotes doubled. Control bytes turn into '?', and bytes from 0xA0 up into two-byte UTF-8. A
  // line that is not "date time | text" goes whole into the third column.
  for (const auto& c : cases) EXPECT_EQ(journalcsv::Row(c.line), c.row) << c.line;
}

// The export read back by a CSV reader of its own: every listed line is a
// row, in the order listed, with its date, time and text.
TEST(JournalCsv, ExportReadsBackAsTheListedLines) {
  TempDir dir;
  const std::string log = Record("01/03/2026", "uno; con \"virgolette\"") + "spazzatura\r\n" +
                          Record("02/03/2026", "due") + Record("03/03/2026", "tre");
  dir.Write("pv6.log", log);
  cJournalReader reader(dir / "pv6.log");
  std::string error;
  ASSERT_TRUE(reader.Open(error));
  // The range ending 2 March keeps "due" and "uno"; the undated "spazzatura" line and "tre" drop
  // out.
  const std::vector<JournalLine> all = ReadAll(reader, 1 << 20, cJournalFilter(0, 20260302, ""));
  const std::deque<JournalLine> listed(all.begin(), all.end());
  ASSERT_TRUE(journalcsv::Export(reader, listed, dir / "giornale.csv", error)) << error;

  const std::string csv = dir.Read("giornale.csv");
  // The file must begin with the three-byte UTF-8 byte order mark; parsing starts after it.
  ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row(1);
  bool quoted = false;
  // This reader follows the export's own rules: a doubled quote inside quotes is one quote, ';'
  // starts a field and CR LF ends a row. A bare CR or LF stays in the field.
  for (size_t i = 3; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted) {
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"')
        row.back() += '"', ++i;
      else if (c == '"')
        quoted = false;
      else
        row.back() += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ';') {
      row.emplace_back();
    } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
      rows.push_back(row);
      row.assign(1, "");
      ++i;
    } else {
      row.back() += c;
    }
  }
  // After the last CR LF the row is reset to one empty field, so anything else here means text
  // after the final line end.
  EXPECT_EQ(row, std::vector<std::string>(1)) << "the file ends with a line end";
  // A header row first, then the lines in the order listed, newest first.
  const std::vector<std::vector<std::string>> expected = {
      {"Data", "Ora", "Evento"},
      {"02/03/2026", "10:20:30", "due"},
      {"01/03/2026", "10:20:30", "uno; con \"virgolette\""},
  };
  EXPECT_EQ(rows, expected);

  // A folder that is not there: said with the file and the reason.
  EXPECT_FALSE(journalcsv::Export(reader, listed, dir / "no/giornale.csv", error));
  // The expected phrase is the system's reason for a missing folder, carried into the error text.
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}
