// Test side of the simulator's serial line: the supervisor's end of the
// pty, opened raw, with reads bounded in time.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim_process.h"

namespace pv6sim::testing {

using Clock = std::chrono::steady_clock;

class PtyPeer {
 public:
  PtyPeer() = default;
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;
  ~PtyPeer() { Close(); }

  bool Open(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return false;
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) return false;
    cfmakeraw(&tio);
    if (tcsetattr(fd_, TCSANOW, &tio) != 0) return false;
    return tcflush(fd_, TCIOFLUSH) == 0;
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  bool Write(const std::string& bytes) {
    return write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

  // Reads until n bytes came or timeoutMs passed.
  std::string Read(size_t n, int timeoutMs = 2000) {
    std::string out;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < n && WaitReadable(deadline)) Drain(out, n - out.size());
    return out;
  }

  // Everything that arrives within the next ms milliseconds.
  std::string ReadFor(int ms) {
    std::string out;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (WaitReadable(deadline)) Drain(out, 1 << 20);
    return out;
  }

  // Reads until the text ends with the given suffix or timeoutMs passed.
  std::string ReadUntil(const std::string& suffix, int timeoutMs = 2000) {
    std::string out;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!EndsWith(out, suffix) && WaitReadable(deadline)) Drain(out, 1);
    return out;
  }

  // Sends a command and collects exactly `expect` bytes back, then makes
  // sure nothing else follows for quietMs.
  std::string Exchange(const std::string& sent, size_t expect, int quietMs = 30) {
    if (!Write(sent)) return "<write failed>";
    std::string got = Read(expect);
    got += ReadFor(quietMs);
    return got;
  }

 private:
  static bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
  }
  bool WaitReadable(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0) > 0;
  }
  void Drain(std::string& out, size_t max) {
    char buf[4096];
    const ssize_t n = read(fd_, buf, std::min(sizeof(buf), max));
    if (n > 0) out.append(buf, static_cast<size_t>(n));
  }

  int fd_ = -1;
};

// '#' in the pattern stands for any decimal digit; everything else must
// match exactly, and so must the length.
inline ::testing::AssertionResult Fits(const std::string& pattern, const std::string& text) {
  bool ok = pattern.size() == text.size();
  for (size_t i = 0; ok && i < pattern.size(); ++i) {
    ok = pattern[i] == '#' ? (text[i] >= '0' && text[i] <= '9') : pattern[i] == text[i];
  }
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected \"" << pattern << "\" (" << pattern.size()
                                       << " bytes), got \"" << text << "\" (" << text.size()
                                       << " bytes)";
}

// A running simulator with the supervisor's end of its line open.
class SimTest : public ::testing::Test {
 protected:
  // Fast and unpaced unless a test says otherwise.
  virtual std::vector<std::string> Args() const {
    return {"--no-pace", "--step-ms", "20", "--stream-ms", "20", "--seed", "7"};
  }
  void SetUp() override {
    ASSERT_TRUE(sim.Start(Args()));
    ASSERT_TRUE(peer.Open(sim.PtyPath())) << sim.PtyPath();
  }
  void TearDown() override {
    peer.Close();
    sim.Stop();
  }

  // Polls the status over the line until its first character is `state`.
  bool WaitForState(char state, int timeoutMs = 3000) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
      const std::string got = peer.Exchange("A\r", 12, 0);
      if (got.size() == 12 && got[1] == state) return true;
    }
    return false;
  }

  SimProcess sim;
  PtyPeer peer;
};

// A configuration command: 4 lines, 8 exits, 120 cups, the other 100
// characters zeros.
inline std::string ConfigCommand() { return "C408120" + std::string(100, '0') + "\r"; }

// The 25 frames of a download of program `number` (without their CR):
// limits 100, 150, ..., 700; class k leaves at exits k and k + 12;
// packing by weight, 500 per box.
inline std::vector<std::string> ProgramFrames(int number) {
  char buf[64];
  std::snprintf(buf, sizeof(buf), "F%02d", number);
  std::string f = buf;
  for (int k = 0; k < 13; ++k) {
    std::snprintf(buf, sizeof(buf), "%03d", 100 + 50 * k);
    f += buf;
  }
  std::vector<std::string> frames{f};
  for (int c = 1; c <= 12; ++c) {
    std::snprintf(buf, sizeof(buf), "G%02d%02d%02d0000", c, c, c + 12);
    frames.push_back(buf);
  }
  for (int c = 1; c <= 12; ++c) {
    std::snprintf(buf, sizeof(buf), "H%02d1000500", c);
    frames.push_back(buf);
  }
  return frames;
}

}  // namespace pv6sim::testing
