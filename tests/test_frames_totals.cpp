// Program and totals frames, and the totals' production and cost measurement.
#include <gtest/gtest.h>

#include "Frames.h"
#include "ProgramTextsSample.h"
#include "Totals.h"

TEST(Download, ProgramFrames) {
  const auto frames = BuildProgramFrames(ProgramSeven(), 7, 0);
  ASSERT_TRUE(frames);
  EXPECT_EQ((*frames)[0], "07080100110120130140150160170180190200999");
  EXPECT_EQ((*frames)[0].size(), 41u);
  EXPECT_EQ((*frames)[1], "011234");  // exits of one character give one character
  EXPECT_EQ((*frames)[13], "011001000");
  EXPECT_EQ((*frames)[14], "022000012");
  EXPECT_EQ((*frames)[15], "030000012");

  ProgramTexts p = ProgramSeven();
  p.exits[0] = " 3";
  p.exits[1] = "12";
  p.exits[2] = "";
  p.mode[11] = "";
  p.limits[0] = "1.5";   // kilograms
  p.limits[1] = "2000";  // grams
  const auto scaled = BuildProgramFrames(p, 12, 10);
  ASSERT_TRUE(scaled);
  EXPECT_EQ((*scaled)[0].substr(0, 8), "12150200");
  EXPECT_EQ((*scaled)[0].substr(38), "099");  // 999 / 10
  EXPECT_EQ((*scaled)[1], "010312" "4");
  EXPECT_EQ((*scaled)[24], "12");  // no packing mode: the class number only

  p.limits[5] = "abc";  // not a number: nothing is built
  std::string why;
  EXPECT_FALSE(BuildProgramFrames(p, 12, 10, &why));
  EXPECT_NE(why.find("abc"), std::string::npos);
}

TEST(Download, ProgramTextsOfAStoredProgram) {
  rcProgramma p;
  p.LimiteCal[0] = " 80";
  p.LimiteCal[12] = "999";
  EXPECT_EQ(ProgramTextsOf(p, 0).limits[0], " 80");
  EXPECT_EQ(ProgramTextsOf(p, 10).limits[0], "0800");
  EXPECT_EQ(ProgramTextsOf(p, 10).limits[12], "9990");
  // And back: the frames carry what was stored.
  ProgramTexts t = ProgramTextsOf(p, 10);
  for (size_t k = 1; k < 12; ++k) t.limits[k] = "0100";
  EXPECT_EQ((*BuildProgramFrames(t, 1, 10))[0].substr(0, 5), "01080");
}

// Package weights are weights: with a scale factor above 1 the unit counts
// them in units of that many grams, like the class limits. Counts of
// pieces are not.
TEST(Download, PackageWeightsAreScaledCountsAreNot) {
  struct Case {
    int factor;
    std::string mode, pconf, nconf;
    std::string h1;
  };
  const Case cases[] = {
      {5, "Peso", "001500", "000012", "011000300"},  // not 001500: five times too heavy
      {5, "Peso", "  1500", "", "011000300"},
      {0, "Peso", "001500", "", "011001500"},
      {1, "Peso", "001500", "", "011001500"},
      {2, "Peso", "999999", "", "011499999"},
      {10, "Peso", "1.5", "", "011000150"},           // kilograms
      {5, "Peso", "", "", "011000000"},
      {5, "Peso", "      ", "", "011000000"},
      {0, "Peso", "      ", "", "011000000"},
      {5, "Numero", "001500", "000012", "012000012"},
      {5, "Alternato", "001500", "000010", "010000010"},
      {10, "Numero", "001500", "   120", "012000120"},
  };
  for (const auto& c : cases) {
    ProgramTexts p = ProgramSeven();
    p.mode[0] = c.mode;
    p.pconf[0] = c.pconf;
    p.nconf[0] = c.nconf;
    std::string why;
    const auto frames = BuildProgramFrames(p, 1, c.factor, &why);
    ASSERT_TRUE(frames) << c.pconf << "/" << c.factor << ": " << why;
    EXPECT_EQ((*frames)[13], c.h1) << c.mode << " " << c.pconf << "/" << c.factor;
  }
}

namespace {
// Program 3 as the store holds it: classes 1 to 6 in use, 7 to 12 unused
// (blank limits, exits, packing values).
rcProgramma HalfUsed() {
  rcProgramma p;
  const char* limits[] = {" 50", " 60", " 70", " 80", " 90", "100", "110"};
  for (size_t k = 0; k < 13; ++k) p.LimiteCal[k] = k < 7 ? limits[k] : "   ";
  for (size_t i = 0; i < 48; ++i) p.Uscita[i] = i < 24 ? " " + std::to_string(i % 9 + 1) : "  ";
  for (size_t k = 0; k < 12; ++k) {
    p.Pconf[k] = k < 6 ? "001000" : "      ";
    p.Nconf[k] = k < 6 ? "000012" : "      ";
    p.Modo[k] = k < 6 ? "Peso" : "Alternato";
  }
  return p;
}
}  // namespace

// A program with unused classes goes to the unit at every scale factor:
// a blank limit is sent as 000 (it used to stop the frames with
// "'   ' non è un valore intero valido" at a factor of 2 or more).
TEST(Download, UnusedClassesAtEveryScaleFactor) {
  const std::string f = "03" "050060070080090100110" "000000000000000000";
  for (const int factor : {0, 1, 2, 10}) {
    std::string why;
    const auto frames = BuildProgramFrames(ProgramTextsOf(HalfUsed(), factor), 3, factor, &why);
    ASSERT_TRUE(frames) << factor << ": " << why;
    EXPECT_EQ((*frames)[0], f) << factor;
    EXPECT_EQ((*frames)[12], "1200000000") << factor;
    EXPECT_EQ((*frames)[24], "120000000") << factor;
  }
}

// A stored field that does not hold the digits the unit expects is never
// sent: a CR in it would end the command in the middle. The operator is
// told which program, class and field.
TEST(Download, DamagedStoredFieldsStopTheFramesAndAreNamed) {
  struct Case {
    const char* name;
    std::function<void(rcProgramma&)> damage;
    int factor;
    std::string why;  // what follows the program number
  };
  const std::vector<Case> cases = {
      {"limit CR", [](rcProgramma& p) { p.LimiteCal[2] = "8\r0"; }, 0,
       "classe 3, peso minimo '8<CR>0' non è un numero"},
      {"limit CR scaled", [](rcProgramma& p) { p.LimiteCal[2] = "8\r0"; }, 10,
       "classe 3, peso minimo '8<CR>0' non è un valore intero valido"},
      {"top limit", [](rcProgramma& p) { p.LimiteCal[12] = "9\r9"; }, 1, "classe 12, peso massimo '9<CR>9' non è un numero"},
      {"negative limit", [](rcProgramma& p) { p.LimiteCal[0] = "-50"; }, 0, "classe 1, peso minimo '-50' non è un numero"},
      {"exit", [](rcProgramma& p) { p.Uscita[5] = "1\r"; }, 0, "classe 2, uscita b '1<CR>' non è un numero"},
      {"exit NUL", [](rcProgramma& p) { p.Uscita[47] = std::string("\0" "1", 2); }, 0, "classe 12, uscita d '<00>1' non è un numero"},
      {"package weight", [](rcProgramma& p) { p.Pconf[4] = "00\r500"; }, 0, "classe 5, peso confezione '00<CR>500' non è un numero"},
      {"package weight scaled", [](rcProgramma& p) { p.Pconf[4] = "00\r500"; }, 5,
       "classe 5, peso confezione '00<CR>500' non è un valore intero valido"},
      {"count", [](rcProgramma& p) { p.Modo[5] = "Numero"; p.Nconf[5] = "12\r   "; }, 0,
       "classe 6, numero confezione '12<CR>   ' non è un numero"},
  };
  for (const auto& c : cases) {
    rcProgramma p = HalfUsed();
    c.damage(p);
    std::string why;
    EXPECT_FALSE(BuildProgramFrames(ProgramTextsOf(p, c.factor), 3, c.factor, &why)) << c.name;
    EXPECT_EQ(why, "Il programma 3 è danneggiato e non viene inviato alla centralina: " + c.why) << c.name;
  }

  // A damaged field the frames do not carry does not stop them: the count
  // of a class packed by weight.
  rcProgramma p = HalfUsed();
  p.Nconf[0] = "1\r";
  EXPECT_TRUE(BuildProgramFrames(ProgramTextsOf(p, 0), 3, 0));
}

// The case seen on a machine: a CR inside a record of "prgpes.dat" read
// back by the store. The frames are refused instead of flooding the unit.
TEST(Download, ACRInAStoredRecordNeverReachesTheLine) {
  const rcProgramma good = HalfUsed();
  std::string weights = cProgramStore::BuildWeightsRecord(good);
  std::string exits = cProgramStore::BuildExitsRecord(good);
  for (size_t at : {size_t{88}, size_t{93}, size_t{125}}) {  // inside limits 1, 2 and 13
    for (const int factor : {0, 1, 5}) {
      std::string w = weights;
      w[at] = '\r';
      rcProgramma p;
      cProgramStore::ParseRecords(w, exits, p);
      std::string why;
      EXPECT_FALSE(BuildProgramFrames(ProgramTextsOf(p, factor), 3, factor, &why)) << at << "/" << factor;
      EXPECT_NE(why.find("Il programma 3 "), std::string::npos) << why;
      EXPECT_NE(why.find("<CR>"), std::string::npos) << why;
    }
  }
  for (size_t at = 0; at < exits.size(); ++at) {
    std::string e = exits;
    e[at] = '\r';
    rcProgramma p;
    cProgramStore::ParseRecords(weights, e, p);
    const auto frames = BuildProgramFrames(ProgramTextsOf(p, 0), 3, 0);
    // Whatever the damage, what is built carries digits only.
    if (!frames) continue;
    for (const auto& frame : *frames)
      EXPECT_EQ(frame.find_first_not_of("0123456789"), std::string::npos) << at << ": " << frame;
  }
}

TEST(Download, TotalsFrames) {
  std::array<std::string, 12> totals;
  totals.fill("0");
  totals[0] = "12345";
  totals[11] = "99999999";
  const auto frames = BuildTotalsFrames(totals, 0);
  ASSERT_TRUE(frames);
  EXPECT_EQ((*frames)[0], "8C01   12345");
  EXPECT_EQ((*frames)[11], "8C1299999999");
  EXPECT_EQ((*BuildTotalsFrames(totals, 10))[0], "8C01    1234");
  totals[3] = "x";
  EXPECT_FALSE(BuildTotalsFrames(totals, 10));
}
