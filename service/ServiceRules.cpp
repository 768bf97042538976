/*
 * Turns the service windows' numbers into the text they send and show, and into the points they
 * draw. Every function depends only on its arguments, and out-of-range input gives an empty result
 * instead of a command. The oscilloscope helpers work together: ShiftedSample picks a sample for
 * each point, CurvesOf splits the samples into inside and outside curves, and RunsOf cuts those
 * curves into the chart's three runs.
 */
#include "ServiceRules.h"

#include <algorithm>
#include <cstdlib>

#include "FixedWidth.h"
#include "Numbers.h"

namespace service {

std::string CellText(long value) {
  if (value >= 0) return ZeroPad(std::to_string(value), 3);
  std::string digits = std::to_string(-value);
  // For example, -5 gives "-005", while -1234 keeps all its digits as "-1234".
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return "-" + digits;
}

std::string RelativeCellText(long reading, long tare) {
  const long difference = reading - tare;
  // A difference of 12345 or -19950 is longer than 4 characters and shows as "-999"; anything from
  // -999 to 9999 is formatted normally.
  if (std::to_string(difference).size() > 4) return "-999";
  return CellText(difference);
}

std::vector<std::string> MagnetCommands(MagnetMode current, MagnetMode wanted, int exit) {
  std::vector<std::string> commands;
  // A mode of None, or an exit outside 1..30, gives an empty list, so nothing is sent.
  if (wanted == MagnetMode::None || exit < 1 || exit > 30) return commands;
  if (current != wanted) commands.push_back(kMagnetsOff);
  // Static mode for exit 7 gives "207".
  commands.push_back(std::to_string(static_cast<int>(wanted)) + ZeroPad(std::to_string(exit), 2));
  return commands;
}

EmptyCupLimit EmptyCupLimitAtStart(int factor) {
  // The text built from the factor is not zero-padded: a factor of 3 gives "30".
  return {10, factor < 1 ? std::string("010") : std::to_string(10 * factor)};
}

std::string EmptyCupLimitText(int position, int factor) {
  // Position 5 with factor 4 gives "020"; with a factor below 1, the position itself is shown.
  const long grams = factor >= 1 ? static_cast<long>(position) * factor : position;
  return ZeroPad(std::to_string(grams), 3);
}

std::optional<std::string> EmptyCupLimitParameter(const std::string& shown, int factor) {
  // With no positive factor, the field is passed on unchecked.
  if (factor <= 0) return shown;
  const auto grams = ParseStrictInteger(shown);
  if (!grams || *grams < 0) return std::nullopt;
  // Integer division truncates: 35 grams with factor 4 sends "8".
  return std::to_string(*grams / factor);
}

std::optional<TareRequest> TareRequestFor(int configuredCups) {
  if (configuredCups < 1) return std::nullopt;
  TareRequest r;
  // A configuration of 600 cups reads 512, with cut set, argument "001512" and wait 76800.
  r.cups = configuredCups > kMostCups ? kMostCups : configuredCups;
  r.cut = configuredCups > kMostCups;
  r.argument = "001" + ZeroPad(std::to_string(r.cups), 3);
  r.wait = r.cups * 150;
  return r;
}

// For example, a first row of 15 moves to 5, and a first row of 8 moves to 0.
int TareRowsUp(int firstShown) { return firstShown <= 10 ? 0 : firstShown - 10; }

int TareRowsDown(int firstShown, int rows) {
  const int last = rows > 0 ? rows - 1 : 0;
  // With 25 rows the last row is 24: a first row of 10 moves to 20, and a first row of 20 moves to
  // 24.
  return last - firstShown < 10 ? last : firstShown + 10;
}

std::string ExitInstruction(int cls, int exit, int pieces, int exits) {
  if (cls < 1 || cls > 12 || exit < 1 || exit > exits || exit > 99 || pieces < 1 || pieces > 3000) return {};
  return ZeroPad(std::to_string(cls), 2) + ZeroPad(std::to_string(exit), 2) + ZeroPad(std::to_string(pieces), 4);
}

std::array<bool, 31> UsedExits(const rcProgramma& program) {
  std::array<bool, 31> used{};
  // An entry that is not a number, or an exit above 30, marks nothing.
  for (size_t slot = 0; slot < 12 * 4; ++slot) {  // four exits of each of the twelve classes
    const auto exit = ParseStrictInteger(program.Uscita[slot]);
    if (exit && *exit >= 1 && *exit <= 30) used[static_cast<size_t>(*exit)] = true;
  }
  return used;
}

int ShiftedSample(int point, int shift) {
  // For example, point 1 with shift 0 gives 0, which becomes 100; point 50 with shift 60 gives 9.
  // Only one 100 is added, so shifts below -99 are not covered.
  int j = (point + shift - 1) % 100;
  if (j <= 0) j += 100;
  return j;
}

TraceCurves CurvesOf(const std::array<int, 100>& samples, int shift, int windowStart, int windowEnd) {
  TraceCurves c;
  for (int i = 1; i <= 100; ++i) {
    const int value = samples[static_cast<size_t>(ShiftedSample(i, shift) - 1)];
    if (windowStart <= i && i <= windowEnd) c.inside[static_cast<size_t>(i)] = value;
    // Both conditions include the window's edges, so the two curves share those points.
    if (i <= windowStart || i >= windowEnd) c.outside[static_cast<size_t>(i)] = value;
  }
  c.inside[0] = c.inside[1];
  c.outside[0] = c.outside[1];
  return c;
}

TraceRuns RunsOf(const TraceCurves& curves, int windowStart, int windowEnd) {
  TraceRuns runs;
  auto run = [](const std::array<int, 101>& curve, int from, int to, std::vector<std::pair<int, int>>& points) {
    from = std::max(from, 1);
    to = std::min(to, 100);
    if (from > to) return;
    if (from == 1) points.emplace_back(0, curve[0]);
    for (int i = from; i <= to; ++i) points.emplace_back(i, curve[static_cast<size_t>(i)]);
  };
  run(curves.outside, 1, windowStart, runs.before);
  if (windowStart <= windowEnd) run(curves.inside, windowStart, windowEnd, runs.inside);
  // This run starts at windowEnd, so it shares that point with the inside run.
  run(curves.outside, windowEnd, 100, runs.after);
  return runs;
}

std::optional<std::string> TraceTrigger(int line, int threshold) {
  if (line < 1 || line > 4 || threshold < 100 || threshold > 1000) return std::nullopt;
  return std::to_string(line) + std::to_string(threshold);
}

std::pair<int, int> ZoomAxis(int minimum, int maximum) {
  if (minimum >= maximum) return kWholeAxis;
  // A minimum of 100 and a maximum of 600 give the axis 100..700.
  return {minimum, maximum + (maximum - minimum) * 20 / 100};
}

std::string cTraceCoverage::Text() const {
  return FixRight(std::to_string(count_), 4) + " / " + FixRight(std::to_string(cups_), 4);
}

}  // namespace service
