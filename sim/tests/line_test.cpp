// The line model on a virtual clock: byte times in both directions and the
// faults a test can ask for.
#include "line.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pv6sim {
namespace {

constexpr auto T = Line::kByteTime;

class LineTest : public ::testing::Test {
 protected:
  // Hands every received byte whose time has come to a unit that echoes
  // it (CR excepted) and answers "OK" + CR to each line.
  std::string Feed(Line& line, TimePoint at) {
    std::string handled;
    while (const auto c = line.TakeReceived(at)) {
      handled += *c;
      if (*c == '\r') line.Answer("OK\r", at);
      else line.Echo(*c, at);
    }
    return handled;
  }
  std::string Out(Line& line, TimePoint at) {
    line.Release(at);
    std::string out = line.Outgoing(at);
    line.Written(out.size());
    return out;
  }

  const TimePoint t0{std::chrono::seconds(100)};
};

TEST_F(LineTest, ReceivedBytesTakeOneByteTimeEach) {
  Line line(true);
  line.Arrived("ABC", t0);
  EXPECT_EQ(Feed(line, t0 + T - std::chrono::nanoseconds(1)), "");
  EXPECT_EQ(Feed(line, t0 + T), "A");
  EXPECT_EQ(Feed(line, t0 + 2 * T + T / 2), "B");
  EXPECT_EQ(Feed(line, t0 + 3 * T), "C");
  // After a quiet spell a byte counts from when it reached the unit.
  const TimePoint later = t0 + std::chrono::milliseconds(50);
  line.Arrived("D", later);
  EXPECT_EQ(line.NextReceiveDue(), later + T);
  EXPECT_EQ(line.Received(), "ABCD");
}

TEST_F(LineTest, SentBytesKeepTheirSlotsOnTheTimeline) {
  Line line(true);
  line.Answer("12345\r", t0);
  EXPECT_EQ(Out(line, t0), "");
  // A late look sends what is due at once, and the rest stays on its slots.
  EXPECT_EQ(Out(line, t0 + 3 * T), "123");
  EXPECT_EQ(line.NextSendDue(), t0 + 4 * T);
  EXPECT_EQ(Out(line, t0 + 10 * T), "45\r");
  EXPECT_TRUE(line.Idle());
}

TEST_F(LineTest, UnpacedLineDoesEverythingAtOnce) {
  Line line(false);
  line.Arrived("A\r", t0);
  EXPECT_EQ(Feed(line, t0), "A\r");
  EXPECT_EQ(Out(line, t0), "AOK\r");
}

TEST_F(LineTest, DropEchoHitsThePositionInTheNextLines) {
  const struct {
    int position, lines;
    const char* expect;
  } cases[] = {
      {1, 1, "2OK\r-2OK\r-2OK\r"},
      {2, 1, "-OK\r-2OK\r-2OK\r"},
      {2, 2, "-OK\r-OK\r-2OK\r"},
      {3, 1, "-2OK\r-2OK\r-2OK\r"},  // the CR: never echoed anyway
      {4, 1, "-2OK\r-2OK\r-2OK\r"},  // beyond the line: nothing dropped
  };
  for (const auto& c : cases) {
    Line line(false);
    line.DropEcho(c.position, c.lines);
    line.Arrived("-2\r-2\r-2\r", t0);
    Feed(line, t0);
    EXPECT_EQ(Out(line, t0), c.expect) << c.position << "/" << c.lines;
  }
}

TEST_F(LineTest, DelayedAnswerLetsLaterEchoesPass) {
  Line line(false);
  line.DelayNextAnswer(std::chrono::milliseconds(100));
  line.Arrived("A\r", t0);
  Feed(line, t0);
  EXPECT_EQ(Out(line, t0), "A");
  line.Arrived("B", t0 + std::chrono::milliseconds(50));
  Feed(line, t0 + std::chrono::milliseconds(50));
  EXPECT_EQ(Out(line, t0 + std::chrono::milliseconds(99)), "B");
  EXPECT_EQ(Out(line, t0 + std::chrono::milliseconds(100)), "OK\r");
}

TEST_F(LineTest, SplitAnswerPausesAfterItsHead) {
  Line line(true);
  line.JunkBeforeAnswer("#");
  line.SplitNextAnswer(2, std::chrono::milliseconds(20));
  line.Answer("OK\r", t0);
  EXPECT_EQ(Out(line, t0 + 2 * T), "#O");
  EXPECT_EQ(Out(line, t0 + 2 * T + std::chrono::milliseconds(20)), "");
  EXPECT_EQ(Out(line, t0 + 3 * T + std::chrono::milliseconds(20)), "K");
  EXPECT_EQ(Out(line, t0 + 4 * T + std::chrono::milliseconds(20)), "\r");
  line.Answer("OK\r", t0 + std::chrono::seconds(1));
  EXPECT_EQ(Out(line, t0 + std::chrono::seconds(2)), "OK\r") << "faults apply once";
}

TEST_F(LineTest, SilentLineSendsNothingButJunk) {
  Line line(false);
  line.SetSilent(true);
  line.Arrived("A\r", t0);
  Feed(line, t0);
  line.Stream("N1\r", t0);
  line.Junk("\x01", t0);
  EXPECT_EQ(Out(line, t0), "\x01");
  EXPECT_EQ(line.Received(), "A\r");
}

TEST_F(LineTest, FramesInPiecesPauseBetweenPieces) {
  using std::chrono::milliseconds;
  const struct {
    size_t size;
    int frames;
    std::vector<std::string> first;  // pieces of the first frame, then of the second
    std::vector<std::string> second;
  } cases[] = {
      {4, 1, {"N100", "01+0", "03\r"}, {"N20001-002\r"}},  // the next frame whole
      {4, 2, {"N100", "01+0", "03\r"}, {"N200", "01-0", "02\r"}},
      {1, 1, {"N", "1", "0", "0", "0", "1", "+", "0", "0", "3", "\r"}, {"N20001-002\r"}},
      {20, 1, {"N10001+003\r"}, {"N20001-002\r"}},  // a piece longer than the frame
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Line line(false);
    line.FramesInPieces(c.size, milliseconds(10), c.frames);
    TimePoint t = t0;
    for (const auto& [frame, pieces] : {std::pair{std::string("N10001+003\r"), c.first},
                                        std::pair{std::string("N20001-002\r"), c.second}}) {
      ASSERT_TRUE(line.Idle());
      line.Stream(frame, t);
      for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(Out(line, t), pieces[i]) << i;
        if (i + 1 < pieces.size()) {
          EXPECT_FALSE(line.Idle()) << "a frame with pieces to come holds the line";
          EXPECT_EQ(Out(line, t + milliseconds(9)), "") << "still in the pause";
        }
        t += milliseconds(10);
      }
    }
  }
}

TEST_F(LineTest, JunkCutAndBurstShapeTheFrames) {
  Line line(false);
  line.JunkBeforeFrame("xy\r");
  line.Stream("S10001012003000\r", t0);
  EXPECT_EQ(Out(line, t0), "xy\rS10001012003000\r");
  line.Stream("S20001012003000\r", t0);
  EXPECT_EQ(Out(line, t0), "S20001012003000\r") << "junk goes once";

  line.CutNextFrame(5);
  line.Stream("S30001012003000\r", t0);
  EXPECT_EQ(Out(line, t0), "S3000");
  EXPECT_TRUE(line.Silent()) << "the unit died in the middle of the frame";
  line.Stream("S40001012003000\r", t0);
  line.Answer("OK\r", t0);
  EXPECT_EQ(Out(line, t0 + std::chrono::seconds(1)), "");
  line.SetSilent(false);
  line.Stream("S40001012003000\r", t0 + std::chrono::seconds(1));
  EXPECT_EQ(Out(line, t0 + std::chrono::seconds(1)), "S40001012003000\r") << "the cut goes once";

  // A burst on a paced line: every byte at once, not one byte time apart.
  Line paced(true);
  paced.Burst("T1\rT2\rT3\r", t0);
  EXPECT_EQ(Out(paced, t0), "T1\rT2\rT3\r");
  paced.Stream("T4\r", t0);
  EXPECT_EQ(Out(paced, t0), "") << "an ordinary frame takes its time again";
  EXPECT_EQ(Out(paced, t0 + 3 * T), "T4\r");
  paced.SetSilent(true);
  paced.Burst("T5\r", t0 + std::chrono::seconds(1));
  EXPECT_EQ(Out(paced, t0 + std::chrono::seconds(2)), "");
}

}  // namespace
}  // namespace pv6sim
