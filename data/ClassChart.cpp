#include "ClassChart.h"

#include "Numbers.h"

namespace {

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A figure of the table, with a decimal point or the Italian comma.
double Figure(const std::string& text) {
  std::string plain = Trimmed(text);
  for (char& c : plain)
    if (c == ',') c = '.';
  // A weight or share below 0 is a damaged record's: drawn as none.
  const std::optional<double> value = ParseDecimal(plain);
  return value && *value > 0 ? *value : 0.0;
}

}  // namespace

ClassChartData ClassChartOf(const std::array<std::string, 12>& names,
                            const std::array<std::string, 12>& totals,
                            const std::array<std::string, 12>& shares, bool kilograms) {
  ClassChartData chart;
  for (size_t k = 0; k < 12; ++k) {
    const std::string name = Trimmed(names[k]);
    const double amount = Figure(totals[k]);
    const double kg = kilograms ? amount : amount / 1000.0;
    if (name.empty() && kg == 0) continue;
    chart.bars.push_back({name.empty() ? std::to_string(k + 1) : name, kg, Figure(shares[k])});
  }
  return chart;
}
