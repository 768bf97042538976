// What the service windows send and show, as pure functions over numbers:
// the load cells' figures, the magnets' commands, the empty-cup limit, the
// cup-tare request and the exit check's instruction. The windows call
// these and do only the showing and the sending, so every rule is checked
// in a table without a window or a unit.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "pv6arc.h"

namespace service {

// A load cell's reading as the cell test shows it: a value that is not
// negative with leading zeros to 3 digits ("005", "1234"), a negative one
// as "-" and its digits with zeros to 4 characters in all ("-005").
std::string CellText(long value);
// The reading less the static tare; a difference whose decimal text is
// longer than 4 characters shows as "-999".
std::string RelativeCellText(long reading, long tare);

// The magnet test's modes.
enum class MagnetMode { None = 0, Dynamic = 1, Static = 2 };
// The parameters of the "U" commands that "Inizio" of a mode sends for exit
// 1..30, in order: all magnets off ("000") when the test was in another mode,
// then the mode's digit and the exit in 2 digits ("107", "212").
std::vector<std::string> MagnetCommands(MagnetMode current, MagnetMode wanted, int exit);
// All magnets off: sent when the window closes for any reason.
inline constexpr const char* kMagnetsOff = "000";

// The empty-cup check's limit. factor is the weight factor of the settings.
struct EmptyCupLimit {
  int upDown = 10;    // the up-down's position
  std::string shown;  // the limit field, in grams
};
// On opening: position 10, "010" below factor 1, else 10 times the factor.
EmptyCupLimit EmptyCupLimitAtStart(int factor);
// The field for an up-down position: times the factor when it is 1 or
// more, right-aligned in 3 with leading zeros.
std::string EmptyCupLimitText(int position, int factor);
// The parameter of "N" that "Inizio" sends: the field as it stands, divided
// by the factor when it is above 0 (in the unit's counts, no leading zeros);
// nullopt when the field is not a number.
std::optional<std::string> EmptyCupLimitParameter(const std::string& shown, int factor);

// The cup-tare table's request for the configured cup count. The unit keeps
// at most kMostCups cups per line: a larger configuration reads those and
// says so.
inline constexpr int kMostCups = 512;
struct TareRequest {
  std::string argument;  // first cup in 3 digits, count in 3: "001100"
  int wait = 0;          // the answer's wait, 150 units a cup
  int cups = 0;          // the cups read and listed
  bool cut = false;      // the configuration has more cups than that
};
// nullopt when there is no cup to read (a configuration of 0 cups).
std::optional<TareRequest> TareRequestFor(int configuredCups);

// The tare table's "Su" and "Giu": the first row shown moves 10 rows up
// (to the first row when 10 or fewer are above it) or 10 rows down (to
// the last row when fewer than 10 are below it). rows: the rows listed.
int TareRowsUp(int firstShown);
int TareRowsDown(int firstShown, int rows);

// The exit check's instruction: class (1..12), exit and pieces, each
// right-aligned (2, 2, 4) with zeros: "03070010"; "" when a value is out of
// its range (class 1..12, exit 1..exits, pieces 1..3000).
std::string ExitInstruction(int cls, int exit, int pieces, int exits);

// The exits the program uses (index 1..30; 0 unused): an exit is used when
// it is one of the four exits of any of the twelve classes, compared as
// numbers. Every exit of the machine counts, up to 30.
std::array<bool, 31> UsedExits(const rcProgramma& program);

// A stored-weight tare as the unit sends it before it has one for the line
// ("   0"): the window keeps the tare it shows.
inline bool KeepsShownTare(const std::string& tare) { return tare == "   0"; }

// The oscilloscope: the sample drawn at point i (1..100) with the phase
// shifted by d, 1..100: i + d - 1 taken round the 100 samples, so that every
// sample is drawn once whatever the shift (0 is sample 100, never sample 1
// twice).
int ShiftedSample(int point, int shift);

// The two curves of a trace, points 0..100: `inside` holds sample j at the
// points of the line's weighing window (start <= i <= end), `outside` at
// the others and at the window's two edges (so the curves join); elsewhere
// each holds 0. Point 0 repeats point 1. samples: the trace's first 100.
struct TraceCurves {
  std::array<int, 101> inside{};
  std::array<int, 101> outside{};
};
TraceCurves CurvesOf(const std::array<int, 100>& samples, int shift, int windowStart, int windowEnd);

// The curves as the chart draws them: runs of (point, value) in the
// outside colour before the window (points 1..start), in the inside colour
// over it (start..end) and in the outside colour after it (end..100), so
// that no line is drawn down to zero between them; the runs share their
// edge points and the run that starts at point 1 also holds point 0. A run
// the window leaves empty has no points (a reversed window: no inside).
struct TraceRuns {
  std::vector<std::pair<int, int>> before, inside, after;
};
TraceRuns RunsOf(const TraceCurves& curves, int windowStart, int windowEnd);

// What "Cattura" sends after "O": the line (1..4) and the threshold
// (100..1000, three digits at least: "2300", "41000"); nothing when either
// is outside its range.
std::optional<std::string> TraceTrigger(int line, int threshold);

// The value axis of "Zoom": from the trace's minimum to its maximum plus a
// fifth of the span; the whole scale (0 to 1024) when the minimum is not
// below the maximum.
std::pair<int, int> ZoomAxis(int minimum, int maximum);
inline constexpr std::pair<int, int> kWholeAxis{0, 1024};

// The cups traced since the line was chosen, sized for every cup the
// configuration allows: "nnnn / NNNN".
class cTraceCoverage {
 public:
  explicit cTraceCoverage(int cups) : cups_(cups < 0 ? 0 : cups), seen_(static_cast<size_t>(cups_) + 1, false) {}
  // A trace of cup c; a cup outside 1..cups counts for nothing.
  void Saw(int cup) {
    if (cup < 1 || cup > cups_ || seen_[static_cast<size_t>(cup)]) return;
    seen_[static_cast<size_t>(cup)] = true;
    ++count_;
  }
  int Seen() const { return count_; }
  std::string Text() const;

 private:
  int cups_;
  std::vector<bool> seen_;
  int count_ = 0;
};

}  // namespace service
