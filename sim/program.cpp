/*
 * Decodes the three kinds of download frames and sorts weights into classes of a program. Header
 * starts a fresh pending program. Exits and Packing each fill one class and set its bit in a mask.
 * TakeComplete hands out the program once both masks are full, then resets through Abandon. G and
 * H frames may come in any order and may repeat; the last one for a class wins.
 */
#include "program.h"

#include "text.h"

namespace pv6sim {

namespace {
// 4095: bits 0 to 11, one for each class.
constexpr unsigned kAllClasses = (1u << kClasses) - 1;

// Class number of a G or H frame, 1..12, from its first two characters.
std::optional<int> FrameClass(std::string_view text) {
  if (text.size() < 2) return std::nullopt;
  const auto value = ParseDigits(text.substr(0, 2));
  if (!value || *value < 1 || *value > kClasses) return std::nullopt;
  return static_cast<int>(*value);
}
}  // namespace

int Program::ClassOf(int weight) const {
  for (int k = 0; k < kClasses; ++k) {
    // Assumes ascending limits: with limits 100, 150, ... a weight of 150 is class 2, not 1. A
    // weight below the first limit, or at or above the last, gives 0.
    if (limits[k] <= weight && weight < limits[k + 1]) return k + 1;
  }
  return 0;
}

bool ProgramDownload::Header(std::string_view text) {
  // 41 characters: two for the number, then 13 limits of three digits.
  if (text.size() != 2 + 3 * kLimits || !AllDigits(text)) return false;
  pending_ = Program{};
  pending_.number = static_cast<int>(*ParseDigits(text.substr(0, 2)));
  for (int k = 0; k < kLimits; ++k) {
    pending_.limits[k] = static_cast<int>(*ParseDigits(text.substr(2 + 3 * k, 3)));
  }
  started_ = true;
  exitsSeen_ = packingSeen_ = 0;
  return true;
}

bool ProgramDownload::Exits(std::string_view text) {
  const auto cls = FrameClass(text);
  // 10 characters: the class, then four exits of two digits each.
  if (!started_ || !cls || text.size() != 2 + 2 * kExitsPerClass || !AllDigits(text)) {
    return false;
  }
  for (int e = 0; e < kExitsPerClass; ++e) {
    pending_.exits[*cls - 1][e] = static_cast<int>(*ParseDigits(text.substr(2 + 2 * e, 2)));
  }
  exitsSeen_ |= 1u << (*cls - 1);
  return true;
}

bool ProgramDownload::Packing(std::string_view text) {
  const auto cls = FrameClass(text);
  if (!started_ || !cls) return false;
  const auto rule = text.substr(2);
  // Modes: 0 alternate, 1 by weight, 2 by count; a class without a rule
  // sends its number alone.
  if (!rule.empty() && (rule.size() != 7 || !AllDigits(rule) || rule[0] > '2')) return false;
  pending_.packing[*cls - 1] = std::string(rule);
  packingSeen_ |= 1u << (*cls - 1);
  return true;
}

std::optional<Program> ProgramDownload::TakeComplete() {
  if (!started_ || exitsSeen_ != kAllClasses || packingSeen_ != kAllClasses) return std::nullopt;
  Program done = pending_;
  Abandon();
  return done;
}

void ProgramDownload::Abandon() {
  started_ = false;
  pending_ = Program{};
  exitsSeen_ = packingSeen_ = 0;
}

}  // namespace pv6sim
