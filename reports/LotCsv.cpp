#include "LotCsv.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "AtomicFile.h"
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

// The field without the blanks that pad it.
void Trim(const char*& from, const char*& to) {
  while (from < to && Blank(*from)) ++from;
  while (to > from && Blank(to[-1])) --to;
}

// A text field: Latin-1 bytes as UTF-8, a control byte as "?", quoted
// when it holds the separator or a quote.
void AppendText(std::string& out, const char* record, Span span) {
  const char* from = record + span.at;
  const char* to = from + span.width;
  Trim(from, to);
  bool quote = false;
  for (const char* c = from; c < to; ++c)
    if (*c == ';' || *c == '"') quote = true;
  if (quote) out += '"';
  for (const char* c = from; c < to; ++c) {
    const unsigned char b = static_cast<unsigned char>(*c);
    if (b < 0x20 || b == 0x7F || (b >= 0x80 && b < 0xA0)) {
      out += '?';
    } else if (b < 0x80) {
      if (b == '"') out += '"';
      out += static_cast<char>(b);
    } else {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  if (quote) out += '"';
}

// Whole grams as kilograms with three decimals and a decimal comma; an
// empty cell when the text is not a whole number.
void AppendKilograms(std::string& out, const char* record, size_t at) {
  const char* from = record + at;
  const char* to = from + 8;
  Trim(from, to);
  bool negative = false;
  if (from < to && (*from == '-' || *from == '+')) negative = *from++ == '-';
  if (from == to) return;
  unsigned long grams = 0;
  for (const char* c = from; c < to; ++c) {
    if (*c < '0' || *c > '9') return;
    grams = grams * 10 + static_cast<unsigned long>(*c - '0');
  }
  char digits[32];
  int n = 0;
  unsigned long kilos = grams / 1000;
  do {
    digits[n++] = static_cast<char>('0' + kilos % 10);
    kilos /= 10;
  } while (kilos > 0);
  if (negative && grams != 0) out += '-';
  while (n > 0) out += digits[--n];
  const unsigned long rest = grams % 1000;
  out += ',';
  out += static_cast<char>('0' + rest / 100);
  out += static_cast<char>('0' + rest / 10 % 10);
  out += static_cast<char>('0' + rest % 10);
}

// The declared weight as entered, kilograms with a point or a comma: the
// same number with a comma; an empty cell when it is not a number.
void AppendDeclared(std::string& out, const char* record) {
  const char* from = record + kDeclared.at;
  const char* to = from + kDeclared.width;
  Trim(from, to);
  const char* c = from;
  if (c < to && (*c == '-' || *c == '+')) ++c;
  int digits = 0, marks = 0;
  for (const char* d = c; d < to; ++d) {
    if (*d >= '0' && *d <= '9') ++digits;
    else if (*d == '.' || *d == ',') ++marks;
    else return;
  }
  if (digits == 0 || marks > 1) return;
  for (const char* d = from; d < to; ++d) out += *d == '.' ? ',' : *d;
}

void AppendNumber(std::string& out, int n) {
  char digits[16];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (k > 0) out += digits[--k];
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
  std::string out;
  out.reserve(count * 240 + 512);
  out += "\xEF\xBB\xBF";
  out += Header();
  out += "\r\n";
  for (size_t i = 0; i < count; ++i) {
    const char* r = bytes.data() + i * kRecord;
    AppendNumber(out, static_cast<int>(i + 1));
    for (Span span : {kDate, kTime, kProgram, kNumero, kCode, kName, kNote}) {
      out += ';';
      AppendText(out, r, span);
    }
    out += ';';
    AppendDeclared(out, r);
    for (size_t k = 0; k < 14; ++k) {
      out += ';';
      AppendKilograms(out, r, kFirstWeight + 8 * k);
    }
    out += "\r\n";
  }
  if (rows) *rows = static_cast<int>(count);
  return out;
}

bool Export(const std::string& archivePath, const std::string& csvPath, int& rows, std::string& error) {
  std::string bytes;
  if (ReadFile(archivePath, bytes, &error) == ReadOutcome::Failed) return false;
  const std::string csv = FromArchive(bytes, &rows);
  std::FILE* f = std::fopen(csvPath.c_str(), "wb");
  if (!f) {
    error = csvPath + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(csv.data(), 1, csv.size(), f) == csv.size();
  const int writeErrno = errno;
  if (std::fclose(f) != 0 || !written) {
    error = csvPath + ": " + std::strerror(written ? errno : writeErrno);
    std::remove(csvPath.c_str());
    return false;
  }
  return true;
}

}  // namespace lotcsv
