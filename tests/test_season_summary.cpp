// The season summary over the lot archive's bytes, and its CSV.
#include <gtest/gtest.h>

#include "SeasonSummary.h"
#include "pv6arc.h"

namespace {

// Builds one lot with its time fixed at "08:00". The declared weight defaults to "10", and bench
// and selection waste default to "0". Class weights fill TotC from index 0 in the order given, so
// {"0", "2000", "4000"} sets the first three classes. Classes not given keep rcBolla's default,
// and more entries than TotC holds must not be passed.
rcBolla Lot(const std::string& program, const std::string& date, const std::string& code,
            const std::string& name, std::vector<std::string> classes, const std::string& declared = "10",
            const std::string& bench = "0", const std::string& selection = "0") {
  rcBolla lot;
  lot.NProgramma = program;
  lot.DataBolla = date;
  lot.TimeBolla = "08:00";
  lot.TotalePart = declared;
  lot.CodProd = code;
  lot.NomeProd = name;
  for (size_t k = 0; k < classes.size(); ++k) lot.TotC[k] = classes[k];
  lot.Pesato = bench;
  lot.NonPesato = selection;
  return lot;
}

// Concatenates the records in the order given, giving the byte image that SummariseSeason reads.
// An empty list gives an empty string.
std::string Archive(const std::vector<rcBolla>& lots) {
  std::string bytes;
  for (const rcBolla& lot : lots) bytes += cLotArchive::BuildRecord(lot);
  return bytes;
}

// A record as the archive has it, with text where numbers belong (a record
// written by something else, or damaged): the field at its place.
std::string WithField(std::string record, const LotField& f, const std::string& text) {
  // Pads the text with a field's width of blanks, then cuts it to the width. The record therefore
  // keeps its length and every other field stays at its offset. For example, "-" becomes "-"
  // followed by width-1 blanks.
  record.replace(f.at, f.width, (text + std::string(f.width, ' ')).substr(0, f.width));
  return record;
}

}  // namespace

// Stored "dd-mm-yy" becomes the number yyyymmdd. Years 80 to 99 read as 19xx and 00 to 79 as 20xx,
// so "01-01-79" is 20790101. Impossible days (29-02 in 2026, 31-04, day 00, month 13) are
// rejected, as are unpadded digits, other separators, blanks and a four-digit year.
TEST(SeasonSummary, LotDayReadsOnlyDaysOfTheCalendar) {
  struct Case {
    const char* stored;
    std::optional<int> day;
  };
  const Case cases[] = {
      {"13-12-26", 20261213},     {"29-02-24", 20240229},       {"31-12-99", 19991231},
      {"01-01-80", 19800101},     {"01-01-79", 20790101},       {"29-02-26", std::nullopt},
      {"31-04-26", std::nullopt}, {"00-01-26", std::nullopt},   {"01-13-26", std::nullopt},
      {"1-1-26  ", std::nullopt}, {"13/12/26", std::nullopt},   {"        ", std::nullopt},
      {"ab-cd-ef", std::nullopt}, {"13-12-2026", std::nullopt},
  };
  for (const Case& k : cases) EXPECT_EQ(LotDay(k.stored), k.day) << k.stored;
}

TEST(SeasonSummary, LotsOfTheRangeSummedPerGrowerAndPerProgram) {
  // The range is 1 to 30 September 2026, so the lots of 31-08 and 01-10 count only in outside.
  const std::string bytes = Archive({
      Lot(" 1", "01-09-26", "R12", "ROSSI MARIO", {"3000", "1000"}, "5", "200", "500"),
      Lot(" 2", "15-09-26", "V07", "VERDI ANNA", {"0", "2000", "4000"}, "7"),
      Lot(" 1", "30-09-26", "R12", "ROSSI MARIO", {"1000"}, "", "0", "   "),  // blanks read 0
      Lot(" 1", "31-08-26", "R12", "ROSSI MARIO", {"9999"}),                  // the day before the range
      Lot(" 1", "01-10-26", "V07", "VERDI ANNA", {"9999"}),                   // the day after
  });
  const SeasonSummary s = SummariseSeason(bytes, DayNumber(2026, 9, 1), DayNumber(2026, 9, 30));
  EXPECT_EQ(s.outside, 2);
  EXPECT_EQ(s.badDates, 0);
  EXPECT_EQ(s.badTotals, 0);
  EXPECT_EQ(s.Note(), "");
  ASSERT_EQ(s.growers.size(), 2u);
  // ROSSI adds two lots. The declared weights are 5 plus blank, read as 0. Class 1 is 3000 + 1000
  // = 4000. Graded is the sum of the classes, 5000. The waste comes from the first lot alone.
  SeasonRow rossi;
  rossi.code = "R12";
  rossi.name = "ROSSI MARIO";
  rossi.lots = 2;
  rossi.declaredKg = 5;
  rossi.graded = 5000;
  rossi.classes[0] = 4000;
  rossi.classes[1] = 1000;
  rossi.wasteBench = 200;
  rossi.wasteSelection = 500;
  EXPECT_EQ(s.growers[0], rossi);
  EXPECT_EQ(s.growers[1].code, "V07");
  EXPECT_EQ(s.growers[1].graded, 6000);
  ASSERT_EQ(s.programs.size(), 2u);
  // Program " 1" is shown as code "01".
  EXPECT_EQ(s.programs[0].code, "01");
  EXPECT_EQ(s.programs[0].lots, 2);
  EXPECT_EQ(s.programs[0].graded, 5000);
  EXPECT_EQ(s.programs[1].code, "02");
  EXPECT_EQ(s.programs[1].classes[2], 4000);
  // VERDI's classes sum to 6000, so graded is 5000 + 6000 = 11000, and declared is 5 + 7 = 12.
  EXPECT_EQ(s.total.lots, 3);
  EXPECT_EQ(s.total.declaredKg, 12);
  EXPECT_EQ(s.total.graded, 11000);
}

TEST(SeasonSummary, BadDatesAndWeightsThatAreNoNumbersAreSkippedAndSaid) {
  const std::string good = cLotArchive::BuildRecord(Lot(" 1", "10-09-26", "R12", "ROSSI", {"1000"}));
  // Two dates that are not calendar days count in badDates. A class "12x4", a lone "-" and a
  // decimal "1.5" count in badTotals. The 40-byte tail counts in neither.
  const std::string bytes =
      good + WithField(good, kLotFields[kLotDate], "31-02-26") +
      WithField(good, kLotFields[kLotDate], "xx-09-26") + WithField(good, LotClassField(3), "12x4") +
      WithField(good, kLotFields[kLotNonPesato], "-") + WithField(good, kLotFields[kLotDeclared], "1.5") +
      good.substr(0, 40);  // a torn tail: no lot at all
  // The whole of 2026 is the range, so no lot is skipped for its day.
  const SeasonSummary s = SummariseSeason(bytes, DayNumber(2026, 1, 1), DayNumber(2026, 12, 31));
  EXPECT_EQ(s.total.lots, 1);
  EXPECT_EQ(s.total.graded, 1000);
  EXPECT_EQ(s.badDates, 2);
  EXPECT_EQ(s.badTotals, 3);
  EXPECT_EQ(s.Note(), "Non conteggiate: 2 bolle con la data non leggibile e 3 bolle con pesi non numerici.");
}

TEST(SeasonSummary, TheCsvHasARowPerGrowerPerProgramAndTheTotalInKilograms) {
  // The lot's code holds the separator, and its name holds quotes plus a control byte set directly
  // on NomeProd.
  rcBolla odd = Lot(" 3", "02-09-26", "X;1", "NOME \"STRANO\"", {"1234567", "5"}, "12", "7", "1");
  odd.NomeProd = "NOME \"STRANO\"\x01";
  const std::string bytes = Archive({odd, Lot(" 3", "03-09-26", "A01", "ANNA", {"500"})});
  const SeasonSummary s = SummariseSeason(bytes, DayNumber(2026, 9, 1), DayNumber(2026, 9, 30));
  const std::string zeros = ";0,000;0,000;0,000;0,000;0,000;0,000;0,000;0,000;0,000;0,000";
  // The CSV starts with a UTF-8 BOM, and its lines end in CRLF. Fields holding ";" or '"' are
  // quoted, with inner quotes doubled, and the control byte shows as "?". Weights print with three
  // decimals and a comma: 1234567 becomes "1234,567" and 5 becomes "0,005". Declared weight is
  // already in kilograms, so "12" becomes "12,000". The program row's name is empty here.
  const std::string expected =
      "\xEF\xBB\xBF" + seasoncsv::Header() + "\r\n" + "Produttore;A01;ANNA;1;10,000;0,500;0,500;0,000" +
      zeros + ";0,000;0,000\r\n" +
      "Produttore;\"X;1\";\"NOME \"\"STRANO\"\"?\";1;12,000;1234,572;1234,567;0,005" + zeros +
      ";0,007;0,001\r\n" + "Programma;03;;2;22,000;1235,072;1235,067;0,005" + zeros + ";0,007;0,001\r\n" +
      "Totale;;Totale;2;22,000;1235,072;1235,067;0,005" + zeros + ";0,007;0,001\r\n";
  EXPECT_EQ(seasoncsv::Text(s), expected);
  EXPECT_EQ(seasoncsv::Header().substr(0, 40), "Riga;Codice;Nome;Bolle;Peso dichiarato (");
}
