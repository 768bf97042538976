// The unit's machine behaviour on a virtual clock: start-up sequence,
// cups, grading into the downloaded classes, streams and Escape.
#include "unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "line.h"
#include "text.h"

namespace pv6sim {
namespace {

// Collects everything the unit sends, in order.
class Wire : public Transmitter {
 public:
  void Echo(char c, TimePoint) override { all += c; }
  void Answer(std::string text, TimePoint) override {
    answers.push_back(text);
    all += text;
  }
  void Stream(std::string frame, TimePoint) override {
    frames.push_back(frame);
    all += frame;
  }
  bool Idle() const override { return true; }

  std::string all;
  std::vector<std::string> answers;
  std::vector<std::string> frames;
};

class UnitTest : public ::testing::Test {
 protected:
  UnitTest() : unit(Settings(1), t0) {}

  static UnitSettings Settings(uint64_t seed) {
    UnitSettings s;
    s.seed = seed;
    s.step = Ms(1000);
    s.rateTenths = 100;  // ten cups a second
    s.streamPeriod = Ms(100);
    return s;
  }

  void Send(Unit& u, const std::string& text) {
    for (char c : text) u.Receive(c, now, wire);
  }
  void Send(const std::string& text) { Send(unit, text); }
  void At(Ms offset) {
    now = t0 + offset;
    unit.Advance(now, wire);
  }
  // Configured and grading with the given limits (classes 1..12 get exits 1..12).
  void Grade(Unit& u, const std::array<int, kLimits>& limits) {
    Send(u, "C408120" + std::string(100, '0') + "\r");
    u.SetState(4, now);
    std::string f = "F09";
    for (int l : limits) f += Digits(l, 3);
    Send(u, f + "\r");
    for (int c = 1; c <= kClasses; ++c) Send(u, "G" + Digits(c, 2) + Digits(c, 2) + "000000\r");
    for (int c = 1; c <= kClasses; ++c) Send(u, "H" + Digits(c, 2) + "\r");
    ASSERT_EQ(u.ProgramNumber(), 9);
  }

  const TimePoint t0{std::chrono::hours(1)};
  TimePoint now = t0;
  Wire wire;
  Unit unit;
};

TEST_F(UnitTest, ConfigurationStartsTheSequenceToGrading) {
  At(Ms(5000));
  EXPECT_EQ(unit.State(), 0) << "no configuration yet: stays just switched on";
  Send("C1\r");  // at 5 s: still "0" for one step, then the sequence
  EXPECT_EQ(unit.State(), 0);
  const struct {
    int ms, state;
  } steps[] = {{5999, 0}, {6000, 1}, {6999, 1}, {7000, 2}, {8000, 3}, {9000, 4}, {60000, 4}};
  for (const auto& s : steps) {
    At(Ms(s.ms));
    EXPECT_EQ(unit.State(), s.state) << "at " << s.ms << " ms";
  }
  Send("C1\r");
  EXPECT_EQ(unit.State(), 4) << "a new configuration does not restart a running machine";
}

TEST_F(UnitTest, SequenceFollowsAShorterStepSetMeanwhile) {
  Send("C1\r");
  unit.SetStep(Ms(10), now);
  At(Ms(10));
  EXPECT_EQ(unit.State(), 1);
  At(Ms(40));
  EXPECT_EQ(unit.State(), 4);
}

TEST_F(UnitTest, CupsPassAtTheRateAndWrapAtTheNumberOfCups) {
  Send("C408120" + std::string(100, '0') + "\r");  // 120 cups
  unit.SetState(4, now);
  At(Ms(1000));
  EXPECT_EQ(unit.Cup(), 10);
  unit.SetRate(999, now);  // 99.9 cups a second: one every 10.01 ms
  At(Ms(2000));
  EXPECT_EQ(unit.Cup(), 109);
  At(Ms(2200));
  EXPECT_EQ(unit.Cup(), 9) << "10 + 119 cups on a chain of 120";
  unit.SetRate(0, now);
  const int stopped = unit.Cup();
  At(Ms(9000));
  EXPECT_EQ(unit.Cup(), stopped) << "rate 0 stops the chain";
  EXPECT_EQ(unit.StatusText().substr(3, 3), "000");
}

TEST_F(UnitTest, PiecesLandOnlyInTheClassThatHoldsTheirWeight) {
  // Classes 1-4 and 6-12 are empty ranges, class 5 takes 0..998.
  Grade(unit, {0, 0, 0, 0, 0, 999, 999, 999, 999, 999, 999, 999, 999});
  At(Ms(3000));
  const auto& totals = unit.ClassTotals();
  EXPECT_GT(totals[4], 0);
  for (int k = 0; k < kClasses; ++k) {
    if (k != 4) {
      EXPECT_EQ(totals[k], 0) << "class " << k + 1;
    }
  }
  // The totals answer: class 5 at characters 33..40, sum at 129..136,
  // and the weight went out through class 5's only exit, exit 5.
  const std::string text = unit.TotalsText();
  ASSERT_EQ(text.size(), 376u);
  EXPECT_EQ(text.substr(32, 8), Digits(totals[4], 8));
  EXPECT_EQ(text.substr(128, 8), Digits(totals[4], 8));
  EXPECT_EQ(text.substr(136 + 4 * 8, 8), Digits(totals[4], 8));
}

TEST_F(UnitTest, WeightsSpreadOverTheProgramsRange) {
  // Two halves around 400: both classes fill, and by similar amounts.
  Grade(unit, {300, 400, 500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 500});
  At(Ms(20000));
  const auto& t = unit.ClassTotals();
  ASSERT_GT(t[0], 0);
  ASSERT_GT(t[1], 0);
  const double ratio = static_cast<double>(t[0]) / static_cast<double>(t[1]);
  EXPECT_GT(ratio, 0.6);
  EXPECT_LT(ratio, 1.4);
}

TEST_F(UnitTest, NoGradingWithoutProgramOrBeforeGrading) {
  Send("C1\r");
  unit.SetState(3, now);
  At(Ms(900));
  EXPECT_GT(unit.Cup(), 0) << "the chain runs during the initial tare";
  Grade(unit, {100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 700});
  unit.LoseProgram();
  At(Ms(5000));
  EXPECT_EQ(unit.State(), 4);
  const auto& t = unit.ClassTotals();
  EXPECT_EQ(std::accumulate(t.begin(), t.end(), 0LL), 0);
}

TEST_F(UnitTest, SameSeedGradesTheSameWay) {
  const std::array<int, kLimits> limits{100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 700};
  Unit again(Settings(1), t0);
  Unit other(Settings(2), t0);
  Grade(unit, limits);
  Grade(again, limits);
  Grade(other, limits);
  now = t0 + Ms(5000);
  unit.Advance(now, wire);
  again.Advance(now, wire);
  other.Advance(now, wire);
  EXPECT_EQ(unit.ClassTotals(), again.ClassTotals());
  EXPECT_NE(unit.ClassTotals(), other.ClassTotals());
}

TEST_F(UnitTest, ResetLosesStateAndProgramButKeepsTotals) {
  Grade(unit, {0, 0, 0, 0, 0, 999, 999, 999, 999, 999, 999, 999, 999});
  At(Ms(2000));
  const auto before = unit.ClassTotals();
  ASSERT_GT(before[4], 0);
  Send("Z\r");
  EXPECT_EQ(unit.StatusText(), "0000000000");
  EXPECT_EQ(unit.ClassTotals(), before);
}

TEST_F(UnitTest, StreamRunsUntilEscapeAndIgnoresCommandsMeanwhile) {
  Send("N10\r");
  At(Ms(50));
  EXPECT_TRUE(wire.frames.empty()) << "first frame one period after the start";
  At(Ms(100));
  At(Ms(200));
  ASSERT_EQ(wire.frames.size(), 2u);
  Send("A\r");
  EXPECT_TRUE(wire.answers.empty()) << "no status while streaming";
  Send("\x1b");
  EXPECT_EQ(wire.all.back(), '\x1b') << "Escape is echoed";
  At(Ms(2000));
  EXPECT_EQ(wire.frames.size(), 2u);
  EXPECT_EQ(unit.Streaming(), StreamMode::kNone);
  Send("A\r");
  EXPECT_EQ(wire.answers.size(), 1u) << "commands work again after Escape";
}

TEST_F(UnitTest, EscapeDropsAHalfReceivedCommand) {
  Send(">\x1b");
  Send("1\r");  // only "1" is left: not the board query
  EXPECT_TRUE(wire.answers.empty());
}

// ---- streams on the chain ----------------------------------------------------

// '#' any digit, '~' a sign ('+' or '-'), 'L' a line digit 1..4; the rest
// exactly, and the length too.
bool Matches(const std::string& pattern, const std::string& text) {
  if (pattern.size() != text.size()) return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char p = pattern[i], c = text[i];
    const bool ok = p == '#'   ? c >= '0' && c <= '9'
                    : p == '~' ? c == '+' || c == '-'
                    : p == 'L' ? c >= '1' && c <= '4'
                               : p == c;
    if (!ok) return false;
  }
  return true;
}

int Field(const std::string& frame, size_t from, size_t width) {
  return std::stoi(frame.substr(from, width));
}

// The frames follow the chain: no fixed period.
class StreamTest : public UnitTest {
 protected:
  StreamTest() { unit.SetStreamPeriod(Ms(0)); }

  // A configuration of `lines` lines and `cups` cups with this zero phase.
  void Configure(int lines, int cups, int phase = 0) {
    Send("C" + std::to_string(lines) + "08" + Digits(cups, 3) + Digits(phase, 2) +
         std::string(98, '0') + "\r");
    ASSERT_EQ(unit.NumCups(), cups);
    ASSERT_EQ(unit.NumLines(), lines);
  }
  // Starts a stream with its command (no CR) and forgets what came so far.
  void Start(const std::string& command) {
    Send(command + "\r");
    ASSERT_NE(unit.Streaming(), StreamMode::kNone) << command;
    wire = Wire();
  }
  // Runs the unit on for `ms`, in steps of `step` ms.
  void RunFor(int ms, int step = 10) {
    const TimePoint end = now + Ms(ms);
    while (now < end) {
      now = std::min(end, now + Ms(step));
      unit.Advance(now, wire);
    }
  }
};

TEST_F(StreamTest, EachFrameHasItsModesLayout) {
  Configure(4, 120);
  const struct {
    std::string start;
    std::string frame;
  } modes[] = {
      {"O1100", "O" + std::string(12 + 4 * Unit::kTraceSamples, '#') + "\r"},
      {"N010", "NL####~###\r"},
      {"P500", "PL############\r"},
      {"S", "SL############\r"},
      {"T", "T" + std::string(27, '#') + "\r"},
  };
  for (const auto& m : modes) {
    SCOPED_TRACE(m.start);
    Start(m.start);
    RunFor(30000, 100);
    ASSERT_GE(wire.frames.size(), 8u);
    for (const auto& f : wire.frames) ASSERT_TRUE(Matches(m.frame, f)) << f;
    Send("\x1b");
  }
  EXPECT_EQ(4 * Unit::kTraceSamples + 14, 418) << "101 samples: 418 bytes with the CR";
}

TEST_F(StreamTest, FramesComeAtTheRateOfTheCupsPassing) {
  const struct {
    std::string start;
    int lines, cups, rate, ms;
    size_t frames;
  } cases[] = {
      {"N010", 4, 120, 100, 10000, 400},  // every cup of every line: 10 cups/s x 4 lines
      {"N010", 2, 120, 50, 10000, 100},
      {"S", 3, 200, 100, 10000, 300},
      {"O1000", 4, 120, 100, 10000, 100},  // trigger 0: every cup of the traced line
      {"O3000", 1, 120, 250, 4000, 100},
      {"T", 4, 120, 100, 10000, 100},  // one encoder turn a cup
      {"T", 4, 120, 200, 10000, 200},
      {"P500", 4, 120, 100, 24000, 8},  // each line's sample once a turn: 12 s
      {"P500", 2, 60, 200, 24000, 16},  // a turn of 3 s, two samples on it
      {"N010", 4, 120, 0, 10000, 0},   // a standing chain: nothing to measure
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start + " lines " + std::to_string(c.lines) + " cups " + std::to_string(c.cups) +
                 " rate " + std::to_string(c.rate));
    Configure(c.lines, c.cups);
    unit.SetRate(c.rate, now);
    Start(c.start);
    RunFor(c.ms);
    EXPECT_EQ(wire.frames.size(), c.frames);
    Send("\x1b");
  }
}

TEST_F(StreamTest, CupNumbersGoRoundTheConfiguredChain) {
  Configure(3, 7);
  Start("N010");
  RunFor(10000);
  ASSERT_EQ(wire.frames.size(), 300u);
  for (size_t k = 0; k < wire.frames.size(); ++k) {
    const auto& f = wire.frames[k];
    ASSERT_EQ(Field(f, 1, 1), static_cast<int>(k % 3) + 1) << k;
    ASSERT_EQ(Field(f, 2, 4), static_cast<int>(k / 3 % 7) + 1) << k;
  }
  Send("\x1b");
  Start("O2000");
  RunFor(1000);
  ASSERT_EQ(wire.frames.size(), 10u);
  for (size_t k = 0; k < wire.frames.size(); ++k) {
    EXPECT_EQ(Field(wire.frames[k], 1, 4), static_cast<int>(k % 7) + 1);
  }
}

TEST_F(StreamTest, TracePulseMovesWithTheZeroPhaseAndHonoursTheTrigger) {
  // Where the middle of the pulse falls, sample index from 0, for a zero phase.
  const struct {
    int phase, centre;
  } cases[] = {{0, 50}, {20, 30}, {45, 5}, {70, 80}, {99, 51}};
  for (const auto& c : cases) {
    SCOPED_TRACE("phase " + std::to_string(c.phase));
    Configure(4, 120, c.phase);
    Start("O1000");
    RunFor(5000);
    int checked = 0;
    for (const auto& f : wire.frames) {
      const int lo = Field(f, 5, 4);
      const int hi = Field(f, 9, 4);
      if (hi - lo < 100) continue;  // an empty cup: no pulse to speak of
      const auto sample = [&f](int i) { return Field(f, 13 + 4 * static_cast<size_t>((i + 101) % 101), 4); };
      EXPECT_GE(sample(c.centre), hi - 10) << f;  // the flat top
      EXPECT_LE(sample(c.centre + 50), lo + 10) << f;  // the opposite side: the cup's tare
      ++checked;
    }
    EXPECT_GE(checked, 20);
    Send("\x1b");
  }
  // The trigger: a cup whose signal stays below it is not traced.
  Start("O1400");
  RunFor(10000);
  ASSERT_FALSE(wire.frames.empty());
  EXPECT_LT(wire.frames.size(), 90u) << "empty and light cups stay below 400";
  for (const auto& f : wire.frames) EXPECT_GE(Field(f, 9, 4), 400) << f;
  Send("\x1b");
  Start("O29999");
  RunFor(5000);
  EXPECT_TRUE(wire.frames.empty());
}

TEST_F(StreamTest, EmptyCupsReadAboutZeroButForTheDirtyOnes) {
  Configure(4, 120);
  Start("N010");
  RunFor(24000);  // two turns of the chain
  ASSERT_EQ(wire.frames.size(), 2u * 4 * 120);
  std::map<std::pair<int, int>, std::vector<int>> seen;  // (line, cup) -> values
  int negative = 0, dirty = 0;
  for (const auto& f : wire.frames) {
    const int value = (f[6] == '-' ? -1 : 1) * Field(f, 7, 3);
    negative += value < 0;
    seen[{Field(f, 1, 1), Field(f, 2, 4)}].push_back(value);
  }
  for (const auto& [cup, values] : seen) {
    ASSERT_EQ(values.size(), 2u);
    const bool isDirty = values[0] > 3;
    dirty += isDirty;
    if (isDirty) {
      EXPECT_GT(values[1], 3) << "a dirty cup stays dirty on the next turn";
      EXPECT_LE(std::abs(values[1] - values[0]), 6);
    } else {
      EXPECT_LE(std::abs(values[0]), 3);
      EXPECT_LE(std::abs(values[1]), 3);
    }
  }
  EXPECT_GT(negative, 50) << "clean cups read either side of zero";
  EXPECT_GE(dirty, 3);
  EXPECT_LE(dirty, 60) << "dirty cups are the exception";
}

TEST_F(StreamTest, CalibrationConvergesLineByLine) {
  Configure(4, 40);
  Start("P500");
  RunFor(60000);  // 4 s a turn: 15 passes a line
  std::array<std::vector<std::string>, 4> byLine;
  for (const auto& f : wire.frames) byLine[static_cast<size_t>(Field(f, 1, 1) - 1)].push_back(f);
  std::set<int> settled;
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE("line " + std::to_string(k + 1));
    const auto& frames = byLine[k];
    ASSERT_EQ(frames.size(), 15u);
    for (size_t n = 0; n < frames.size(); ++n) EXPECT_EQ(Field(frames[n], 2, 4), static_cast<int>(n) + 1);
    // The factor's steps shrink to nothing and the sample's weight comes to 500.
    EXPECT_LE(std::abs(Field(frames[14], 6, 4) - Field(frames[13], 6, 4)), 1);
    EXPECT_GE(std::abs(Field(frames[0], 6, 4) - Field(frames[14], 6, 4)),
              std::abs(Field(frames[10], 6, 4) - Field(frames[14], 6, 4)));
    EXPECT_LE(std::abs(Field(frames[14], 10, 4) - 500), 2);
    settled.insert(Field(frames[14], 6, 4));
  }
  EXPECT_GT(settled.size(), 1u) << "each line's cell has a factor of its own";
}

// A line's first pass starts from the factor it weighs with: the one of
// the configuration (characters 25 to 40), halfway to its cell's own.
TEST_F(StreamTest, CalibrationStartsFromTheConfiguredFactor) {
  Send("C408040" + std::string("00") + std::string(16, '0') + "0900095011001000" + std::string(66, '0') + "\r");
  ASSERT_EQ(unit.Factor(1), 900);
  ASSERT_EQ(unit.Factor(3), 1100);
  Start("P500");
  RunFor(60000);  // 15 passes a line: the last is the cell's own factor
  for (int line = 1; line <= 4; ++line) {
    SCOPED_TRACE("line " + std::to_string(line));
    const auto first = std::find_if(wire.frames.begin(), wire.frames.end(),
                                    [line](const std::string& f) { return Field(f, 1, 1) == line; });
    ASSERT_NE(first, wire.frames.end());
    const int configured = unit.Factor(line);
    // Its cell's own factor, from where the passes settle.
    const auto last = std::find_if(wire.frames.rbegin(), wire.frames.rend(),
                                   [line](const std::string& f) { return Field(f, 1, 1) == line; });
    const int truth = Field(*last, 6, 4);
    EXPECT_LE(std::abs(Field(*first, 6, 4) - (configured + truth) / 2), 1) << "configured " << configured;
  }
}

// "(" and sixteen digits: only a PV7-1 takes them, and then weighs with
// them; a unit told to refuse drops that many with a wrong echo.
TEST_F(UnitTest, CalibrationTextTakenByAPV71AndRefusedOnRequest) {
  Send("C408040" + std::string("00") + std::string(16, '0') + "1000100010001000" + std::string(66, '0') + "\r");
  unit.SetBoard("11");  // PV7
  Send("(0990101010201030\r");
  EXPECT_EQ(unit.Stored('('), "0990101010201030") << "received all the same";
  EXPECT_EQ(unit.Factor(2), 1000) << "a PV7 does not weigh with it";

  unit.SetBoard("12");  // PV7-1
  for (const char* bad : {"(09901010102010\r", "(0990101010201O30\r"}) Send(bad);
  EXPECT_EQ(unit.Factor(2), 1000) << "a text that is not sixteen digits is not taken";
  unit.RefuseCalibration(2);
  for (int i = 0; i < 2; ++i) {
    wire = Wire();
    Send("(0980101010201030\r");
    EXPECT_EQ(wire.all, "?0980101010201030") << "refused: the first echo is wrong";
    EXPECT_EQ(unit.Factor(1), 1000);
  }
  wire = Wire();
  Send("(0980101010201030\r");
  EXPECT_EQ(wire.all, "(0980101010201030");
  EXPECT_EQ(unit.Stored('('), "0980101010201030");
  EXPECT_EQ(unit.Factor(1), 980);
  EXPECT_EQ(unit.Factor(4), 1030);
  // A new configuration brings its own factors back.
  Send("C408040" + std::string("00") + std::string(16, '0') + "1000100010001000" + std::string(66, '0') + "\r");
  EXPECT_EQ(unit.Factor(1), 1000);
}

TEST_F(StreamTest, EncoderErrorsAreRareAndListedNewestFirst) {
  Configure(4, 120);
  unit.SetRate(500, now);
  Start("T");
  RunFor(200000, 100);  // 10000 turns
  ASSERT_EQ(wire.frames.size(), 10000u);
  std::array<int, 5> errors{};
  int bad = 0;
  for (size_t k = 0; k < wire.frames.size(); ++k) {
    const auto& f = wire.frames[k];
    ASSERT_EQ(Field(f, 1, 3), static_cast<int>((k + 1) % 1000)) << "turns count on, 3 digits";
    const int value = Field(f, 4, 4);
    std::array<int, 5> now_{};
    for (size_t e = 0; e < 5; ++e) now_[e] = Field(f, 8 + 4 * e, 4);
    if (value != Unit::kEncoderPulses) {
      ++bad;
      EXPECT_EQ(now_[0], std::abs(value - Unit::kEncoderPulses)) << f;
      for (size_t e = 1; e < 5; ++e) EXPECT_EQ(now_[e], errors[e - 1]) << f;
    } else {
      EXPECT_EQ(now_, errors) << "a good turn leaves the errors as they were";
    }
    errors = now_;
  }
  EXPECT_GT(bad, 100);
  EXPECT_LT(bad, 600);
}

TEST_F(StreamTest, EscapeEndsTheStreamAtOnceOrAfterItsTail) {
  const struct {
    int tailMs;
    size_t framesAfter;  // at 40 frames a second, those due before the tail ends
  } cases[] = {{0, 0}, {300, 11}, {1000, 39}};
  for (const auto& c : cases) {
    SCOPED_TRACE("tail " + std::to_string(c.tailMs));
    Configure(4, 120);
    unit.SetTail(Ms(c.tailMs));
    Start("N010");
    RunFor(1000);
    ASSERT_EQ(wire.frames.size(), 40u);
    Send("\x1b");
    EXPECT_EQ(unit.Streaming(), StreamMode::kNone) << "listening for commands again";
    EXPECT_EQ(unit.Tailing(), c.tailMs > 0);
    Send("A\r");
    EXPECT_EQ(wire.answers.size(), 1u) << "a command in the tail is answered";
    RunFor(c.tailMs + 5000);
    EXPECT_EQ(wire.frames.size(), 40u + c.framesAfter);
    EXPECT_FALSE(unit.Tailing());
    EXPECT_FALSE(unit.NextWake(true).has_value()) << "nothing left to do";
  }
  // A new mode started in the tail replaces what is left of it.
  unit.SetTail(Ms(300));
  Start("N010");
  Send("\x1bT\r");
  ASSERT_EQ(wire.answers.size(), 1u);  // the encoder's start answer
  RunFor(1000);
  ASSERT_FALSE(wire.frames.empty());
  for (const auto& f : wire.frames) EXPECT_EQ(f[0], 'T');
}

TEST_F(StreamTest, TakeFramesGivesTheNextFramesAtOnce) {
  Configure(2, 120);
  EXPECT_EQ(unit.TakeFrames(3), "") << "nothing streams";
  Start("S");
  const std::string three = unit.TakeFrames(3);
  EXPECT_TRUE(Matches("SL############\r", three.substr(0, 15))) << three;
  ASSERT_EQ(three.size(), 45u);
  EXPECT_EQ(three.substr(1, 5), "10001");
  EXPECT_EQ(three.substr(16, 5), "20001");
  EXPECT_EQ(three.substr(31, 5), "10002");
  RunFor(100);
  ASSERT_FALSE(wire.frames.empty());
  EXPECT_EQ(wire.frames[0].substr(1, 5), "20002") << "the stream goes on after them";
}

// The unit's stream over the real line model: a saturated stream runs at
// the line's speed and keeps no backlog.
TEST_F(StreamTest, ABusyLineLimitsTheFramesNotTheBacklog) {
  const struct {
    std::string start;
    int rate;
    size_t frameBytes;
  } cases[] = {{"O1000", 100, 418}, {"N010", 999, 11}, {"S", 999, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    Line line(true);
    Unit u(Settings(3), now);
    u.SetStreamPeriod(Ms(0));
    u.SetRate(c.rate, now);
    for (char ch : c.start + "\r") u.Receive(ch, now, line);
    const TimePoint start = now;
    std::string out;
    size_t most = 0;
    for (TimePoint t = start; t < start + std::chrono::seconds(10); t += std::chrono::microseconds(100)) {
      u.Advance(t, line);
      line.Release(t);
      const std::string& due = line.Outgoing(t);
      most = std::max(most, due.size());
      out += due;
      line.Written(due.size());
    }
    const double perSecond = static_cast<double>(std::count(out.begin(), out.end(), '\r')) / 10.0;
    const double lineCapacity = 1e9 / Line::kByteTime.count() / static_cast<double>(c.frameBytes);
    EXPECT_LE(perSecond, lineCapacity);
    EXPECT_GE(perSecond, 0.95 * lineCapacity) << "the line is kept busy";
    EXPECT_LE(most, 2u) << "bytes leave as their time comes";
  }
}

// ---- service commands --------------------------------------------------------

TEST_F(UnitTest, CellQueriesReadZeroOnAStandingChainAndCupsOnAMovingOne) {
  const auto query = [this] {
    wire = Wire();
    Send("Q\r");
    EXPECT_EQ(wire.answers.size(), 1u);
    return wire.answers.empty() ? std::string() : wire.answers[0];
  };
  int negative = 0;
  for (int i = 0; i < 40; ++i) {
    const std::string a = query();
    ASSERT_EQ(a.size(), 17u) << a;
    for (size_t k = 0; k < 4; ++k) {
      const int v = std::stoi(a.substr(4 * k, 4));
      EXPECT_LE(std::abs(v), 8) << a;
      negative += v < 0;
      if (v < 0) {
        EXPECT_TRUE(Matches("-###", a.substr(4 * k, 4))) << a;
      }
    }
  }
  EXPECT_GT(negative, 10) << "a cell at rest reads a little either side of zero";

  Send("C408120" + std::string(100, '0') + "\r");
  unit.SetState(4, now);
  for (int i = 0; i < 10; ++i) {
    const std::string a = query();
    for (size_t k = 0; k < 4; ++k) EXPECT_GE(std::stoi(a.substr(4 * k, 4)), 110) << a;
  }

  const struct {
    std::array<int, 4> cells;
    std::string answer;
  } fixed[] = {
      {{5, -5, 1234, 0}, "0005-00512340000\r"},
      {{-999, 9999, -1, 10}, "-9999999-0010010\r"},
      {{-1000, 10000, 0, 0}, "-999999900000000\r"},  // clamped to the field
  };
  for (const auto& f : fixed) {
    unit.SetCells(f.cells);
    EXPECT_EQ(query(), f.answer);
  }
  unit.SetCells(std::nullopt);
  EXPECT_NE(query(), fixed[2].answer);
}

TEST_F(UnitTest, CupTareTableAnswersTheCupsAsked) {
  const struct {
    int lines, cups;
    std::string param;
    size_t answered;     // cups in the answer
    int fittedCups;      // cups that read a tare; the others "0000"
  } cases[] = {
      {4, 100, "001100", 100, 100},
      {4, 512, "001512", 512, 512},
      {4, 999, "510005", 3, 3},  // the table ends at 512
      {4, 4, "001010", 10, 4},   // cups the chain does not have read 0
      {2, 30, "021005", 5, 5},   // lines 3 and 4 missing: 0
      {4, 20, "000003", 2, 2},   // there is no cup 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.param);
    Send("C" + std::to_string(c.lines) + "08" + Digits(c.cups, 3) + std::string(100, '0') + "\r");
    wire = Wire();
    Send("R" + c.param + "\r");
    ASSERT_EQ(wire.answers.size(), 1u);
    const std::string& a = wire.answers[0];
    ASSERT_EQ(a.size(), 16 * c.answered + 1);
    EXPECT_EQ(a.back(), '\r');
    const int first = std::max(std::stoi(c.param.substr(0, 3)), 1);
    for (size_t j = 0; j < c.answered; ++j) {
      for (size_t k = 0; k < 4; ++k) {
        const int tare = std::stoi(a.substr(16 * j + 4 * k, 4));
        const bool fitted = first + static_cast<int>(j) <= c.cups && static_cast<int>(k) < c.lines;
        if (fitted) {
          EXPECT_GE(tare, 120) << "cup " << first + static_cast<int>(j);
        } else {
          EXPECT_EQ(tare, 0) << "cup " << first + static_cast<int>(j);
        }
      }
    }
  }
  // The whole table of a full chain: most cups alike, a few damaged ones stand out.
  Send("C4085120" + std::string(100, '0') + "\r");
  wire = Wire();
  Send("R001512\r");
  int heavy = 0;
  const std::string& table = wire.answers[0];
  for (size_t i = 0; i + 4 < table.size(); i += 4) heavy += std::stoi(table.substr(i, 4)) >= 180;
  EXPECT_GE(heavy, 10);
  EXPECT_LE(heavy, 150);
}

TEST_F(UnitTest, MagnetAndMessageCommandsAreRecorded) {
  const struct {
    std::string sent;
    std::string state;
  } steps[] = {
      {"U000", "off"},        {"U107", "dynamic 07"}, {"U000", "off"},
      {"U212", "static 12"},  {"U131", "static 12"},  // no exit 31: ignored
      {"U2x1", "static 12"},  {"U", "static 12"},     {"U000", "off"},
      {"U230", "static 30"},
  };
  for (const auto& s : steps) {
    Send(s.sent + "\r");
    EXPECT_EQ(unit.MagnetState(), s.state) << s.sent;
  }
  EXPECT_EQ(unit.Log('U'),
            (std::vector<std::string>{"000", "107", "000", "212", "131", "2x1", "", "000", "230"}));
  Send("Z\r");
  EXPECT_EQ(unit.MagnetState(), "off") << "a reset drops every magnet";
  EXPECT_TRUE(wire.answers.empty()) << "neither command is answered";

  Send("I12153000\r");
  Send("I03070010\r");
  EXPECT_EQ(unit.Log('I'), (std::vector<std::string>{"12153000", "03070010"}));
  EXPECT_EQ(unit.Stored('I'), "03070010");
  unit.ClearLogs();
  EXPECT_TRUE(unit.Log('I').empty());
  EXPECT_TRUE(unit.Log('U').empty());
  for (size_t i = 0; i < Unit::kMaxLog + 5; ++i) Send("I" + std::to_string(i) + "\r");
  ASSERT_EQ(unit.Log('I').size(), Unit::kMaxLog);
  EXPECT_EQ(unit.Log('I').front(), "5") << "the oldest go first";
}

}  // namespace
}  // namespace pv6sim
