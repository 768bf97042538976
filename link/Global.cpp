/*
 * Cuts a 1-based field from an answer, empty when out of range and shortened at its end.
 */
#include "Global.h"

std::string AnswerField(const std::string& answer, int from, int count) {
  if (from < 1 || count <= 0) return {};
  const size_t start = static_cast<size_t>(from - 1);
  if (start >= answer.size()) return {};
  return answer.substr(start, static_cast<size_t>(count));
}
