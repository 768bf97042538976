// Calls handed from one thread to the other through Qt's event queues.
// Qt's queues are locked with futexes that ThreadSanitizer cannot see, so
// every hand-over also tells the sanitizer that what was written before the
// call was posted is visible when it runs (a no-op in ordinary builds).
#pragma once

#include <QMetaObject>
#include <mutex>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define PV6_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PV6_TSAN 1
#endif
#endif

#ifdef PV6_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace handover {

#ifdef PV6_TSAN
inline char key;
#endif

inline void Release() {
#ifdef PV6_TSAN
  __tsan_release(&key);
#endif
}

inline void Acquire() {
#ifdef PV6_TSAN
  __tsan_acquire(&key);
#endif
}

#ifdef PV6_TSAN
// Qt builds the functor of a queued call inside invokeMethod, after the
// poster's release: under the sanitizer the poster holds this gate through
// the call and the functor passes it before it reads what it carries.
inline std::mutex gate;
#endif

// Posts f to the thread of `to`; a blocking post returns when f has run.
template <typename F>
void Post(QObject* to, F&& f, Qt::ConnectionType type) {
  Release();
#ifdef PV6_TSAN
  std::unique_lock<std::mutex> hold(gate, std::defer_lock);
  if (type != Qt::BlockingQueuedConnection) hold.lock();  // a blocking call waits for the functor
#endif
  QMetaObject::invokeMethod(
      to,
      [f = std::forward<F>(f)]() mutable {
#ifdef PV6_TSAN
        { std::lock_guard<std::mutex> pass(gate); }
#endif
        Acquire();
        f();
        Release();
      },
      type);
  Acquire();
}

}  // namespace handover
