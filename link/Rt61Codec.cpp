#include "Rt61Codec.h"

#include "FixedWidth.h"

namespace rt61 {
namespace {

// The answer's text without its final CR: fields are cut from here, so a
// short answer leaves the missing fields empty instead of holding the CR.
std::string Body(const std::string& answer) {
  if (!answer.empty() && answer.back() == kCR) return answer.substr(0, answer.size() - 1);
  return answer;
}

AnswerProblem Problem(const std::string& answer, size_t bodyNeeded) {
  if (answer.empty() || answer.back() != kCR) return AnswerProblem::Unterminated;
  if (answer.size() - 1 < bodyNeeded) return AnswerProblem::Short;
  return AnswerProblem::None;
}

long LeadingInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  long v = 0;
  bool any = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && v < 100000000) {
    v = v * 10 + (text[i] - '0');
    ++i;
    any = true;
  }
  return any ? v : -1;
}

}  // namespace

std::string StatusText() { return "A\r"; }
std::string LetterText(char letter, const std::string& parameter) { return std::string(1, letter) + parameter + kCR; }
std::string LotDataText(const std::string& frame) { return "V" + SpacesToZeros(frame) + kCR; }
std::string CalibrationText(const std::string& factors) { return "(" + SpacesToZeros(factors) + kCR; }
std::string TotalsText(const std::string& selector) { return "V" + selector + kCR; }
std::string CellsText(char letter) { return std::string(1, letter) + kCR; }
std::string CupTaresText(const std::string& parameter) { return "R" + parameter + kCR; }
std::string VersionText() { return ">0\r"; }
std::string BoardTypeText() { return ">1\r"; }
std::string RotationText() { return "-2\r"; }
std::string SetRotationText(int direction) { return direction != 0 ? "-1\r" : "-0\r"; }

std::string TareDelayText(int delay) {
  // Three digits; the unit takes no more than 255.
  const std::string digits = (delay < 0 || delay >= 256) ? "000" : ZeroFill(delay, 3);
  return "-3" + digits + kCR;
}

std::string MagnetTypeText(int type) { return type == 1 ? "-41\r" : "-40\r"; }

cDecoded<rcStateMachine> DecodeStatus(const std::string& answer) {
  cDecoded<rcStateMachine> d;
  const std::string a = Body(answer);
  d.record.state = Field(a, 1, 1);
  d.record.program = Field(a, 2, 2);
  d.record.rate = Field(a, 4, 3);
  d.record.auxChar = Field(a, 7, 1);
  d.record.cupNumber = Field(a, 8, 3);
  d.problem = Problem(answer, 10);
  return d;
}

cDecoded<rcRichiestaTotali> DecodeTotals(const std::string& answer) {
  cDecoded<rcRichiestaTotali> d;
  const std::string a = Body(answer);
  d.record.state = Field(a, 2, 1);
  for (int k = 1; k <= 12; ++k) d.record.exitTotals[k - 1] = Field(a, 8 * k - 7, 8);
  for (int k = 1; k <= 4; ++k) d.record.groupTotals[k - 1] = Field(a, 8 * k + 89, 8);
  for (int k = 1; k <= 30; ++k) d.record.extraTotals[k - 1] = Field(a, 8 * k + 129, 8);
  d.problem = Problem(answer, 8 * 30 + 129 + 7);
  return d;
}

cDecoded<rcTestCelle> DecodeCells(const std::string& answer, char letter) {
  cDecoded<rcTestCelle> d;
  const std::string a = Body(answer);
  for (int k = 1; k <= 4; ++k) d.record.cells[k - 1] = Field(a, 4 * k - 2, 4);
  d.problem = Problem(answer, 17);
  if (answer.find(letter) == std::string::npos) d.problem = AnswerProblem::MissingLetter;
  return d;
}

AnswerProblem DecodeCupTares(const std::string& parameter, const std::string& answer, rcTestTaraTazza& table) {
  const std::string a = Body(answer);
  const size_t r = a.find('R');
  const int p = static_cast<int>(r) + 1;  // 0 when the letter is missing
  table.firstCup = parameter.substr(0, 3);
  const long first = LeadingInt(parameter.substr(0, 3));
  const long count = LeadingInt(parameter.size() > 3 ? parameter.substr(3, 3) : std::string());
  AnswerProblem problem = Problem(answer, 0);
  if (r == std::string::npos) problem = AnswerProblem::MissingLetter;
  if (first < 1 || count < 0) return problem;
  for (long j = 0; j < count; ++j) {
    const long cup = first + j;
    if (cup > rcTestTaraTazza::kCups) break;  // beyond the table: not stored
    for (int k = 1; k <= rcTestTaraTazza::kLines; ++k) {
      const int pos = p + 7 + 16 * static_cast<int>(j) + 4 * (k - 1);
      std::string tare = Field(a, static_cast<size_t>(pos), 4);
      if (tare.size() < 4 && problem == AnswerProblem::None) problem = AnswerProblem::Short;
      table.tare[rcTestTaraTazza::Index(k, static_cast<int>(cup))] = std::move(tare);
    }
  }
  return problem;
}

cDecoded<std::string> DecodeVersion(const std::string& answer) {
  cDecoded<std::string> d;
  if (!answer.empty()) d.record = answer.substr(0, answer.size() - 1);
  d.problem = Problem(answer, 0);
  return d;
}

cDecoded<int> DecodeBoardType(const std::string& answer) {
  cDecoded<int> d;
  d.problem = Problem(answer, 0);
  if (answer.empty() || static_cast<unsigned char>(answer[0]) <= '0') return d;
  // The second character is the type digit; a text without one names no
  // board, so nothing is downloaded to an unit we do not recognise.
  if (answer.size() < 2 || answer[1] < '0' || answer[1] > '9') {
    d.record = -1;
    d.problem = AnswerProblem::Unrecognised;
    return d;
  }
  d.record = answer[1] - '0' + 1;
  return d;
}

cDecoded<int> DecodeRotation(const std::string& answer) {
  cDecoded<int> d;
  d.record = (answer.size() >= 2 && answer[answer.size() - 2] == '0') ? 0 : 1;
  d.problem = Problem(answer, 1);
  return d;
}

}  // namespace rt61

void cLineCutter::Feed(std::string_view bytes) {
  while (true) {
    const size_t end = bytes.find(rt61::kCR);
    pending_.append(bytes.substr(0, end));
    // The frame still open keeps its newest kMaxFrame bytes.
    if (pending_.size() - open_ > kMaxFrame) pending_.erase(open_, pending_.size() - open_ - kMaxFrame);
    if (end == std::string_view::npos) return;
    pending_ += rt61::kCR;
    open_ = pending_.size();
    bytes.remove_prefix(end + 1);
  }
}

bool cLineCutter::Next(std::string& frame) {
  const size_t end = pending_.find(rt61::kCR);
  if (end == std::string::npos) return false;
  frame = pending_.substr(0, end);
  pending_.erase(0, end + 1);
  open_ -= end + 1;
  return true;
}
