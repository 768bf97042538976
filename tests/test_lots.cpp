// The lot archive "bolle.dat" and the lot in progress "pv6.tmp": records
// byte for byte, the weight rule, the list, in-place writes, deletes through
// the work copy, and what damaged or odd files give.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "TempDir.h"
#include "pv6arc.h"

namespace {

// Every field is set, and the weights are chosen to hit each branch of the weight rule: "12.5" has
// a decimal mark, "12500" has none, "1.2.3" has two, "" is blank, "0.5015" needs rounding and
// "3,25" uses a comma. kSampleRecord below is what BuildRecord must make of it.
rcBolla Sample() {
  rcBolla lot;
  lot.NProgramma = "7";
  lot.DataBolla = "13-12-26";
  lot.TimeBolla = "04:05";
  lot.TotalePart = "1500";
  lot.Numero = "A123";
  lot.CodProd = "G7";
  lot.NomeProd = "Rossi Mario";
  lot.Note = "consegna mattino";
  lot.TotC = {"12.5", "12500", "1.2.3", "", "0.5015", "3,25", "600", "7", "80", "9", "10", "11"};
  lot.Pesato = "2.0";
  lot.NonPesato = "40";
  return lot;
}

// The record of Sample(), field by field.
const std::string kSampleRecord = std::string(" 7")      // NProgramma
                                  + "13-12-26"            // DataBolla
                                  + "04:05"               // TimeBolla
                                  + "    1500"            // TotalePart
                                  + "A123  "              // Numero
                                  + "G7  "                // CodProd
                                  + "Rossi Mario         "  // NomeProd
                                  + "consegna mattino              "  // Note
                                  + "   12500" + "   12500" + "       0" + "        " + "     502" + "    3250" +
                                  "     600" + "       7" + "      80" + "       9" + "      10" + "      11" +
                                  "    2000"  // Pesato
                                  + "      40";  // NonPesato

// These lots differ only in NomeProd, the 20 bytes at offset 33 of a record and the last 20
// characters of a list line. A record in the wrong place therefore shows up as a wrong name.
rcBolla Named(const std::string& name) {
  rcBolla lot = Sample();
  lot.NomeProd = name;
  return lot;
}

// Each test gets its own archive in a fresh TempDir. dir must stay declared before archive,
// because members are built in declaration order and archive is constructed from dir.path.
struct Archive {
  TempDir dir;
  cLotArchive archive{dir.path};
  std::string error;

  // The list is reloaded first so that Count() matches the file; writing at Count() + 1 then
  // appends. A failing ASSERT here leaves only Add, not the calling test.
  void Add(const rcBolla& lot) {
    ASSERT_TRUE(archive.LoadLotList(error)) << error;
    ASSERT_TRUE(archive.WriteLot(archive.Count() + 1, lot, error)) << error;
  }
  // This uses EXPECT rather than ASSERT because gtest's fatal assertions need a function returning
  // void.
  std::vector<std::string> Lines() {
    EXPECT_TRUE(archive.LoadLotList(error)) << error;
    return archive.Lines();
  }
  // On failure the default-constructed lot is returned, and the message names the lot number.
  rcBolla Read(int n) {
    rcBolla lot;
    EXPECT_TRUE(archive.ReadLot(n, lot, error)) << n << ": " << error;
    return lot;
  }
};

std::string Record(const rcBolla& lot) { return cLotArchive::BuildRecord(lot); }

}  // namespace

// ------------------------------------------------------------ the record

TEST(LotRecord, IsByteExact) {
  // The expected string is checked first: 2+8+5+8+6+4+20+30 = 83 bytes of texts plus 14 weights of
  // 8 bytes make 195, which must equal kLotRecordSize.
  ASSERT_EQ(kSampleRecord.size(), kLotRecordSize);
  EXPECT_EQ(Record(Sample()), kSampleRecord);
}

TEST(LotRecord, WeightsWithADecimalMarkAreKilogramsStoredAsWholeGrams) {
  // A decimal mark (point or comma) means kilograms, stored as grams: "12.5" gives 12500, ".25"
  // gives 250, and "0.5015" and "0.5025" both give 502. Two marks, or a letter together with a
  // mark, give 0. Without a mark the text stays as it is, right-aligned and cut to 8, so
  // "123456789" keeps "12345678". A blank stays eight spaces, and surrounding spaces are ignored.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"12.5", "   12500"},     {"12500", "   12500"},  {"1.2.3", "       0"}, {"abc.", "       0"},
      {"12a.5", "       0"},    {"0.5015", "     502"}, {"0.5025", "     502"}, {"3,25", "    3250"},
      {".25", "     250"},      {"", "        "},        {"  12.5 ", "   12500"}, {"99999.999", "99999999"},
      {"123456789", "12345678"},  // no decimal mark: as it is, cut to the field
      {"abc", "     abc"},        // no decimal mark: as it is
  };
  // Each text goes into TotC[4], Pesato and NonPesato at once, so all three kinds of weight are
  // held to the same rule.
  for (const auto& [text, stored] : cases) {
    rcBolla lot;
    lot.TotC[4] = text;
    lot.Pesato = text;
    lot.NonPesato = text;
    const std::string r = Record(lot);
    ASSERT_EQ(r.size(), kLotRecordSize) << text;
    // TotC[4] starts at 83 + 8 * 4 = 115. Pesato and NonPesato follow the twelve class totals, at
    // 179 and 187.
    EXPECT_EQ(r.substr(83 + 8 * 4, 8), stored) << text;
    EXPECT_EQ(r.substr(179, 8), stored) << text;
    EXPECT_EQ(r.substr(187, 8), stored) << text;
  }
}

TEST(LotRecord, TextsAreCutToTheirFieldInLatin1Bytes) {
  struct Case {
    const char* what;
    rcBolla lot;
    size_t pos, width;
    std::string stored;
  };
  // Each case starts from a default lot so that only the one field set matters; pos and width give
  // that field's place in the record.
  auto with = [](auto set) {
    rcBolla lot;
    set(lot);
    return lot;
  };
  // Limits count stored bytes. The UTF-8 "à" of "Società" becomes the single byte 0xE0, so 21
  // characters still keep 20 bytes. The euro sign has no Latin-1 byte and becomes "?". CR and LF
  // are dropped from notes before cutting. NProgramma is trimmed, right-aligned in 2 and keeps its
  // first two characters ("123" gives "12"). TotalePart is right-aligned text, not a weight.
  const Case cases[] = {
      {"21-letter name keeps 20", with([](rcBolla& l) { l.NomeProd = "Azienda Agricola Ross"; }),
       33, 20, "Azienda Agricola Ros"},
      {"25-letter name keeps 20", with([](rcBolla& l) { l.NomeProd = "Cooperativa Frutticoltori"; }), 33, 20,
       "Cooperativa Fruttico"},
      {"notes on two lines joined", with([](rcBolla& l) { l.Note = "prima riga\r\nseconda riga"; }), 53, 30,
       "prima rigaseconda riga        "},
      {"notes with a bare line feed", with([](rcBolla& l) { l.Note = "a\nb\n"; }), 53, 30,
       "ab                            "},
      {"accented letter is one byte", with([](rcBolla& l) { l.NomeProd = "Società Agricola Bell"; }), 33, 20,
       "Societ\xE0 Agricola Bel"},
      {"no Latin-1 byte: ?", with([](rcBolla& l) { l.Numero = "12\xE2\x82\xAC"; }), 23, 6, "12?   "},
      {"program right-aligned", with([](rcBolla& l) { l.NProgramma = "5"; }), 0, 2, " 5"},
      {"program with its padding", with([](rcBolla& l) { l.NProgramma = "   5"; }), 0, 2, " 5"},
      {"program too wide is cut", with([](rcBolla& l) { l.NProgramma = "123"; }), 0, 2, "12"},
      {"long code is cut", with([](rcBolla& l) { l.CodProd = "ABCDEF"; }), 29, 4, "ABCD"},
      {"lot total right-aligned", with([](rcBolla& l) { l.TotalePart = "12.5"; }), 15, 8, "    12.5"},
  };
  for (const auto& c : cases) {
    const std::string r = Record(c.lot);
    ASSERT_EQ(r.size(), kLotRecordSize) << c.what;
    EXPECT_EQ(r.substr(c.pos, c.width), c.stored) << c.what;
  }
}

TEST(LotRecord, ReadingGivesTheStoredTextsAndRewritingAnUntouchedLotChangesNoByte) {
  // ParseRecord keeps each field's stored padding: " 7", a name padded to 20, and blank weights as
  // eight spaces. That is why BuildRecord of a parsed record gives the same 195 bytes back.
  const rcBolla read = cLotArchive::ParseRecord(kSampleRecord);
  EXPECT_EQ(read.NProgramma, " 7");
  EXPECT_EQ(read.NomeProd, "Rossi Mario         ");
  EXPECT_EQ(read.TotC[0], "   12500");
  EXPECT_EQ(read.TotC[3], "        ");
  EXPECT_EQ(read.Pesato, "    2000");
  EXPECT_EQ(Record(read), kSampleRecord);

  // High bytes come back as their Latin-1 characters and go back as the
  // same bytes; letters in a weight with no decimal mark are kept.
  std::string odd = kSampleRecord;
  // The name holds high bytes, among them 0xFF, 0xA0 and 0xB0. The round trip at the end shows
  // that each becomes one UTF-8 character and goes back to its own byte.
  odd.replace(33, 20, "Societ\xE0 \xC8 \xFF\xA0\xB0       ");
  // A weight with a letter but no decimal mark is not converted, so its text comes back unchanged.
  odd.replace(83, 8, "  12a 5 ");
  const rcBolla oddLot = cLotArchive::ParseRecord(odd);
  // 0xE0 comes back as the two UTF-8 bytes C3 A0, so the first 7 stored bytes take 8 bytes of
  // text.
  EXPECT_EQ(oddLot.NomeProd.substr(0, 8), "Societ\xC3\xA0");
  EXPECT_EQ(oddLot.TotC[0], "  12a 5 ");
  EXPECT_EQ(Record(oddLot), odd);
}

// ------------------------------------------------------------ the archive

TEST(LotArchive, WritesReadsAndListsByNumber) {
  Archive a;
  a.Add(Named("Rossi"));
  a.Add(Named("Bianchi"));
  EXPECT_EQ(a.dir.Read("bolle.dat"), Record(Named("Rossi")) + Record(Named("Bianchi")));
  // A list line holds the lot number 4 wide, then date, time, NProgramma, Numero, CodProd and
  // NomeProd in their stored widths, one space between each: 55 characters in all.
  EXPECT_EQ(a.Lines(), (std::vector<std::string>{"   1 13-12-26 04:05  7 A123   G7   Rossi               ",
                                                  "   2 13-12-26 04:05  7 A123   G7   Bianchi             "}));
  EXPECT_EQ(a.archive.Count(), 2);
  // ReadLot gives the parsed record with its padded texts, not the lot that was written.
  EXPECT_EQ(a.Read(2), cLotArchive::ParseRecord(Record(Named("Bianchi"))));
  // ListLine builds the same line straight from a lot, without reading the file.
  EXPECT_EQ(cLotArchive::ListLine(2, Named("Bianchi")), a.Lines()[1]);

  // Beyond the end appends: lot 99 of 2 becomes lot 3.
  ASSERT_TRUE(a.archive.WriteLot(99, Named("Verdi"), a.error)) << a.error;
  // A number past the end leaves no gap: the record goes right after the last one.
  EXPECT_EQ(a.dir.Read("bolle.dat"), Record(Named("Rossi")) + Record(Named("Bianchi")) + Record(Named("Verdi")));

  // No record n: false, the lot given is left as it was.
  rcBolla untouched = Named("kept");
  // 0 and -1 are below the first lot; 4 is one past the last of 3.
  for (int n : {0, -1, 4, 1000}) {
    EXPECT_FALSE(a.archive.ReadLot(n, untouched, a.error)) << n;
    EXPECT_FALSE(a.error.empty()) << n;
  }
  EXPECT_EQ(untouched, Named("kept"));
  // Writing to lot 0 fails rather than appending, so the list still holds 3 lines.
  EXPECT_FALSE(a.archive.WriteLot(0, Named("x"), a.error));
  EXPECT_EQ(a.Lines().size(), 3u);
}

TEST(LotArchive, TheListInOneBlockHoldsTheSameLinesAndOneHandedOutStaysAsItWas) {
  Archive a;
  a.Add(Named("Rossi"));
  // The name has a two-byte UTF-8 letter, so list lines are padded by characters: 7 characters
  // plus 13 spaces.
  a.Add(Named("Societ\xC3\xA0"));
  ASSERT_TRUE(a.archive.LoadLotList(a.error)) << a.error;
  // List() hands out a shared block of lines; ToVector() must match Lines() line for line.
  const auto shown = a.archive.List();
  ASSERT_EQ(shown->size(), 2u);
  EXPECT_EQ((*shown)[0], a.archive.Lines()[0]);
  EXPECT_EQ((*shown)[1], a.archive.Lines()[1]);
  EXPECT_EQ(shown->ToVector(), a.archive.Lines());

  // Deleting lot 1 renumbers the second lot as 1 in the reloaded list.
  ASSERT_TRUE(a.archive.DeleteLot(1, a.error)) << a.error;
  ASSERT_TRUE(a.archive.LoadLotList(a.error)) << a.error;
  EXPECT_EQ(a.archive.Count(), 1);
  EXPECT_EQ(a.archive.Lines()[0].substr(0, 4), "   1");
  EXPECT_EQ(a.archive.Lines()[0].substr(35), "Societ\xC3\xA0             ");
  EXPECT_EQ(shown->size(), 2u);  // what the picker was given is not changed under it
  EXPECT_EQ((*shown)[1].substr(0, 4), "   2");
}

TEST(LotArchive, ARecordWrittenInPlaceTouchesNoOtherByte) {
  Archive a;
  // Neighbours with bytes no write of ours would make.
  std::string before(3 * kLotRecordSize, '\0');
  // Neighbouring records are filled with bytes 0x80 to 0xF7, so any byte written outside record 2
  // shows up in the whole-file comparison.
  for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<char>(0x80 + i % 120);
  a.dir.Write("bolle.dat", before);
  ASSERT_TRUE(a.archive.WriteLot(2, Sample(), a.error)) << a.error;
  std::string expected = before;
  // Lot 2 spans kLotRecordSize up to 2 * kLotRecordSize, and only that span is expected to change.
  expected.replace(kLotRecordSize, kLotRecordSize, kSampleRecord);
  EXPECT_EQ(a.dir.Read("bolle.dat"), expected);
}

TEST(LotArchive, ListLinesShowStoredBytesOneCharacterEach) {
  Archive a;
  std::string r = kSampleRecord;
  // Control bytes (0x01, 0x85, 0x7F, tab, CR, LF) each become one "?" in the list. Latin-1 letters
  // such as 0xE0 and 0xFF become their UTF-8 characters.
  r.replace(33, 20, "Societ\xE0 \x01\x85\x7F\xFF\tX\r\n    ");  // Latin-1 letters and control bytes
  // The literal is split so that "12" is not read into the hex escape \xB0.
  r.replace(23, 6, "N\xB0" "12  ");
  r.replace(0, 2, "\0\0", 2);
  a.dir.Write("bolle.dat", r);
  const auto lines = a.Lines();
  ASSERT_EQ(lines.size(), 1u);
  // The literal is split for the same reason. Each stored byte is one character, so the line keeps
  // its 55-character layout.
  EXPECT_EQ(lines[0], "   1 13-12-26 04:05 ?? N\xC2\xB0" "12   G7   Societ\xC3\xA0 ???\xC3\xBF?X??    ");
  // ListLine on the parsed record gives the same line as the list.
  EXPECT_EQ(cLotArchive::ListLine(1, cLotArchive::ParseRecord(r)), lines[0]);
  // Lot numbers above 9999 are written whole.
  EXPECT_EQ(cLotArchive::ListLine(12345, Sample()).substr(0, 6), "12345 ");
}

// With 10001 records, 9999 is the last number that fits in 4 characters. 10000 and 10001 are
// written whole and push the rest of the line one place to the right.
TEST(LotArchive, LotsAboveTheFourDigitsAreListedWithTheirWholeNumber) {
  Archive a;
  std::string bytes;
  // Lot 10000 also has a UTF-8 name, to check padding by characters on a widened line.
  for (int n = 1; n <= 10001; ++n) bytes += Record(Named(n == 10000 ? "Societ\xC3\xA0" : "P" + std::to_string(n)));
  a.dir.Write("bolle.dat", bytes);
  const auto lines = a.Lines();
  ASSERT_EQ(lines.size(), 10001u);
  EXPECT_EQ(lines[9998], "9999 13-12-26 04:05  7 A123   G7   P9999               ");
  EXPECT_EQ(lines[9999], "10000 13-12-26 04:05  7 A123   G7   Societ\xC3\xA0             ");
  EXPECT_EQ(lines[10000], "10001 13-12-26 04:05  7 A123   G7   P10001              ");
}

TEST(LotArchive, AShortTailIsNotListedNorReadAndTheNextAppendWritesOverIt) {
  Archive a;
  // This tail of 100 bytes is shorter than one record and follows two whole records.
  const std::string tail = Record(Named("cut off")).substr(0, 100);
  a.dir.Write("bolle.dat", Record(Named("Rossi")) + Record(Named("Bianchi")) + tail);
  // Listing counts only whole records and leaves the tail in the file.
  EXPECT_EQ(a.Lines().size(), 2u);
  // Reading never writes.
  EXPECT_EQ(a.dir.Read("bolle.dat").size(), 2 * kLotRecordSize + 100);
  rcBolla lot = Named("kept");
  // Lot 3 would be the partial record, so reading it fails and leaves the lot given as it was.
  EXPECT_FALSE(a.archive.ReadLot(3, lot, a.error));
  EXPECT_EQ(lot, Named("kept"));

  // Any number beyond the last whole record writes at its end.
  ASSERT_TRUE(a.archive.WriteLot(1000, Named("Verdi"), a.error)) << a.error;
  // Lot 1000 is written at 2 * kLotRecordSize. Its 195 bytes cover the 100-byte tail, leaving
  // exactly three records.
  EXPECT_EQ(a.dir.Read("bolle.dat"), Record(Named("Rossi")) + Record(Named("Bianchi")) + Record(Named("Verdi")));
  EXPECT_EQ(a.Lines().size(), 3u);
  EXPECT_EQ(a.Read(3), cLotArchive::ParseRecord(Record(Named("Verdi"))));
}

TEST(LotArchive, AnArchiveSpeltInAnotherCaseIsTheSameArchive) {
  Archive a;
  // Only "Bolle.dat" exists. Listing, reading, writing and deleting all use it, and none of them
  // creates a "bolle.dat" beside it.
  a.dir.Write("Bolle.dat", Record(Named("Rossi")) + Record(Named("Bianchi")));
  ASSERT_EQ(a.Lines().size(), 2u);
  EXPECT_EQ(a.Read(2).NomeProd, "Bianchi             ");
  ASSERT_TRUE(a.archive.WriteLot(3, Named("Verdi"), a.error)) << a.error;
  ASSERT_TRUE(a.archive.DeleteLot(1, a.error)) << a.error;
  EXPECT_FALSE(a.dir.Exists("bolle.dat"));
  EXPECT_EQ(a.dir.Read("Bolle.dat"), Record(Named("Bianchi")) + Record(Named("Verdi")));
  // Path() gives the spelling found on disk.
  EXPECT_EQ(a.archive.Path(), a.dir / "Bolle.dat");
}

TEST(LotArchive, AMissingArchiveIsCreatedEmptyByTheList) {
  Archive a;
  // Listing a missing archive creates it as an empty file; reading and deleting lot 1 still fail.
  EXPECT_TRUE(a.Lines().empty());
  EXPECT_TRUE(a.dir.Exists("bolle.dat"));
  EXPECT_EQ(a.dir.Read("bolle.dat"), "");
  rcBolla lot = Named("kept");
  EXPECT_FALSE(a.archive.ReadLot(1, lot, a.error));
  EXPECT_FALSE(a.archive.DeleteLot(1, a.error));
  EXPECT_EQ(lot, Named("kept"));
}

TEST(LotArchive, DeletingRenumbersTheLaterLots) {
  const std::vector<std::string> names = {"Rossi", "Bianchi", "Verdi"};
  struct Case {
    int n;
    std::vector<std::string> left;
  };
  // Numbers 0 and 4 name no lot, so DeleteLot returns false and the file must stay the same byte
  // for byte.
  const Case cases[] = {
      {1, {"Bianchi", "Verdi"}}, {2, {"Rossi", "Verdi"}}, {3, {"Rossi", "Bianchi"}},
      {0, {"Rossi", "Bianchi", "Verdi"}}, {4, {"Rossi", "Bianchi", "Verdi"}},  // no such lot: nothing changes
  };
  for (const auto& c : cases) {
    Archive a;
    for (const auto& name : names) a.Add(Named(name));
    const bool exists = c.n >= 1 && c.n <= 3;
    EXPECT_EQ(a.archive.DeleteLot(c.n, a.error), exists) << c.n;
    std::string expected;
    for (const auto& name : c.left) expected += Record(Named(name));
    EXPECT_EQ(a.dir.Read("bolle.dat"), expected) << c.n;
    // The work copy "Bolle.new" is gone after a delete, and after a refused one too.
    EXPECT_FALSE(a.dir.Exists("Bolle.new")) << c.n;
    const auto lines = a.Lines();
    ASSERT_EQ(lines.size(), c.left.size()) << c.n;
    EXPECT_EQ(lines[0].substr(0, 4), "   1");
    // The last line's number equals the count of lots left, so the later lots moved down by one.
    EXPECT_EQ(lines.back(), cLotArchive::ListLine(static_cast<int>(c.left.size()), Named(c.left.back()))) << c.n;
  }
}

TEST(LotArchive, DeletingTheOnlyLotLeavesAnEmptyArchive) {
  Archive a;
  a.Add(Sample());
  // After the only lot is deleted the archive is an empty file, and the next Add writes lot 1 at
  // offset 0.
  ASSERT_TRUE(a.archive.DeleteLot(1, a.error)) << a.error;
  // Replaced by an empty file, never removed: there is no moment without
  // an archive.
  EXPECT_TRUE(a.dir.Exists("bolle.dat"));
  EXPECT_EQ(a.dir.Read("bolle.dat"), "");
  EXPECT_FALSE(a.dir.Exists("Bolle.new"));
  EXPECT_TRUE(a.Lines().empty());
  a.Add(Named("Verdi"));
  EXPECT_EQ(a.dir.Read("bolle.dat"), Record(Named("Verdi")));
}

TEST(LotArchive, ADeleteDropsAShortTailWithTheLot) {
  Archive a;
  a.dir.Write("bolle.dat", Record(Named("Rossi")) + Record(Named("Bianchi")) + "partial");
  ASSERT_TRUE(a.archive.DeleteLot(1, a.error)) << a.error;
  // Only whole records are written back: Bianchi moves to lot 1 and the 7 stray bytes are gone.
  EXPECT_EQ(a.dir.Read("bolle.dat"), Record(Named("Bianchi")));
}

TEST(LotArchive, AFailedWriteLeavesTheArchiveAsItWas) {
  const std::string stored = Record(Named("Rossi")) + Record(Named("Bianchi"));
  {
    // The work copy cannot be created.
    Archive a;
    a.dir.Write("bolle.dat", stored);
    // A directory with the work copy's name stops the copy from being created. The error names it,
    // and the archive keeps its bytes.
    std::filesystem::create_directory(a.dir / "Bolle.new");
    EXPECT_FALSE(a.archive.DeleteLot(1, a.error));
    EXPECT_NE(a.error.find("Bolle.new"), std::string::npos) << a.error;
    EXPECT_EQ(a.dir.Read("bolle.dat"), stored);
  }
  {
    // The archive is not a file.
    Archive a;
    // With a directory in place of the archive, every call fails and the directory stays.
    std::filesystem::create_directory(a.dir / "bolle.dat");
    EXPECT_FALSE(a.archive.WriteLot(1, Sample(), a.error));
    EXPECT_FALSE(a.error.empty());
    EXPECT_FALSE(a.archive.LoadLotList(a.error));
    EXPECT_FALSE(a.archive.DeleteLot(1, a.error));
    EXPECT_TRUE(std::filesystem::is_directory(a.dir / "bolle.dat"));
  }
  {
    // The folder is not there.
    TempDir dir;
    // In a folder that does not exist, the calls fail and the folder is not created.
    cLotArchive archive(dir / "missing");
    std::string error;
    EXPECT_FALSE(archive.WriteLot(1, Sample(), error));
    EXPECT_FALSE(archive.LoadLotList(error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  }
}

// ------------------------------------------------------ the lot in progress

namespace {

TemporaryLot SampleTemporary() {
  // The lot in progress holds the archive fields plus the lot it resumes and the program number.
  // Here the 25-letter name is kept whole, not cut to the 20 bytes of a record, and the note's CR
  // LF is dropped when saved.
  TemporaryLot t;
  t.lot = Sample();
  t.lot.NomeProd = "Cooperativa Frutticoltori";  // 25 letters: a text as it is
  t.lot.Note = "consegna\r\nmattino";
  t.resumedLot = 3;
  t.program = 7;
  return t;
}

// The file has 21 lines ending in CR LF. The resumed lot and the program come first, 4 wide.
// CodProd, NomeProd, Numero, Note and TotalePart follow as plain text. Last come NonPesato, Pesato
// and the twelve TotC in the 8-wide weight form of the record ("2.0" becomes "    2000").
// DataBolla, TimeBolla and NProgramma are not in it.
const std::string kSampleTmp =
    "   3\r\n"
    "   7\r\n"
    "G7\r\n"
    "Cooperativa Frutticoltori\r\n"
    "A123\r\n"
    "consegnamattino\r\n"
    "1500\r\n"
    "      40\r\n"
    "    2000\r\n"
    "   12500\r\n   12500\r\n       0\r\n        \r\n     502\r\n    3250\r\n"
    "     600\r\n       7\r\n      80\r\n       9\r\n      10\r\n      11\r\n";

}  // namespace

TEST(CurrentLot, WrittenAtExitAndReadAtStartItComesBackByteForByte) {
  TempDir dir;
  std::string error;
  // Saving goes through "pv6.tmp.work", which must not be left behind.
  ASSERT_TRUE(SaveCurrentLot(dir / "pv6.tmp", SampleTemporary(), error)) << error;
  EXPECT_EQ(dir.Read("pv6.tmp"), kSampleTmp);
  EXPECT_FALSE(dir.Exists("pv6.tmp.work"));

  TemporaryLot read;
  // A field missing from the file keeps whatever the caller had put in it.
  read.lot.DataBolla = "01-01-27";  // not in the file: kept
  ASSERT_TRUE(LoadCurrentLot(dir / "pv6.tmp", read));
  EXPECT_EQ(read.resumedLot, 3);
  EXPECT_EQ(read.program, 7);
  // NProgramma is rebuilt 4 wide from the program line; BuildRecord below trims it to the 2 of a
  // record.
  EXPECT_EQ(read.lot.NProgramma, "   7");
  EXPECT_EQ(read.lot.CodProd, "G7");
  EXPECT_EQ(read.lot.NomeProd, "Cooperativa Frutticoltori");
  EXPECT_EQ(read.lot.Note, "consegnamattino");
  EXPECT_EQ(read.lot.TotalePart, "1500");
  EXPECT_EQ(read.lot.TotC[0], "   12500");
  EXPECT_EQ(read.lot.TotC[4], "     502");
  EXPECT_EQ(read.lot.Pesato, "    2000");
  EXPECT_EQ(read.lot.NonPesato, "      40");
  EXPECT_EQ(read.lot.DataBolla, "01-01-27");

  // Saved again as read: the same bytes; archived: the program fits its field.
  ASSERT_TRUE(SaveCurrentLot(dir / "pv6.tmp", read, error)) << error;
  // Saving what was read gives the same bytes, because the read texts are already in stored form.
  EXPECT_EQ(dir.Read("pv6.tmp"), kSampleTmp);
  EXPECT_EQ(cLotArchive::BuildRecord(read.lot).substr(0, 2), " 7");
}

TEST(CurrentLot, ProgramAndLotNumbersAreWrittenInFourCharacters) {
  // Numbers are right-aligned in 4 but never cut, so 12345 takes 5. A program above 99 is saved as
  // 0.
  const std::vector<std::tuple<int, int, std::string>> cases = {
      {0, 99, "   0\r\n  99\r\n"}, {0, 120, "   0\r\n   0\r\n"}, {12, 100, "  12\r\n   0\r\n"},
      {9999, 1, "9999\r\n   1\r\n"}, {12345, 5, "12345\r\n   5\r\n"},  // a number is never cut
  };
  for (const auto& [resumed, program, start] : cases) {
    TempDir dir;
    TemporaryLot t = SampleTemporary();
    t.resumedLot = resumed;
    t.program = program;
    std::string error;
    ASSERT_TRUE(SaveCurrentLot(dir / "pv6.tmp", t, error)) << error;
    EXPECT_EQ(dir.Read("pv6.tmp").substr(0, start.size()), start) << program;
    TemporaryLot read;
    ASSERT_TRUE(LoadCurrentLot(dir / "pv6.tmp", read));
    EXPECT_EQ(read.resumedLot, resumed);
    // On reading, both 120 and 100 come back as 0.
    EXPECT_EQ(read.program, program > 99 ? 0 : program);
  }
}

TEST(CurrentLot, OddFilesGiveADefinedOutcome) {
  // These are the same 21 lines ended by LF alone; each pass of the loop erases the CR of the next
  // CR LF.
  const std::string lf = [] {
    std::string s = kSampleTmp;
    for (size_t at; (at = s.find("\r\n")) != std::string::npos;) s.erase(at, 1);
    return s;
  }();
  // Turning every LF into CR leaves no line end the reader takes, so the file reads as one line.
  const std::string cr = [&] {
    std::string s = lf;
    std::replace(s.begin(), s.end(), '\n', '\r');
    return s;
  }();
  std::string binary(600, '\0');
  // The fixed seed 7 gives the same 600 bytes on every run.
  std::mt19937 random(7);
  for (auto& c : binary) c = static_cast<char>(random());
  std::string binaryLines;  // 21 short lines of bytes
  // Each of these lines holds a NUL among its 4 bytes. The file still reads, with program 0 since
  // that line is no number.
  for (int i = 0; i < 21; ++i) binaryLines += std::string("\x01\xFF\0\x80", 4) + "\r\n";
  // 198 characters is the longest line accepted. 199 is refused anywhere, even after the 21st
  // line.
  const std::string line198(198, 'x'), line199(199, 'x');
  // Replaces the text of the 0-based line index and keeps its CR LF: 1 is the program, 2 CodProd,
  // 3 NomeProd and 20 the last class total.
  auto replaceLine = [](int index, const std::string& text) {
    std::string s = kSampleTmp;
    size_t from = 0;
    for (int i = 0; i < index; ++i) from = s.find("\r\n", from) + 2;
    return s.replace(from, s.find("\r\n", from) - from, text);
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool read;
    int program;
  };
  // A 199-character last line grows the file by 199 - 8 = 191 bytes, so cutting at
  // kSampleTmp.size() + 189 drops its CR LF: it is too long even with no line end. A program that
  // is no number, or blank, reads as 0.
  const Case cases[] = {
      {"CR LF lines", kSampleTmp, true, 7},
      {"LF-only lines", lf, true, 7},
      {"CR-only lines: one line", cr, false, 0},
      {"empty", "", false, 0},
      {"short: 20 lines", kSampleTmp.substr(0, kSampleTmp.rfind("      11\r\n")), false, 0},
      {"last line without CR LF", kSampleTmp.substr(0, kSampleTmp.size() - 2), true, 7},
      {"lines after the 21st ignored", kSampleTmp + "extra\r\nmore\r\n", true, 7},
      {"a line of 198 characters", replaceLine(3, line198), true, 7},
      {"a line of 199 characters", replaceLine(3, line199), false, 0},
      {"a line of 199 characters after the 21st", kSampleTmp + line199 + "\r\n", false, 0},
      {"a line of 199 characters without CR", replaceLine(20, line199).substr(0, kSampleTmp.size() + 189), false, 0},
      {"program not a number", replaceLine(1, "  7x"), true, 0},
      {"program blank", replaceLine(1, ""), true, 0},
      {"text after a CR inside a line", replaceLine(2, "G7\rjunk"), true, 7},
      {"binary", binary, false, 0},
      {"binary in 21 short lines", binaryLines, true, 0},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("pv6.tmp", c.bytes);
    TemporaryLot read;
    read.lot.NomeProd = "before";
    read.program = -5;
    // read starts with a name and program -5 that no file gives, to show whether anything was
    // taken from a refused file.
    EXPECT_EQ(LoadCurrentLot(dir / "pv6.tmp", read), c.read) << c.what;
    if (c.read) {
      EXPECT_EQ(read.program, c.program) << c.what;
    } else {
      // Nothing is taken from a file that is not read whole.
      EXPECT_EQ(read.lot.NomeProd, "before") << c.what;
      EXPECT_EQ(read.program, -5) << c.what;
    }
    // The file's bytes must be the same after every case.
    EXPECT_EQ(dir.Read("pv6.tmp"), c.bytes) << c.what;  // reading never writes
  }

  TempDir dir;
  // CodProd keeps only "G7"; the text after the lone CR is left out.
  dir.Write("pv6.tmp", replaceLine(2, "G7\rjunk"));
  TemporaryLot read;
  ASSERT_TRUE(LoadCurrentLot(dir / "pv6.tmp", read));
  EXPECT_EQ(read.lot.CodProd, "G7");
  // A Latin-1 byte in the file is read as its UTF-8 character.
  dir.Write("pv6.tmp", replaceLine(3, "Societ\xE0"));
  ASSERT_TRUE(LoadCurrentLot(dir / "pv6.tmp", read));
  EXPECT_EQ(read.lot.NomeProd, "Societ\xC3\xA0");
  EXPECT_FALSE(LoadCurrentLot(dir / "missing.tmp", read));
}

TEST(CurrentLot, EveryLineStaysOneLineThatTheReadingTakes) {
  TempDir dir;
  TemporaryLot t = SampleTemporary();
  // A 300-character name is cut to 198 on save, so the file still reads back.
  t.lot.NomeProd = std::string(300, 'N');
  // The LF inside the code is dropped on save, so Numero stays on its own line.
  t.lot.CodProd = "G\n7";
  std::string error;
  ASSERT_TRUE(SaveCurrentLot(dir / "pv6.tmp", t, error)) << error;
  TemporaryLot read;
  ASSERT_TRUE(LoadCurrentLot(dir / "pv6.tmp", read));
  EXPECT_EQ(read.lot.NomeProd, std::string(198, 'N'));
  EXPECT_EQ(read.lot.CodProd, "G7");
  EXPECT_EQ(read.lot.Numero, "A123");
}

TEST(CurrentLot, AFailedSaveLeavesTheFileAsItWas) {
  TempDir dir;
  dir.Write("pv6.tmp", kSampleTmp);
  // A directory where the work file goes makes the save fail, and program 9 must not reach
  // pv6.tmp.
  std::filesystem::create_directory(dir / "pv6.tmp.work");  // the work file cannot be created
  TemporaryLot t = SampleTemporary();
  t.program = 9;
  std::string error;
  EXPECT_FALSE(SaveCurrentLot(dir / "pv6.tmp", t, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(dir.Read("pv6.tmp"), kSampleTmp);
  // A save into a missing folder fails too.
  EXPECT_FALSE(SaveCurrentLot(dir / "missing/pv6.tmp", t, error));
}

// ------------------------------------------------------ damaged lot files

TEST(LotArchive, ADamagedArchiveIsToldOnceNamingTheFileAndListsOnlyWholeLots) {
  Archive a;
  // Two whole records and 37 bytes more: the list loads, but the error names the file and reports
  // "2 bolle intere e 37 byte".
  a.dir.Write("bolle.dat", Record(Named("Rossi")) + Record(Named("Bianchi")) + std::string(37, 'x'));
  ASSERT_TRUE(a.archive.LoadLotList(a.error));
  EXPECT_NE(a.error.find("bolle.dat"), std::string::npos) << a.error;
  EXPECT_NE(a.error.find("2 bolle intere e 37 byte"), std::string::npos) << a.error;
  EXPECT_EQ(a.archive.Count(), 2);
  // The same damage is not said again; a new one is.
  ASSERT_TRUE(a.archive.LoadLotList(a.error));
  // A second load with the same damage leaves error empty; the different damage after it (1 record
  // and 5 bytes) is reported again.
  EXPECT_EQ(a.error, "");
  a.dir.Write("bolle.dat", Record(Named("Rossi")) + std::string(5, 'x'));
  ASSERT_TRUE(a.archive.LoadLotList(a.error));
  EXPECT_NE(a.error.find("1 bolle intere e 5 byte"), std::string::npos) << a.error;
  int count = -1;
  // CountLots counts whole records only.
  ASSERT_TRUE(a.archive.CountLots(count, a.error));
  EXPECT_EQ(count, 1);
}

TEST(LotArchive, TheCountComesFromTheSizeAndHoldsComparesTheWholeRecord) {
  Archive a;
  int count = -1;
  // With no file, CountLots gives 0 and creates none.
  ASSERT_TRUE(a.archive.CountLots(count, a.error)) << a.error;
  EXPECT_EQ(count, 0);  // no archive yet
  EXPECT_FALSE(a.dir.Exists("bolle.dat"));  // and none made by counting
  a.Add(Named("Rossi"));
  a.Add(Named("Bianchi"));
  ASSERT_TRUE(a.archive.CountLots(count, a.error));
  EXPECT_EQ(count, 2);
  // Holds is true only for the lot number whose full record equals the bytes given. A wrong
  // number, a lot past the end or a record one byte short all give false.
  EXPECT_TRUE(a.archive.Holds(2, Record(Named("Bianchi"))));
  EXPECT_FALSE(a.archive.Holds(1, Record(Named("Bianchi"))));
  EXPECT_FALSE(a.archive.Holds(3, Record(Named("Bianchi"))));
  EXPECT_FALSE(a.archive.Holds(2, Record(Named("Bianchi")).substr(1)));
  std::filesystem::remove(a.dir / "bolle.dat");
  std::filesystem::create_directory(a.dir / "bolle.dat");
  // With a directory in place of the file, counting fails and the error names bolle.dat.
  EXPECT_FALSE(a.archive.CountLots(count, a.error));
  EXPECT_NE(a.error.find("bolle.dat"), std::string::npos);
}

TEST(CurrentLot, AMissingFileIsToldApartFromADamagedOneWithItsReason) {
  TempDir dir;
  TemporaryLot current;
  std::string why;
  // The overload with a reason tells a missing file (Missing) apart from one that exists but is
  // not 21 good lines (Damaged).
  EXPECT_EQ(LoadCurrentLot(dir / "pv6.tmp", current, why), CurrentLotOutcome::Missing);
  struct Case {
    std::string bytes, reason;
  };
  // The reason gives the line count against 21, or a 1-based line number with its length: a
  // 250-character fourth line gives "la riga 4 è lunga 250".
  const Case cases[] = {
      {Repeat("0\r\n", 20), "20 righe invece di 21"},
      {"", "0 righe invece di 21"},
      {Repeat("0\r\n", 3) + std::string(250, 'x') + "\r\n" + Repeat("0\r\n", 17), "la riga 4 è lunga 250"},
  };
  for (const auto& c : cases) {
    dir.Write("pv6.tmp", c.bytes);
    EXPECT_EQ(LoadCurrentLot(dir / "pv6.tmp", current, why), CurrentLotOutcome::Damaged) << c.reason;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_NE(why.find("pv6.tmp"), std::string::npos) << why;
  }
  // Twenty-one lines of "0" are enough to give Read.
  dir.Write("pv6.tmp", Repeat("0\r\n", 21));
  EXPECT_EQ(LoadCurrentLot(dir / "pv6.tmp", current, why), CurrentLotOutcome::Read);
}

// ------------------------------------------------------ the pending zeroing

TEST(PendingZero, WrittenAndReadBackWholeAndADamagedMarkIsSaidSo) {
  TempDir dir;
  PendingZero pending;
  pending.lot = 1234;
  // Class k holds 1000 * k + 7, so the twelve sum to 1000 * 66 + 12 * 7 = 66084, the grand total
  // set next.
  for (size_t k = 0; k < 12; ++k) pending.classes[k] = 1000 * static_cast<std::int64_t>(k) + 7;
  pending.grand = 66084;
  pending.record = Record(Named("Rossi"));
  std::string error;
  ASSERT_TRUE(SavePendingZero(dir / "pv6.fin", pending, error)) << error;
  const std::string bytes = dir.Read("pv6.fin");
  // The lot number is written 8 wide and followed by CR LF.
  EXPECT_EQ(bytes.substr(0, 10), "    1234\r\n");
  PendingZero read;
  ASSERT_EQ(LoadPendingZero(dir / "pv6.fin", read), PendingZeroOutcome::Read);
  EXPECT_EQ(read.lot, 1234);
  EXPECT_EQ(read.classes, pending.classes);
  EXPECT_EQ(read.grand, 66084);
  EXPECT_EQ(read.record, pending.record);

  // The damaged forms are one byte short, empty, one byte extra, lot 0, and a lot number with a
  // letter in it.
  const std::string damaged[] = {bytes.substr(0, bytes.size() - 1), "", bytes + "x",
                                 "       0" + bytes.substr(8), "    12x4" + bytes.substr(8)};
  for (const auto& d : damaged) {
    dir.Write("pv6.fin", d);
    PendingZero kept = read;
    // A damaged file leaves the PendingZero given untouched.
    EXPECT_EQ(LoadPendingZero(dir / "pv6.fin", kept), PendingZeroOutcome::Damaged) << d.size();
    EXPECT_EQ(kept.lot, 1234);  // untouched
  }
  // Clearing removes the file's content as a pending mark, so the next load gives None; clearing
  // again with nothing there still succeeds.
  ASSERT_TRUE(ClearPendingZero(dir / "pv6.fin", error)) << error;
  EXPECT_EQ(LoadPendingZero(dir / "pv6.fin", read), PendingZeroOutcome::None);
  ASSERT_TRUE(ClearPendingZero(dir / "pv6.fin", error)) << error;  // twice is fine
  // A record one byte short is refused on save.
  pending.record.pop_back();
  EXPECT_FALSE(SavePendingZero(dir / "pv6.fin", pending, error));
}

TEST(PendingZero, TotalsStayTheArchivedLotsUntilAClassFallsBelowIt) {
  PendingZero pending;
  // The archived lot had 100, 200 and 50 in classes 1, 2 and 12, for a grand total of 350.
  pending.classes = {100, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50};
  pending.grand = 350;
  struct Case {
    std::array<std::int32_t, 12> unit;
    bool stillThere;
  };
  // In these cases the result is true while every class is at least its archived amount: 150, 260,
  // 3 and 50 (grand 463) is true. The fourth case has grand 689, above 350, yet class 2 at 199 is
  // below 200, so it is false.
  const Case cases[] = {
      {{100, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50}, true},    // as archived
      {{150, 260, 3, 0, 0, 0, 0, 0, 0, 0, 0, 50}, true},    // grading went on
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},        // zeroed
      {{400, 199, 0, 0, 0, 0, 0, 0, 0, 0, 0, 90}, false},   // zeroed, then more than the lot in some classes
  };
  for (const auto& c : cases) {
    // The grand total passed is the sum of the unit's classes: 350, 463, 0 and 689 in turn.
    std::int64_t grand = 0;
    for (auto v : c.unit) grand += v;
    EXPECT_EQ(pending.StillInUnit(c.unit, grand), c.stillThere) << grand;
  }
}
