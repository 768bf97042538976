// The unit's machine behaviour on a virtual clock: start-up sequence,
// cups, grading into the downloaded classes, streams and Escape.
#include "unit.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace pv6sim
