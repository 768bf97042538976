// Program and totals frames, and the totals with production and cost.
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

TEST(TotalsAndCosts, ProductionAndCostFigures) {
  cTotals t;
  t.StartMinutes = 1000;
  t.NowMinutes = 1030;
  t.StartTotal = 100;
  t.CurrentTotal = 100 + 1500000;
  EXPECT_EQ(t.ProductionText(), "Produzione oraria =   30 ql/h");
  t.CostPerMinute = 1000;
  t.LotCost = 1;  // armed
  ASSERT_TRUE(t.UpdateCost());
  EXPECT_EQ(t.CostText(), "Costo/Kg = L.    20 ( € 0.010)");
  EXPECT_EQ(t.LotCost, 30000);

  t.CurrentTotal = t.StartTotal;
  EXPECT_EQ(t.ProductionText(), "Produzione oraria =    0 ql/h");
  ASSERT_TRUE(t.UpdateCost());
  EXPECT_EQ(t.CostText(), "Costo/Kg = L.0 ( €0.000)");

  cTotals off;
  EXPECT_FALSE(off.UpdateCost());  // the cost display is off

  EXPECT_EQ(cTotals::StaffCostPerMinute({2, 1, 0}, {18000, 24000, 0}), 1000);
  EXPECT_EQ(FormatFixed(60000 / cTotals::kLirePerEuro, 0, 3), "30.987");
  EXPECT_EQ(FormatFixed(1000 / cTotals::kLirePerEuro, 0, 3), "0.516");
  EXPECT_EQ(RoundHalfEven(1936.27 * 10.50), 20331);
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);

  // A line faster than 9999 quintals an hour is written whole.
  t.CurrentTotal = t.StartTotal + 600000000;
  EXPECT_EQ(t.ProductionText(), "Produzione oraria = 12000 ql/h");
}

TEST(TotalsAndCosts, MeasurementBaseIsTakenWithTheFirstReading) {
  // Start-up at minute 1000; the unit already holds 1 000 000 g and is
  // first read an hour later, then again a minute after that with 83 kg
  // more: the production is 83 kg a minute, 50 ql/h.
  cTotals t;
  t.AwaitFirstReading(1000);
  t.grand = 1000000;
  t.TakeReadingTime(1060);
  EXPECT_EQ(t.StartTotal, 1000000);
  EXPECT_DOUBLE_EQ(t.StartMinutes, 1060);
  t.grand = 1083000;
  t.TakeReadingTime(1061);
  EXPECT_EQ(t.ProductionText(), "Produzione oraria =   50 ql/h");

  // A restart takes weight and time together; a reading 0.4 s later
  // measures 0.4 s, so a cost of 1000 lire a minute stays armed. A restart
  // on a unit that has graded nothing yet is a base all the same: the
  // weight graded afterwards counts from the restart's time.
  for (const std::int32_t grand : {1083000, 0}) {
    t.grand = grand;
    t.CostPerMinute = 1000;
    t.LotCost = 1000;
    t.RestartMeasurement(2000);
    t.TakeReadingTime(2000 + 0.4 / 60);
    EXPECT_TRUE(t.UpdateCost()) << grand;
    EXPECT_EQ(t.LotCost, 7) << grand;
    t.grand = grand + 83000;
    t.TakeReadingTime(2001);
    EXPECT_EQ(t.StartTotal, grand);
    EXPECT_EQ(t.ProductionText(), "Produzione oraria =   50 ql/h") << grand;
  }
}

TEST(TotalsAndCosts, DisplayInGramsAndKilograms) {
  cTotals t;
  rcRichiestaTotali answer;
  answer.exitTotals[0] = "00012345";
  answer.exitTotals[1] = "00007655";
  answer.exitTotals[2] = "0000abc0";  // not a number: 0
  t.Take(answer);
  EXPECT_EQ(t.worked, 20000);
  EXPECT_EQ(t.grand, 20000);
  const TotalsDisplay g = t.Display(true, 0);
  EXPECT_EQ(g.classTotals[0], "   12345");
  EXPECT_EQ(g.classTotals[2], "       0");
  EXPECT_EQ(g.classShares[0], "61.72");
  EXPECT_EQ(g.classShares[2], "0.00");
  EXPECT_EQ(g.workedShare, "100.00");
  const TotalsDisplay kg = t.Display(false, 0);
  EXPECT_EQ(kg.classTotals[0], "  12.3");
  const TotalsDisplay x10 = t.Display(true, 10);
  EXPECT_EQ(x10.classTotals[0], "  123450");  // ten times the counts

  // Totals past eight digits are shown whole, never cut.
  answer.exitTotals[0] = "99999999";
  answer.exitTotals[1] = "20000001";
  t.Take(answer);
  EXPECT_EQ(t.Display(true, 0).grand, "120000000");
  EXPECT_EQ(t.Display(true, 10).classTotals[0], "999999990");

  cTotals empty;
  const TotalsDisplay none = empty.Display(true, 0);
  EXPECT_EQ(none.classShares[0], "");
  EXPECT_EQ(none.workedShare, "");
}
