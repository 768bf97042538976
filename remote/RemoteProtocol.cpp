/*
 * Holds the protocol's pure parts: a line splitter that strips telnet commands, keyword matching,
 * the configuration text in both directions, the kappa and trace-trigger parsers, and the
 * fixed-width reply fields. The splitter keeps a buffer with a read cursor and a telnet state that
 * carries across feeds; callers feed bytes, then call Next until it reports NeedMore. Each parser
 * returns nothing on any bad field, so a caller never applies part of a line.
 */
#include "RemoteProtocol.h"

#include <algorithm>
#include <cstdlib>

#include "FixedWidth.h"

namespace remote {

// ------------------------------------------------------------ lines

namespace {
// The telnet command bytes; WILL to DONT covers the four negotiation commands, each followed by
// one option byte.
constexpr unsigned char kIac = 255, kSb = 250, kSe = 240, kWill = 251, kDont = 254;
}  // namespace

void cLineSplitter::Feed(const char* bytes, std::size_t size) {
  // The buffer is reset only when every byte was taken; otherwise new bytes are appended after the
  // untaken ones.
  if (read_ > 0 && read_ == fed_.size()) {
    fed_.clear();
    read_ = 0;
  }
  fed_.append(bytes, size);
}

cLineSplitter::Result cLineSplitter::Next(std::string& line) {
  // Once a line was too long the splitter stays in that state for good.
  if (tooLong_) return Result::TooLong;
  while (read_ < fed_.size()) {
    const unsigned char c = static_cast<unsigned char>(fed_[read_++]);
    switch (telnet_) {
      case Telnet::Data:
        if (c == kIac) {
          telnet_ = Telnet::Iac;
          continue;
        }
        break;
      case Telnet::Iac:
        // IAC IAC is a data byte 255; a negotiation names one option; a
        // subnegotiation runs to IAC SE; any other command stands alone.
        telnet_ = Telnet::Data;
        // A second IAC drops out of the switch and is kept as data byte 255.
        if (c == kIac) break;
        if (c >= kWill && c <= kDont)
          telnet_ = Telnet::Option;
        else if (c == kSb)
          telnet_ = Telnet::Sub;
        continue;
      case Telnet::Option:
        telnet_ = Telnet::Data;
        continue;
      case Telnet::Sub:
        // Inside a subnegotiation everything is skipped; only IAC followed by SE returns to data,
        // and any other byte after IAC stays in it.
        if (c == kIac) telnet_ = Telnet::SubIac;
        continue;
      case Telnet::SubIac:
        telnet_ = c == kSe ? Telnet::Data : Telnet::Sub;
        continue;
    }
    if (c == '\n') {
      const std::size_t cr = line_.find('\r');
      // Example: "abc\r\n" gives "abc" and "abc\n" gives an empty line.
      line = cr == std::string::npos ? std::string() : line_.substr(0, cr);
      line_.clear();
      return Result::Line;
    }
    line_ += static_cast<char>(c);
    // Room for the CR after the longest line.
    if (line_.size() > kMaxLine + 1) {
      tooLong_ = true;
      line_.clear();
      fed_.clear();
      read_ = 0;
      return Result::TooLong;
    }
  }
  // Everything fed was consumed; the partly gathered line_ stays for the next feed.
  fed_.clear();
  read_ = 0;
  return Result::NeedMore;
}

// ------------------------------------------------------------ commands

std::vector<Command> Match(const std::string& line, bool testRunning) {
  struct Keyword {
    Command command;
    const char* text;
    bool whole;
  };
  static const Keyword kTable[] = {
      {Command::Exit, "exit", true},
      {Command::Print, "print ", false},
      {Command::Reset, "reset", false},
      {Command::RunDir, "rundir", false},
      {Command::TareUpdate, "req_taraupdate", false},
      {Command::Reload, "reload", false},
      {Command::SetKappa, "set_kappa ", false},
      {Command::Release, "release", false},
      {Command::TestCells, "test_celle", false},
      {Command::ReqKappa, "req_kappa", false},
      {Command::ReqCfg, "req_cfg", true},
      {Command::SetCfg, "set_cfg=", false},
      {Command::TestTare, "test_tara", false},
      {Command::TareTable, "table_tara", false},
      {Command::TestNet, "test_netto", false},
      {Command::TestTrace, "test_osc ", false},
  };
  std::vector<Command> found;
  for (const Keyword& k : kTable) {
    // Whole keywords must equal the line; the others need only start it, so "reloadx" still asks
    // for Reload.
    const bool matches = k.whole ? line == k.text : line.rfind(k.text, 0) == 0;
    if (matches) found.push_back(k.command);
  }
  // These three are tested after the table, so they come last in the list.
  if (line.empty() && testRunning) found.push_back(Command::EmptyLine);
  if (line.rfind("status", 0) == 0) found.push_back(Command::Status);
  if (line.rfind("stop", 0) == 0) found.push_back(Command::Stop);
  return found;
}

// ------------------------------------------------------------ configuration

namespace {

// Right-aligned with blanks to width; a wider number whole.
std::string Num(long value, std::size_t width) {
  return PadLeft(std::to_string(value), width);
}

// A field of the line (1-based position) as a number within [min, max].
std::optional<int> Number(const std::string& line, std::size_t pos, std::size_t width, long min, long max) {
  const std::string text = Field(line, pos, width);
  // A field cut short by the end of the line fails here before any parsing.
  if (text.size() != width) return std::nullopt;
  const auto v = ParseStrictInteger(text);
  if (!v || *v < min || *v > max) return std::nullopt;
  return static_cast<int>(*v);
}

}  // namespace

std::string ConfigText(const cConfiguration& config) {
  const rcConfigMacchina& m = config.machine;
  const Pv6Settings& s = config.settings;
  std::string t;
  t += Num(m.NumLinee, 1);
  t += Num(m.NumUscite, 2);
  t += Num(s.DelayTara, 3);
  t += Num(m.NumTazze, 3);
  t += Num(m.FaseZero, 2);
  t += s.RotationDirection == 1 ? "1" : "0";
  // The magnet type and three-step flag are folded into one digit, the inverse of Apply: type 1
  // with three steps gives 3.
  t += Num(m.TipoAttivMagn + 2 * (s.TreStep ? 1 : 0), 1);
  t += Num(m.ComCentralina, 1);
  t += Num(m.ComAusiliaria, 1);
  t += Num(m.Apertura, 2);
  for (int v : m.Ini) t += Num(v, 2);
  for (int v : m.Fin) t += Num(v, 2);
  for (std::size_t k = 0; k < 16; ++k) t += Num(m.Dist[k], 2);
  // A zero or negative multiplier is shown as 1.
  t += s.Xmoltiply <= 0 ? std::string("1") : std::to_string(s.Xmoltiply);
  return t;
}

std::optional<RemoteConfig> ParseSetConfig(const std::string& line) {
  // Positions are 1-based over the whole line, so the first value is at 9, right after the eight
  // characters of "set_cfg=".
  constexpr std::size_t kLength = 73;  // "set_cfg=" and positions 1 to 65
  if (line.size() != kLength) return std::nullopt;
  RemoteConfig c;
  bool ok = true;
  // A bad field only clears ok; the rest are still parsed, but the result is dropped.
  auto take = [&](int& target, std::size_t pos, std::size_t width, long min, long max) {
    const auto v = Number(line, pos, width, min, max);
    if (!v)
      ok = false;
    else
      target = *v;
  };
  // The ranges of "q52.cfg" and "pv6.ini"; the cup count has three digits here.
  take(c.NumLinee, 9, 1, 1, 4);
  take(c.NumUscite, 10, 2, 1, 30);
  take(c.DelayTara, 12, 3, 0, 255);
  take(c.NumTazze, 15, 3, 0, 999);
  take(c.FaseZero, 18, 2, 0, 99);
  take(c.RotationDirection, 20, 1, 0, 1);
  take(c.MagnetCode, 21, 1, 1, 4);
  take(c.ComCentralina, 22, 1, 0, 9);
  take(c.ComAusiliaria, 23, 1, 0, 9);
  take(c.Apertura, 24, 2, 0, 99);
  for (std::size_t k = 0; k < 4; ++k) {
    take(c.Ini[k], 26 + 2 * k, 2, 0, 99);
    take(c.Fin[k], 34 + 2 * k, 2, 0, 99);
  }
  // The last distance takes positions 72 and 73, the end of the line; the multiplier the client
  // reads is not part of this line.
  for (std::size_t k = 0; k < 16; ++k) take(c.Dist[k], 42 + 2 * k, 2, 0, 99);
  if (!ok) return std::nullopt;
  return c;
}

void Apply(const RemoteConfig& v, cConfiguration& config) {
  rcConfigMacchina& m = config.machine;
  Pv6Settings& s = config.settings;
  m.NumLinee = v.NumLinee;
  m.NumUscite = v.NumUscite;
  s.DelayTara = v.DelayTara;
  m.NumTazze = v.NumTazze;
  m.FaseZero = v.FaseZero;
  s.RotationDirection = v.RotationDirection;
  // Codes 3 and 4 mean three steps, with magnet types 1 and 2; codes 1 and 2 are the type itself
  // with no three steps.
  s.TreStep = v.MagnetCode > 2 ? 1 : 0;
  m.TipoAttivMagn = v.MagnetCode > 2 ? v.MagnetCode - 2 : v.MagnetCode;
  m.ComCentralina = v.ComCentralina;
  m.ComAusiliaria = v.ComAusiliaria;
  m.Apertura = v.Apertura;
  m.Ini = v.Ini;
  m.Fin = v.Fin;
  for (std::size_t k = 0; k < 16; ++k) m.Dist[k] = v.Dist[k];
}

std::optional<KappaChange> ParseSetKappa(const std::string& line) {
  // "set_kappa " is 10 characters: the line digit is the 11th, the factor
  // starts at the 13th.
  if (line.size() < 13) return std::nullopt;
  // Takes up to four characters: "set_kappa 1 12" reads just "12". The separator at the 12th
  // character is never checked.
  const auto v = ParseStrictInteger(line.substr(12, 4));
  if (!v || *v < 0 || *v > 9999) return std::nullopt;
  KappaChange change;
  const char digit = line[10];
  change.line = digit >= '1' && digit <= '4' ? digit - '0' : 0;
  change.value = static_cast<int>(*v);
  return change;
}

std::string KappaLine(const std::array<int, 4>& kappa) {
  std::string t;
  // Example: factor 150 becomes " 150 ".
  for (int v : kappa) t += Num(v, 4) + " ";
  return t + kEol;
}

std::string CalibrationText(const std::array<int, 4>& kappa) {
  std::string t;
  // Example: factor 150 becomes "0150", so four fitting factors give 16 digits.
  for (int v : kappa) t += ZeroFill(v, 4);
  return t;
}

std::optional<std::string> TraceTrigger(const std::string& line) {
  if (line.size() < 9) return std::nullopt;
  // Drops the nine characters of "test_osc "; a line of exactly nine leaves an empty trigger,
  // rejected below.
  const std::string trigger = line.substr(9);
  if (trigger.size() < 4 || trigger.size() > 5) return std::nullopt;
  if (!std::all_of(trigger.begin(), trigger.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  if (trigger[0] < '1' || trigger[0] > '4') return std::nullopt;
  return trigger;
}

// ------------------------------------------------------------ fields

std::string Field4(int value) {
  // Negated as long so the smallest int does not overflow; -5 gives "-005" and 7 gives "0007".
  if (value < 0) return "-" + ZeroPad(std::to_string(-static_cast<long>(value)), 3);
  return ZeroPad(std::to_string(value), 4);
}

std::string CellField(int value, bool scaled) {
  // Example: -5 gives "-005" unscaled and "-0005" scaled.
  if (value < 0) return "-" + ZeroPad(std::to_string(-static_cast<long>(value)), scaled ? 4 : 3);
  return ZeroPad(std::to_string(value), scaled ? 4 : 3);
}

std::string NetField(int value, bool scaled) {
  if (scaled)
    return value < 0 ? "-" + ZeroPad(std::to_string(-static_cast<long>(value)), 4)
                     : ZeroPad(std::to_string(value), 4);
  // Unscaled, the sign is padded with the digits: -5 gives "  -5".
  return PadLeft(std::to_string(value), 4);
}

std::string FieldsLine(const std::array<std::string, 4>& fields) {
  std::string t;
  for (const std::string& f : fields) t += f + " ";
  return t + kEol;
}

std::string TraceLines(const rcTracciaGrafica& record) {
  std::string t = "ON1 ";
  // The record's first 100 samples are read, split 50 per line.
  for (std::size_t k = 0; k < 50; ++k) t += Field4(record.campioni[k]) + " ";
  t += kEol;
  t += "ON2 ";
  for (std::size_t k = 50; k < 100; ++k) t += Field4(record.campioni[k]) + " ";
  return t + kEol;
}

}  // namespace remote
