/*
 * Converts between UTF-8 and single-byte Latin-1. Utf8ToLatin1 decodes each sequence by its lead
 * byte and keeps code points up to 0xFF as one byte; Latin1ToUtf8 writes each byte from 0x80 up as
 * two bytes.
 */
#include "Latin1.h"

std::string Utf8ToLatin1(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    int extra = 0;
    unsigned cp = 0;
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
    else { out += '?'; ++i; continue; }  // stray continuation or invalid lead byte
    bool ok = true;
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + k >= utf8.size()) { ok = false; break; }
      const unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
      if ((cc & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // A short or broken sequence yields one '?' and advances a single byte, so the next byte is
    // read afresh as a lead.
    if (!ok) { out += '?'; ++i; continue; }
    // E.g. C3 A9 gives cp 0xE9, kept as one byte; any code point above 0xFF gives '?'.
    out += cp <= 0xFF ? static_cast<char>(cp) : '?';
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

std::string Latin1ToUtf8(const std::string& latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char ch : latin1) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}
