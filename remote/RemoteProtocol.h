// The remote client's line protocol as plain C++: the lines cut out of
// what a connection receives, the login, which commands a line asks for,
// the configuration text both ways and the reply lines made of numbers.
// No socket and no thread here: the server and the desk use these, the
// tests check them as tables.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Global.h"
#include "pv6arc.h"

namespace remote {

inline constexpr const char* kEol = "\r\n";
inline constexpr const char* kLogin = "HX9 Geaikk yqbkgn b8.3";
inline constexpr const char* kAuthorised = "accesso da remoto autorizzato\r\n";
inline constexpr const char* kRefused = "accesso da remoto non autorizzato\r\n";
inline constexpr const char* kOk = "OK\r\n";
inline constexpr const char* kUnknown = "Unknown command..\r\n";
inline constexpr const char* kNotConnected = "Centralina non collegata\r\n";
// A test asked for while another (a service window on the screen, or
// another remote client) has the line.
inline constexpr const char* kLineBusy = "Centralina impegnata da un altro test\r\n";

// The longest line a client may send; a longer one closes the connection.
inline constexpr std::size_t kMaxLine = 4096;
// Wrong login lines a connection may send; the next one closes it.
inline constexpr int kWrongLogins = 5;

// Cuts the bytes a connection receives into lines, across receives. A line
// ends with LF; it is the text before its first CR, and a line with no CR
// at all is an empty line (a client that ends its lines with LF alone
// sends empty lines). Telnet negotiation (IAC sequences) is taken out
// before the line is cut. Only the line being gathered is kept, never more
// than kMaxLine bytes of it.
class cLineSplitter {
 public:
  enum class Result { Line, NeedMore, TooLong };
  // Takes bytes in; call Next until it needs more before feeding again.
  void Feed(const char* bytes, std::size_t size);
  void Feed(const std::string& bytes) { Feed(bytes.data(), bytes.size()); }
  // The next complete line, in order.
  Result Next(std::string& line);
  // Bytes fed and not yet cut into lines.
  std::size_t Pending() const { return fed_.size() - read_; }

 private:
  enum class Telnet { Data, Iac, Option, Sub, SubIac };
  std::string fed_;  // bytes fed, from read_ on not yet taken
  std::size_t read_ = 0;
  std::string line_;  // the line being gathered (up to its LF)
  Telnet telnet_ = Telnet::Data;
  bool tooLong_ = false;
};

// The commands of a line, in the order they are tested.
enum class Command {
  Exit,
  Print,
  Reset,
  RunDir,
  TareUpdate,
  Reload,
  SetKappa,
  Release,
  TestCells,
  ReqKappa,
  ReqCfg,
  SetCfg,
  TestTare,
  TareTable,
  TestNet,
  TestTrace,
  EmptyLine,
  Status,
  Stop,
};

// Every command the line matches, in the order of testing: a keyword
// matches when the line begins with it (its trailing blank included where
// it has one); "exit" and "req_cfg" only as the whole line. The empty line
// is a command only while a test runs.
std::vector<Command> Match(const std::string& line, bool testRunning);

// The weighing configuration as the client reads it (66 characters when
// every value fits: numbers right-aligned with blanks to their width, a
// wider one written whole).
std::string ConfigText(const cConfiguration& config);

// The values of a "set_cfg=" line, all parsed and in the ranges of the
// configuration files before any is applied.
struct RemoteConfig {
  int NumLinee = 0, NumUscite = 0, DelayTara = 0, NumTazze = 0, FaseZero = 0;
  int RotationDirection = 0;  // 1 right, 0 left
  int MagnetCode = 0;         // 1..4: magnet type + 2 for three steps
  int ComCentralina = 0, ComAusiliaria = 0, Apertura = 0;
  std::array<int, 4> Ini{}, Fin{};
  std::array<int, 16> Dist{};
};
// The line's fields; nothing when the line is not 73 characters long, or
// a field is not a number or out of its range.
std::optional<RemoteConfig> ParseSetConfig(const std::string& line);
// The values into the configuration: the magnet code split into magnet
// type and three steps; the weight factor and exits 17 to 30 untouched.
void Apply(const RemoteConfig& values, cConfiguration& config);

// "set_kappa " + line digit + a separator + the factor (the four
// characters from the 13th, or what there is of them).
struct KappaChange {
  int line = 0;  // 1..4; 0 for another digit: nothing is stored
  int value = 0;
};
// Nothing when the factor is missing, not a number, or outside 0..9999.
std::optional<KappaChange> ParseSetKappa(const std::string& line);
// "REQ KAPPA" data line: each factor right-aligned in 4 with blanks and a
// blank after it, then CR LF.
std::string KappaLine(const std::array<int, 4>& kappa);
// The calibration text the unit takes with "(": the four factors in four
// digits each, zeros in front.
std::string CalibrationText(const std::array<int, 4>& kappa);

// The trigger of "test_osc ": the line digit (1..4) and the threshold,
// 4 or 5 digits from the 10th character; nothing otherwise.
std::optional<std::string> TraceTrigger(const std::string& line);

// A value of the unit as a 4-character field: zeros in front, a negative
// value as "-" and three digits; a wider value whole.
std::string Field4(int value);
// A cell as the cell test's field shows it: at least 3 digits, a negative
// value "-" and 3 digits; in grams (factor 2 or more) at least 4 digits.
std::string CellField(int value, bool scaled);
// A net weight as the stored-weight test's field shows it: right-aligned
// in 4 with blanks; in grams at least 4 digits with zeros.
std::string NetField(int value, bool scaled);
// Four fields, each followed by a blank, then CR LF.
std::string FieldsLine(const std::array<std::string, 4>& fields);
// The two unsolicited lines of a trace record: "ON1 " and samples 1-50,
// "ON2 " and samples 51-100, each sample as 4 characters and a blank.
std::string TraceLines(const rcTracciaGrafica& record);

}  // namespace remote
