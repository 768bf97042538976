#include "Totals.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

#include "FixedWidth.h"

void cTotals::Take(const rcRichiestaTotali& answer) {
  worked = 0;
  for (size_t k = 0; k < 12; ++k) {
    const auto v = ParseStrictInteger(answer.exitTotals[k]);
    classTotals[k] = v ? static_cast<std::int32_t>(*v) : 0;
    worked += classTotals[k];
  }
  grand = worked + waste1 + waste2;
}

void cTotals::TakeReadingTime(double nowMinutes) {
  if (!BaseTaken) RestartMeasurement(nowMinutes);
  CurrentTotal = grand;
  NowMinutes = nowMinutes;
}

void cTotals::RestartMeasurement(double nowMinutes) {
  StartTotal = grand;
  StartMinutes = nowMinutes;
  BaseTaken = true;
}

void cTotals::AwaitFirstReading(double nowMinutes) {
  StartTotal = 0;
  StartMinutes = nowMinutes;
  BaseTaken = false;
}

void cTotals::ZeroAmounts() {
  classTotals.fill(0);
  worked = waste1 = waste2 = grand = 0;
}

TotalsDisplay cTotals::Display(bool grams, int xmoltiply) const {
  TotalsDisplay d;
  // The unit counts in units of xmoltiply grams when that is above 1.
  const std::int64_t factor = xmoltiply > 1 ? xmoltiply : 1;
  auto amount = [&](std::int32_t value) { return TotalText(value * factor, grams); };
  auto share = [&](std::int32_t value) { return grand < 1 ? std::string() : ShareText(value, grand); };
  for (size_t k = 0; k < 12; ++k) {
    d.classTotals[k] = amount(classTotals[k]);
    d.classShares[k] = share(classTotals[k]);
  }
  d.worked = amount(worked);
  d.waste1 = amount(waste1);
  d.waste2 = amount(waste2);
  d.grand = amount(grand);
  d.workedShare = share(worked);
  d.waste1Share = share(waste1);
  d.waste2Share = share(waste2);
  return d;
}

std::string cTotals::ProductionText() const {
  const double elapsed = NowMinutes - StartMinutes;
  std::int64_t production = 0;
  if (elapsed > 0 && CurrentTotal > StartTotal)
    production = RoundHalfEven(static_cast<double>(CurrentTotal - StartTotal) / (elapsed / 60.0) / 100000.0);
  // Right-aligned in 4, and written whole when a fast line passes 9999.
  std::string digits = std::to_string(production);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), ' ');
  return "Produzione oraria = " + digits + " ql/h";
}

bool cTotals::UpdateCost() {
  if (LotCost <= 0) return false;
  const double cost = (NowMinutes - StartMinutes) * CostPerMinute;
  LotCost = static_cast<std::int32_t>(
      std::clamp<double>(RoundHalfEven(std::clamp(cost, -2e9, 2e9)), INT32_MIN, INT32_MAX));
  KilogramsCosted = StartTotal < CurrentTotal;
  if (KilogramsCosted) {
    const double kilograms = static_cast<double>(CurrentTotal - StartTotal) / 1000.0;
    LirePerKg = LotCost / kilograms;
    EuroPerKg = LotCost / kilograms / kLirePerEuro;
  }
  return true;
}

std::string cTotals::CostText() const {
  std::string lire = "0", euro = "0.000";
  if (KilogramsCosted) {
    lire = FormatFixed(LirePerKg, 6, 0);
    euro = FormatFixed(EuroPerKg, 6, 3);
  }
  return "Costo/Kg = L." + lire + " ( €" + euro + ")";
}

std::int32_t cTotals::StaffCostPerMinute(const std::array<double, 3>& persons,
                                          const std::array<double, 3>& hourlyLire) {
  double perMinute = 0;
  for (size_t k = 0; k < 3; ++k) perMinute += persons[k] * hourlyLire[k] / 60.0;
  return static_cast<std::int32_t>(RoundHalfEven(perMinute));
}
