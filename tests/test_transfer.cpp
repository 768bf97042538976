// The download one frame per tick.
#include <gtest/gtest.h>

#include <functional>

#include "FakeLine.h"
#include "MainPresenter.h"
#include "ProgramTextsSample.h"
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
