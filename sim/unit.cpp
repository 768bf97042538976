#include "unit.h"

#include <algorithm>
#include <cmath>

#include "text.h"

namespace pv6sim {

namespace {
constexpr size_t kMaxLine = 512;  // a longer line is kept cut; no command comes near it
constexpr int kDefaultCups = 200;
constexpr int kEncoderPulses = 1024;
constexpr long long kTotalWrap = 100000000;  // totals are 8 digits on the line
}  // namespace

Unit::Unit(const UnitSettings& settings, TimePoint now)
    : settings_(settings), readings_(settings.seed), nextCup_(now), nextFrame_(now) {}

// ---- the line ----------------------------------------------------------------

void Unit::Receive(char c, TimePoint now, Transmitter& tx) {
  if (!powered_) return;
  if (c == kEscape) {
    // Escape is echoed like any character and ends whatever the unit streams;
    // a command half received is dropped with it.
    tx.Echo(c, now);
    stream_ = StreamMode::kNone;
    line_.clear();
    return;
  }
  if (c == kReturn) {
    const std::string line = std::move(line_);
    line_.clear();
    // While streaming the unit only listens for Escape.
    if (stream_ == StreamMode::kNone) Dispatch(line, now, tx);
    return;
  }
  tx.Echo(c, now);
  if (line_.size() < kMaxLine) line_ += c;
}

void Unit::Dispatch(std::string_view line, TimePoint now, Transmitter& tx) {
  if (line.empty()) return;
  const char letter = line[0];
  const std::string_view param = line.substr(1);
  switch (letter) {
    case 'A':
      if (param.empty()) tx.Answer(StatusText() + "\r", now);
      break;
    case '>':
      if (param == "0") tx.Answer(settings_.version + "\r", now);
      if (param == "1") tx.Answer(settings_.board + "\r", now);
      break;
    case '-':
      DashCommand(param, now, tx);
      break;
    case 'C':
      config_ = std::string(param);
      if (cup_ > NumCups()) cup_ = 0;
      // A unit just switched on takes its configuration and moves to
      // stand-by one step later; until then it still reports state "0".
      if (state_ == 0 && !nextStep_) nextStep_ = now + settings_.step;
      break;
    case 'F':
      download_.Header(param);
      break;
    case 'G':
    case 'H': {
      const bool taken = letter == 'G' ? download_.Exits(param) : download_.Packing(param);
      if (taken) {
        if (auto done = download_.TakeComplete()) {
          program_ = std::move(*done);
          nextExit_.fill(0);
        }
      }
      break;
    }
    case 'V':
      Totals(param, now, tx);
      break;
    case 'Q':
      if (param.empty()) tx.Answer(CellReadings() + "\r", now);
      break;
    case 'R':
      CupTares(param, now, tx);
      break;
    case 'Z':
      if (param.empty()) Reset();
      break;
    case 'I':
      message_ = std::string(param);
      break;
    case 'U':
      magnetTest_ = std::string(param);
      break;
    case '(':
      calibration_ = std::string(param);
      break;
    case 'O':
    case 'N':
    case 'P':
    case 'S':
    case 'T':
      StartStream(letter, param, now, tx);
      break;
    default:
      break;  // unknown commands are echoed and otherwise ignored
  }
}

void Unit::DashCommand(std::string_view param, TimePoint now, Transmitter& tx) {
  if (param == "0" || param == "1") {
    rotation_ = param[0] - '0';
    tx.Answer(std::string(1, static_cast<char>('0' + rotation_)) + "\r", now);
  } else if (param == "2") {
    tx.Answer(std::string(1, static_cast<char>('0' + rotation_)) + "\r", now);
  } else if (!param.empty() && (param[0] == '3' || param[0] == '4')) {
    // Tare delay and magnet type: taken silently, acknowledged by an empty
    // line so that the sender reads back exactly what it sent.
    const auto value = ParseDigits(param.substr(1));
    if (param[0] == '3' && param.size() == 4 && value) tareDelay_ = static_cast<int>(*value);
    if (param[0] == '4' && param.size() == 2 && value && *value <= 1) {
      magnetType_ = static_cast<int>(*value);
    }
    tx.Answer("\r", now);
  }
}

void Unit::Totals(std::string_view param, TimePoint now, Transmitter& tx) {
  if (param == "1") {
    classTotals_.fill(0);
    lineTotals_.fill(0);
    exitTotals_.fill(0);
  } else if (param == "2") {
    tx.Answer(TotalsText() + "\r", now);
  } else if (param.size() == 12 && param.substr(0, 2) == "8C") {
    // A lot's class total put back: "8C", class, 8 digits.
    const auto cls = ParseDigits(param.substr(2, 2));
    const auto value = ParseDigits(param.substr(4));
    if (cls && value && *cls >= 1 && *cls <= kClasses) classTotals_[*cls - 1] = *value;
  }
}

void Unit::CupTares(std::string_view param, TimePoint now, Transmitter& tx) {
  if (param.empty()) {
    // The four line tares of the cup on the load cells.
    const int cup = std::max(cup_, 1);
    std::string out;
    for (int line = 1; line <= 4; ++line) out += Digits(readings_.CupTare(line, cup), 4);
    tx.Answer(out + "\r", now);
    return;
  }
  const auto first = ParseDigits(param.substr(0, 3));
  const auto count = param.size() == 6 ? ParseDigits(param.substr(3)) : std::nullopt;
  if (!first || !count) return;
  std::string out;
  out.reserve(static_cast<size_t>(*count) * 16 + 1);
  for (long long cup = *first; cup < *first + *count; ++cup) {
    for (int line = 1; line <= 4; ++line) {
      out += Digits(readings_.CupTare(line, static_cast<int>(cup)), 4);
    }
  }
  tx.Answer(out + "\r", now);
}

// ---- machine ---------------------------------------------------------------

int Unit::NumLines() const {
  if (config_.empty() || config_[0] < '1' || config_[0] > '4') return 4;
  return config_[0] - '0';
}

int Unit::NumCups() const {
  const auto value = config_.size() >= 6 ? ParseDigits(config_.substr(3, 3)) : std::nullopt;
  return value && *value > 0 ? static_cast<int>(*value) : kDefaultCups;
}

int Unit::ReportedRate() const { return state_ >= 3 ? settings_.rateTenths : 0; }

std::string Unit::StatusText() const {
  return std::string(1, static_cast<char>('0' + state_)) + Digits(ProgramNumber(), 2) +
         Digits(ReportedRate(), 3) + aux_ + Digits(cup_, 3);
}

std::string Unit::TotalsText() const {
  std::string out;
  out.reserve(376);
  long long sum = 0;
  for (long long t : classTotals_) {
    out += Digits(t, 8);
    sum += t;
  }
  for (long long t : lineTotals_) out += Digits(t, 8);
  out += Digits(sum % kTotalWrap, 8);
  for (long long t : exitTotals_) out += Digits(t, 8);
  return out;
}

const std::string& Unit::Stored(char letter) const {
  static const std::string kNone;
  switch (letter) {
    case 'I': return message_;
    case 'U': return magnetTest_;
    case '(': return calibration_;
    default: return kNone;
  }
}

std::chrono::microseconds Unit::CupPeriod() const {
  return std::chrono::microseconds(10'000'000 / std::max(settings_.rateTenths, 1));
}

void Unit::EnterState(int state, TimePoint at) {
  const bool wasMoving = Moving();
  state_ = state;
  if (!wasMoving && Moving()) nextCup_ = at + CupPeriod();
}

void Unit::Advance(TimePoint now, Transmitter& tx) {
  if (!powered_) return;
  while (nextStep_ && *nextStep_ <= now) {
    const TimePoint at = *nextStep_;
    EnterState(state_ + 1, at);
    if (state_ >= 4) nextStep_.reset();
    else nextStep_ = at + settings_.step;
  }
  if (Moving()) {
    // Cups are counted on demand; after a long stall (a stopped process, a
    // slow machine) the chain does not catch up with more than a few turns.
    int passed = 0;
    while (nextCup_ <= now && passed < 4 * NumCups()) {
      PassCup();
      nextCup_ += CupPeriod();
      ++passed;
    }
    if (nextCup_ <= now) nextCup_ = now + CupPeriod();
  }
  if (stream_ != StreamMode::kNone && nextFrame_ <= now && tx.Idle()) {
    // A frame only when the line is free: the unit never queues a backlog
    // of measurements faster than the line can carry them.
    tx.Stream(NextFrame(), now);
    nextFrame_ = now + settings_.streamPeriod;
  }
}

std::optional<TimePoint> Unit::NextWake(bool txIdle) const {
  std::optional<TimePoint> wake = nextStep_;
  if (powered_ && stream_ != StreamMode::kNone && txIdle) {
    if (!wake || nextFrame_ < *wake) wake = nextFrame_;
  }
  return wake;
}

int Unit::PieceWeight() {
  double low = 100, high = 500;
  if (program_ && program_->limits[kLimits - 1] > program_->limits[0]) {
    low = program_->limits[0];
    high = program_->limits[kLimits - 1];
  }
  // Most of the produce falls inside the program's range, a little outside.
  const double w = readings_.Normal((low + high) / 2, (high - low) / 4);
  return std::max(1, static_cast<int>(std::lround(w)));
}

void Unit::PassCup() {
  cup_ = cup_ % NumCups() + 1;
  if (state_ != 4 || !program_) return;
  for (int line = 0; line < NumLines(); ++line) {
    if (readings_.Uniform() >= 0.9) continue;  // an empty cup
    const int weight = PieceWeight();
    lineTotals_[line] = (lineTotals_[line] + weight) % kTotalWrap;
    const int cls = program_->ClassOf(weight);
    if (cls == 0) continue;  // outside the program: not graded
    classTotals_[cls - 1] = (classTotals_[cls - 1] + weight) % kTotalWrap;
    // The piece drops at the class's next exit in turn.
    const auto& exits = program_->exits[cls - 1];
    for (int tries = 0; tries < kExitsPerClass; ++tries) {
      const int exit = exits[nextExit_[cls - 1]];
      nextExit_[cls - 1] = (nextExit_[cls - 1] + 1) % kExitsPerClass;
      if (exit >= 1 && exit <= kExits) {
        exitTotals_[exit - 1] = (exitTotals_[exit - 1] + weight) % kTotalWrap;
        break;
      }
    }
  }
}

std::string Unit::CellReadings() {
  const int cup = std::max(cup_, 1);
  std::string out;
  for (int line = 1; line <= 4; ++line) {
    int value = readings_.CupTare(line, cup) + readings_.Noise(3);
    if (state_ == 4 && program_ && readings_.Uniform() < 0.5) value += PieceWeight();
    out += Digits(value, 4);
  }
  return out;
}

// ---- operator actions --------------------------------------------------------

void Unit::Reset() {
  state_ = 0;
  nextStep_.reset();
  program_.reset();
  download_.Abandon();
  stream_ = StreamMode::kNone;
  cup_ = 0;
}

void Unit::PowerOff() {
  powered_ = false;
  line_.clear();
  Reset();
}

void Unit::PowerOn(TimePoint now) {
  powered_ = true;
  line_.clear();
  Reset();
  nextCup_ = now;
}

void Unit::LoseProgram() {
  program_.reset();
  download_.Abandon();
}

bool Unit::SetState(int state, TimePoint now) {
  if (state < 0 || state > 4) return false;
  EnterState(state, now);
  // From stand-by, encoder wait or tare the start-up goes on by itself.
  if (state >= 1 && state <= 3) nextStep_ = now + settings_.step;
  else nextStep_.reset();
  return true;
}

bool Unit::SetRate(int tenths, TimePoint now) {
  if (tenths < 0 || tenths > 999) return false;
  settings_.rateTenths = tenths;
  nextCup_ = now + CupPeriod();
  return true;
}

void Unit::SetStep(Ms step, TimePoint now) {
  settings_.step = step;
  if (nextStep_ && now + step < *nextStep_) nextStep_ = now + step;
}

void Unit::SetStreamPeriod(Ms period) { settings_.streamPeriod = period; }

// ---- streaming modes -----------------------------------------------------------

void Unit::StartStream(char letter, std::string_view param, TimePoint now, Transmitter& tx) {
  streamLine_ = 0;
  streamCup_ = 0;
  passes_.fill(0);
  switch (letter) {
    case 'O':
      // trigger: the line (1..4) then the threshold
      stream_ = StreamMode::kTrace;
      streamLine_ = !param.empty() && param[0] >= '1' && param[0] <= '4' ? param[0] - '0' : 1;
      break;
    case 'N':
      stream_ = StreamMode::kEmptyCups;
      streamLimit_ = static_cast<int>(ParseDigits(param).value_or(10));
      break;
    case 'P':
      stream_ = StreamMode::kCalibration;
      streamLimit_ = static_cast<int>(ParseDigits(param).value_or(500));
      break;
    case 'S':
      if (!param.empty()) return;
      tx.Answer("S\r", now);
      stream_ = StreamMode::kStoredWeights;
      break;
    case 'T': {
      if (!param.empty()) return;
      stream_ = StreamMode::kEncoder;
      turn_ = 0;
      encoderErrors_.fill(0);
      std::string head = "T0" + Digits(turn_, 3) + Digits(kEncoderPulses, 4);
      for (int e : encoderErrors_) head += Digits(e, 4);
      tx.Answer(head + "\r", now);
      break;
    }
    default:
      return;
  }
  nextFrame_ = now + settings_.streamPeriod;
}

std::string Unit::NextFrame() {
  // Lines take turns (one frame per line), the cup moves on after the last line.
  const auto nextLineAndCup = [this] {
    streamLine_ = streamLine_ % NumLines() + 1;
    if (streamLine_ == 1) streamCup_ = streamCup_ % NumCups() + 1;
  };
  switch (stream_) {
    case StreamMode::kTrace: {
      streamCup_ = streamCup_ % NumCups() + 1;
      const int weight = readings_.Uniform() < 0.8 ? PieceWeight() : 0;
      const auto samples =
          readings_.CupSignal(readings_.CupTare(streamLine_, streamCup_), weight, kTraceSamples);
      const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
      std::string frame = "O" + Digits(streamCup_, 4) + Digits(*lo, 4) + Digits(*hi, 4);
      for (int s : samples) frame += Digits(s, 4);
      return frame + "\r";
    }
    case StreamMode::kEmptyCups: {
      nextLineAndCup();
      int value = std::abs(readings_.Noise(4));
      if (readings_.Uniform() < 0.05) value += 20 + static_cast<int>(readings_.Uniform() * 200);
      const char flag = value > streamLimit_ ? '1' : '0';
      return "N" + std::to_string(streamLine_) + Digits(streamCup_, 4) + flag + Digits(value, 4) +
             "\r";
    }
    case StreamMode::kCalibration: {
      nextLineAndCup();
      const int passes = ++passes_[streamLine_ - 1];
      // the factor settles as passes add up; the weight read follows it
      const int spread = std::max(1, 40 / passes);
      const int factor = 1000 + 10 * streamLine_ + readings_.Noise(spread);
      const int weight = streamLimit_ + readings_.Noise(spread);
      return "P" + std::to_string(streamLine_) + Digits(passes, 4) + Digits(factor, 4) +
             Digits(weight, 4) + "\r";
    }
    case StreamMode::kStoredWeights: {
      nextLineAndCup();
      const int net = readings_.Uniform() < 0.9 ? PieceWeight() : 0;
      return "S" + std::to_string(streamLine_) + Digits(streamCup_, 4) +
             Digits(readings_.CupTare(streamLine_, streamCup_), 4) + Digits(net, 4) + "\r";
    }
    case StreamMode::kEncoder: {
      turn_ = (turn_ + 1) % 1000;
      const int value = kEncoderPulses + readings_.Noise(1);
      // the last five errors, newest first
      std::rotate(encoderErrors_.rbegin(), encoderErrors_.rbegin() + 1, encoderErrors_.rend());
      encoderErrors_[0] = std::abs(value - kEncoderPulses);
      std::string frame = "T" + Digits(turn_, 3) + Digits(value, 4);
      for (int e : encoderErrors_) frame += Digits(e, 4);
      return frame + "\r";
    }
    case StreamMode::kNone:
      break;
  }
  return {};
}

}  // namespace pv6sim
