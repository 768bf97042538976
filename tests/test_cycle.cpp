// The main polling cycle against a scripted control unit on a virtual clock.
#include <gtest/gtest.h>

#include <map>

#include "FakeLine.h"
#include "TotalsText.h"
#include "MainPresenter.h"
#include "PollingCycle.h"
#include "TempDir.h"

namespace {

struct RecordingView : MainView {
  std::map<int, std::string> panels;
  bool panel3Right = false;
  bool unitMenus = false;
  bool deleteLot = true;
  std::string caption = "PV6 Calibratrice";
  bool feedBlocked = false;
  std::string cup;
  std::map<int, std::array<std::string, 3>> rows;
  int zeroed = 0;

  void SetPanel(int p, const std::string& t) override { panels[p] = t; }
  void SetPanel3RightAligned(bool r) override { panel3Right = r; }
  void SetUnitMenusEnabled(bool e) override { unitMenus = e; }
  void SetDeleteLotEnabled(bool e) override { deleteLot = e; }
  void SetCaption(const std::string& c) override { caption = c; }
  void SetFeedBlockedVisible(bool v) override { feedBlocked = v; }
  void SetCupNumber(const std::string& t) override { cup = t; }
  void SetClassRow(int k, const std::string& n, const std::string& r, const std::string& e) override {
    rows[k] = {n, r, e};
  }
  void ZeroTotals() override { ++zeroed; }
  std::vector<ClassChartData> charts;
  void ShowClassChart(const ClassChartData& data) override { charts.push_back(data); }
};

// The engine's work as the tick starts it, recorded.
struct RecordingWork : cCycleWork {
  RunState& run;
  std::vector<std::string> log;
  std::vector<std::pair<int, bool>> reloads;  // lot, the line held by the call
  std::vector<ServiceKind> readings;
  int totalsReads = 0, totalsShown = 0, transferSteps = 0;
  int temporaryProgram = 0;
  explicit RecordingWork(RunState& r) : run(r) {}
  void ReadTotals() override { ++totalsReads; }
  void ShowTotals() override { ++totalsShown; }
  void SendDownloadFrame() override {
    if (++transferSteps == 3) run.Line.EndDownload();
  }
  void ReloadLot(int lot) override { reloads.emplace_back(lot, run.Line.OperatorBusy()); }
  int TemporaryProgram() const override { return temporaryProgram; }
  void ServiceReading(ServiceKind kind) override { readings.push_back(kind); }
  void Log(const std::string& m) override { log.push_back(m); }
};

struct Rig {
  TempDir dir;
  VirtualClock clock;
  FakeLine line{clock};
  ScriptedUnit unit{line};
  ScriptedDialogs dialogs;
  cRT61 rt{line, clock};
  cConfiguration config{dir / "pv6.ini", dir / "q52.cfg"};
  cProgramStore programs{dir.path};
  RecordingView view;
  cMainPresenter presenter{view, "PV6 Calibratrice"};
  RunState run;
  RecordingWork work{run};
  std::vector<std::string>& log = work.log;
  std::vector<std::pair<int, bool>>& reloads = work.reloads;
  int& totalsReads = work.totalsReads;
  int& totalsShown = work.totalsShown;
  int& transferSteps = work.transferSteps;
  int& temporaryProgram = work.temporaryProgram;
  std::unique_ptr<cPollingCycle> cycle;

  Rig() {
    config.LoadConfiguration();
    run.BaseCaption = "PV6 Calibratrice";
    unit.answers[">0"] = "PV7 3.12\r";
    unit.answers[">1"] = "11\r";  // PV7
    unit.answers["-2"] = "0\r";
    unit.answers["-0"] = "0\r";
    unit.answers["-1"] = "1\r";
    unit.answers["A"] = "01000000001\r";
    cycle = std::make_unique<cPollingCycle>(run, rt, dialogs, config, programs, presenter, work);
  }

  // One tick, then the run state published as the engine does after it.
  void Tick() {
    cycle->Tick();
    presenter.RunStateChanged(run);
  }
  // Runs ticks up to and including the next status request.
  void Poll() {
    for (int i = 0; i < 12; ++i) Tick();
  }
  int Count(const std::string& message) const {
    return static_cast<int>(std::count(log.begin(), log.end(), message));
  }
  void AddProgram(const std::string& name) {
    rcProgramma p;
    p.NomeProgramma = name;
    for (size_t k = 0; k < 13; ++k) p.LimiteCal[k] = std::to_string(80 + 10 * k);
    for (size_t k = 0; k < 12; ++k) {
      p.NomeCal[k] = "CL" + std::to_string(k + 1);
      for (size_t j = 0; j < 4; ++j) p.Uscita[k * 4 + j] = std::to_string(k + 1 + j);
    }
    std::string error;
    programs.current = p;
    ASSERT_TRUE(programs.WriteProgram(programs.Count() + 1, error));
    ASSERT_TRUE(programs.LoadProgramList(error));
  }
};

}  // namespace

TEST(PollingCycle, StatusEveryTwelveTicksAndSilenceInBetween) {
  Rig r;
  r.unit.answers["A"] = "10000000001\r";
  r.run.UnitOn = r.run.VersionKnown = true;  // on line and identified already
  for (int i = 0; i < 11; ++i) r.Tick();
  EXPECT_EQ(r.line.written, "");  // a tick with nothing due sends nothing
  r.Tick();
  EXPECT_EQ(r.line.written, "A\r");
  for (int i = 0; i < 11; ++i) r.Tick();
  EXPECT_EQ(r.line.written, "A\r");
  r.Tick();
  EXPECT_EQ(r.line.written, "A\rA\r");
}

TEST(PollingCycle, PowerOnAnswerIdentifiesAndConfiguresAPV7) {
  Rig r;
  r.Poll();
  const std::string c = "C" + r.config.StringaConfig + "\r";
  // Identification: version, type, tare delay, rotation query; then the
  // initialisation: tare delay, magnets, configuration, rotation.
  EXPECT_EQ(r.line.written, "A\r>0\r>1\r-3000\r-2\r-3000\r-40\r" + c + "-0\r");
  EXPECT_EQ(r.view.caption, "PV6 Calibratrice / PV7 3.12 : PV7");
  EXPECT_EQ(r.view.panels[2], "set Encoder antiorario");
  EXPECT_EQ(r.view.panels[3], "0 - Accesa    ");
  EXPECT_FALSE(r.view.panel3Right);
  EXPECT_TRUE(r.run.UnitReady);
  EXPECT_TRUE(r.view.feedBlocked);
  EXPECT_EQ(r.Count("init PV7 board\r\n"), 1);
  EXPECT_EQ(r.totalsShown, 1);

  // Still in state "0": configured again at every answer, not identified again.
  r.line.written.clear();
  r.Poll();
  EXPECT_EQ(r.line.written, "A\r-3000\r-40\r" + c + "-0\r");
  EXPECT_EQ(r.Count("init PV7 board\r\n"), 2);

  // Stand-by: nothing more is sent.
  r.unit.answers["A"] = "10000000001\r";
  r.line.written.clear();
  r.Poll();
  EXPECT_EQ(r.line.written, "A\r");
  EXPECT_EQ(r.view.panels[3], "1 - Stand By");
  EXPECT_EQ(r.Count("init PV7 board\r\n"), 2);
}

TEST(PollingCycle, ActionsByBoardType) {
  struct Case {
    std::string typeAnswer;
    std::string identification;  // bytes after ">1\r"
    std::string captionEnd;
    bool ready;
  };
  const std::vector<Case> cases = {
      {"0\r", "", "PV7 3.12 : PV6", true},
      {"10\r", "-3000\r", "PV7 3.12 : PV6mod", true},
      {"12\r", "-3000\r-2\r", "PV7 3.12 : PV7-1", true},
      {"13\r", "", "PV7 3.12", false},  // a board with no name
  };
  for (const auto& k : cases) {
    Rig r;
    r.unit.answers[">1"] = k.typeAnswer;
    r.unit.answers["A"] = "10000000001\r";
    r.Poll();
    EXPECT_EQ(r.line.written, "A\r>0\r>1\r" + k.identification) << k.typeAnswer;
    EXPECT_EQ(r.view.caption, "PV6 Calibratrice / " + k.captionEnd) << k.typeAnswer;
    EXPECT_EQ(r.run.UnitReady, k.ready) << k.typeAnswer;
  }
}

TEST(PollingCycle, RotationDifferentFromTheSettingIsSetToWhatTheUnitReported) {
  Rig r;
  r.config.settings.RotationDirection = 1;
  r.unit.answers["A"] = "10000000001\r";
  r.Poll();
  EXPECT_EQ(r.line.written, "A\r>0\r>1\r-3000\r-2\r-0\r");
}

TEST(PollingCycle, ResetEndsTheInitialisationWithZ) {
  Rig r;
  r.unit.answers["A"] = "40000000001\r";
  r.Poll();
  r.run.ResetPending = r.run.InitBoard = true;
  r.run.UnitOn = false;
  r.run.CurrentProgram = 9999;
  r.line.written.clear();
  r.Tick();
  EXPECT_FALSE(r.view.unitMenus);  // disabled until the next answer
  for (int i = 0; i < 11; ++i) r.Tick();
  const std::string c = "C" + r.config.StringaConfig + "\r";
  // Coming back on line identifies the board again, then configures and resets.
  EXPECT_EQ(r.line.written, "A\r>0\r>1\r-3000\r-2\r-3000\r-40\r" + c + "-0\rZ\r");
  EXPECT_FALSE(r.run.ResetPending);
  EXPECT_FALSE(r.run.InitBoard);
}

TEST(PollingCycle, UnitSwitchedOffAndOnAgain) {
  Rig r;
  r.unit.answers["A"] = "10000000001\r";
  r.Poll();
  ASSERT_TRUE(r.run.UnitOn);
  r.Tick();
  EXPECT_TRUE(r.view.unitMenus);

  r.unit.silent = true;
  const double before = r.clock.SecondsSinceStart();
  for (int i = 0; i < 11; ++i) r.Tick();
  EXPECT_EQ(r.view.panels[3], "0 - Centralina off");
  EXPECT_TRUE(r.view.panel3Right);
  EXPECT_FALSE(r.run.UnitOn);
  // No grading rate or cup number is shown for a unit that does not answer.
  EXPECT_EQ(r.view.panels[1], "--,- tz/s");
  EXPECT_EQ(r.view.cup, "---");
  // The silent poll held the line for the echo wait, the pause and one read.
  EXPECT_NEAR(r.clock.SecondsSinceStart() - before, 1.728 + 0.0086 + 0.601, 0.02);
  EXPECT_TRUE(r.dialogs.Entries().empty());
  r.Tick();
  EXPECT_FALSE(r.view.unitMenus);
  EXPECT_FALSE(r.run.VersionKnown);

  r.unit.silent = false;
  r.unit.answers[">0"] = "PV7 4.00\r";
  r.line.written.clear();
  for (int i = 0; i < 11; ++i) r.Tick();
  EXPECT_EQ(r.line.written.substr(0, 8), "A\r>0\r>1\r");
  EXPECT_EQ(r.view.caption, "PV6 Calibratrice / PV7 4.00 : PV7");
  EXPECT_EQ(r.view.panels[3], "1 - Stand By");
}

TEST(PollingCycle, ProgramInWorkIsShownOnceAndReloadedOnlyWhenItChanges) {
  Rig r;
  r.AddProgram("PESCHE");
  for (int i = 2; i <= 7; ++i) r.AddProgram("PROGRAMMA " + std::to_string(i));
  r.unit.answers["A"] = "4070450012\r";
  r.Poll();
  EXPECT_EQ(r.run.CurrentProgram, 7);
  EXPECT_EQ(r.view.panels[0], " 7 - PROGRAMMA 7    ");
  EXPECT_EQ(r.view.panels[1], "04,5 tz/s");
  EXPECT_EQ(r.view.cup, "012");
  EXPECT_EQ(r.view.panels[3], "4 - Lavorazione");
  EXPECT_FALSE(r.view.feedBlocked);
  EXPECT_EQ(r.view.rows[1], (std::array<std::string, 3>{"CL1   ", " 80- 90", " 1  2  3  4"}));
  EXPECT_EQ(r.view.rows[12][1], "190-200");
  EXPECT_EQ(r.totalsReads, 1);
  EXPECT_EQ(r.Count("Reload program\r\n"), 1);
  r.Poll();
  EXPECT_EQ(r.totalsReads, 1);
  EXPECT_EQ(r.Count("Reload program\r\n"), 1);

  // With a scale factor the limits are shown in grams, at least 4 digits.
  r.config.settings.Xmoltiply = 10;
  r.cycle->ShowProgram();
  EXPECT_EQ(r.view.rows[1][1], "0800-0900");
}

TEST(PollingCycle, NoProgramInWorkZeroesTheTotalsHeldByTheWindow) {
  Rig r;
  r.AddProgram("PESCHE");
  r.run.CurrentProgram = 1;
  r.run.Totals.classTotals[0] = 5000;
  r.run.Totals.worked = 5000;
  r.run.Totals.waste1 = 7;
  r.run.Totals.grand = 5007;
  r.cycle->ShowProgram();
  EXPECT_EQ(r.run.Totals.grand, 5007);  // a program in work keeps its figures

  r.run.CurrentProgram = 0;
  r.cycle->ShowProgram();
  EXPECT_EQ(r.view.zeroed, 1);
  EXPECT_EQ(r.view.rows[1], (std::array<std::string, 3>{"", "", ""}));
  const cTotals& t = r.run.Totals;
  EXPECT_EQ(t.classTotals[0], 0);
  EXPECT_EQ(t.worked, 0);
  EXPECT_EQ(t.waste1, 0);
  EXPECT_EQ(t.grand, 0);
  // What the next reading takes as its base is the unit's, not the old lot's.
  EXPECT_EQ(TotalsDisplayOf(t, true, 0).classTotals[0], "       0");
}

TEST(PollingCycle, OddStatusAnswers) {
  struct Case {
    std::string answer;
    std::string panel3;
    bool feedBlocked;
    int program;
  };
  const std::vector<Case> cases = {
      {"X0712501234\r", "before", true, 7},   // unknown state: caption as it was
      {"4AB12501234\r", "4 - Lavorazione", true, 9999},  // program not a number
      {"499125\r", "4 - Lavorazione", true, 99},
      {"4\r", "4 - Lavorazione", true, 9999},
  };
  for (const auto& k : cases) {
    Rig r;
    r.run.UnitOn = r.run.VersionKnown = r.run.UnitReady = true;
    r.view.panels[3] = "before";
    r.view.feedBlocked = true;
    r.unit.answers["A"] = k.answer;
    r.Poll();
    EXPECT_EQ(r.view.panels[3], k.panel3) << k.answer;
    EXPECT_EQ(r.view.feedBlocked, k.feedBlocked) << k.answer;
    EXPECT_EQ(r.run.CurrentProgram, k.program) << k.answer;
    EXPECT_TRUE(r.reloads.empty()) << k.answer;
    EXPECT_TRUE(r.dialogs.Entries().empty()) << k.answer;
  }
}

TEST(PollingCycle, UnitThatLostItsProgramGetsTheLotBack) {
  {
    Rig r;  // an archived lot in work
    r.run.LotResumed = true;
    r.run.ResumedLot = 12;
    r.unit.answers["A"] = "40000000001\r";
    r.Poll();
    ASSERT_EQ(r.reloads.size(), 1u);
    EXPECT_EQ(r.reloads[0], std::make_pair(12, true));  // the link held meanwhile
    EXPECT_TRUE(r.run.Line.Polls());
    EXPECT_EQ(r.Count("Reload Bolla x \r\n"), 1);
    r.Tick();
    EXPECT_FALSE(r.view.deleteLot);
  }
  {
    Rig r;  // the lot of "pv6.tmp", program 2 of 2
    r.AddProgram("UNO");
    r.AddProgram("DUE");
    r.temporaryProgram = 2;
    r.unit.answers["A"] = "40000000001\r";
    r.Poll();
    ASSERT_EQ(r.reloads.size(), 1u);
    EXPECT_EQ(r.reloads[0].first, 0);
    EXPECT_EQ(r.Count("reload Bolla (0)\r\n"), 1);
  }
  {
    Rig r;  // its program no longer exists: the reload is still asked for
    // once, never forgotten in silence (the engine then gives it up and the
    // operator picks a program for the lot's totals)
    r.AddProgram("UNO");
    r.temporaryProgram = 5;
    r.unit.answers["A"] = "40000000001\r";
    r.Poll();
    ASSERT_EQ(r.reloads.size(), 1u);
    EXPECT_EQ(r.reloads[0].first, 0);
  }
}

TEST(PollingCycle, DownloadAndBusyLinkHoldThePolling) {
  Rig r;
  r.run.Line.StartDownload(DownloadKind::Program);
  for (int i = 0; i < 3; ++i) r.Tick();
  EXPECT_EQ(r.transferSteps, 3);
  EXPECT_EQ(r.view.panels[2], "");  // emptied when the download ended
  EXPECT_EQ(r.line.written, "");
  EXPECT_EQ(r.run.PollCounter, 1);

  r.run.Line.BeginOperator();
  for (int i = 0; i < 30; ++i) r.Tick();
  EXPECT_EQ(r.line.written, "");
}

// Factors waiting for the unit go once the unit answers a status, never in
// the ticks between, never to a silent unit, never while a service window
// holds the line.
TEST(PollingCycle, PendingCalibrationGoesAfterAStatusAnswerWithTheLineFree) {
  Rig r;
  r.unit.answers["A"] = "10000000001\r";
  r.run.UnitOn = r.run.VersionKnown = true;
  r.cycle->SetPendingCalibration("1000099810201111");

  // Silent: the status goes unanswered and the factors stay.
  r.unit.silent = true;
  r.Poll();
  EXPECT_EQ(r.line.written.find('('), std::string::npos);
  EXPECT_TRUE(r.cycle->PendingCalibration());
  EXPECT_TRUE(r.dialogs.Texts(ScriptedDialogs::Kind::Error).empty());

  // A service window holds the line: no status and no factors.
  r.unit.silent = false;
  const auto lease = r.run.Line.TakeLease(ServiceKind::Cells);
  ASSERT_TRUE(lease);
  r.line.written.clear();
  for (int i = 0; i < 30; ++i) r.Tick();
  EXPECT_EQ(r.line.written.find('('), std::string::npos);
  r.run.Line.GiveBack(*lease);

  // The line free and the unit answering: after the status, once.
  r.line.written.clear();
  for (int i = 0; i < 11; ++i) r.Tick();
  EXPECT_EQ(r.line.written, "");
  r.Tick();
  // The answer after the silence identifies the board again first.
  EXPECT_EQ(r.line.written.substr(0, 2), "A\r");
  EXPECT_EQ(r.line.written.find('('), r.line.written.size() - 18) << r.line.written;
  EXPECT_EQ(r.line.written.substr(r.line.written.size() - 18), "(1000099810201111\r");
  EXPECT_FALSE(r.cycle->PendingCalibration());
  r.line.written.clear();
  r.Poll();
  EXPECT_EQ(r.line.written, "A\r");
}

// A unit that refuses the factors is told about once, however many status
// periods it goes on refusing; each period tries once; the first answer
// that takes them ends it.
TEST(PollingCycle, RefusedCalibrationIsToldOnceAndTriedOncePerStatusPeriod) {
  Rig r;
  r.unit.answers["A"] = "10000000001\r";
  r.run.UnitOn = r.run.VersionKnown = true;
  r.unit.dropEchoIf = [](char c) { return c == '('; };
  r.cycle->SetPendingCalibration("1000100010001000");
  std::vector<size_t> triesPerPeriod;
  for (int period = 0; period < 3; ++period) {
    r.unit.lines.clear();
    r.Poll();
    triesPerPeriod.push_back(static_cast<size_t>(
        std::count_if(r.unit.lines.begin(), r.unit.lines.end(), [](const std::string& l) { return l[0] == '('; })));
  }
  EXPECT_GE(triesPerPeriod[0], 1u);
  EXPECT_EQ(triesPerPeriod[1], triesPerPeriod[0]);
  EXPECT_EQ(triesPerPeriod[2], triesPerPeriod[0]);
  EXPECT_EQ(r.dialogs.Texts(ScriptedDialogs::Kind::Error).size(), 1u);
  EXPECT_TRUE(r.cycle->PendingCalibration());

  r.unit.dropEchoIf = {};
  r.Poll();
  EXPECT_FALSE(r.cycle->PendingCalibration());
  EXPECT_EQ(r.dialogs.Texts(ScriptedDialogs::Kind::Error).size(), 1u);
}

// What the line does, by priority: a download before an operator's command
// before the lease holder's stream or readings before polling.
TEST(LineWork, OneAnswerByPriority) {
  using Doing = cLineWork::Doing;
  struct Case {
    const char* name;
    std::function<void(cLineWork&)> set;
    Doing now;
    std::optional<ServiceKind> reading;
  };
  const Case cases[] = {
      {"nothing", [](cLineWork&) {}, Doing::Polling, std::nullopt},
      {"lease", [](cLineWork& l) { l.TakeLease(ServiceKind::Cells); }, Doing::ServiceReading, ServiceKind::Cells},
      {"lease and stream",
       [](cLineWork& l) { l.StartStream(*l.TakeLease(ServiceKind::Trace), StreamKind::Trace); }, Doing::Stream,
       ServiceKind::Trace},
      {"lease and operator",
       [](cLineWork& l) {
         l.TakeLease(ServiceKind::Encoder);
         l.BeginOperator();
       },
       Doing::Operator, std::nullopt},
      {"lease, operator and download",
       [](cLineWork& l) {
         l.TakeLease(ServiceKind::Encoder);
         l.BeginOperator();
         l.StartDownload(DownloadKind::Totals);
       },
       Doing::Download, std::nullopt},
      {"nested operators, one ended",
       [](cLineWork& l) {
         l.BeginOperator();
         l.BeginOperator();
         l.EndOperator();
       },
       Doing::Operator, std::nullopt},
      {"operator ended more often than begun",
       [](cLineWork& l) {
         l.EndOperator();
         l.BeginOperator();
         l.EndOperator();
       },
       Doing::Polling, std::nullopt},
  };
  for (const Case& c : cases) {
    cLineWork line;
    c.set(line);
    EXPECT_EQ(line.Now(), c.now) << c.name << ": " << line.Describe();
    EXPECT_EQ(line.Polls(), c.now == Doing::Polling) << c.name;
    EXPECT_EQ(line.ReadingDue(), c.reading) << c.name;
  }
}

// The lease: one holder, given back only by its own number; a stream only
// under the lease and one at a time; giving the lease back ends its stream.
TEST(LineWork, LeaseAndStreamRules) {
  cLineWork line;
  EXPECT_FALSE(line.StartStream(1, StreamKind::Encoder)) << "no stream without the lease";
  const auto first = line.TakeLease(ServiceKind::Encoder);
  ASSERT_TRUE(first.has_value());
  EXPECT_NE(*first, 0u);
  EXPECT_FALSE(line.TakeLease(ServiceKind::Cells).has_value());
  EXPECT_FALSE(line.StartStream(*first + 1, StreamKind::Encoder)) << "not the holder's number";
  EXPECT_TRUE(line.StartStream(*first, StreamKind::Encoder));
  EXPECT_FALSE(line.StartStream(*first, StreamKind::Trace)) << "one stream at a time";
  EXPECT_FALSE(line.GiveBack(*first + 1));
  EXPECT_TRUE(line.GiveBack(*first));
  EXPECT_FALSE(line.Stream().has_value());
  EXPECT_FALSE(line.GiveBack(*first)) << "given back twice";
  const auto second = line.TakeLease(ServiceKind::Cells);
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(*second, *first) << "an old number never gives back a new lease";
  EXPECT_FALSE(line.GiveBack(*first));
  EXPECT_EQ(line.Lease(), ServiceKind::Cells);
}

TEST(MainPresenter, EveryTotalsReadingRedrawsTheClassChartWithTheProgramsNamesInTheFramesUnit) {
  RecordingView view;
  cMainPresenter presenter{view, "PV6 Calibratrice"};
  rcProgramma p;
  p.NomeCal[0] = "EXTRA ";
  p.NomeCal[1] = "AA";
  presenter.ProgramClasses(p, 1);
  ASSERT_EQ(view.charts.size(), 1u);
  EXPECT_TRUE(view.charts[0].bars.size() == 2 && view.charts[0].bars[0].kg == 0) << "names first, no weight yet";

  cTotals t;
  t.classTotals[0] = 1500;  // in units of the weight factor: 15 kg at 10 g
  t.classTotals[1] = 500;
  t.classTotals[4] = 1000;  // a class without a name still weighs
  t.grand = 4000;
  struct Case {
    bool grams;
    int factor;
    std::vector<ClassBar> bars;
  };
  const Case cases[] = {
      {true, 1, {{"EXTRA", 1.5, 37.5}, {"AA", 0.5, 12.5}, {"5", 1.0, 25.0}}},
      {false, 10, {{"EXTRA", 15.0, 37.5}, {"AA", 5.0, 12.5}, {"5", 10.0, 25.0}}},
  };
  for (const Case& k : cases) {
    presenter.TotalsRead(t, k.grams, k.factor);
    EXPECT_EQ(view.charts.back().bars, k.bars) << k.grams;
  }
  presenter.ProgramCleared();
  EXPECT_TRUE(view.charts.back().bars.empty());
}
