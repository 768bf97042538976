// The first minute at the station: the main window is on screen before any
// start-up box, and a working directory with no program files offers the
// sample program "ESEMPIO", written as the program editor would save it.
#include <gtest/gtest.h>

#include <QApplication>

#include "MainSimFixture.h"
#include "SampleProgram.h"
#include "WeightScale.h"
#include "pv6np.h"

namespace {

// Boxes that also note whether the main window was on screen (visible and
// painted once) when each of them came up.
struct WatchingDialogs : HookedDialogs {
  const TMain* window = nullptr;
  std::vector<bool> onScreen;
  void Note() { onScreen.push_back(window && window->isVisible() && window->FirstPainted()); }
  void Error(const std::string& text) override {
    Note();
    HookedDialogs::Error(text);
  }
  void Information(const std::string& text) override {
    Note();
    HookedDialogs::Information(text);
  }
  bool Confirm(const std::string& text) override {
    Note();
    return HookedDialogs::Confirm(text);
  }
};

struct FirstRun : MainAgainstSim {
  WatchingDialogs watching;
  // Starts the window against the simulator with the boxes above; the
  // sample program is offered as the program offers it to an operator.
  void StartWatched(bool offerSample, bool answer) {
    ASSERT_TRUE(sim.Start({"--no-pace", "--step-ms", "600000"}));
    Options options;
    options.ini = dir / "pv6.ini";
    options.workdir = dir.path;
    options.com[1] = sim.PtyPath();
    watching.SetConfirmAnswer(answer);
    main = std::make_unique<TMain>(options, watching);
    watching.window = main.get();
    main->SetOfferSampleProgram(offerSample);
    main->show();
    ASSERT_TRUE(main->StartupDone());
    ASSERT_TRUE(StartupBoxes());
  }
  std::vector<std::string> Questions() const { return watching.Texts(ScriptedDialogs::Kind::Confirmation); }
};

std::string WithoutTrailingBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The 13 stored limits of the classes in use, as numbers.
std::vector<long> LimitsInUse(const rcProgramma& p) {
  std::vector<long> limits;
  for (size_t k = 0; k < 13; ++k)
    if (IsWholeNumber(p.LimiteCal[k])) limits.push_back(std::stol(p.LimiteCal[k]));
  return limits;
}

}  // namespace

// Every start-up box (the settings that do not read, the missing lot in
// progress) comes once, and only when the window is visible and painted.
TEST_F(FirstRun, StartUpBoxesComeOnceAndOnlyWithTheWindowOnScreen) {
  dir.Write("pv6.ini", "[custom]\nxmoltiply=abc\n");
  StartWatched(false, true);
  const auto errors = watching.Texts(ScriptedDialogs::Kind::Error);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("xmoltiply"), std::string::npos) << errors[0];
  EXPECT_EQ(watching.Texts(ScriptedDialogs::Kind::Information),
            std::vector<std::string>{"Bolla temporanea non presente!"});
  ASSERT_EQ(watching.onScreen.size(), errors.size() + 1);
  EXPECT_EQ(watching.onScreen, std::vector<bool>(errors.size() + 1, true));
  // Nothing is said again while the unit is found and polled.
  ASSERT_TRUE(RunUntil([&] { return LogCount("init PV7 board\r\n") >= 1; }, 10000));
  EXPECT_EQ(watching.Texts(ScriptedDialogs::Kind::Information).size(), 1u);
  EXPECT_EQ(watching.Texts(ScriptedDialogs::Kind::Error).size(), errors.size());
}

TEST_F(FirstRun, AnEmptyDirectoryOffersTheSampleAndYesWritesIt) {
  StartWatched(true, true);
  ASSERT_EQ(Questions(), std::vector<std::string>{cSampleProgram::kQuestion});
  // The last line says how to make one's own.
  const std::string question = cSampleProgram::kQuestion;
  EXPECT_EQ(question.substr(question.rfind('\n') + 1), "Programma proprio: Programmi → Nuovo.");
  EXPECT_EQ(watching.onScreen.front(), true);
  // The question comes before the notice of the missing lot, both once.
  EXPECT_EQ(watching.Entries().front().kind, ScriptedDialogs::Kind::Confirmation);
  EXPECT_EQ(watching.Texts(ScriptedDialogs::Kind::Information),
            std::vector<std::string>{"Bolla temporanea non presente!"});
  EXPECT_TRUE(watching.Texts(ScriptedDialogs::Kind::Error).empty());

  // Read back through a store of its own: one program, ESEMPIO, byte for
  // byte the records of the program built for this machine.
  cProgramStore store(dir.path);
  std::string error;
  ASSERT_TRUE(store.LoadProgramList(error)) << error;
  EXPECT_TRUE(error.empty()) << error;
  ASSERT_EQ(store.Count(), 1);
  EXPECT_EQ(store.Names()[0], "ESEMPIO        ");
  const rcProgramma built = cSampleProgram::Build(main->Config().settings.Xmoltiply, main->Config().machine.NumUscite);
  EXPECT_EQ(dir.Read("prgpes.dat"), cProgramStore::BuildWeightsRecord(built));
  EXPECT_EQ(dir.Read("prgusc.dat"), cProgramStore::BuildExitsRecord(built));
  ASSERT_TRUE(store.ReadProgram(1, error)) << error;
  const std::vector<long> limits = LimitsInUse(store.current);
  ASSERT_GE(limits.size(), 7u);  // six to eight classes: seven to nine limits
  ASSERT_LE(limits.size(), 9u);
  for (size_t k = 1; k < limits.size(); ++k) EXPECT_GT(limits[k], limits[k - 1]) << "limit " << k + 1;
  // The main window lists it at once.
  EXPECT_EQ(main->Programs().Count(), 1);
}

TEST_F(FirstRun, NoWritesNothingAndIsNotAskedAgainInTheRun) {
  StartWatched(true, false);
  ASSERT_EQ(Questions().size(), 1u);
  EXPECT_FALSE(dir.Exists("prgusc.dat"));
  EXPECT_EQ(dir.Read("prgpes.dat"), "");  // the program list keeps an empty file, as always
  // The window shown again and the unit found: no second question.
  main->hide();
  main->show();
  ASSERT_TRUE(RunUntil([&] { return LogCount("init PV7 board\r\n") >= 1; }, 10000));
  EXPECT_EQ(Questions().size(), 1u);
  EXPECT_FALSE(dir.Exists("prgusc.dat"));
  EXPECT_EQ(main->Programs().Count(), 0);
}

// Any program file with something in it, even only a part of a record or
// only the exits file, is never offered the sample (nor written over).
TEST_F(FirstRun, ADirectoryWithProgramFilesIsNotOffered) {
  struct Case {
    const char* what;
    std::string weights, exits;
  };
  cProgramStore writer(dir.path);
  writer.current.NomeProgramma = "SUSINE";
  const std::string weights = cProgramStore::BuildWeightsRecord(writer.current);
  const std::string exits = cProgramStore::BuildExitsRecord(writer.current);
  const std::vector<Case> cases = {
      {"one program", weights, exits},
      {"a part of a record", weights.substr(0, 40), ""},
      {"the exits file alone", "", exits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir other;
    if (!c.weights.empty()) other.Write("prgpes.dat", c.weights);
    if (!c.exits.empty()) other.Write("prgusc.dat", c.exits);
    cProgramStore store(other.path);
    ScriptedDialogs dialogs(true);
    EXPECT_EQ(cSampleProgram::Offer(store, dialogs, 0, 15), cSampleProgram::Outcome::NotOffered);
    EXPECT_TRUE(dialogs.Entries().empty());
    EXPECT_EQ(other.Read("prgpes.dat"), c.weights);
    EXPECT_EQ(other.Read("prgusc.dat"), c.exits);
  }
  // And through the window's start-up: programs in the folder, no question.
  dir.Write("prgpes.dat", weights);
  dir.Write("prgusc.dat", exits);
  StartWatched(true, true);
  EXPECT_TRUE(Questions().empty());
  EXPECT_EQ(dir.Read("prgpes.dat"), weights);
}

// The sample as the program editor sees it: loaded into the form, every
// weight field left (the normalisation of the editor), "Salva" accepts it,
// and the form stores exactly the records the store wrote. Checked with
// the scale factors that change how the editor keeps limits.
TEST(SampleProgram, IsWhatTheEditorSavesWithEveryScaleFactor) {
  for (const int factor : {0, 1, 10}) {
    SCOPED_TRACE("xmoltiply " + std::to_string(factor));
    const rcProgramma sample = cSampleProgram::Build(factor, 15);
    EXPECT_EQ(sample.NomeProgramma, "ESEMPIO");
    ScriptedDialogs dialogs;
    TNewProgram form(dialogs);
    form.SetScaleFactor(factor);
    form.Clear();
    form.LoadProgram(sample);
    form.show();
    for (int k = 0; k < TNewProgram::kStoredClasses; ++k) {
      for (QLineEdit* field : {form.PesoCalMin[k], form.PesoCalMax[k]}) {
        if (field->text().isEmpty()) continue;
        const QString before = field->text();
        EXPECT_TRUE(form.WeightExit(field));
        EXPECT_EQ(field->text(), before) << "class " << k + 1;
      }
    }
    form.SalvaClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs.Entries().empty()) << dialogs.Entries().front().text;
    rcProgramma saved;
    std::string why;
    ASSERT_TRUE(form.StoreProgram(saved, &why)) << why;
    EXPECT_EQ(cProgramStore::BuildWeightsRecord(saved), cProgramStore::BuildWeightsRecord(sample));
    EXPECT_EQ(cProgramStore::BuildExitsRecord(saved), cProgramStore::BuildExitsRecord(sample));
    // Apples in grams: the shown limits rise from 70 to 300 grams.
    const std::vector<long> limits = LimitsInUse(sample);
    ASSERT_EQ(limits.size(), 8u);
    EXPECT_EQ(limits.front() * std::max(factor, 1), 70);
    EXPECT_EQ(limits.back() * std::max(factor, 1), 300);
    for (size_t k = 1; k < limits.size(); ++k) EXPECT_GT(limits[k], limits[k - 1]);
    form.hide();
  }
}

TEST(SampleProgram, ClassesGoToExitsTheMachineHas) {
  struct Case {
    int exits;
    std::vector<std::string> first;  // first exit of classes 1..7
  };
  for (const Case& c : {Case{15, {"01", "02", "03", "04", "05", "06", "07"}},
                        Case{4, {"01", "02", "03", "04", "01", "02", "03"}}}) {
    const rcProgramma p = cSampleProgram::Build(0, c.exits);
    for (size_t k = 0; k < 7; ++k) {
      EXPECT_EQ(p.Uscita[k * 4], c.first[k]) << c.exits << " exits, class " << k + 1;
      EXPECT_EQ(p.Uscita[k * 4 + 1], "00");
      EXPECT_FALSE(WithoutTrailingBlanks(p.NomeCal[k]).empty());
    }
    for (size_t k = 7; k < 12; ++k) EXPECT_EQ(p.Uscita[k * 4], "00");
  }
}

// A store that cannot write (its folder is gone: a removed medium) is told
// to the operator, and nothing is made.
TEST(SampleProgram, AStoreThatCannotWriteIsToldAndLeavesNothing) {
  TempDir dir;
  cProgramStore store(dir / "gone");
  ScriptedDialogs dialogs(true);
  EXPECT_EQ(cSampleProgram::Offer(store, dialogs, 0, 15), cSampleProgram::Outcome::Failed);
  EXPECT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Confirmation).size(), 1u);
  const auto errors = dialogs.Texts(ScriptedDialogs::Kind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_FALSE(errors[0].empty());
  EXPECT_FALSE(dir.Exists("gone"));
}
