// The five streaming modes over the pty: start, frame layout, Escape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty_peer.h"

namespace pv6sim::testing {
namespace {

using SimStream = SimTest;

std::string Hashes(size_t n) { return std::string(n, '#'); }

// Reads n frames (each up to its CR).
std::vector<std::string> Frames(PtyPeer& peer, int n) {
  std::vector<std::string> frames;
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
    const std::string echo = m.start.substr(0, m.start.size() - 1);
    ASSERT_TRUE(peer.Write(m.start));
    ASSERT_EQ(peer.Read(echo.size()), echo);
    if (!m.answer.empty()) {
      EXPECT_TRUE(Fits(m.answer, peer.ReadUntil("\r")));
    }
    const auto frames = Frames(peer, 3);
    for (auto f : frames) {
      // '~' in the layout stands for the sign of the empty-cup value.
      const size_t sign = m.frame.find('~');
      if (sign != std::string::npos && sign < f.size() && (f[sign] == '+' || f[sign] == '-')) {
        f[sign] = '~';
      }
      EXPECT_TRUE(Fits(m.frame, f));
    }

    if (m.start[0] == 'O') {
      // Minimum and maximum bound the samples; the signal rises above its base.
      const int lo = std::stoi(frames[0].substr(5, 4));
      const int hi = std::stoi(frames[0].substr(9, 4));
      for (size_t s = 13; s + 4 < frames[0].size(); s += 4) {
        const int v = std::stoi(frames[0].substr(s, 4));
        EXPECT_LE(lo, v);
        EXPECT_GE(hi, v);
      }
    } else if (m.start[0] == 'T') {
      EXPECT_EQ(std::stoi(frames[1].substr(1, 3)), std::stoi(frames[0].substr(1, 3)) + 1);
    } else {
      for (const auto& f : frames) EXPECT_TRUE(f[1] >= '1' && f[1] <= '4') << f;
    }

    ASSERT_TRUE(peer.Write("\x1b"));
    const std::string tail = peer.ReadFor(150);
    const auto esc = tail.find('\x1b');
    ASSERT_NE(esc, std::string::npos) << "Escape is echoed";
    EXPECT_EQ(tail.substr(esc + 1), "") << "nothing streamed after the Escape";
    EXPECT_EQ(peer.ReadFor(100), "");
    EXPECT_TRUE(Fits("A0000000000\r", peer.Exchange("A\r", 12))) << "back to commands";
  }
}

TEST_F(SimStream, CommandsAreIgnoredWhileStreaming) {
  ASSERT_TRUE(peer.Write("N050\r"));
  ASSERT_EQ(peer.Read(4), "N050");
  ASSERT_TRUE(peer.Write("V1\r"));  // echoed, not carried out
  ASSERT_EQ(sim.Control("stream-ms 60000"), "OK");
  std::string got = peer.ReadFor(150);
  // Between frames the two echo characters show up; no zeroing happened.
  EXPECT_NE(got.find("V1"), std::string::npos) << got;
  ASSERT_TRUE(peer.Write("\x1b"));
  peer.ReadFor(50);
  ASSERT_EQ(peer.Exchange("V8C0100000009\r", 13), "V8C0100000009");
  ASSERT_TRUE(peer.Write("N050\r"));
  ASSERT_EQ(peer.Read(4), "N050");
  ASSERT_TRUE(peer.Write("V1\r"));
  peer.ReadFor(50);
  ASSERT_TRUE(peer.Write("\x1b"));
  peer.ReadFor(50);
  EXPECT_EQ(peer.Exchange("V2\r", 379).substr(0, 10), "V200000009");
}

}  // namespace
}  // namespace pv6sim::testing
