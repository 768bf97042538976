// The installation settings and the line calibration through their own
// handlers, the supervisor against the simulated unit: the files "Salva"
// writes, the bytes the unit gets, the sheet printed to PDF.
#include <QDir>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "InstallCommands.h"
#include "MainSimFixture.h"
#include "pv6calib.h"
#include "pv6inst.h"
#include "pv6passwd.h"

namespace {

// The command lines the unit received, without their CR.
std::vector<std::string> CommandLines(const std::string& received) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t cr = received.find('\r'); cr != std::string::npos; cr = received.find('\r', start)) {
    lines.push_back(received.substr(start, cr - start));
    start = cr + 1;
  }
  return lines;
}

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& head) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(head, 0) == 0) out.push_back(l);
  return out;
}

std::string PdfText(const std::string& path) {
  std::string out;
  std::FILE* pipe = ::popen(("pdftotext -layout '" + path + "' - 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

// The lines of a text with their words one blank apart; blank lines dropped.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word, joined;
    while (words >> word) joined += (joined.empty() ? "" : " ") + word;
    if (!joined.empty()) lines.push_back(joined);
  }
  return lines;
}

constexpr const char* kIni =
    "; the installer's own notes\n"
    "[custom]\n"
    "nomeserver=Linea Nord\n"
    "chiave-nostra=resta\n"
    "[password]\n"
    "installazione=318604927\n"
    "[encoder]\n"
    "delay tara=  0\n";

struct InstallAgainstSim : MainAgainstSim {
  ScriptedModal modal;

  void StartWith(const std::string& ini, std::vector<std::string> simArgs = {"--no-pace", "--step-ms", "50"},
                 const std::string& pdfDir = {}) {
    {
      std::FILE* f = std::fopen((dir / "pv6.ini").c_str(), "w");
      std::fputs(ini.c_str(), f);
      std::fclose(f);
    }
    ASSERT_TRUE(sim.Start(simArgs));
    Options options;
    options.ini = dir / "pv6.ini";
    options.workdir = dir.path;
    options.com[1] = sim.PtyPath();
    options.printToPdf = pdfDir;
    main = std::make_unique<TMain>(options, dialogs);
    main->show();
    ASSERT_TRUE(main->StartupDone());
    ASSERT_TRUE(StartupBoxes());
    ASSERT_TRUE(RunUntil([&] { return main->State().UnitReady && main->State().UnitState >= 1; }, 15000));
    ASSERT_TRUE(Settle());
    main->SetModalSeam(&modal);
    dialogs.SetConfirmAnswer(true);
  }
  // The password form answered with typed.
  void Password(const QString& typed) {
    modal.Push([typed](QDialog* d) {
      auto* form = static_cast<Tpasswd*>(d);
      EXPECT_TRUE(form->Typed().isEmpty()) << "emptied before it shows";
      form->passwd->setText(typed);
      form->Button1Click();
      return form->result();
    });
  }
  // The installation form, edited by edit, then "Salva": accepted or not.
  void Installation(std::function<void(TInstallazione&)> edit, bool* saved = nullptr) {
    modal.Push([this, edit, saved](QDialog* d) {
      auto* form = static_cast<TInstallazione*>(d);
      edit(*form);
      form->Button1Click();
      EXPECT_TRUE(Settle());
      if (saved) *saved = form->result() == QDialog::Accepted;
      return form->result() == QDialog::Accepted ? static_cast<int>(QDialog::Accepted)
                                                 : static_cast<int>(QDialog::Rejected);
    });
  }
  void Run(const char* handler) {
    main->Station().Commands().Run(handler);
    ASSERT_TRUE(Settle());
  }
  // The configuration string of a q52.cfg and pv6.ini: what the unit must get.
  std::string ConfigOfFiles() {
    cConfiguration c(dir / "pv6.ini", dir / "q52.cfg");
    c.LoadConfiguration();
    return c.StringaConfig;
  }
};

}  // namespace

// "Salva" writes both files field by field (the keys the program does not
// own kept), and the unit, answering, gets at once the tare delay, the
// magnet type, "C" with the string of the saved files, the rotation and "Z".
TEST_F(InstallAgainstSim, SalvaWritesTheFilesAndConfiguresTheUnit) {
  StartWith(kIni);
  Password("318604927");
  bool saved = false;
  Installation(
      [](TInstallazione& f) {
        EXPECT_EQ(f.TipoAttivMagn1->count(), 4) << "a PV7 offers the three-step items";
        f.LineeSel1->setCurrentIndex(2);    // 3 lines
        f.UsciteSel2->setCurrentIndex(19);  // 20 exits
        f.NumTazze1->setText(" 240");
        f.rittara->setText("5");
        f.TipoAttivMagn1->setCurrentIndex(3);  // "100% /3 Passi"
        f.tiptara->setCurrentIndex(5);         // "TARA INC.(4gr)"
        f.DurataMagn->setText("7");
        f.Kappa[1]->setText(" 998");
        f.Ini[2]->setText("15");
        f.Fin[2]->setText("65");
        f.FaseZero->setText("3");
        f.Apertura->setText("12");
        f.Dist[0]->setText("9");
        f.Dist[19]->setText("41");
        f.SpeedButton1Click();  // right
      },
      &saved);
  sim.Clear();
  Run("Impostazione1Click");
  ASSERT_EQ(modal.Shown(), 2);
  ASSERT_TRUE(saved);
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Error).empty());
  EXPECT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Confirmation).size(), 1u);

  // q52.cfg, byte for byte.
  rcConfigMacchina m;
  m.NumLinee = 3;
  m.NumUscite = 20;
  m.NumTazze = 240;
  m.TipoAttivMagn = 2;
  m.Kappa[1] = 998;
  m.Ini[2] = 15;
  m.Fin[2] = 65;
  m.FaseZero = 3;
  m.Apertura = 12;
  m.Dist[0] = 9;
  m.Dist[19] = 41;
  EXPECT_EQ(dir.Read("q52.cfg"), BuildConfigRecord(m));
  // pv6.ini: the installer's notes and keys kept, the machine keys written.
  const std::string ini = dir.Read("pv6.ini");
  for (const char* kept : {"; the installer's own notes", "nomeserver=Linea Nord", "chiave-nostra=resta",
                           "installazione=318604927"})
    EXPECT_NE(ini.find(kept), std::string::npos) << kept << "\n" << ini;
  for (const char* written : {"delay tara=  5", "3 step=yes", "rotation direction=rigth", "durata magneti=  7",
                              "taratazza=S", "tarainc=S", "lev_dtara=4"})
    EXPECT_NE(ini.find(written), std::string::npos) << written << "\n" << ini;

  // The unit: in this order, once the engine had the line.
  const std::string config = ConfigOfFiles();
  EXPECT_EQ(config.substr(0, 6), "320240");
  EXPECT_EQ(config.substr(config.size() - 3), "407");
  const std::vector<std::string> lines = CommandLines(sim.Received());
  std::vector<std::string> sent;
  for (const std::string& l : lines)
    if (l.rfind("-3", 0) == 0 || l.rfind("-4", 0) == 0 || l[0] == 'C' || l == "-0" || l == "-1" || l == "Z")
      sent.push_back(l);
  ASSERT_GE(sent.size(), 5u) << sim.Received();
  EXPECT_EQ(sent[0], "-3005");
  EXPECT_EQ(sent[1], "-41");
  EXPECT_EQ(sent[2], "C" + config);
  EXPECT_EQ(sent[3], "-1");
  EXPECT_EQ(sent[4], "Z");
  EXPECT_EQ(Reply("config"), "OK " + config);

  // The second opening in the run: no warning, no password.
  Installation([](TInstallazione& f) {
    EXPECT_EQ(f.LineeSel1->currentText(), "3");
    EXPECT_EQ(f.TipoAttivMagn1->currentText(), "100% /3 Passi");
    EXPECT_EQ(f.Rotation(), 1);
  });
  dialogs.Clear();
  Run("Impostazione1Click");
  EXPECT_EQ(modal.Shown(), 3);
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Confirmation).empty());
}

// A field that does not convert or does not fit refuses "Salva" by name:
// nothing is written and nothing is sent.
TEST_F(InstallAgainstSim, RefusedFieldsWriteAndSendNothing) {
  StartWith(kIni);
  const std::string iniBefore = dir.Read("pv6.ini");
  const bool cfgBefore = dir.Exists("q52.cfg");
  Password("318604927");
  bool saved = true;
  bool marked = false;
  modal.Push([&](QDialog* d) {
    auto* f = static_cast<TInstallazione*>(d);
    f->Kappa[1]->clear();
    f->rittara->setText("300");
    f->NumTazze1->setText("1 0");
    f->Button1Click();
    saved = f->result() == QDialog::Accepted;
    marked = f->Marked("Kappa2") && f->Marked("rittara") && f->Marked("NumTazze1") && !f->Marked("Kappa1");
    return static_cast<int>(QDialog::Rejected);
  });
  sim.Clear();
  Run("Impostazione1Click");
  EXPECT_FALSE(saved);
  EXPECT_TRUE(marked);
  const auto errors = dialogs.Texts(ScriptedDialogs::Kind::Error);
  ASSERT_EQ(errors.size(), 1u);
  for (const char* named : {"K-peso Linea 2", "Rit. Tara: 300", "Numero Tazze/L.: '1 0'"})
    EXPECT_NE(errors[0].find(named), std::string::npos) << errors[0];
  EXPECT_EQ(dir.Read("pv6.ini"), iniBefore);
  EXPECT_EQ(dir.Exists("q52.cfg"), cfgBefore);
  for (const std::string& l : CommandLines(sim.Received())) EXPECT_TRUE(l == "A") << l;
}

// A wrong password, an empty one and "No" to the warning open nothing and
// say nothing; access is not granted by them.
TEST_F(InstallAgainstSim, WrongPasswordOpensNothing) {
  StartWith(kIni);
  Password("318604927 ");
  Run("Impostazione1Click");
  Password("");
  Run("Impostazione1Click");
  dialogs.SetConfirmAnswer(false);
  Run("Impostazione1Click");
  EXPECT_EQ(modal.Shown(), 2);  // the two password forms only
  EXPECT_FALSE(main->InstallCommands()->AccessGranted());
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Error).empty());
}

// A port that does not open after "Salva": the operator is told, the tick
// goes on with the unit off, and saving the right port brings it back.
TEST_F(InstallAgainstSim, APortThatDoesNotOpenLeavesTheTickRunning) {
  StartWith(kIni);
  Password("318604927");
  Installation([](TInstallazione& f) { f.ComSel1->setCurrentIndex(0); });  // "non abilitata"
  Run("Impostazione1Click");
  EXPECT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Error),
            std::vector<std::string>{cInstallCommands::kPortMissing});
  ASSERT_TRUE(RunUntil([&] { return !main->State().UnitOn && main->State().PortProblem.Any(); }, 10000));
  EXPECT_EQ(dir.Read("q52.cfg").substr(0, 2), "10");

  Installation([](TInstallazione& f) { f.ComSel1->setCurrentIndex(1); });
  dialogs.Clear();
  Run("Impostazione1Click");
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Error).empty());
  ASSERT_TRUE(RunUntil([&] { return main->State().UnitOn && main->State().UnitReady; }, 15000));
}

// "Stampa": the sheet of the form as it stands, through the reports' path
// into the PDF folder and its copy in reports/.
TEST_F(InstallAgainstSim, TheSheetIsPrintedWithEveryLineInItsPlace) {
  std::filesystem::create_directory(dir / "pdf");
  StartWith(kIni, {"--no-pace", "--step-ms", "50"}, dir / "pdf");
  Password("318604927");
  modal.Push([&](QDialog* d) {
    auto* f = static_cast<TInstallazione*>(d);
    f->Kappa[2]->setText("1012");
    f->Dist[23]->setText("33");
    f->Button2Click();
    return static_cast<int>(QDialog::Rejected);
  });
  Run("Impostazione1Click");
  const QStringList pdfs = QDir(QString::fromStdString(dir / "pdf")).entryList({"installazione-*.pdf"}, QDir::Files);
  ASSERT_EQ(pdfs.size(), 1);
  EXPECT_EQ(QDir(QString::fromStdString(dir / "reports")).entryList({"installazione-*.pdf"}, QDir::Files).size(), 1);
  const std::vector<std::string> lines = Lines(PdfText(dir / ("pdf/" + pdfs[0].toStdString())));
  const std::vector<std::string> expected = main->InstallCommands()->SheetLines();
  std::vector<std::string> printed;
  for (const std::string& l : Lines([&] {
         std::string all;
         for (const std::string& e : expected) all += e + "\n";
         return all;
       }()))
    printed.push_back(l);
  ASSERT_EQ(lines.size(), printed.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 0) {
      EXPECT_EQ(lines[0].rfind("---- Stampa INSTALLAZIONE ---------- data= ", 0), 0u) << lines[0];
      continue;
    }
    EXPECT_EQ(lines[i], printed[i]) << "line " << i;
  }
  EXPECT_EQ(lines[1], "Porta Comunicazione con centralina = COM1");
  EXPECT_EQ(lines[12], "inizio L3 = 20 Fine L3 = 60 Kappa L3 = 1012");
  EXPECT_EQ(lines.back(), "Distanza Uscita 24 = 33");
}

// "P" + the sample's digits, the live records of each line, "Salva" writing
// the factors and a PV7 getting the whole configuration again with them.
TEST_F(InstallAgainstSim, CalibrationOfAPV7) {
  StartWith(std::string(kIni) + "[custom]\nxmoltiply=10\n");
  Reply("stream-ms 40");
  int shownRows = 0;
  QString sampleShown;
  std::array<std::string, 4> factors;
  modal.Push([&](QDialog* d) {
    auto* f = static_cast<TCalibrazione_Linee*>(d);
    EXPECT_EQ(f->Kappa[0]->text(), "1000");
    EXPECT_TRUE(RunUntil([&] { return f->Button1->isEnabled(); }, 10000)) << "the line is the form's";
    f->PesoCamp->setText("2005");
    f->Button1Click();
    EXPECT_TRUE(RunUntil([&] { return f->Measuring(); }, 10000));
    sampleShown = f->PesoCamp->text();
    EXPECT_EQ(Reply("stream"), "OK P");
    EXPECT_TRUE(RunUntil([&] { return !f->NPass[3]->text().isEmpty() && f->NPass[0]->text().trimmed() != "1"; }, 20000));
    for (QLabel* n : f->NPass) shownRows += !n->text().isEmpty();
    EXPECT_FALSE(f->Button3->isEnabled()) << "no Salva while the unit calibrates";
    f->Button2Click();
    EXPECT_TRUE(Settle());
    EXPECT_FALSE(f->Measuring());
    factors = f->FactorTexts();
    f->Button3Click();
    return f->result() == QDialog::Accepted ? static_cast<int>(QDialog::Accepted)
                                            : static_cast<int>(QDialog::Rejected);
  });
  sim.Clear();
  Run("Calibrazione1Click");
  ASSERT_TRUE(RunUntil([&] { return main->Engine().Pending() == 0 && main->State().Line.Polls(); }, 10000));
  EXPECT_EQ(sampleShown, "2000");
  EXPECT_EQ(shownRows, 4);
  const std::vector<std::string> lines = CommandLines(sim.Received());
  EXPECT_EQ(Starting(lines, "P"), std::vector<std::string>{"P200"});
  // The stored factors, in the file and in the configuration the unit got.
  std::array<int, 4> kappa{};
  for (size_t k = 0; k < 4; ++k) kappa[k] = std::stoi(factors[k]);
  const std::string cfg = dir.Read("q52.cfg");
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(cfg.substr(35 + 4 * k, 4), ZeroFill(kappa[k], 4));
  ASSERT_TRUE(RunUntil([&] { return !Starting(CommandLines(sim.Received()), "C").empty(); }, 10000));
  EXPECT_EQ(Starting(CommandLines(sim.Received()), "C"), std::vector<std::string>{"C" + ConfigOfFiles()});
  EXPECT_TRUE(Starting(CommandLines(sim.Received()), "(").empty());
  EXPECT_EQ(Reply("factors"), "OK " + ZeroFill(kappa[0], 4) + " " + ZeroFill(kappa[1], 4) + " " +
                                  ZeroFill(kappa[2], 4) + " " + ZeroFill(kappa[3], 4));
  EXPECT_EQ(LogCount("iniz calibrazione\r\n"), 1);
  EXPECT_EQ(LogCount("fine calibrazione\r\n"), 1);
}

// On a PV7-1 "Salva" sends the stored factors alone with "(", once the unit
// takes them; an emptied factor refuses "Salva" and sends nothing.
TEST_F(InstallAgainstSim, CalibrationOfAPV71SendsTheStoredFactors) {
  StartWith(kIni);
  // The unit comes back as a PV7-1: identified again at its first answer.
  Reply("power off");
  ASSERT_TRUE(RunUntil([&] { return !main->State().UnitOn; }, 30000));
  Reply("board 12");
  Reply("power on");
  // Configured again and grading: no configuration of a unit just switched
  // on goes out from here.
  ASSERT_TRUE(RunUntil([&] { return main->State().BoardType == 3 && main->State().UnitState == 4; }, 30000));
  ASSERT_TRUE(Settle());

  // An emptied factor: refused by name, nothing written, nothing sent.
  modal.Push([&](QDialog* d) {
    auto* f = static_cast<TCalibrazione_Linee*>(d);
    f->Kappa[1]->clear();
    f->Button3Click();
    EXPECT_NE(f->result(), QDialog::Accepted);
    return static_cast<int>(QDialog::Rejected);
  });
  sim.Clear();
  Run("Calibrazione1Click");
  EXPECT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Error),
            std::vector<std::string>{"Calibrazione non salvata:\nKAPPA Linea 2: '' non è un numero"});
  EXPECT_FALSE(dir.Exists("q52.cfg"));

  // Typed factors, refused twice by the unit, then taken: told once.
  // Five attempts a try: the first two tries fail, the third goes through.
  Reply("refuse-calibration 12");
  modal.Push([&](QDialog* d) {
    auto* f = static_cast<TCalibrazione_Linee*>(d);
    f->Kappa[0]->setText("987");
    f->Kappa[3]->setText("1013");
    f->NudgeClick(install::Nudge::Plus1);  // every factor +20
    f->Button3Click();
    return f->result();
  });
  dialogs.Clear();
  sim.Clear();
  Run("Calibrazione1Click");
  ASSERT_TRUE(RunUntil([&] { return Reply("stored (") == "OK 1007102010201033"; }, 60000));
  EXPECT_EQ(Reply("factors"), "OK 1007 1020 1020 1033");
  EXPECT_EQ(dir.Read("q52.cfg").substr(35, 16), "1007102010201033");
  EXPECT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Error).size(), 1u) << "a refusal told once";
  EXPECT_TRUE(Starting(CommandLines(sim.Received()), "C").empty()) << "no whole configuration on a PV7-1";
}

// Bad input from the unit: a frame of line 5 and junk change nothing shown;
// a unit switched off in the middle leaves the form working, and a start
// the unit does not take never shows the form measuring.
TEST_F(InstallAgainstSim, CalibrationSurvivesJunkAndAUnitSwitchedOff) {
  StartWith(kIni);
  Reply("stream-ms 40");
  bool measuredAfterFailedStart = true;
  QString stateAfterFailedStart;
  modal.Push([&](QDialog* d) {
    auto* f = static_cast<TCalibrazione_Linee*>(d);
    EXPECT_TRUE(RunUntil([&] { return f->Button1->isEnabled(); }, 10000));
    f->PesoCamp->setText("500");
    f->Button1Click();
    EXPECT_TRUE(RunUntil([&] { return f->Measuring(); }, 10000));
    Reply("junk-before-frame P5999999999999\\r##\\r");
    EXPECT_TRUE(RunUntil([&] { return !f->NPass[3]->text().isEmpty(); }, 20000));
    EXPECT_TRUE(Settle());
    // The unit falls dead in the middle: the form stays, Fine ends it.
    Reply("power off");
    EXPECT_TRUE(RunUntil([&] { return !main->State().UnitOn || main->State().Line.Stream(); }, 5000));
    f->Button2Click();
    EXPECT_TRUE(Settle(30000));
    EXPECT_FALSE(f->Measuring());
    // A start the dead unit does not take.
    f->Button1Click();
    EXPECT_TRUE(RunUntil([&] { return f->Button1->isEnabled(); }, 60000));
    measuredAfterFailedStart = f->Measuring();
    stateAfterFailedStart = f->StateText();
    return static_cast<int>(QDialog::Rejected);
  });
  Run("Calibrazione1Click");
  EXPECT_EQ(modal.Shown(), 1);
  EXPECT_FALSE(measuredAfterFailedStart);
  EXPECT_EQ(stateAfterFailedStart, "Calibrazione non avviata");
  EXPECT_FALSE(dir.Exists("q52.cfg")) << "Chiudi writes nothing";
  EXPECT_EQ(main->Station().Config().machine.Kappa, (std::array<int, 4>{1000, 1000, 1000, 1000}));
  EXPECT_EQ(LogCount("fine calibrazione\r\n"), 1);
  Reply("power on");
  ASSERT_TRUE(RunUntil([&] { return main->State().UnitOn && main->State().Line.Polls(); }, 30000));
}

// With the unit off the calibration does not open, and no line is logged.
TEST_F(InstallAgainstSim, CalibrationNeedsTheUnit) {
  StartWith(kIni);
  Reply("power off");
  ASSERT_TRUE(RunUntil([&] { return !main->State().UnitOn; }, 30000));
  dialogs.Clear();
  Run("Calibrazione1Click");
  EXPECT_EQ(modal.Shown(), 0);
  EXPECT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Error), std::vector<std::string>{cEngine::kUnitOff});
  EXPECT_EQ(LogCount("iniz calibrazione\r\n"), 0);
  dialogs.SetConfirmAnswer(false);
  Run("Calibrazione1Click");
  EXPECT_EQ(LogCount("iniz calibrazione\r\n"), 0);
}

#include "KeypadTaps.h"

// The keypad fills a field to its width: the tare delay takes its three
// digits (it took one at a time), a factor four, a distance two; the
// password pad types letters, digits and blanks.
TEST(InstallForms, KeypadFillsEachFieldToItsWidth) {
  TempDir dir;
  cConfiguration config(dir / "pv6.ini", dir / "q52.cfg");
  config.LoadConfiguration();
  TInstallazione form;
  form.Fill(install::TextsOf(config, 2), 2);
  Activate(&form);
  struct Case {
    QLineEdit* field;
    QString keys;
    QString text;
  };
  for (const Case& c : std::vector<Case>{{form.rittara, "125", "125"},
                                          {form.rittara, "2554", "554"},
                                          {form.Kappa[0], "09981", "9981"},
                                          {form.Dist[4], "123", "23"},
                                          {form.NumTazze1, "512", "0512"}}) {
    SCOPED_TRACE(c.field->objectName().toStdString() + " " + c.keys.toStdString());
    Tap(c.field);
    c.field->clear();
    PressAll(form.NumKeyboard1, c.keys);
    if (c.field == form.NumTazze1) Press(form.NumKeyboard1, QChar(TNumKeyboard::kInvio));
    EXPECT_EQ(c.field->text(), c.text);
  }

  Tpasswd passwd;
  Activate(&passwd);
  passwd.Clear();
  PressAll(passwd.NumKeyboard1, "AB 3");
  EXPECT_EQ(passwd.Typed(), "AB 3");
  passwd.Button1Click();
  EXPECT_EQ(passwd.result(), QDialog::Accepted);
}

// The magnet list is made for the board at every opening: it never keeps
// the items of the board before, and a three-step setting on an older board
// shows no item (saving then keeps it).
TEST(InstallForms, MagnetListFollowsTheBoardAtEveryOpening) {
  TempDir dir;
  cConfiguration config(dir / "pv6.ini", dir / "q52.cfg");
  config.LoadConfiguration();
  config.settings.TreStep = 1;
  TInstallazione form;
  struct Case {
    int board;
    int items;
    int selected;
  };
  for (const Case& c : std::vector<Case>{{3, 4, 3}, {3, 4, 3}, {1, 2, -1}, {2, 4, 3}, {0, 2, -1}}) {
    SCOPED_TRACE("board " + std::to_string(c.board));
    form.Fill(install::TextsOf(config, c.board), c.board);
    EXPECT_EQ(form.TipoAttivMagn1->count(), c.items);
    EXPECT_EQ(form.TipoAttivMagn1->currentIndex(), c.selected);
    const install::Taken taken = install::TakeTexts(form.Texts(), config.machine, config.settings);
    ASSERT_TRUE(taken.Ok());
    EXPECT_EQ(taken.settings.TreStep, 1);
  }
}
