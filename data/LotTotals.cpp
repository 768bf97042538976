#include "LotTotals.h"

#include <algorithm>

#include "FixedWidth.h"
#include "Numbers.h"

namespace {

constexpr const char* kGrams = "gr";
constexpr const char* kKilograms = "Kg";

// A whole number right-aligned in 8, never cut.
std::string Whole8(std::int64_t value) { return PadLeft(std::to_string(value), 8); }

// A share as a percentage with 2 decimals, after the decimal comma the
// operator reads.
std::string Percent(double share) { return DecimalComma(FormatFixed(share * 100.0, 0, 2)); }

// Grams as the plain display shows them: whole grams in 8, or kilograms
// 6 wide with one decimal (a comma).
std::string PlainAmount(std::int64_t grams, bool inGrams) { return DecimalComma(TotalText(grams, inGrams)); }

// Grams as the recalculated display shows them: whole grams, or whole
// kilograms (integer division), in 8.
std::string RecalculatedAmount(std::int64_t grams, bool inGrams) {
  return Whole8(inGrams ? grams : grams / 1000);
}

double Share(double part, double whole) { return whole > 0 ? part / whole : 0.0; }

// The declared kilograms D over the classes in the proportions of their
// grams, in whole kilograms that add up to D: each class gets its share
// cut down, and the kilograms left over go one each to the classes with
// the largest fractions (a tie to the larger class, then to the first).
// Cutting each class down on its own, as the figures once were, printed
// classes that fell short of the total by up to a kilogram a class. Worked
// out on integers: D times a class's grams stays well inside 64 bits.
std::array<std::int64_t, 12> SpreadKilograms(std::int64_t D, const std::array<std::int64_t, 12>& grams) {
  std::array<std::int64_t, 12> kg{};
  std::int64_t W = 0;
  bool negative = false;
  for (const std::int64_t g : grams) {
    W += g;
    negative = negative || g < 0;
  }
  if (W <= 0 || D <= 0 || negative) {
    // Nothing to share in (or figures that are not weights): each class its
    // rounded share of the grams, cut to whole kilograms.
    for (size_t i = 0; i < 12; ++i)
      kg[i] = W > 0 ? RoundHalfEven(static_cast<double>(D) * 1000.0 * grams[i] / W) / 1000 : 0;
    return kg;
  }
  std::array<std::int64_t, 12> remainder{};
  std::int64_t given = 0;
  for (size_t i = 0; i < 12; ++i) {
    kg[i] = D * grams[i] / W;
    remainder[i] = D * grams[i] % W;
    given += kg[i];
  }
  std::array<size_t, 12> order{};
  for (size_t i = 0; i < 12; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (remainder[a] != remainder[b]) return remainder[a] > remainder[b];
    return grams[a] > grams[b];
  });
  for (size_t k = 0; k < 12 && given < D; ++k, ++given) ++kg[order[k]];
  return kg;
}

}  // namespace

std::int64_t LotGrams(const std::string& text) {
  const auto value = ParseInteger(text);
  return value ? *value : 0;
}

std::int64_t LotAmounts::Worked() const {
  std::int64_t worked = 0;
  for (const std::int64_t grams : classes) worked += grams;
  return worked;
}

LotAmounts LotAmountsOf(const rcBolla& lot) {
  LotAmounts a;
  for (size_t i = 0; i < 12; ++i) a.classes[i] = LotGrams(lot.TotC[i]);
  if (const auto p = ParseInteger(lot.Pesato)) a.pesato = *p;
  if (const auto np = ParseInteger(lot.NonPesato)) a.nonPesato = *np;
  a.declared = LotGrams(lot.TotalePart);
  return a;
}

bool PartitaInEffect(const rcBolla& lot, bool corr) { return corr && LotGrams(lot.TotalePart) != 0; }

LotTotalsView ComputeLotTotals(const rcBolla& lot, bool grams, bool corr, bool pes) {
  LotTotalsView v;
  const LotAmounts amounts = LotAmountsOf(lot);
  const std::array<std::int64_t, 12>& klass = amounts.classes;
  const std::int64_t W = amounts.Worked();
  const std::int64_t P = amounts.pesato.value_or(0);
  const std::int64_t NP = amounts.nonPesato.value_or(0);
  const std::int64_t T = W + NP;
  const std::int64_t D = amounts.declared;
  auto r = [&](size_t i) { return Share(static_cast<double>(klass[i]), static_cast<double>(W)); };

  v.Partita = corr && D != 0;
  v.Scarto = pes;

  if (!v.Partita && !v.Scarto) {
    // Plain: the measured totals. The weighed waste lies within the worked
    // total, so the grand total adds only the waste that was never weighed.
    v.Unit = grams ? kGrams : kKilograms;
    for (size_t i = 0; i < 12; ++i) v.TotC[i] = PlainAmount(klass[i], grams);
    v.Lavorato = PlainAmount(W, grams);
    v.Pesato = amounts.pesato ? PlainAmount(P, grams) : lot.Pesato;
    v.NonPesato = amounts.nonPesato ? PlainAmount(NP, grams) : lot.NonPesato;
    v.Totale = PlainAmount(T, grams);
    if (T < 1) {
      for (auto& p : v.TotP) p = "0,00";
      v.LavoratoP = v.PesatoP = v.NonPesatoP = "0,00";
    } else {
      for (size_t i = 0; i < 12; ++i) v.TotP[i] = DecimalComma(ShareText(klass[i], T));
      v.LavoratoP = DecimalComma(ShareText(W, T));
      v.NonPesatoP = DecimalComma(ShareText(NP, T));
      v.PesatoP = "0,00";
    }
    return v;
  }

  v.Unit = v.Partita || !grams ? kKilograms : kGrams;
  const double t = static_cast<double>(T);
  // The worked total the percentages and the spread use: without the
  // weighed waste when "Scarto" is ticked.
  std::int64_t worked = W;

  // What the field shows when neither recalculation replaces it.
  v.NonPesato = RecalculatedAmount(NP, grams);
  v.NonPesatoP = Percent(Share(NP, t));
  v.Pesato = RecalculatedAmount(P, grams);
  v.PesatoP = "0,00";

  if (v.Scarto) {
    worked = W - P;
    std::array<std::int64_t, 12> reduced{};
    for (size_t i = 0; i < 12; ++i) reduced[i] = RoundHalfEven(static_cast<double>(worked) * r(i));
    for (size_t i = 0; i < 12; ++i) {
      v.TotC[i] = RecalculatedAmount(reduced[i], grams);
      v.TotP[i] = Percent(Share(reduced[i], t));
    }
    v.Pesato = RecalculatedAmount(P, grams);
    v.PesatoP = Percent(Share(P, t));
    v.Lavorato = RecalculatedAmount(worked, grams);
    v.LavoratoP = Percent(Share(worked, t));
    v.Totale = RecalculatedAmount(T, grams);
  }

  if (v.Partita) {
    // The declared kilograms spread in the measured proportions; every
    // amount shown in whole kilograms.
    const double G = static_cast<double>(D) * 1000.0;
    auto spread = [&](double share) { return Whole8(RoundHalfEven(G * share) / 1000); };
    const std::array<std::int64_t, 12> kilograms = SpreadKilograms(D, klass);
    for (size_t i = 0; i < 12; ++i) {
      v.TotC[i] = Whole8(kilograms[i]);
      v.TotP[i] = Percent(r(i));
    }
    const double weighedShare = Share(static_cast<double>(worked), t);
    v.Lavorato = spread(weighedShare);
    v.LavoratoP = Percent(weighedShare);
    if (v.Scarto) {
      v.Pesato = spread(Share(P, t));
      v.PesatoP = Percent(Share(P, t));
    } else {
      v.Pesato = Whole8(0);
      v.PesatoP = "0,00";
    }
    v.NonPesato = spread(Share(NP, t));
    v.NonPesatoP = Percent(Share(NP, t));
    v.Totale = Whole8(D);
  }
  return v;
}
