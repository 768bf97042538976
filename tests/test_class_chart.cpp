// The bars of the class chart, read from the texts of the class table.
#include <gtest/gtest.h>

#include "ClassChart.h"

namespace {
// Pads the given texts out to the table's twelve classes: they fill the first slots in order and
// every later slot is an empty string.
std::array<std::string, 12> Texts(std::initializer_list<std::string> first) {
  std::array<std::string, 12> texts;
  size_t k = 0;
  for (const std::string& t : first) texts[k++] = t;
  return texts;
}
}  // namespace

TEST(ClassChart, BarsFollowTheTableTextsInEitherUnit) {
  struct Case {
    const char* what;
    std::array<std::string, 12> names, totals, shares;
    bool kilograms;
    std::vector<ClassBar> bars;
  };
  // Totals in grams are divided by 1000, so "  151000" gives 151.0 kg, while with kilograms set "
  // 151,5" reads its decimal comma as 151.5. A class with weight but no name is named by its place
  // counted from 1, so the second class gives "2". A class with neither name nor weight is
  // dropped, yet "D" with a name and no weight keeps its bar.
  const Case cases[] = {
      {"grams, padded as the frame shows them",
       Texts({"EXTRA ", "AA", "B"}),
       Texts({"  151000", "   49000", "       0"}),
       Texts({" 75.50", " 24.50", "  0.00"}),
       false,
       {{"EXTRA", 151.0, 75.5}, {"AA", 49.0, 24.5}, {"B", 0, 0}}},
      {"kilograms with the comma of the lot editor",
       Texts({"A", "B"}),
       Texts({" 151,5", "  0,5"}),
       Texts({"99,67", "0,33"}),
       true,
       {{"A", 151.5, 99.67}, {"B", 0.5, 0.33}}},
      {"a class with weight and no name goes by its number; an empty one is left out",
       Texts({"A", "", "", "D"}),
       Texts({"1000", "2000", "", ""}),
       Texts({"", "", "", ""}),
       false,
       {{"A", 1.0, 0}, {"2", 2.0, 0}, {"D", 0, 0}}},
      {"damaged totals and shares count as none",
       Texts({"A", "B", "C", "D"}),
       Texts({"12x4", "-500", "nan", "inf"}),
       Texts({"abc", "-3", "1e400", "50"}),
       false,
       {{"A", 0, 0}, {"B", 0, 0}, {"C", 0, 0}, {"D", 0, 50}}},
  };
  for (const Case& k : cases) {
    const ClassChartData chart = ClassChartOf(k.names, k.totals, k.shares, k.kilograms);
    // The counts are checked first so that the loop below never indexes past the bars the chart
    // gave.
    ASSERT_EQ(chart.bars.size(), k.bars.size()) << k.what;
    for (size_t i = 0; i < k.bars.size(); ++i) {
      EXPECT_EQ(chart.bars[i].name, k.bars[i].name) << k.what << " " << i;
      EXPECT_DOUBLE_EQ(chart.bars[i].kg, k.bars[i].kg) << k.what << " " << i;
      EXPECT_DOUBLE_EQ(chart.bars[i].share, k.bars[i].share) << k.what << " " << i;
    }
  }
}
