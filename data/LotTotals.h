// What the lot editor shows of a lot's totals: the class totals, the worked
// total, the two waste totals and the grand total with their percentages
// and units, in grams or kilograms, plain or recalculated ("Ricalcolo"),
// as the operator reads them: decimals after the Italian comma.
//
// The lot keeps its measured totals in whole grams. The recalculations are
// a view of them for the screen and the report, never stored:
//   "Scarto"  the weighed waste ("Scarto Banchi") is taken out of the worked
//             total and the classes shrink in their measured proportions;
//   "Partita" the declared weight of the delivery (whole kilograms) is
//             spread over the classes and the two wastes in the measured
//             proportions, shown in whole kilograms.
// Plain C++: the form only puts these texts into its fields; the report of
// a stored lot reads the lot's numbers the same way (LotAmountsOf).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "pv6arc.h"

struct LotTotalsView {
  std::array<std::string, 12> TotC;  // class totals
  std::array<std::string, 12> TotP;  // their percentages
  std::string Lavorato, LavoratoP;   // worked total: the sum of the classes
  std::string Pesato, PesatoP;       // "Scarto Banchi"
  std::string NonPesato, NonPesatoP; // "Scarto Selezione"
  std::string Totale;                // grand total
  std::string Unit;                  // "gr" or "Kg", beside every total
  bool Partita = false;              // the declared weight is spread
  bool Scarto = false;               // the weighed waste is taken out
  bool operator==(const LotTotalsView&) const = default;
};

// A weight text of the lot as whole grams: 0 when it is not an integer
// (blanks around the digits allowed).
std::int64_t LotGrams(const std::string& text);

// A lot's totals as numbers, each read once from its text; what is shown or
// printed of them is worked out on these and formatted once.
struct LotAmounts {
  std::array<std::int64_t, 12> classes{};         // 0 for a text that is not an integer
  std::optional<std::int64_t> pesato, nonPesato;  // none: not an integer (shown as it is)
  std::int64_t declared = 0;                      // TotalePart, whole kilograms
  // The worked total: the sum of the classes.
  std::int64_t Worked() const;
};
LotAmounts LotAmountsOf(const rcBolla& lot);

// "Partita" holds only with a declared weight: corr ticked and the integer
// of TotalePart not 0.
bool PartitaInEffect(const rcBolla& lot, bool corr);

// The view of lot with the totals unit (grams: TotaliGrammi is 1) and the
// two options as ticked.
LotTotalsView ComputeLotTotals(const rcBolla& lot, bool grams, bool corr, bool pes);
