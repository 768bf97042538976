// The control channel: faults on the line, power, silence, the record of
// received bytes, and the process's own life (link, socket, quit).
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "pty_peer.h"

namespace pv6sim::testing {
namespace {

using namespace std::chrono_literals;
using SimControl = SimTest;

// drop-echo 2 removes the second character from the next echo only. The echo "-2" becomes "-",
// followed by the answer "0\r". "drop-echo 1 2" removes the first character for two lines, so ">1"
// echoes as "1" twice before the third exchange comes back whole.
TEST_F(SimControl, DropEchoLosesOneCharacterOfTheNextLineOnly) {
  ASSERT_EQ(sim.Control("drop-echo 2"), "OK");
  EXPECT_EQ(peer.Exchange("-2\r", 3), "-0\r");
  EXPECT_EQ(peer.Exchange("-2\r", 4), "-20\r");
  ASSERT_EQ(sim.Control("drop-echo 1 2"), "OK");
  EXPECT_EQ(peer.Exchange(">1\r", 4), "111\r");
  EXPECT_EQ(peer.Exchange(">1\r", 4), "111\r");
  EXPECT_EQ(peer.Exchange(">1\r", 5), ">111\r");
}

TEST_F(SimControl, JunkGoesOutAtOnceOrBeforeTheNextAnswer) {
  ASSERT_EQ(sim.Control("junk AB\\x01\\r\\\\ z"), "OK");
  EXPECT_EQ(peer.Read(7) + peer.ReadFor(30), std::string("AB\x01\r\\ z"));
  ASSERT_EQ(sim.Control("junk-before-answer ZZ\\r"), "OK");
  // The junk goes between the echo ">1" and the answer "11\r", and only for the next command.
  EXPECT_EQ(peer.Exchange(">1\r", 8), ">1ZZ\r11\r");
  EXPECT_EQ(peer.Exchange(">1\r", 5), ">111\r");
}

TEST_F(SimControl, SplitAnswerComesInTwoPiecesWithAPause) {
  // The answer is cut after its first 3 bytes ("PV7"). Together with the 2-byte echo, the first
  // read gets 5 bytes, then nothing arrives for 300 ms.
  ASSERT_EQ(sim.Control("split 3 300"), "OK");
  const auto start = Clock::now();
  ASSERT_TRUE(peer.Write(">0\r"));
  EXPECT_EQ(peer.Read(5), ">0PV7");
  EXPECT_EQ(peer.ReadFor(200), "") << "still in the pause";
  EXPECT_EQ(peer.Read(6, 2000), " 3.12\r");
  EXPECT_GE(Clock::now() - start, 300ms);
}

TEST_F(SimControl, DelayedAnswerStillEchoesAtOnce) {
  ASSERT_EQ(sim.Control("delay 300"), "OK");
  const auto start = Clock::now();
  ASSERT_TRUE(peer.Write("A\r"));
  EXPECT_EQ(peer.Read(1), "A");
  EXPECT_LT(Clock::now() - start, 200ms);
  EXPECT_EQ(peer.Read(11, 2000), "0000000000\r");
  EXPECT_GE(Clock::now() - start, 300ms);
}

TEST_F(SimControl, PoweredOffUnitIsDeadButTheLineStillRecords) {
  ASSERT_EQ(sim.Control("power off"), "OK");
  ASSERT_EQ(sim.Control("clear"), "OK");
  // Zero bytes are expected and the line is watched for 200 ms. Nothing comes back, yet the record
  // still counts the 2 bytes sent.
  EXPECT_EQ(peer.Exchange("A\r", 0, 200), "");
  ASSERT_TRUE(sim.WaitForCount(2, 2000));
  EXPECT_EQ(sim.Received(), "A\r");
  EXPECT_EQ(sim.Control("status"), "OK off 00 000 000");
  ASSERT_EQ(sim.Control("power on"), "OK");
  EXPECT_EQ(peer.Exchange("A\r", 12), "A0000000000\r");
}

TEST_F(SimControl, PowerCycleLosesProgramAndState) {
  // Off then on, or "power on" on a unit that is on: both a power cycle.
  for (const auto& cycle : {std::vector<std::string>{"power off", "power on"},
                            std::vector<std::string>{"power on"}}) {
    // The state is forced to 4 each round so that the download below is taken as program 03.
    ASSERT_EQ(sim.Control("set-state 4"), "OK");
    for (const auto& frame : ProgramFrames(3)) {
      // A program frame is answered by its echo alone, so exactly its length is read, with no
      // quiet wait.
      ASSERT_EQ(peer.Exchange(frame + "\r", frame.size(), 0), frame);
    }
    ASSERT_TRUE(Fits("OK 4 03 100 ###", sim.Control("status")));
    for (const auto& command : cycle) ASSERT_EQ(sim.Control(command), "OK");
    // The cycle size tells which of the two cycles failed.
    EXPECT_EQ(sim.Control("status"), "OK 0 00 000 000") << cycle.size();
  }
}

TEST_F(SimControl, SilentUnitHearsButDoesNotSpeak) {
  ASSERT_EQ(sim.Control("silent on"), "OK");
  // Although nothing is answered, this total is still stored: after silent off, the totals answer
  // begins with 42.
  EXPECT_EQ(peer.Exchange("V8C0100000042\r", 0, 100), "");
  EXPECT_EQ(peer.Exchange("A\r", 0, 100), "");
  ASSERT_EQ(sim.Control("silent off"), "OK");
  EXPECT_EQ(peer.Exchange("V2\r", 379).substr(0, 10), "V200000042");
}

TEST_F(SimControl, ReceivedGivesBackEveryByteExactly) {
  ASSERT_EQ(sim.Control("silent on"), "OK");  // keeps the line quiet
  ASSERT_EQ(sim.Control("clear"), "OK");
  // With nothing recorded, the reply is a bare OK.
  EXPECT_EQ(sim.Control("received"), "OK");
  // sizeof - 1 keeps the embedded NUL. The closing \\x41 is the four literal characters backslash,
  // x, 4, 1, not the byte 'A'.
  static const char raw[] = "A\x00\x1b \\\xff\n\r~x\\x41";
  const std::string bytes(raw, sizeof(raw) - 1);
  ASSERT_TRUE(peer.Write(bytes));
  // Bytes written to the pty arrive asynchronously, so the test waits for the count before
  // comparing.
  ASSERT_TRUE(sim.WaitForCount(bytes.size(), 2000));
  EXPECT_EQ(sim.Count(), bytes.size());
  EXPECT_EQ(sim.Received(), bytes);
  // The record is shown escaped: a backslash is doubled, NUL, ESC and 0xff become \xNN, and LF and
  // CR become \n and \r.
  EXPECT_EQ(sim.Control("received"), "OK A\\x00\\x1b \\\\\\xff\\n\\r~x\\\\x41");
  ASSERT_EQ(sim.Control("clear"), "OK");
  EXPECT_EQ(sim.Count(), 0u);
}

TEST_F(SimControl, BoardVersionAndAuxChangeTheAnswers) {
  const struct {
    std::string command, sent, back;
  } cases[] = {
      {"board", ">1\r", ">1\r"},  // an empty board text: a lone CR
      {"board 13", ">1\r", ">113\r"},
      {"board 0", ">1\r", ">10\r"},
      {"version PV6 1.0 beta", ">0\r", ">0PV6 1.0 beta\r"},
      {"version", ">0\r", ">0\r"},
      {"aux 1", "A\r", "A0000001000\r"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(sim.Control(c.command), "OK") << c.command;
    // Exactly the expected answer length is read, followed by 30 quiet milliseconds, so any extra
    // byte fails the check.
    EXPECT_EQ(peer.Exchange(c.sent, c.back.size()), c.back) << c.command;
  }
}

TEST_F(SimControl, MachineStateCanBeForced) {
  ASSERT_EQ(sim.Control("set-state 4"), "OK");
  ASSERT_EQ(sim.Control("rate 250"), "OK");
  EXPECT_TRUE(Fits("OK 4 00 250 ###", sim.Control("status")));
  // The status answer carries the same fields as the control status (state, program number, rate),
  // plus the aux digit before the last three. The aux case above shows that digit.
  EXPECT_TRUE(Fits("A4002500###\r", peer.Exchange("A\r", 12)));
  for (const auto& frame : ProgramFrames(12)) {
    ASSERT_EQ(peer.Exchange(frame + "\r", frame.size(), 0), frame);
  }
  EXPECT_TRUE(Fits("A4122500###\r", peer.Exchange("A\r", 12)));
  ASSERT_EQ(sim.Control("lose-program"), "OK");
  // Losing the program resets the program number to 00 but leaves the state and rate unchanged.
  EXPECT_TRUE(Fits("A4002500###\r", peer.Exchange("A\r", 12))) << "still grading, program lost";
  ASSERT_EQ(sim.Control("set-state 1"), "OK");
  ASSERT_TRUE(WaitForState('4')) << "from stand-by the start-up goes on by itself";
}

TEST_F(SimControl, BadCommandsAreRefused) {
  for (const char* bad : {"frobnicate", "set-state 5", "set-state", "rate 1000", "rate -1",
                          "drop-echo 0", "drop-echo x", "split 2", "delay", "junk \\q",
                          "power maybe", "silent", "pace", "stored X", "aux", "aux 12",
                          "status now", "tail", "tail maybe", "pieces 0 10", "pieces 3",
                          "pieces 3 10 x", "burst 0", "burst", "burst 2", "cut", "cut -1",
                          "cells 1 2 3", "cells 1 2 3 10000", "cells 1 2 3 -1000", "cells a b c d",
                          "cells 1 2 3 4 5", "tares 1 2 3", "tares x 1 2 3", "log X", "log",
                          "magnets now", "stream now",
                          "junk-before-frame \\q"}) {
    const std::string reply = sim.Control(bad);
    // rfind with position 0 is a starts-with check: each reply must begin with ERR.
    EXPECT_EQ(reply.rfind("ERR", 0), 0u) << bad << " -> " << reply;
  }
}

// A client of the control socket of its own, to see the raw replies.
int Connect(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // snprintf cuts a path that is too long to fit sun_path and always ends it with a NUL.
  std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  // A failed socket is returned as is (negative); a failed connect closes the socket and returns
  // -1.
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string ReadAvailable(int fd, int ms) {
  std::string out;
  pollfd p{fd, POLLIN, 0};
  char buf[4096];
  // Each poll waits up to ms again, so reading stops only after ms with no data, or at EOF or
  // error.
  while (poll(&p, 1, ms) > 0) {
    const ssize_t n = read(fd, buf, sizeof(buf));
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

TEST_F(SimControl, EachCommandGetsOneReplyLineOnAnyConnection) {
  const int first = Connect(sim.ControlPath());
  const int second = Connect(sim.ControlPath());
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  // One write carries five commands, one of them ending in CR LF. The replies show the CR is
  // stripped and that each command gets one line in order, including the error. step-ms 60000
  // makes the unit's steps slow enough that the status still shows the forced state 2.
  const std::string batch = "step-ms 60000\nset-state 2\nstatus\nbogus\r\nconfig\n";
  ASSERT_EQ(write(first, batch.data(), batch.size()), static_cast<ssize_t>(batch.size()));
  // The second connection is served alongside the first and gets only its own reply.
  ASSERT_EQ(write(second, "count\n", 6), 6);
  EXPECT_EQ(ReadAvailable(first, 200),
            "OK\nOK\nOK 2 00 000 000\nERR unknown command: bogus\nOK\n");
  EXPECT_EQ(ReadAvailable(second, 100), "OK 0\n");
  close(first);
  close(second);
  EXPECT_EQ(sim.Control("status"), "OK 2 00 000 000") << "a later client is served too";
}

std::string TempPath(const char* what) {
  // The pid keeps paths from concurrent test processes apart.
  return "/tmp/pv6sim-test-" + std::to_string(getpid()) + "-" + what;
}

bool Exists(const std::string& path) {
  // lstat is used rather than stat so that a dangling symlink still counts as existing.
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

TEST(SimProcessLife, QuitAndTerminateCleanUpLinkAndSocket) {
  const std::string link = TempPath("link");
  const std::string control = TempPath("ctl");
  unlink(link.c_str());
  // The start must replace this dangling link with one to its own pty.
  ASSERT_EQ(symlink("/nonexistent/stale", link.c_str()), 0);  // left by a crashed run

  for (const bool byQuit : {true, false}) {
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--no-pace", "--link", link, "--control", control}));
    EXPECT_EQ(sim.ControlPath(), control);
    char target[256] = {};
    // readlink writes no terminating NUL. The zeroed array plus the size - 1 bound leaves one in
    // place.
    ASSERT_GT(readlink(link.c_str(), target, sizeof(target) - 1), 0);
    EXPECT_EQ(target, sim.PtyPath());
    EXPECT_TRUE(Exists(control));
    if (byQuit) {
      EXPECT_EQ(sim.Control("quit"), "OK");
      int status = 0;
      // quit makes the process exit with status 0. waitpid reaps it here, before Stop.
      EXPECT_EQ(waitpid(sim.Pid(), &status, 0), sim.Pid());
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    sim.Stop();  // SIGTERM when still running
    EXPECT_FALSE(Exists(link)) << (byQuit ? "quit" : "SIGTERM");
    EXPECT_FALSE(Exists(control)) << (byQuit ? "quit" : "SIGTERM");
  }
}

TEST(SimProcessLife, LineSurvivesTheSupervisorClosingItsPort) {
  SimProcess sim;
  ASSERT_TRUE(sim.Start({"--no-pace"}));
  // The second round opens the pty again after the first peer has closed it, and still gets
  // answers.
  for (int round = 0; round < 2; ++round) {
    PtyPeer peer;
    ASSERT_TRUE(peer.Open(sim.PtyPath()));
    EXPECT_EQ(peer.Exchange(">1\r", 5), ">111\r") << "round " << round;
  }
}

TEST(SimProcessLife, HelpListsEveryControlCommand) {
  // PV6SIM_PATH names the simulator executable. pclose returning 0 means --help exited with status
  // 0.
  FILE* out = popen((std::string(PV6SIM_PATH) + " --help").c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string help;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), out)) > 0) help.append(buf, n);
  EXPECT_EQ(pclose(out), 0);
  for (const char* command :
       {"power off", "power on", "lose-program", "board", "version", "aux", "drop-echo", "junk ",
        "junk-before-answer", "delay", "split", "silent", "received", "count", "clear", "status",
        "set-state", "rate", "step-ms", "stream-ms", "pace", "totals", "config", "program",
        "settings", "stored", "quit", "stream", "tail", "pieces", "burst", "junk-before-frame",
        "cut", "cells", "cells live", "tares", "magnets", "log", "--link", "--control", "--no-pace", "--seed",
        "--rate",
        "--step-ms", "READY"}) {
    // Each entry is a plain substring search. The trailing space in "junk " keeps that entry from
    // matching only as part of "junk-before-answer" or "junk-before-frame".
    EXPECT_NE(help.find(command), std::string::npos) << command;
  }
}

}  // namespace
}  // namespace pv6sim::testing
