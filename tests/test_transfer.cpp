// The download one frame per tick.
#include <gtest/gtest.h>

#include <functional>

#include "FakeLine.h"
#include "MainPresenter.h"
#include "ProgramTextsSample.h"
#include "TotalsText.h"
#include "Transfer.h"

namespace {
struct TransferRig {
  VirtualClock clock;
  FakeLine line{clock};
  ScriptedUnit unit{line};
  ScriptedDialogs dialogs;
  cRT61 rt{line, clock};
  RunState run;
  cTransfer transfer{run, rt, dialogs};
  int interruptions = 0;
  int restarts = 0;
  std::vector<std::string> panels;

  TransferRig() {
    transfer.ProgramFrames = *BuildProgramFrames(ProgramSeven(), 7, 0);
    std::array<std::string, 12> totals;
    totals.fill("100");
    transfer.TotalsFrames = *BuildTotalsFrames(totals, 0);
    transfer.OnTotalsSent = [this] { ++restarts; };
    transfer.OnInterrupted = [this] { ++interruptions; };
    unit.answers["A"] = "40700000001\r";  // grading, program 07
  }
  // Panel 2 as the window shows it after a frame.
  std::string PanelText() const {
    return cMainPresenter::DownloadText(
        DownloadFacts{run.TransferLabel, run.TransferProgress, run.Line.Downloading(), run.TransferInterrupted});
  }
  int RunToEnd() {
    int ticks = 0;
    while (run.Line.Downloading() && ticks < 100) {
      transfer.RunTransferStep();
      panels.push_back(PanelText());
      ++ticks;
    }
    return ticks;
  }
};
}  // namespace

TEST(Download, ProgramTakesTwentyFiveTicks) {
  TransferRig r;
  r.transfer.Start(DownloadKind::Program);
  EXPECT_EQ(r.RunToEnd(), 25);
  ASSERT_EQ(r.unit.lines.size(), 25u);
  EXPECT_EQ(r.unit.lines[0], "F07080100110120130140150160170180190200999");
  EXPECT_EQ(r.unit.lines[1], "G011234");
  EXPECT_EQ(r.unit.lines[12], "G1215161718");
  EXPECT_EQ(r.unit.lines[13], "H011001000");
  EXPECT_EQ(r.unit.lines[24].substr(0, 3), "H12");
  EXPECT_EQ(r.panels[0], "Trasf.  Programma Pv6 =   4 %");
  EXPECT_EQ(r.panels[11], "Trasf.  Programma Pv6 =  48 %");
  EXPECT_EQ(r.panels[24], "");  // ended
  EXPECT_EQ(r.run.TransferProgress, 100);
  EXPECT_EQ(r.restarts, 0);
}

TEST(Download, ProgramThenTotalsTakesThirtySevenTicks) {
  TransferRig r;
  r.transfer.Start(DownloadKind::ProgramAndTotals);
  EXPECT_EQ(r.RunToEnd(), 37);
  ASSERT_EQ(r.unit.lines.size(), 37u);
  EXPECT_EQ(r.unit.lines[25], "V8C0100000100");
  EXPECT_EQ(r.unit.lines[36], "V8C1200000100");
  EXPECT_EQ(r.panels[24], "Trasf.  Programma Pv6 =   0 %");  // program done, totals next
  EXPECT_EQ(r.panels[25], "Trasf.  Bolla Pv6 =   8 %");
  EXPECT_EQ(r.panels[36], "");
  EXPECT_EQ(r.restarts, 1);
  EXPECT_EQ(r.run.TransferStep, 0);
  EXPECT_EQ(r.run.TransferProgress, 0);
}

TEST(Download, AFailedFrameIsReportedAndTheNextGoesOnTheNextTick) {
  TransferRig r;
  r.unit.dropEchoIf = [](char c) { return c == 'G'; };
  r.transfer.Start(DownloadKind::Program);
  EXPECT_EQ(r.RunToEnd(), 25);
  EXPECT_EQ(r.dialogs.Texts(ScriptedDialogs::Kind::Error).size(), 12u);
  EXPECT_EQ(r.dialogs.Texts(ScriptedDialogs::Kind::Error)[0], "Il comando G non è andato a buon fine");
  EXPECT_EQ(r.unit.lines.back().substr(0, 3), "H12");

  // Starting again while one runs starts from the first frame.
  r.unit.dropEchoIf = nullptr;
  r.transfer.Start(DownloadKind::Program);
  r.transfer.RunTransferStep();
  r.transfer.RunTransferStep();
  r.transfer.Start(DownloadKind::Program);
  r.unit.lines.clear();
  r.RunToEnd();
  EXPECT_EQ(r.unit.lines.size(), 25u);
  EXPECT_EQ(r.unit.lines[0][0], 'F');
}

TEST(Download, UnitSwitchedOffMidwayEndsTheDownloadWithoutABoxPerFrame) {
  // Program and program-then-totals, the unit going silent on a G frame
  // and on a totals frame.
  struct Case {
    DownloadKind mode;
    int ticksBeforeOff;
    char lastLetter;
  };
  for (const Case c : {Case{DownloadKind::Program, 11, 'G'}, Case{DownloadKind::ProgramAndTotals, 30, 'V'}}) {
    TransferRig r;
    r.transfer.Start(c.mode);
    for (int i = 0; i < c.ticksBeforeOff; ++i) r.transfer.RunTransferStep();
    ASSERT_EQ(r.run.Line.Download(), c.ticksBeforeOff < 25 ? c.mode : DownloadKind::Totals);
    r.unit.silent = true;
    r.line.written.clear();
    const double before = r.clock.SecondsSinceStart();

    EXPECT_EQ(r.RunToEnd(), 1) << static_cast<int>(c.mode);  // the tick of the frame ends it
    EXPECT_EQ(r.interruptions, 1);
    EXPECT_FALSE(r.run.Line.Downloading());
    EXPECT_TRUE(r.run.TransferInterrupted);
    EXPECT_EQ(r.PanelText(), "Trasf. interrotto");
    // The frame's own failure box is replaced by the one message.
    EXPECT_TRUE(r.dialogs.Entries().empty());
    // Five attempts of the frame, then one status request, then nothing.
    EXPECT_EQ(r.line.written.front(), c.lastLetter);
    EXPECT_EQ(r.line.written.substr(r.line.written.size() - 2), "A\r");
    // About 8.6 s of echo waits and one silent status, not one per frame left.
    EXPECT_LT(r.clock.SecondsSinceStart() - before, 12.0);
    r.transfer.RunTransferStep();
    EXPECT_EQ(r.interruptions, 1);

    // A new download clears the interruption.
    r.unit.silent = false;
    r.transfer.Start(DownloadKind::Program);
    EXPECT_FALSE(r.run.TransferInterrupted);
    EXPECT_NE(r.PanelText(), "Trasf. interrotto");
  }
}

TEST(TotalsAndCosts, ProductionAndCostFigures) {
  cTotals t;
  t.StartMinutes = 1000;
  t.NowMinutes = 1030;
  t.StartTotal = 100;
  t.CurrentTotal = 100 + 1500000;
  EXPECT_EQ(ProductionText(t), "Produzione oraria =   30 ql/h");
  t.CostPerMinute = 1000;
  t.LotCost = 1;  // armed
  ASSERT_TRUE(t.UpdateCost());
  EXPECT_EQ(CostText(t), "Costo/Kg = L.    20 ( € 0.010)");
  EXPECT_EQ(t.LotCost, 30000);

  t.CurrentTotal = t.StartTotal;
  EXPECT_EQ(ProductionText(t), "Produzione oraria =    0 ql/h");
  ASSERT_TRUE(t.UpdateCost());
  EXPECT_EQ(CostText(t), "Costo/Kg = L.0 ( €0.000)");

  cTotals off;
  EXPECT_FALSE(off.UpdateCost());  // the cost display is off

  EXPECT_EQ(cTotals::StaffCostPerMinute({2, 1, 0}, {18000, 24000, 0}), 1000);
  EXPECT_EQ(FormatFixed(60000 / cTotals::kLirePerEuro, 0, 3), "30.987");
  EXPECT_EQ(FormatFixed(1000 / cTotals::kLirePerEuro, 0, 3), "0.516");
  EXPECT_EQ(RoundHalfEven(1936.27 * 10.50), 20331);
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);

  // A line faster than 9999 quintals an hour is written whole.
  t.CurrentTotal = t.StartTotal + 600000000;
  EXPECT_EQ(ProductionText(t), "Produzione oraria = 12000 ql/h");
}

TEST(TotalsAndCosts, MeasurementBaseIsTakenWithTheFirstReading) {
  // Start-up at minute 1000; the unit already holds 1 000 000 g and is
  // first read an hour later, then again a minute after that with 83 kg
  // more: the production is 83 kg a minute, 50 ql/h.
  cTotals t;
  t.AwaitFirstReading(1000);
  t.grand = 1000000;
  t.TakeReadingTime(1060);
  EXPECT_EQ(t.StartTotal, 1000000);
  EXPECT_DOUBLE_EQ(t.StartMinutes, 1060);
  t.grand = 1083000;
  t.TakeReadingTime(1061);
  EXPECT_EQ(ProductionText(t), "Produzione oraria =   50 ql/h");

  // A restart takes weight and time together; a reading 0.4 s later
  // measures 0.4 s, so a cost of 1000 lire a minute stays armed. A restart
  // on a unit that has graded nothing yet is a base all the same: the
  // weight graded afterwards counts from the restart's time.
  for (const std::int32_t grand : {1083000, 0}) {
    t.grand = grand;
    t.CostPerMinute = 1000;
    t.LotCost = 1000;
    t.RestartMeasurement(2000);
    t.TakeReadingTime(2000 + 0.4 / 60);
    EXPECT_TRUE(t.UpdateCost()) << grand;
    EXPECT_EQ(t.LotCost, 7) << grand;
    t.grand = grand + 83000;
    t.TakeReadingTime(2001);
    EXPECT_EQ(t.StartTotal, grand);
    EXPECT_EQ(ProductionText(t), "Produzione oraria =   50 ql/h") << grand;
  }
}

TEST(TotalsAndCosts, DisplayInGramsAndKilograms) {
  cTotals t;
  rcRichiestaTotali answer;
  answer.exitTotals[0] = "00012345";
  answer.exitTotals[1] = "00007655";
  answer.exitTotals[2] = "0000abc0";  // not a number: 0
  t.Take(answer);
  EXPECT_EQ(t.worked, 20000);
  EXPECT_EQ(t.grand, 20000);
  const TotalsDisplay g = TotalsDisplayOf(t, true, 0);
  EXPECT_EQ(g.classTotals[0], "   12345");
  EXPECT_EQ(g.classTotals[2], "       0");
  EXPECT_EQ(g.classShares[0], "61.72");
  EXPECT_EQ(g.classShares[2], "0.00");
  EXPECT_EQ(g.workedShare, "100.00");
  const TotalsDisplay kg = TotalsDisplayOf(t, false, 0);
  EXPECT_EQ(kg.classTotals[0], "  12.3");
  const TotalsDisplay x10 = TotalsDisplayOf(t, true, 10);
  EXPECT_EQ(x10.classTotals[0], "  123450");  // ten times the counts

  // Totals past eight digits are shown whole, never cut.
  answer.exitTotals[0] = "99999999";
  answer.exitTotals[1] = "20000001";
  t.Take(answer);
  EXPECT_EQ(TotalsDisplayOf(t, true, 0).grand, "120000000");
  EXPECT_EQ(TotalsDisplayOf(t, true, 10).classTotals[0], "999999990");

  cTotals empty;
  const TotalsDisplay none = TotalsDisplayOf(empty, true, 0);
  EXPECT_EQ(none.classShares[0], "");
  EXPECT_EQ(none.workedShare, "");
}
