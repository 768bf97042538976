// The main window with its 100 ms timer against the simulated control unit:
// start-up, identification, configuration, unit off and on, the program in
// work, and the operator's reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <unistd.h>

#include "LayoutRequests.h"
#include "MainMenu.h"
#include "TempDir.h"
#include "pv6main.h"
#include "pv6nb.h"
#include "pv6ab.h"
#include "pv6az.h"
#include "pv6ic.h"
#include "pv6mf.h"
#include "ProgramCommands.h"
#include "pv6np.h"
#include "pv6pprog.h"
#include "pv6slprg.h"
#include "sim_process.h"

#include "MainSimFixture.h"

TEST_F(MainAgainstSim, PowerOnIsIdentifiedAndConfiguredAtEveryAnswerInStateZero) {
  Start();
  EXPECT_EQ(main->windowTitle(), "PV6 Calibratrice");
  EXPECT_EQ(main->PanelText(3), "0 - Centralina off ");
  EXPECT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Information),
            std::vector<std::string>{"Bolla temporanea non presente!"});
  EXPECT_FALSE(Enabled("Lavorazione"));

  ASSERT_TRUE(RunUntil([&] { return LogCount("init PV7 board\r\n") >= 2; }, 10000));
  const std::string c = "C" + main->Config().StringaConfig + "\r";
  ASSERT_EQ(main->Config().StringaConfig.size(), 106u);
  const std::string once = "-3000\r-40\r" + c + "-0\r";
  const std::string got = sim.Received();
  EXPECT_EQ(got.substr(0, 8), "A\r>0\r>1\r");
  // The first answer also reports program "00" in place of the 9999 of
  // start-up: that counts as a change of program, whose totals are read.
  const std::string identified = "-3000\r-2\rV2\r" + once;
  EXPECT_EQ(got.substr(8, identified.size()), identified);
  EXPECT_EQ(LogCount("Reload program\r\n"), 1);
  EXPECT_NE(got.find("A\r" + once, 18), std::string::npos);
  EXPECT_EQ(Reply("config"), "OK " + main->Config().StringaConfig);
  EXPECT_TRUE(main->windowTitle().startsWith("PV6 Calibratrice / "));
  EXPECT_TRUE(main->windowTitle().endsWith(" : PV7"));
  EXPECT_EQ(main->PanelText(3), "0 - Accesa    ");
  EXPECT_TRUE(Enabled("Lavorazione"));
  EXPECT_TRUE(Enabled("ToolLavorazione"));
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Error).empty());

  // Leaving state "0" ends the configuring; a tick with nothing due is silent.
  Reply("set-state 1");
  const int inits = LogCount("init PV7 board\r\n");
  ASSERT_TRUE(RunUntil([&] { return main->PanelText(3) == "1 - Stand By"; }, 3000));
  sim.Clear();
  ASSERT_TRUE(RunUntil([&] { return sim.Count() > 0; }, 3000));
  sim.Clear();
  // The 11 ticks between two status requests send nothing at all: over two
  // status periods (2.4 s) the unit gets status requests and nothing else,
  // three at the most. A loaded machine may send fewer, never more, so the
  // bound holds however late it is; a fixed 0.9 s window with none in it
  // did not (a request seen late has the next one soon after).
  QElapsedTimer t;
  t.start();
  RunUntil([&] { return t.elapsed() > 2400; }, 5000);
  const std::string polled = sim.Received();
  // The clearing may fall between the "A" of a request and its CR: what
  // comes after holds status bytes only, whatever the cut.
  EXPECT_LE(std::count(polled.begin(), polled.end(), 'A'), 3) << polled;
  EXPECT_EQ(polled.find_first_not_of("A\r"), std::string::npos) << polled;
  EXPECT_EQ(polled.find("AA"), std::string::npos) << polled;
  EXPECT_EQ(LogCount("init PV7 board\r\n"), inits);
}

// The panels of the status bar take every status's texts (rate, state,
// a download's progress) at a size no text changes: the bar is not laid out
// again for them.
TEST_F(MainAgainstSim, StatusBarPanelsTakeNewTextsWithoutLayingTheBarOut) {
  Start();
  LayoutRequests requests;
  main->statusBar()->installEventFilter(&requests);
  MainView& view = *main;
  const char* const states[] = {"4 - Lavorazione", "2 - Attesa Encoder", "0 - Centralina off "};
  for (int status = 0; status < 3; ++status) {
    view.SetPanel(0, " 7 - MELE GOLDEN EXT");
    view.SetPanel(1, std::to_string(status * 4 + 1) + ",5 tz/s");
    view.SetPanel(2, "Trasf.  Programma Pv6 = " + std::to_string(status * 40) + " %");
    view.SetPanel(3, states[status]);
    QApplication::sendPostedEvents();
    QApplication::processEvents();
  }
  EXPECT_EQ(requests.count, 0);
  EXPECT_EQ(main->PanelText(3), "0 - Centralina off ");
}

TEST_F(MainAgainstSim, ResetCentralinaEndsTheNextInitialisationWithZ) {
  Start();
  ASSERT_TRUE(RunUntil([&] { return LogCount("init PV7 board\r\n") >= 1; }, 10000));
  Reply("set-state 1");
  ASSERT_TRUE(RunUntil([&] { return main->PanelText(3) == "1 - Stand By"; }, 3000));
  dialogs.SetConfirmAnswer(false);
  main->ResetCentralina1Click();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(LogCount("Reset da operatore\r\n"), 0);
  EXPECT_FALSE(main->State().ResetPending);

  dialogs.SetConfirmAnswer(true);
  sim.Clear();
  main->ResetCentralina1Click();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(LogCount("Reset da operatore\r\n"), 1);
  ASSERT_TRUE(RunUntil([&] { return sim.Received().find("Z\r") != std::string::npos; }, 4000));
  const std::string got = sim.Received();
  EXPECT_EQ(got.substr(got.size() - 2), "Z\r");
  EXPECT_NE(got.find("C" + main->Config().StringaConfig + "\r-0\rZ\r"), std::string::npos);
  ASSERT_TRUE(RunUntil([&] { return main->PanelText(3) == "0 - Accesa    "; }, 3000));
}

// "Fine" from the tool bar (or the menu) asks first, "No" the default: a
// stray tap does not stop the supervisor in the middle of a lot. A run with
// no operator (--unattended) closes without asking, as a stop from outside
// does.
TEST_F(MainAgainstSim, FineAsksBeforeClosingTheSupervisor) {
  Start();
  ASSERT_TRUE(RunUntil([&] { return main->State().UnitOn; }, 10000));
  for (const char* item : {"ToolFine", "fine2"}) {
    SCOPED_TRACE(item);
    dialogs.Clear();
    dialogs.SetConfirmAnswer(false);
    if (QToolButton* button = main->Menu()->Button(item)) button->click();
    else main->Menu()->Action(item)->trigger();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Confirmation),
              std::vector<std::string>{"Chiudere il supervisore?"});
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(LogCount("Stop PV6\r\n"), 0);
  }
  dialogs.SetConfirmAnswer(true);
  main->Menu()->Button("ToolFine")->click();
  ASSERT_TRUE(RunUntil([&] { return !main->isVisible(); }, 15000));
  EXPECT_EQ(LogCount("Stop PV6\r\n"), 1);
  main.reset();

  // Unattended: the boxes answer by themselves, and this one is not put.
  dialogs.Clear();
  dialogs.SetConfirmAnswer(false);
  Options options;
  options.ini = dir / "pv6.ini";
  options.workdir = dir.path;
  options.com[1] = sim.PtyPath();
  options.unattended = true;
  main = std::make_unique<TMain>(options, dialogs);
  main->show();
  ASSERT_TRUE(StartupBoxes());
  main->Menu()->Button("ToolFine")->click();
  ASSERT_TRUE(RunUntil([&] { return !main->isVisible(); }, 15000));
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Confirmation).empty());
  EXPECT_EQ(LogCount("Stop PV6\r\n"), 2);
}

TEST_F(MainAgainstSim, UnitSwitchedOffAndOnAgain) {
  Start();
  ASSERT_TRUE(RunUntil([&] { return LogCount("init PV7 board\r\n") >= 1; }, 10000));
  ASSERT_TRUE(RunUntil([&] { return Enabled("Lavorazione"); }, 2000));

  Reply("power off");
  // About 1.2 s to the request and 2.3 s of silence (the cycle's tests time
  // it on a virtual clock); waited for, as a loaded machine may be late.
  ASSERT_TRUE(RunUntil([&] { return main->PanelText(3) == "0 - Centralina off" && !Enabled("Lavorazione"); },
                       30000));
  EXPECT_FALSE(Enabled("Assistenza1"));
  EXPECT_FALSE(Enabled("ToolLavorazione"));
  EXPECT_TRUE(main->PanelAlignment(3) & Qt::AlignRight);
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Error).empty());

  Reply("version PV7 9.99");
  Reply("power on");
  ASSERT_TRUE(RunUntil([&] { return main->windowTitle() == "PV6 Calibratrice / PV7 9.99 : PV7"; }, 6000));
  EXPECT_TRUE(main->PanelAlignment(3) & Qt::AlignLeft);
  ASSERT_TRUE(RunUntil([&] { return Enabled("Lavorazione"); }, 2000));
}

TEST_F(MainAgainstSim, ProgramSevenInWorkIsShownAndItsTotalsReadOnce) {
  // Seven programs in the store; the seventh is the one in the unit.
  cProgramStore store(dir.path);
  std::string error;
  for (int n = 1; n <= 7; ++n) {
    rcProgramma p;
    p.NomeProgramma = n == 7 ? "SUSINE EXTRA" : "PROVA " + std::to_string(n);
    for (size_t k = 0; k < 13; ++k) p.LimiteCal[k] = std::to_string(80 + 10 * k);
    for (size_t k = 0; k < 12; ++k) {
      p.NomeCal[k] = "K" + std::to_string(k + 1);
      for (size_t j = 0; j < 4; ++j) p.Uscita[k * 4 + j] = std::to_string(k + 1);
    }
    store.current = p;
    ASSERT_TRUE(store.WriteProgram(n, error)) << error;
  }
  Start();
  ASSERT_TRUE(RunUntil([&] { return LogCount("init PV7 board\r\n") >= 1; }, 10000));

  // Program 7 downloaded into the unit, frame by frame.
  main->Engine().RunAndWait([&](cEngine& e) {
    cRT61& rt = *e.Link();
    e.State().Line.BeginOperator();
    std::string f = "07";
    for (int k = 0; k < 13; ++k) f += std::to_string(80 + 10 * k).insert(0, k < 2 ? "0" : "");
    ASSERT_TRUE(rt.SendLetterCommand('F', f));
    for (int i = 1; i <= 12; ++i) {
      char g[64];  // room for any int: the compiler cannot see that i < 100
      std::snprintf(g, sizeof g, "%02d%02d%02d%02d%02d", i, i, i, i, i);
      ASSERT_TRUE(rt.SendLetterCommand('G', g));
    }
    for (int i = 1; i <= 12; ++i) {
      char h[32];
      std::snprintf(h, sizeof h, "%02d0000001", i);
      ASSERT_TRUE(rt.SendLetterCommand('H', h));
    }
    e.State().Line.EndOperator();
  });
  const int reloadsBefore = LogCount("Reload program\r\n");
  Reply("set-state 4");
  sim.Clear();

  ASSERT_TRUE(RunUntil([&] { return main->State().CurrentProgram == 7; }, 4000));
  const std::string first = sim.Received();
  EXPECT_EQ(first.find("V2\r"), first.rfind("V2\r"));
  EXPECT_NE(first.find("V2\r"), std::string::npos);
  EXPECT_EQ(main->PanelText(0), " 7 - SUSINE EXTRA   ");
  EXPECT_EQ(main->PanelText(3), "4 - Lavorazione");
  EXPECT_EQ(main->Frame()->NomeCal(1)->text(), "K1");
  EXPECT_EQ(main->Frame()->PesoCal(12)->text(), "190-200");
  EXPECT_EQ(main->Frame()->Uscite(3)->text(), " 3  3  3  3");
  EXPECT_EQ(LogCount("Reload program\r\n"), reloadsBefore + 1);
  // Two more status answers: nothing reloaded, totals read only the once.
  sim.Clear();
  ASSERT_TRUE(RunUntil([&] {
    const std::string r = sim.Received();
    return std::count(r.begin(), r.end(), 'A') >= 2;
  }, 4000));
  EXPECT_EQ(sim.Received().find("V2"), std::string::npos);
  EXPECT_EQ(LogCount("Reload program\r\n"), reloadsBefore + 1);
  EXPECT_TRUE(main->Frame()->Label53->isHidden());

  // "&Modifica" of the program in work: shown again and sent to the unit.
  ScriptedModal modal;
  main->SetModalSeam(&modal);
  modal.Push([](QDialog* d) {
    auto* list = static_cast<TListaProgrammi*>(d);
    list->ListaBoxClick(6);
    return list->result();
  });
  modal.Push([](QDialog* d) {
    auto* form = static_cast<TNewProgram*>(d);
    form->NomeProgramma->setText("SUSINE PRIMA");
    form->SalvaClick();
    return form->result();
  });
  sim.Clear();
  main->ProgramCommands()->Modifica1Click();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(modal.Shown(), 2);
  EXPECT_EQ(main->PanelText(0), " 7 - SUSINE PRIMA   ");
  ASSERT_TRUE(RunUntil([&] { return sim.Received().find("H12") != std::string::npos; }, 6000));
  // The program goes down again from its first frame.
  const std::string got = sim.Received();
  ASSERT_NE(got.find("F07"), std::string::npos) << got;
  EXPECT_LT(got.find("F07"), got.find("G01")) << got;
}

TEST_F(MainAgainstSim, ProgramDownloadGoesOneFramePerTickAndTheUnitGradesWithIt) {
  cProgramStore store(dir.path);
  std::string error;
  for (int n = 1; n <= 7; ++n) {
    rcProgramma p;
    p.NomeProgramma = "PROGRAMMA " + std::to_string(n);
    p.LimiteCal = {" 80", "100", "110", "120", "130", "140", "150", "160", "170", "180", "190", "200", "999"};
    for (size_t k = 0; k < 12; ++k) {
      p.NomeCal[k] = "C" + std::to_string(k + 1);
      p.Uscita[k * 4] = std::to_string(k + 1);
      p.Modo[k] = "Peso";
      p.Pconf[k] = "1000";
    }
    store.current = p;
    ASSERT_TRUE(store.WriteProgram(n, error)) << error;
  }
  Start({"--no-pace", "--step-ms", "50"});
  ASSERT_TRUE(RunUntil([&] { return main->PanelText(3) == "4 - Lavorazione" && main->State().UnitReady; }, 10000));
  sim.Clear();

  // "Programma": the operator picks the seventh program of the list.
  ScriptedModal modal;
  main->SetModalSeam(&modal);
  QString captionWhileShown;
  modal.Push([&](QDialog* d) {
    auto* list = static_cast<TListaProgrammi*>(d);
    captionWhileShown = list->Caption();
    EXPECT_EQ(list->ListaBox->count(), 7);
    list->ListaBoxClick(6);
    return list->result();
  });
  main->Programma1Click();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(captionWhileShown, " Caricamento Programma ");
  EXPECT_EQ(main->ListaProgrammi()->Caption(), "Lista Programmi");
  ASSERT_EQ(main->State().Line.Download(), DownloadKind::Program);
  std::vector<QString> progress;
  QElapsedTimer t;
  t.start();
  ASSERT_TRUE(RunUntil([&] {
    const QString p = main->PanelText(2);
    if (progress.empty() || progress.back() != p) progress.push_back(p);
    return !main->State().Line.Downloading();
  }, 30000));
  // 25 ticks of 100 ms at the least: one frame per tick (a loaded machine
  // may take longer, never less).
  EXPECT_GE(t.elapsed(), 2300);

  // Exactly the 25 frames, in order, and no status request in between.
  std::string expected = "F07080100110120130140150160170180190200999\r";
  for (int i = 1; i <= 12; ++i) {
    char g[32];
    std::snprintf(g, sizeof g, "G%02d%02d000000\r", i, i);
    expected += g;
  }
  for (int i = 1; i <= 12; ++i) {
    char h[32];
    std::snprintf(h, sizeof h, "H%02d1001000\r", i);
    expected += h;
  }
  const std::string got = sim.Received();
  EXPECT_EQ(got.substr(0, expected.size()), expected);
  EXPECT_TRUE(std::find(progress.begin(), progress.end(), "Trasf.  Programma Pv6 =  48 %") != progress.end());
  EXPECT_EQ(progress.back(), "");

  // The unit now grades with program 7; the window follows it.
  ASSERT_TRUE(RunUntil([&] { return main->State().CurrentProgram == 7; }, 4000));
  EXPECT_EQ(main->PanelText(0), " 7 - PROGRAMMA 7    ");
  EXPECT_EQ(main->Frame()->PesoCal(1)->text(), " 80-100");
  ASSERT_TRUE(RunUntil([&] { return main->Frame()->Totale->text().toInt() > 0; }, 4000));
  const int first = main->Frame()->Totale->text().toInt();
  // Totals read again until the unit has graded more.
  ASSERT_TRUE(RunUntil([&] {
    main->Totali1Click();
    return Settle() && main->Frame()->Totale->text().toInt() > first;
  }, 30000));
  EXPECT_TRUE(main->Frame()->Production->text().startsWith("Produzione oraria = "));
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Error).empty());
}

TEST_F(MainAgainstSim, TotalsWithTheUnitOffSayItOnce) {
  Start();
  ScriptedModal modal;
  main->SetModalSeam(&modal);
  main->Totali1Click();
  main->Costi1Click();
  main->Programma1Click();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(modal.Shown(), 0);  // no list while the unit is off
  EXPECT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Error),
            std::vector<std::string>(3, "La centralina è spenta, accenderla per favore!"));
  EXPECT_EQ(sim.Count(), 0u);
}


TEST_F(MainAgainstSim, CostAndCompanyCommandsWriteTheirFilesOnAFreshMachine) {
  Start();
  ScriptedModal modal;
  main->SetModalSeam(&modal);
  EXPECT_EQ(main->State().Totals.LotCost, 0);  // no costs yet: the cost display is off
  modal.Push([](QDialog* d) {
    auto* f = static_cast<TImpCosti*>(d);
    f->NPers[0]->setText("2");
    f->CostoL[0]->setText("18000");
    f->NPers[1]->setText("1");
    f->CostoL[1]->setText("24000");
    f->SalvaClick();
    return f->result();
  });
  main->Costi2Click();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(dir.Read("q52.cst"), " 2 18000 1 2400000000000");
  EXPECT_EQ(main->State().Totals.LotCost, 1000);
  EXPECT_DOUBLE_EQ(main->State().Totals.CostPerMinute, 1000);

  // "Chiudi" changes nothing.
  modal.Push([](QDialog* d) {
    static_cast<TImpCosti*>(d)->NPers[0]->setText("9");
    return static_cast<int>(QDialog::Rejected);
  });
  main->Costi2Click();
  EXPECT_EQ(dir.Read("q52.cst"), " 2 18000 1 2400000000000");

  modal.Push([](QDialog* d) {
    auto* f = static_cast<TImpAzienda*>(d);
    EXPECT_TRUE(f->RichEdit1->toPlainText().startsWith("  KWO elettronica snc"));
    f->RichEdit1->setPlainText("AZIENDA AGRICOLA ROSSI E FIGLI\nVia Roma 1\nForlì");
    return static_cast<int>(QDialog::Accepted);
  });
  main->Azienda1Click();
  EXPECT_EQ(dir.Read("pv6.az"), "AZIENDA AGRICOLA ROSSI E" "Via Roma 1              " "Forl\xEC" +
                                    std::string(19, ' ') + std::string(24, ' '));
  EXPECT_EQ(modal.Shown(), 3);
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Error).empty());
}

TEST_F(MainAgainstSim, NoTickStartsWhileABoxFromATickIsOpen) {
  cProgramStore store(dir.path);
  std::string error;
  rcProgramma p;
  p.NomeProgramma = "UNO";
  for (size_t k = 0; k < 13; ++k) p.LimiteCal[k] = std::to_string(100 + k);
  store.current = p;
  ASSERT_TRUE(store.WriteProgram(1, error)) << error;
  Start({"--no-pace", "--step-ms", "50"});
  ASSERT_TRUE(RunUntil([&] { return main->State().UnitState >= 1 && main->State().UnitReady; }, 10000));

  // The F frame loses its echo five times: its box comes up inside the tick
  // that sends it. While it is up (a modal box runs its own event loop) the
  // timer goes on firing, but no second tick may use the link.
  Reply("drop-echo 1 5");
  size_t sentWhileOpen = 1;
  dialogs.OnError = [&] {
    dialogs.OnError = nullptr;
    const size_t before = sim.Count();
    QElapsedTimer open;
    open.start();
    while (open.elapsed() < 600) QApplication::processEvents(QEventLoop::AllEvents, 50);
    sentWhileOpen = sim.Count() - before;
  };
  main->LoadProgram(1);
  ASSERT_TRUE(RunUntil([&] { return dialogs.OnError == nullptr; }, 15000));
  EXPECT_EQ(sentWhileOpen, 0u);
  EXPECT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Error),
            std::vector<std::string>{"Il comando F non è andato a buon fine"});
  // Afterwards the download goes on with the next frame.
  ASSERT_TRUE(RunUntil([&] { return !main->State().Line.Downloading(); }, 8000));
  EXPECT_NE(sim.Received().find("G01"), std::string::npos);
}

TEST_F(MainAgainstSim, UnitSwitchedOffDuringADownloadEndsItWithOneMessage) {
  cProgramStore store(dir.path);
  std::string error;
  rcProgramma p;
  p.NomeProgramma = "MELE";
  for (size_t k = 0; k < 13; ++k) p.LimiteCal[k] = std::to_string(100 + 10 * k);
  store.current = p;
  ASSERT_TRUE(store.WriteProgram(1, error)) << error;
  Start({"--no-pace", "--step-ms", "50"});
  ASSERT_TRUE(RunUntil([&] { return main->State().UnitState >= 1 && main->State().UnitReady; }, 10000));

  main->LoadProgram(1);
  ASSERT_TRUE(RunUntil([&] { return main->State().TransferProgress >= 40; }, 5000));
  Reply("power off");
  ASSERT_TRUE(RunUntil([&] { return !main->State().Line.Downloading(); }, 20000));
  // The unit stays off: the next status request finds it silent, and no
  // further box comes.
  ASSERT_TRUE(RunUntil([&] { return main->PanelText(1) == "--,- tz/s"; }, 8000));
  EXPECT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Error),
            std::vector<std::string>{"Trasferimento interrotto: centralina spenta"});
  EXPECT_EQ(main->PanelText(0), " 0 - SENZA PROGRAMMA");
  EXPECT_EQ(main->PanelText(2), "Trasf. interrotto");
  EXPECT_EQ(main->PanelText(1), "--,- tz/s");
  EXPECT_EQ(LogCount("Trasferimento interrotto\r\n"), 1);
}

TEST_F(MainAgainstSim, CostRestartsKeepTheCostDisplayOn) {
  Start({"--no-pace", "--step-ms", "50"});
  ASSERT_TRUE(RunUntil([&] { return main->State().UnitState >= 1 && main->State().UnitOn; }, 10000));
  ScriptedModal modal;
  main->SetModalSeam(&modal);
  modal.Push([](QDialog* d) {
    auto* f = static_cast<TImpCosti*>(d);
    f->NPers[0]->setText("2");
    f->CostoL[0]->setText("18000");
    f->SalvaClick();
    return f->result();
  });
  main->Costi2Click();
  ASSERT_TRUE(Settle());
  ASSERT_EQ(main->State().Totals.LotCost, 600);
  // Each restart measures its own 0.4 s; with whole seconds half of them
  // measured nothing and switched the cost display off for good.
  for (int i = 0; i < 4; ++i) {
    main->Costi1Click();
    ASSERT_TRUE(Settle());
    const cTotals& t = main->State().Totals;
    EXPECT_GT(t.LotCost, 0) << i << " elapsed " << (t.NowMinutes - t.StartMinutes) * 60 << " s at "
                            << t.CostPerMinute << " lire a minute; unit on " << main->State().UnitOn;
    EXPECT_TRUE(main->Frame()->Costo->text().startsWith("Costo/Kg = L.")) << i;
  }
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Error).empty());
}

TEST_F(MainAgainstSim, TotalsFollowTheirUnitAtOnce) {
  Start({"--no-pace", "--step-ms", "50"});
  ASSERT_TRUE(RunUntil([&] { return main->State().UnitOn; }, 10000));
  main->Engine().RunAndWait([](cEngine& e) {
    cTotals& t = e.State().Totals;
    t.classTotals[0] = 635949;
    t.worked = t.grand = 635949;
  });
  main->ShowTotals();
  ASSERT_TRUE(Settle());
  ASSERT_EQ(main->Frame()->TotC(1)->text(), "635949");  // grams, the default
  ScriptedModal modal;
  main->SetModalSeam(&modal);
  modal.Push([](QDialog* d) {
    auto* f = static_cast<TParProg*>(d);
    f->TotaliSmb1->setCurrentIndex(1);  // "Kilogrammi"
    f->SalvaClick();
    return f->result();
  });
  main->Programma2Click();
  ASSERT_TRUE(Settle());
  // Kilograms after the Italian comma, the shares and the cost too, as the
  // grading rate beside them ("10,0 tz/s").
  EXPECT_EQ(main->Frame()->TotC(1)->text(), "635,9");
  EXPECT_EQ(main->Frame()->TotP(1)->text(), "100,00");
  main->Engine().RunAndWait([](cEngine& e) {
    e.State().Totals.LotCost = 1200;  // the cost display on
    e.State().Totals.CostPerMinute = 1000;
  });
  main->Totali1Click();
  ASSERT_TRUE(Settle());
  const QString cost = main->Frame()->Costo->text();
  EXPECT_TRUE(cost.contains(QRegularExpression("€[0-9]+,[0-9]{3}\\)$"))) << cost.toStdString();
}

TEST_F(MainAgainstSim, TheWindowGoesOnWhileTheEngineWaitsAndHeldCommandsRunOnceInOrder) {
  Start({"--no-pace", "--step-ms", "50"});
  ASSERT_TRUE(RunUntil([&] { return main->State().UnitOn && main->State().UnitState >= 1; }, 10000));
  // Hold the engine as a silent unit would, for as long as the test wants.
  std::atomic<bool> release{false};
  main->Engine().Post("Prova", [&](cEngine&) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  });
  sim.Clear();
  main->Totali1Click();
  main->Totali1Click();
  // The window answers meanwhile: it shows what runs and opens a form.
  ASSERT_TRUE(RunUntil([&] { return main->BusyText() == "Prova ..."; }, 2000));
  EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
            Qt::WaitCursor);
  ScriptedModal modal;
  main->SetModalSeam(&modal);
  modal.Push([](QDialog*) { return static_cast<int>(QDialog::Rejected); });
  main->Programma2Click();
  EXPECT_EQ(modal.Shown(), 1);
  EXPECT_EQ(main->Engine().Pending(), 3);
  EXPECT_EQ(sim.Count(), 0u);  // nothing reached the unit while the engine was held

  release = true;
  ASSERT_TRUE(Settle());
  // Each held reading ran once, one after the other.
  const std::string got = sim.Received();
  size_t readings = 0;
  for (size_t at = got.find("V2\r"); at != std::string::npos; at = got.find("V2\r", at + 1)) ++readings;
  EXPECT_EQ(readings, 2u);
  EXPECT_EQ(main->BusyText(), "");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Error).empty());
}

TEST_F(MainAgainstSim, APortThatIsNotOpenIsNamedInTheStatePanel) {
  Options options;
  options.ini = dir / "pv6.ini";
  options.workdir = dir.path;
  options.com[1] = dir / "no-such-adapter";
  main = std::make_unique<TMain>(options, dialogs);
  main->show();
  ASSERT_TRUE(RunUntil([&] { return main->PanelText(3) == QString::fromStdString("0 - Porta non aperta: " + (dir / "no-such-adapter")); },
                       8000))
      << main->PanelText(3).toStdString();
  EXPECT_EQ(LogCount("Porta COM1 non aperta: " + (dir / "no-such-adapter") + ": No such file or directory\r\n"), 1);
  // Only the start-up notice: a port that does not open is no box.
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Error).empty());
}

// On the smallest panel, 800 pixels wide, the six captioned tool buttons
// and the red feed warning beside them all show whole in the bar: nothing
// is pushed into the bar's overflow button.
TEST_F(MainAgainstSim, ToolBarWithItsCaptionsFitsAScreenEightHundredPixelsWide) {
  Options options;
  options.ini = dir / "pv6.ini";
  options.workdir = dir.path;
  options.com[1] = dir / "no-such-adapter";
  main = std::make_unique<TMain>(options, dialogs);
  main->show();
  main->resize(800, 600);
  static_cast<MainView&>(*main).SetFeedBlockedVisible(true);
  QApplication::processEvents();
  QToolBar* bar = main->Menu()->ToolBar();
  // Whatever the rest of the window asks, the bar itself needs no more
  // than the 800 pixels, margins and handle included.
  EXPECT_LE(bar->sizeHint().width(), 800);
  EXPECT_LE(bar->minimumSizeHint().width(), 800);
  auto inside = [bar](QWidget* w) {
    return w->isVisible() && bar->rect().contains(QRect(w->mapTo(bar, QPoint(0, 0)), w->size()));
  };
  for (const char* name : {"ToolProgrammi", "ToolBolle", "ToolLavorazione", "ToolServizio", "ToolAiuto", "ToolFine"}) {
    QToolButton* b = main->Menu()->Button(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_TRUE(inside(b)) << name;
    EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << name;
    EXPECT_FALSE(b->text().isEmpty()) << name;
  }
  auto* warning = bar->findChild<QLabel*>("Label1");
  ASSERT_NE(warning, nullptr);
  EXPECT_TRUE(inside(warning));
  EXPECT_GE(warning->width(), warning->sizeHint().width());
  // Readable as the captions are.
  EXPECT_GE(QFontInfo(warning->font()).pixelSize(), 16);
  EXPECT_TRUE(warning->font().bold());
  for (QToolButton* more : bar->findChildren<QToolButton*>("qt_toolbar_ext_button"))
    EXPECT_FALSE(more->isVisible());
}

// The lists are written in the font of the main window's menus: the
// picker's rows and the lists that drop down from the boxes of the forms.
TEST_F(MainAgainstSim, ListsAreWrittenInTheMenusFont) {
  Options options;
  options.ini = dir / "pv6.ini";
  options.workdir = dir.path;
  options.com[1] = dir / "no-such-adapter";
  main = std::make_unique<TMain>(options, dialogs);
  main->show();
  QApplication::processEvents();
  QMenu* menu = main->Menu()->Menu("MainProgrammi");
  ASSERT_NE(menu, nullptr);
  const QFont menuFont = menu->font();
  const QFont lists[] = {main->ListaProgrammi()->ListaBox->font(), main->NewBolla()->Programma->view()->font(),
                         main->NewProgram()->Peso[0]->view()->font(), main->ParProg()->TotaliSmb1->view()->font()};
  for (const QFont& f : lists) {
    SCOPED_TRACE(f.toString().toStdString());
    EXPECT_EQ(f.pixelSize(), menuFont.pixelSize());
    EXPECT_EQ(f.bold(), menuFont.bold());
    EXPECT_TRUE(f.family().startsWith(menuFont.family())) << menuFont.family().toStdString();
  }
}

TEST_F(MainAgainstSim, TheMakersLineShowsOnAStationDressedWithItsCustomersLogo) {
  struct Case {
    bool logo;
    bool shown;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    ::unlink((dir / "customer.jpg").c_str());
    if (c.logo) {
      QImage picture(64, 48, QImage::Format_RGB32);
      picture.fill(Qt::darkGreen);
      ASSERT_TRUE(picture.save(QString::fromStdString(dir / "customer.jpg"), "JPG"));
    }
    Options options;
    options.ini = dir / "pv6.ini";
    options.workdir = dir.path;
    TMain window(options, dialogs);
    window.show();
    ScriptedModal modal;
    window.SetModalSeam(&modal);
    QString line;
    bool visible = false;
    modal.Push([&](QDialog* d) {
      auto* box = static_cast<TAboutBox*>(d);
      line = box->MakerLine->text();
      visible = !box->MakerLine->isHidden();
      return static_cast<int>(QDialog::Accepted);
    });
    window.Informazioni1Click();
    EXPECT_EQ(visible, c.shown) << c.logo;
    EXPECT_EQ(line, c.shown ? QString::fromStdString(window.Config().settings.Copyrigth) : QString()) << c.logo;
    window.close();
  }
}

// Counts the calls the engine queues to the window.
struct QueuedCalls : QObject {
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MetaCall) ++count;
    return false;
  }
};

// A unit that answers and whose state does not change wakes the window at
// most at each status request (every 1.2 s), not at every 100 ms tick.
TEST_F(MainAgainstSim, AnIdleUnitDoesNotWakeTheWindowAtEveryTick) {
  Start({"--no-pace", "--step-ms", "50"});
  ASSERT_TRUE(RunUntil([&] { return Enabled("Lavorazione"); }, 10000));
  ASSERT_TRUE(Settle());
  RunUntil([] { return false; }, 1500);  // the start-up's last changes through
  QueuedCalls calls;
  main->installEventFilter(&calls);
  QElapsedTimer t;
  t.start();
  RunUntil([] { return false; }, 3600);
  main->removeEventFilter(&calls);
  const double seconds = t.elapsed() / 1000.0;
  // Three status answers, each with the panels it rewrites; a tick at a
  // time would be 36 calls and more.
  EXPECT_LT(calls.count / seconds, 5.0) << calls.count << " calls in " << seconds << " s";
}
