/*
 * Keeps the unit's class totals and the grand total, and turns a base and a current reading of the
 * grand total and minutes into production per hour and cost per kilogram.
 */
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
    // A total that is not a strict integer counts as 0: "120" gives 120, "12a" gives 0.
    const auto v = ParseStrictInteger(answer.exitTotals[k]);
    classTotals[k] = v ? static_cast<std::int32_t>(*v) : 0;
    worked += classTotals[k];
  }
  grand = worked + waste1 + waste2;
}

void cTotals::TakeReadingTime(double nowMinutes) {
  // The first reading takes itself as the base, so elapsed time is 0 and production stays 0 until
  // the next reading.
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

std::int64_t cTotals::ProductionPerHour() const {
  const double elapsed = NowMinutes - StartMinutes;
  if (elapsed <= 0 || CurrentTotal <= StartTotal) return 0;
  // The quotient is divided by 100000 for quintals. A gain of 600000 over 30 minutes gives 600000
  // / 0.5 / 100000 = 12.
  return RoundHalfEven(static_cast<double>(CurrentTotal - StartTotal) / (elapsed / 60.0) / 100000.0);
}

bool cTotals::UpdateCost() {
  // LotCost of 0 or less means the display is off. Otherwise 90 minutes at 500 per minute gives
  // 45000, and a gain of 15000 (15 kg) gives 3000 per kg.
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

std::int32_t cTotals::StaffCostPerMinute(const std::array<double, 3>& persons,
                                          const std::array<double, 3>& hourlyLire) {
  double perMinute = 0;
  for (size_t k = 0; k < 3; ++k) perMinute += persons[k] * hourlyLire[k] / 60.0;
  // Two persons at 6000 an hour and one at 9000 give 200 + 150 = 350 per minute.
  return static_cast<std::int32_t>(RoundHalfEven(perMinute));
}
