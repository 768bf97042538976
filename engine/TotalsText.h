// The totals' figures in words and digits, as the exits frame, the status
// bar and the reports show them.
#pragma once

#include <array>
#include <string>

#include "Totals.h"

struct TotalsDisplay {
  std::array<std::string, 12> classTotals;   // the twelve class totals
  std::array<std::string, 12> classShares;   // their shares of the grand total
  std::string worked, waste1, waste2, grand; // graded, the two wastes, everything
  std::string workedShare, waste1Share, waste2Share;
};

// Every total in grams or kilograms (the unit counts in units of the weight
// factor when that is above 1) and every share of the grand total; shares
// stay empty while the grand total is 0.
TotalsDisplay TotalsDisplayOf(const cTotals& totals, bool grams, int xmoltiply);
// "Produzione oraria = " + quintals an hour right-aligned in 4 + " ql/h",
// written whole when a fast line passes 9999.
std::string ProductionText(const cTotals& totals);
// "Costo/Kg = L." + lire + " ( €" + euro + ")" as of the last cost update;
// 0 per kilogram until some weight was graded since the measurement began.
std::string CostText(const cTotals& totals);
