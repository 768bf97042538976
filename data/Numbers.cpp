/*
 * Implements the number rules declared beside it. Rounding to nearest uses ties to even, and
 * fixed-point text always has a point that can be turned into the decimal comma. Decimals and
 * kilogram texts are parsed, and weights are converted between grams and the unit's counting
 * units. KilogramsToGrams works on the written digits rather than on a double, so a value such as
 * 0.5015 rounds by its digits; ScaleWeight builds on it, and both scaling functions use
 * ParseStrictInteger. The functions share no state.
 */
#include "Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "FixedWidth.h"

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string WithoutLeadingBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// The value of a run of digits, held below a billion so no sum overflows.
long Digits(const std::string& digits) {
  long value = 0;
  // Each step saturates, so a run of twenty 9s reads as 999 999 999 rather than wrapping.
  for (char c : digits) value = std::min(value * 10 + (c - '0'), 999'999'999L);
  return value;
}
}  // namespace

std::int64_t RoundHalfEven(double value) {
  // nearbyint rounds in the current mode, which is to nearest, ties to even.
  return static_cast<std::int64_t>(std::nearbyint(value));
}

long RoundToMultiple(long n, int factor) {
  if (factor <= 1) return n;
  long q = n / factor;
  // Doubling the remainder compares it with half the factor without a fraction: 1235 with 10 gives
  // q 123 and twice 10, a tie with odd q, so 1240; 1225 gives even q 122 and stays 1220.
  const long twice = 2 * (n % factor);
  if (twice > factor || (twice == factor && q % 2 != 0)) ++q;
  return q * factor;
}

std::string DecimalComma(std::string text) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // Only a point with a digit on each side changes, so the first and last characters are never
  // taken as the point: "1.5" becomes "1,5" while "L. 20" keeps its point.
  for (size_t i = 1; i + 1 < text.size(); ++i)
    if (text[i] == '.' && digit(text[i - 1]) && digit(text[i + 1])) text[i] = ',';
  return text;
}

std::string FormatFixed(double value, int width, int decimals) {
  // Always a decimal point, whatever the operator's locale.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  // A value whose fixed form does not fit buf gives "?" instead of a number.
  std::string text = r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("?");
  // A width of 0, as ShareText passes, adds nothing; a longer text is never cut.
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

std::string TotalText(std::int64_t grams, bool inGrams) {
  // 12345 g is 12.345 kg, written "  12.3": one decimal, padded to 6.
  if (!inGrams) return FormatFixed(static_cast<double>(grams) / 1000.0, 6, 1);
  std::string digits = std::to_string(grams);
  // Padded to 8 but never cut, so a nine-digit total stays nine wide.
  if (digits.size() < 8) digits.insert(0, 8 - digits.size(), ' ');
  return digits;
}

std::string ShareText(std::int64_t part, std::int64_t whole) {
  return FormatFixed(static_cast<double>(part) / static_cast<double>(whole) * 100.0, 0, 2);
}

std::optional<double> ParseDecimal(const std::string& text) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  while (n > i && text[n - 1] == ' ') --n;
  // A leading plus is stepped over here; a text of only blanks and "+" leaves i at n and is
  // refused below.
  if (i < n && text[i] == '+') ++i;
  double value = 0;
  const auto r = std::from_chars(text.data() + i, text.data() + n, value);
  // Refused when nothing was read, when text is left after the number (as in "1.5kg"), when only
  // blanks and a sign were there, or when the value is infinite or NaN.
  if (r.ec != std::errc() || r.ptr != text.data() + n || i == n || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool IsWholeNumber(const std::string& text) {
  const std::string digits = WithoutLeadingBlanks(text);
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), IsDigit);
}

std::optional<long> KilogramsToGrams(const std::string& text) {
  std::string t = WithoutLeadingBlanks(text);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  // The first point or comma splits whole from fraction; a second mark stays in the fraction and
  // fails the digit test.
  const size_t point = t.find_first_of(".,");
  if (point == std::string::npos) return std::nullopt;
  const std::string whole = t.substr(0, point), fraction = t.substr(point + 1);
  // A lone mark is refused, but ".25" and "2." are numbers.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (!std::all_of(whole.begin(), whole.end(), IsDigit) || !std::all_of(fraction.begin(), fraction.end(), IsDigit))
    return std::nullopt;
  // The first three fraction digits are the grams: "1.5" pads to "500", giving 1500 g.
  const std::string milli = (fraction + "000").substr(0, 3);
  long grams = Digits(whole) * 1000 + Digits(milli);
  // What lies beyond the gram decides the rounding; an exact half goes to even.
  const std::string rest = fraction.size() > 3 ? fraction.substr(3) : std::string();
  if (!rest.empty()) {
    // "0.5015" gives 501 g with rest "5", an exact half, and 501 is odd, so 502; "0.5025" stays
    // 502; "0.50251" is more than half and gives 503.
    const bool moreThanHalf = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    const bool half = rest[0] == '5' && !moreThanHalf;
    if (moreThanHalf || (half && grams % 2 != 0)) ++grams;
  }
  return grams;
}

std::optional<std::string> ScaleWeight(const std::string& text, int factor) {
  if (text.empty()) return std::string();
  if (factor < 1) return text;
  // Without a decimal mark the text is whole grams, and the integer division truncates: 1239 with
  // factor 10 gives "123".
  if (text.find_first_of(".,") == std::string::npos) {
    const auto value = ParseStrictInteger(text);
    if (!value) return std::nullopt;
    return std::to_string(*value / factor);
  }
  const auto grams = KilogramsToGrams(text);
  // A decimal text that does not parse gives "0" rather than no value, unlike the integer branch.
  return std::to_string(grams ? *grams / factor : 0);
}

std::optional<std::string> ScaleReading(const std::string& text, int factor) {
  if (text.empty()) return std::string();
  auto value = ParseStrictInteger(text);
  if (!value) return std::nullopt;
  long v = *value;
  // A factor of 0 leaves the reading unscaled.
  if (factor >= 1) v *= factor;
  // The sign goes in front of the zeros: "-050", never "0-50".
  if (v < 0) return "-" + ZeroPad(std::to_string(-v), 3);
  return ZeroPad(std::to_string(v), 4);
}
