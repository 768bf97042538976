// The cell, stored-weight, encoder and empty-cup tests through their own
// handlers, the supervisor against the simulated unit: what reaches the
// unit, what the windows show, and the line given back when they close.
#include <QCheckBox>
#include <sys/stat.h>

#include "MainSimFixture.h"
#include "ServiceTests.h"
#include "tstcelle.h"
#include "tstencoder.h"
#include "tstmem.h"
#include "tstosc.h"
#include "tsttazv.h"

namespace {

// The lines the unit received, without their CR; an escape is a line "\x1b".
std::vector<std::string> Lines(const std::string& received) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : received) {
    if (c == '\x1b') {
      lines.push_back("\x1b");
    } else if (c == '\r') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

std::vector<std::string> Without(std::vector<std::string> lines, const std::string& dropped) {
  std::erase(lines, dropped);
  return lines;
}

int Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

using Texts4 = std::vector<std::string>;
Texts4 Texts(const std::array<QLabel*, 4>& fields) {
  Texts4 texts;
  for (QLabel* f : fields) texts.push_back(f->text().toStdString());
  return texts;
}

const char* kUnitOff = "La centralina è spenta, accenderla per favore!";

}  // namespace

struct ServiceTestsAgainstSim : MainAgainstSim {
  ScriptedModal modal;

  // The supervisor with the weight factor given, the frames of the streams
  // coming every 40 ms, and the unit answering.
  void StartWithFactor(int factor) {
    dir.Write("pv6.ini", "[custom]\nxmoltiply=" + std::to_string(factor) + "\n");
    Start({"--no-pace", "--step-ms", "600000", "--stream-ms", "40"});
    ASSERT_TRUE(RunUntil([&] { return main->State().UnitOn; }, 10000));
    ASSERT_EQ(main->Station().Config().settings.Xmoltiply, factor);
    main->SetModalSeam(&modal);
    dialogs.SetConfirmAnswer(true);
  }
  // Runs the handler and waits until the window it opened has closed and
  // every operation it posted ended.
  void Run(const char* handler) {
    sim.Clear();
    dialogs.Clear();
    main->Station().Commands().Run(handler);
    ASSERT_TRUE(Settle());
  }
  // The status is asked again: the line came back to polling.
  bool PollingResumed() {
    return RunUntil([&] { return Count(Lines(sim.Received()), "A") > 0; }, 10000);
  }
  // The close stopped the stream and gave the line back: an escape, and
  // after it the status asked again.
  bool StoppedThenPolled() {
    return RunUntil(
        [&] {
          const auto lines = Lines(sim.Received());
          const auto escape = std::find(lines.begin(), lines.end(), "\x1b");
          return escape != lines.end() && std::find(escape, lines.end(), "A") != lines.end();
        },
        10000);
  }
  // While a window holds the line the status is not asked: n readings of
  // `reading` go by with no "A" among them.
  void NoStatusWhile(const std::string& reading, int n = 3) {
    sim.Clear();
    EXPECT_TRUE(RunUntil([&] { return Count(Lines(sim.Received()), reading) >= n; }, 10000)) << reading;
    EXPECT_EQ(Count(Lines(sim.Received()), "A"), 0) << sim.Received();
  }
  std::vector<std::string> Errors() const { return dialogs.Texts(ScriptedDialogs::Kind::Error); }
};

// The cells as read, then less the static tare: below factor 2 as the unit
// counts (3 digits, the sign in front of the zeros), with a factor in grams
// with the tare taken off before the scaling.
struct CellsCase {
  int factor;
  Texts4 read;      // cells 12 -50 300 7
  Texts4 relative;  // then cells 15 -40 300 1007, less the tare taken at 12 -50 300 7
};
void PrintTo(const CellsCase& c, std::ostream* os) { *os << "factor " << c.factor; }

class CellsAgainstSim : public ServiceTestsAgainstSim, public ::testing::WithParamInterface<CellsCase> {};

TEST_P(CellsAgainstSim, ShowTheReadingsAndTheirDifferenceFromTheStaticTare) {
  const CellsCase c = GetParam();
  StartWithFactor(c.factor);
  Reply("cells 12 -50 300 7");
  Texts4 opened, read, untared, relative;
  modal.Push([&](QDialog* d) {
    auto* form = static_cast<TTestCelle*>(d);
    opened = Texts(form->Cella);
    EXPECT_TRUE(RunUntil([&] { return Texts(form->Cella) == c.read; }, 10000));
    read = Texts(form->Cella);
    NoStatusWhile("Q");
    form->relative->setChecked(true);
    untared = Texts(form->Cella);
    form->Button1Click();
    Reply("cells 15 -40 300 1007");
    EXPECT_TRUE(RunUntil([&] { return Texts(form->Cella) == c.relative; }, 10000));
    relative = Texts(form->Cella);
    sim.Clear();
    return static_cast<int>(QDialog::Rejected);
  });
  Run("ControlloCELLE1Click");
  EXPECT_EQ(modal.Shown(), 1);
  EXPECT_EQ(opened, Texts4({"0000", "0000", "0000", "0000"}));
  EXPECT_EQ(read, c.read);
  EXPECT_EQ(untared, c.read) << "no tare taken yet";
  EXPECT_EQ(relative, c.relative);
  EXPECT_TRUE(PollingResumed());
  EXPECT_TRUE(Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Factors, CellsAgainstSim,
    ::testing::Values(CellsCase{0, {"012", "-050", "300", "007"}, {"003", "010", "000", "1000"}},
                      CellsCase{1, {"012", "-050", "300", "007"}, {"003", "010", "000", "1000"}},
                      CellsCase{5, {"0060", "-250", "1500", "0035"}, {"0015", "0050", "0000", "5000"}}),
    [](const auto& info) { return "Factor" + std::to_string(info.param.factor); });

// The unit falling silent in the middle of the cell test brings no box:
// the failure is logged once, the window says the unit does not answer and
// keeps the last values, and the readings come back when it answers.
TEST_F(ServiceTestsAgainstSim, CellsOfAUnitThatFallsSilentAreSaidOnceAndResume) {
  StartWithFactor(0);
  Reply("cells 1 2 3 4");
  Texts4 held;
  QString silentState, backState;
  modal.Push([&](QDialog* d) {
    auto* form = static_cast<TTestCelle*>(d);
    EXPECT_TRUE(RunUntil([&] { return form->Cella[3]->text() == "004"; }, 10000));
    Reply("silent on");
    Reply("cells 5 6 7 8");
    EXPECT_TRUE(RunUntil([&] { return !main->State().UnitOn && !form->Stato->text().isEmpty(); }, 20000));
    // Several readings fail meanwhile.
    sim.Clear();
    EXPECT_TRUE(RunUntil([&] { return Count(Lines(sim.Received()), "Q") >= 4; }, 20000));
    silentState = form->Stato->text();
    held = Texts(form->Cella);
    Reply("silent off");
    EXPECT_TRUE(RunUntil([&] { return form->Cella[3]->text() == "008" && form->Stato->text().isEmpty(); }, 20000));
    backState = form->Stato->text();
    return static_cast<int>(QDialog::Rejected);
  });
  Run("ControlloCELLE1Click");
  EXPECT_EQ(held, Texts4({"001", "002", "003", "004"}));
  EXPECT_EQ(silentState, "La centralina non risponde: valori fermi all'ultima lettura");
  EXPECT_EQ(backState, "");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_EQ(LogCount("Lettura celle non riuscita: centralina spenta\r\n"), 1);
}

// The stored-weight test: the cells' tares first ("R"), then "S"; the
// window shows what the unit streams, and its close sends the escape and
// gives the line back.
TEST_F(ServiceTestsAgainstSim, StoredWeightsAskTheTaresThenStreamAndStopAtTheClose) {
  StartWithFactor(0);
  Reply("tares 11 22 -33 44");
  Texts4 taresShown;
  bool live = false;
  modal.Push([&](QDialog* d) {
    auto* form = static_cast<TTestMem*>(d);
    taresShown = Texts(form->Tara);
    live = RunUntil([&] { return form->Ntazza[0]->text() != "0000" && form->Netto[3]->text() != "0000"; }, 10000);
    NoStatusWhile("S", 0);
    sim.Clear();
    return static_cast<int>(QDialog::Rejected);
  });
  sim.Clear();
  dialogs.Clear();
  main->Station().Commands().Run("Memorizzato1Click");
  ASSERT_TRUE(RunUntil([&] { return modal.Shown() == 1 && main->Engine().Pending() == 0; }, 20000));
  EXPECT_EQ(taresShown, Texts4({"  11", "  22", " -33", "  44"}));
  EXPECT_TRUE(live);
  ASSERT_TRUE(StoppedThenPolled()) << sim.Received();
  EXPECT_EQ(Lines(sim.Received()).front(), "\x1b") << "the escape first at the close";
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(Reply("stream"), "OK -");
}

// What went to the unit, in order, for the stored weights: "R", "S", and
// the escape.
TEST_F(ServiceTestsAgainstSim, StoredWeightsSendRThenSThenTheEscape) {
  StartWithFactor(0);
  modal.Push([&](QDialog*) { return static_cast<int>(QDialog::Rejected); });
  Run("Memorizzato1Click");
  ASSERT_TRUE(RunUntil([&] { return modal.Shown() == 1 && main->Engine().Pending() == 0; }, 20000));
  ASSERT_TRUE(StoppedThenPolled()) << sim.Received();
  const auto sent = Without(Lines(sim.Received()), "A");
  ASSERT_GE(sent.size(), 3u) << sim.Received();
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 3), (std::vector<std::string>{"R", "S", "\x1b"}));
}

// A unit that does not answer "S": no window, the start's failure, then the
// stop finds no test running and says so after a beep.
TEST_F(ServiceTestsAgainstSim, StoredWeightsNotStartedSayTheStopWasNotAccepted) {
  StartWithFactor(0);
  Reply("silent on");
  Run("Memorizzato1Click");
  ASSERT_TRUE(RunUntil([&] { return main->Engine().Pending() == 0 && !Errors().empty() &&
                                    Errors().back() == cServiceTests::kStoredStopRefused; },
                       20000));
  EXPECT_EQ(modal.Shown(), 0);
  const auto errors = Errors();
  EXPECT_NE(std::find(errors.begin(), errors.end(), "Il comando S non ha ricevuto una risposta corretta"), errors.end())
      << errors.front();
  EXPECT_FALSE(dialogs.Texts(ScriptedDialogs::Kind::Beep).empty());
  EXPECT_EQ(Count(Lines(sim.Received()), "\x1b"), 1) << "the escape still goes";
  Reply("silent off");
  EXPECT_TRUE(PollingResumed());
}

// The encoder test: "T", the seven values as the unit streams them, the
// escape at the close and the line given back.
TEST_F(ServiceTestsAgainstSim, EncoderStreamsTheSevenValuesAndStopsAtTheClose) {
  StartWithFactor(0);
  QStringList opened, live;
  std::vector<std::string> sentAtOpen;
  modal.Push([&](QDialog* d) {
    auto* form = static_cast<TTestEncoder*>(d);
    sentAtOpen = Without(Lines(sim.Received()), "A");
    opened << form->NGiro->text() << form->Valore->text();
    EXPECT_TRUE(RunUntil([&] { return !form->NGiro->text().isEmpty() && form->NGiro->text().trimmed() != "0"; }, 10000));
    live << form->NGiro->text() << form->Valore->text();
    for (QLabel* e : form->Errore) live << e->text();
    NoStatusWhile("T", 0);
    sim.Clear();
    return static_cast<int>(QDialog::Rejected);
  });
  sim.Clear();
  main->Station().Commands().Run("Encoder1Click");
  ASSERT_TRUE(RunUntil([&] { return modal.Shown() == 1 && main->Engine().Pending() == 0; }, 20000));
  EXPECT_EQ(sentAtOpen, std::vector<std::string>{"T"});
  EXPECT_EQ(opened, QStringList({"", ""}));
  ASSERT_EQ(live.size(), 7);
  for (const QString& v : live) EXPECT_EQ(v.size(), 4) << v.toStdString();
  ASSERT_TRUE(StoppedThenPolled()) << sim.Received();
  EXPECT_EQ(Lines(sim.Received()).front(), "\x1b") << "the escape first at the close";
  EXPECT_TRUE(Errors().empty());
}

// A unit that does not answer "T": no window, the start's failure said,
// the line given back.
TEST_F(ServiceTestsAgainstSim, EncoderNotStartedOpensNoWindow) {
  StartWithFactor(0);
  Reply("silent on");
  Run("Encoder1Click");
  ASSERT_TRUE(RunUntil([&] { return main->Engine().Pending() == 0 && !Errors().empty(); }, 20000));
  EXPECT_EQ(modal.Shown(), 0);
  EXPECT_EQ(Errors().front().rfind("Il comando T non ha ricevuto una risposta corretta", 0), 0u) << Errors().front();
  Reply("silent off");
  EXPECT_TRUE(PollingResumed());
}

// The empty-cup check: the limit of the window, divided by the factor,
// goes with "N"; a second "Inizio" stops the check first; the close stops it
// and gives the line back; the event log has the start and the end.
struct EmptyCupCase {
  int factor;
  int upDown;        // where the technician puts the limit
  QString shown;     // the limit field then (as it opened when the position did not move)
  std::string sent;  // the start command
};
void PrintTo(const EmptyCupCase& c, std::ostream* os) { *os << "factor " << c.factor << ", up-down " << c.upDown; }

class EmptyCupsAgainstSim : public ServiceTestsAgainstSim, public ::testing::WithParamInterface<EmptyCupCase> {};

TEST_P(EmptyCupsAgainstSim, SendTheLimitShowTheCupsAndStopAtTheClose) {
  const EmptyCupCase c = GetParam();
  StartWithFactor(c.factor);
  bool runningBefore = true, runningAfter = false, live = false;
  QString limit;
  std::vector<std::string> restart;
  modal.Push([&](QDialog* d) {
    auto* form = static_cast<TTestTazzeVuote*>(d);
    runningBefore = form->Running();
    EXPECT_FALSE(form->Button1->isEnabled()) << "not before the line is the window's";
    EXPECT_TRUE(RunUntil([&] { return form->Button1->isEnabled(); }, 10000));
    form->UpDown1->SetPosition(c.upDown);
    limit = form->UpDown1->Field()->text();
    form->Button1Click();
    EXPECT_TRUE(RunUntil([&] { return form->Running(); }, 10000));
    runningAfter = form->Running();
    live = RunUntil([&] { return form->NTazza[0]->text() != "000" && form->Valore[0]->text() != "000"; }, 10000);
    sim.Clear();
    form->Button1Click();
    EXPECT_TRUE(RunUntil([&] { return form->Running(); }, 10000));
    restart = Lines(sim.Received());
    sim.Clear();
    return static_cast<int>(QDialog::Rejected);
  });
  sim.Clear();
  const std::string before = sim.Received();
  main->Station().Commands().Run("ControlloTazze1Click");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(modal.Shown(), 1);
  EXPECT_FALSE(runningBefore);
  EXPECT_EQ(limit, c.shown);
  EXPECT_TRUE(runningAfter);
  EXPECT_TRUE(live);
  EXPECT_EQ(restart, (std::vector<std::string>{"\x1b", c.sent}));
  ASSERT_TRUE(StoppedThenPolled()) << sim.Received();
  EXPECT_EQ(Lines(sim.Received()).front(), "\x1b") << "the escape first at the close";
  EXPECT_EQ(LogCount("iniz controllo tazze\r\n"), 1);
  EXPECT_TRUE(RunUntil([&] { return LogCount("fine controllo tazze\r\n") == 1; }, 10000));
  EXPECT_TRUE(Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Limits, EmptyCupsAgainstSim,
                         ::testing::Values(EmptyCupCase{0, 10, "010", "N010"}, EmptyCupCase{0, 25, "025", "N025"},
                                           EmptyCupCase{5, 4, "020", "N4"}, EmptyCupCase{5, 10, "50", "N10"}),
                         [](const auto& info) {
                           return "Factor" + std::to_string(info.param.factor) + "At" + std::to_string(info.param.upDown);
                         });

// A start the unit does not take: the check does not show as running, the
// operator is told, and nothing is stopped that never ran but the escape.
TEST_F(ServiceTestsAgainstSim, EmptyCupsNotStartedDoNotShowRunning) {
  StartWithFactor(0);
  bool running = true;
  QString state;
  modal.Push([&](QDialog* d) {
    auto* form = static_cast<TTestTazzeVuote*>(d);
    EXPECT_TRUE(RunUntil([&] { return form->Button1->isEnabled(); }, 10000));
    Reply("silent on");
    form->Button1Click();
    EXPECT_TRUE(RunUntil([&] { return form->Button1->isEnabled() && main->Engine().Pending() == 0; }, 20000));
    running = form->Running();
    state = form->Stato->text();
    return static_cast<int>(QDialog::Rejected);
  });
  Run("ControlloTazze1Click");
  EXPECT_FALSE(running);
  EXPECT_EQ(state, "Controllo non avviato");
  EXPECT_EQ(Errors(), std::vector<std::string>{"Il comando di controllo tazze vuote non è stato inviato correttamente"});
  EXPECT_TRUE(RunUntil([&] { return LogCount("fine controllo tazze\r\n") == 1; }, 10000));
}

// Answered No: no window, nothing sent but the status.
TEST_F(ServiceTestsAgainstSim, EmptyCupsAnsweredNoOpenNothing) {
  StartWithFactor(0);
  dialogs.SetConfirmAnswer(false);
  Run("ControlloTazze1Click");
  EXPECT_EQ(modal.Shown(), 0);
  EXPECT_EQ(Without(Lines(sim.Received()), "A"), std::vector<std::string>{});
  EXPECT_EQ(LogCount("iniz controllo tazze\r\n"), 1);
}

// With the unit off no test opens: the operator is told so, once each.
TEST_F(ServiceTestsAgainstSim, UnitOffOpensNoTestWindow) {
  StartWithFactor(0);
  Reply("power off");
  ASSERT_TRUE(RunUntil([&] { return !main->State().UnitOn; }, 30000));
  const char* handlers[] = {"ControlloCELLE1Click", "Memorizzato1Click", "Encoder1Click", "ControlloTazze1Click"};
  for (const char* handler : handlers) {
    Run(handler);
    EXPECT_EQ(Errors(), std::vector<std::string>{kUnitOff}) << handler;
    EXPECT_EQ(Without(Lines(sim.Received()), "A"), std::vector<std::string>{}) << handler;
  }
  EXPECT_EQ(modal.Shown(), 0);
}

namespace {

// The records of a trace file read on their own terms: "T=" and the cup,
// CR LF, 100 figures of four digits separated by commas, CR LF. Empty
// when any byte is out of place.
struct FileTrace {
  int cup = 0;
  std::vector<int> samples;
};
std::vector<FileTrace> ReadTraceFile(const std::string& bytes, std::string& fault) {
  std::vector<FileTrace> traces;
  size_t at = 0;
  auto digits = [&](size_t n) -> std::optional<int> {
    if (at + n > bytes.size()) return std::nullopt;
    for (size_t k = 0; k < n; ++k)
      if (!std::isdigit(static_cast<unsigned char>(bytes[at + k]))) return std::nullopt;
    const int v = std::stoi(bytes.substr(at, n));
    at += n;
    return v;
  };
  auto take = [&](const std::string& text) {
    if (bytes.compare(at, text.size(), text) != 0) return false;
    at += text.size();
    return true;
  };
  while (at < bytes.size()) {
    FileTrace t;
    const auto cup = take("T=") ? digits(4) : std::nullopt;
    if (!cup || !take("\r\n")) {
      fault = "record head at byte " + std::to_string(at);
      return {};
    }
    t.cup = *cup;
    for (int k = 0; k < 100; ++k) {
      const auto v = (k == 0 || take(",")) ? digits(4) : std::nullopt;
      if (!v) {
        fault = "sample " + std::to_string(k + 1) + " at byte " + std::to_string(at);
        return {};
      }
      t.samples.push_back(*v);
    }
    if (!take("\r\n")) {
      fault = "record end at byte " + std::to_string(at);
      return {};
    }
    traces.push_back(std::move(t));
  }
  return traces;
}

// Where the pulse of a trace sits: the middle of the samples above half
// its height (the simulated pulse is flat-topped and symmetric).
double PulseCentre(const std::vector<int>& samples) {
  const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
  const int half = (*lo + *hi) / 2;
  std::vector<int> above;
  for (size_t k = 0; k < samples.size(); ++k)
    if (samples[k] > half) above.push_back(static_cast<int>(k) + 1);
  return above.empty() ? 0 : (above.front() + above.back()) / 2.0;
}

// The value drawn at a point, whichever run holds it.
std::optional<int> DrawnAt(const service::TraceRuns& runs, int point) {
  for (const auto* run : {&runs.before, &runs.inside, &runs.after})
    for (auto [p, v] : *run)
      if (p == point) return v;
  return std::nullopt;
}

}  // namespace

// The oscilloscope on line 2: "O2300" at "Cattura", the line fixed while
// tracing, every trace drawn and saved whole in "ondal2.osc", the phase
// moved on the up-down redrawn at once, the escape at "Ferma"; "Aggiorna"
// sends the new phase ("C" with it, then "Z") before the window opens
// again, where the pulse comes where the redraw showed it, and "Salva su
// File" starts unticked again.
TEST_F(ServiceTestsAgainstSim, OscilloscopeTracesSavesAndStoresTheNewPhase) {
  StartWithFactor(0);
  std::vector<std::string> atCapture;
  bool lineFixed = false;
  int drawn = 0;
  std::optional<int> shiftedMatches;
  double firstCentre = 0;
  std::string coverage;
  modal.Push([&](QDialog* d) {
    auto* form = static_cast<TTestOscilloscopio*>(d);
    EXPECT_FALSE(form->saveflag->isChecked());
    form->UpDown1->SetPosition(2);
    form->saveflag->setChecked(true);
    EXPECT_TRUE(RunUntil([&] { return form->Capture->isEnabled(); }, 10000)) << "the line is the window's";
    sim.Clear();
    form->CaptureClick();
    EXPECT_TRUE(RunUntil([&] { return form->Running(); }, 10000));
    atCapture = Lines(sim.Received());
    lineFixed = !form->UpDown1->isEnabled() && form->Capture->text() == "Ferma";
    EXPECT_TRUE(RunUntil([&] { return form->TracesDrawn() >= 5; }, 20000));
    NoStatusWhile("O2300", 0);
    // The phase up by 5: point i now shows what point i + 5 showed.
    const service::TraceRuns before = form->Drawn();
    form->CaptureClick();  // "Ferma": the picture stays as it is
    EXPECT_TRUE(RunUntil([&] { return Count(Lines(sim.Received()), "\x1b") >= 1; }, 10000));
    drawn = form->TracesDrawn();
    coverage = form->copertura->text().toStdString();
    form->UpDown3->SetPosition(form->UpDown3->Position() + 5);
    int matches = 0;
    for (int i = 1; i + 5 <= 100; ++i) matches += DrawnAt(form->Drawn(), i) == DrawnAt(before, i + 5);
    shiftedMatches = matches;
    const std::string bytes = dir.Read("ondal2.osc");
    std::string fault;
    const auto traces = ReadTraceFile(bytes, fault);
    EXPECT_EQ(fault, "");
    if (!traces.empty()) firstCentre = PulseCentre(traces.back().samples);
    EXPECT_EQ(static_cast<int>(traces.size()), drawn) << "every trace drawn is in the file, whole";
    if (!traces.empty()) {
      EXPECT_EQ(form->Tazza->text().trimmed().toInt(), traces.back().cup);
    }
    sim.Clear();
    form->Update->click();
    return form->result();
  });
  bool reopenedUnticked = false;
  int reopenedPhase = -1;
  std::string configAtReopen;
  double movedCentre = 0;
  modal.Push([&](QDialog* d) {
    auto* form = static_cast<TTestOscilloscopio*>(d);
    reopenedUnticked = !form->saveflag->isChecked();
    reopenedPhase = form->CurrentPhase();
    configAtReopen = Reply("config");
    const auto sent = Lines(sim.Received());
    const auto c = std::find_if(sent.begin(), sent.end(), [](const std::string& l) { return !l.empty() && l[0] == 'C'; });
    EXPECT_NE(c, sent.end()) << "the configuration went before the window opened again";
    EXPECT_NE(std::find(c, sent.end(), "Z"), sent.end()) << "and the unit was reset with it";
    form->UpDown1->SetPosition(2);
    form->saveflag->setChecked(true);
    EXPECT_TRUE(RunUntil([&] { return form->Capture->isEnabled(); }, 10000));
    form->CaptureClick();
    EXPECT_TRUE(RunUntil([&] { return form->TracesDrawn() >= 3; }, 20000));
    form->BitBtn1->click();  // "Chiudi" stops the trace
    std::string fault;
    const auto traces = ReadTraceFile(dir.Read("ondal2.osc"), fault);
    EXPECT_EQ(fault, "");
    if (!traces.empty()) movedCentre = PulseCentre(traces.back().samples);
    return form->result();
  });
  Run("Oscilloscopio1Click");
  EXPECT_EQ(modal.Shown(), 2);
  EXPECT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Confirmation).front(), cServiceTests::kOscilloscopeWarning);
  ASSERT_FALSE(Without(atCapture, "A").empty());
  EXPECT_EQ(Without(atCapture, "A").back(), "O2300");
  EXPECT_TRUE(lineFixed);
  EXPECT_GE(drawn, 5);
  EXPECT_EQ(shiftedMatches, 95);
  EXPECT_EQ(coverage.substr(4), " /  100");
  EXPECT_TRUE(reopenedUnticked);
  EXPECT_EQ(reopenedPhase, 5);
  EXPECT_EQ(main->Station().Config().machine.FaseZero, 5);
  EXPECT_EQ(LogCount("Installazione (pannello): Fase zero 0 -> 5\r\n"), 1);
  EXPECT_NE(dir.Read("q52.cfg").find("05"), std::string::npos);
  EXPECT_EQ(configAtReopen.substr(3 + 6, 2), "05") << configAtReopen;
  EXPECT_NEAR(firstCentre, 51, 1.5) << "phase 0: the pulse on sample 51";
  EXPECT_NEAR(movedCentre, 46, 1.5) << "phase 5: five samples earlier";
  EXPECT_TRUE(StoppedThenPolled());
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

namespace {

// The oscilloscope window on its own, the unit's side played by hand: the
// start and stop answer as told, traces are handed in.
struct OscilloscopeAlone {
  TempDir dir;
  ScriptedDialogs dialogs;
  bool startAnswer = true, stopAnswer = true;
  std::vector<std::string> triggers;
  int stops = 0;
  std::unique_ptr<TTestOscilloscopio> form;

  OscilloscopeAlone() {
    TTestOscilloscopio::Setup setup;
    setup.windowStart = {20, 10, 20, 20};
    setup.windowEnd = {60, 90, 60, 60};
    setup.cups = 120;
    setup.folder = dir.path;
    form = std::make_unique<TTestOscilloscopio>(
        setup, dialogs,
        [this](const std::string& trigger, std::function<void(bool)> done) {
          triggers.push_back(trigger);
          done(startAnswer);
        },
        [this](std::function<void(bool)> done) {
          ++stops;
          done(stopAnswer);
        });
    form->SetLineReady();
  }
  static rcTracciaGrafica Trace(int cup, int level) {
    rcTracciaGrafica t;
    t.Tazza = cup;
    t.Minimo = level;
    t.Massimo = level + 100;
    for (int k = 0; k < rcTracciaGrafica::kSamples; ++k) t.campioni[static_cast<size_t>(k)] = level + k;
    return t;
  }
};

}  // namespace

// A trace file that cannot be written is said once: "Salva su File" is
// unticked, the traces go on being drawn, and the file holds no part of a
// record.
TEST(OscilloscopeWindow, AFileThatCannotBeWrittenIsSaidOnceAndTheTraceGoesOn) {
  OscilloscopeAlone o;
  // A folder where the file should be: every append fails.
  ASSERT_EQ(::mkdir((o.dir / "ondal1.osc").c_str(), 0755), 0);
  o.form->saveflag->setChecked(true);
  o.form->CaptureClick();
  ASSERT_TRUE(o.form->Running());
  for (int cup = 1; cup <= 4; ++cup) o.form->ShowTrace(OscilloscopeAlone::Trace(cup, 200));
  EXPECT_EQ(o.dialogs.Texts(ScriptedDialogs::Kind::Error).size(), 1u);
  EXPECT_NE(o.dialogs.Texts(ScriptedDialogs::Kind::Error).front().find("ondal1.osc"), std::string::npos);
  EXPECT_FALSE(o.form->saveflag->isChecked());
  EXPECT_EQ(o.form->TracesDrawn(), 4);
  EXPECT_EQ(o.form->Tazza->text().trimmed(), "4");
}

// "Cattura" sends the trigger of the line and threshold shown; the line is
// fixed until "Ferma"; a trace outside a run is not drawn; the colours and
// the file follow the line traced; a refused stop is said; choosing the
// line again starts the coverage afresh; "Zoom" before any trace keeps the
// whole scale.
TEST(OscilloscopeWindow, TheTracedLineIsFixedWhileTracing) {
  OscilloscopeAlone o;
  o.form->Button1Click();
  EXPECT_EQ(o.form->Axis(), (std::pair<double, double>{0, 1024})) << "no trace: nothing to zoom on";
  o.form->ShowTrace(OscilloscopeAlone::Trace(1, 200));
  EXPECT_EQ(o.form->TracesDrawn(), 0) << "no trace runs";

  o.form->UpDown1->SetPosition(2);
  o.form->UpDown2->SetPosition(1000);
  o.form->saveflag->setChecked(true);
  o.form->CaptureClick();
  ASSERT_EQ(o.triggers, std::vector<std::string>({"21000"}));
  EXPECT_FALSE(o.form->UpDown1->isEnabled());
  for (int cup : {3, 3, 7, 121}) o.form->ShowTrace(OscilloscopeAlone::Trace(cup, 300));
  EXPECT_EQ(o.form->copertura->text().toStdString(), "   2 /  120") << "cup 121 is beyond the chain";
  // Line 2's window is 10 to 90.
  EXPECT_EQ(o.form->Drawn().inside.front().first, 10);
  EXPECT_EQ(o.form->Drawn().inside.back().first, 90);
  o.form->Button1Click();
  EXPECT_EQ(o.form->Axis(), (std::pair<double, double>{300, 420}));
  EXPECT_EQ(o.dir.Read("ondal2.osc").substr(0, 8), "T=0003\r\n");
  EXPECT_EQ(o.dir.Read("ondal1.osc"), "");

  o.stopAnswer = false;
  o.form->CaptureClick();  // "Ferma"
  EXPECT_FALSE(o.form->Running());
  EXPECT_TRUE(o.form->UpDown1->isEnabled());
  EXPECT_EQ(o.dialogs.Texts(ScriptedDialogs::Kind::Information),
            std::vector<std::string>({TTestOscilloscopio::kStopFailed}));
  o.form->UpDown1->SetPosition(1);
  EXPECT_EQ(o.form->copertura->text().toStdString(), "   0 /  120");

  // A start the unit refuses leaves the window stopped, the line free.
  o.startAnswer = false;
  o.form->CaptureClick();
  EXPECT_FALSE(o.form->Running());
  EXPECT_EQ(o.form->Capture->text(), "Cattura");
  EXPECT_TRUE(o.form->UpDown1->isEnabled());
  // Closing a running window stops its trace.
  o.startAnswer = true;
  o.form->CaptureClick();
  const int stopsBefore = o.stops;
  o.form->reject();
  EXPECT_EQ(o.stops, stopsBefore + 1);
}
