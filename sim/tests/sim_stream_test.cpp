// The five streaming modes over the pty: start, frame layout, Escape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty_peer.h"

namespace pv6sim::testing {
namespace {

// Adds one helper to the shared simulator fixture: polling the control channel until a given
// stream mode is reported.
class SimStream : public SimTest {
 protected:
  // Polls the control channel until the mode streaming is `letter`.
  bool WaitForStream(const std::string& letter, int timeoutMs = 3000) {
    // The deadline is fixed once, and the loop polls with no pause between control requests until
    // it passes.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
      // The answer must match exactly; a unit that is not streaming reports "-" as its letter, as
      // the tail test's "OK -" shows.
      if (sim.Control("stream") == "OK " + letter) return true;
    }
    return false;
  }
};

// The sign of an empty-cup value as '~', for Fits.
std::string SignAsTilde(std::string frame) {
  // In an N frame, index 6 holds the sign: 'N', five digits of line and cup, then the sign. The
  // size check keeps a short read from indexing past its end.
  if (frame.size() > 6 && (frame[6] == '+' || frame[6] == '-')) frame[6] = '~';
  return frame;
}

std::string Hashes(size_t n) { return std::string(n, '#'); }

// Reads n frames (each up to its CR).
std::vector<std::string> Frames(PtyPeer& peer, int n) {
  std::vector<std::string> frames;
  // Each read keeps its CR and waits at most 2000 ms, so a stalled stream ends the read rather
  // than hanging the test.
  for (int i = 0; i < n; ++i) frames.push_back(peer.ReadUntil("\r", 2000));
  return frames;
}

TEST_F(SimStream, EachModeStreamsItsFramesUntilEscape) {
  const struct {
    std::string start;   // command, CR included
    std::string answer;  // answer line after the echo, '#' any digit
    std::string frame;   // layout of each frame
  } modes[] = {
      {"O2300\r", "", "O" + Hashes(12) + Hashes(4 * 101) + "\r"},
      {"N050\r", "", "N" + Hashes(5) + "~" + Hashes(3) + "\r"},
      {"P500\r", "", "P" + Hashes(13) + "\r"},
      {"S\r", "S\r", "S" + Hashes(13) + "\r"},
      {"T\r", "T0" + Hashes(27) + "\r", "T" + Hashes(27) + "\r"},
  };
  for (const auto& m : modes) {
    SCOPED_TRACE(m.start);
    // The unit echoes every character of the command except the closing CR, so the echo is the
    // command minus its last byte.
    const std::string echo = m.start.substr(0, m.start.size() - 1);
    ASSERT_TRUE(peer.Write(m.start));
    ASSERT_EQ(peer.Read(echo.size()), echo);
    // Only S and T send an answer line after the echo; the other three go straight to frames.
    if (!m.answer.empty()) {
      EXPECT_TRUE(Fits(m.answer, peer.ReadUntil("\r")));
    }
    const auto frames = Frames(peer, 3);
    for (auto f : frames) {
      // '~' in the layout stands for the sign of the empty-cup value.
      const size_t sign = m.frame.find('~');
      // The sign is replaced only when it really is '+' or '-'; anything else stays and makes Fits
      // fail.
      if (sign != std::string::npos && sign < f.size() && (f[sign] == '+' || f[sign] == '-')) {
        f[sign] = '~';
      }
      EXPECT_TRUE(Fits(m.frame, f));
    }

    if (m.start[0] == 'O') {
      // Minimum and maximum bound the samples; the signal rises above its base.
      const int lo = std::stoi(frames[0].substr(5, 4));
      const int hi = std::stoi(frames[0].substr(9, 4));
      // For a 418-byte frame the last sample starts at 413, since 413 + 4 < 418; the next start,
      // 417, fails the check and leaves the CR alone. That is 101 samples.
      for (size_t s = 13; s + 4 < frames[0].size(); s += 4) {
        const int v = std::stoi(frames[0].substr(s, 4));
        EXPECT_LE(lo, v);
        EXPECT_GE(hi, v);
      }
    } else if (m.start[0] == 'T') {
      // Characters 1..3 of a T frame count encoder turns, one more each frame.
      EXPECT_EQ(std::stoi(frames[1].substr(1, 3)), std::stoi(frames[0].substr(1, 3)) + 1);
    } else {
      // In N, P and S frames, character 1 is the line number.
      for (const auto& f : frames) EXPECT_TRUE(f[1] >= '1' && f[1] <= '4') << f;
    }

    ASSERT_TRUE(peer.Write("\x1b"));
    // The Escape echo may arrive behind frames already on their way, so everything read is
    // searched for it.
    const std::string tail = peer.ReadFor(150);
    const auto esc = tail.find('\x1b');
    ASSERT_NE(esc, std::string::npos) << "Escape is echoed";
    EXPECT_EQ(tail.substr(esc + 1), "") << "nothing streamed after the Escape";
    EXPECT_EQ(peer.ReadFor(100), "");
    // "A" draws 12 bytes: its echo, ten status digits and the CR.
    EXPECT_TRUE(Fits("A0000000000\r", peer.Exchange("A\r", 12))) << "back to commands";
  }
}

TEST_F(SimStream, CommandsAreIgnoredWhileStreaming) {
  ASSERT_TRUE(peer.Write("N050\r"));
  ASSERT_EQ(peer.Read(4), "N050");
  ASSERT_TRUE(peer.Write("V1\r"));  // echoed, not carried out
  // With frames this far apart, the following read sees the echo of "V1" and no frame around it.
  ASSERT_EQ(sim.Control("stream-ms 60000"), "OK");
  std::string got = peer.ReadFor(150);
  // Between frames the two echo characters show up; no zeroing happened.
  EXPECT_NE(got.find("V1"), std::string::npos) << got;
  ASSERT_TRUE(peer.Write("\x1b"));
  peer.ReadFor(50);
  // The setting of "V8" must survive the "V1" sent during the next stream; the answer to "V2"
  // checks that.
  ASSERT_EQ(peer.Exchange("V8C0100000009\r", 13), "V8C0100000009");
  ASSERT_TRUE(peer.Write("N050\r"));
  ASSERT_EQ(peer.Read(4), "N050");
  ASSERT_TRUE(peer.Write("V1\r"));
  peer.ReadFor(50);
  ASSERT_TRUE(peer.Write("\x1b"));
  peer.ReadFor(50);
  EXPECT_EQ(peer.Exchange("V2\r", 379).substr(0, 10), "V200000009");
}

TEST_F(SimStream, JunkAndACutShapeTheFramesOnTheLine) {
  ASSERT_EQ(sim.Control("junk-before-frame ab\\r"), "OK");
  // The junk configured above arrives as a line of its own before the first frame.
  ASSERT_EQ(peer.Exchange("N050\r", 4, 0), "N050");
  EXPECT_EQ(peer.ReadUntil("\r"), "ab\r");
  EXPECT_TRUE(Fits("N10001~###\r", SignAsTilde(peer.ReadUntil("\r"))));
  ASSERT_EQ(sim.Control("pieces 3 30 2"), "OK");
  for (int i = 0; i < 3; ++i) {
    // Split frames arrive slowly, hence the longer timeout; each must still be whole once put
    // together.
    EXPECT_TRUE(Fits("N#####~###\r", SignAsTilde(peer.ReadUntil("\r", 3000)))) << "whole, piece by piece";
  }
  ASSERT_EQ(sim.Control("cut 4"), "OK");
  const std::string cut = peer.Read(4);
  EXPECT_TRUE(Fits("N###", cut)) << cut;
  // After the cut the unit keeps streaming internally but sends nothing.
  EXPECT_EQ(peer.ReadFor(200), "") << "silent after the first 4 bytes";
  EXPECT_EQ(sim.Control("stream"), "OK N") << "still streaming, silently";
  ASSERT_TRUE(peer.Write("\x1b"));
  // While the line is silent, only the control channel can show that Escape ended the stream.
  ASSERT_TRUE(WaitForStream("-"));
  EXPECT_EQ(peer.ReadFor(50), "") << "not even the echo";
  ASSERT_EQ(sim.Control("silent off"), "OK");
  // With silence lifted, the status answer comes back whole.
  EXPECT_EQ(peer.Exchange("A\r", 12), "A0000000000\r");
}

TEST_F(SimStream, BurstSendsTheNextFramesAtOnce) {
  // Burst needs a running stream to take frames from.
  ASSERT_EQ(sim.Control("burst 2"), "ERR not streaming");
  ASSERT_EQ(sim.Control("stream-ms 600000"), "OK");  // no frame of its own meanwhile
  // The echo "T" plus the 30-byte start answer makes the 31 bytes read.
  ASSERT_EQ(peer.Exchange("T\r", 31), "TT0000102400000000000000000000\r");
  ASSERT_EQ(sim.Control("burst 3"), "OK");
  // Three T frames of 29 bytes each, 87 in all, all sent at once.
  const std::string got = peer.Read(3 * 29);
  ASSERT_EQ(got.size(), 87u);
  for (int k = 0; k < 3; ++k) {
    // The burst frames carry turns 001, 002 and 003 in order.
    const std::string turn = "T00" + std::to_string(k + 1);
    EXPECT_TRUE(Fits(turn + std::string(24, '#') + "\r", got.substr(29 * k, 29))) << got;
  }
  EXPECT_EQ(peer.ReadFor(100), "");
}

TEST_F(SimStream, TailKeepsStreamingAfterTheEscapeWhileCommandsWork) {
  ASSERT_EQ(sim.Control("tail on"), "OK");
  ASSERT_EQ(peer.Exchange("S\r", 3, 0), "SS\r");
  peer.ReadUntil("\r");  // a first frame
  // Escape and a status command in one write: the command is handled while the tail is still
  // streaming.
  ASSERT_TRUE(peer.Write("\x1b" "A\r"));
  // Everything until the line goes quiet after the tail.
  std::string after;
  // Reads on until a 400 ms read brings nothing, so the tail has ended.
  for (std::string more = peer.ReadFor(400); !more.empty(); more = peer.ReadFor(400)) after += more;
  EXPECT_EQ(sim.Control("stream"), "OK -");
  const size_t esc = after.find('\x1b');
  ASSERT_NE(esc, std::string::npos) << after;
  const std::string rest = after.substr(esc + 1);
  // The status digits and CR appear among the tail frames that follow the Escape.
  EXPECT_NE(rest.find("0000000000\r"), std::string::npos) << "the status answered amid the tail: " << rest;
  // A CR followed by 'S' is a frame starting after an earlier one, after the Escape.
  EXPECT_NE(rest.find("\rS"), std::string::npos) << "frames after the Escape: " << rest;
  ASSERT_EQ(sim.Control("tail off"), "OK");
  ASSERT_EQ(peer.Exchange("S\r", 3, 0), "SS\r");
  peer.ReadUntil("\r");
  ASSERT_TRUE(peer.Write("\x1b"));
  const std::string end = peer.ReadFor(150);
  ASSERT_NE(end.find('\x1b'), std::string::npos);
  EXPECT_EQ(end.substr(end.find('\x1b') + 1), "") << "no tail: nothing after the Escape";
}

TEST_F(SimStream, ServiceCommandsAreAnsweredAndRecorded) {
  for (const char* u : {"U000", "U107", "U000", "U212"}) {
    // U commands are echoed and never answered, so exactly the four echo bytes come back.
    ASSERT_EQ(peer.Exchange(std::string(u) + "\r", 4, 0), u);
  }
  EXPECT_EQ(sim.Control("magnets"), "OK static 12");
  ASSERT_EQ(peer.Exchange("U000\r", 4, 0), "U000");
  EXPECT_EQ(sim.Control("magnets"), "OK off");
  ASSERT_EQ(peer.Exchange("I12153000\r", 9, 0), "I12153000");
  // The log keeps every U parameter in order, including repeats and the U000 sent on its own.
  EXPECT_EQ(sim.Control("log U"), "OK 000 107 000 212 000");
  EXPECT_EQ(sim.Control("log I"), "OK 12153000");
  ASSERT_EQ(sim.Control("clear"), "OK");
  EXPECT_EQ(sim.Control("log U"), "OK");

  ASSERT_EQ(sim.Control("cells 5 -5 1234 0"), "OK");
  // Fixed cells are written as four signed four-character fields, e.g. -5 as "-005".
  EXPECT_EQ(peer.Exchange("Q\r", 18), "Q0005-00512340000\r");
  ASSERT_EQ(sim.Control("cells live"), "OK");
  const std::string live = peer.Exchange("Q\r", 18);
  ASSERT_EQ(live.size(), 18u);
  EXPECT_NE(live, "Q0005-00512340000\r");
  ASSERT_EQ(sim.Control("tares -12 0 150 9999"), "OK");
  EXPECT_EQ(peer.Exchange("R\r", 18), "R-012000001509999\r");
  ASSERT_EQ(sim.Control("tares live"), "OK");
  EXPECT_TRUE(Fits("R" + std::string(16, '#') + "\r", peer.Exchange("R\r", 18)));

  // The tare table of a chain of 100 cups, as the supervisor asks for it.
  ASSERT_EQ(peer.Exchange("C408100" + std::string(100, '0') + "\r", 107, 0).substr(0, 7), "C408100");
  // "R001100" asks for 100 cups from cup 1, at 16 digits each: 7 + 1600 + 1 bytes.
  const std::string table = peer.Exchange("R001100\r", 7 + 1600 + 1);
  EXPECT_TRUE(Fits("R001100" + std::string(1600, '#') + "\r", table));
}

}  // namespace
}  // namespace pv6sim::testing
