// Small text helpers shared by the device model and the control channel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pv6sim {

// Writes bytes for one line of the control channel: printable ASCII as is
// (a space stays a plain space), "\r", "\n", "\\", and "\xHH" for the rest.
std::string Escape(std::string_view bytes);

// The reverse of Escape, also used for the texts of "junk" commands.
// Accepts \r \n \\ \xHH; anything else after a backslash is malformed.
std::optional<std::string> Unescape(std::string_view text);

// A non-negative number as a fixed-width field of decimal digits, the way the
// unit puts numbers on the line. A value too wide for the field keeps its
// lowest digits, like a counter that wraps; negative values read as 0.
std::string Digits(long long value, int width);

// The value of a text made only of decimal digits; nullopt for an empty text
// or any other character.
std::optional<long long> ParseDigits(std::string_view text);

// True for a non-empty text made only of decimal digits, of any length.
bool AllDigits(std::string_view text);

// The leading word of a control line and the rest after one separating space.
struct Words {
  std::string_view head;
  std::string_view rest;
};
Words SplitFirst(std::string_view line);

}  // namespace pv6sim
