// The magnet test and the exit check through their own handlers, the
// supervisor against the simulated unit: the bytes that reach the unit.
#include <QPalette>

#include "MainSimFixture.h"
#include "ServiceCommands.h"
#include "pv6cu.h"
#include "pv6mf.h"
#include "pv6tabtara.h"
#include "tstmagn.h"

namespace {

// The lines of letter `letter` the unit received, without their CR.
std::vector<std::string> LinesOf(const std::string& received, char letter) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t cr = received.find('\r'); cr != std::string::npos; cr = received.find('\r', start)) {
    const std::string line = received.substr(start, cr - start);
    if (!line.empty() && line[0] == letter) lines.push_back(line);
    start = cr + 1;
  }
  return lines;
}

}  // namespace

using ServiceAgainstSim = MainAgainstSim;

// A first dynamic "Inizio" on exit 7 switches everything off first, a second
// press sends only the exit, static on exit 12 switches off again, and the
// close switches every magnet off.
TEST_F(ServiceAgainstSim, MagnetsSendTheirSequenceAndSwitchOffAtTheClose) {
  Start();
  ASSERT_TRUE(RunUntil([&] { return main->State().UnitOn; }, 10000));
  ScriptedModal modal;
  main->SetModalSeam(&modal);
  dialogs.SetConfirmAnswer(true);
  std::vector<service::MagnetMode> modes;
  modal.Push([&](QDialog* d) {
    auto* form = static_cast<TTestMagneti*>(d);
    form->UpDown1->SetPosition(7);
    EXPECT_EQ(form->UpDown1->Field()->text(), "07");
    form->Button1Click();
    EXPECT_TRUE(Settle());
    modes.push_back(form->Mode());
    form->Button1Click();
    EXPECT_TRUE(Settle());
    form->UpDown2->SetPosition(12);
    form->Button2Click();
    EXPECT_TRUE(Settle());
    modes.push_back(form->Mode());
    return static_cast<int>(QDialog::Rejected);
  });
  sim.Clear();
  main->Station().Commands().Run("TestMagneti1Click");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(modal.Shown(), 1);
  EXPECT_EQ(LinesOf(sim.Received(), 'U'),
            (std::vector<std::string>{"U000", "U107", "U107", "U000", "U212", "U000"}));
  EXPECT_EQ(modes, (std::vector<service::MagnetMode>{service::MagnetMode::Dynamic, service::MagnetMode::Static}));
  EXPECT_EQ(LogCount("iniz test magneti\r\n"), 1);
  EXPECT_EQ(LogCount("fine test magneti\r\n"), 1);
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Error).empty());

  // Answered No: no form, nothing sent.
  dialogs.SetConfirmAnswer(false);
  sim.Clear();
  main->Station().Commands().Run("TestMagneti1Click");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(modal.Shown(), 1);
  EXPECT_TRUE(LinesOf(sim.Received(), 'U').empty());
}

// The exits of the program in work are marked; "Inizia" sends class, exit
// and pieces in eight digits, and "Messaggio inviato!" follows only then.
TEST_F(ServiceAgainstSim, ExitCheckMarksTheProgramsExitsAndSendsTheInstruction) {
  cProgramStore store(dir.path);
  rcProgramma p;
  p.NomeProgramma = "USCITE";
  p.LimiteCal = {" 80", "100", "110", "120", "130", "140", "150", "160", "170", "180", "190", "200", "999"};
  const int exits[12] = {2, 5, 9, 2, 5, 9, 2, 5, 9, 2, 5, 9};
  for (size_t k = 0; k < 12; ++k) {
    p.NomeCal[k] = "C" + std::to_string(k + 1);
    p.Uscita[k * 4] = std::to_string(exits[k]);
    p.Modo[k] = "Peso";
    p.Pconf[k] = "1000";
  }
  store.current = p;
  std::string error;
  ASSERT_TRUE(store.WriteProgram(1, error)) << error;
  Start({"--no-pace", "--step-ms", "50"});
  ASSERT_TRUE(WorkProgram(1));

  ScriptedModal modal;
  main->SetModalSeam(&modal);
  modal.Push([&](QDialog* d) {
    auto* form = static_cast<TContrCal*>(d);
    EXPECT_EQ(form->UpDown_Cal->Field()->text(), " 1");
    EXPECT_EQ(form->UpDown1->Field()->text(), "  10");
    EXPECT_EQ(form->Peso->text(), main->Frame()->PesoCal(1)->text());
    form->UpDown_Usc->SetPosition(5);
    EXPECT_TRUE(form->ShownAsUsed());
    EXPECT_EQ(form->UpDown_Usc->Field()->palette().color(QPalette::Window), QColor(Qt::red));
    form->UpDown_Usc->SetPosition(6);
    EXPECT_FALSE(form->ShownAsUsed());
    EXPECT_EQ(form->UpDown_Usc->Field()->palette().color(QPalette::Window), QColor(Qt::white));
    form->UpDown_Cal->SetPosition(12);
    EXPECT_EQ(form->Peso->text(), main->Frame()->PesoCal(12)->text());
    form->UpDown_Usc->SetPosition(15);
    form->UpDown1->SetPosition(3000);
    form->Button1Click();
    EXPECT_TRUE(Settle());
    return static_cast<int>(QDialog::Rejected);
  });
  sim.Clear();
  dialogs.Clear();
  main->Station().Commands().Run("Controllo1Click");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(modal.Shown(), 1);
  EXPECT_EQ(LinesOf(sim.Received(), 'I'), std::vector<std::string>{"I12153000"});
  EXPECT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Information), std::vector<std::string>{"Messaggio inviato!"});
}

// With the unit off neither window opens: the operator is told so.
TEST_F(ServiceAgainstSim, UnitOffOpensNoServiceWindow) {
  Start();
  ASSERT_TRUE(RunUntil([&] { return main->State().UnitOn; }, 10000));
  Reply("power off");
  ASSERT_TRUE(RunUntil([&] { return !main->State().UnitOn; }, 30000));
  ScriptedModal modal;
  main->SetModalSeam(&modal);
  dialogs.SetConfirmAnswer(true);
  dialogs.Clear();
  for (const char* handler : {"Controllo1Click", "TestMagneti1Click"}) main->Station().Commands().Run(handler);
  EXPECT_EQ(modal.Shown(), 0);
  EXPECT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Error),
            (std::vector<std::string>{"La centralina è spenta, accenderla per favore!",
                                      "La centralina è spenta, accenderla per favore!"}));
}

namespace {
// The transfer window, when one is on screen.
TTrasfView* TransferWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<TTrasfView*>(w); t && t->isVisible()) return t;
  return nullptr;
}
}  // namespace

// The table of 100 cups: "R" with 001100, one row per cup numbered 1 to
// 100 with the four lines' tares; "Rinfresca" reads it again, "Giu" moves
// ten rows.
TEST_F(ServiceAgainstSim, TareTableListsEveryCupOfEveryLine) {
  Start({"--no-pace", "--step-ms", "50"});
  ASSERT_TRUE(RunUntil([&] { return main->State().UnitOn; }, 10000));
  ScriptedModal modal;
  main->SetModalSeam(&modal);
  modal.Push([&](QDialog* d) -> int {
    auto* form = static_cast<Ttabtara*>(d);
    EXPECT_EQ(TransferWindow(), nullptr) << "the transfer window goes before the table shows";
    EXPECT_EQ(form->StringGrid1->rowCount(), 100);
    EXPECT_EQ(form->StringGrid1->item(0, 0)->text(), "1");
    EXPECT_EQ(form->StringGrid1->item(99, 0)->text(), "100");
    for (int line = 1; line <= 4; ++line) {
      const QTableWidgetItem* tare = form->StringGrid1->item(99, line);
      EXPECT_TRUE(tare && tare->text().size() == 4) << "line " << line;
    }
    EXPECT_EQ(main->Engine().Pending(), 0) << "nothing runs while the table is open";
    sim.Clear();
    form->Button1Click();
    EXPECT_TRUE(Settle());
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_NE(sim.Received().find("R001100\r"), std::string::npos);
    form->BitBtn3Click();
    EXPECT_EQ(form->FirstShown(), 10);
    form->BitBtn2Click();
    EXPECT_EQ(form->FirstShown(), 0);
    return static_cast<int>(QDialog::Rejected);
  });
  sim.Clear();
  main->Station().Commands().Run("TabellaTara1Click");
  EXPECT_NE(TransferWindow(), nullptr) << "shown while the table comes";
  ASSERT_TRUE(RunUntil([&] { return modal.Shown() == 1; }, 20000));
  ASSERT_TRUE(Settle());
  EXPECT_NE(sim.Received().find("R001100\r"), std::string::npos);
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Error).empty());
}

// A unit that does not answer the table: the failure is told, the transfer
// window goes, no table shows and the status is polled again.
TEST_F(ServiceAgainstSim, ATareTableThatNeverComesFreesTheWindowAndTheLine) {
  Start({"--no-pace", "--step-ms", "50"});
  ASSERT_TRUE(RunUntil([&] { return main->State().UnitOn; }, 10000));
  ScriptedModal modal;
  main->SetModalSeam(&modal);
  dialogs.Clear();
  Reply("silent on");
  main->Station().Commands().Run("TabellaTara1Click");
  ASSERT_TRUE(RunUntil([&] { return !dialogs.Texts(ScriptedDialogs::Kind::Error).empty(); }, 30000));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(modal.Shown(), 0);
  EXPECT_EQ(TransferWindow(), nullptr);
  EXPECT_TRUE(main->State().Line.Polls());
  Reply("silent off");
  sim.Clear();
  ASSERT_TRUE(RunUntil([&] { return sim.Received().find("A\r") != std::string::npos; }, 5000));
}

// A unit that does not confirm the magnets' switching off at the close:
// tried again, told, and the operator asked whether to try once more.
TEST_F(ServiceAgainstSim, MagnetsNotConfirmedOffAreToldAndOfferedAgain) {
  Start();
  ASSERT_TRUE(RunUntil([&] { return main->State().UnitOn; }, 10000));
  ScriptedModal modal;
  main->SetModalSeam(&modal);
  dialogs.SetConfirmAnswer(true);
  modal.Push([&](QDialog* d) -> int {
    auto* form = static_cast<TTestMagneti*>(d);
    form->UpDown2->SetPosition(4);
    form->Button2Click();
    EXPECT_TRUE(Settle());
    Reply("silent on");             // the unit stops answering with a magnet on
    dialogs.SetConfirmAnswer(false);  // and the operator gives up at the question
    return QDialog::Rejected;
  });
  main->Station().Commands().Run("TestMagneti1Click");
  ASSERT_TRUE(RunUntil([&] { return LogCount("fine test magneti: spegnimento non confermato\r\n") == 1; }, 60000));
  const auto asked = dialogs.Texts(ScriptedDialogs::Kind::Confirmation);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), std::string(cServiceCommands::kMagnetsMayBeOn)), 1);
  const auto errors = dialogs.Texts(ScriptedDialogs::Kind::Error);
  EXPECT_NE(std::find(errors.begin(), errors.end(), "Il comando U non è andato a buon fine"), errors.end());
  EXPECT_EQ(LogCount("fine test magneti\r\n"), 0);
  Reply("silent off");
}
