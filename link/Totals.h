// The unit's totals per class, the hourly production and the cost per
// kilogram of the run, as numbers (TotalsText.h in the engine words them).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "Global.h"
#include "Numbers.h"

class cTotals {
 public:
  static constexpr double kLirePerEuro = 1936.27;

  // The twelve class totals of a totals answer: each its integer value,
  // or 0 when it is not one.
  void Take(const rcRichiestaTotali& answer);

  std::array<std::int32_t, 12> classTotals{};
  std::int32_t worked = 0;
  std::int32_t waste1 = 0;  // "Scarto Banchi": typed in the lot editor
  std::int32_t waste2 = 0;  // "Scarto Selezione"
  std::int32_t grand = 0;
  // When the unit last answered a totals reading (seconds since the epoch;
  // 0: not yet): what the figures above are as of.
  std::int64_t ReadAt = 0;

  // Measurement of production and cost.
  std::int32_t StartTotal = 0;
  bool BaseTaken = false;  // StartTotal and StartMinutes hold a taken base
  std::int32_t CurrentTotal = 0;
  double StartMinutes = 0;
  double NowMinutes = 0;
  double CostPerMinute = 0;
  std::int32_t LotCost = 0;
  double LirePerKg = 0;
  double EuroPerKg = 0;
  bool KilogramsCosted = false;  // the last cost update had weight to share the cost over

  // A reading taken at `nowMinutes`. The first one after start-up sets
  // the base of the measurement, weight and time together, so production
  // is never measured against a time base older than its weight base.
  void TakeReadingTime(double nowMinutes);
  // The measurement starts again from the grand total held now.
  void RestartMeasurement(double nowMinutes);
  // Start-up: the next reading takes the base.
  void AwaitFirstReading(double nowMinutes);
  // The class totals, worked, waste and grand totals to 0.
  void ZeroAmounts();

  bool operator==(const cTotals&) const = default;
  // Quintals an hour graded since the measurement began, rounded; 0 before
  // any time or weight passed.
  std::int64_t ProductionPerHour() const;
  // Updates LotCost, LirePerKg, EuroPerKg; false when the cost display is
  // off (no staff cost armed it). KilogramsCosted says whether any weight
  // was graded to share the cost over.
  bool UpdateCost();

  // Staff cost per minute in lire, rounded: the switch of the cost display.
  static std::int32_t StaffCostPerMinute(const std::array<double, 3>& persons,
                                         const std::array<double, 3>& hourlyLire);
};
