// What one status costs the window's thread while the machine grades with
// everything on screen refreshing: the 12 class rows shown, totals and
// percentages of every class, worked/waste/grand totals, production and
// cost, rate and cup number in the status bar and the frame, and the state
// band changing its words and colour. Each "status" is the set of view
// calls the engine sends after a status and a totals reading, made on the
// window's thread, then the repaint they cause:
//   - as the event loop does it (only what changed is painted),
//   - the whole window repainted (the worst case: an expose of it all), and
//   - while the machine grades: the state and the feed blocking stay, the
//     figures (totals, shares, rate, cup number, production) change.
// Beside each, the layout requests per status: a text that may change a
// field's size lays the window out again.
// The time is the window thread's own CPU time (CLOCK_THREAD_CPUTIME_ID)
// and its wall time, per status, beside the 2 ms target.
//
// Then the CPU of the whole process (all threads: window, engine, port)
// while idle against pv6sim, with the unit answering and switched off,
// beside 0.2 % of a core.
//
// Prints figures; asserts nothing.
//
//   build/bench/bench_window_repaint [statuses, default 2000] [idle seconds, default 20] [WIDTHxHEIGHT, default 1024x768]
//   (offscreen by default; under Xvfb: xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb build/bench/bench_window_repaint)
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Figures.h"
#include "WindowBench.h"
#include "StateBand.h"
#include "pv6arc.h"
#include "pv6main.h"
#include "sim_process.h"

namespace {

using benchfigures::ThreadCpuMs;
using benchfigures::Quantile;
using benchfigures::Mean;

constexpr double kTargetMs = 2.0;
constexpr double kIdleTargetPercent = 0.2;

std::string Num(long value, int width) {
  std::string s = std::to_string(value);
  return s.size() < static_cast<size_t>(width) ? std::string(static_cast<size_t>(width) - s.size(), ' ') + s : s;
}

// The view calls of status i: everything that can change does; with
// steady, the machine's state and the feed stay as they are and only the
// figures change, as while the machine grades.
void SendStatus(TMain& main, int i, bool steady = false) {
  MainView& view = main;
  const int rate = 100 + i % 50;
  const int changing = i;
  if (steady) i = 0;
  view.SetPanel(1, std::to_string(rate / 10) + "," + std::to_string(rate % 10) + " tz/s");
  view.SetCupNumber(Num(changing % 1000, 3));
  static const char* const kStates[] = {"4 - Lavorazione", "2 - Attesa Encoder", "3 - Tara iniziale", "1 - Stand By"};
  view.SetPanel(3, kStates[i % 4]);
  view.SetPanel(0, " 1 - MELE GOLDEN");
  view.SetFeedBlockedVisible(i % 4 != 0);
  TotalsDisplay d;
  long grand = 0;
  std::array<long, 12> totals{};
  for (size_t k = 0; k < 12; ++k) {
    totals[k] = 1000L * static_cast<long>(k + 1) + changing * static_cast<long>(k + 3);
    grand += totals[k];
  }
  for (size_t k = 0; k < 12; ++k) {
    d.classTotals[k] = Num(totals[k], 8);
    const long share = totals[k] * 10000 / grand;
    d.classShares[k] = std::to_string(share / 100) + "." + std::to_string(share % 100 / 10) + std::to_string(share % 10);
  }
  d.worked = Num(grand, 9);
  d.waste1 = d.waste2 = "0";
  d.grand = Num(grand, 9);
  d.workedShare = "100.00";
  d.waste1Share = d.waste2Share = "0.00";
  view.ShowTotals(d);
  view.ShowProductionAndCost(
      "Produzione oraria = " + Num(30 + changing % 20, 4) + " ql/h",
      "Costo/Kg = L." + Num(20 + changing % 7, 6) + " ( €" + "00.0" + std::to_string(10 + changing % 7) + ")");
  // The band: the state the unit reports, in words and colour. While the
  // machine grades the band stays as the window shows it.
  if (steady) return;
  RunState run;
  run.UnitOn = true;
  run.UnitState = i % 4 == 0 ? 4 : (i % 4 == 1 ? 2 : (i % 4 == 2 ? 3 : 1));
  run.CurrentProgram = 1;
  main.Band()->Show(StateBandFor(run, "MELE GOLDEN", i % 4 != 0));
}

struct Figures {
  std::vector<double> cpu, wall;
  int layouts = 0;  // layout requests of any widget
};

// Counts the layout requests of every widget: a text that may change a
// widget's size lays its window out again.
struct LayoutRequests : QObject {
  int count = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) ++count;
    return QObject::eventFilter(watched, event);
  }
};

// Statuses in a row, each followed by its repaint; whole: the whole window
// repainted, else what the event loop paints of the changes.
Figures Measure(TMain& main, int statuses, bool whole, bool steady = false) {
  Figures f;
  LayoutRequests layouts;
  qApp->installEventFilter(&layouts);
  for (int i = 0; i < statuses; ++i) {
    QElapsedTimer wall;
    const double cpu0 = ThreadCpuMs();
    wall.start();
    SendStatus(main, i, steady);
    if (whole) main.repaint();
    // Layout requests and the paint of what changed, as the loop does them.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    f.wall.push_back(static_cast<double>(wall.nsecsElapsed()) / 1e6);
    f.cpu.push_back(ThreadCpuMs() - cpu0);
  }
  qApp->removeEventFilter(&layouts);
  f.layouts = layouts.count;
  return f;
}

void Print(const char* what, const Figures& f) {
  const double mean = Mean(f.cpu);
  std::printf("%-44s cpu mean %6.3f ms  p50 %6.3f  p90 %6.3f  p99 %6.3f   wall p50 %6.3f ms   mean/2 ms target %.2f"
              "   layout requests per status %.2f\n",
              what, mean, Quantile(f.cpu, 0.5), Quantile(f.cpu, 0.9), Quantile(f.cpu, 0.99), Quantile(f.wall, 0.5),
              mean / kTargetMs, static_cast<double>(f.layouts) / static_cast<double>(f.cpu.size()));
}

// Twelve classes of a program, so every row of the frame is filled.
void WriteProgram(const std::string& dir) {
  cProgramStore store(dir);
  std::string error;
  rcProgramma p;
  p.NomeProgramma = "MELE GOLDEN";
  for (size_t k = 0; k < 13; ++k) p.LimiteCal[k] = std::to_string(100 + 15 * k);
  for (size_t k = 0; k < 12; ++k) {
    p.NomeCal[k] = "CAL" + std::to_string(k + 1);
    for (size_t j = 0; j < 4; ++j) p.Uscita[k * 4 + j] = std::to_string((k * 2 + j) % 30 + 1);
  }
  store.current = p;
  store.WriteProgram(1, error);
}

}  // namespace

int main(int argc, char** argv) {
  const int statuses = argc > 1 ? std::max(50, std::atoi(argv[1])) : 2000;
  const int idleSeconds = argc > 2 ? std::max(2, std::atoi(argv[2])) : 20;
  int width = 1024, height = 768;
  if (argc > 3) std::sscanf(argv[3], "%dx%d", &width, &height);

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
  char dirTemplate[] = "/tmp/pv6-repaint-XXXXXX";
  const char* dir = mkdtemp(dirTemplate);
  if (!dir) return 1;
  setenv("XDG_RUNTIME_DIR", dir, 1);
  WriteProgram(dir);

  QApplication app(argc, argv);
  std::printf("platform %s, screen %dx%d, %d statuses\n", qPrintable(QGuiApplication::platformName()),
              QGuiApplication::primaryScreen()->geometry().width(), QGuiApplication::primaryScreen()->geometry().height(),
              statuses);

  pv6sim::SimProcess sim;
  ScriptedDialogs dialogs;
  auto main = windowbench::MainAgainstSim(sim, dialogs, std::string(dir));
  if (!main) return 1;
  if (QScreen* screen = QGuiApplication::primaryScreen()) main->setGeometry(screen->availableGeometry());
  main->show();
  if (!windowbench::PumpUntil([&] { return main->StartupBoxesDone() && main->State().UnitOn && main->State().UnitReady; }, 20000)) {
    std::fprintf(stderr, "the unit was not found\n");
    return 1;
  }

  // Idle first, with nothing but the engine's own polling.
  windowbench::Pump(2000);
  const double cpuOn = windowbench::IdleCpuPercent(idleSeconds);
  sim.Control("power off");
  windowbench::PumpUntil([&] { return !main->State().UnitOn; }, 10000);
  const double cpuOff = windowbench::IdleCpuPercent(idleSeconds);
  sim.Control("power on");
  windowbench::PumpUntil([&] { return main->State().UnitOn; }, 10000);

  // All twelve class rows on screen, as after a program change.
  MainView& view = *main;
  for (int k = 1; k <= 12; ++k)
    view.SetClassRow(k, "CAL" + std::to_string(k), Num(100 + 15 * (k - 1), 4) + "-" + Num(115 + 15 * (k - 1), 4),
                     "01 02 03 04");
  windowbench::Pump(200);
  Measure(*main, 100, false);  // warm-up: fonts, glyph caches
  const Figures changed = Measure(*main, statuses, false);
  const Figures whole = Measure(*main, std::max(50, statuses / 4), true);
  Measure(*main, 100, false, true);  // the state settles
  const Figures grading = Measure(*main, statuses, false, true);

  std::printf("window thread per status (%d statuses, all 12 classes, totals, production, cost, rate, cup, band)\n",
              statuses);
  Print("state update + repaint of what changed", changed);
  Print("state update + whole window repainted", whole);
  Print("grading: figures only, state and feed steady", grading);
  std::printf("idle CPU of the whole process against pv6sim: answering %.3f %% of a core (ratio to 0.2 %%: %.2f), "
              "unit off %.3f %% (ratio %.2f)\n",
              cpuOn, cpuOn / kIdleTargetPercent, cpuOff, cpuOff / kIdleTargetPercent);
  main->close();
  main.reset();
  sim.Stop();
  return 0;
}
