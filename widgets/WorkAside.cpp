#include "WorkAside.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

namespace workaside {

namespace {
// The busy texts of the works running, the innermost last (a work may be
// started while another one's events are served).
std::vector<QString>& Running() {
  static std::vector<QString> running;
  return running;
}
}  // namespace

cNotifier& Notifier() {
  static cNotifier notifier;
  return notifier;
}

QString BusyText() {
  return Running().empty() ? QString() : Running().back();
}

void Run(const QString& busyText, const std::function<void()>& work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) {
    work();
    return;
  }
  Running().push_back(busyText);
  emit Notifier().BusyChanged(busyText);
  {
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread worker([&] {
      work();
      done.store(true, std::memory_order_release);
      // Wakes the loop; posted before exec() starts, it is served there.
      QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // The loop ends when the work has; earlier only when the application
    // is quitting, and then the work is waited for here.
    if (!done.load(std::memory_order_acquire)) loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
  }
  Running().pop_back();
  emit Notifier().BusyChanged(BusyText());
}

}  // namespace workaside
