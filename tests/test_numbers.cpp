// The number and fixed-width rules of the program, one table each: what
// the files, the serial line and the screen rely on.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "FixedWidth.h"
#include "Numbers.h"

TEST(Numbers, RoundHalfEven) {
  const std::vector<std::pair<double, std::int64_t>> cases = {
      {2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.49, 0}, {0.51, 1}, {1936.27 * 10.50, 20331}, {150.0 / 60.0, 2},
  };
  for (const auto& [value, rounded] : cases) EXPECT_EQ(RoundHalfEven(value), rounded) << value;
}

TEST(Numbers, RoundToMultipleTiesToEven) {
  struct Case {
    long n;
    int factor;
    long rounded;
  };
  const Case cases[] = {
      {1234, 10, 1230}, {1236, 10, 1240}, {1235, 10, 1240}, {1225, 10, 1220}, {1215, 10, 1220},
      {5, 10, 0},       {15, 10, 20},     {7, 2, 8},        {5, 2, 4},        {1234, 1, 1234},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundToMultiple(c.n, c.factor), c.rounded) << c.n << " / " << c.factor;
}

// What the operator reads, on the screen and on paper, takes the Italian
// decimal comma; only a point between two digits is a decimal mark ("L."
// and "€." are abbreviations, a version "9.99" is not a figure and is
// never given to it).
TEST(Numbers, DecimalCommaForWhatTheOperatorReads) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  12.3", "  12,3"},
      {"60.00", "60,00"},
      {"Costo/Kg = L.1234 ( €0.637)", "Costo/Kg = L.1234 ( €0,637)"},
      {"€.      0.010", "€.      0,010"},
      {"L.     20", "L.     20"},
      {"3000", "3000"},
      {".5", ".5"},
      {"5.", "5."},
      {"1.2.3", "1,2,3"},
      {"", ""},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(DecimalComma(text), shown) << text;
}

TEST(Numbers, DecimalsWithAPointWhateverTheLocale) {
  EXPECT_EQ(FormatFixed(12.345, 6, 1), "  12.3");
  EXPECT_EQ(FormatFixed(60000 / 1936.27, 0, 3), "30.987");
  EXPECT_EQ(FormatFixed(1234567.0, 3, 2), "1234567.00");  // never cut
  const std::vector<std::pair<std::string, std::optional<double>>> cases = {
      {"12.5", 12.5}, {" 12.5 ", 12.5}, {"+3", 3.0},   {"000000", 0.0},     {"", std::nullopt},
      {"12,5", std::nullopt},           {"1e3x", std::nullopt},             {"inf", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseDecimal(text), value) << text;
}

TEST(Numbers, KilogramsToGramsOnTheDigits) {
  const std::vector<std::pair<std::string, std::optional<long>>> cases = {
      {"1.5", 1500},  {"1,5", 1500},    {".25", 250},    {"2.", 2000},     {" 12.5 ", 12500},
      {"0.0125", 12}, {"0.0135", 14},   {"0.5015", 502}, {"0.50151", 502}, {"0.0014999", 1},
      {"12", std::nullopt},             {"1.2.3", std::nullopt},           {"-1.5", std::nullopt},
      {".", std::nullopt},              {"1.x", std::nullopt},
  };
  for (const auto& [text, grams] : cases) EXPECT_EQ(KilogramsToGrams(text), grams) << text;
}

TEST(Numbers, ScaleWeightIntoTheUnitsCounts) {
  struct Case {
    std::string text;
    int factor;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"", 10, std::string()},   {"123", 0, "123"},     {"1234", 10, "123"},
      {"9999", 10, "999"},       {"1.5", 10, "150"},    {"2.5", 1, "2500"},
      {"0.0125", 10, "1"},       {"1.x", 10, "0"},      {"abc", 10, std::nullopt},
      {" 80", 1, "80"},          {"0800", 10, "80"},    {"1,5", 10, "150"},
      // 0.5015 kg is 502 g on its digits (501.4999... in binary floating
      // point): 251 units of 2 g, as the program editor stores it.
      {"0.5015", 2, "251"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScaleWeight(c.text, c.factor), c.expected) << c.text << "/" << c.factor;
}

TEST(Numbers, ScaleReadingBackToGrams) {
  struct Case {
    std::string text;
    int factor;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"", 10, std::string()},     {"5", 0, "0005"},          {" 12", 10, "0120"},
      {"999", 10, "9990"},         {"12a", 10, std::nullopt}, {"1 2", 1, std::nullopt},
      {"12 ", 1, std::nullopt},    {"   0", 2, "0000"},
      // A cell below its zero: the sign first, then the digits, four
      // characters in all as the unit sends them.
      {"-50", 1, "-050"},          {"-5", 10, "-050"},        {" -12", 2, "-024"},
      {"-999", 10, "-9990"},       {"-0", 1, "0000"},         {"-", 1, std::nullopt},
      {"--5", 1, std::nullopt},
  };
  for (const auto& k : cases) EXPECT_EQ(ScaleReading(k.text, k.factor), k.expected) << k.text;
}

TEST(FixedWidth, PaddingZeroFillingAndCutting) {
  struct Case {
    std::string got, expected;
  };
  const std::vector<Case> cases = {
      {ZeroPad("7", 4), "0007"},           {ZeroPad("12345", 4), "12345"},
      {PadLeft("12", 5), "   12"},         {PadRight("12", 5), "12   "},
      {PadLeft("123456", 3), "123456"},    {std::to_string(PadLeft("", 40).size()), "34"},
      {ZeroFill(42, 5), "00042"},          {ZeroFill(-42, 5), "-0042"},
      {ZeroFill(123456, 3), "123456"},     {SpacesToZeros(" 1 2 "), "01020"},
      {FixLeft("ABC", 5), "ABC  "},        {FixLeft("ABCDEFG", 5), "ABCDE"},
      {FixRight("12", 5), "   12"},        {FixRight("1234567", 5), "12345"},
      {Field("ABCDEFG", 3, 2), "CD"},      {Field("ABC", 3, 5), "C"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}
