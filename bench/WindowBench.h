// What the window benchmarks share: running the window's own event loop
// for a while or until something holds, and the CPU the process used.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <sys/resource.h>

#include "clPort.h"
#include "pv6main.h"
#include "sim_process.h"

namespace windowbench {

// The window's own event loop for ms: it sleeps when there is nothing to do.
inline void Pump(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    Pump(20);
  }
  return true;
}

// User and system CPU of the whole process so far, all threads, in seconds.
inline double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Share of one core, in per cent, the process used over `seconds` of an
// idle event loop.
inline double IdleCpuPercent(int seconds) {
  const double before = ProcessCpuSeconds();
  Pump(seconds * 1000);
  return (ProcessCpuSeconds() - before) / seconds * 100.0;
}

// The simulator started on its pseudo-terminal as COM1, and the main window
// on it with its settings in dir, shown; null (the reason on stderr) when
// the simulator does not start.
inline std::unique_ptr<TMain> MainAgainstSim(pv6sim::SimProcess& sim, OperatorDialogs& dialogs,
                                             const std::string& dir) {
  if (!sim.Start({"--step-ms", "300"})) {
    std::fprintf(stderr, "the simulator did not start\n");
    return nullptr;
  }
  Options options;
  options.ini = dir + "/pv6.ini";
  options.workdir = dir;
  options.com[1] = sim.PtyPath();
  return std::make_unique<TMain>(options, dialogs);
}

// The main window against the simulator with the chain at its fastest, in
// a grading state, so that a stream is limited by the line alone; null
// (the reason on stderr) when the unit was not found.
inline std::unique_ptr<TMain> FastestChain(pv6sim::SimProcess& sim, OperatorDialogs& dialogs, const std::string& dir) {
  auto main = MainAgainstSim(sim, dialogs, dir);
  if (!main) return nullptr;
  main->show();
  if (!PumpUntil([&] { return main->State().UnitOn && main->State().UnitState >= 3; }, 30000)) {
    std::fprintf(stderr, "the unit was not found\n");
    return nullptr;
  }
  sim.Control("rate 999");
  return main;
}

// How late a 10 ms timer on the window's thread fires: the window's lag.
class LagProbe {
 public:
  LagProbe() {
    probe_.setInterval(10);
    QObject::connect(&probe_, &QTimer::timeout, [this] {
      if (since_.isValid()) lag_.push_back(std::max(0.0, since_.nsecsElapsed() / 1e6 - 10.0));
      since_.restart();
    });
  }
  void Start() { probe_.start(); }
  // Stops and sorts what it saw.
  void Stop() {
    probe_.stop();
    std::sort(lag_.begin(), lag_.end());
  }
  double At(double q) const { return lag_.empty() ? 0.0 : lag_[static_cast<size_t>(q * (lag_.size() - 1))]; }
  double Max() const { return lag_.empty() ? 0.0 : lag_.back(); }

 private:
  QTimer probe_;
  QElapsedTimer since_;
  std::vector<double> lag_;
};

}  // namespace windowbench
