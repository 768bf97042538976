/*
 * Converts between raw bytes and a one-line printable form, and writes and reads fixed-width
 * decimal fields. Unescape is strict: any backslash not followed by r, n, a backslash, or x and
 * two hex digits makes the whole result nullopt.
 */
#include "text.h"

namespace pv6sim {

std::string Escape(std::string_view bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    // The cast makes bytes from 0x80 up compare as 128..255, so they take the \xHH path and shift
    // cleanly.
    const auto b = static_cast<unsigned char>(ch);
    if (b == '\\') {
      out += "\\\\";
    } else if (b == '\r') {
      out += "\\r";
    } else if (b == '\n') {
      out += "\\n";
    } else if (b >= 0x20 && b < 0x7f) {
      out += ch;
    } else {
      out += "\\x";
      // For example byte 200 gives 12 and 8, written "c8".
      out += kHex[b >> 4];
      out += kHex[b & 0x0f];
    }
  }
  return out;
}

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // A backslash at the very end has nothing to escape and is malformed.
    if (++i >= text.size()) return std::nullopt;
    switch (text[i]) {
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case '\\': out += '\\'; break;
      case 'x': {
        // Both hex digits must exist, so i + 2 has to be below the size.
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = HexValue(text[i + 1]);
        const int lo = HexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  return out;
}

// Fills from the right, so Digits(7, 3) gives "007" and Digits(12345, 3) gives "345"; a width of 0
// gives "".
std::string Digits(long long value, int width) {
  if (value < 0) value = 0;
  std::string out(static_cast<size_t>(width), '0');
  for (int i = width - 1; i >= 0 && value > 0; --i) {
    out[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out;
}

std::optional<long long> ParseDigits(std::string_view text) {
  // The 18-digit limit keeps value * 10 + 9 within long long, because eighteen nines is below
  // 9.22e18.
  if (text.empty() || text.size() > 18) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

Words SplitFirst(std::string_view line) {
  const auto space = line.find(' ');
  // Only the first space splits the line, so "junk a b" gives "junk" and "a b".
  if (space == std::string_view::npos) return {line, {}};
  return {line.substr(0, space), line.substr(space + 1)};
}

}  // namespace pv6sim
