// The real serial port on a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "clPort.h"
#include "FakeLine.h"
#include "Rt61Stream.h"
#include "clRt61.h"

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

struct PortTest : ::testing::Test {};

}  // namespace

TEST_F(PortTest, PortNumbersOutsideOneToNineAreRefusedWithoutOpening) {
  Pty pty;
  for (int n : {0, 10, 11, 255}) {
    cPort port;
    port.Create(static_cast<std::uint8_t>(n), 19200, pty.slave);
    EXPECT_FALSE(port.Open()) << n;
    EXPECT_FALSE(port.IsOpen()) << n;
  }
}

// Two ports of the same number side by side, each made with its own
// device: each opens the one it was made with, and what it writes reaches
// that device alone. A port made with no device is on /dev/ttyS<n-1>.
TEST_F(PortTest, EachPortIsOnTheDeviceItWasMadeWith) {
  EXPECT_EQ(cPort::DefaultDevicePath(1), "/dev/ttyS0");
  EXPECT_EQ(cPort::DefaultDevicePath(9), "/dev/ttyS8");
  cPort plain;
  plain.Create(3, 19200);
  EXPECT_EQ(plain.Device(), "/dev/ttyS2");

  Pty a, b;
  cPort first, second;
  first.Create(1, 19200, a.slave);
  second.Create(1, 19200, b.slave);
  ASSERT_TRUE(first.Open());
  ASSERT_TRUE(second.Open());
  EXPECT_EQ(first.Device(), a.slave);
  EXPECT_EQ(second.Device(), b.slave);
  ASSERT_TRUE(first.Write("first\r"));
  ASSERT_TRUE(second.Write("second\r"));
  EXPECT_EQ(a.Drain(), "first\r");
  EXPECT_EQ(b.Drain(), "second\r");
}

TEST_F(PortTest, MissingOrNonTerminalDevicesDoNotOpen) {
  char dir[] = "/tmp/pv6portXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string plain = std::string(dir) + "/plain";
  std::ofstream(plain) << "not a terminal";
  for (const std::string& path : {std::string(dir) + "/absent", plain, std::string("/dev/null")}) {
    cPort port;
    port.Create(2, 19200, path);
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
  cPort port;
  port.Create(1, 19200, pty.slave);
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
  cPort port;
  port.Create(1, 19200, pty.slave);
  ASSERT_TRUE(port.Open());
  std::string text(700, 'x');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('0' + i % 10);
  ASSERT_TRUE(port.Write(text));
  EXPECT_EQ(pty.Drain(), text.substr(0, 600));
}

TEST_F(PortTest, ReadTimings) {
  Pty pty;
  cPort port;
  port.Create(1, 19200, pty.slave);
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

  // A burst, then quiet: the read ends with the burst, before the 601 ms a
  // read of 600 bytes takes on a silent line. The next burst is sent once
  // the read has ended (not after a fixed pause, which a loaded machine
  // may outrun), and is the next read's.
  pty.Send("abc");
  std::string got;
  const auto t0 = steady_clock::now();
  ASSERT_TRUE(port.Read(got, 600));
  EXPECT_EQ(got, "abc");
  EXPECT_LT(steady_clock::now() - t0, milliseconds(601));
  pty.Send("def");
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
  cPort first, second;
  first.Create(1, 19200, pty.slave);
  second.Create(1, 19200, pty.slave);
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

// ------------------------------------------------ a line that goes away

namespace {

// A scratch directory for the link a USB adapter's udev rule (or pv6sim
// --link) would make: the port is opened by this name, whatever pty or
// device is behind it now.
struct LinkDir {
  std::string dir;
  LinkDir() {
    char tmpl[] = "/tmp/pv6linkXXXXXX";
    dir = mkdtemp(tmpl) ? tmpl : "";
  }
  ~LinkDir() {
    std::remove(Path().c_str());
    rmdir(dir.c_str());
  }
  std::string Path() const { return dir + "/ttyPV6"; }
  // Points the link at target, replacing what it pointed at in one step.
  void PointAt(const std::string& target) const {
    const std::string tmp = dir + "/ttyPV6.new";
    std::remove(tmp.c_str());
    ASSERT_EQ(symlink(target.c_str(), tmp.c_str()), 0);
    ASSERT_EQ(rename(tmp.c_str(), Path().c_str()), 0);
  }
};

}  // namespace

TEST_F(PortTest, AHungUpLineIsClosedAndSaysWhy) {
  // The far end goes away while the port waits for a byte, or while it
  // writes: either way the port closes itself and keeps the reason.
  for (const bool byWrite : {false, true}) {
    Pty pty;
    cPort port;
    port.Create(1, 19200, pty.slave);
    ASSERT_TRUE(port.Open());
    EXPECT_FALSE(port.Fault().Any());
    close(pty.master);
    pty.master = -1;
    std::string got;
    if (byWrite)
      EXPECT_FALSE(port.Write("A\r"));
    else
      EXPECT_FALSE(port.Read(got, 600));
    EXPECT_FALSE(port.IsOpen()) << byWrite;
    EXPECT_TRUE(port.Lost()) << byWrite;
    EXPECT_TRUE(port.Fault().Any()) << byWrite;
    EXPECT_EQ(port.Device(), pty.slave) << byWrite;
    // Closed on purpose afterwards: nothing is wrong any more.
    port.Close();
    EXPECT_FALSE(port.Lost());
    EXPECT_FALSE(port.Fault().Any());
  }
}

TEST_F(PortTest, AFailedOpenSaysWhichDeviceAndWhy) {
  LinkDir link;
  cPort port;
  port.Create(1, 19200, link.Path());
  EXPECT_FALSE(port.Open());
  EXPECT_EQ(port.Fault(), (PortFault{PortFault::Kind::System, ENOENT, 0}));
  EXPECT_EQ(port.Device(), link.Path());
  EXPECT_FALSE(port.Lost());

  cPort off;
  off.Create(0, 19200, link.Path());
  EXPECT_FALSE(off.Open());
  EXPECT_EQ(off.Fault().kind, PortFault::Kind::NotEnabled);
  EXPECT_EQ(off.Device(), "COM0");
}

namespace {

// The control unit at the far end of a pty, reduced to what these tests
// need: it echoes every character but CR and answers each line with a
// status. It runs until stopped and keeps what it received.
class EchoUnit {
 public:
  explicit EchoUnit(int master) : master_(master), thread_([this] { Run(); }) {}
  ~EchoUnit() {
    stop_ = true;
    thread_.join();
  }
  std::string Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

 private:
  void Run() {
    char buf[256];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) continue;
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) continue;
      std::string reply;
      for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] == '\r') reply += "40000000000\r";
        else reply += buf[i];
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.append(buf, static_cast<size_t>(n));
      }
      if (write(master_, reply.data(), reply.size()) < 0) break;
    }
  }
  int master_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string received_;
  std::thread thread_;
};

// cRT61 on its own port, opened through the link, on a jumping clock.
struct Replug : PortTest {
  LinkDir link;
  JumpClock clock;
  std::unique_ptr<Pty> pty = std::make_unique<Pty>();
  std::unique_ptr<EchoUnit> unit;
  std::unique_ptr<cRT61> rt;
  std::vector<PortEvent> events;

  void SetUp() override {
    link.PointAt(pty->slave);
    unit = std::make_unique<EchoUnit>(pty->master);
    rt = std::make_unique<cRT61>(clock);
    rt->OnPortEvent = [this](const PortEvent& e) { events.push_back(e); };
    rt->Create(1, 19200, link.Path());
  }
  void TearDown() override {
    rt.reset();
    unit.reset();
    PortTest::TearDown();
  }
  // The adapter is pulled out: the device behind the link goes away.
  void Unplug() {
    unit.reset();
    close(pty->master);
    pty->master = -1;
  }
  // Plugged in again: a new device appears under the same name.
  void Plug() {
    pty = std::make_unique<Pty>();
    link.PointAt(pty->slave);
    unit = std::make_unique<EchoUnit>(pty->master);
  }
  PortEvent Back() const { return {PortEvent::Kind::Reopened, 1, link.Path(), {}}; }
};

}  // namespace

TEST_F(Replug, ALostPortIsReopenedAfterTheIntervalAndSaidOnceEach) {
  ASSERT_TRUE(rt->Open());
  EXPECT_FALSE(rt->PortProblem().Any());
  ASSERT_TRUE(rt->ReadStatus(500));
  EXPECT_TRUE(events.empty());

  Unplug();
  EXPECT_FALSE(rt->ReadStatus(500));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, PortEvent::Kind::Lost);
  EXPECT_EQ(events[0].port, 1);
  EXPECT_EQ(events[0].device, link.Path());
  EXPECT_TRUE(events[0].fault.Any());  // the reason follows
  EXPECT_TRUE(rt->PortProblem().Any());
  EXPECT_EQ(rt->PortDevice(), link.Path());

  // While it is away, operations fail without spinning on the dead port,
  // and without saying it again.
  clock.reads = 0;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(rt->ReadStatus(500));
  EXPECT_FALSE(rt->ReadTotals(5000, "2"));
  EXPECT_FALSE(rt->QueryCells('Q', 1500));
  // Each says the port was down, and how far the command got.
  const auto totals = rt->ReadTotals(5000, "2");
  EXPECT_EQ(totals.outcome, LinkOutcome::PortDown);
  EXPECT_EQ(totals.step, LinkOutcome::NotSent);
  const auto lostStatus = rt->ReadStatus(500);  // one letter counts as sent
  EXPECT_EQ(lostStatus.outcome, LinkOutcome::PortDown);
  EXPECT_EQ(lostStatus.step, LinkOutcome::NoAnswer);
  EXPECT_LT(clock.reads, 200);
  EXPECT_EQ(events.size(), 1u);

  // Back in, but the five seconds are not over: not tried yet.
  Plug();
  EXPECT_FALSE(rt->ReadStatus(500));
  EXPECT_EQ(unit->Received(), "");
  EXPECT_TRUE(rt->PortProblem().Any());

  clock.Jump(cRT61::kReopenInterval);
  const auto status = rt->ReadStatus(500);
  ASSERT_TRUE(status);
  EXPECT_EQ(unit->Received(), "A\r");
  EXPECT_EQ(status.value.state, "4");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1], Back());
  EXPECT_FALSE(rt->PortProblem().Any());
}

TEST_F(Replug, APortMissingAtTheStartOpensWhenItAppears) {
  std::remove(link.Path().c_str());
  EXPECT_FALSE(rt->Open());
  EXPECT_EQ(rt->PortProblem(), (PortFault{PortFault::Kind::System, ENOENT, 0}));
  EXPECT_EQ(rt->PortDevice(), link.Path());
  EXPECT_FALSE(rt->ReadStatus(500));
  EXPECT_TRUE(events.empty());  // nothing was lost: it was never there

  link.PointAt(pty->slave);
  EXPECT_FALSE(rt->ReadStatus(500));  // not before the interval
  clock.Jump(cRT61::kReopenInterval);
  ASSERT_TRUE(rt->ReadStatus(500));
  EXPECT_EQ(unit->Received(), "A\r");
  EXPECT_EQ(events, std::vector<PortEvent>{Back()});
  EXPECT_FALSE(rt->PortProblem().Any());
}

TEST_F(Replug, AClosedPortStaysClosed) {
  ASSERT_TRUE(rt->Open());
  rt->Close();
  clock.Jump(cRT61::kReopenInterval * 2);
  EXPECT_FALSE(rt->ReadStatus(500));
  EXPECT_EQ(unit->Received(), "");
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(rt->PortProblem().Any());
}

namespace {
// A real port that counts how often the command layer reads it.
struct CountingLine : cSerialLine {
  cPort& port;
  int reads = 0;
  explicit CountingLine(cPort& p) : port(p) {}
  bool Write(const std::string& text) override { return port.Write(text); }
  bool Read(std::string& text, int count) override {
    ++reads;
    return port.Read(text, count);
  }
  void WaitReadable(int ms) override { port.WaitReadable(ms); }
};
}  // namespace

// A unit that does not answer: the pass waits 1.728 s for the echo of
// "A". The wait sleeps on the line instead of reading it every 2 ms (some
// 860 reads), and an echo that comes late is still taken as it comes.
TEST_F(PortTest, AnEchoWaitSleepsOnTheLineAndWakesForTheEcho) {
  Pty pty;
  cPort port;
  port.Create(1, 19200, pty.slave);
  ASSERT_TRUE(port.Open());
  CountingLine line(port);
  cSteadyClock clock;
  cRT61 rt(line, clock);

  auto start = steady_clock::now();
  EXPECT_TRUE(rt.SendCommand("A\r", 0));  // a failure at the last character counts as sent
  EXPECT_GE(steady_clock::now() - start, milliseconds(1728));
  EXPECT_LT(line.reads, 20) << "reads during one silent echo wait";
  pty.Drain(milliseconds(50));

  // A unit that echoes each character a quarter of a second late.
  std::atomic<bool> stop{false};
  std::thread unit([&] {
    char c;
    pollfd p{pty.master, POLLIN, 0};
    while (!stop) {
      if (poll(&p, 1, 20) <= 0) continue;
      if (read(pty.master, &c, 1) != 1) break;
      if (c == '\r') continue;
      std::this_thread::sleep_for(milliseconds(250));
      if (write(pty.master, &c, 1) != 1) break;
    }
  });
  line.reads = 0;
  start = steady_clock::now();
  EXPECT_TRUE(rt.SendCommand("AB\r", 0));
  const auto took = steady_clock::now() - start;
  stop = true;
  unit.join();
  EXPECT_LT(took, milliseconds(1728)) << "both echoes taken before one wait ran out";
  EXPECT_LT(line.reads, 20);
}

// A streaming reader on a silent line is in the middle of a 0.13 s read
// when its mode stops: the halt wakes it there instead of waiting the read
// out. It says how it ended: woken in its read, not at the next turn of
// its loop.
TEST_F(PortTest, AHaltWakesAReaderBlockedOnASilentLine) {
  Pty pty;
  cPort port;
  port.Create(1, 19200, pty.slave);
  ASSERT_TRUE(port.Open());
  for (int round = 0; round < 5; ++round) {
    cStreamReader reader(port, StreamKind::Trace);
    reader.Start();
    while (reader.ReadsBegun() == 0) std::this_thread::yield();
    reader.Halt();
    EXPECT_EQ(reader.HowEnded(), cStreamReader::Ended::Woken) << "round " << round;
  }
  // A reader that never started is not waited for.
  cStreamReader never(port, StreamKind::EmptyCups);
  never.Halt();
  EXPECT_EQ(never.HowEnded(), cStreamReader::Ended::NotStarted);
}

// The reader on a real line: a burst of frames in one write is decoded
// whole, without waiting for more bytes.
TEST_F(PortTest, AReaderDecodesEveryFrameOfABurstOnARealLine) {
  Pty pty;
  cPort port;
  port.Create(1, 19200, pty.slave);
  ASSERT_TRUE(port.Open());
  cStreamReader reader(port, StreamKind::Calibration);
  reader.Start();
  pty.Send("junk\rP1000100020003\rP2000400050006\rP3000700080009\r");
  std::vector<rcCalibrazioneLinee> got;
  while (got.size() < 3) {
    if (auto r = reader.NextCalibration()) got.push_back(*r);
    else std::this_thread::yield();
  }
  reader.Halt();
  EXPECT_EQ(got[0], (rcCalibrazioneLinee{1, 1, 2, 3}));
  EXPECT_EQ(got[2], (rcCalibrazioneLinee{3, 7, 8, 9}));
  EXPECT_EQ(reader.Counts().junkPieces, 1u);
}
