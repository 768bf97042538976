/*
 * Builds the command texts for the control unit and turns its replies into the records of
 * Global.h. Fixed answers are cut into fields by 1-based position from the body, which is the
 * answer without its final CR, and are then rated as a whole by Problem, so a short answer still
 * fills the fields it reaches. cLineCutter splits plain answers at each CR. cStreamCutter keeps
 * only pieces that start with the streaming mode's letter and fit its lengths, and the frame
 * decoders accept a frame only when every field is a number.
 */
#include "Rt61Codec.h"

#include <algorithm>
#include <array>

#include "FixedWidth.h"

namespace rt61 {
namespace {

// The answer's text without its final CR: fields are cut from here, so a
// short answer leaves the missing fields empty instead of holding the CR.
std::string Body(const std::string& answer) {
  if (!answer.empty() && answer.back() == kCR) return answer.substr(0, answer.size() - 1);
  return answer;
}

// Rates the whole answer: no final CR makes it Unterminated; otherwise a body under bodyNeeded
// characters makes it Short.
AnswerProblem Problem(const std::string& answer, size_t bodyNeeded) {
  if (answer.empty() || answer.back() != kCR) return AnswerProblem::Unterminated;
  if (answer.size() - 1 < bodyNeeded) return AnswerProblem::Short;
  return AnswerProblem::None;
}

// Skips spaces, then reads digits up to any other character; " 12x" gives 12, and a text with no
// leading digit gives -1.
long LeadingInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  long v = 0;
  bool any = false;
  // Digits stop once v reaches 100000000, so v stays under 10^9; twelve 9s give 999999999.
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
  // Out of range, as 300 or -1, sends "-3000".
  return "-3" + digits + kCR;
}

// Only 1 selects -41; any other value, 2 included, sends -40.
std::string MagnetTypeText(int type) { return type == 1 ? "-41\r" : "-40\r"; }

// Body characters 1, 2-3, 4-6, 7 and 8-10 give state, program, rate, aux character and cup, so ten
// are needed.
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

// Exit k is read at 8k-7 (1-96), group k at 8k+89 (97-128) and extra k at 8k+129 (137-376), each 8
// wide; extra 30 ends at 376, the length Problem requires.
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

// Cell k is 4 wide at 4k-2, so the last ends at 17. A letter found nowhere in the answer overrides
// any other problem.
cDecoded<rcTestCelle> DecodeCells(const std::string& answer, char letter) {
  cDecoded<rcTestCelle> d;
  const std::string a = Body(answer);
  for (int k = 1; k <= 4; ++k) d.record.cells[k - 1] = Field(a, 4 * k - 2, 4);
  d.problem = Problem(answer, 17);
  if (answer.find(letter) == std::string::npos) d.problem = AnswerProblem::MissingLetter;
  return d;
}

// The parameter's first three characters give the first cup and the next three the count. Cup
// first+j on line k is read at p+7+16j+4(k-1): with R first in the body (p = 1), the first cup's
// tares start at 8, 12, 16 and 20, and the next cup starts at 24.
AnswerProblem DecodeCupTares(const std::string& parameter, const std::string& answer, rcTestTaraTazza& table) {
  const std::string a = Body(answer);
  const size_t r = a.find('R');
  const int p = static_cast<int>(r) + 1;  // 0 when the letter is missing
  table.firstCup = parameter.substr(0, 3);
  const long first = LeadingInt(parameter.substr(0, 3));
  const long count = LeadingInt(parameter.size() > 3 ? parameter.substr(3, 3) : std::string());
  AnswerProblem problem = Problem(answer, 0);
  if (r == std::string::npos) problem = AnswerProblem::MissingLetter;
  // A zero or unreadable first cup, or an unreadable count, stores no tares, though firstCup has
  // already been replaced.
  if (first < 1 || count < 0) return problem;
  for (long j = 0; j < count; ++j) {
    const long cup = first + j;
    if (cup > rcTestTaraTazza::kCups) break;  // beyond the table: not stored
    for (int k = 1; k <= rcTestTaraTazza::kLines; ++k) {
      const int pos = p + 7 + 16 * static_cast<int>(j) + 4 * (k - 1);
      std::string tare = Field(a, static_cast<size_t>(pos), 4);
      // Short is reported only when no other problem was found; the short text is stored anyway.
      if (tare.size() < 4 && problem == AnswerProblem::None) problem = AnswerProblem::Short;
      table.tare[rcTestTaraTazza::Index(k, static_cast<int>(cup))] = std::move(tare);
    }
  }
  return problem;
}

// Drops the last character even when it is not a CR, which Problem then reports as Unterminated.
cDecoded<std::string> DecodeVersion(const std::string& answer) {
  cDecoded<std::string> d;
  if (!answer.empty()) d.record = answer.substr(0, answer.size() - 1);
  d.problem = Problem(answer, 0);
  return d;
}

cDecoded<int> DecodeBoardType(const std::string& answer) {
  cDecoded<int> d;
  d.problem = Problem(answer, 0);
  // An empty answer, or a first byte of '0' or below, leaves the record as cDecoded sets it; the
  // cast puts bytes above 127 above '0'.
  if (answer.empty() || static_cast<unsigned char>(answer[0]) <= '0') return d;
  // The second character is the type digit; a text without one names no
  // board, so nothing is downloaded to an unit we do not recognise.
  if (answer.size() < 2 || answer[1] < '0' || answer[1] > '9') {
    d.record = -1;
    d.problem = AnswerProblem::Unrecognised;
    return d;
  }
  // A type digit of 3 gives 4.
  d.record = answer[1] - '0' + 1;
  return d;
}

cDecoded<int> DecodeRotation(const std::string& answer) {
  cDecoded<int> d;
  // Reads the character before the last: '0' gives 0, while anything else, or an answer under two
  // characters, gives 1.
  d.record = (answer.size() >= 2 && answer[answer.size() - 2] == '0') ? 0 : 1;
  d.problem = Problem(answer, 1);
  return d;
}

}  // namespace rt61

// pending_ holds complete frames with their CRs, then the open frame starting at open_; after
// "ab", a CR and "cd", it holds five bytes with open_ at 3.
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

// Takes the oldest complete frame without its CR; open_ moves back by as much, since the open
// frame always follows the last CR.
bool cLineCutter::Next(std::string& frame) {
  const size_t end = pending_.find(rt61::kCR);
  if (end == std::string::npos) return false;
  frame = pending_.substr(0, end);
  pending_.erase(0, end + 1);
  open_ -= end + 1;
  return true;
}

namespace rt61 {
namespace {

// Letter, three 4-wide head fields and 101 4-wide samples: 1 + 12 + 404 = 417.
constexpr std::size_t kTraceLength = 1 + 3 * 4 + rcTracciaGrafica::kSamples * 4;
constexpr std::size_t kEmptyCupValueMax = 8;

// A digit field: leading spaces, an optional minus sign, then digits to its
// end. Anything else (a letter, a space inside, no digit) is not a number.
std::optional<int> Number(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool negative = false;
  if (i < field.size() && field[i] == '-') {
    negative = true;
    ++i;
  }
  // An empty field, only spaces, or spaces and a minus are not numbers.
  if (i >= field.size()) return std::nullopt;
  int v = 0;
  for (; i < field.size(); ++i) {
    const char c = field[i];
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');  // at most 8 digits: no overflow
  }
  return negative ? -v : v;
}

// The fields of a fixed-width frame after its letter, each `width` wide.
template <std::size_t N>
bool Numbers(std::string_view frame, std::size_t from, const std::array<std::size_t, N>& widths,
             std::array<int, N>& out) {
  // Fields lie end to end starting at from; a failure may leave out partly filled. Callers check
  // the length with Fits first, since string_view::substr throws past the end.
  for (std::size_t k = 0; k < N; ++k) {
    const auto v = Number(frame.substr(from, widths[k]));
    if (!v) return false;
    out[k] = *v;
    from += widths[k];
  }
  return true;
}

std::optional<int> Line(char c) {
  if (c < '1' || c > '4') return std::nullopt;
  return c - '0';
}

bool Fits(std::string_view frame, StreamKind kind) {
  const StreamLayout l = LayoutOf(kind);
  return !frame.empty() && frame[0] == l.letter && frame.size() >= l.minLength && frame.size() <= l.maxLength;
}

}  // namespace

// Each mode's letter and its least and greatest frame length; calibration and stored weights are
// letter, line digit and three 4-wide fields, 14 in all.
StreamLayout LayoutOf(StreamKind kind) {
  switch (kind) {
    case StreamKind::Trace: return {'O', kTraceLength, kTraceLength};
    case StreamKind::EmptyCups: return {'N', 7, 6 + kEmptyCupValueMax};
    case StreamKind::Calibration: return {'P', 14, 14};
    case StreamKind::StoredWeights: return {'S', 14, 14};
    case StreamKind::Encoder: return {'T', 28, 28};
  }
  return {'?', 1, 1};
}

std::string StreamStartText(StreamKind kind, const std::string& parameter) {
  const char letter = LayoutOf(kind).letter;
  // These two modes send no parameter; the one given is ignored.
  if (kind == StreamKind::StoredWeights || kind == StreamKind::Encoder) return std::string(1, letter) + kCR;
  return std::string(1, letter) + parameter + kCR;
}

std::optional<rcTracciaGrafica> DecodeTraceFrame(std::string_view frame) {
  if (!Fits(frame, StreamKind::Trace)) return std::nullopt;
  rcTracciaGrafica r;
  std::array<int, 3> head{};
  if (!Numbers<3>(frame, 1, {4, 4, 4}, head)) return std::nullopt;
  r.Tazza = head[0];
  r.Minimo = head[1];
  r.Massimo = head[2];
  for (int k = 0; k < rcTracciaGrafica::kSamples; ++k) {
    // Sample k starts at 13 + 4k, so sample 100 ends at 416, the frame's last character.
    const auto v = Number(frame.substr(13 + 4 * static_cast<std::size_t>(k), 4));
    if (!v) return std::nullopt;
    r.campioni[static_cast<std::size_t>(k)] = *v;
  }
  return r;
}

std::optional<rcCOntrolloTazzeVuote> DecodeEmptyCupFrame(std::string_view frame) {
  if (!Fits(frame, StreamKind::EmptyCups)) return std::nullopt;
  const auto line = Line(frame[1]);
  const auto cup = Number(frame.substr(2, 4));
  if (!line || !cup) return std::nullopt;
  // The value: its first character is the sign (or the unit's mark), the
  // rest digits.
  const std::string_view value = frame.substr(6);
  const char lead = value[0];
  if (lead != '+' && lead != '-' && lead != ' ' && (lead < '0' || lead > '9')) return std::nullopt;
  for (char c : value.substr(1))
    if (c < '0' || c > '9') return std::nullopt;
  return rcCOntrolloTazzeVuote{*line, *cup, std::string(value)};
}

std::optional<rcCalibrazioneLinee> DecodeCalibrationFrame(std::string_view frame) {
  if (!Fits(frame, StreamKind::Calibration)) return std::nullopt;
  const auto line = Line(frame[1]);
  std::array<int, 3> v{};
  if (!line || !Numbers<3>(frame, 2, {4, 4, 4}, v)) return std::nullopt;
  return rcCalibrazioneLinee{*line, v[0], v[1], v[2]};
}

std::optional<rcTestMemorizzato> DecodeStoredWeightFrame(std::string_view frame) {
  if (!Fits(frame, StreamKind::StoredWeights)) return std::nullopt;
  const auto line = Line(frame[1]);
  std::array<int, 3> v{};
  if (!line || !Numbers<3>(frame, 2, {4, 4, 4}, v)) return std::nullopt;
  return rcTestMemorizzato{*line, v[0], v[1], v[2]};
}

std::optional<rcTestEncoder> DecodeEncoderFrame(std::string_view frame) {
  if (!Fits(frame, StreamKind::Encoder)) return std::nullopt;
  std::array<int, 7> v{};
  if (!Numbers<7>(frame, 1, {3, 4, 4, 4, 4, 4, 4}, v)) return std::nullopt;
  return rcTestEncoder{v[0], v[1], {v[2], v[3], v[4], v[5], v[6]}};
}

// The body needs 29 characters: fields start at its third, one later than in a streamed encoder
// frame.
cDecoded<rcTestEncoder> DecodeEncoderStart(const std::string& answer) {
  cDecoded<rcTestEncoder> d;
  const std::string a = Body(answer);
  d.problem = Problem(answer, 29);
  if (a.find('T') == std::string::npos) d.problem = AnswerProblem::MissingLetter;
  std::array<int, 7> v{};
  const std::array<std::size_t, 7> widths{3, 4, 4, 4, 4, 4, 4};
  std::size_t from = 2;  // 0-based: the turn is at characters 3-5
  // from is clamped to the body's length, so fields past its end are empty views that read as 0,
  // and substr does not throw.
  for (std::size_t k = 0; k < 7; ++k) {
    // A field that is not a number counts as 0, as the unit's older boards
    // leave them; the answer is then said to be short.
    const auto n = Number(std::string_view(a).substr(std::min(from, a.size()), widths[k]));
    if (!n && d.problem == AnswerProblem::None) d.problem = AnswerProblem::Short;
    v[k] = n.value_or(0);
    from += widths[k];
  }
  d.record = rcTestEncoder{v[0], v[1], {v[2], v[3], v[4], v[5], v[6]}};
  return d;
}

}  // namespace rt61

std::size_t cStreamCutter::Held() const {
  std::size_t n = open_.size();
  for (const auto& f : frames_) n += f.size();
  return n;
}

// Called at each CR: the frame runs from the last letter in the open piece to its end, and what
// comes before the letter counts as junk. For stored weights, "S" and thirteen digits give a
// 14-character frame; no letter, or a length out of bounds, makes the whole piece junk.
void cStreamCutter::EndPiece() {
  const std::size_t at = open_.rfind(layout_.letter);
  const std::size_t length = at == std::string::npos ? 0 : open_.size() - at;
  if (at == std::string::npos || length < layout_.minLength || length > layout_.maxLength) {
    ++junkPieces_;
    junkBytes_ += open_.size();
    open_.clear();
    return;
  }
  junkBytes_ += at;  // what came before the letter
  if (frames_.size() >= kMaxFrames) {
    frames_.pop_front();
    ++droppedFrames_;
  }
  frames_.push_back(open_.substr(at));
  open_.clear();
}

// The CR is not kept but ends the piece. The open piece keeps its newest maxLength bytes, and the
// older ones are counted as junk.
void cStreamCutter::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find(rt61::kCR);
    open_.append(bytes.substr(0, end));
    // Nothing older than the newest maxLength bytes can be part of a frame.
    if (open_.size() > layout_.maxLength) {
      junkBytes_ += open_.size() - layout_.maxLength;
      open_.erase(0, open_.size() - layout_.maxLength);
    }
    if (end == std::string_view::npos) return;
    EndPiece();
    bytes.remove_prefix(end + 1);
  }
}

bool cStreamCutter::Next(std::string& frame) {
  if (frames_.empty()) return false;
  frame = std::move(frames_.front());
  frames_.pop_front();
  return true;
}
