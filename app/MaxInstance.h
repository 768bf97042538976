// Single-instance guard. The "semaphore" is an flock() on a lock file named
// after the guard's name in the runtime directory: the kernel releases it
// when the process ends, however it ends, so a crash never locks the
// machine out.
#pragma once

#include <functional>
#include <string>

class TMaxInstance {
 public:
  int MaxInstances = 1;   // only 1 is meaningful with an exclusive lock
  bool AutoKill = true;
  int TimeOut = 250;      // ms to wait for the lock
  std::string SemName = "{86B8F6E0-4BDE-11D6-B46D-00E04C3925A1}";
  std::function<void()> OnTooMany;
  std::function<void(int)> OnSemFailure;
  std::function<void()> Terminate;  // asks the application to end

  TMaxInstance() = default;
  ~TMaxInstance();
  TMaxInstance(const TMaxInstance&) = delete;
  TMaxInstance& operator=(const TMaxInstance&) = delete;

  // Takes the guard; true when this process is the one allowed to run.
  bool Acquire();
  bool Held() const { return fd_ >= 0; }
  int LastError() const { return lastError_; }
  std::string LockPath() const;
  // The process that holds the lock file at path (from /proc/locks); 0 when
  // none is known.
  static int LockHolder(const std::string& path);
  // What a copy that may not run says on its way out: the lock file, the
  // process that holds it, and how another copy can run beside it.
  std::string TooManyText() const;

  // Makes sure the runtime directory exists for this user: $XDG_RUNTIME_DIR,
  // or a private runtime-<uid> in $TMPDIR (else /tmp), where the toolkit
  // would look too, set into the environment when a bare session (a
  // service, a kiosk's X server) has none. Before the application object
  // exists, so the toolkit finds one too.
  static void EnsureRuntimeDir();

 private:
  int fd_ = -1;
  int lastError_ = 0;
};
