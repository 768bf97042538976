// Fixed-width text fields of the data files and the serial line.
#pragma once

#include <optional>
#include <string>

// Left-aligned in width: padded on the right with spaces, cut to width.
std::string FixLeft(const std::string& text, size_t width);
// Right-aligned in width: padded on the left with spaces, cut to its first
// width characters when longer.
std::string FixRight(const std::string& text, size_t width);
// A number right-aligned in width with leading zeros (never cut).
std::string ZeroFill(long value, size_t width);
// Prefixes "0" until the text is at least width long; never cuts.
std::string ZeroPad(std::string text, size_t width);
// Spaces in front (PadLeft) or after (PadRight) up to width; never cut;
// at most 34 spaces are added.
std::string PadLeft(const std::string& text, size_t width);
std::string PadRight(const std::string& text, size_t width);
// Every space replaced by "0".
std::string SpacesToZeros(std::string text);
// Strict decimal integer: optional blanks, optional sign, digits, optional
// trailing blanks; nothing else. Empty optional when the text is not one.
std::optional<long> ParseInteger(const std::string& text);
// Strict integer as the operator's toolkit reads one: leading blanks,
// an optional sign, digits and nothing after them.
std::optional<long> ParseStrictInteger(const std::string& text);
// Characters [from, from + count) counted from 1, clipped to the text.
std::string Field(const std::string& text, size_t from, size_t count);
