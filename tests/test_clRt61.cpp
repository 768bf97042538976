// The command layer on an in-memory line and a virtual clock: echo checks,
// retries, answer collection and the cutting of answers into records; the
// failures told to the operator as the engine tells them.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "CommandReport.h"
#include "FakeLine.h"
#include "clRt61.h"

using namespace std::chrono_literals;
using Kind = ScriptedDialogs::Kind;

namespace {

struct Rig {
  VirtualClock clock;
  FakeLine line{clock};
  ScriptedUnit unit{line};
  ScriptedDialogs dialogs;
  cRT61 rt{line, clock};

  // The outcome told as an operator's command tells it; true when done.
  bool Told(const cLinkResult& result) { return ReportCommand(dialogs, result); }
  std::vector<std::string> Errors() const { return dialogs.Texts(Kind::Error); }
  // A failure message is always preceded by a beep.
  bool BeepBefore(const std::string& error) const {
    const auto& e = dialogs.Entries();
    for (size_t i = 1; i < e.size(); ++i)
      if (e[i].kind == Kind::Error && e[i].text == error) return e[i - 1].kind == Kind::Beep;
    return false;
  }
};

}  // namespace

TEST(SendCommand, FirstEchoNeverComesGivesFiveAttemptsThenFailure) {
  Rig r;
  r.unit.dropEchoIf = [](char c) { return c == '-'; };
  r.unit.answers["-2"] = "1\r";
  EXPECT_FALSE(r.Told(r.rt.ReadRotation(500)));
  // Each attempt: "-", its echo never comes, a lone CR; five times, nothing more.
  EXPECT_EQ(r.line.written, "-\r-\r-\r-\r-\r");
  ASSERT_EQ(r.Errors().size(), 1u);
  EXPECT_EQ(r.Errors()[0], "Il comando di controllo rotazione non è stato trasmesso correttamente");
  EXPECT_TRUE(r.BeepBefore(r.Errors()[0]));
  // Five echo waits of 1.728 s.
  EXPECT_NEAR(r.clock.SecondsSinceStart(), 5 * 1.728, 0.05);
}

TEST(SendCommand, LastEchoMissingCountsAsSentAfterAnExtraCR) {
  Rig r;
  r.unit.dropEchoIf = [](char c) { return c == '2'; };
  r.unit.answers["-2"] = "0\r";
  const auto rotation = r.rt.ReadRotation(500);
  EXPECT_TRUE(r.Told(rotation));
  EXPECT_EQ(r.line.written, "-2\r");  // the extra CR takes the place of the text's own
  EXPECT_EQ(rotation.value, 0);
  EXPECT_TRUE(r.Errors().empty());
}

TEST(SendCommand, EchoLostOnceIsRepeatedFromTheStart) {
  Rig r;
  r.unit.dropEchoAt = {0};  // only the very first '-' goes unanswered
  r.unit.answers["-1"] = "1\r";
  const auto rotation = r.rt.SetRotation(500, 1);
  EXPECT_TRUE(rotation);
  EXPECT_EQ(r.line.written, "-\r-1\r");
  EXPECT_EQ(rotation.value, 1);
}

TEST(SendCommand, ForeignBytesDuringTheEchoWaitAreDropped) {
  Rig r;
  r.unit.dropEchoIf = [](char c) { return c == '>'; };
  r.line.onByte = nullptr;  // drive the line by hand
  r.line.Feed("xyz>", 1ms);
  r.line.Feed("0", 1ms);
  r.line.Feed("V3.1\r", 20ms);
  EXPECT_TRUE(r.rt.ReadVersion(500));
  EXPECT_EQ(r.line.written, ">0\r");
  EXPECT_EQ(r.rt.GetVersion(), "V3.1");
}

TEST(SendCommand, OneLetterCommandsAndEmptyTextAlwaysCountAsSent) {
  struct Case {
    std::string text;
    int mode;
    std::string written;
  };
  const Case cases[] = {
      {"A\r", 0, "A\r"},            // echo of A lost: extra CR, done
      {"Z\r", 0, "Z\r"},
      {std::string(1, 27), 0, "\x1b\r"},   // lone escape, echo lost: extra CR
      {"-3007\r", 1, "-3007\r\r"},  // echo mode 1, whole echo lost
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    Rig r;
    r.unit.silent = true;
    EXPECT_TRUE(r.rt.SendCommand(c.text, c.mode)) << c.text;
    EXPECT_EQ(r.line.written, c.written) << c.text;
  }
}

// A CR inside the text ends the pass early, as a lost echo does: it must
// use up an attempt like one, or the text is sent again without end (the
// unit flooded with "F01\rF01\r...", the supervisor frozen).
TEST(SendCommand, ACRInsideTheTextEndsAfterFiveAttempts) {
  struct Case {
    std::string text;
    int mode;
    std::string onePass;  // what one pass writes
  };
  const Case cases[] = {
      {"F01\r0100\r", 0, "F01\r"},
      {";\r40117\r", 0, ";\r"},
      {"\r\r\r", 0, "\r"},
      // Echo mode 1, and the line brings back exactly the whole text each
      // time: the echo check is satisfied at the inner CR.
      {";\r40117\r", 1, ";\r"},
  };
  for (const auto& c : cases) {
    Rig r;
    r.line.onByte = [&](char b) {
      if (c.mode == 1 && b == '\r') r.line.Feed(c.text);
      if (c.mode == 0 && b != '\r') r.line.Feed(std::string(1, b));
    };
    EXPECT_FALSE(r.rt.SendCommand(c.text, c.mode)) << c.text;
    std::string five;
    for (int i = 0; i < 5; ++i) five += c.onePass;
    EXPECT_EQ(r.line.written, five) << c.text;
    EXPECT_LT(r.clock.SecondsSinceStart(), 5 * 2.0) << c.text;
  }
  // Through a letter command the operator is told, once.
  Rig r;
  EXPECT_FALSE(r.Told(r.rt.SendLetterCommand('F', "01\r0100")));
  EXPECT_EQ(r.line.written, "F01\rF01\rF01\rF01\rF01\r");
  EXPECT_EQ(r.Errors(), std::vector<std::string>{"Il comando F non è andato a buon fine"});
}

TEST(SendCommand, EchoModeOneNeedsTheWholeTextBack) {
  Rig r;  // the unit echoes -3007 and answers a lone CR
  EXPECT_TRUE(r.rt.SendCommand("-3007\r", 1));
  EXPECT_EQ(r.line.written, "-3007\r");
  EXPECT_LT(r.clock.SecondsSinceStart(), 0.05);
}

TEST(SetTareDelayAndMagnetType, TextsSent) {
  struct Case {
    int delay;
    std::string sent;
  };
  for (const auto& c : std::vector<Case>{{300, "-3000\r"}, {7, "-3007\r"}, {255, "-3255\r"},
                                         {0, "-3000\r"}, {256, "-3000\r"}, {-4, "-3000\r"}}) {
    Rig r;
    EXPECT_TRUE(r.rt.SetTareDelay(500, c.delay));
    EXPECT_EQ(r.line.written, c.sent) << c.delay;
  }
  for (const auto& [type, sent] : std::vector<std::pair<int, std::string>>{
           {1, "-41\r"}, {0, "-40\r"}, {2, "-40\r"}}) {
    Rig r;
    EXPECT_TRUE(r.rt.SetMagnetType(500, type));
    EXPECT_EQ(r.line.written, sent);
  }
}

TEST(AnswerCollection, PiecesAreJoinedUntilTheCR) {
  Rig r;
  r.line.onByte = [&](char c) {
    if (c == 'A') {
      r.line.Feed("A");
      r.line.Feed("407", 5ms);
      r.line.Feed("125", 30ms);  // long silences between the pieces
      r.line.Feed("0042\r", 40ms);
    }
  };
  const auto status = r.rt.ReadStatus(500);
  EXPECT_TRUE(status);
  const auto s = status.value;
  EXPECT_EQ(s.state, "4");
  EXPECT_EQ(s.program, "07");
  EXPECT_EQ(s.rate, "125");
  EXPECT_EQ(s.auxChar, "0");
  EXPECT_EQ(s.cupNumber, "042");
}

TEST(AnswerCollection, CRAfterTheDeadlineCountsAsMissing) {
  Rig r;
  r.line.onByte = [&](char c) {
    if (c == 'V') r.line.Feed("V");
    if (c == '2') {
      r.line.Feed("2");
      r.line.Feed("00000001", 10ms);
      r.line.Feed("\r", 5s);  // long after 432 ms and one more read
    }
  };
  const auto totals = r.rt.ReadTotals(500, "2");
  EXPECT_FALSE(r.Told(totals));
  EXPECT_EQ(r.Errors(), std::vector<std::string>{"Il comando V non ha ricevuto una risposta corretta"});
  EXPECT_TRUE(totals.value.exitTotals[0].empty());  // a failed query writes nothing
  // Deadline 432 ms, plus at most one 601 ms read.
  EXPECT_LT(r.clock.SecondsSinceStart(), 0.432 + 0.62);
}

TEST(ReadStatus, SilentUnitTakesTheEchoWaitPauseAndOneRead) {
  Rig r;
  r.unit.silent = true;
  EXPECT_FALSE(r.Told(r.rt.ReadStatus(500)));
  EXPECT_TRUE(r.dialogs.Entries().empty());  // no box: panel 3 tells the operator
  EXPECT_NEAR(r.clock.SecondsSinceStart(), 1.728 + 0.00864 + 0.601, 0.01);
}

TEST(ReadStatus, ShortOrOddAnswersFillWhatTheyHave) {
  struct Case {
    std::string answer;
    rcStateMachine expect;
  };
  const Case cases[] = {
      {"40712501234\r", {"4", "", "07", "125", "0", "123"}},
      {"0\r", {"0", "", "", "", "", ""}},
      {"1005\r", {"1", "", "00", "5", "", ""}},
      {"\r", {"", "", "", "", "", ""}},
      {"X0712501234999\r", {"X", "", "07", "125", "0", "123"}},
  };
  for (const auto& c : cases) {
    Rig r;
    r.unit.answers["A"] = c.answer;
    const auto status = r.rt.ReadStatus(500);
    ASSERT_TRUE(status) << c.answer;
    const auto s = status.value;
    EXPECT_EQ(s.state, c.expect.state) << c.answer;
    EXPECT_EQ(s.program, c.expect.program) << c.answer;
    EXPECT_EQ(s.rate, c.expect.rate) << c.answer;
    EXPECT_EQ(s.auxChar, c.expect.auxChar) << c.answer;
    EXPECT_EQ(s.cupNumber, c.expect.cupNumber) << c.answer;
  }
}

TEST(ReadTotals, CutsTheThreeTables) {
  Rig r;
  std::string body;
  for (int k = 1; k <= 12; ++k) body += std::string(7, '0') + char('a' + k - 1);
  for (int k = 1; k <= 4; ++k) body += std::string(7, '1') + char('A' + k - 1);
  body += "99999999";  // not stored
  for (int k = 1; k <= 30; ++k) body += "2" + std::string(5, '0') + (k < 10 ? "0" : "") + std::to_string(k);
  ASSERT_EQ(body.size(), 376u);
  r.unit.answers["V2"] = body + "\r";
  const auto totals = r.rt.ReadTotals(5000, "2");
  ASSERT_TRUE(totals);
  EXPECT_EQ(r.line.written, "V2\r");
  const auto t = totals.value;
  EXPECT_EQ(t.state, "0");
  EXPECT_EQ(t.exitTotals[0], "0000000a");
  EXPECT_EQ(t.exitTotals[11], "0000000l");
  EXPECT_TRUE(t.exitTotals[12].empty());
  EXPECT_EQ(t.groupTotals[0], "1111111A");
  EXPECT_EQ(t.groupTotals[3], "1111111D");
  EXPECT_EQ(t.extraTotals[0], "20000001");
  EXPECT_EQ(t.extraTotals[29], "20000030");

  Rig shortRig;  // only three totals: the rest stays empty
  shortRig.unit.answers["V2"] = "000000010000000200000003\r";
  const auto shortTotals = shortRig.rt.ReadTotals(5000, "2");
  ASSERT_TRUE(shortTotals);
  const auto s = shortTotals.value;
  EXPECT_EQ(s.exitTotals[2], "00000003");
  EXPECT_EQ(s.exitTotals[3], "");
  EXPECT_EQ(s.extraTotals[29], "");
}

TEST(QueryCells, LetterFirstThenFourReadings) {
  Rig r;
  r.unit.answers["Q"] = "0101020203030404\r";  // after the unit's echo of Q
  const auto cells = r.rt.QueryCells('Q', 1500);
  ASSERT_TRUE(cells);
  EXPECT_EQ(r.line.writes, std::vector<std::string>{"Q\r"});  // one write, no echo check
  const auto c = cells.value;
  EXPECT_EQ(c.cells[0], "0101");
  EXPECT_EQ(c.cells[3], "0404");
  EXPECT_EQ(c.cells[4], "");
}

TEST(QueryCells, AnswerWithoutTheLetterIsMissing) {
  Rig r;
  r.unit.dropEchoIf = [](char c) { return c == 'Q'; };
  r.unit.answers["Q"] = "0101020203030404\r";
  EXPECT_FALSE(r.Told(r.rt.QueryCells('Q', 1500)));
  EXPECT_EQ(r.Errors(), std::vector<std::string>{"Il comando Q non ha ricevuto una risposta corretta"});
}

TEST(ReadCupTares, TablePositionsAndLimits) {
  Rig r;
  // Cups 511 and 512 and one beyond the table.
  std::string data;
  for (int j = 0; j < 3; ++j)
    for (int k = 1; k <= 4; ++k) data += std::to_string(j) + std::to_string(k) + "00";
  r.unit.answers["R511003"] = data + "\r";
  rcTestTaraTazza t;
  ASSERT_TRUE(r.rt.ReadCupTares("511003", 1000, t));
  EXPECT_EQ(r.line.writes, std::vector<std::string>{"R511003\r"});
  EXPECT_EQ(t.firstCup, "511");
  EXPECT_EQ(t.tare[rcTestTaraTazza::Index(1, 511)], "0100");
  EXPECT_EQ(t.tare[rcTestTaraTazza::Index(4, 511)], "0400");
  EXPECT_EQ(t.tare[rcTestTaraTazza::Index(2, 512)], "1200");
  EXPECT_EQ(t.tare[rcTestTaraTazza::Index(1, 1)], "");
}

TEST(VersionAndBoardType, TextsAndDecoding) {
  Rig r;
  r.unit.answers[">0"] = "PV7 3.12\r";
  EXPECT_FALSE(r.rt.HasVersion());
  EXPECT_EQ(r.rt.GetVersion(), "");
  ASSERT_TRUE(r.rt.ReadVersion(500));
  EXPECT_TRUE(r.rt.HasVersion());
  EXPECT_EQ(r.rt.GetVersion(), "PV7 3.12");

  struct Case {
    std::string answer;
    int type;
  };
  const Case cases[] = {{"0\r", 0},   {"00\r", 0}, {"10\r", 1}, {"11\r", 2},
                        {"12\r", 3},  {"13\r", 4}, {"\r", 0},   {"1\r", -1},
                        {"1x\r", -1}, {"/9\r", 0},  {"\xff\r", -1},
                        {"\x80" "1\r", 2}};
  for (const auto& c : cases) {
    Rig b;
    b.unit.answers[">1"] = c.answer;
    const auto board = b.rt.ReadBoardType(500);
    ASSERT_TRUE(board);
    EXPECT_EQ(board.value, c.type) << c.answer;
  }
}

TEST(Failures, EachOperationReportsItsOwnMessage) {
  struct Case {
    const char* name;
    std::function<cLinkResult(cRT61&)> call;
    std::vector<std::string> errors;
  };
  rcTestTaraTazza tares;
  const std::vector<Case> cases = {
      {"status", [](cRT61& rt) { return rt.ReadStatus(500); }, {}},
      {"version", [](cRT61& rt) { return rt.ReadVersion(500); },
       {"Il comando di versione non ha ricevuto una risposta corretta"}},
      {"type", [](cRT61& rt) { return rt.ReadBoardType(500); },
       {"Il comando di type non ha ricevuto una risposta corretta"}},
      {"rotation", [](cRT61& rt) { return rt.ReadRotation(500); },
       {"Il comando di rotazione non ha ricevuto una risposta corretta"}},
      {"set rotation", [](cRT61& rt) { return rt.SetRotation(500, 0); },
       {"Il comando di Set rotazione non ha ricevuto una risposta corretta"}},
      {"totals", [](cRT61& rt) { return rt.ReadTotals(5000, "2"); },
       {"Il comando V non ha ricevuto una risposta corretta"}},
      {"cells", [](cRT61& rt) { return rt.QueryCells('Q', 1500); },
       {"Il comando Q non ha ricevuto una risposta corretta"}},
      {"tares", [&tares](cRT61& rt) { return rt.ReadCupTares("001010", 1000, tares); },
       {"Il comando R non ha ricevuto una risposta corretta"}},
  };
  // The unit echoes but never answers.
  for (const auto& c : cases) {
    Rig r;
    EXPECT_FALSE(r.Told(c.call(r.rt))) << c.name;
    EXPECT_EQ(r.Errors(), c.errors) << c.name;
    for (const auto& e : c.errors) EXPECT_TRUE(r.BeepBefore(e)) << c.name;
  }
}

TEST(Failures, SendFailuresOfLetterCommands) {
  struct Case {
    const char* name;
    std::function<cLinkResult(cRT61&)> call;
    std::string sentOnce;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"C", [](cRT61& rt) { return rt.SendLetterCommand('C', "4150100"); }, "C\r",
       "Il comando C non è andato a buon fine"},
      {"lot", [](cRT61& rt) { return rt.SendLotData(500, "8C01   12345"); }, "V\r",
       "Il comando V non è stato trasmesso correttamente"},
      {"calibration", [](cRT61& rt) { return rt.SendCalibration(1000, "1 1000"); }, "(\r",
       "Il comando ( non è stato trasmesso correttamente"},
      {"totals", [](cRT61& rt) { return rt.ReadTotals(5000, "2"); }, "V\r",
       "Il comando V non è stato trasmesso correttamente"},
      {"set rotation", [](cRT61& rt) { return rt.SetRotation(500, 1); }, "-\r",
       "Il comando di Set rotazione non è stato trasmesso correttamente"},
  };
  for (const auto& c : cases) {
    Rig r;
    r.unit.silent = true;
    EXPECT_FALSE(r.Told(c.call(r.rt))) << c.name;
    std::string five;
    for (int i = 0; i < 5; ++i) five += c.sentOnce;
    EXPECT_EQ(r.line.written, five) << c.name;
    EXPECT_EQ(r.Errors(), std::vector<std::string>{c.error}) << c.name;
  }
  // Version and board-type queries fail their send silently.
  Rig v;
  v.unit.silent = true;
  EXPECT_FALSE(v.Told(v.rt.ReadVersion(500)));
  EXPECT_FALSE(v.Told(v.rt.ReadBoardType(500)));
  EXPECT_TRUE(v.dialogs.Entries().empty());
}

TEST(SendLotData, SpacesTravelAsZeros) {
  Rig r;
  EXPECT_TRUE(r.rt.SendLotData(500, "8C01   12345"));
  EXPECT_EQ(r.line.written, "V8C0100012345\r");
  EXPECT_EQ(r.unit.lines, std::vector<std::string>{"V8C0100012345"});
}

TEST(QueryCells, FailedWriteIsReported) {
  Rig r;
  r.line.failWrites = true;
  rcTestTaraTazza tares;
  EXPECT_FALSE(r.Told(r.rt.QueryCells('Q', 1500)));
  EXPECT_FALSE(r.Told(r.rt.ReadCupTares("001001", 1000, tares)));
  EXPECT_EQ(r.Errors(), (std::vector<std::string>{"Il comando Q non è andato a buon fine",
                                                  "Il comando tara tazza non è andato a buon fine"}));
}

// A port's troubles as the log and the state band word them: the link
// says what happened, the engine says it in words.
TEST(PortWords, EachFaultAndEventInTheOperatorsWords) {
  using K = PortFault::Kind;
  const struct {
    PortFault fault;
    const char* text;
  } faults[] = {
      {{K::None, 0, 0}, ""},
      {{K::NotEnabled, 0, 0}, "porta non abilitata"},
      {{K::NoSuchPort, 0, 0}, "porta inesistente"},
      {{K::InUse, 0, 0}, "porta già in uso da un altro programma"},
      {{K::SpeedUnavailable, 0, 12345}, "velocità di 12345 baud non disponibile"},
      {{K::HungUp, 0, 0}, "linea interrotta (hang-up)"},
      {{K::System, ENOENT, 0}, std::strerror(ENOENT)},
  };
  for (const auto& f : faults) {
    EXPECT_EQ(PortFaultText(f.fault), f.text);
    EXPECT_EQ(PortProblemText("/dev/ttyUSB0", f.fault), f.fault.Any() ? std::string("/dev/ttyUSB0: ") + f.text : "");
  }
  EXPECT_EQ(PortEventText({PortEvent::Kind::Lost, 1, "/dev/ttyUSB0", {K::System, EIO, 0}}),
            std::string("Porta COM1 (/dev/ttyUSB0) persa: ") + std::strerror(EIO));
  EXPECT_EQ(PortEventText({PortEvent::Kind::Lost, 2, "/dev/pts/4", {K::HungUp, 0, 0}}),
            "Porta COM2 (/dev/pts/4) persa: linea interrotta (hang-up)");
  EXPECT_EQ(PortEventText({PortEvent::Kind::Reopened, 1, "/dev/ttyUSB0", {}}),
            "Porta COM1 (/dev/ttyUSB0) di nuovo aperta");
}

// A stop while the unit is silent: the transaction in progress ends at its
// next look at the flag, says Cancelled (which is nobody's failure to
// tell), and writes nothing more: no CR, no second attempt.
TEST(SendCommand, AStopCutsTheTransactionShortAndWritesNothingMore) {
  struct Case {
    const char* name;
    std::function<cLinkResult(cRT61&)> call;
    bool echoes;       // the unit echoes (and never answers)
    char stopAt;       // the byte written with which the stop comes
    LinkOutcome step;  // how far the command got
    const char* written;
  };
  const Case cases[] = {
      {"letter command waiting for its echo", [](cRT61& rt) { return rt.SendLetterCommand('V', "1"); }, false, 'V',
       LinkOutcome::NotSent, "V"},
      {"status waiting for its echo", [](cRT61& rt) { return rt.ReadStatus(500); }, false, 'A',
       LinkOutcome::NotSent, "A"},
      {"status waiting for its answer", [](cRT61& rt) { return rt.ReadStatus(500); }, true, '\r',
       LinkOutcome::NoAnswer, "A\r"},
  };
  for (const Case& c : cases) {
    Rig r;
    std::atomic<bool> stop{false};
    r.rt.StopWith(&stop);
    r.unit.silent = !c.echoes;
    r.unit.answers.clear();
    auto unit = r.line.onByte;
    r.line.onByte = [&](char ch) {
      if (ch == c.stopAt) stop = true;
      unit(ch);
    };
    const double before = r.clock.SecondsSinceStart();
    const cLinkResult result = c.call(r.rt);
    EXPECT_EQ(result.outcome, LinkOutcome::Cancelled) << c.name;
    EXPECT_EQ(result.step, c.step) << c.name;
    EXPECT_EQ(r.line.written, c.written) << c.name;
    EXPECT_LT(r.clock.SecondsSinceStart() - before, 0.1) << c.name;  // virtual time: no wait sat out
    EXPECT_EQ(CommandFailureText(result), "") << c.name;

    // Once stopping, nothing goes to the unit at all.
    r.line.written.clear();
    EXPECT_EQ(c.call(r.rt).outcome, LinkOutcome::Cancelled) << c.name;
    EXPECT_EQ(r.line.written, "") << c.name;
  }
}
