/*
 * Converts between the stored machine configuration and settings and the texts of the installation
 * and line-calibration forms, and checks every typed number before it is kept. TextsOf renders the
 * configuration as field texts. TakeTexts reads them back through FieldNumber and the rule table
 * built once by MakeRules, where RuleOf finds each field's limits. It returns either a whole new
 * configuration or the unchanged one with its refusals. SheetLines prints the texts as they stand,
 * and the calibration helpers treat the sample weight and the four factors the same way, all or
 * nothing.
 */
#include "InstallRules.h"

#include <algorithm>

#include "FixedWidth.h"

namespace install {

// Item 0 is the disabled port and item n is COMn, so a selected index is stored as the port number
// without conversion.
std::vector<std::string> PortItems() {
  std::vector<std::string> items{"non abilitata"};
  for (int n = 1; n <= 9; ++n) items.push_back("COM" + std::to_string(n));
  return items;
}

// Boards of type 0 or 1 get only the first two items; the three-step items sit at indexes 2 and 3
// so that MagnetItem and MagnetOf can compute the index arithmetically.
std::vector<std::string> MagnetItems(int boardType) {
  std::vector<std::string> items{"variabile", "100%"};
  if (boardType > 1) {
    items.push_back("60% /3 Passi");
    items.push_back("100% /3 Passi");
  }
  return items;
}

int MagnetItem(int tipoAttivMagn, int treStep, int boardType) {
  // The low bit picks the drive (0 for TipoAttivMagn 1, 1 for any other value) and the next bit
  // the three-step flag: TipoAttivMagn 2 with TreStep 1 gives 1 + 2 = 3, "100% /3 Passi".
  const int item = (tipoAttivMagn == 1 ? 0 : 1) + (treStep == 1 ? 2 : 0);
  // On a board with two items, indexes 2 and 3 do not exist, so a three-step setting there yields
  // -1 and the form shows no selection.
  return item < static_cast<int>(MagnetItems(boardType).size()) ? item : -1;
}

std::optional<MagnetDrive> MagnetOf(int item) {
  if (item < 0 || item > 3) return std::nullopt;
  // The inverse of MagnetItem: even items give TipoAttivMagn 1 and odd ones 2, and items 2 and 3
  // set TreStep, so item 2 gives {1, 1}.
  return MagnetDrive{item % 2 == 0 ? 1 : 2, item >= 2 ? 1 : 0};
}

std::vector<std::string> TareItems() {
  std::vector<std::string> items{"TARA/LINEA", "TARA/TAZZA"};
  // Items 2 to 7 are the increment tares of 1 to 6 grams; TakeTexts turns item n of these into
  // LevDtara n - 1.
  for (int n = 1; n <= 6; ++n) items.push_back("TARA INC.(" + std::to_string(n) + "gr)");
  return items;
}

namespace {

constexpr const char* kTwoDigits = "due cifre in q52.cfg e nella configurazione della centralina";

// Lists the fields in the order TakeTexts reads them; every name TakeTexts passes to its take
// lambda must appear here, since take dereferences RuleOf's result without a check.
std::vector<FieldRule> MakeRules() {
  std::vector<FieldRule> r = {
      {"NumTazze1", "Numero Tazze/L.", 4, 1, kMostCups, "la tabella delle tare della centralina tiene 512 tazze"},
      {"DurataMagn", "Durata Att.", 2, 0, 99, "due cifre"},
      {"rittara", "Rit. Tara", 3, 0, 255, "la centralina accetta da 0 a 255"},
      {"FaseZero", "Fase Zero Encoder", 2, 0, 99, kTwoDigits},
      {"Apertura", "Apertura Magneti", 2, 0, 99, kTwoDigits},
  };
  for (int k = 1; k <= 4; ++k) {
    const std::string line = " Linea " + std::to_string(k);
    static const char* const names[3][4] = {{"Ini1", "Ini2", "Ini3", "Ini4"},
                                            {"Fin1", "Fin2", "Fin3", "Fin4"},
                                            {"Kappa1", "Kappa2", "Kappa3", "Kappa4"}};
    r.push_back({names[0][k - 1], "Lettura Inizio" + line, 2, 0, 99, kTwoDigits});
    r.push_back({names[1][k - 1], "Lettura Fine" + line, 2, 0, 99, kTwoDigits});
    // The factor range comes from kLeastFactor and kMostFactor, the same limits TakeFactors
    // applies on the calibration form.
    r.push_back({names[2][k - 1], "K-peso" + line, 4, kLeastFactor, kMostFactor,
                 "quattro cifre; con 0 la linea non pesa"});
  }
  // FieldRule keeps only a const char* name, so the "Dist" strings live in a static array whose
  // c_str() pointers stay valid for the whole run.
  static const std::array<std::string, 30> dist = [] {
    std::array<std::string, 30> names;
    for (size_t k = 0; k < names.size(); ++k) names[k] = "Dist" + std::to_string(k + 1);
    return names;
  }();
  for (size_t k = 0; k < dist.size(); ++k)
    r.push_back({dist[k].c_str(), "Distanza Uscita " + std::to_string(k + 1), 2, 0, 99, kTwoDigits});
  return r;
}

// The width grows to the digit count, so no digits are lost: 7 at width 2 is padded to two
// characters, while 1234 at width 2 keeps all four digits.
std::string Shown(long value, size_t width) { return FixRight(std::to_string(value), std::max(width, std::to_string(value).size())); }

}  // namespace

const std::vector<FieldRule>& FieldRules() {
  // Built on first call and kept, so the pointers RuleOf returns stay valid.
  static const std::vector<FieldRule> rules = MakeRules();
  return rules;
}

const FieldRule* RuleOf(const std::string& name) {
  for (const FieldRule& r : FieldRules())
    if (name == r.name) return &r;
  return nullptr;
}

std::optional<long> FieldNumber(const std::string& text) {
  // Only spaces are trimmed, at both ends; empty text or text of blanks only gives no number.
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const size_t last = text.find_last_not_of(' ');
  const std::string digits = text.substr(first, last - first + 1);
  // A sign, a decimal point or an inner blank refuses the text, and at most nine digits pass, so
  // std::stol always fits: "  042 " gives 42, while "4 2" and "-1" give nothing.
  if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stol(digits);
}

InstallTexts TextsOf(const cConfiguration& config, int boardType) {
  const rcConfigMacchina& m = config.machine;
  const Pv6Settings& s = config.settings;
  InstallTexts t;
  t.comCentralina = m.ComCentralina;
  t.comAusiliaria = m.ComAusiliaria;
  t.numLinee = m.NumLinee;
  t.numUscite = m.NumUscite;
  // -1 when the board's list lacks the stored combination; TakeTexts then leaves both magnet
  // settings unchanged.
  t.magnetItem = MagnetItem(m.TipoAttivMagn, s.TreStep, boardType);
  t.tipTara = s.TipTara();
  t.rotation = s.RotationDirection;
  t.numTazze = Shown(m.NumTazze, 4);
  t.durataMagn = Shown(s.DurataMagneti, 2);
  // A width of 1 adds no blanks: the delay shows with its digits only.
  t.ritTara = Shown(s.DelayTara, 1);
  t.faseZero = Shown(m.FaseZero, 2);
  t.apertura = Shown(m.Apertura, 2);
  for (size_t k = 0; k < 4; ++k) {
    t.kappa[k] = Shown(m.Kappa[k], 4);
    t.ini[k] = Shown(m.Ini[k], 2);
    t.fin[k] = Shown(m.Fin[k], 2);
  }
  for (size_t k = 0; k < 30; ++k) t.dist[k] = Shown(m.Dist[k], 2);
  return t;
}

Taken TakeTexts(const InstallTexts& t, const rcConfigMacchina& machine, const Pv6Settings& settings) {
  // The copies are edited in place and overwritten with the originals at the end if anything was
  // refused, so the caller gets every field or none.
  Taken out{machine, settings, {}};
  rcConfigMacchina& m = out.machine;
  Pv6Settings& s = out.settings;
  // One field: checked against its rule, taken into target.
  auto take = [&out](const char* name, const std::string& text, int& target) {
    const FieldRule& rule = *RuleOf(name);
    const auto value = FieldNumber(text);
    std::string why;
    if (!value)
      why = QuotedValue(text) + " non è un numero";
    else if (*value < rule.min || *value > rule.max)
      why = std::to_string(*value) + " fuori dai limiti " + std::to_string(rule.min) + ".." +
            std::to_string(rule.max) + " (" + rule.why + ")";
    // The cast fits int because the value already passed the rule's range, at most 9999 in the
    // table.
    if (why.empty()) target = static_cast<int>(*value);
    else out.refused.push_back({name, rule.caption + ": " + why});
  };
  // A list item is taken only inside min..max; every minimum here is 0 or more, so -1, no
  // selection, is always refused.
  auto list = [&out](const char* name, const char* caption, int item, int min, int max, int& target) {
    if (item >= min && item <= max) target = item;
    else out.refused.push_back({name, std::string(caption) + ": nessuna scelta valida"});
  };

  list("ComSel1", "Seriale Centralina", t.comCentralina, 0, 9, m.ComCentralina);
  list("ComSel2", "Seriale Ausiliaria", t.comAusiliaria, 0, 9, m.ComAusiliaria);
  list("LineeSel1", "Numero linee", t.numLinee, 1, 4, m.NumLinee);
  list("UsciteSel2", "Numero Uscite", t.numUscite, 1, kMostExits, m.NumUscite);
  take("NumTazze1", t.numTazze, m.NumTazze);
  take("DurataMagn", t.durataMagn, s.DurataMagneti);
  take("rittara", t.ritTara, s.DelayTara);
  take("FaseZero", t.faseZero, m.FaseZero);
  take("Apertura", t.apertura, m.Apertura);
  for (size_t k = 0; k < 4; ++k) {
    const std::string n = std::to_string(k + 1);
    take(("Ini" + n).c_str(), t.ini[k], m.Ini[k]);
    take(("Fin" + n).c_str(), t.fin[k], m.Fin[k]);
    take(("Kappa" + n).c_str(), t.kappa[k], m.Kappa[k]);
  }
  // A window that ends where it begins, or before, weighs nothing.
  for (size_t k = 0; k < 4; ++k) {
    // The order check runs only when neither Ini nor Fin of the line was refused, so one bad text
    // gives one refusal; Ini 40 with Fin 40 is refused under "Fin", quoting both numbers.
    const bool bothTaken = std::none_of(out.refused.begin(), out.refused.end(), [k](const Refusal& r) {
      const std::string n = std::to_string(k + 1);
      return r.field == "Ini" + n || r.field == "Fin" + n;
    });
    if (bothTaken && m.Ini[k] >= m.Fin[k])
      out.refused.push_back({"Fin" + std::to_string(k + 1),
                             "Lettura I/F Linea " + std::to_string(k + 1) + ": la fine (" + std::to_string(m.Fin[k]) +
                                 ") deve venire dopo l'inizio (" + std::to_string(m.Ini[k]) + ")"});
  }
  // Exits the form shows; the others keep their distance.
  const int shownExits = std::max(kExitsAlwaysShown, std::clamp(t.numUscite, 1, kMostExits));
  for (int k = 0; k < shownExits; ++k)
    take(("Dist" + std::to_string(k + 1)).c_str(), t.dist[static_cast<size_t>(k)], m.Dist[static_cast<size_t>(k)]);

  // MagnetOf gives nothing for -1, so with no item selected TipoAttivMagn and TreStep keep their
  // values.
  if (const auto drive = MagnetOf(t.magnetItem)) {
    m.TipoAttivMagn = drive->tipoAttivMagn;
    s.TreStep = drive->treStep;
  }
  // Item 0 is tare per line, item 1 per cup, items 2..7 per cup with increments: item 5 sets
  // TaraTazza, TaraInc and LevDtara 4, while items 0 and 1 leave LevDtara at 1.
  if (t.tipTara >= 0 && t.tipTara <= 7) {
    s.TaraTazza = t.tipTara >= 1;
    s.TaraInc = t.tipTara >= 2;
    s.LevDtara = t.tipTara >= 2 ? t.tipTara - 1 : 1;
  } else {
    out.refused.push_back({"tiptara", "Tipo Tara: nessuna scelta valida"});
  }
  // Any value but 1 is stored as 0, so the rotation is never refused.
  s.RotationDirection = t.rotation == 1 ? 1 : 0;
  // Undoes every change made above, magnet, tare and rotation included, when any field was
  // refused.
  if (!out.Ok()) {
    out.machine = machine;
    out.settings = settings;
  }
  return out;
}

std::vector<std::string> SheetLines(const InstallTexts& t, int boardType, const std::string& when) {
  // An index outside the list prints as an empty string, so a form with no magnet item selected
  // still prints its line.
  auto item = [](const std::vector<std::string>& items, int index) {
    return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<size_t>(index)] : std::string();
  };
  const std::vector<std::string> ports = PortItems();
  std::vector<std::string> lines = {
      "",
      " ---- Stampa INSTALLAZIONE ---------- data= " + when + " ",
      "",
      "Porta Comunicazione con centralina = " + item(ports, t.comCentralina),
      "Porta Comunicazione ausiliaria     = " + item(ports, t.comAusiliaria),
      "Numero Linee             = " + std::to_string(t.numLinee),
      "Numero Uscite            = " + std::to_string(t.numUscite),
      "Numero tazze impianto    = " + t.numTazze,
      "Tipo attivazione magneti = " + item(MagnetItems(boardType), t.magnetItem) + "   " + t.durataMagn + " %",
      "Fase zero encoder        = " + t.faseZero,
      "Punto Apertura Magneti   = " + t.apertura,
      std::string("Verso Encoder =  ") + (t.rotation == 1 ? "DESTRA" : "SINISTRA"),
      "",
  };
  for (size_t k = 0; k < 4; ++k) {
    const std::string n = std::to_string(k + 1);
    lines.push_back("inizio L" + n + " = " + t.ini[k] + "    Fine L" + n + " = " + t.fin[k] + "  Kappa L" + n + " = " +
                    t.kappa[k]);
  }
  lines.push_back("");
  // The same count TakeTexts checks: 24 lines unless the machine has more exits, capped at 30.
  const int exits = t.numUscite > kExitsAlwaysShown ? std::min(t.numUscite, kMostExits) : kExitsAlwaysShown;
  for (int k = 0; k < exits; ++k)
    lines.push_back("Distanza Uscita " + FixLeft(std::to_string(k + 1), 2) + " = " + t.dist[static_cast<size_t>(k)]);
  lines.push_back("");
  return lines;
}

// ---------------------------------------------------------- line calibration

SampleStart SampleWeight(const std::string& text, int factor) {
  SampleStart s;
  s.shown = text;
  const auto typed = FieldNumber(text);
  if (!typed) {
    s.why = "Peso Campione: " + QuotedValue(text) + " non è un numero";
    return s;
  }
  long weight = *typed;
  // Integer division drops the remainder, and the field then shows what the unit will weigh: 1001
  // gr with factor 2 becomes 500, shown as "1000".
  if (factor > 1) {
    weight /= factor;
    s.shown = FixRight(std::to_string(weight * factor), 4);
  }
  // The range applies to the quotient, so the message multiplies it back: with factor 2 it reads
  // 300 to 1998 gr.
  if (weight < 150 || weight > 999) {
    s.why = "Peso Campione: la centralina accetta da " + std::to_string(150 * std::max(factor, 1)) + " a " +
            std::to_string(999 * std::max(factor, 1)) + " gr";
    return s;
  }
  // Any value in 150..999 has exactly three digits, which the caller sends after "P".
  s.parameter = ZeroFill(weight, 3);
  return s;
}

std::string Nudged(const std::string& factorText, Nudge nudge) {
  // A text that is not a number counts as 0, so Plus5 on an empty field gives 50.
  const long now = FieldNumber(factorText).value_or(0);
  long next = now;
  switch (nudge) {
    // The limits test the value before the step, so a result may pass them: 1080 + 50 gives 1130,
    // and 720 - 50 gives 670.
    case Nudge::Plus5: next = now < 1100 ? now + 50 : now; break;
    case Nudge::Plus1: next = now < 1100 ? now + 20 : now; break;
    case Nudge::Minus1: next = now > 700 ? now - 20 : now; break;
    case Nudge::Minus5: next = now > 700 ? now - 50 : now; break;
  }
  return FixRight(std::to_string(next), 4);
}

// Each text is checked on its own, so one call reports every bad factor at once.
FactorsTaken TakeFactors(const std::array<std::string, 4>& texts, const std::array<int, 4>& stored) {
  FactorsTaken out{stored, {}};
  for (size_t k = 0; k < 4; ++k) {
    const std::string caption = "KAPPA Linea " + std::to_string(k + 1) + ": ";
    const auto value = FieldNumber(texts[k]);
    if (!value)
      out.refused.push_back({"Kappa" + std::to_string(k + 1), caption + QuotedValue(texts[k]) + " non è un numero"});
    else if (*value < kLeastFactor || *value > kMostFactor)
      out.refused.push_back({"Kappa" + std::to_string(k + 1),
                             caption + std::to_string(*value) + " fuori dai limiti 1..9999 (quattro cifre; con 0 la linea non pesa)"});
    else
      out.kappa[k] = static_cast<int>(*value);
  }
  // All or nothing: with one bad factor the caller gets back exactly the four stored values.
  if (!out.refused.empty()) out.kappa = stored;
  return out;
}

std::string CalibrationText(const std::array<int, 4>& kappa) {
  std::string text;
  // Each factor is clamped into 0..9999 before ZeroFill to four characters, so the text holds four
  // fields of four.
  for (int k : kappa) text += ZeroFill(std::clamp(k, 0, 9999), 4);
  return text;
}

std::optional<CalibrationRow> RowOf(const rcCalibrazioneLinee& r, bool scaled) {
  // Records for lines outside 1..4 give nothing, so a caller can index four-element arrays with
  // line - 1.
  if (r.line < 1 || r.line > 4) return std::nullopt;
  CalibrationRow row;
  row.line = r.line;
  row.passes = FixRight(std::to_string(r.NPass), 4);
  row.factor = FixRight(std::to_string(r.Kappa), 4);
  // scaled chooses ZeroPad for the weight in place of FixRight, both to width 4.
  row.weight = scaled ? ZeroPad(std::to_string(r.Peso), 4) : FixRight(std::to_string(r.Peso), 4);
  return row;
}

}  // namespace install
