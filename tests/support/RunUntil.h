// Runs the window thread's event loop (and so its timers and the engine's
// queued facts) until a condition holds; false when it did not within the
// time given. Tests wait for the event, never for a fixed time.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <functional>
#include <unistd.h>

inline bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    ::usleep(2000);
  }
  return true;
}
