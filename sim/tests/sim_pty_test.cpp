// The simulator executable driven over its pty, as the supervisor drives it.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <thread>
#include <string>
#include <vector>

#include "pty_peer.h"

namespace pv6sim::testing {
namespace {

std::string Zeros(size_t n) { return std::string(n, '0'); }

// Class totals 1..12 of a totals answer (the text after the echo "V2").
std::vector<long long> ClassTotals(const std::string& answer) {
  std::vector<long long> totals;
  for (size_t k = 0; k < 12; ++k) totals.push_back(std::stoll(answer.substr(8 * k, 8)));
  return totals;
}

long long Field(const std::string& answer, size_t from, size_t count) {
  long long sum = 0;
  for (size_t k = 0; k < count; ++k) sum += std::stoll(answer.substr(from + 8 * k, 8));
  return sum;
}

using SimLine = SimTest;

TEST_F(SimLine, AnswersEachCommandWithItsEchoAndExactAnswer) {
  const std::string hashes16(16, '#');
  const struct {
    std::string sent;
    std::string back;  // echo then answer; '#' any digit
  } script[] = {
      {"XYZ\r", "XYZ"},  // unknown command: echo only, CR never echoed
      {"A\r", "A0000000000\r"},
      {">0\r", ">0PV7 3.12\r"},
      {">1\r", ">111\r"},
      {"-2\r", "-20\r"},
      {"-1\r", "-11\r"},
      {"-2\r", "-21\r"},
      {"-0\r", "-00\r"},
      {"-3007\r", "-3007\r"},  // echo mode 1: a lone CR as the answer
      {"-41\r", "-41\r"},
      {"Q\r", "Q0012-0051234-999\r"},  // fixed readings, see below
      {"R\r", "R" + hashes16 + "\r"},
      {"R005003\r", "R005003" + hashes16 + hashes16 + hashes16 + "\r"},
      {"V2\r", "V2" + Zeros(376) + "\r"},
      {"V8C0300012345\r", "V8C0300012345"},
      {"V2\r", "V2" + Zeros(16) + "00012345" + Zeros(104) + "00012345" + Zeros(240) + "\r"},
      {"V1\r", "V1"},
      {"V2\r", "V2" + Zeros(376) + "\r"},
      {"Iabc0def\r", "Iabc0def"},
      {"U105\r", "U105"},
      {"(10001010\r", "(10001010"},
      {"A1\r", "A1"},  // a status query takes no parameter
      {"Z\r", "Z"},
      {"A\r", "A0000000000\r"},
  };
  ASSERT_EQ(sim.Control("cells 12 -5 1234 -999"), "OK");
  for (const auto& step : script) {
    EXPECT_TRUE(Fits(step.back, peer.Exchange(step.sent, step.back.size())))
        << "sent " << SimProcess::Unescape(step.sent);
  }
  EXPECT_EQ(sim.Control("settings"), "OK rotation=0 tare-delay=007 magnet=1");
  EXPECT_EQ(sim.Control("stored I"), "OK abc0def");
  EXPECT_EQ(sim.Control("stored U"), "OK 105");
  EXPECT_EQ(sim.Control("stored ("), "OK 10001010");
}

TEST_F(SimLine, CupTaresAreTheSameWhicheverWayAsked) {
  const std::string one = peer.Exchange("R\r", 18);  // before any cup moved: cup 1
  const std::string table = peer.Exchange("R001002\r", 7 + 32 + 1);
  ASSERT_EQ(one.size(), 18u);
  ASSERT_EQ(table.size(), 40u);
  EXPECT_EQ(table.substr(7, 16), one.substr(1, 16));
  EXPECT_NE(table.substr(7, 16), table.substr(23, 16)) << "two cups, two sets of tares";
}

class SlowStartup : public SimTest {
 protected:
  std::vector<std::string> Args() const override {
    return {"--no-pace", "--step-ms", "150", "--seed", "7"};
  }
};

TEST_F(SlowStartup, ConfigurationLeadsThroughEveryStateToGrading) {
  std::string seen;
  // Polls the state for ms, or until it reaches until (a loaded machine
  // may run the unit's steps late: the states are waited for, not timed).
  const auto poll = [&](int ms, char until) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end && (seen.empty() || seen.back() != until)) {
      const std::string got = peer.Exchange("A\r", 12, 0);
      ASSERT_TRUE(Fits("A#00###0###\r", got)) << got;
      if (seen.empty() || seen.back() != got[1]) seen += got[1];
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  poll(350, 0);
  EXPECT_EQ(seen, "0") << "no configuration, no start";
  EXPECT_TRUE(Fits("C408120" + Zeros(100), peer.Exchange(ConfigCommand(), 107)));
  poll(30000, '4');
  EXPECT_EQ(seen, "01234");
  EXPECT_EQ(sim.Control("config"), "OK 408120" + Zeros(100));
}

TEST_F(SimLine, DownloadedProgramIsReportedAndGradesIntoItsClasses) {
  ASSERT_TRUE(Fits("C408120" + Zeros(100), peer.Exchange(ConfigCommand(), 107)));
  ASSERT_TRUE(WaitForState('4'));
  ASSERT_EQ(sim.Control("rate 999"), "OK");

  const auto frames = ProgramFrames(7);
  for (size_t i = 0; i + 1 < frames.size(); ++i) {
    ASSERT_EQ(peer.Exchange(frames[i] + "\r", frames[i].size(), 0), frames[i]);
  }
  EXPECT_TRUE(Fits("A4009990###\r", peer.Exchange("A\r", 12))) << "H12 missing: no program yet";
  ASSERT_EQ(peer.Exchange(frames.back() + "\r", frames.back().size(), 0), frames.back());
  EXPECT_TRUE(Fits("A4079990###\r", peer.Exchange("A\r", 12)));
  EXPECT_EQ(sim.Control("program"),
            "OK 07 limits 100 150 200 250 300 350 400 450 500 550 600 650 700 exits 01130000 "
            "02140000 03150000 04160000 05170000 06180000 07190000 08200000 09210000 10220000 "
            "11230000 12240000 packing 1000500 1000500 1000500 1000500 1000500 1000500 1000500 "
            "1000500 1000500 1000500 1000500 1000500");

  // The totals read until the chain has graded into most classes, then
  // again until they have grown: waited for, so a unit run late on a loaded
  // machine is not taken for one that does not grade.
  const auto graded = [](const std::string& reply) {
    int filled = 0;
    for (const long long total : ClassTotals(reply)) filled += total > 0;
    return filled;
  };
  const auto total = [](const std::string& reply) {
    const auto totals = ClassTotals(reply);
    return std::accumulate(totals.begin(), totals.end(), 0LL);
  };
  const auto readUntil = [&](const std::function<bool(const std::string&)>& done) {
    std::string reply;
    for (int i = 0; i < 3000; ++i) {
      reply = peer.Exchange("V2\r", 379).substr(2);
      if (!Fits(std::string(376, '#') + "\r", reply) || done(reply)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return reply;
  };
  const std::string first = readUntil([&](const std::string& r) { return graded(r) >= 6; });
  const std::string second = readUntil([&](const std::string& r) { return total(r) > total(first); });
  ASSERT_TRUE(Fits(std::string(376, '#') + "\r", first));
  ASSERT_TRUE(Fits(std::string(376, '#') + "\r", second));
  const auto a = ClassTotals(first);
  const auto b = ClassTotals(second);
  int filled = 0;
  for (size_t k = 0; k < 12; ++k) {
    EXPECT_LE(a[k], b[k]) << "class " << k + 1;
    filled += b[k] > 0;
  }
  EXPECT_GE(filled, 6) << "pieces spread over the program's classes";
  const long long sum = std::accumulate(b.begin(), b.end(), 0LL);
  EXPECT_GT(sum, std::accumulate(a.begin(), a.end(), 0LL));
  EXPECT_EQ(Field(second, 128, 1), sum) << "characters 129-136: the sum of the classes";
  EXPECT_EQ(Field(second, 136, 30), sum) << "every graded piece left through an exit";
  EXPECT_GE(Field(second, 96, 4), sum) << "line totals count every piece weighed";

  // Lot handling on a stopped chain, so that nothing moves meanwhile.
  ASSERT_EQ(sim.Control("rate 0"), "OK");
  EXPECT_EQ(peer.Exchange("V1\r", 2), "V1");
  EXPECT_EQ(peer.Exchange("V2\r", 379), "V2" + Zeros(376) + "\r");
  EXPECT_EQ(peer.Exchange("V8C1200054321\r", 13), "V8C1200054321");
  EXPECT_EQ(sim.Control("totals"), "OK 0 0 0 0 0 0 0 0 0 0 0 54321");
  EXPECT_EQ(peer.Exchange("Z\r", 1), "Z");
  EXPECT_EQ(peer.Exchange("A\r", 12), "A0000000000\r") << "reset: just switched on, no program";
  EXPECT_EQ(sim.Control("totals"), "OK 0 0 0 0 0 0 0 0 0 0 0 54321") << "reset keeps the totals";
}

class PacedLine : public SimTest {
 protected:
  std::vector<std::string> Args() const override { return {"--seed", "7"}; }
};

TEST_F(PacedLine, BytesTakeTheirTimeOnTheWire) {
  // One byte in, one byte back: at least one byte time (0.52 ms) each way.
  const auto start = Clock::now();
  ASSERT_TRUE(peer.Write("A"));
  ASSERT_EQ(peer.Read(1), "A");
  EXPECT_GE(Clock::now() - start, std::chrono::microseconds(500));
  ASSERT_EQ(peer.Exchange("\r", 11), "0000000000\r");

  // 379 bytes of totals at 19200 baud take about 200 ms.
  const auto before = Clock::now();
  ASSERT_TRUE(peer.Write("V2\r"));
  const std::string got = peer.Read(379, 3000);
  EXPECT_EQ(got.size(), 379u);
  EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(150));
}

}  // namespace
}  // namespace pv6sim::testing
