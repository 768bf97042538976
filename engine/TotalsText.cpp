/*
 * Turns cTotals into display texts: scaled amounts, shares of the grand total, and the production
 * and cost lines.
 */
#include "TotalsText.h"

#include "Numbers.h"

TotalsDisplay TotalsDisplayOf(const cTotals& t, bool grams, int xmoltiply) {
  TotalsDisplay d;
  // A factor of 1 or less leaves amounts unscaled; the product is taken in 64 bits, so a large
  // total does not wrap.
  const std::int64_t factor = xmoltiply > 1 ? xmoltiply : 1;
  auto amount = [&](std::int32_t value) { return TotalText(value * factor, grams); };
  // Shares take the unscaled values and stay empty while the grand total is 0 or below.
  auto share = [&](std::int32_t value) { return t.grand < 1 ? std::string() : ShareText(value, t.grand); };
  for (size_t k = 0; k < 12; ++k) {
    d.classTotals[k] = amount(t.classTotals[k]);
    d.classShares[k] = share(t.classTotals[k]);
  }
  d.worked = amount(t.worked);
  d.waste1 = amount(t.waste1);
  d.waste2 = amount(t.waste2);
  d.grand = amount(t.grand);
  d.workedShare = share(t.worked);
  d.waste1Share = share(t.waste1);
  d.waste2Share = share(t.waste2);
  return d;
}

std::string ProductionText(const cTotals& t) {
  std::string digits = std::to_string(t.ProductionPerHour());
  // Pads to four characters, so 57 becomes "  57".
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), ' ');
  return "Produzione oraria = " + digits + " ql/h";
}

std::string CostText(const cTotals& t) {
  std::string lire = "0", euro = "0.000";
  if (t.KilogramsCosted) {
    lire = FormatFixed(t.LirePerKg, 6, 0);
    euro = FormatFixed(t.EuroPerKg, 6, 3);
  }
  return "Costo/Kg = L." + lire + " ( €" + euro + ")";
}
