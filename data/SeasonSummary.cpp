/*
 * Sums the lot archive's fixed-width records into per-grower, per-program and overall rows in one
 * pass over the bytes. Each record is sliced in place through kLotFields. Its date is checked
 * against the calendar and the range, and its weights are read with Whole. A lot with any
 * unreadable field is counted and skipped, never partly added. Growers are keyed by the raw bytes
 * of code and name together and made into UTF-8 text once per group at the end. Programs sit in a
 * map, so their rows come out by number. seasoncsv writes the result as semicolon-separated rows.
 */
#include "SeasonSummary.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "Latin1.h"
#include "pv6arc.h"

namespace {

std::string_view Field(std::string_view record, const LotField& f) {
  // Each record passed in is a whole kLotRecordSize slice, so every field of the layout lies
  // inside it.
  return record.substr(f.at, f.width);
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A weight of the record: digits with blanks round them, a minus allowed;
// blanks alone are 0. None for anything else.
std::optional<std::int64_t> Whole(std::string_view field) {
  std::string_view text = Trimmed(field);
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
    // A lone "-" is not a number, while blanks alone leave the loop empty and read as 0.
    if (text.empty()) return std::nullopt;
  }
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Fields are at most 8 bytes wide, so value stays far inside the 64-bit range.
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

int Two(char a, char b) {
  return (a - '0') * 10 + (b - '0');
}
bool Digit(char c) {
  return c >= '0' && c <= '9';
}

void Add(SeasonRow& row, const SeasonRow& lot) {
  row.lots += lot.lots;
  row.declaredKg += lot.declaredKg;
  row.graded += lot.graded;
  for (size_t k = 0; k < 12; ++k) row.classes[k] += lot.classes[k];
  row.wasteBench += lot.wasteBench;
  row.wasteSelection += lot.wasteSelection;
}

// Kilograms with three decimals and a comma, from grams.
std::string Kilograms(std::int64_t grams) {
  const bool negative = grams < 0;
  // The magnitude goes through unsigned so the sign is written once, before the kilograms: -1500 g
  // gives "-1,500".
  const std::uint64_t g = negative ? static_cast<std::uint64_t>(-grams) : static_cast<std::uint64_t>(grams);
  std::string fraction = std::to_string(g % 1000);
  // The gram part is padded to three digits: 5 g gives "0,005".
  fraction.insert(0, 3 - fraction.size(), '0');
  return (negative ? "-" : "") + std::to_string(g / 1000) + "," + fraction;
}

// A text cell: control characters as "?", quoted when it holds ";" or a
// quote (a quote doubled).
std::string Cell(const std::string& utf8) {
  std::string text;
  bool quote = false;
  for (const char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    // Control bytes become "?" so that a stored name never breaks a row; bytes at or above 0x80
    // pass through.
    if (u < 0x20 || u == 0x7F) {
      text += '?';
      continue;
    }
    if (c == ';' || c == '"') quote = true;
    if (c == '"') text += '"';
    text += c;
  }
  // A text such as a"b becomes "a""b", quoted with its quote doubled.
  return quote ? "\"" + text + "\"" : text;
}

}  // namespace

std::optional<int> LotDay(std::string_view stored) {
  if (stored.size() != 8 || stored[2] != '-' || stored[5] != '-') return std::nullopt;
  for (const size_t i : {0u, 1u, 3u, 4u, 6u, 7u})
    if (!Digit(stored[i])) return std::nullopt;
  const int day = Two(stored[0], stored[1]), month = Two(stored[3], stored[4]),
            yy = Two(stored[6], stored[7]);
  // A stored "29-02-00" is the year 2000, divisible by 400, so its 29 February is accepted.
  const int year = yy >= 80 ? 1900 + yy : 2000 + yy;
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
  // yyyymmdd orders days as plain integers: "15-03-24" gives 20240315.
  return DayNumber(year, month, day);
}

SeasonSummary SummariseSeason(std::string_view bytes, int first, int last) {
  SeasonSummary s;
  // Groups by their fields as stored; names made text once at the end.
  std::unordered_map<std::string_view, SeasonRow> growers;
  std::map<int, SeasonRow> programs;
  // Integer division leaves a torn tail uncounted.
  const size_t count = bytes.size() / kLotRecordSize;
  for (size_t i = 0; i < count; ++i) {
    const std::string_view r = bytes.substr(i * kLotRecordSize, kLotRecordSize);
    const std::optional<int> day = LotDay(Field(r, kLotFields[kLotDate]));
    if (!day) {
      ++s.badDates;
      continue;
    }
    if (*day < first || *day > last) {
      ++s.outside;
      continue;
    }
    SeasonRow lot;
    lot.lots = 1;
    bool numbers = true;
    // take leaves the target at its default and clears numbers on a bad field, but every field is
    // still read, so each skipped lot is counted once.
    auto take = [&](const LotField& f, std::int64_t& into) {
      const auto v = Whole(Field(r, f));
      if (v)
        into = *v;
      else
        numbers = false;
    };
    take(kLotFields[kLotDeclared], lot.declaredKg);
    for (size_t k = 0; k < 12; ++k) {
      take(LotClassField(k), lot.classes[k]);
      lot.graded += lot.classes[k];
    }
    take(kLotFields[kLotPesato], lot.wasteBench);
    take(kLotFields[kLotNonPesato], lot.wasteSelection);
    int program = -1;
    {
      std::int64_t n = 0;
      // The program goes through take too, so a program field that is not a number also skips the
      // lot as a bad total.
      take(kLotFields[kLotProgram], n);
      program = static_cast<int>(n);
    }
    // Groups are only touched after every field has read, so a skipped lot adds nothing anywhere.
    if (!numbers) {
      ++s.badTotals;
      continue;
    }
    // The grower is its code and name as stored (the record keeps both).
    const std::string_view who =
        r.substr(kLotFields[kLotCode].at, kLotFields[kLotCode].width + kLotFields[kLotName].width);
    Add(growers[who], lot);
    Add(programs[program], lot);
    Add(s.total, lot);
  }
  for (auto& [who, row] : growers) {
    row.code = Latin1ToUtf8(std::string(Trimmed(who.substr(0, kLotFields[kLotCode].width))));
    row.name = Latin1ToUtf8(std::string(Trimmed(who.substr(kLotFields[kLotCode].width))));
    s.growers.push_back(std::move(row));
  }
  std::sort(s.growers.begin(), s.growers.end(), [](const SeasonRow& a, const SeasonRow& b) {
    return a.code != b.code ? a.code < b.code : a.name < b.name;
  });
  for (auto& [n, row] : programs) {
    // Programs 0 to 9 get a leading zero: 1 gives "01", while 12 and a negative number stay as
    // they are.
    row.code = (n >= 0 && n < 10 ? "0" : "") + std::to_string(n);
    s.programs.push_back(std::move(row));
  }
  s.total.name = "Totale";
  return s;
}

std::string SeasonSummary::Note() const {
  std::string note;
  auto lots = [](int n) { return std::to_string(n) + (n == 1 ? " bolla" : " bolle"); };
  if (badDates > 0) note = lots(badDates) + " con la data non leggibile";
  // Two bad dates and one bad total read "Non conteggiate: 2 bolle con la data non leggibile e 1
  // bolla con pesi non numerici."
  if (badTotals > 0) note += (note.empty() ? "" : " e ") + lots(badTotals) + " con pesi non numerici";
  if (note.empty()) return note;
  return "Non conteggiate: " + note + ".";
}

namespace seasoncsv {

std::string Header() {
  std::string h = "Riga;Codice;Nome;Bolle;Peso dichiarato (kg);Lavorato (kg)";
  for (int k = 1; k <= 12; ++k) h += ";Calibro " + std::to_string(k) + " (kg)";
  h += ";Scarto Banchi (kg);Scarto Selezione (kg)";
  return h;
}

std::string Text(const SeasonSummary& s) {
  std::string out = "\xEF\xBB\xBF" + Header() + "\r\n";
  auto row = [&out](const char* kind, const SeasonRow& r) {
    out += std::string(kind) + ";" + Cell(r.code) + ";" + Cell(r.name) + ";" + std::to_string(r.lots) + ";" +
           Kilograms(r.declaredKg * 1000) + ";" + Kilograms(r.graded);
    for (const std::int64_t grams : r.classes) out += ";" + Kilograms(grams);
    out += ";" + Kilograms(r.wasteBench) + ";" + Kilograms(r.wasteSelection) + "\r\n";
  };
  for (const SeasonRow& r : s.growers) row("Produttore", r);
  for (const SeasonRow& r : s.programs) row("Programma", r);
  row("Totale", s.total);
  return out;
}

}  // namespace seasoncsv
