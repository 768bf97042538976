#include "unit.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "text.h"

namespace pv6sim {

namespace {
constexpr size_t kMaxLine = 512;  // a longer line is kept cut; no command comes near it
constexpr int kDefaultCups = 200;
constexpr long long kTotalWrap = 100000000;  // totals are 8 digits on the line
constexpr int kTraceCentre = 50;  // sample at the middle of a cup's pulse with zero phase 0

// A reading that may be negative, in a 4-character field: "-" and three
// digits below zero (at least -999), four digits otherwise.
std::string Signed4(int value) {
  if (value < 0) return "-" + Digits(std::min(-value, 999), 3);
  return Digits(std::min(value, 9999), 4);
}

void Keep(std::vector<std::string>& log, std::string_view entry) {
  if (log.size() >= Unit::kMaxLog) log.erase(log.begin());
  log.emplace_back(entry);
}
}  // namespace

Unit::Unit(const UnitSettings& settings, TimePoint now)
    : settings_(settings), readings_(settings.seed), nextCup_(now), nextFrame_(now) {}

// ---- the line ----------------------------------------------------------------

void Unit::Receive(char c, TimePoint now, Transmitter& tx) {
  if (!powered_) return;
  if (c == kEscape) {
    // Escape is echoed like any character and ends whatever the unit streams
    // (at once, or after the tail when one is set); a command half received
    // is dropped with it.
    tx.Echo(c, now);
    if (Streaming() != StreamMode::kNone && settings_.tail.count() > 0) tailEnd_ = now + settings_.tail;
    else if (!tailEnd_) EndStream();
    line_.clear();
    return;
  }
  if (c == kReturn) {
    const std::string line = std::move(line_);
    line_.clear();
    if (std::exchange(lineRefused_, false)) return;
    // While streaming the unit only listens for Escape; in the tail it takes
    // commands again while the last frames still go out.
    if (Streaming() == StreamMode::kNone) Dispatch(line, now, tx);
    return;
  }
  if (c == '(' && line_.empty() && calibrationRefusals_ > 0 && Streaming() == StreamMode::kNone) {
    --calibrationRefusals_;
    lineRefused_ = true;
    tx.Echo('?', now);
    return;
  }
  if (lineRefused_) {
    tx.Echo(c, now);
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
      calibratedFactors_.reset();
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
      Keep(messages_, param);
      break;
    case 'U':
      magnetTest_ = std::string(param);
      Keep(magnetLog_, param);
      Magnets(param);
      break;
    case '(':
      calibration_ = std::string(param);
      // Only a PV7-1 weighs with the factors on their own: four of four digits.
      if (BoardType() == 3 && param.size() == 16) {
        std::array<int, 4> factors{};
        bool digits = true;
        for (size_t k = 0; k < 4 && digits; ++k) {
          const auto v = ParseDigits(param.substr(4 * k, 4));
          digits = v.has_value();
          if (digits) factors[k] = static_cast<int>(*v);
        }
        if (digits) calibratedFactors_ = factors;
      }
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
    for (int line = 1; line <= 4; ++line) {
      out += fixedTares_ ? Signed4((*fixedTares_)[static_cast<size_t>(line - 1)])
                         : Digits(readings_.CupTare(line, cup), 4);
    }
    tx.Answer(out + "\r", now);
    return;
  }
  // The table: first cup and number of cups, 3 digits each. The unit holds
  // kTareTableCups cups; those beyond the configured chain read 0, those
  // outside the table (cup 0, past 512) are left out of the answer.
  const auto first = ParseDigits(param.substr(0, 3));
  const auto count = param.size() == 6 ? ParseDigits(param.substr(3)) : std::nullopt;
  if (!first || !count) return;
  std::string out;
  out.reserve(static_cast<size_t>(*count) * 16 + 1);
  for (long long cup = std::max(*first, 1LL); cup < *first + *count && cup <= kTareTableCups; ++cup) {
    for (int line = 1; line <= 4; ++line) {
      const bool fitted = cup <= NumCups() && line <= NumLines();
      out += Digits(fitted ? readings_.CupTare(line, static_cast<int>(cup)) : 0, 4);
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

const std::vector<std::string>& Unit::Log(char letter) const {
  static const std::vector<std::string> kNone;
  return letter == 'I' ? messages_ : letter == 'U' ? magnetLog_ : kNone;
}

void Unit::ClearLogs() {
  messages_.clear();
  magnetLog_.clear();
}

void Unit::Magnets(std::string_view param) {
  // "000" switches every magnet off; "1" or "2" and an exit 01..30 fire that
  // exit's magnet, pulsed (dynamic) or held (static). Anything else is
  // recorded and changes nothing.
  if (param == "000") {
    magnetMode_ = 0;
    magnetExit_ = 0;
    return;
  }
  const auto exit = param.size() == 3 ? ParseDigits(param.substr(1)) : std::nullopt;
  if ((param[0] == '1' || param[0] == '2') && exit && *exit >= 1 && *exit <= kExits) {
    magnetMode_ = param[0] - '0';
    magnetExit_ = static_cast<int>(*exit);
  }
}

std::string Unit::MagnetState() const {
  if (magnetMode_ == 0) return "off";
  return std::string(magnetMode_ == 1 ? "dynamic " : "static ") + Digits(magnetExit_, 2);
}

int Unit::BoardType() const {
  const std::string& b = settings_.board;
  if (b.size() < 2 || b[1] < '0' || b[1] > '9') return 0;
  return b[1] - '0' + 1;
}

int Unit::Factor(int line) const {
  if (line < 1 || line > 4) return 1000;
  const size_t k = static_cast<size_t>(line - 1);
  if (calibratedFactors_) return (*calibratedFactors_)[k];
  // Characters 25 to 40 of the configuration: four factors of four digits.
  const auto v = config_.size() >= 24 + 4 * (k + 1) ? ParseDigits(config_.substr(24 + 4 * k, 4)) : std::nullopt;
  return v && *v > 0 ? static_cast<int>(*v) : 1000;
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
  if (stream_ != StreamMode::kNone) AdvanceStream(now, tx);
}

std::optional<TimePoint> Unit::NextWake(bool txIdle) const {
  std::optional<TimePoint> wake = nextStep_;
  const auto earlier = [&wake](TimePoint t) {
    if (!wake || t < *wake) wake = t;
  };
  if (powered_ && stream_ != StreamMode::kNone) {
    // A frame kept while the line was busy goes as soon as it frees; the
    // next event is due whether the line is free or not (a busy line only
    // means its frame waits).
    if (!pendingFrame_.empty() && txIdle) earlier(TimePoint{});
    if (FramePeriod()) earlier(nextFrame_);
    if (tailEnd_) earlier(*tailEnd_);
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
  std::string out;
  if (fixedCells_) {
    for (int v : *fixedCells_) out += Signed4(v);
    return out;
  }
  // A moving chain carries a cup (and maybe a piece) over each cell; a
  // standing one leaves the cells between two cups, reading their zero
  // offset: a little either side of 0.
  const int cup = std::max(cup_, 1);
  for (int line = 1; line <= 4; ++line) {
    int value = readings_.ZeroDrift(line) + readings_.Noise(2);
    if (Moving()) {
      value = readings_.CupTare(line, cup) + readings_.Noise(3);
      if (state_ == 4 && program_ && readings_.Uniform() < 0.5) value += PieceWeight();
    }
    out += Signed4(value);
  }
  return out;
}

// ---- operator actions --------------------------------------------------------

void Unit::Reset() {
  state_ = 0;
  nextStep_.reset();
  program_.reset();
  download_.Abandon();
  EndStream();
  magnetMode_ = 0;
  magnetExit_ = 0;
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
  if (const auto period = FramePeriod()) nextFrame_ = now + *period;
  return true;
}

void Unit::SetStep(Ms step, TimePoint now) {
  settings_.step = step;
  if (nextStep_ && now + step < *nextStep_) nextStep_ = now + step;
}

void Unit::SetStreamPeriod(Ms period) { settings_.streamPeriod = period; }

// ---- streaming modes -----------------------------------------------------------

std::optional<std::chrono::microseconds> Unit::FramePeriod() const {
  using std::chrono::microseconds;
  if (stream_ == StreamMode::kNone) return std::nullopt;
  if (settings_.streamPeriod.count() > 0) {
    return std::chrono::duration_cast<microseconds>(settings_.streamPeriod);
  }
  if (settings_.rateTenths == 0) return std::nullopt;  // a standing chain brings nothing to measure
  const microseconds cup = CupPeriod();
  switch (stream_) {
    case StreamMode::kTrace:    // each cup of the traced line as it crosses its cell
    case StreamMode::kEncoder:  // the encoder turns once a cup
      return cup;
    case StreamMode::kEmptyCups:
    case StreamMode::kStoredWeights:  // each cup of every line
      return cup / NumLines();
    case StreamMode::kCalibration:  // each line's sample comes round once a turn of the chain
      return cup * NumCups() / NumLines();
    case StreamMode::kNone:
      break;
  }
  return std::nullopt;
}

void Unit::StartStream(char letter, std::string_view param, TimePoint now, Transmitter& tx) {
  StreamMode mode = StreamMode::kNone;
  int line = 0;
  int limit = 0;
  switch (letter) {
    case 'O':
      // The line (1..4) then the trigger: a cup whose signal stays below it
      // is not traced.
      mode = StreamMode::kTrace;
      line = !param.empty() && param[0] >= '1' && param[0] <= '4' ? param[0] - '0' : 1;
      limit = param.empty() ? 0 : static_cast<int>(ParseDigits(param.substr(1)).value_or(0));
      break;
    case 'N':
      mode = StreamMode::kEmptyCups;
      limit = static_cast<int>(ParseDigits(param).value_or(10));
      break;
    case 'P':  // the sample's weight
      mode = StreamMode::kCalibration;
      limit = static_cast<int>(ParseDigits(param).value_or(500));
      break;
    case 'S':
      if (!param.empty()) return;
      mode = StreamMode::kStoredWeights;
      break;
    case 'T':
      if (!param.empty()) return;
      mode = StreamMode::kEncoder;
      break;
    default:
      return;
  }
  EndStream();
  stream_ = mode;
  streamLine_ = line;
  streamCup_ = 0;
  streamLimit_ = limit;
  passes_.fill(0);
  // Each line starts from the factor it weighs with now.
  for (int k = 0; k < 4; ++k) estimate_[static_cast<size_t>(k)] = Factor(k + 1);
  nextFrame_ = now + FramePeriod().value_or(std::chrono::microseconds(0));
  if (mode == StreamMode::kStoredWeights) tx.Answer("S\r", now);
  if (mode == StreamMode::kEncoder) {
    turn_ = 0;
    encoderErrors_.fill(0);
    std::string head = "T0" + Digits(turn_, 3) + Digits(kEncoderPulses, 4);
    for (int e : encoderErrors_) head += Digits(e, 4);
    tx.Answer(head + "\r", now);
  }
}

void Unit::EndStream() {
  stream_ = StreamMode::kNone;
  tailEnd_.reset();
  pendingFrame_.clear();
}

void Unit::AdvanceStream(TimePoint now, Transmitter& tx) {
  // The unit keeps at most one frame waiting for the line: a measurement made
  // while the line is busy replaces the one before, so a saturated stream
  // runs at the line's speed and never builds a backlog.
  const auto send = [&](std::string frame) {
    if (frame.empty()) return;
    if (tx.Idle()) tx.Stream(std::move(frame), now);
    else pendingFrame_ = std::move(frame);
  };
  if (!pendingFrame_.empty() && tx.Idle()) send(std::exchange(pendingFrame_, {}));
  if (const auto period = FramePeriod()) {
    // After a long stall (a stopped process) no more than a few turns are made up.
    constexpr int kMaxCatchUp = 10000;
    int events = 0;
    while (nextFrame_ <= now && (!tailEnd_ || nextFrame_ < *tailEnd_) && events < kMaxCatchUp) {
      send(NextFrame());
      nextFrame_ += *period;
      ++events;
    }
    if (events == kMaxCatchUp && nextFrame_ <= now) nextFrame_ = now + *period;
  }
  if (tailEnd_ && now >= *tailEnd_) EndStream();
}

std::string Unit::TakeFrames(int n) {
  std::string out;
  if (stream_ == StreamMode::kNone) return out;
  // A trace trigger that no cup reaches gives nothing: the tries are bounded.
  for (int made = 0, tries = 0; made < n && tries < 100 * n; ++tries) {
    const std::string frame = NextFrame();
    if (frame.empty()) continue;
    out += frame;
    ++made;
  }
  return out;
}

int Unit::ZeroPhase() const {
  // Characters 7 and 8 of the configuration.
  const auto phase = config_.size() >= 8 ? ParseDigits(config_.substr(6, 2)) : std::nullopt;
  return phase ? static_cast<int>(*phase) : 0;
}

std::string Unit::TraceFrame() {
  streamCup_ = streamCup_ % NumCups() + 1;
  const int weight = readings_.Uniform() < 0.8 ? PieceWeight() : 0;
  // The unit samples each cup from the encoder's zero mark on: a larger zero
  // phase starts the samples later, so the pulse comes earlier in them.
  const int centre = ((kTraceCentre - ZeroPhase()) % 100 + 100) % 100;
  const auto samples =
      readings_.CupSignal(readings_.CupTare(streamLine_, streamCup_), weight, kTraceSamples, centre);
  const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
  if (*hi < streamLimit_) return {};
  std::string frame = "O" + Digits(streamCup_, 4) + Digits(*lo, 4) + Digits(*hi, 4);
  for (int s : samples) frame += Digits(s, 4);
  return frame + "\r";
}

std::string Unit::CalibrationFrame() {
  // Lines take turns, each time its sample comes round.
  streamLine_ = streamLine_ % NumLines() + 1;
  const size_t k = static_cast<size_t>(streamLine_ - 1);
  const int passes = ++passes_[k];
  // Each pass halves the distance between the factor in use and the cell's
  // true one; the sample then reads sample x factor / true factor.
  const double truth = readings_.TrueFactor(streamLine_);
  estimate_[k] += (truth - estimate_[k]) / 2;
  const int factor = static_cast<int>(std::lround(estimate_[k]));
  const int weight =
      static_cast<int>(std::lround(streamLimit_ * estimate_[k] / truth)) + readings_.Noise(1);
  return "P" + std::to_string(streamLine_) + Digits(passes, 4) + Digits(factor, 4) +
         Digits(std::max(weight, 0), 4) + "\r";
}

std::string Unit::EncoderFrame() {
  turn_ = (turn_ + 1) % 1000;
  int value = kEncoderPulses;
  // Now and then a turn loses or gains a few pulses (a slipping chain, a
  // noisy wire); the last five such errors are kept, newest first.
  if (readings_.Uniform() < 0.03) {
    const int off = 1 + static_cast<int>(readings_.Uniform() * 4);
    value += readings_.Uniform() < 0.5 ? -off : off;
    std::rotate(encoderErrors_.rbegin(), encoderErrors_.rbegin() + 1, encoderErrors_.rend());
    encoderErrors_[0] = off;
  }
  std::string frame = "T" + Digits(turn_, 3) + Digits(value, 4);
  for (int e : encoderErrors_) frame += Digits(e, 4);
  return frame + "\r";
}

std::string Unit::NextFrame() {
  // Lines take turns (one frame per line), the cup moves on after the last line.
  const auto nextLineAndCup = [this] {
    streamLine_ = streamLine_ % NumLines() + 1;
    if (streamLine_ == 1) streamCup_ = streamCup_ % NumCups() + 1;
  };
  switch (stream_) {
    case StreamMode::kTrace:
      return TraceFrame();
    case StreamMode::kEmptyCups: {
      nextLineAndCup();
      // An empty cup weighs its tare again, give or take the cell's noise,
      // unless it picked up dirt since the tare was taken. Sign first.
      const int value = readings_.Noise(3) + readings_.FreshDirt(streamLine_, streamCup_);
      return "N" + std::to_string(streamLine_) + Digits(streamCup_, 4) + (value < 0 ? "-" : "+") +
             Digits(std::abs(value), 3) + "\r";
    }
    case StreamMode::kCalibration:
      return CalibrationFrame();
    case StreamMode::kStoredWeights: {
      nextLineAndCup();
      const int net = readings_.Uniform() < 0.9 ? PieceWeight() : 0;
      return "S" + std::to_string(streamLine_) + Digits(streamCup_, 4) +
             Digits(readings_.CupTare(streamLine_, streamCup_), 4) + Digits(net, 4) + "\r";
    }
    case StreamMode::kEncoder:
      return EncoderFrame();
    case StreamMode::kNone:
      break;
  }
  return {};
}

}  // namespace pv6sim
