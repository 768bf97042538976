// The grading program held by the unit, and its download in 25 frames:
// the header F (number and 13 weight limits), G01..G12 (four exits per
// class) and H01..H12 (packing rule per class).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pv6sim {

constexpr int kClasses = 12;
constexpr int kLimits = 13;
constexpr int kExitsPerClass = 4;
constexpr int kExits = 30;

struct Program {
  int number = 0;
  std::array<int, kLimits> limits{};  // lower limit of classes 1..12, then upper limit of 12
  std::array<std::array<int, kExitsPerClass>, kClasses> exits{};  // 0 = no exit
  std::array<std::string, kClasses> packing{};  // mode digit + 6 digits, or empty

  // The class (1..12) that a piece of this weight belongs to: class k when
  // limit k <= weight < limit k+1; 0 when no class takes it.
  int ClassOf(int weight) const;
};

// Collects the frames of one download. The program becomes the unit's only
// when the header and every G and H frame of it have arrived; a new header
// starts over. Malformed frames are refused and leave the download as it was.
class ProgramDownload {
 public:
  bool Header(std::string_view text);   // text after "F": 2 + 13 x 3 digits
  bool Exits(std::string_view text);    // text after "G": class + 4 x 2 digits
  bool Packing(std::string_view text);  // text after "H": class [+ mode + 6 digits]

  // The downloaded program once complete; the download then starts afresh.
  std::optional<Program> TakeComplete();

  void Abandon();

 private:
  bool started_ = false;
  Program pending_{};
  unsigned exitsSeen_ = 0;    // bit k-1 for class k
  unsigned packingSeen_ = 0;  // bit k-1 for class k
};

}  // namespace pv6sim
