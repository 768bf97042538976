// What the class chart draws: one bar per class of the lot, its weight in
// kilograms and its share, taken from the very texts the class table beside
// it shows (the exits frame, the lot editor, the lot report), so that bar
// and row never disagree, whatever recalculation made the row.
#pragma once

#include <array>
#include <string>
#include <vector>

struct ClassBar {
  std::string name;  // the class name, or its number when it has none
  double kg = 0;     // weight in kilograms; 0 for a total that is not a number
  double share = 0;  // percent, as the table's share reads; 0 when none
  bool operator==(const ClassBar&) const = default;
};

struct ClassChartData {
  std::vector<ClassBar> bars;  // in class order
  bool operator==(const ClassChartData&) const = default;
};

// The bars of the twelve classes from the table's texts: totals in grams,
// or in kilograms when kilograms (a decimal point or comma), shares in
// percent. A class is drawn when it has a name or a weight; a class without
// a name is named by its number. Blanks round a text are allowed; a text
// that is not a number, or is below 0, counts as 0.
ClassChartData ClassChartOf(const std::array<std::string, 12>& names,
                            const std::array<std::string, 12>& totals,
                            const std::array<std::string, 12>& shares, bool kilograms);
