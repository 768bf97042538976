/*
 * Converts class limits between the grams the editor shows and the units of factor grams the
 * program file stores, and checks a program's limits. ShownLimit multiplies and StoredLimit
 * divides, refusing what the three stored digits cannot hold. FirstFaultyClass checks that the
 * limits in use rise. NormalisedWeight tidies a weight field as it is left.
 */
#include "WeightScale.h"

#include <algorithm>

#include "FixedWidth.h"

namespace {

constexpr long kMaxStored = 999;  // three digits in "prgpes.dat"


std::string WithoutLeadingBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

long Digits(const std::string& digits) {
  long value = 0;
  for (char c : digits) value = std::min(value * 10 + (c - '0'), 999'999'999L);
  return value;
}

long PowerOfTen(int exponent) {
  long p = 1;
  while (exponent-- > 0) p *= 10;
  return p;
}

}  // namespace

std::string ShownLimit(const std::string& stored, int factor) {
  // A factor of 0 or 1 means the file keeps grams, so the text is shown unchanged.
  if (factor < 2) return stored;
  if (IsBlank(stored)) return {};
  if (!IsWholeNumber(stored)) return stored;
  return ZeroFill(Digits(WithoutLeadingBlanks(stored)) * factor, 4);
}

// With factor 10 the largest limit is 9990 g.
long LargestLimit(int factor) { return factor < 2 ? kMaxStored : kMaxStored * factor; }

std::optional<std::string> StoredLimit(const std::string& shown, int factor, LimitFault* fault) {
  auto refuse = [fault](LimitFault why) -> std::optional<std::string> {
    if (fault) *fault = why;
    return std::nullopt;
  };
  if (fault) *fault = LimitFault::None;
  if (factor < 2) {
    if (IsBlank(shown) || IsWholeNumber(shown)) return shown;
    return refuse(LimitFault::NotANumber);
  }
  if (shown.empty()) return shown;
  long grams = 0;
  if (shown.find_first_of(".,") != std::string::npos) {
    // A kilogram text that does not parse becomes 0 g and stores "0", not a fault.
    grams = KilogramsToGrams(shown).value_or(0);
  } else {
    if (!IsWholeNumber(shown)) return refuse(LimitFault::NotANumber);
    grams = Digits(WithoutLeadingBlanks(shown));
  }
  // The record holds three digits: a larger value is refused, never cut or
  // lowered, or the produce would be graded by another weight.
  if (grams / factor > kMaxStored) return refuse(LimitFault::TooLarge);
  // The division truncates: 1239 g with factor 10 stores "123".
  return std::to_string(grams / factor);
}

std::optional<ClassFault> FirstFaultyClass(const std::vector<std::string>& limits) {
  std::vector<std::optional<long>> value;
  for (const auto& text : limits)
    value.push_back(IsWholeNumber(text) ? std::optional<long>(Digits(WithoutLeadingBlanks(text))) : std::nullopt);
  int last = -1;  // the last limit in use
  for (int i = 0; i < static_cast<int>(value.size()); ++i)
    if (value[i] && *value[i] > 0) last = i;
  // Only classes up to the last positive limit are checked. With limits 100, blank, 300, class 1
  // reports its upper limit missing.
  for (int i = 0; i < last; ++i) {
    if (!value[i]) return ClassFault{i + 1, true, true};
    if (!value[i + 1]) return ClassFault{i + 1, true, false};
    if (*value[i + 1] <= *value[i]) return ClassFault{i + 1, false, false};
  }
  return std::nullopt;
}

std::optional<std::string> NormalisedWeight(const std::string& text, int width, int factor) {
  std::string t = text.substr(0, static_cast<size_t>(std::max(0, width)));
  // A short text gets one "0" appended and is padded on the left later: width 3, "5" becomes "50",
  // then "050".
  if (static_cast<int>(t.size()) < width) t += '0';
  t = SpacesToZeros(t);
  if (factor > 0) {
    if (IsWholeNumber(t)) {
      const long widest = (PowerOfTen(width) - 1) / factor;
      // The cap is the largest multiple of factor that both the width and 999 units allow: width 3
      // with factor 10 gives widest 99 and cap 990.
      const long cap = std::min(kMaxStored, widest) * factor;
      return ZeroFill(std::min(RoundToMultiple(Digits(t), factor), cap), static_cast<size_t>(width));
    }
    // Kilograms are converted when the program is stored.
    if (factor < 2 || !KilogramsToGrams(t)) return std::nullopt;
  }
  if (static_cast<int>(t.size()) < width) t.insert(0, static_cast<size_t>(width) - t.size(), '0');
  return t;
}
