#include "LotCsv.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "pv6arc.h"

namespace lotcsv {

namespace {

constexpr size_t kRecord = kLotRecordSize;
// Fields of the record: position from 0, width.
struct Span {
  size_t at, width;
};
constexpr Span kProgram{0, 2}, kDate{2, 8}, kTime{10, 5}, kDeclared{15, 8}, kNumero{23, 6}, kCode{29, 4},
    kName{33, 20}, kNote{53, 30};
constexpr size_t kFirstWeight = 83;  // 12 class totals, then Pesato and NonPesato, 8 each

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The longest row a record can give: every text byte doubled (UTF-8 or a
// doubled quote) and quoted, 14 weights of 10 characters, the lot number,
// separators and the line end.
constexpr size_t kLongestRow = 20 + 2 * 75 + 2 * 7 + 8 + 14 * 10 + 22 + 2;

// The writers below put their text at p and give back the end of it. The
// position travels as a value, never through memory: a store through a
// char pointer may alias anything, and a position kept in memory would be
// read again after every character.

// The field without the blanks that pad it.
void Trim(const char*& from, const char*& to) {
  while (from < to && Blank(*from)) ++from;
  while (to > from && Blank(to[-1])) --to;
}

// A text field: Latin-1 bytes as UTF-8, a control byte as "?", quoted
// when it holds the separator or a quote.
char* PutText(char* p, const char* record, Span span) {
  const char* from = record + span.at;
  const char* to = from + span.width;
  Trim(from, to);
  bool plain = true, quote = false;
  for (const char* c = from; c < to; ++c) {
    const unsigned char b = static_cast<unsigned char>(*c);
    plain &= b >= 0x20 && b < 0x7F;
    quote |= b == ';' || b == '"';
  }
  // Printable ASCII with nothing to quote, the common case, goes in one piece.
  if (plain && !quote) {
    const size_t n = static_cast<size_t>(to - from);
    std::memcpy(p, from, n);
    return p + n;
  }
  if (quote) *p++ = '"';
  for (const char* c = from; c < to; ++c) {
    const unsigned char b = static_cast<unsigned char>(*c);
    if (b < 0x20 || b == 0x7F || (b >= 0x80 && b < 0xA0)) {
      *p++ = '?';
    } else if (b < 0x80) {
      if (b == '"') *p++ = '"';
      *p++ = static_cast<char>(b);
    } else {
      *p++ = static_cast<char>(0xC0 | (b >> 6));
      *p++ = static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  if (quote) *p++ = '"';
  return p;
}

char* PutNumber(char* p, unsigned long n) {
  char digits[24];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (k > 0) *p++ = digits[--k];
  return p;
}

// Whole grams as kilograms with three decimals and a decimal comma; an
// empty cell when the text is not a whole number. Done on the digits
// themselves: the comma goes three digits from the right.
char* PutKilograms(char* p, const char* record, size_t at) {
  const char* from = record + at;
  const char* to = from + 8;
  Trim(from, to);
  bool negative = false;
  if (from < to && (*from == '-' || *from == '+')) negative = *from++ == '-';
  if (from == to) return p;
  bool zero = true;
  for (const char* c = from; c < to; ++c) {
    if (*c < '0' || *c > '9') return p;
    zero &= *c == '0';
  }
  while (to - from > 4 && *from == '0') ++from;  // leading zeros of the whole kilograms
  const size_t n = static_cast<size_t>(to - from);
  if (negative && !zero) *p++ = '-';
  if (n <= 3) {
    // Less than a kilogram: "0," and the grams on three digits.
    p[0] = '0';
    p[1] = ',';
    p[2] = p[3] = p[4] = '0';
    std::memcpy(p + 5 - n, from, n);
    return p + 5;
  }
  std::memcpy(p, from, n - 3);
  p += n - 3;
  *p++ = ',';
  std::memcpy(p, to - 3, 3);
  return p + 3;
}

// The declared weight as entered, kilograms with a point or a comma: the
// same number with a comma; an empty cell when it is not a number.
char* PutDeclared(char* p, const char* record) {
  const char* from = record + kDeclared.at;
  const char* to = from + kDeclared.width;
  Trim(from, to);
  const char* c = from;
  if (c < to && (*c == '-' || *c == '+')) ++c;
  int digits = 0, marks = 0;
  for (const char* d = c; d < to; ++d) {
    if (*d >= '0' && *d <= '9') ++digits;
    else if (*d == '.' || *d == ',') ++marks;
    else return p;
  }
  if (digits == 0 || marks > 1) return p;
  for (const char* d = from; d < to; ++d) *p++ = *d == '.' ? ',' : *d;
  return p;
}

// The rows of count records at bytes, the first being lot first + 1, into
// out; the end of what was written.
char* PutRows(const char* bytes, size_t count, size_t first, char* p) {
  static constexpr Span kTexts[] = {kDate, kTime, kProgram, kNumero, kCode, kName, kNote};
  for (size_t i = 0; i < count; ++i) {
    const char* r = bytes + i * kRecord;
    p = PutNumber(p, first + i + 1);
    for (const Span& span : kTexts) {
      *p++ = ';';
      p = PutText(p, r, span);
    }
    *p++ = ';';
    p = PutDeclared(p, r);
    for (size_t k = 0; k < 14; ++k) {
      *p++ = ';';
      p = PutKilograms(p, r, kFirstWeight + 8 * k);
    }
    p[0] = '\r';
    p[1] = '\n';
    p += 2;
  }
  return p;
}

std::string Preamble() { return "\xEF\xBB\xBF" + Header() + "\r\n"; }

bool WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string Header() {
  std::string h = "Registrazione;Data;Ora;Programma;Bolla ritiro;Codice produttore;Produttore;Note;Peso dichiarato (kg)";
  for (int k = 1; k <= 12; ++k) h += ";Calibro " + std::to_string(k) + " (kg)";
  h += ";Scarto Banchi (kg);Scarto Selezione (kg)";
  return h;
}

std::string FromArchive(const std::string& bytes, int* rows) {
  const size_t count = bytes.size() / kRecord;
  const std::string preamble = Preamble();
  std::string out(preamble.size() + count * kLongestRow, '\0');
  std::memcpy(out.data(), preamble.data(), preamble.size());
  char* end = PutRows(bytes.data(), count, 0, out.data() + preamble.size());
  out.resize(static_cast<size_t>(end - out.data()));
  if (rows) *rows = static_cast<int>(count);
  return out;
}

bool Export(const std::string& archivePath, const std::string& csvPath, int& rows, std::string& error) {
  rows = 0;
  const int in = ::open(archivePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0 && errno != ENOENT) {
    error = archivePath + ": " + std::strerror(errno);
    return false;
  }
  const int out = ::open(csvPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (out < 0) {
    error = csvPath + ": " + std::strerror(errno);
    if (in >= 0) ::close(in);
    return false;
  }
  // The archive goes through in blocks of records, each written out as
  // soon as it is converted: two small buffers, used again and again, for
  // an archive of any size.
  constexpr size_t kBlock = 2048;
  std::unique_ptr<char[]> records(new char[kBlock * kRecord]);
  std::unique_ptr<char[]> text(new char[kBlock * kLongestRow]);
  const std::string preamble = Preamble();
  bool ok = WriteAll(out, preamble.data(), preamble.size());
  size_t held = 0;  // bytes of records read and not yet converted
  size_t first = 0;  // the number of the next lot, less one
  while (ok && in >= 0) {
    const ssize_t n = ::read(in, records.get() + held, kBlock * kRecord - held);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = archivePath + ": " + std::strerror(errno);
      ok = false;
      break;
    }
    held += static_cast<size_t>(n);
    const size_t whole = held / kRecord;
    if (n == 0 || whole == kBlock) {
      char* end = PutRows(records.get(), whole, first, text.get());
      first += whole;
      // A part of a record at the end of the file is not a lot.
      const size_t rest = held - whole * kRecord;
      std::memmove(records.get(), records.get() + whole * kRecord, rest);
      held = rest;
      if (!WriteAll(out, text.get(), static_cast<size_t>(end - text.get()))) {
        error = csvPath + ": " + std::strerror(errno);
        ok = false;
      }
    }
    if (n == 0) break;
  }
  if (in >= 0) ::close(in);
  if (::close(out) != 0 && ok) {
    error = csvPath + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    ::unlink(csvPath.c_str());
    return false;
  }
  rows = static_cast<int>(first);
  return true;
}

}  // namespace lotcsv
