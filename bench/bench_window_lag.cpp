// How alive the window stays while the engine talks to the control unit.
// The main window runs offscreen against pv6sim; a 10 ms probe timer on the
// window's thread measures how late it fires (its lag) in four situations:
// the unit answering, the unit switched off, a program download, and totals
// readings against a slow unit. Then the start-up to the first shown window
// beside a bare Qt main window, and the CPU the program takes while idle.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_window_lag [seconds per situation, default 60]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "WindowBench.h"
#include "pv6arc.h"
#include "pv6main.h"
#include "sim_process.h"

namespace {

// Milliseconds from fork to `ready` being true, for a child running argv.
double StartUpMs(const std::vector<std::string>& argv, const std::function<bool()>& ready) {
  QElapsedTimer t;
  t.start();
  const pid_t pid = fork();
  if (pid == 0) {
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  while (!ready() && t.elapsed() < 20000) usleep(500);
  const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return ms;
}

bool FileHas(const std::string& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return all.find(text) != std::string::npos;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Lag {
  std::vector<double> ms;
  double Max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
  double Quantile(double q) const {
    if (ms.empty()) return 0;
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
  }
};

// Runs the window's event loop for `seconds` with a 10 ms probe; `each`
// runs on every probe (to keep a situation going).
Lag Measure(int seconds, const std::function<void()>& each) {
  Lag lag;
  QElapsedTimer clock;
  clock.start();
  qint64 last = clock.nsecsElapsed();
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(10);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    lag.ms.push_back(std::max(0.0, static_cast<double>(now - last) / 1e6 - 10.0));
    last = now;
    if (each) each();
  });
  probe.start();
  windowbench::Pump(seconds * 1000);
  probe.stop();
  return lag;
}

void Print(const char* situation, const Lag& lag) {
  std::printf("%-34s probes %6zu   lag p50 %7.2f ms   p99 %7.2f ms   max %7.2f ms   max/100 ms target %.2f\n",
              situation, lag.ms.size(), lag.Quantile(0.5), lag.Quantile(0.99), lag.Max(), lag.Max() / 100.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The bare Qt program the supervisor's start-up is compared with.
  if (argc > 2 && std::string(argv[1]) == "--bare") {
    QApplication app(argc, argv);
    QMainWindow bare;
    bare.show();
    QApplication::processEvents();
    std::ofstream(argv[2]) << "shown\n";
    return app.exec();
  }
  const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 60;
  char dirTemplate[] = "/tmp/pv6-lag-XXXXXX";
  const char* dir = mkdtemp(dirTemplate);
  if (!dir) return 1;
  setenv("XDG_RUNTIME_DIR", dir, 1);

  // Start-up of each program, from fork to its first shown window: the
  // bare one writes a file, the supervisor "start PV6" into its log when
  // its window first shows.
  std::vector<double> bare, supervisor;
  const std::string self = "/proc/self/exe";
  char exe[4096] = {};
  if (readlink(self.c_str(), exe, sizeof exe - 1) <= 0) return 1;
  for (int i = 0; i < 5; ++i) {
    const std::string marker = std::string(dir) + "/bare.shown";
    unlink(marker.c_str());
    bare.push_back(StartUpMs({exe, "--bare", marker}, [&] { return access(marker.c_str(), F_OK) == 0; }));
    const std::string work = std::string(dir) + "/start" + std::to_string(i);
    mkdir(work.c_str(), 0755);
    supervisor.push_back(StartUpMs({PV6_PATH, "--unattended", "--workdir", work, "--ini", work + "/pv6.ini", "--com",
                                    "1=" + work + "/no-port"},
                                   [&] { return FileHas(work + "/pv6.log", "start PV6"); }));
  }
  std::printf("start-up to the first shown window (median of 5 processes): bare Qt %.1f ms, supervisor %.1f ms, "
              "ratio %.2f (target <= 2)\n",
              Median(bare), Median(supervisor), Median(supervisor) / Median(bare));

  QApplication app(argc, argv);
  // A program to download.
  {
    cProgramStore store(dir);
    std::string error;
    rcProgramma p;
    p.NomeProgramma = "MELE";
    for (size_t k = 0; k < 13; ++k) p.LimiteCal[k] = std::to_string(100 + 10 * k);
    for (size_t k = 0; k < 12; ++k) p.Uscita[k * 4] = std::to_string(k + 1);
    store.current = p;
    store.WriteProgram(1, error);
  }
  pv6sim::SimProcess sim;
  ScriptedDialogs dialogs;
  auto main = windowbench::MainAgainstSim(sim, dialogs, std::string(dir));
  if (!main) return 1;
  main->show();
  if (!windowbench::PumpUntil([&] { return main->State().UnitOn && main->State().UnitReady && main->State().UnitState >= 1; },
                 20000)) {
    std::fprintf(stderr, "the unit was not found\n");
    return 1;
  }
  std::printf("situation (%d s each)\n", seconds);
  Print("unit answering", Measure(seconds, {}));
  const double cpuOn = windowbench::IdleCpuPercent(std::min(seconds, 20));

  sim.Control("power off");
  Print("unit off", Measure(seconds, {}));
  const double cpuOff = windowbench::IdleCpuPercent(std::min(seconds, 20));

  sim.Control("power on");
  windowbench::PumpUntil([&] { return main->State().UnitOn && main->State().UnitState >= 1; }, 20000);
  int downloads = 0;
  Print("program downloads", Measure(seconds, [&] {
          if (!main->State().Line.Downloading() && main->Engine().Pending() == 0) {
            main->LoadProgram(1);
            ++downloads;
          }
        }));

  int readings = 0;
  Print("totals readings, unit 1.5 s late", Measure(seconds, [&] {
          if (main->Engine().Pending() == 0) {
            sim.Control("delay 1500");
            main->Totali1Click();
            ++readings;
          }
        }));
  std::printf("downloads started %d, totals readings %d, boxes %zu\n", downloads, readings,
              dialogs.Entries().size());
  std::printf("idle CPU of the whole program: %.2f %% of a core answering, %.2f %% off\n", cpuOn, cpuOff);
  main->close();
  main.reset();
  sim.Stop();
  return 0;
}
