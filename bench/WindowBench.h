// What the window benchmarks share: running the window's own event loop
// for a while or until something holds, and the CPU the process used.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <sys/resource.h>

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

}  // namespace windowbench
