#include "LotCsv.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "pv6arc.h"

namespace lotcsv {

namespace {

constexpr size_t kRecord = kLotRecordSize;
// The fields of the record, where kLotFields puts them.
constexpr const LotField &kProgram = kLotFields[kLotProgram], &kDate = kLotFields[kLotDate],
                         &kTime = kLotFields[kLotTime], &kDeclared = kLotFields[kLotDeclared],
                         &kNumero = kLotFields[kLotNumero], &kCode = kLotFields[kLotCode],
                         &kName = kLotFields[kLotName], &kNote = kLotFields[kLotNote];
// The 14 weights: the 12 class totals, then Pesato and NonPesato, one after
// the other.
constexpr size_t kWeights = kLotNonPesato - kLotClass1 + 1;

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The longest row a record can give: every text byte doubled (UTF-8 or a
// doubled quote) and quoted, the declared weight as it is, each weight of
// 8 digits with a sign and a comma, the lot number, separators and the line
// end.
constexpr size_t kTextBytes =
    kProgram.width + kDate.width + kTime.width + kNumero.width + kCode.width + kName.width + kNote.width;
constexpr size_t kLongestRow = 20 + 2 * kTextBytes + 2 * 7 + kDeclared.width + kWeights * 10 + 22 + 2;
// The writers below store whole words: they may write past the end of
// what they give back, though never past the longest their field can give,
// so that a row stays within kLongestRow of its start. A buffer for rows
// keeps these bytes spare at its end all the same. They read whole words
// of a field too, never past the end of its record.
constexpr size_t kSpare = 16;
// Records converted at a time: the records and their rows stay in the
// processor's cache between reading, converting and writing.
constexpr size_t kBlock = 2048;

// The writers below put their text at p and give back the end of it. The
// position travels as a value, never through memory: a store through a
// char pointer may alias anything, and a position kept in memory would be
// read again after every character.

// Fields are looked at eight bytes at a time, as one 64-bit word: byte i
// of the field is byte i of the word counting from the low end. Each test
// below gives the high bit of every byte that passes it, computed so that
// no carry crosses from one byte into the next.
static_assert(std::endian::native == std::endian::little, "fields are read as little-endian words");
using Word = std::uint64_t;
constexpr Word kOnes = 0x0101010101010101, kHigh = 0x8080808080808080, kLow = ~kHigh;
constexpr Word kZeros = kOnes * '0', kSpaces = kOnes * ' ';

Word Load(const char* at) {
  Word w;
  std::memcpy(&w, at, sizeof w);
  return w;
}

// The bytes of w that equal c.
Word Equal(Word w, unsigned char c) {
  const Word x = w ^ (kOnes * c);
  return ~(((x & kLow) + kLow) | x) & kHigh;
}
// The bytes of w that are digits: at least '0', below '9' + 1, ASCII.
Word Digits(Word w) {
  const Word low = w & kLow;
  return (low + kOnes * (0x80 - '0')) & ~(low + kOnes * (0x80 - '9' - 1)) & ~w & kHigh;
}
// Bytes first to last of a word.
Word Bytes(unsigned first, unsigned last) { return (kHigh >> 8 * (7 - last)) & (kHigh << 8 * first); }
unsigned First(Word bytes) { return static_cast<unsigned>(std::countr_zero(bytes)) / 8; }
unsigned Last(Word bytes) { return static_cast<unsigned>(63 - std::countl_zero(bytes)) / 8; }
// The bytes of w that are not blanks.
Word Filled(Word w) { return ~(Equal(w, ' ') | Equal(w, '\t')) & kHigh; }

// The field without the blanks that pad it; the blanks at the end, most
// of a long text, are passed over eight at a time.
inline void Trim(const char*& from, const char*& to) {
  while (from < to && Blank(*from)) ++from;
  for (; to - from >= 8; to -= 8) {
    const Word filled = Filled(Load(to - 8));
    if (filled != 0) {
      to -= 7 - Last(filled);
      return;
    }
  }
  while (to > from && Blank(to[-1])) --to;
}

// The bytes of w that have a value quoted.
inline Word Quotes(Word w) { return Equal(w, ';') | Equal(w, '"'); }
// The bytes of w that do not go into the CSV as they are: outside
// printable ASCII (a control byte, a Latin-1 letter), or the separator or
// a quote.
inline Word Unplain(Word w) {
  const Word low = w & kLow;
  const Word notAscii = w, control = ~(low + kOnes * (0x80 - ' ')), del = low + kOnes;
  return ((notAscii | control | del) & kHigh) | Quotes(w);
}

// The bytes of the width at field that pass test, looked at in words: the
// last word overlaps the one before, or for a short field reaches past it
// (the texts come before the weights, never at the end of the record) and
// has the bytes beyond it masked off.
template <size_t width, typename Test>
Word Any(const char* field, Test test) {
  Word found = 0;
  for (size_t i = 0; i + 8 <= width; i += 8) found |= test(Load(field + i));
  if constexpr (width < 8) found |= test(Load(field)) & ~(~Word{0} << 8 * width);
  else if constexpr (width % 8 != 0) found |= test(Load(field + width - 8));
  return found;
}

// Each byte as it goes into a quoted value: a Latin-1 letter as its two
// UTF-8 bytes, a control byte (below 0x20, 0x7F to 0x9F) as "?", a quote
// doubled, anything else as it is.
struct Utf8 {
  char bytes[2];
  unsigned char size;
};
constexpr std::array<Utf8, 256> kUtf8 = [] {
  std::array<Utf8, 256> utf8{};
  for (int b = 0; b < 256; ++b) {
    if (b < 0x20 || b == 0x7F || (b >= 0x80 && b < 0xA0)) utf8[b] = {{'?', 0}, 1};
    else if (b == '"') utf8[b] = {{'"', '"'}, 2};
    else if (b < 0x80) utf8[b] = {{static_cast<char>(b), 0}, 1};
    else utf8[b] = {{static_cast<char>(0xC0 | (b >> 6)), static_cast<char>(0x80 | (b & 0x3F))}, 2};
  }
  return utf8;
}();

// A text field of width bytes: Latin-1 bytes as UTF-8, a control byte as
// "?", quoted when it holds the separator or a quote.
template <size_t width>
char* PutText(char* p, const char* field) {
  const char* from = field;
  const char* to = field + width;
  Trim(from, to);
  // Printable ASCII with nothing to quote, the common case, goes in one
  // piece of the field's width. Looked at over the whole width: the blanks
  // that pad the text are plain, and a tab among them only sends the text
  // the longer way, which gives the same.
  if (Any<width>(field, Unplain) == 0) {
    std::memcpy(p, from, width);
    return p + (to - from);
  }
  const bool quote = Any<width>(field, Quotes) != 0;
  if (quote) *p++ = '"';
  for (const char* c = from; c < to; ++c) {
    const Utf8& u = kUtf8[static_cast<unsigned char>(*c)];
    std::memcpy(p, u.bytes, 2);
    p += u.size;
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

// Eight digits of whole grams, zeros in front, as kilograms with three
// decimals and a decimal comma: the leading zeros dropped down to four
// digits, the comma three from the right.
char* PutGrams(char* p, Word digits) {
  const unsigned zeros = std::min(First((digits ^ kZeros) | Word{1} << 63), 4u);
  const unsigned size = 8 - zeros;
  // The whole kilograms, then the comma and the three digits of the grams
  // over the last three.
  const Word kept = digits >> 8 * zeros;
  std::memcpy(p, &kept, sizeof kept);
  const std::uint32_t grams = ',' | static_cast<std::uint32_t>(digits >> 40) << 8;
  std::memcpy(p + size - 3, &grams, sizeof grams);
  return p + size + 1;
}

// Whole grams as kilograms; an empty cell when the text is not a whole
// number. A weight's field is read as one word.
static_assert([] {
  for (size_t id = kLotClass1; id <= kLotNonPesato; ++id)
    if (kLotFields[id].width != sizeof(Word)) return false;
  return true;
}(), "a weight's field is one word");
char* PutKilograms(char* p, const char* field) {
  const Word w = Load(field);
  const Word digits = Digits(w);
  const int blanks = std::countr_zero(digits) & ~7;  // bits, a byte's worth each
  const Word front = (Word{1} << (blanks & 63)) - 1;
  Word value;
  if (digits == (kHigh & ~front) && (w & front) == (kSpaces & front)) {
    // As the archive writes a weight: spaces, then digits to the end of the
    // field. The spaces become zeros.
    value = (w & ~front) | (kZeros & front);
  } else {
    // Anything else: blanks (spaces or tabs) on either side, a sign, then
    // nothing but digits.
    const Word filled = Filled(w);
    if (filled == 0) return p;
    const unsigned first = First(filled), last = Last(filled);
    const char lead = field[first];
    const unsigned from = first + (lead == '-' || lead == '+');
    if (from > last) return p;  // a sign alone
    const Word needed = Bytes(from, last);
    if ((digits & needed) != needed) return p;
    const unsigned n = last - from + 1;
    value = ((w >> 8 * from) << 8 * (8 - n)) | (kZeros & ~(~Word{0} << 8 * (8 - n)));
    if (lead == '-' && value != kZeros) *p++ = '-';
  }
  return PutGrams(p, value);
}

// The declared weight as entered, kilograms with a point or a comma: the
// same number with a comma; an empty cell when it is not a number. The
// field is read as one word.
static_assert(kDeclared.width == sizeof(Word), "the declared weight's field is one word");
char* PutDeclared(char* p, const char* field) {
  const Word w = Load(field);
  const Word filled = Filled(w);
  if (filled == 0) return p;
  const unsigned first = First(filled), last = Last(filled);
  const char lead = field[first];
  const unsigned from = first + (lead == '-' || lead == '+');
  if (from > last) return p;  // a sign alone
  const Word needed = Bytes(from, last), points = Equal(w, '.'), digits = Digits(w) & needed;
  const Word marks = (points | Equal(w, ',')) & needed;
  if ((digits | marks) != needed || digits == 0 || (marks & (marks - 1)) != 0) return p;  // one mark at most
  // '.' and ',' differ in one bit only.
  const Word text = (w ^ (points >> 6)) >> 8 * first;
  std::memcpy(p, &text, sizeof text);
  return p + (last - first + 1);
}

// The program as the archive and the lot list show it, two digits with a
// zero in front ("01"): a number stored right-aligned (" 1") gets its
// zero; anything else goes as a text.
static_assert(kProgram.width == 2, "the program is two characters");
char* PutProgram(char* p, const char* field) {
  const char a = field[0], b = field[1];
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (digit(b) && (digit(a) || a == ' ')) {
    p[0] = a == ' ' ? '0' : a;
    p[1] = b;
    return p + 2;
  }
  return PutText<kProgram.width>(p, field);
}

// The date "dd-mm-yy" (the lots are of this century) as "dd/mm/yyyy", the
// form an Italian spreadsheet takes for a date; a day stored with a blank
// in front gets its zero. A date in any other form goes as a text.
static_assert(kDate.width == 8, "the date is dd-mm-yy");
char* PutDate(char* p, const char* field) {
  char d[kDate.width];
  std::memcpy(d, field, sizeof d);
  if (d[0] == ' ') d[0] = '0';
  const auto digits = [&d](int at) {
    return d[at] >= '0' && d[at] <= '9' && d[at + 1] >= '0' && d[at + 1] <= '9';
  };
  const auto mark = [&d](int at) { return d[at] == '-' || d[at] == '/'; };
  if (!(digits(0) && mark(2) && digits(3) && mark(5) && digits(6))) return PutText<kDate.width>(p, field);
  const char out[10] = {d[0], d[1], '/', d[3], d[4], '/', '2', '0', d[6], d[7]};
  std::memcpy(p, out, sizeof out);
  return p + sizeof out;
}

// The rows of count records at bytes, the first being lot first + 1, into
// out; the end of what was written.
char* PutRows(const char* bytes, size_t count, size_t first, char* p) {
  for (size_t i = 0; i < count; ++i) {
    const char* r = bytes + i * kRecord;
    p = PutNumber(p, first + i + 1);
    *p++ = ';';
    p = PutDate(p, r + kDate.at);
    *p++ = ';';
    p = PutText<kTime.width>(p, r + kTime.at);
    *p++ = ';';
    p = PutProgram(p, r + kProgram.at);
    *p++ = ';';
    p = PutText<kNumero.width>(p, r + kNumero.at);
    *p++ = ';';
    p = PutText<kCode.width>(p, r + kCode.at);
    *p++ = ';';
    p = PutText<kName.width>(p, r + kName.at);
    *p++ = ';';
    p = PutText<kNote.width>(p, r + kNote.at);
    *p++ = ';';
    p = PutDeclared(p, r + kDeclared.at);
    for (size_t k = 0; k < kWeights; ++k) {
      *p++ = ';';
      p = PutKilograms(p, r + kLotFields[kLotClass1 + k].at);
    }
    p[0] = '\r';
    p[1] = '\n';
    p += 2;
  }
  return p;
}

std::string Preamble() { return "\xEF\xBB\xBF" + Header() + "\r\n"; }

}  // namespace

std::string Header() {
  std::string h = "Registrazione;Data;Ora;Programma;Bolla ritiro;Codice produttore;Produttore;Note;Peso dichiarato (kg)";
  for (int k = 1; k <= 12; ++k) h += ";Calibro " + std::to_string(k) + " (kg)";
  h += ";Scarto Banchi (kg);Scarto Selezione (kg)";
  return h;
}

std::string FromArchive(const std::string& bytes, int* rows) {
  const size_t count = bytes.size() / kRecord;
  std::string out = Preamble();
  // Converted in blocks through a small buffer and appended: the text is
  // reserved once and only what the rows fill is ever touched.
  out.reserve(out.size() + count * kLongestRow);
  std::unique_ptr<char[]> text(new char[kBlock * kLongestRow + kSpare]);
  for (size_t first = 0; first < count; first += kBlock) {
    char* end = PutRows(bytes.data() + first * kRecord, std::min(kBlock, count - first), first, text.get());
    out.append(text.get(), end);
  }
  if (rows) *rows = static_cast<int>(count);
  return out;
}

std::string FromLots(const std::string& bytes, const std::vector<int>& lots, int* rows) {
  const size_t count = bytes.size() / kRecord;
  std::string out = Preamble();
  out.reserve(out.size() + lots.size() * kLongestRow);
  std::unique_ptr<char[]> text(new char[kBlock * kLongestRow + kSpare]);
  int written = 0;
  char* end = text.get();
  size_t held = 0;  // rows in the buffer
  for (const int lot : lots) {
    if (lot < 1 || static_cast<size_t>(lot) > count) continue;
    const size_t at = static_cast<size_t>(lot) - 1;
    end = PutRows(bytes.data() + at * kRecord, 1, at, end);
    ++written;
    if (++held == kBlock) {
      out.append(text.get(), end);
      end = text.get();
      held = 0;
    }
  }
  out.append(text.get(), end);
  if (rows) *rows = written;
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
  std::unique_ptr<char[]> records(new char[kBlock * kRecord]);
  std::unique_ptr<char[]> text(new char[kBlock * kLongestRow + kSpare]);
  const std::string preamble = Preamble();
  bool ok = WriteAll(out, preamble.data(), preamble.size());
  if (!ok) error = csvPath + ": " + std::strerror(errno);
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
  if (!ok) return false;
  rows = static_cast<int>(first);
  return true;
}

}  // namespace lotcsv
