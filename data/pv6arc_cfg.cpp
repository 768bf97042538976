// "pv6.ini", "q52.cfg" and the configuration string.
#include <SimpleIni.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "AtomicFile.h"
#include "FixedWidth.h"
#include "pv6arc.h"

int Pv6Settings::TipTara() const {
  if (!TaraTazza) return 0;
  if (!TaraInc) return 1;
  return LevDtara + 1;
}

char Pv6Settings::TareModeChar() const {
  if (!TaraTazza) return 'L';
  if (!TaraInc) return 'T';
  return static_cast<char>('0' + LevDtara);
}

std::string QuotedValue(const std::string& value) {
  constexpr size_t kShown = 40;
  std::string out = "'";
  size_t characters = 0, i = 0;
  // Cut before a character begins, never inside one; control characters
  // are shown as "?".
  for (; i < value.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    const bool continuation = (c & 0xC0) == 0x80;
    if (!continuation && characters++ == kShown) break;
    out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
  }
  if (i < value.size()) out += "...";
  return out + "'";
}

// ------------------------------------------------------------ q52.cfg

namespace {

struct NumericField {
  size_t pos, width;
  long min, max;
  const char* name;
  std::function<int&(rcConfigMacchina&)> ref;
  int number = 0;  // line or exit of the fields that have one per line or exit
};

std::vector<NumericField> NumericFields() {
  std::vector<NumericField> f = {
      {2, 1, 0, 9, "ComCentralina", [](rcConfigMacchina& c) -> int& { return c.ComCentralina; }},
      {4, 1, 0, 9, "ComAusiliaria", [](rcConfigMacchina& c) -> int& { return c.ComAusiliaria; }},
      {5, 1, 1, 4, "NumLinee", [](rcConfigMacchina& c) -> int& { return c.NumLinee; }},
      {6, 2, 1, 30, "NumUscite", [](rcConfigMacchina& c) -> int& { return c.NumUscite; }},
      {8, 4, 0, 9999, "NumTazze", [](rcConfigMacchina& c) -> int& { return c.NumTazze; }},
      {18, 2, 0, 99, "FaseZero", [](rcConfigMacchina& c) -> int& { return c.FaseZero; }},
  };
  for (size_t k = 0; k < 4; ++k) {
    const int line = static_cast<int>(k + 1);
    f.push_back({20 + 4 * k, 2, 0, 99, "Ini", [k](rcConfigMacchina& c) -> int& { return c.Ini[k]; }, line});
    f.push_back({22 + 4 * k, 2, 0, 99, "Fin", [k](rcConfigMacchina& c) -> int& { return c.Fin[k]; }, line});
    f.push_back({36 + 4 * k, 4, 0, 9999, "Kappa", [k](rcConfigMacchina& c) -> int& { return c.Kappa[k]; }, line});
  }
  f.push_back({90, 2, 0, 99, "Apertura", [](rcConfigMacchina& c) -> int& { return c.Apertura; }});
  for (size_t k = 0; k < 30; ++k)
    f.push_back({92 + 2 * k, 2, 0, 99, "Dist", [k](rcConfigMacchina& c) -> int& { return c.Dist[k]; },
                 static_cast<int>(k + 1)});
  return f;
}

std::string FieldText(const NumericField& f, long value) { return ZeroFill(value, f.width); }

}  // namespace

std::string BuildConfigRecord(const rcConfigMacchina& config, std::string* whyNot) {
  rcConfigMacchina c = config;
  for (const auto& f : NumericFields()) {
    const long v = f.ref(c);
    if (v < f.min || v > f.max) {
      if (whyNot)
        *whyNot = std::string(f.name) + " = " + std::to_string(v) + " fuori dai limiti (" +
                  std::to_string(f.min) + ".." + std::to_string(f.max) + ")";
      return {};
    }
  }
  std::string r(kConfigRecordSize, ' ');
  auto put = [&r](size_t pos, const std::string& text) { r.replace(pos - 1, text.size(), text); };
  put(1, "1");
  put(3, "9");
  put(12, c.TipoAttivMagn == 1 ? "0" : "1");
  put(13, c.TotaliGrammi == 1 ? "1" : "0");
  put(14, c.StpGrammi == 1 ? "S" : "N");
  put(15, c.Archiviazione == 1 ? "S" : "N");
  put(16, c.StampaBolla == 1 ? "S" : "N");
  put(17, c.TxRemoto == 1 ? "S" : "N");
  std::string thousands;
  for (int i = 0; i < 8; ++i) thousands += "1000";
  put(52, thousands);
  put(84, "000000");
  for (const auto& f : NumericFields()) put(f.pos, FieldText(f, f.ref(c)));
  return r;
}

void ParseConfigRecord(const std::string& record, rcConfigMacchina& c, std::vector<std::string>* bad) {
  for (const auto& f : NumericFields()) {
    const std::string text = Field(record, f.pos, f.width);
    if (text.size() != f.width) continue;  // beyond the end of a short record
    // A damaged field keeps its value: out of range is as bad as unreadable.
    if (auto v = ParseInteger(text); v && *v >= f.min && *v <= f.max)
      f.ref(c) = static_cast<int>(*v);
    else if (bad)
      bad->push_back(std::string(f.name) + (f.number ? " " + std::to_string(f.number) : "") + " " +
                     QuotedValue(text));
  }
  auto flag = [&record](size_t pos, char on, int& value) {
    if (record.size() >= pos) value = record[pos - 1] == on ? 1 : 0;
  };
  if (record.size() >= 12) {
    if (record[11] == '0') c.TipoAttivMagn = 1;
    else if (record[11] == '1') c.TipoAttivMagn = 2;
  }
  flag(13, '1', c.TotaliGrammi);
  flag(14, 'S', c.StpGrammi);
  flag(15, 'S', c.Archiviazione);
  flag(16, 'S', c.StampaBolla);
  flag(17, 'S', c.TxRemoto);
}

std::string BuildConfigString(const rcConfigMacchina& c) {
  std::string s;
  auto num = [&s](long v, size_t width) { s += FixRight(std::to_string(v), std::max(width, std::to_string(v).size())); };
  num(c.NumLinee, 1);
  num(c.NumUscite, 2);
  num(c.NumTazze, 3);
  num(c.FaseZero, 2);
  for (size_t k = 0; k < 4; ++k) {
    num(c.Ini[k], 2);
    num(c.Fin[k], 2);
  }
  for (size_t k = 0; k < 4; ++k) num(c.Kappa[k], 4);
  s += c.TipoAttivMagn == 2 ? "1" : "0";
  num(c.Apertura, 2);
  for (size_t k = 0; k < 30; ++k) num(c.Dist[k], 2);
  return SpacesToZeros(s);
}

// ------------------------------------------------------------ loading

cConfiguration::cConfiguration(std::string iniPath, std::string cfgPath)
    : iniPath_(std::move(iniPath)), cfgPath_(std::move(cfgPath)) {}

namespace {

bool StartsWithS(const std::string& v) { return !v.empty() && (v[0] == 's' || v[0] == 'S'); }

int IntOr(const std::string& v, int fallback) {
  auto n = ParseInteger(v);
  return n ? static_cast<int>(*n) : fallback;
}

std::string BaseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Whether path is there and is a regular file. Asked before opening, so
// that a device or a pipe put in a settings file's place is never read
// (it could give bytes for ever, or none and never end).
enum class Kind { Missing, Regular, Other };
Kind KindOfFile(const std::string& path, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Kind::Missing;
    error = BaseName(path) + ": " + std::strerror(errno) + ": usati i valori predefiniti";
    return Kind::Other;
  }
  if (S_ISREG(st.st_mode)) return Kind::Regular;
  error = BaseName(path) + " non è un file: usati i valori predefiniti";
  return Kind::Other;
}

// Reads a regular file a block at a time, handing each block to take;
// stops early when take returns false. False when it cannot be read.
bool ReadBlocks(const std::string& path, const std::function<bool(const char*, size_t)>& take, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = BaseName(path) + ": " + std::strerror(errno) + ": usati i valori predefiniti";
    return false;
  }
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = BaseName(path) + ": " + std::strerror(errno) + ": usati i valori predefiniti";
      ::close(fd);
      return false;
    }
    if (n == 0 || !take(buffer, static_cast<size_t>(n))) break;
  }
  ::close(fd);
  return true;
}

constexpr size_t kMaxIniLine = 4096;

// The text of "pv6.ini" without its lines longer than kMaxIniLine, which
// are reported (the first one quoted) and skipped. Missing: empty text.
// False, reported, when the file is there but is not a file that can be
// read: the defaults are then used.
bool ReadIniText(const std::string& path, std::string& text, std::vector<std::string>& errors) {
  text.clear();
  std::string error;
  switch (KindOfFile(path, error)) {
    case Kind::Missing: return true;
    case Kind::Other: errors.push_back(error); return false;
    case Kind::Regular: break;
  }
  std::string line;
  bool tooLong = false;
  size_t lineNumber = 1, longLines = 0, firstLong = 0;
  std::string firstLongStart;
  const bool read = ReadBlocks(
      path,
      [&](const char* bytes, size_t size) {
        for (size_t i = 0; i < size; ++i) {
          const char c = bytes[i];
          if (c == '\n') {
            if (!tooLong) text += line + '\n';
            line.clear();
            tooLong = false;
            ++lineNumber;
          } else if (!tooLong) {
            line += c;
            if (line.size() > kMaxIniLine) {
              tooLong = true;
              if (longLines++ == 0) {
                firstLong = lineNumber;
                firstLongStart = line;
              }
              line.clear();
            }
          }
        }
        return true;
      },
      error);
  if (!read) {
    errors.push_back(error);
    text.clear();
    return false;
  }
  if (!tooLong) text += line;
  if (longLines > 0)
    errors.push_back(BaseName(path) + ": la riga " + std::to_string(firstLong) + " è più lunga di " +
                     std::to_string(kMaxIniLine) + " caratteri ed è stata ignorata: " + QuotedValue(firstLongStart) +
                     (longLines > 1 ? " (righe ignorate: " + std::to_string(longLines) + ")" : ""));
  return true;
}

}  // namespace

std::vector<std::string> cConfiguration::LoadConfiguration() {
  std::vector<std::string> errors;
  CSimpleIniA ini(false, false, false);
  std::string text;
  // A missing file, or one that cannot be read, leaves every default.
  if (ReadIniText(iniPath_, text, errors)) ini.LoadData(text);
  auto get = [&ini](const char* section, const char* key, const char* def) {
    return std::string(ini.GetValue(section, key, def));
  };
  Pv6Settings& s = settings;
  s.ProdOraria = get("custom", "prod-oraria", "si") == "si";
  s.Installazione = get("password", "installazione", "318604927");
  s.Copyrigth = get("custom", "copyrigth", Pv6Settings{}.Copyrigth.c_str());
  s.RotationDirection = get("encoder", "rotation direction", "left") == "rigth" ? 1 : 0;
  s.DelayTara = IntOr(get("encoder", "delay tara", "0"), 0);
  s.TreStep = get("encoder", "3 step", "no") == "no" ? 0 : 1;
  s.DurataMagneti = IntOr(get("encoder", "durata magneti", "50"), 50);
  s.ServerOn = StartsWithS(get("custom", "server-on", "no"));
  s.NomeServer = get("custom", "nomeserver", "Server");
  s.PortServer = get("custom", "portserver", "7");
  s.NomeClient = get("custom", "nomeclient", "Client");
  s.DesClient = get("custom", "desclient", "calibratrice");
  // Seconds between the totals readings the engine makes by itself while
  // the unit grades; 0 turns them off. Not a number, or negative: the default.
  {
    const auto seconds = ParseInteger(get("custom", "totali-auto", "30"));
    s.TotaliAuto = seconds && *seconds >= 0 && *seconds <= 86400 ? static_cast<int>(*seconds) : 30;
  }

  // The scale factor and the tare step are taken strictly: a value that is
  // not a number is reported and the keys after it keep their values.
  bool strictOk = true;
  auto strict = [&](const char* key, const char* def, int& target) {
    if (!strictOk) return;
    const std::string text = get("custom", key, def);
    auto v = ParseInteger(text);
    if (!v) {
      errors.push_back(QuotedValue(text) + " non è un valore intero valido (\"" + key + "\" in pv6.ini)");
      strictOk = false;
      return;
    }
    target = static_cast<int>(*v);
  };
  strict("xmoltiply", "0", s.Xmoltiply);
  int lev = s.LevDtara;
  strict("lev_dtara", "1", lev);
  if (strictOk) {
    s.LevDtara = (lev < 1 || lev > 6) ? 1 : lev;
    s.TaraTazza = StartsWithS(get("custom", "taratazza", "0"));
    s.TaraInc = StartsWithS(get("custom", "tarainc", "0"));
  }

  for (std::string& error : ReadMachineConfiguration()) errors.push_back(std::move(error));
  AppendIniPart();
  return errors;
}

std::vector<std::string> cConfiguration::ReadMachineConfiguration() {
  std::vector<std::string> errors;
  std::string error, record;
  // Only the record is read, however long the file.
  const bool read = KindOfFile(cfgPath_, error) == Kind::Regular &&
                    ReadBlocks(
                        cfgPath_,
                        [&record](const char* bytes, size_t size) {
                          record.append(bytes, std::min(size, kConfigRecordSize - record.size()));
                          return record.size() < kConfigRecordSize;
                        },
                        error);
  if (!read) {
    if (!error.empty()) errors.push_back(error);  // there, but not a file that can be read
    machine = rcConfigMacchina{};
  } else {
    std::vector<std::string> bad;
    ParseConfigRecord(record, machine, &bad);
    if (record.size() < kConfigRecordSize)
      errors.push_back(BaseName(cfgPath_) + " è di " + std::to_string(record.size()) + " byte invece di " +
                       std::to_string(kConfigRecordSize) + ": i valori oltre la fine restano quelli di prima");
    if (!bad.empty()) {
      std::string list;
      for (size_t i = 0; i < bad.size() && i < 5; ++i) list += (i ? ", " : "") + bad[i];
      if (bad.size() > 5) list += " e altri " + std::to_string(bad.size() - 5);
      errors.push_back(BaseName(cfgPath_) + ": valori non validi, restano quelli di prima: " + list);
    }
  }
  // Built from the defaults too when the file is missing: the unit must
  // never be sent a configuration of three characters.
  StringaConfig = BuildConfigString(machine);
  return errors;
}

void cConfiguration::AppendIniPart() {
  StringaConfig += settings.TareModeChar();
  std::string duration = std::to_string(settings.DurataMagneti);
  if (duration.size() < 2) duration.insert(0, 2 - duration.size(), ' ');
  StringaConfig += SpacesToZeros(duration);
}

bool cConfiguration::WriteMachineConfiguration(std::string& error) {
  std::string why;
  const std::string record = BuildConfigRecord(machine, &why);
  if (record.empty()) {
    error = "q52.cfg non scritto: " + why;
    return false;
  }
  if (!ReplaceFile(cfgPath_, record, error)) return false;
  StringaConfig = BuildConfigString(machine);
  AppendIniPart();
  return true;
}

bool cConfiguration::WriteSettings(std::string& error) {
  CSimpleIniA ini(false, false, false);
  ini.SetSpaces(false);
  // What it reads is what the loader reads: a line too long to be a
  // setting is not carried over.
  std::string text;
  std::vector<std::string> unreadable;
  if (!ReadIniText(iniPath_, text, unreadable)) {
    error = iniPath_ + ": impostazioni non scritte (" + unreadable.front() + ")";
    return false;
  }
  if (ini.LoadData(text) < 0) {
    error = iniPath_ + ": non leggibile";
    return false;
  }
  const Pv6Settings& s = settings;
  ini.SetValue("encoder", "rotation direction", s.RotationDirection == 1 ? "rigth" : "left");
  ini.SetValue("encoder", "3 step", s.TreStep == 1 ? "yes" : "no");
  if (s.DelayTara >= 0)
    ini.SetValue("encoder", "delay tara", s.DelayTara <= 255 ? FixRight(std::to_string(s.DelayTara), 3).c_str() : "255");
  if (s.TaraTazza && s.TaraInc) {
    ini.SetValue("custom", "taratazza", "S");
    ini.SetValue("custom", "tarainc", "S");
    ini.SetValue("custom", "lev_dtara", std::to_string(s.LevDtara).c_str());
  } else {
    ini.SetValue("custom", "taratazza", s.TaraTazza ? "S" : "N");
    ini.SetValue("custom", "tarainc", "N");
    ini.SetValue("custom", "lev_dtara", "1");
  }
  if (s.DurataMagneti >= 0)
    ini.SetValue("encoder", "durata magneti",
                 s.DurataMagneti <= 100 ? FixRight(std::to_string(s.DurataMagneti), 3).c_str() : "255");
  std::string out;
  if (ini.Save(out) < 0) {
    error = iniPath_ + ": non scrivibile";
    return false;
  }
  // The per-user configuration directory may not exist yet on a new machine.
  const auto parent = std::filesystem::path(iniPath_).parent_path();
  std::error_code ec;
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  return ReplaceFile(iniPath_, out, error);
}
