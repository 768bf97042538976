// The engine as a remote client or a service window uses it: with no
// dialogs at all, through the line's lease, and stopped in the middle of a
// wait of the unit. The unit is scripted on an in-memory line.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <memory>

#include "Engine.h"
#include "EngineHost.h"
#include "FakeLine.h"
#include "Latin1.h"
#include "RunUntil.h"
#include "TempDir.h"

namespace {

// Facts counted, nothing shown.
struct CountingEvents : cEngineEvents {
  int linkClosed = 0, silent = 0, answered = 0;
  void LinkClosed() override { ++linkClosed; }
  void UnitSilent(const std::string&) override { ++silent; }
  void StatusAnswered(const rcStateMachine&) override { ++answered; }
  void BoardIdentified(const std::string&, std::optional<int>) override {}
  void EncoderDirection(int) override {}
  void ProgramInWork(int, const std::string&) override {}
  void ProgramClasses(const rcProgramma&, int) override {}
  void ProgramCleared() override {}
  void DownloadStep(const DownloadFacts&) override {}
  void DownloadInterrupted() override {}
  void TotalsRead(const cTotals&, bool, int) override {}
  void ProductionAndCost(const cTotals&, bool) override {}
  void LotReloaded(int, const rcBolla&) override {}
  void ReloadFailed(int, const std::string&) override {}
  void RunStateChanged(const RunState&) override {}
  void ServiceRecord(const ServiceRecordFacts& f) override { records.push_back(f); }
  std::vector<ServiceRecordFacts> records;
};

// One scripted unit on an in-memory line; the engine's link is made on it.
struct Unit {
  VirtualClock clock;
  FakeLine line{clock};
  ScriptedUnit unit{line};
  Unit() {
    unit.answers["A"] = "10100000001\r";  // stand-by, program 01
    std::string totals(12 * 8, '0');
    totals += '\r';
    unit.answers["V2"] = totals;
    unit.answers[">0"] = "PV7 3.12\r";
    unit.answers[">1"] = "11\r";
    unit.answers["-2"] = "0\r";
  }
  cEngine::LinkFactory Factory() {
    return [this](int) { return std::make_unique<cRT61>(line, clock); };
  }
};

struct EngineRig {
  TempDir dir;
  Unit u;
  CountingEvents events;
  cEventLog log{dir / "pv6.log"};
  cConfiguration config{dir / "pv6.ini", dir / "q52.cfg"};
  std::unique_ptr<cEngine> engine;

  explicit EngineRig(OperatorDialogs* dialogs) {
    config.LoadConfiguration();
    engine = std::make_unique<cEngine>(events, dialogs, log, config, dir.path, u.Factory());
    engine->Start();
    engine->State().UnitOn = true;
  }
  int Count(char c) const { return static_cast<int>(std::count(u.line.written.begin(), u.line.written.end(), c)); }
};

}  // namespace

// A command the unit refuses, asked the way a remote client asks: the
// outcome comes back, nothing is shown (there is nothing to show it), and
// the operator-style call words it in the log in place of a box.
TEST(EngineWithoutDialogs, ARefusedCommandReturnsItsOutcomeAndShowsNothing) {
  struct Case {
    const char* name;
    std::function<void(ScriptedUnit&)> unit;
    std::function<cLinkResult(cEngine&)> call;
    LinkOutcome outcome;
    const char* logged;  // what the operator-style call leaves in the log, or ""
    std::function<bool(cEngine&)> toldCall;
  };
  const Case cases[] = {
      {"zeroing without echo", [](ScriptedUnit& u) { u.dropEchoIf = [](char c) { return c == 'V'; }; },
       [](cEngine& e) { return e.SendZeroing(); }, LinkOutcome::NotSent, "Il comando V non è andato a buon fine",
       [](cEngine& e) { return e.ZeroTotals(); }},
      {"totals never answered", [](ScriptedUnit& u) { u.answers.erase("V2"); },
       [](cEngine& e) { return e.ReadTotals(); }, LinkOutcome::NoAnswer,
       "Il comando V non ha ricevuto una risposta corretta", [](cEngine& e) { return e.ReadAndShowTotals(); }},
  };
  for (const Case& c : cases) {
    EngineRig r(nullptr);
    c.unit(r.u.unit);
    const cLinkResult result = c.call(*r.engine);
    EXPECT_EQ(result.outcome, c.outcome) << c.name;
    EXPECT_TRUE(r.dir.Read("pv6.log").empty()) << c.name << ": the outcome alone, no words anywhere";

    EXPECT_FALSE(c.toldCall(*r.engine)) << c.name;
    EXPECT_NE(r.dir.Read("pv6.log").find(Utf8ToLatin1(c.logged)), std::string::npos) << c.name;
  }

  // The typed client on its own has no dialogs to reach: the outcome is
  // all it gives.
  Unit u;
  u.unit.dropEchoIf = [](char c) { return c == 'V'; };
  cRT61 rt(u.line, u.clock);
  const cLinkResult zero = rt.SendLetterCommand('V', "1");
  EXPECT_EQ(zero.outcome, LinkOutcome::NotSent);
  EXPECT_EQ(zero.letter, 'V');
}

// The line's lease: polling stops while a holder has it, each tick takes
// one reading for the holder, a second holder is refused, and polling
// comes back (status first) once it is given back.
TEST(EngineLease, PollingStopsWhileHeldAndComesBackWhenGivenBack) {
  ScriptedDialogs dialogs;
  EngineRig r(&dialogs);
  std::vector<ServiceKind> readings;
  const auto lease = r.engine->TakeLine(ServiceKind::Cells, [&](cRT61&, ServiceKind k) { readings.push_back(k); });
  ASSERT_TRUE(lease.has_value());
  EXPECT_FALSE(r.engine->TakeLine(ServiceKind::Trace, {}).has_value()) << "one holder at a time";

  r.u.line.written.clear();
  for (int i = 0; i < 30; ++i) r.engine->Tick();
  EXPECT_EQ(r.Count('A'), 0) << "no status while the lease is held";
  EXPECT_EQ(readings.size(), 30u);

  // A zeroing meanwhile holds the line for itself: no reading during it,
  // and the lease's readings go on after it.
  r.engine->State().Line.BeginOperator();
  r.engine->Tick();
  EXPECT_EQ(readings.size(), 30u);
  r.engine->State().Line.EndOperator();
  r.engine->Tick();
  EXPECT_EQ(readings.size(), 31u);

  r.engine->GiveBackLine(*lease + 1);  // not the lease held: nothing changes
  r.engine->Tick();
  EXPECT_EQ(readings.size(), 32u);
  r.engine->GiveBackLine(*lease);
  r.engine->Tick();
  EXPECT_EQ(r.Count('A'), 1) << "the status at the first tick after";
  EXPECT_EQ(readings.size(), 32u);
  EXPECT_TRUE(r.engine->TakeLine(ServiceKind::Trace, {}).has_value());

  r.engine->Stop();
  EXPECT_FALSE(r.engine->State().Line.Lease().has_value()) << "a stop gives the line back";
  EXPECT_FALSE(r.engine->TakeLine(ServiceKind::Cells, {}).has_value()) << "nothing is lent once stopped";
}

// A stop that comes while the engine waits for the unit ends the wait at
// once; a zeroing whose first pause was cut short never sends "V1" and is
// no failure to tell.
TEST(EngineWaits, AStopBeforeV1LeavesTheTotalsAndTellsNothing) {
  ScriptedDialogs dialogs;
  EngineRig r(&dialogs);
  r.u.line.written.clear();
  r.engine->InterruptWaits();
  QElapsedTimer held;
  held.start();
  const cLinkResult zero = r.engine->SendZeroing();
  EXPECT_EQ(zero.outcome, LinkOutcome::Cancelled);
  EXPECT_EQ(r.Count('V'), 0);
  EXPECT_FALSE(r.engine->ZeroTotals());
  EXPECT_EQ(r.Count('V'), 0);
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Error).empty());
  EXPECT_TRUE(r.engine->State().Line.Polls()) << "the line is free again";
}

// Through the host, as a service window holds the line: the lease is given
// back by itself when the window goes, and the next holder gets it.
TEST(EngineHostLease, GivenBackWhenTheHolderGoes) {
  TempDir dir;
  Unit u;
  CountingEvents events;
  ScriptedDialogs dialogs;
  cEventLog log(dir / "pv6.log");
  cConfiguration config(dir / "pv6.ini", dir / "q52.cfg");
  config.LoadConfiguration();
  QObject window;
  cEngineHost host(&window, events, dialogs, log, config, dir.path, u.Factory());
  host.Start();
  host.Post(QString(), [](cEngine& e) { e.Start(); });

  auto wait = [](const std::function<bool()>& done) { return RunEventsUntil(done, 10000); };
  auto first = std::make_unique<QObject>();
  std::optional<bool> firstTaken, secondTaken, thirdTaken;
  host.TakeLine(ServiceKind::Cells, first.get(), {}, [&](bool taken) { firstTaken = taken; });
  ASSERT_TRUE(wait([&] { return firstTaken.has_value(); }));
  EXPECT_TRUE(*firstTaken);
  EXPECT_TRUE(host.HoldsLine(first.get()));

  QObject second;
  host.TakeLine(ServiceKind::Trace, &second, {}, [&](bool taken) { secondTaken = taken; });
  ASSERT_TRUE(wait([&] { return secondTaken.has_value(); }));
  EXPECT_FALSE(*secondTaken);

  first.reset();  // the window closes without giving it back
  std::optional<ServiceKind> held = ServiceKind::Cells;
  ASSERT_TRUE(wait([&] {
    host.RunAndWait([&](cEngine& e) { held = e.State().Line.Lease(); });
    return !held.has_value();
  }));
  host.TakeLine(ServiceKind::Trace, &second, {}, [&](bool taken) { thirdTaken = taken; });
  ASSERT_TRUE(wait([&] { return thirdTaken.has_value(); }));
  EXPECT_TRUE(*thirdTaken);
  host.Shutdown();
}

namespace {

// The engine's unit streaming on the in-memory line: the reader gets no
// thread (the test pumps it), the escape is echoed and counted.
struct StreamRig : EngineRig {
  int escapes = 0;
  explicit StreamRig(int factor) : EngineRig(nullptr) {
    engine->Link()->SetStreamThreads(false);
    cConfiguration c = engine->Config();
    c.settings.Xmoltiply = factor;
    engine->SetConfiguration(c);
    auto scripted = u.line.onByte;
    u.line.onByte = [this, scripted](char c) {
      if (c != rt61::kEscape) return scripted(c);
      ++escapes;
      u.line.Feed(std::string(1, c));
    };
  }
  void Pump() {
    while (u.line.Pending() > 0) engine->Link()->PumpStream();
  }
};

}  // namespace

// One streaming mode at a time, for the lease's holder only; its records
// reach the holder one a tick as facts, the weight in grams with a factor;
// giving the lease back stops the stream with the escape and polling
// comes back.
TEST(EngineStreams, OneModeAtATimeForTheHolderAndStoppedWithTheLease) {
  StreamRig r(5);
  using Refusal = cEngine::StreamRefusal;
  EXPECT_EQ(r.engine->StartStream(1, StreamKind::Calibration, "500").refused, Refusal::NotHolder);
  EXPECT_TRUE(r.u.unit.lines.empty()) << "nothing asked of the unit without the lease";

  const auto lease = r.engine->TakeLine(ServiceKind::Calibration, {});
  ASSERT_TRUE(lease);
  EXPECT_EQ(r.engine->StartStream(*lease + 1, StreamKind::Calibration, "500").refused, Refusal::NotHolder);
  const auto started = r.engine->StartStream(*lease, StreamKind::Calibration, "500");
  ASSERT_TRUE(started.Started());
  EXPECT_EQ(r.u.unit.lines.back(), "P500");
  EXPECT_EQ(r.engine->StartStream(*lease, StreamKind::Trace, "1").refused, Refusal::AnotherRunning);
  EXPECT_EQ(r.u.unit.lines.back(), "P500") << "the second mode was not sent";

  r.u.line.Feed("P1000109870100\rP2000209870200\rP3000309870300\r");
  r.Pump();
  r.engine->Tick();
  ASSERT_EQ(r.events.records.size(), 1u) << "one record a tick";
  const ServiceRecordFacts& first = r.events.records[0];
  EXPECT_EQ(first.kind, ServiceKind::Calibration);
  EXPECT_TRUE(first.scaled);
  EXPECT_EQ(first.calibration, (rcCalibrazioneLinee{1, 1, 987, 500})) << "the weight 100 in units of 5 g";
  for (int i = 0; i < 5; ++i) r.engine->Tick();
  ASSERT_EQ(r.events.records.size(), 3u) << "nothing new, nothing told";
  EXPECT_EQ(r.events.records[2].calibration.line, 3);

  r.u.line.written.clear();
  r.engine->GiveBackLine(*lease);
  EXPECT_EQ(r.escapes, 1);
  EXPECT_FALSE(r.engine->State().Line.Stream().has_value());
  EXPECT_FALSE(r.engine->Link()->Streaming().has_value());
  r.engine->Tick();
  EXPECT_EQ(r.Count('A'), 1) << "polling again";
}

// A stream still running when the engine stops gets its escape, also when
// the stop cut every wait short.
TEST(EngineStreams, TheEngineStoppingStopsAStreamStillRunning) {
  StreamRig r(1);
  const auto lease = r.engine->TakeLine(ServiceKind::Trace, {});
  ASSERT_TRUE(lease);
  ASSERT_TRUE(r.engine->StartStream(*lease, StreamKind::Trace, "1050").Started());
  r.engine->InterruptWaits();
  r.engine->Stop();
  EXPECT_EQ(r.escapes, 1);
  EXPECT_FALSE(r.engine->Link()->Streaming().has_value());
}

// Cells that the unit does not give are said once in the log, not at every
// tick; the unit counts as off; the readings come back when it answers,
// a negative cell with its sign in front.
TEST(EngineStreams, AFailedCellReadingIsLoggedOnceAndTheReadingsResume) {
  // No answer at all, an answer with three values, one with letters in a
  // value: each is one log line, no box, and the readings come back with
  // the first good answer.
  const struct {
    const char* name;
    const char* answer;  // "" for none
  } failures[] = {{"no answer", ""}, {"three values", "Q005001200045\r"}, {"letters", "Q00AB012300450067\r"}};
  for (const auto& f : failures) {
    StreamRig r(2);
    if (*f.answer) r.u.unit.answers["Q"] = f.answer;
    const auto lease = r.engine->TakeLine(ServiceKind::Cells, {});
    ASSERT_TRUE(lease) << f.name;
    for (int i = 0; i < 4; ++i) r.engine->Tick();
    EXPECT_TRUE(r.events.records.empty()) << f.name;
    if (!*f.answer) {
      EXPECT_FALSE(r.engine->State().UnitOn) << "a unit that does not answer is shown as off";
    }
    const std::string log = r.dir.Read("pv6.log");
    EXPECT_NE(log.find("Lettura celle"), std::string::npos) << f.name;
    EXPECT_EQ(log.find("Lettura celle"), log.rfind("Lettura celle")) << f.name << ": one line, not one a tick:\n" << log;

    r.u.unit.answers["Q"] = "-050012300450067\r";
    r.engine->Tick();
    ASSERT_EQ(r.events.records.size(), 1u) << f.name;
    EXPECT_EQ(r.events.records[0].cells, (std::array<int, 4>{-100, 246, 90, 134})) << f.name;
    EXPECT_TRUE(r.engine->State().UnitOn) << f.name;
  }
}

// A magnet left on by the magnet test goes off with the engine, also when a
// stop is already coming; one switched off already is not sent again.
TEST(EngineMagnets, AMagnetLeftOnGoesOffWhenTheEngineStops) {
  for (const bool switchedOff : {false, true}) {
    ScriptedDialogs dialogs;
    EngineRig r(&dialogs);
    ASSERT_TRUE(r.engine->SendOperatorCommand('U', "212"));
    if (switchedOff) {
      ASSERT_TRUE(r.engine->SendOperatorCommand('U', "000"));
    }
    r.u.line.written.clear();
    r.engine->InterruptWaits();
    r.engine->Stop();
    EXPECT_EQ(r.u.line.written, switchedOff ? "" : "U000\r") << switchedOff;
  }
}

// A configuration the unit must work with now: taken at once when the unit
// answers and the line is free, "Z" only for a reset; left for the next
// status answer when the unit is off, a stream runs, or "C" does not go.
TEST(EngineReconfigure, TheUnitTakesTheNewConfigurationAtOnceOrAtTheNextStatus) {
  struct Case {
    const char* name;
    bool unitOn;
    bool streaming;
    bool dropC;
    bool reset;
    bool configured;         // what Reconfigure returns
    const char* lastLine;    // the unit's last line after the call ("" none)
  };
  const Case cases[] = {
      {"unit answering, line free", true, false, false, false, true, "C"},
      {"with a reset", true, false, false, true, true, "Z"},
      {"unit off", false, false, false, true, false, ""},
      {"a trace streaming", true, true, false, false, false, ""},
      {"C not taken", true, false, true, false, false, ""},
  };
  for (const Case& c : cases) {
    StreamRig r(1);
    std::optional<std::uint32_t> lease;
    if (c.streaming) {
      lease = r.engine->TakeLine(ServiceKind::Trace, {});
      ASSERT_TRUE(lease && r.engine->StartStream(*lease, StreamKind::Trace, "1300").Started()) << c.name;
    }
    if (c.dropC) r.u.unit.dropEchoIf = [](char ch) { return ch == 'C'; };
    r.engine->State().UnitOn = c.unitOn;
    cConfiguration next = r.engine->Config();
    next.machine.FaseZero = 42;
    next.StringaConfig = "CONFIG-42";
    r.u.unit.lines.clear();

    EXPECT_EQ(r.engine->Reconfigure(next, c.reset), c.configured) << c.name;
    EXPECT_EQ(r.engine->Config().machine.FaseZero, 42) << c.name << ": the engine works with it from now";
    const std::vector<std::string>& lines = r.u.unit.lines;
    const std::string last = lines.empty() ? "" : lines.back();
    if (c.configured) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), "CCONFIG-42"), lines.end()) << c.name;
      EXPECT_EQ(last.substr(0, 1), c.lastLine) << c.name;
      EXPECT_FALSE(r.engine->State().InitBoard) << c.name;
      EXPECT_FALSE(r.engine->State().ResetPending) << c.name;
      continue;
    }
    if (!c.dropC) {
      EXPECT_EQ(last, c.lastLine) << c.name << ": nothing sent";
    }
    EXPECT_TRUE(r.engine->State().InitBoard) << c.name << ": the next status answer configures the unit";
    EXPECT_EQ(r.engine->State().ResetPending, c.reset) << c.name;
    if (lease) r.engine->GiveBackLine(*lease);

    // The next status answer does it.
    r.u.unit.dropEchoIf = {};
    r.engine->State().UnitOn = true;
    r.u.unit.lines.clear();
    for (int t = 0; t < 13; ++t) r.engine->Tick();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CCONFIG-42"), lines.end()) << c.name;
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "Z") != lines.end(), c.reset) << c.name;
    EXPECT_FALSE(r.engine->State().InitBoard) << c.name;
  }
}
