#include "Frames.h"

#include <algorithm>
#include <cstdio>

#include "FixedWidth.h"
#include "Numbers.h"

namespace {
std::string First(const std::string& text, size_t n) { return text.substr(0, n); }

std::string TwoDigits(int n) { return ZeroFill(n, 2); }

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

bool AllDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A stored text as the operator can read it in a message: control
// characters by name, so a CR or a NUL in a record shows where it is.
std::string Shown(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\r') out += "<CR>";
    else if (b == '\n') out += "<LF>";
    else if (b < 0x20 || b == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// Builds the frames of one program, or says which field keeps it from
// being sent.
class cFrameBuilder {
 public:
  cFrameBuilder(int number, int xmoltiply) : number_(number), xmoltiply_(xmoltiply) {}

  // A weight (class limit or package weight) in the unit's units, `width`
  // digits: scaled when the factor is above 1, otherwise taken as it is;
  // a blank weight (an unused class) is zero.
  std::optional<std::string> Weight(const std::string& text, size_t width, const std::string& field) {
    std::string digits;
    if (Blank(text)) {
      digits = std::string(width, '0');
    } else if (xmoltiply_ > 1) {
      const auto scaled = ScaleWeight(text, xmoltiply_);
      if (!scaled) return Damaged(field, text, "non è un valore intero valido");
      digits = PadLeft(First(*scaled, width), width);
    } else {
      digits = First(text, width);
    }
    return Digits(SpacesToZeros(digits), field, text);
  }

  // Exits and counts: the first `width` characters, zero-filled.
  std::optional<std::string> Plain(const std::string& text, size_t width, const std::string& field) {
    return Digits(SpacesToZeros(First(text, width)), field, text);
  }

  std::string why;

 private:
  std::optional<std::string> Digits(const std::string& sent, const std::string& field, const std::string& text) {
    if (AllDigits(sent)) return sent;
    return Damaged(field, text, "non è un numero");
  }
  std::optional<std::string> Damaged(const std::string& field, const std::string& text, const std::string& what) {
    why = "Il programma " + std::to_string(number_) + " è danneggiato e non viene inviato alla centralina: " +
          field + " '" + Shown(text) + "' " + what;
    return std::nullopt;
  }

  int number_;
  int xmoltiply_;
};

std::string ClassField(size_t classIndex, const std::string& what) {
  return "classe " + std::to_string(classIndex + 1) + ", " + what;
}

}  // namespace

ProgramTexts ProgramTextsOf(const rcProgramma& p, int xmoltiply) {
  ProgramTexts t;
  for (size_t k = 0; k < 13; ++k) {
    const std::string& stored = p.LimiteCal[k];
    t.limits[k] = stored;
    if (xmoltiply >= 2) {
      if (auto v = ParseStrictInteger(stored)) t.limits[k] = ZeroFill(*v * xmoltiply, 4);
    }
  }
  for (size_t i = 0; i < 48; ++i) t.exits[i] = p.Uscita[i];
  for (size_t k = 0; k < 12; ++k) {
    t.pconf[k] = p.Pconf[k];
    t.nconf[k] = p.Nconf[k];
    t.mode[k] = p.Modo[k];
  }
  return t;
}

std::optional<std::array<std::string, 25>> BuildProgramFrames(const ProgramTexts& program, int number,
                                                              int xmoltiply, std::string* why) {
  // Every field goes into a frame only as the digits the unit expects: a
  // stored text holding anything else (a CR would end the command in the
  // middle) stops the whole program, so nothing half-built is ever sent.
  cFrameBuilder build(number, xmoltiply);
  auto refuse = [&]() -> std::optional<std::array<std::string, 25>> {
    if (why) *why = build.why;
    return std::nullopt;
  };
  std::array<std::string, 25> frames;
  std::string f = SpacesToZeros(FixRight(std::to_string(number), 2));
  for (size_t k = 0; k < program.limits.size(); ++k) {
    // Limits 1..12 are the classes' lower weights, the 13th the upper
    // weight of class 12.
    const std::string field = k < 12 ? ClassField(k, "peso minimo") : ClassField(11, "peso massimo");
    const auto three = build.Weight(program.limits[k], 3, field);
    if (!three) return refuse();
    f += *three;
  }
  frames[0] = f;
  static const char kSlot[] = "abcd";
  for (size_t c = 0; c < 12; ++c) {
    std::string g = TwoDigits(static_cast<int>(c + 1));
    for (size_t j = 0; j < 4; ++j) {
      const auto exit = build.Plain(program.exits[c * 4 + j], 2, ClassField(c, std::string("uscita ") + kSlot[j]));
      if (!exit) return refuse();
      g += *exit;
    }
    frames[1 + c] = g;

    std::string h = TwoDigits(static_cast<int>(c + 1));
    const std::string& mode = program.mode[c];
    std::optional<std::string> packing;
    if (mode == "Peso") {
      packing = build.Weight(program.pconf[c], 6, ClassField(c, "peso confezione"));
      h += "1";
    } else if (mode == "Numero" || mode == "Alternato") {
      // Counts of pieces: never scaled.
      packing = build.Plain(program.nconf[c], 6, ClassField(c, "numero confezione"));
      h += mode == "Numero" ? "2" : "0";
    } else {
      packing = std::string();  // no rule: the class number alone
    }
    if (!packing) return refuse();
    frames[13 + c] = h + *packing;
  }
  return frames;
}

std::optional<std::array<std::string, 12>> BuildTotalsFrames(const std::array<std::string, 12>& classTotals,
                                                             int xmoltiply, bool alwaysScale) {
  std::array<std::string, 12> frames;
  for (size_t i = 0; i < 12; ++i) {
    std::string total = classTotals[i];
    if (xmoltiply > 1 || alwaysScale) {
      const auto scaled = ScaleWeight(total, xmoltiply);
      if (!scaled) return std::nullopt;
      total = *scaled;
    }
    frames[i] = "8C" + TwoDigits(static_cast<int>(i + 1)) + PadLeft(total, 8);
  }
  return frames;
}

