// The one home of the program's number rules: rounding, decimals written
// and read whatever the locale, kilograms to grams, and the weight scale
// factor "xmoltiply" in both directions (the unit counts weights in units
// of that many grams when it is above 1).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Nearest integer, ties to even.
std::int64_t RoundHalfEven(double value);
// n rounded to the nearest multiple of factor, a tie going to the even
// multiple (1235 with 10 gives 1240, 1225 gives 1220).
long RoundToMultiple(long n, int factor);

// A number with `decimals` decimals right-aligned in width, with a decimal
// point whatever the locale.
std::string FormatFixed(double value, int width, int decimals);
// A figure as the operator reads it, on the screen and on paper: every
// point between two digits becomes the Italian decimal comma; the rest of
// the text stays ("L. 20", "€.0,637"). The files keep their points.
std::string DecimalComma(std::string text);
// A total as the exits frame, the lot editor and the reports show it, with
// a decimal point: whole grams right-aligned in 8 (a wider total whole,
// never cut), or kilograms 6 wide with one decimal.
std::string TotalText(std::int64_t grams, bool inGrams);
// part of whole (above 0) as a percentage with two decimals and a point.
std::string ShareText(std::int64_t part, std::int64_t whole);
// A decimal number with a point (blanks around it allowed); no value when
// the text is not one.
std::optional<double> ParseDecimal(const std::string& text);

// True for a text of digits, blanks allowed before them.
bool IsWholeNumber(const std::string& text);
// Kilograms with a decimal point or comma ("1.5", "1,5", ".25", "2.") to
// grams, worked out on the digits themselves and rounded with ties to even
// (0.5015 kg is 502 g); no value when the text is not such a number.
std::optional<long> KilogramsToGrams(const std::string& text);

// A weight as the operator sees it (grams, or kilograms with a decimal
// mark) in the unit's counting units of `factor` grams: grams divided by
// the factor (integer division). Empty stays empty, a factor below 1 leaves
// the text; a decimal text that is not a number gives "0"; an integer text
// that is not a number gives no value.
std::optional<std::string> ScaleWeight(const std::string& text, int factor);
// The other way: a reading in the unit's units as grams. Empty stays
// empty; otherwise the text as an integer (leading blanks allowed), times
// the factor when it is 1 or more, zero-padded to 4 (a negative value: its
// sign, then the digits zero-padded to 3). No value when the text is not an
// integer.
std::optional<std::string> ScaleReading(const std::string& text, int factor);
