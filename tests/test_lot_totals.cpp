// What the lot editor and the report of a stored lot show of a lot's
// totals, plain or recalculated, as plain tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LotTotals.h"
#include "support/LotSample.h"

TEST(LotTotals, PlainRecalculatedAndSpreadFigures) {
  struct Case {
    const char* name;
    rcBolla lot;
    bool grams, corr, pes;
    // Expected texts exactly; classes 1 to 3 only.
    std::array<const char*, 3> totC, totP;
    const char *lavorato, *lavoratoP, *pesato, *pesatoP, *nonPesato, *nonPesatoP, *totale, *unit;
  };
  const rcBolla first = Lot({"3000", "1000"}, "0", "1000", "10");
  const rcBolla withWaste = Lot({"3000", "1000"}, "1000", "1000", "10");
  const Case cases[] = {
      {"plain grams", first, true, false, false,
       {"    3000", "    1000", "       0"}, {"60,00", "20,00", "0,00"},
       "    4000", "80,00", "       0", "0,00", "    1000", "20,00", "    5000", "gr"},
      {"plain kilograms", first, false, false, false,
       {"   3,0", "   1,0", "   0,0"}, {"60,00", "20,00", "0,00"},
       "   4,0", "80,00", "   0,0", "0,00", "   1,0", "20,00", "   5,0", "Kg"},
      {"Scarto in grams", withWaste, true, false, true,
       {"    2250", "     750", "       0"}, {"45,00", "15,00", "0,00"},
       "    3000", "60,00", "    1000", "20,00", "    1000", "20,00", "    5000", "gr"},
      {"Scarto in kilograms: whole kilograms", withWaste, false, false, true,
       {"       2", "       0", "       0"}, {"45,00", "15,00", "0,00"},
       "       3", "60,00", "       1", "20,00", "       1", "20,00", "       5", "Kg"},
      // 7.5 and 2.5 kg: the classes add up to the 10 declared, the larger
      // class taking the kilogram left over.
      {"Partita over 10 kg", first, true, true, false,
       {"       8", "       2", "       0"}, {"75,00", "25,00", "0,00"},
       "       8", "80,00", "       0", "0,00", "       2", "20,00", "      10", "Kg"},
      {"Partita and Scarto", withWaste, true, true, true,
       {"       8", "       2", "       0"}, {"75,00", "25,00", "0,00"},
       "       6", "60,00", "       2", "20,00", "       2", "20,00", "      10", "Kg"},
      {"Partita without a declared weight is plain", Lot({"3000", "1000"}, "0", "1000", "       0"), true, true,
       false, {"    3000", "    1000", "       0"}, {"60,00", "20,00", "0,00"},
       "    4000", "80,00", "       0", "0,00", "    1000", "20,00", "    5000", "gr"},
      {"totals that are not integers count as 0", Lot({"3000", "12a", "1.5"}, "x", "1000"), true, false, false,
       {"    3000", "       0", "       0"}, {"75,00", "0,00", "0,00"},
       "    3000", "75,00", "x", "0,00", "    1000", "25,00", "    4000", "gr"},
      {"an empty lot", Lot({}), true, false, false,
       {"       0", "       0", "       0"}, {"0,00", "0,00", "0,00"},
       "       0", "0,00", "       0", "0,00", "       0", "0,00", "       0", "gr"},
      // 2.5 and 2.5 grams: both go to the even 2, never up to 3.
      {"Scarto rounds ties to even", Lot({"5", "5"}, "5"), true, false, true,
       {"       2", "       2", "       0"}, {"20,00", "20,00", "0,00"},
       "       5", "50,00", "       5", "50,00", "       0", "0,00", "      10", "gr"},
      {"and 3.5 goes up to 4", Lot({"7", "7"}, "7"), true, false, true,
       {"       4", "       4", "       0"}, {"28,57", "28,57", "0,00"},
       "       7", "50,00", "       7", "50,00", "       0", "0,00", "      14", "gr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LotTotalsView v = ComputeLotTotals(c.lot, c.grams, c.corr, c.pes);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(v.TotC[i], c.totC[i]) << "class " << i + 1;
      EXPECT_EQ(v.TotP[i], c.totP[i]) << "class " << i + 1;
    }
    EXPECT_EQ(v.Lavorato, c.lavorato);
    EXPECT_EQ(v.LavoratoP, c.lavoratoP);
    EXPECT_EQ(v.Pesato, c.pesato);
    EXPECT_EQ(v.PesatoP, c.pesatoP);
    EXPECT_EQ(v.NonPesato, c.nonPesato);
    EXPECT_EQ(v.NonPesatoP, c.nonPesatoP);
    EXPECT_EQ(v.Totale, c.totale);
    EXPECT_EQ(v.Unit, c.unit);
  }
}

TEST(LotTotals, SpreadKilogramsAreWholeAndTheLargestFractionTakesWhatIsLeft) {
  // 0.9995 kg and 0.0005 kg of 1 kg: the first takes the one kilogram.
  const LotTotalsView v = ComputeLotTotals(Lot({"1999", "1"}, "0", "0", "1"), true, true, false);
  EXPECT_EQ(v.TotC[0], "       1");
  EXPECT_EQ(v.TotC[1], "       0");
  EXPECT_EQ(v.TotP[0], "99,95");
  // A large delivery: 99 999 999 kg over classes near the 8-digit limit.
  const LotTotalsView big =
      ComputeLotTotals(Lot({"99999999", "99999999"}, "0", "0", "99999999"), true, true, false);
  // 49 999 999.5 kg each: the first takes the kilogram left over.
  EXPECT_EQ(big.TotC[0], "50000000");
  EXPECT_EQ(big.TotC[1], "49999999");
  EXPECT_EQ(big.Totale, "99999999");
}

// "Partita" spreads the declared kilograms over the classes: whole
// kilograms that add up to the declared total (every class cut down to
// whole kilograms used to lose up to a kilogram each: 636 kg printed in
// the classes of a 640 kg lot). The kilograms left over go to the classes
// with the largest fractions; a tie goes to the larger class, then to the
// first.
TEST(LotTotals, SpreadClassesAddUpToTheDeclaredWeight) {
  struct Case {
    const char* name;
    rcBolla lot;
    std::vector<long> classes;  // expected whole kilograms, the rest 0
  };
  const Case cases[] = {
      {"twelve classes of a 640 kg lot",
       Lot({"1150", "1230", "1370", "1410", "1090", "1170", "1330", "1250", "1210", "1390", "1120",
            "1280"},
           "0", "0", "640"),
       {49, 52, 58, 60, 47, 50, 57, 53, 52, 59, 48, 55}},
      {"halves: the larger class takes the kilogram", Lot({"3000", "1000"}, "0", "1000", "10"), {8, 2}},
      {"equal halves: the first", Lot({"1000", "1000"}, "0", "0", "3"), {2, 1}},
      {"thirds", Lot({"1", "1", "1"}, "0", "0", "100"), {34, 33, 33}},
      {"already whole", Lot({"2000", "6000"}, "0", "0", "8"), {2, 6}},
      {"with bench waste ticked too", Lot({"3000", "1000"}, "1000", "1000", "10"), {8, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool pes = std::string(c.name).find("waste") != std::string::npos;
    const LotTotalsView v = ComputeLotTotals(c.lot, true, true, pes);
    long sum = 0;
    for (size_t i = 0; i < 12; ++i) {
      const long shown = std::stol(v.TotC[i]);
      EXPECT_EQ(shown, i < c.classes.size() ? c.classes[i] : 0) << "class " << i + 1;
      sum += shown;
    }
    EXPECT_EQ(sum, std::stol(v.Totale));
  }
  // With no class weighed there is nothing to share the total in.
  const LotTotalsView none = ComputeLotTotals(Lot({}, "0", "500", "10"), true, true, false);
  for (const auto& t : none.TotC) EXPECT_EQ(t, "       0");
}
