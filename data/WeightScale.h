// Class limits as the operator sees them and as the program files keep them.
// With the scale factor "xmoltiply" (x) at 0 or 1 both are grams; above 1
// the files keep units of x grams (at most 999) while the editor shows grams
// in four digits. Texts are ASCII digits; a limit may also be typed in
// kilograms with a decimal point (or the Italian decimal comma) when x is
// above 1.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Numbers.h"

// The text of a stored limit as the editor shows it: as it is when factor
// is below 2, otherwise the stored number times factor with leading zeros to
// four digits (123 with 10 gives "1230"). Blank stays empty; a text that is
// not a number is shown as it is.
std::string ShownLimit(const std::string& stored, int factor);

enum class LimitFault { None, NotANumber, TooLarge };

// The text to store for a limit shown as shown. Below 2 the text as it is
// (it must be blank or a whole number); otherwise a whole number divided
// by factor, kilograms times 1000 divided by factor; a text with a decimal
// point that is not a number stores "0"; empty stays empty. Empty optional
// when the text cannot be stored, and fault says why: not a number, or
// larger than the three digits of the file hold (999 units of factor).
std::optional<std::string> StoredLimit(const std::string& shown, int factor, LimitFault* fault = nullptr);

// The largest weight in grams a limit can be stored as.
long LargestLimit(int factor);

// The first class in use whose limits are missing or do not rise, among
// the 13 stored limits (class k weighs from limit k to limit k+1). The
// classes in use end at the last limit that is neither blank nor zero;
// blank limits after it are unused classes.
struct ClassFault {
  int klass = 0;          // 1-based
  bool missing = false;   // a limit of the class is blank; else they do not rise
  bool lower = false;     // the missing limit is the lower one
};
std::optional<ClassFault> FirstFaultyClass(const std::vector<std::string>& limits);

// A weight field being left: cut to width, one "0" appended when shorter
// (the operator types the leading digits: 5 means 050, 50 means 500),
// blanks read as "0"; with factor above 0 rounded to a multiple of factor
// and capped at 999 times factor (or the largest multiple the width holds),
// then padded with "0" on the left to width. Kilograms are left as typed
// when factor is above 1. Empty optional when factor is above 0 and the
// text is not a number: the field then keeps what was typed.
std::optional<std::string> NormalisedWeight(const std::string& text, int width, int factor);
