// Run control against the simulated control unit: the lot in progress kept
// across a stop, the reload of a unit that lost its program, a whole lot
// from zeroing to its record in the archive, and a resumed lot saved over
// its own number.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>

#include "MainSimFixture.h"
#include "ProgramCommands.h"
#include "LotTotals.h"
#include "ReportCommands.h"
#include "pv6dat.h"
#include "pv6mf.h"
#include "pv6slprg.h"

namespace {

// A program of twelve classes from 100 g up, one exit each.
void StoreProgram(const TempDir& dir, int number, const std::string& name) {
  cProgramStore store(dir.path);
  std::string error;
  ASSERT_TRUE(store.LoadProgramList(error)) << error;
  rcProgramma p;
  p.NomeProgramma = name;
  for (size_t k = 0; k < 13; ++k) p.LimiteCal[k] = std::to_string(100 + 20 * k);
  for (size_t k = 0; k < 12; ++k) {
    p.NomeCal[k] = "C" + std::to_string(k + 1);
    p.Uscita[k * 4] = std::to_string(k + 1);
  }
  store.current = p;
  ASSERT_TRUE(store.WriteProgram(number, error)) << error;
}

std::string Line(const std::string& text) { return text + "\r\n"; }

// "pv6.tmp" of a lot of program 1: grower data, declared weight, totals.
std::string TemporaryLotFile(int resumed, int program, const std::array<std::string, 12>& totals) {
  std::string out = Line(FixRight(std::to_string(resumed), 4)) + Line(FixRight(std::to_string(program), 4)) +
                    Line("R12") + Line("ROSSI MARIO") + Line("B0042") + Line("MELE DAL CAMPO 3") +
                    Line("    2500") + Line("       0") + Line("       0");
  for (const auto& t : totals) out += Line(FixRight(t, 8));
  return out;
}

// The unit's class totals as its control channel reports them.
std::array<std::string, 12> UnitTotals(pv6sim::SimProcess& sim) {
  std::istringstream in(sim.Control("totals").substr(3));
  std::array<std::string, 12> totals;
  for (auto& t : totals) in >> t;
  return totals;
}

}  // namespace

TEST_F(MainAgainstSim, AStopFromOutsideKeepsTheLotInProgress) {
  StoreProgram(dir, 1, "MELE");
  std::array<std::string, 12> before;
  before.fill("0");
  dir.Write("pv6.tmp", TemporaryLotFile(0, 1, before));
  Start({"--no-pace", "--step-ms", "50"});
  // The grower's data typed before the restart are the lot's again.
  EXPECT_EQ(main->RunControl()->Data().Codice, "R12");
  EXPECT_EQ(main->RunControl()->Data().Descrizione, "ROSSI MARIO");
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Information).empty());
  ASSERT_TRUE(RunUntil([&] { return main->State().UnitReady && main->State().UnitState >= 1; }, 10000));
  main->LoadProgram(1);
  ASSERT_TRUE(RunUntil([&] { return main->State().CurrentProgram == 1; }, 15000));
  // Grading for a while, then a stop from outside.
  ASSERT_TRUE(RunUntil([&] { return std::stol(UnitTotals(sim)[0]) > 0 || std::stol(UnitTotals(sim)[5]) > 0; }, 15000));
  Reply("rate 0");  // the chain stops: the totals stay put
  main->Totali1Click();
  ASSERT_TRUE(Settle());
  const auto totals = UnitTotals(sim);
  main->StopFromOutside();
  ASSERT_TRUE(RunUntil([&] { return !main->isVisible(); }, 15000));
  EXPECT_EQ(dir.Read("pv6.tmp"), TemporaryLotFile(0, 1, totals));
  EXPECT_EQ(LogCount("Stop PV6\r\n"), 1);
}

TEST_F(MainAgainstSim, AUnitThatLostItsProgramGetsProgramAndTotalsBackOnePerTick) {
  StoreProgram(dir, 1, "MELE");
  std::array<std::string, 12> totals;
  for (size_t k = 0; k < 12; ++k) totals[k] = std::to_string(1000 * (k + 1) + 7);
  dir.Write("pv6.tmp", TemporaryLotFile(0, 1, totals));
  Start({"--no-pace", "--step-ms", "50"});
  // The unit comes up grading with no program: the lot goes back in.
  ASSERT_TRUE(RunUntil([&] { return sim.Received().find("V8C1200012007\r") != std::string::npos; }, 20000))
      << dir.Read("pv6.log");
  EXPECT_EQ(LogCount("reload Bolla (0)\r\n"), 1);
  std::string expected = "F01100120140160180200220240260280300320340\r";
  for (int i = 1; i <= 12; ++i) expected += "G" + ZeroFill(i, 2) + ZeroFill(i, 2) + "000000\r";
  for (int i = 1; i <= 12; ++i) expected += "H" + ZeroFill(i, 2) + "0000000\r";
  for (int i = 1; i <= 12; ++i) expected += "V8C" + ZeroFill(i, 2) + ZeroFill(1000 * i + 7, 8) + "\r";
  const std::string got = sim.Received();
  EXPECT_NE(got.find(expected), std::string::npos) << got << "\n" << dir.Read("pv6.log");
  // The unit counts on from the lot's totals.
  EXPECT_GE(std::stol(UnitTotals(sim)[2]), 3007);
}

TEST_F(MainAgainstSim, AWholeLotIsArchivedAndAResumedLotSavedOverItsOwnNumber) {
  StoreProgram(dir, 1, "MELE");
  Start({"--no-pace", "--step-ms", "50"});
  ASSERT_TRUE(RunUntil([&] { return main->State().UnitReady && main->State().UnitState >= 1; }, 10000));
  main->RunControl()->Data() = LotData{"B0042", "R12", "ROSSI MARIO", "PRIMA RACCOLTA"};
  main->LoadProgram(1);
  ASSERT_TRUE(RunUntil([&] { return main->State().CurrentProgram == 1; }, 15000));
  dialogs.SetConfirmAnswer(true);
  main->Menu()->Action("Start1")->trigger();  // "&Azzeramento"
  ASSERT_TRUE(Settle());
  EXPECT_EQ(UnitTotals(sim)[0].substr(0, 1), "0");  // zeroed (grading may add a little at once)
  ASSERT_TRUE(RunUntil([&] { return std::stol(UnitTotals(sim)[0]) + std::stol(UnitTotals(sim)[6]) > 0; }, 15000));
  Reply("rate 0");
  // The chain has stopped: what the unit counted is what the lot must hold.
  QElapsedTimer still;
  still.start();
  RunUntil([&] { return still.elapsed() > 500; }, 1000);
  const auto counted = UnitTotals(sim);
  main->Menu()->Action("Partita1")->trigger();  // "&Fine Lavorazione"
  ASSERT_TRUE(Settle());
  // The record holds the unit's totals and the grower's data.
  cLotArchive archive(dir.path);
  std::string error;
  ASSERT_TRUE(archive.LoadLotList(error)) << error;
  ASSERT_EQ(archive.Count(), 1);
  rcBolla lot;
  ASSERT_TRUE(archive.ReadLot(1, lot, error));
  // After the end the unit was zeroed again: compare with what the report got.
  ASSERT_EQ(main->LotReports().size(), 1u);
  const auto& report = main->LotReports()[0];
  EXPECT_EQ(report.number, 1);
  EXPECT_EQ(report.title, "LAVORAZIONE");
  const std::string record = dir.Read("bolle.dat");
  ASSERT_EQ(record.size(), 195u);
  EXPECT_EQ(record.substr(0, 2), " 1");
  EXPECT_EQ(record.substr(15, 8), "       0");
  EXPECT_EQ(record.substr(23, 6), "B0042 ");
  EXPECT_EQ(record.substr(29, 4), "R12 ");
  EXPECT_EQ(record.substr(33, 20), "ROSSI MARIO         ");
  EXPECT_EQ(record.substr(53, 30), "PRIMA RACCOLTA                ");
  for (size_t k = 0; k < 12; ++k) {
    EXPECT_EQ(record.substr(83 + 8 * k, 8), FixRight(counted[k], 8)) << k;
    EXPECT_EQ(record.substr(83 + 8 * k, 8), FixRight(report.lot.TotC[k], 8)) << k;
    EXPECT_EQ(lot.TotC[k], FixRight(report.lot.TotC[k], 8)) << k;
  }
  EXPECT_EQ(main->RunControl()->Data().Codice, "");  // emptied for the next lot
  EXPECT_EQ(main->State().LotResumed, false);

  // "&Riprende Bolla" of lot 1, graded on, ended again: saved over number 1.
  ScriptedModal modal;
  main->SetModalSeam(&modal);
  modal.Push([](QDialog* d) {
    auto* list = static_cast<TListaProgrammi*>(d);
    EXPECT_EQ(list->Caption(), "Lista Bolle");
    list->ListaBoxClick(0);
    return list->result();
  });
  Reply("rate 50");
  main->Menu()->Action("Riprende1")->trigger();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(LogCount("Reload bolla da operatore\r\n"), 1);
  ASSERT_TRUE(RunUntil([&] { return main->State().LotResumed && !main->State().Line.Downloading(); }, 15000));
  // Shown once the lot went down whole.
  ASSERT_TRUE(RunUntil([&] { return main->Frame()->LavorPrec->text() == "Lavorazione precedente n:    1"; }, 5000));
  // And kept on disk as resumed lot 1: a crash now never turns it into a new lot.
  EXPECT_EQ(dir.Read("pv6.tmp").substr(0, 12), "   1\r\n   1\r\n");
  // The unit loses its program: the resumed lot goes back in by itself,
  // program and totals, and grading goes on from the lot's totals.
  sim.Clear();
  Reply("lose-program");
  ASSERT_TRUE(RunUntil([&] { return LogCount("Reload Bolla x \r\n") == 1; }, 15000));
  ASSERT_TRUE(RunUntil([&] { return sim.Received().find("V8C12") != std::string::npos; }, 15000));
  EXPECT_GE(std::stol(UnitTotals(sim)[0]), std::stol(counted[0]));
  ASSERT_TRUE(RunUntil([&] { return !main->State().Line.Downloading() && main->State().CurrentProgram == 1; }, 15000));
  Reply("rate 0");
  main->Menu()->Action("Partita1")->trigger();
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(archive.LoadLotList(error));
  EXPECT_EQ(archive.Count(), 1);
  ASSERT_EQ(main->LotReports().size(), 2u);
  EXPECT_EQ(main->LotReports()[1].number, 1);
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Error).empty());
}

TEST_F(MainAgainstSim, TotalsAreReadByThemselvesWhileTheUnitGrades) {
  StoreProgram(dir, 1, "MELE");
  dir.Write("pv6.ini", "[custom]\ntotali-auto=1\n");
  Start({"--no-pace", "--step-ms", "50"});
  ASSERT_TRUE(WorkProgram(1));
  auto readings = [&] {
    const std::string got = sim.Received();
    int n = 0;
    for (size_t at = got.find("V2\r"); at != std::string::npos; at = got.find("V2\r", at + 1)) ++n;
    return n;
  };
  sim.Clear();
  QElapsedTimer t;
  t.start();
  // One a second, between the status requests, and the window follows:
  // three readings waited for (a loaded machine may be late), taking two
  // periods at the least (a timer may fire a little early).
  ASSERT_TRUE(RunUntil([&] { return readings() >= 3; }, 30000));
  EXPECT_GE(t.elapsed(), 1800);
  EXPECT_GT(main->Frame()->Totale->text().toLong(), 0);
  // None while the unit is off.
  Reply("power off");
  ASSERT_TRUE(RunUntil([&] { return !main->State().UnitOn; }, 8000));
  sim.Clear();
  t.restart();
  RunUntil([&] { return t.elapsed() > 3000; }, 5000);
  EXPECT_EQ(readings(), 0);
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Error).empty());
}

TEST_F(MainAgainstSim, DatiKeepsTheLotDataAndChiudiPutsThemBack) {
  Start();
  ScriptedModal modal;
  main->SetModalSeam(&modal);
  modal.Push([](QDialog* d) {
    auto* f = static_cast<TModDati*>(d);
    f->Numero->setText("B0042");
    f->Descrizione->setText("ROSSI MARIO");
    f->SalvaClick();
    return f->result();
  });
  main->Dati1Click();
  EXPECT_EQ(main->RunControl()->Data().Numero, "B0042");
  EXPECT_EQ(main->RunControl()->Data().Descrizione, "ROSSI MARIO");
  modal.Push([](QDialog* d) {
    auto* f = static_cast<TModDati*>(d);
    f->Numero->setText("X");
    f->AnnullaClick();
    return f->result();
  });
  main->Dati1Click();
  EXPECT_EQ(main->RunControl()->Data().Numero, "B0042");
}

TEST_F(MainAgainstSim, AReprintWithPartitaShowsTheLotEditorsFigures) {
  StoreProgram(dir, 1, "MELE");
  rcBolla lot;
  lot.NProgramma = " 1";
  lot.DataBolla = "13-12-26";
  lot.TimeBolla = "08:05";
  lot.TotalePart = "10";
  for (auto& t : lot.TotC) t = "0";
  lot.TotC[0] = "7500";
  lot.TotC[1] = "2500";
  lot.Pesato = lot.NonPesato = "0";
  cLotArchive archive(dir.path);
  std::string error;
  ASSERT_TRUE(archive.WriteLot(1, lot, error)) << error;
  ::mkdir((dir / "pdf").c_str(), 0755);
  Options options;
  options.ini = dir / "pv6.ini";
  options.workdir = dir.path;
  options.printToPdf = dir / "pdf";
  main = std::make_unique<TMain>(options, dialogs);
  main->show();
  ScriptedModal modal;
  main->SetModalSeam(&modal);
  modal.Push([](QDialog* d) {
    auto* list = static_cast<TListaProgrammi*>(d);
    list->Scart->setChecked(false);  // "Partita" alone
    list->ListaBoxClick(0);
    return list->result();
  });
  main->ReportCommands()->Stampa2Click();
  const std::string pdf = main->ReportCommands()->LastOutcome().pdf.toStdString();
  ASSERT_FALSE(pdf.empty());
  FILE* p = ::popen(("pdftotext -layout '" + pdf + "' - 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string text;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  ::pclose(p);
  // The declared 10 kg spread as the lot editor does: whole kilograms 8 and
  // 2 (7.5 and 2.5, the larger class taking the kilogram left over), never
  // the measured grams.
  EXPECT_EQ(ComputeLotTotals(lot, true, true, false).TotC[0], "       8");
  EXPECT_EQ(text.find("7500"), std::string::npos) << text;
  EXPECT_NE(text.find(" 8 kg"), std::string::npos) << text;
  EXPECT_NE(text.find(" 2 kg"), std::string::npos) << text;
}

// ------------------------------------------------- lots never lost or doubled

namespace {

struct LotSafety : MainAgainstSim {
  // The supervisor starts against a unit already in state "state" (4: it
  // grades with no program, as after a power cut of the whole packhouse).
  void StartAt(int state) {
    ASSERT_TRUE(sim.Start({"--no-pace", "--step-ms", "600000"}));
    Reply("set-state " + std::to_string(state));
    OpenMain();
  }
  // A stop and a new start of the supervisor, the unit left as it is.
  void Restart() {
    main->FineClick();
    ASSERT_TRUE(RunUntil([&] { return !main->isVisible(); }, 15000));
    main.reset();
    OpenMain();
  }
  // Program 1 in the unit, grading; the chain then stops so that the
  // totals stay put.
  void GradeALot() {
    ASSERT_TRUE(WorkProgram(1));
    ASSERT_TRUE(RunUntil([&] { return Weight(UnitTotals(sim)) > 0; }, 15000));
    Reply("rate 0");
    main->Totali1Click();
    ASSERT_TRUE(Settle());
  }
  // "pv6.fin" as an end of lot leaves it: lot n archived as record, the
  // unit holding `each` in every class when it was archived.
  void MarkPending(int n, const std::string& record, std::int64_t each) {
    PendingZero pending;
    pending.lot = n;
    pending.record = record;
    pending.classes.fill(each);
    pending.grand = 12 * each;
    std::string error;
    ASSERT_TRUE(SavePendingZero(dir / "pv6.fin", pending, error)) << error;
  }
  static long Weight(const std::array<std::string, 12>& totals) {
    long sum = 0;
    for (const auto& t : totals) sum += std::stol(t);
    return sum;
  }
  bool AnyText(ScriptedDialogs::Kind kind, const std::string& part) {
    for (const auto& t : dialogs.Texts(kind))
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
  int Lots() {
    cLotArchive archive(dir.path);
    int count = 0;
    std::string error;
    EXPECT_TRUE(archive.CountLots(count, error)) << error;
    return count;
  }
};

std::string ArchivedLot(const std::string& grower, long total) {
  rcBolla lot;
  lot.NProgramma = "1";
  lot.DataBolla = "01-12-26";
  lot.TimeBolla = "08:00";
  lot.TotalePart = "0";
  lot.NomeProd = grower;
  for (auto& t : lot.TotC) t = std::to_string(total);
  lot.Pesato = lot.NonPesato = "0";
  return cLotArchive::BuildRecord(lot);
}

}  // namespace

TEST_F(LotSafety, TheLotOfPv6TmpGoesBackToAUnitGradingWithoutAProgramAndEndsUnderTheNextNumber) {
  StoreProgram(dir, 1, "MELE");
  dir.Write("bolle.dat", ArchivedLot("PRIMO", 10) + ArchivedLot("SECONDO", 20));
  std::array<std::string, 12> totals;
  for (size_t k = 0; k < 12; ++k) totals[k] = std::to_string(1000 * (k + 1) + 7);
  dir.Write("pv6.tmp", TemporaryLotFile(0, 1, totals));
  // State 4 with program 00 from the unit's very first answer.
  StartAt(4);
  ASSERT_TRUE(RunUntil([&] { return sim.Received().find("V8C1200012007\r") != std::string::npos; }, 20000))
      << dir.Read("pv6.log");
  ASSERT_TRUE(RunUntil([&] { return main->State().CurrentProgram == 1 && !main->State().Line.Downloading(); }, 15000));
  EXPECT_FALSE(main->State().LotResumed);  // an ordinary lot in work, not lot 0
  Reply("rate 0");
  const auto counted = UnitTotals(sim);
  dialogs.SetConfirmAnswer(true);
  main->Menu()->Action("Partita1")->trigger();  // "&Fine Lavorazione"
  ASSERT_TRUE(Settle());
  ASSERT_EQ(Lots(), 3);
  const std::string record = dir.Read("bolle.dat").substr(2 * kLotRecordSize);
  EXPECT_EQ(record.substr(33, 20), "ROSSI MARIO         ");
  EXPECT_EQ(record.substr(29, 4), "R12 ");
  for (size_t k = 0; k < 12; ++k) EXPECT_EQ(record.substr(83 + 8 * k, 8), FixRight(counted[k], 8)) << k;
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Error).empty()) << dialogs.Texts(ScriptedDialogs::Kind::Error)[0];
  ASSERT_EQ(main->LotReports().size(), 1u);
  EXPECT_EQ(main->LotReports()[0].number, 3);
}

TEST_F(LotSafety, Pv6TmpFollowsEveryReadingAndFineWithTheUnitOffKeepsTheLastOne) {
  StoreProgram(dir, 1, "MELE");
  Start({"--no-pace", "--step-ms", "50"});
  main->RunControl()->Data() = LotData{"B0042", "R12", "ROSSI MARIO", "MELE DAL CAMPO 3"};
  GradeALot();
  const auto totals = UnitTotals(sim);
  // Kept at the reading, before any stop: a crash now loses nothing.
  std::string expected = TemporaryLotFile(0, 1, totals);
  expected.replace(expected.find("    2500"), 8, "       0");  // no declared weight in this lot
  EXPECT_EQ(dir.Read("pv6.tmp"), expected);
  Reply("power off");
  ASSERT_TRUE(RunUntil([&] { return !main->State().UnitOn; }, 8000));
  main->RunControl()->Data().Note = "NOTA DOPO";
  main->FineClick();
  ASSERT_TRUE(RunUntil([&] { return !main->isVisible(); }, 15000));
  TemporaryLot kept;
  ASSERT_TRUE(LoadCurrentLot(dir / "pv6.tmp", kept));
  EXPECT_EQ(kept.program, 1);
  EXPECT_EQ(kept.lot.Note, "NOTA DOPO");
  for (size_t k = 0; k < 12; ++k) EXPECT_EQ(std::stol(kept.lot.TotC[k]), std::stol(totals[k])) << k;
}

TEST_F(LotSafety, AnEndOfLotWhoseRecordCannotBeWrittenLeavesTheLotInTheUnit) {
  StoreProgram(dir, 1, "MELE");
  std::filesystem::create_directory(dir / "bolle.dat");  // an archive that cannot be written
  Start({"--no-pace", "--step-ms", "50"});
  GradeALot();
  const auto before = UnitTotals(sim);
  dialogs.Clear();
  dialogs.SetConfirmAnswer(true);
  main->Menu()->Action("Partita1")->trigger();
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(AnyText(ScriptedDialogs::Kind::Error, "NON è stata archiviata")) << dialogs.Entries().size();
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Confirmation).empty());  // no zeroing offered
  EXPECT_TRUE(main->LotReports().empty());
  EXPECT_EQ(UnitTotals(sim), before);
  EXPECT_FALSE(dir.Exists("pv6.fin"));
}

TEST_F(LotSafety, ALotArchivedAndNotZeroedIsNeverArchivedAgainAndItsZeroingIsAskedAtTheNextStart) {
  StoreProgram(dir, 1, "MELE");
  Start({"--no-pace", "--step-ms", "50"});
  GradeALot();
  dialogs.SetConfirmAnswer(false);  // "No" to the zeroing
  main->Menu()->Action("Partita1")->trigger();
  ASSERT_TRUE(Settle());
  ASSERT_EQ(Lots(), 1);
  EXPECT_TRUE(AnyText(ScriptedDialogs::Kind::Information, "Totali NON azzerati"));
  EXPECT_TRUE(dir.Exists("pv6.fin"));
  // The same totals again: refused, the zeroing asked first.
  dialogs.Clear();
  main->Menu()->Action("Partita1")->trigger();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Lots(), 1);
  EXPECT_TRUE(AnyText(ScriptedDialogs::Kind::Confirmation, "NON sono stati azzerati"));
  EXPECT_GT(Weight(UnitTotals(sim)), 0);
  // A new start asks as soon as the unit answers; Yes zeroes it.
  dialogs.SetConfirmAnswer(true);
  dialogs.Clear();
  Restart();
  ASSERT_TRUE(RunUntil([&] { return !dir.Exists("pv6.fin"); }, 20000)) << dir.Read("pv6.log");
  EXPECT_TRUE(AnyText(ScriptedDialogs::Kind::Confirmation, "La bolla 1 è archiviata"));
  EXPECT_EQ(Weight(UnitTotals(sim)), 0);
  EXPECT_EQ(Lots(), 1);
}

TEST_F(LotSafety, AMarkWhoseRecordWasNeverWrittenIsVoidAtTheNextStart) {
  // A crash between the mark and the record: the lot was never archived.
  StoreProgram(dir, 1, "MELE");
  dir.Write("bolle.dat", ArchivedLot("PRIMO", 10));
  PendingZero pending;
  pending.lot = 2;
  pending.record = ArchivedLot("SECONDO", 20);
  std::string error;
  ASSERT_TRUE(SavePendingZero(dir / "pv6.fin", pending, error)) << error;
  Start({"--no-pace", "--step-ms", "50"});
  GradeALot();
  ASSERT_TRUE(RunUntil([&] { return !dir.Exists("pv6.fin"); }, 10000));
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Confirmation).empty());
  // The lot in work ends as any other, under number 2.
  dialogs.SetConfirmAnswer(true);
  main->Menu()->Action("Partita1")->trigger();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Lots(), 2);
}

TEST_F(LotSafety, ALotWhoseTotalsCannotBeReadIsNeitherArchivedNorPrintedNorZeroed) {
  StoreProgram(dir, 1, "MELE");
  Start({"--no-pace", "--step-ms", "50"});
  GradeALot();
  ASSERT_TRUE(main->State().UnitOn);
  Reply("silent on");  // switched off a moment ago: the status has not found it yet
  dialogs.Clear();
  main->Menu()->Action("Partita1")->trigger();
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(AnyText(ScriptedDialogs::Kind::Error, cRunControl::kTotalsNotRead));
  EXPECT_EQ(Lots(), 0);
  EXPECT_TRUE(main->LotReports().empty());
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Confirmation).empty());
}

TEST_F(LotSafety, AResumeCutShortLeavesTheArchivedLotAsItWasAndTheBandKnowsAtOnce) {
  StoreProgram(dir, 1, "MELE");
  const std::string archived = ArchivedLot("PRIMO", 10);
  dir.Write("bolle.dat", archived);
  Start({"--no-pace", "--step-ms", "50"});
  ASSERT_TRUE(RunUntil([&] { return main->State().UnitReady && main->State().UnitState >= 1; }, 10000));
  ScriptedModal modal;
  main->SetModalSeam(&modal);
  modal.Push([](QDialog* d) {
    static_cast<TListaProgrammi*>(d)->ListaBoxClick(0);
    return static_cast<TListaProgrammi*>(d)->result();
  });
  // What the window knows while the box of the interruption is open.
  std::optional<bool> unitOnAtTheBox;
  dialogs.OnError = [&] {
    if (!unitOnAtTheBox) unitOnAtTheBox = main->State().UnitOn;
  };
  dialogs.SetConfirmAnswer(true);
  main->Menu()->Action("Riprende1")->trigger();
  ASSERT_TRUE(RunUntil([&] { return main->State().Line.Downloading(); }, 10000));
  Reply("power off");
  ASSERT_TRUE(RunUntil([&] { return AnyText(ScriptedDialogs::Kind::Error, "non è stata ripresa"); }, 20000));
  ASSERT_TRUE(unitOnAtTheBox.has_value());
  EXPECT_FALSE(*unitOnAtTheBox);
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(main->State().LotResumed);
  // "Fine" and the archive is untouched.
  main->FineClick();
  ASSERT_TRUE(RunUntil([&] { return !main->isVisible(); }, 15000));
  EXPECT_EQ(dir.Read("bolle.dat"), archived);
}

TEST_F(LotSafety, ResumingOverTotalsThatBelongToNoArchivedLotAsksFirstNamingTheWeight) {
  StoreProgram(dir, 1, "MELE");
  dir.Write("bolle.dat", ArchivedLot("PRIMO", 10));
  Start({"--no-pace", "--step-ms", "50"});
  GradeALot();
  ScriptedModal modal;
  main->SetModalSeam(&modal);
  modal.Push([](QDialog* d) {
    static_cast<TListaProgrammi*>(d)->ListaBoxClick(0);
    return static_cast<TListaProgrammi*>(d)->result();
  });
  dialogs.SetConfirmAnswer(false);
  sim.Clear();
  main->Menu()->Action("Riprende1")->trigger();
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(AnyText(ScriptedDialogs::Kind::Confirmation, "Kg di prodotto non archiviato"));
  EXPECT_EQ(sim.Received().find("F01"), std::string::npos);  // nothing went down
  EXPECT_FALSE(main->State().LotResumed);
}

TEST_F(LotSafety, AResumedLotMissingFromTheArchiveIsGivenUpOnceAndAProgramAsked) {
  StoreProgram(dir, 1, "MELE");
  std::array<std::string, 12> totals;
  totals.fill("500");
  dir.Write("pv6.tmp", TemporaryLotFile(5, 1, totals));  // lot 5, not in the archive
  StartAt(4);
  ScriptedModal modal;  // the picker is cancelled
  main->SetModalSeam(&modal);
  ASSERT_TRUE(RunUntil([&] { return AnyText(ScriptedDialogs::Kind::Error, "non è nell'archivio"); }, 20000))
      << dir.Read("pv6.log");
  ASSERT_TRUE(RunUntil([&] { return modal.Shown() == 1; }, 5000));
  // A few more status requests: no retry, no further line or box.
  const std::string received = sim.Received();
  ASSERT_TRUE(RunUntil([&] { return sim.Received().size() > received.size() + 8; }, 15000));
  EXPECT_EQ(LogCount("reload Bolla 5 non riuscito"), 1);
  EXPECT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Error).size(), 1u);
  EXPECT_EQ(modal.Shown(), 1);
}

TEST_F(LotSafety, AnAutomaticReadingThatFailsShowsNoBox) {
  StoreProgram(dir, 1, "MELE");
  dir.Write("pv6.ini", "[custom]\ntotali-auto=1\n");
  Start({"--no-pace", "--step-ms", "50"});
  ASSERT_TRUE(WorkProgram(1));
  Reply("silent on");
  ASSERT_TRUE(RunUntil([&] { return LogCount("Lettura automatica dei totali non riuscita") == 1; }, 20000))
      << dir.Read("pv6.log");
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Error).empty());
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Beep).empty());
}

TEST_F(LotSafety, AMarkThatOutlivedItsZeroingGoesWithoutAQuestion) {
  // A crash after the unit took the zeroing and before the mark went: the
  // unit's totals are below the archived ones, so the zeroing was done.
  StoreProgram(dir, 1, "MELE");
  const std::string record = ArchivedLot("PRIMO", 10);
  dir.Write("bolle.dat", record);
  MarkPending(1, record, 1000000);
  Start({"--no-pace", "--step-ms", "50"});
  ASSERT_TRUE(RunUntil([&] { return !dir.Exists("pv6.fin"); }, 15000)) << dir.Read("pv6.log");
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Confirmation).empty());
  EXPECT_EQ(LogCount("Bolla 1: totali gi\xE0 azzerati"), 1);  // the log is Latin-1
  EXPECT_EQ(dir.Read("bolle.dat"), record);
}

TEST_F(LotSafety, AfterAPowerCutALotAlreadyArchivedGetsItsProgramBackButNeverItsTotals) {
  // The end of lot archived it and the packhouse lost power before the
  // zeroing: the unit comes back grading with no program and no totals.
  StoreProgram(dir, 1, "MELE");
  const std::string record = ArchivedLot("PRIMO", 1000);
  dir.Write("bolle.dat", record);
  std::array<std::string, 12> totals;
  totals.fill("1000");
  dir.Write("pv6.tmp", TemporaryLotFile(0, 1, totals));
  MarkPending(1, record, 1000);
  ASSERT_TRUE(sim.Start({"--no-pace", "--step-ms", "600000"}));
  Reply("set-state 4");
  Reply("rate 0");  // the chain stands: whatever totals the unit shows came from us
  OpenMain();
  ASSERT_TRUE(RunUntil([&] { return main->State().CurrentProgram == 1 && !main->State().Line.Downloading(); }, 20000))
      << dir.Read("pv6.log");
  ASSERT_TRUE(RunUntil([&] { return !dir.Exists("pv6.fin"); }, 15000)) << dir.Read("pv6.log");
  EXPECT_EQ(sim.Received().find("V8C"), std::string::npos);  // no totals went down
  EXPECT_NE(sim.Received().find("F01"), std::string::npos);
  // What a restart would put back now holds none of the archived produce.
  TemporaryLot kept;
  ASSERT_TRUE(LoadCurrentLot(dir / "pv6.tmp", kept));
  for (const auto& t : kept.lot.TotC) EXPECT_EQ(std::stol(t), 0);
  EXPECT_EQ(main->RunControl()->Data().Descrizione, "");
  EXPECT_EQ(Lots(), 1);
}
