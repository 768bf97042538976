// What the class chart costs the window's thread per totals reading: the
// presenter's totals fact (the exits frame's figures and the chart) with the
// repaint it causes, beside the same reading with the chart left as it was,
// so the chart's own share stands out; against the 2 ms target. The main
// window runs against pv6sim with a program of twelve classes.
// With a file name, a picture of the window after the readings is saved
// there (to look at the chart beside the exits frame at that panel size).
//
// Prints figures; asserts nothing.
//
//   build/bench/bench_class_chart [readings, default 1000] [WIDTHxHEIGHT, default 1024x768] [picture.png]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Figures.h"
#include "ClassChart.h"
#include "PanelScale.h"
#include "WindowBench.h"
#include "pv6arc.h"
#include "pv6main.h"
#include "sim_process.h"

namespace {

using benchfigures::ThreadCpuMs;
using benchfigures::Quantile;
using benchfigures::Mean;

constexpr double kTargetMs = 2.0;

rcProgramma Program() {
  rcProgramma p;
  p.NomeProgramma = "MELE GOLDEN";
  const char* names[12] = {"EXTRA", "AAA", "AA", "A", "B", "C", "D", "E", "F", "MINI", "SUPER", "SCARTO"};
  for (size_t k = 0; k < 13; ++k) p.LimiteCal[k] = std::to_string(100 + 15 * k);
  for (size_t k = 0; k < 12; ++k) {
    p.NomeCal[k] = names[k];
    for (size_t j = 0; j < 4; ++j) p.Uscita[k * 4 + j] = std::to_string((k * 2 + j) % 30 + 1);
  }
  return p;
}

// The totals of reading i: a lot growing, bell-shaped over the classes.
cTotals Reading(int i) {
  cTotals t;
  static const int weights[12] = {2, 5, 11, 18, 22, 17, 10, 6, 4, 2, 1, 2};
  for (size_t k = 0; k < 12; ++k) {
    t.classTotals[k] = weights[k] * (40000 + 137 * i) + static_cast<int>(k) * (i % 97);
    t.worked += t.classTotals[k];
  }
  t.grand = t.worked;
  return t;
}

struct Figures {
  std::vector<double> cpu, wall;
};

// Readings in a row, each followed by the repaint it causes; chart false:
// the frame's figures only, the chart as it was.
Figures Measure(TMain& main, int readings, bool chart, int from) {
  Figures f;
  MainView& view = main;
  for (int i = from; i < from + readings; ++i) {
    QElapsedTimer wall;
    const double cpu0 = ThreadCpuMs();
    wall.start();
    if (chart)
      main.Presenter().TotalsRead(Reading(i), true, 1);
    else
      view.ShowTotals(TotalsDisplayOf(Reading(i), true, 1));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    f.wall.push_back(static_cast<double>(wall.nsecsElapsed()) / 1e6);
    f.cpu.push_back(ThreadCpuMs() - cpu0);
  }
  return f;
}

void Print(const char* what, const Figures& f) {
  std::printf("%-52s cpu mean %6.3f ms  p50 %6.3f  p90 %6.3f  p99 %6.3f   wall p50 %6.3f ms\n", what,
              Mean(f.cpu), Quantile(f.cpu, 0.5), Quantile(f.cpu, 0.9), Quantile(f.cpu, 0.99),
              Quantile(f.wall, 0.5));
}

}  // namespace

int main(int argc, char** argv) {
  const int readings = argc > 1 ? std::max(50, std::atoi(argv[1])) : 1000;
  int width = 1024, height = 768;
  if (argc > 2) std::sscanf(argv[2], "%dx%d", &width, &height);
  const char* picture = argc > 3 ? argv[3] : nullptr;

  QTemporaryDir screens;
  if (!std::getenv("QT_QPA_PLATFORM")) {
    const QString config = screens.filePath("screen.json");
    QFile f(config);
    if (f.open(QIODevice::WriteOnly))
      f.write(QString(R"({"screens":[{"name":"panel","x":0,"y":0,"width":%1,"height":%2,)"
                      R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})")
                  .arg(width)
                  .arg(height)
                  .toUtf8());
    f.close();
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.toStdString()).c_str(), 1);
  }
  char dirTemplate[] = "/tmp/pv6-chart-XXXXXX";
  const char* dir = mkdtemp(dirTemplate);
  if (!dir) return 1;
  setenv("XDG_RUNTIME_DIR", dir, 1);
  {
    cProgramStore store(dir);
    std::string error;
    store.current = Program();
    store.WriteProgram(1, error);
  }

  ScaleToPanel(argc, argv);  // the panel's factor, as the supervisor takes it
  QApplication app(argc, argv);
  std::printf("platform %s, screen %dx%d, %d readings\n", qPrintable(QGuiApplication::platformName()),
              QGuiApplication::primaryScreen()->geometry().width(),
              QGuiApplication::primaryScreen()->geometry().height(), readings);

  pv6sim::SimProcess sim;
  ScriptedDialogs dialogs;
  auto main = windowbench::MainAgainstSim(sim, dialogs, std::string(dir));
  if (!main) return 1;
  if (QScreen* screen = QGuiApplication::primaryScreen()) main->setGeometry(screen->availableGeometry());
  main->show();
  if (!windowbench::PumpUntil([&] { return main->StartupBoxesDone() && main->State().UnitOn; }, 20000)) {
    std::fprintf(stderr, "the unit was not found\n");
    return 1;
  }
  main->Presenter().ProgramInWork(1, "MELE GOLDEN");
  main->Presenter().ProgramClasses(Program(), 1);
  windowbench::Pump(200);
  Measure(*main, 100, true, 0);  // warm-up: fonts, glyph caches
  const Figures withChart = Measure(*main, readings, true, 100);
  const Figures without = Measure(*main, readings, false, 100 + readings);
  std::printf("window thread per totals reading (12 classes, the frame's figures and their repaint)\n");
  Print("totals reading with the chart + repaint", withChart);
  Print("totals reading, chart left as it was + repaint", without);
  const double chartMs = Mean(withChart.cpu) - Mean(without.cpu);
  std::printf(
      "the chart's own share: %.3f ms per reading (ratio to the 2 ms target %.2f); whole reading %.3f ms "
      "(ratio %.2f)\n",
      chartMs, chartMs / kTargetMs, Mean(withChart.cpu), Mean(withChart.cpu) / kTargetMs);
  if (picture) {
    main->Presenter().TotalsRead(Reading(readings), true, 1);
    windowbench::Pump(300);
    std::printf("picture %s: %s\n", picture, main->grab().save(picture) ? "saved" : "NOT saved");
  }
  main->close();
  main.reset();
  sim.Stop();
  return 0;
}
