// Class limits between the editor's grams (or kilograms) and the program
// files' units of the scale factor.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Numbers.h"
#include "WeightScale.h"

TEST(WeightScale, StoredLimitsAndTheDownloadScaleKilogramsAlike) {
  // The editor stores what the download would send for the same text.
  for (const std::string text : {"0.5015", "1.5", "0,0125", "1.0025", "12"})
    for (const int factor : {2, 5, 10}) {
      const auto stored = StoredLimit(text, factor);
      ASSERT_TRUE(stored) << text;
      EXPECT_EQ(*stored, *ScaleWeight(text, factor)) << text << " / " << factor;
    }
}

TEST(WeightScale, ShownAndStoredLimits) {
  struct Case {
    int factor;
    std::string stored, shown;
  };
  // Both ways: what the file holds shows as shown, and shown stores back.
  const Case both[] = {
      {0, "123", "123"}, {1, "050", "050"}, {0, "", ""}, {10, "123", "1230"}, {10, "5", "0050"},
      {10, "999", "9990"}, {2, "100", "0200"}, {10, "", ""},
  };
  for (const auto& c : both) {
    EXPECT_EQ(ShownLimit(c.stored, c.factor), c.shown) << c.stored << " x" << c.factor;
    EXPECT_EQ(StoredLimit(c.shown, c.factor), c.stored) << c.shown << " x" << c.factor;
  }
  EXPECT_EQ(ShownLimit(" 50", 0), " 50");  // below 2 as it is
  EXPECT_EQ(ShownLimit(" 50", 10), "0500");
  EXPECT_EQ(ShownLimit("   ", 10), "");

  struct Store {
    int factor;
    std::string shown;
    std::optional<std::string> stored;
  };
  const Store stores[] = {
      {10, "1234", "123"},  // integer division
      {10, "9999", "999"},
      {10, "1.5", "150"},   // kilograms
      {10, "1.2345", "123"},
      {3, "1.0005", "333"},  // 1000.5 g: the tie goes to 1000
      {10, "12.5", std::nullopt},  // 1250 does not fit three digits: refused, never lowered to 999
      {10, "1.x", "0"},      // a point but no number
      {10, "12a", std::nullopt},
      {0, "12a", std::nullopt},
      {1, "1.5", std::nullopt},  // no kilograms without a factor
      {0, "   ", "   "},
  };
  for (const auto& c : stores) EXPECT_EQ(StoredLimit(c.shown, c.factor), c.stored) << c.shown << " x" << c.factor;

  EXPECT_EQ(KilogramsToGrams("0.0015"), 2);  // 1.5 g: the tie goes to 2
  EXPECT_EQ(KilogramsToGrams(".25"), 250);
  EXPECT_EQ(KilogramsToGrams("2."), 2000);
  EXPECT_EQ(KilogramsToGrams("."), std::nullopt);
  EXPECT_EQ(KilogramsToGrams("1.2.3"), std::nullopt);
}

TEST(WeightScale, LeavingAWeightField) {
  struct Case {
    std::string typed;
    int width, factor;
    std::optional<std::string> left;
  };
  const Case cases[] = {
      {"5", 3, 0, "050"},     {"50", 3, 0, "500"},   {"150", 3, 0, "150"}, {"", 3, 0, "000"},
      {" 5", 3, 0, "050"},    {"5", 3, 1, "050"},    {"1234", 4, 10, "1230"}, {"9999", 4, 10, "9990"},
      {"1235", 4, 10, "1240"}, {"5", 4, 10, "0050"}, {"1.5", 4, 10, "1.50"},  {"12a", 4, 10, std::nullopt},
      {"1.5", 3, 1, std::nullopt},  // with a factor of 1 a number is whole grams
      {"ab", 3, 0, "ab0"},           // without a factor nothing is converted
      {"9999", 4, 11, "9999"},       // capped at the largest multiple four digits hold
  };
  for (const auto& c : cases)
    EXPECT_EQ(NormalisedWeight(c.typed, c.width, c.factor), c.left) << "'" << c.typed << "' x" << c.factor;
}

TEST(WeightScale, KilogramsTooLargeAreRefusedAndACommaIsADecimalPoint) {
  struct Case {
    std::string shown;
    int factor;
    std::optional<std::string> stored;
    LimitFault fault;
  };
  const Case cases[] = {
      {"12.5", 10, std::nullopt, LimitFault::TooLarge},  // 12500 g is 1250 units: not three digits
      {"12,5", 10, std::nullopt, LimitFault::TooLarge},
      {"9.99", 10, "999", LimitFault::None},             // the largest there is
      {"9,99", 10, "999", LimitFault::None},
      {"9.995", 10, "999", LimitFault::None},           // 9995 g: the units are whole tens
      {"1,5", 10, "150", LimitFault::None},
      {",25", 4, "62", LimitFault::None},
      {"1,2,3", 10, "0", LimitFault::None},             // a separator but no number stores 0, as with points
      {"12a", 10, std::nullopt, LimitFault::NotANumber},
      {"1,5", 0, std::nullopt, LimitFault::NotANumber},  // no kilograms without a factor
      {"2.0", 2, std::nullopt, LimitFault::TooLarge},    // 1000 units of 2 g
      {"1.998", 2, "999", LimitFault::None},
  };
  for (const auto& c : cases) {
    LimitFault fault = LimitFault::NotANumber;
    EXPECT_EQ(StoredLimit(c.shown, c.factor, &fault), c.stored) << c.shown << " x" << c.factor;
    EXPECT_EQ(fault, c.fault) << c.shown << " x" << c.factor;
  }
  EXPECT_EQ(KilogramsToGrams("1,5"), 1500);
  EXPECT_EQ(KilogramsToGrams("1,5.0"), std::nullopt);
  // Left as typed when the field is left; converted when stored.
  EXPECT_EQ(NormalisedWeight("1,5", 4, 10), "1,50");
  EXPECT_EQ(LargestLimit(10), 9990);
  EXPECT_EQ(LargestLimit(0), 999);
}

TEST(WeightScale, ClassesInUseMustHaveRisingLimits) {
  struct Case {
    const char* name;
    std::vector<std::string> limits;  // 1 to 13
    std::optional<ClassFault> fault;
  };
  auto limits = [](std::vector<std::string> first) {
    first.resize(13);
    return first;
  };
  const Case cases[] = {
      {"all blank: no class in use", limits({}), std::nullopt},
      {"unused classes after the last", limits({"080", "120", "160"}), std::nullopt},
      {"a zero after the last", limits({"080", "120", "160", "000"}), std::nullopt},
      {"twelve classes", {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "110", "120"}, std::nullopt},
      {"a class 600-450", limits({"300", "600", "450", "500"}), ClassFault{2, false, false}},
      {"an empty class", limits({"100", "100", "200"}), ClassFault{1, false, false}},
      {"a zero in the middle", limits({"080", "000", "160"}), ClassFault{1, false, false}},
      {"a blank in the middle", limits({"080", "", "160"}), ClassFault{1, true, false}},
      {"the first lower blank", limits({"", "120", "160"}), ClassFault{1, true, true}},
      {"blanks read as padding", limits({" 80", "120"}), std::nullopt},
      {"the last class falls", {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "110", "105"},
       ClassFault{12, false, false}},
  };
  for (const auto& c : cases) {
    const auto fault = FirstFaultyClass(c.limits);
    ASSERT_EQ(fault.has_value(), c.fault.has_value()) << c.name;
    if (!fault) continue;
    EXPECT_EQ(fault->klass, c.fault->klass) << c.name;
    EXPECT_EQ(fault->missing, c.fault->missing) << c.name;
    EXPECT_EQ(fault->lower, c.fault->lower) << c.name;
  }
}
