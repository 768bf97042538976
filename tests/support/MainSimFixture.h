// The main window with its engine against the simulated control unit,
// offscreen, with its data folder a temporary one: the fixture of the tests
// that drive the whole supervisor through its handlers.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QToolButton>
#include <functional>
#include <unistd.h>

#include "RunUntil.h"
#include "MainMenu.h"
#include "../TempDir.h"
#include "pv6main.h"
#include "sim_process.h"

// Boxes that answer by themselves; OnError runs while an error box would
// be on screen, that is inside the command that failed.
struct HookedDialogs : ScriptedDialogs {
  std::function<void()> OnError;
  void Error(const std::string& text) override {
    ScriptedDialogs::Error(text);
    if (OnError) OnError();
  }
};

struct MainAgainstSim : ::testing::Test {
  TempDir dir;
  pv6sim::SimProcess sim;
  HookedDialogs dialogs;
  std::unique_ptr<TMain> main;
  // Options of a test's own beside the fixture's (e.g. --backup-dir).
  std::function<void(Options&)> moreOptions;

  void SetUp() override {
    ::setenv("XDG_RUNTIME_DIR", dir.path.c_str(), 1);
  }
  void TearDown() override {
    if (main) main->close();
    main.reset();
    sim.Stop();
  }
  void Start(std::vector<std::string> simArgs = {"--no-pace", "--step-ms", "600000"}) {
    ASSERT_TRUE(sim.Start(simArgs));
    OpenMain();
  }
  // The supervisor against the simulator already started.
  void OpenMain() {
    Options options;
    options.ini = dir / "pv6.ini";
    options.workdir = dir.path;
    options.com[1] = sim.PtyPath();
    if (moreOptions) moreOptions(options);
    main = std::make_unique<TMain>(options, dialogs);
    main->show();
    ASSERT_TRUE(main->StartupDone());
    ASSERT_TRUE(StartupBoxes());
  }
  // Program n into the unit once it is ready for it, and the download ended.
  bool WorkProgram(int n) {
    if (!RunUntil([&] { return main->State().UnitReady && main->State().UnitState >= 1; }, 10000)) return false;
    main->LoadProgram(n);
    return RunUntil([&] { return main->State().CurrentProgram == n && !main->State().Line.Downloading(); }, 15000);
  }
  // The start-up boxes come after the window's first paint: the event loop
  // runs until they have all been shown.
  bool StartupBoxes() { return RunUntil([&] { return main->StartupBoxesDone(); }, 10000); }
  // Runs the event loop (and so the timer) until the condition holds.
  bool RunUntil(const std::function<bool()>& done, int timeoutMs) { return RunEventsUntil(done, timeoutMs); }
  // Runs the event loop until every operation posted to the engine ended.
  bool Settle(int timeoutMs = 20000) {
    return RunUntil([&] { return main->Engine().Pending() == 0; }, timeoutMs);
  }
  int LogCount(const std::string& message) {
    const std::string log = dir.Read("pv6.log");
    int n = 0;
    for (size_t at = log.find("| " + message); at != std::string::npos; at = log.find("| " + message, at + 1)) ++n;
    return n;
  }
  std::string Reply(const std::string& command) {
    const std::string r = sim.Control(command);
    EXPECT_EQ(r.substr(0, 2), "OK") << command << " -> " << r;
    return r;
  }
  bool Enabled(const char* name) {
    if (QAction* a = main->Menu()->Action(name)) return a->isEnabled();
    if (QToolButton* b = main->Menu()->Button(name)) return b->isEnabled();
    ADD_FAILURE() << "no item " << name;
    return false;
  }
};

