// The command layer on the real serial port, over a pseudo-terminal, with
// the simulated control unit on the other end: what the unit received is
// compared byte for byte with what each operation must send.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "OperatorDialogs.h"
#include "clRt61.h"
#include "FakeLine.h"
#include "sim_process.h"

using Kind = ScriptedDialogs::Kind;

namespace {

struct LinkToSim : ::testing::Test {
  pv6sim::SimProcess sim;
  ScriptedDialogs dialogs;
  std::unique_ptr<cRT61> rt;

  void StartSim(std::vector<std::string> args = {"--no-pace", "--step-ms", "50"}) {
    ASSERT_TRUE(sim.Start(args));
    rt = std::make_unique<cRT61>();
    rt->Create(1, 19200, sim.PtyPath());
    ASSERT_TRUE(rt->Open());
  }
  void SetUp() override { StartSim(); }
  void TearDown() override {
    rt.reset();
    sim.Stop();
  }
  // The bytes the unit received by the operation, then forgotten.
  std::string Took() {
    std::string r = sim.Received();
    sim.Clear();
    return r;
  }
  std::string Reply(const std::string& command) {
    std::string r = sim.Control(command);
    EXPECT_EQ(r.substr(0, 2), "OK") << command << " -> " << r;
    return r.size() > 3 ? r.substr(3) : std::string();
  }
  bool WaitForState(char state) {
    for (int i = 0; i < 100; ++i) {
      if (const auto s = rt->ReadStatus(500); s && s.value.state == std::string(1, state)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
};

}  // namespace

TEST_F(LinkToSim, EveryOperationSendsItsTextAndCutsItsAnswer) {
  // Status in state "0" after power-on.
  const auto status = rt->ReadStatus(500);
  ASSERT_TRUE(status);
  EXPECT_EQ(Took(), "A\r");
  rcStateMachine s = status.value;
  EXPECT_EQ(s.state, "0");
  EXPECT_EQ(s.program, "00");
  EXPECT_EQ(s.rate.size(), 3u);
  EXPECT_EQ(s.cupNumber.size(), 3u);

  ASSERT_TRUE(rt->ReadVersion(500));
  EXPECT_EQ(Took(), ">0\r");
  EXPECT_FALSE(rt->GetVersion().empty());
  ASSERT_TRUE(Reply("board 12").empty());
  const auto board = rt->ReadBoardType(500);
  ASSERT_TRUE(board);
  EXPECT_EQ(Took(), ">1\r");
  EXPECT_EQ(board.value, 3);

  EXPECT_TRUE(rt->SetTareDelay(500, 7));
  EXPECT_EQ(Took(), "-3007\r");
  EXPECT_TRUE(rt->SetMagnetType(500, 1));
  EXPECT_EQ(Took(), "-41\r");
  const auto set = rt->SetRotation(500, 1);
  ASSERT_TRUE(set);
  EXPECT_EQ(Took(), "-1\r");
  EXPECT_EQ(set.value, 1);
  const auto rotation = rt->ReadRotation(500);
  ASSERT_TRUE(rotation);
  EXPECT_EQ(Took(), "-2\r");
  EXPECT_EQ(rotation.value, 1);
  const std::string settings = Reply("settings");
  EXPECT_NE(settings.find("tare-delay=007"), std::string::npos) << settings;
  EXPECT_NE(settings.find("rotation=1"), std::string::npos) << settings;
  EXPECT_NE(settings.find("magnet=1"), std::string::npos) << settings;

  const std::string config = "415100002060206020602060100010001000100011002020202020202020202020202020"
                             "0202020202020202020202020202020L50";
  EXPECT_TRUE(rt->SendLetterCommand('C', config));
  EXPECT_EQ(Took(), "C" + config + "\r");
  EXPECT_EQ(Reply("config"), config);
  ASSERT_TRUE(WaitForState('4'));  // configured: stand-by, encoder, tare, grading
  sim.Clear();

  EXPECT_TRUE(rt->SendLotData(500, "8C01   12345"));
  EXPECT_EQ(Took(), "V8C0100012345\r");
  const auto read = rt->ReadTotals(5000, "2");
  ASSERT_TRUE(read);
  EXPECT_EQ(Took(), "V2\r");
  const std::string totals = Reply("totals");
  EXPECT_EQ(totals.substr(0, totals.find(' ')), "12345");
  EXPECT_EQ(read.value.exitTotals[0], "00012345");
  EXPECT_EQ(read.value.exitTotals[11].size(), 8u);
  EXPECT_EQ(read.value.extraTotals[29].size(), 8u);
  EXPECT_EQ(read.answer.size(), 377u);

  const auto cells = rt->QueryCells('Q', 1500);
  ASSERT_TRUE(cells);
  EXPECT_EQ(Took(), "Q\r");
  for (int k = 0; k < 4; ++k) EXPECT_EQ(cells.value.cells[static_cast<size_t>(k)].size(), 4u);

  rcTestTaraTazza tares;
  ASSERT_TRUE(rt->ReadCupTares("510003", 1000, tares));
  EXPECT_EQ(Took(), "R510003\r");
  EXPECT_EQ(tares.firstCup, "510");
  EXPECT_EQ(tares.tare[rcTestTaraTazza::Index(4, 512)].size(), 4u);
  EXPECT_EQ(tares.tare[rcTestTaraTazza::Index(1, 509)], "");

  EXPECT_TRUE(rt->SendCalibration(1000, "1 999"));
  EXPECT_EQ(Took(), "(10999\r");
  EXPECT_TRUE(rt->SendLetterCommand('I', "CIAO0MONDO"));
  EXPECT_TRUE(rt->SendLetterCommand('U', "000"));
  EXPECT_TRUE(rt->SendLetterCommand('V', "1"));
  EXPECT_EQ(Took(), "ICIAO0MONDO\rU000\rV1\r");
  EXPECT_EQ(Reply("stored U"), "000");

  EXPECT_TRUE(rt->SendLetterCommand('Z', ""));
  EXPECT_EQ(Took(), "Z\r");
  const auto after = rt->ReadStatus(500);
  ASSERT_TRUE(after);
  EXPECT_EQ(after.value.state, "0");
  EXPECT_TRUE(dialogs.Entries().empty());
}

TEST_F(LinkToSim, LostEchoesOnTheRealLine) {
  // The echo of "2" in "-2" is lost: an extra CR and the send counts.
  Reply("drop-echo 2");
  ASSERT_TRUE(rt->ReadRotation(500));
  EXPECT_EQ(Took(), "-2\r");
  // The echo of "-" is lost once: the text goes again from the start.
  Reply("drop-echo 1");
  ASSERT_TRUE(rt->SetRotation(500, 1));
  EXPECT_EQ(Took(), "-\r-1\r");
  EXPECT_TRUE(dialogs.Entries().empty());
}

TEST_F(LinkToSim, JunkSplitAndDelayedAnswers) {
  Reply("junk-before-answer xx");
  ASSERT_TRUE(rt->ReadVersion(500));
  EXPECT_EQ(rt->GetVersion().substr(0, 2), "xx");  // positions count from what arrives

  Reply("split 3 60");
  const auto split = rt->ReadStatus(500);
  ASSERT_TRUE(split);
  EXPECT_EQ(split.value.state, "0");
  EXPECT_EQ(split.value.cupNumber.size(), 3u);

  // An answer later than 432 ms plus one read is missing.
  Reply("delay 1500");
  EXPECT_FALSE(rt->ReadStatus(500));
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  // Its late CR-ended answer is still on the line: the next status takes it
  // as its own, as the unit's line would.
  ASSERT_TRUE(rt->ReadStatus(500));
}

TEST_F(LinkToSim, UnitSwitchedOffGivesNoAnswerWithinTheTimeLimits) {
  Reply("power off");
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(rt->ReadStatus(500));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_GT(took, 1.728 + 0.4);  // the echo wait, then the deadline
  EXPECT_LT(took, 1.728 + 0.00864 + 0.432 + 0.602 + 0.5);
  EXPECT_TRUE(dialogs.Entries().empty());
  Reply("power on");
  const auto on = rt->ReadStatus(500);
  ASSERT_TRUE(on);
  EXPECT_EQ(on.value.state, "0");
}

// The USB adapter pulled out and plugged in again, played by stopping the
// simulator and starting a new one on the same link name: the command
// layer notices the loss, opens the port again after the interval (on a
// clock the test jumps forward) and finds a unit just switched on.
TEST(LinkToSimReplug, TheUnitIsFoundAgainAfterTheAdapterReturns) {
  char tmpl[] = "/tmp/pv6replugXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, link = dir + "/ttyPV6";
  const std::vector<std::string> args{"--no-pace", "--step-ms", "50", "--link", link};

  pv6sim::SimProcess first, second;
  ASSERT_TRUE(first.Start(args));
  JumpClock clock;
  ScriptedDialogs dialogs;
  std::vector<PortEvent> events;
  {
    cRT61 rt(clock);
    rt.OnPortEvent = [&events](const PortEvent& e) { events.push_back(e); };
    rt.Create(1, 19200, link);
    ASSERT_TRUE(rt.Open());
    // Configured, the unit leaves its power-on state.
    ASSERT_TRUE(rt.SendLetterCommand('C', "4151000020602060206020601000100010001000110020202020202020202020202020"
                                          "20202020202020202020202020202020L50"));
    bool configured = false;
    for (int i = 0; i < 100 && !configured; ++i)
      if (const auto s = rt.ReadStatus(500)) configured = s.value.state != "0";
    ASSERT_TRUE(configured);

    first.Stop();  // pulled out
    EXPECT_FALSE(rt.ReadStatus(500));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, PortEvent::Kind::Lost);
    EXPECT_EQ(events[0].device, link);
    EXPECT_TRUE(events[0].fault.Any());
    EXPECT_TRUE(rt.PortProblem().Any());

    ASSERT_TRUE(second.Start(args));  // plugged in again, same name
    clock.Jump(cRT61::kReopenInterval);
    const auto status = rt.ReadStatus(500);
    ASSERT_TRUE(status);
    EXPECT_EQ(status.value.state, "0");  // as after a power-on
    EXPECT_EQ(second.Received(), "A\r");
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(events.back(), (PortEvent{PortEvent::Kind::Reopened, 1, link, {}}));
    EXPECT_FALSE(rt.PortProblem().Any());
    EXPECT_TRUE(dialogs.Entries().empty());
  }
  second.Stop();
  rmdir(dir.c_str());
}
