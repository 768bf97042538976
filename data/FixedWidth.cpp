/*
 * Pads, cuts and zero-fills fixed-width text fields and parses integers from them. Lengths are
 * counted in bytes, and the parsers give an empty optional rather than a partial value.
 */
#include "FixedWidth.h"

#include <algorithm>
#include <climits>

std::string FixLeft(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  // substr has already cut to width, so the subtraction cannot wrap; "ab" at width 4 gives "ab  ".
  out.append(width - out.size(), ' ');
  return out;
}

std::string FixRight(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  out.insert(0, width - out.size(), ' ');
  return out;
}

std::string ZeroFill(long value, size_t width) {
  // The sign counts toward the width: ZeroFill(-5, 3) gives "-05" and ZeroFill(7, 3) gives "007".
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (digits.size() + (value < 0 ? 1 : 0) < width)
    digits.insert(0, width - digits.size() - (value < 0 ? 1 : 0), '0');
  return value < 0 ? "-" + digits : digits;
}

std::string SpacesToZeros(std::string text) {
  std::replace(text.begin(), text.end(), ' ', '0');
  return text;
}

std::optional<long> ParseInteger(const std::string& text) {
  size_t i = 0, n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  while (n > i && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= n) return std::nullopt;
  long value = 0;
  for (; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    // Refuses before value * 10 + 9 could pass LONG_MAX, so a number whose first digits already
    // exceed (LONG_MAX - 9) / 10 is rejected even if its last digit would fit.
    if (value > (LONG_MAX - 9) / 10) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

std::optional<long> ParseStrictInteger(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const std::string rest = text.substr(i);
  // A trailing blank makes the text no number here, although ParseInteger would accept it: "12 "
  // gives none and " 12" gives 12.
  if (rest.empty() || rest.back() == ' ' || rest.back() == '\t') return std::nullopt;
  return ParseInteger(rest);
}

std::string Field(const std::string& text, size_t from, size_t count) {
  // from counts from 1. A from of 0 or one past the end gives an empty string, and substr clips
  // count.
  if (from < 1 || from > text.size()) return {};
  return text.substr(from - 1, count);
}

std::string ZeroPad(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

namespace {
constexpr size_t kMaxPad = 34;
}

std::string PadLeft(const std::string& text, size_t width) {
  if (text.size() >= width) return text;
  // The padding is capped at kMaxPad, so PadLeft("7", 50) is 34 spaces and then "7", shorter than
  // width.
  return std::string(std::min(width - text.size(), kMaxPad), ' ') + text;
}

std::string PadRight(const std::string& text, size_t width) {
  if (text.size() >= width) return text;
  return text + std::string(std::min(width - text.size(), kMaxPad), ' ');
}
