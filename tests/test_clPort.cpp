// The real serial port on a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "clPort.h"

using namespace std::chrono;

namespace {

// The device side of a pseudo-terminal: what the control unit would hold.
struct Pty {
  int master = -1;
  std::string slave;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    slave = ptsname(master);
  }
  ~Pty() {
    if (master >= 0) close(master);
  }
  void Send(const std::string& bytes) const {
    EXPECT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string Drain(milliseconds wait = milliseconds(200)) const {
    std::string out;
    char buf[4096];
    pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, static_cast<int>(wait.count())) > 0) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
      wait = milliseconds(50);
    }
    return out;
  }
};

struct PortTest : ::testing::Test {
  void TearDown() override { cPort::ClearDeviceMap(); }
};

}  // namespace

TEST_F(PortTest, PortNumbersOutsideOneToNineAreRefusedWithoutOpening) {
  Pty pty;
  for (int n : {0, 10, 11, 255}) {
    cPort::MapDevice(n, pty.slave);
    cPort port;
    port.Create(static_cast<std::uint8_t>(n), 19200);
    EXPECT_FALSE(port.Open()) << n;
    EXPECT_FALSE(port.IsOpen()) << n;
  }
}

TEST_F(PortTest, DefaultDevicePaths) {
  EXPECT_EQ(cPort::DevicePath(1), "/dev/ttyS0");
  EXPECT_EQ(cPort::DevicePath(9), "/dev/ttyS8");
  cPort::MapDevice(3, "/dev/ttyUSB0");
  EXPECT_EQ(cPort::DevicePath(3), "/dev/ttyUSB0");
}

TEST_F(PortTest, MissingOrNonTerminalDevicesDoNotOpen) {
  char dir[] = "/tmp/pv6portXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string plain = std::string(dir) + "/plain";
  std::ofstream(plain) << "not a terminal";
  for (const std::string& path : {std::string(dir) + "/absent", plain, std::string("/dev/null")}) {
    cPort::MapDevice(2, path);
    cPort port;
    port.Create(2, 19200);
    EXPECT_FALSE(port.Open()) << path;
    std::string text = "x";
    EXPECT_FALSE(port.Read(text, 10));
    EXPECT_TRUE(text.empty());
  }
  std::remove(plain.c_str());
  rmdir(dir);
}

TEST_F(PortTest, PtyWithoutModemLinesOpensAndCarriesBytesUnchanged) {
  Pty pty;
  cPort::MapDevice(1, pty.slave);
  cPort port;
  port.Create(1, 19200);
  ASSERT_TRUE(port.Open());

  const std::string raw("a\0b\rc\nd\x1b\xff", 9);
  ASSERT_TRUE(port.Write(raw));
  EXPECT_EQ(pty.Drain(), raw);  // no CR/LF translation on the way out

  pty.Send(raw);
  std::string got;
  ASSERT_TRUE(port.Read(got, 600));
  EXPECT_EQ(got, raw);  // nor on the way in
}

TEST_F(PortTest, WriteIsCutToSixHundredBytes) {
  Pty pty;
  cPort::MapDevice(1, pty.slave);
  cPort port;
  port.Create(1, 19200);
  ASSERT_TRUE(port.Open());
  std::string text(700, 'x');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('0' + i % 10);
  ASSERT_TRUE(port.Write(text));
  EXPECT_EQ(pty.Drain(), text.substr(0, 600));
}

TEST_F(PortTest, ReadTimings) {
  Pty pty;
  cPort::MapDevice(1, pty.slave);
  cPort port;
  port.Create(1, 19200);
  ASSERT_TRUE(port.Open());

  // Silent line: false and empty after about count + 1 ms.
  for (int count : {1, 50}) {
    std::string got = "stale";
    const auto t0 = steady_clock::now();
    EXPECT_FALSE(port.Read(got, count));
    const auto took = duration_cast<microseconds>(steady_clock::now() - t0).count();
    EXPECT_TRUE(got.empty());
    EXPECT_GE(took, (count + 1) * 1000 - 200) << count;
    EXPECT_LT(took, (count + 1) * 1000 + 200000) << count;  // generous: shared machines
  }

  // A burst, then quiet: the read ends with the burst, well before 601 ms.
  std::thread device([&] {
    pty.Send("abc");
    std::this_thread::sleep_for(milliseconds(250));
    pty.Send("def");
  });
  std::string got;
  const auto t0 = steady_clock::now();
  ASSERT_TRUE(port.Read(got, 600));
  EXPECT_EQ(got, "abc");
  EXPECT_LT(steady_clock::now() - t0, milliseconds(200));
  device.join();
  ASSERT_TRUE(port.Read(got, 600));
  EXPECT_EQ(got, "def");

  // A read for one byte returns as soon as it has it.
  pty.Send("xyz");
  ASSERT_TRUE(port.Read(got, 1));
  EXPECT_EQ(got, "x");
  ASSERT_TRUE(port.Read(got, 2));
  EXPECT_EQ(got, "yz");
}

TEST_F(PortTest, SecondOpenOfTheSameDeviceIsRefused) {
  Pty pty;
  cPort::MapDevice(1, pty.slave);
  cPort first, second;
  first.Create(1, 19200);
  second.Create(1, 19200);
  ASSERT_TRUE(first.Open());
  EXPECT_FALSE(second.Open());
  first.Close();
  EXPECT_TRUE(second.Open());
}

TEST_F(PortTest, ClosedPortNeitherWritesNorReadsAndReadsAsASilentLine) {
  cPort port;
  std::string text = "x";
  EXPECT_FALSE(port.Write("A\r"));
  const auto t0 = steady_clock::now();
  EXPECT_FALSE(port.Read(text, 20));
  EXPECT_TRUE(text.empty());
  // Not at once: a caller waiting for an echo does not spin on a dead port.
  EXPECT_GE(steady_clock::now() - t0, milliseconds(20));
}
