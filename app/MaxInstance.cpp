#include "MaxInstance.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

TMaxInstance::~TMaxInstance() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
}

std::string TMaxInstance::LockPath() const {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string dir = (runtime && *runtime) ? runtime : "/tmp";
  return dir + "/pv6-" + SemName + ".lock";
}

bool TMaxInstance::Acquire() {
  if (fd_ >= 0) return true;
  // Read-only is enough for flock(), and readable by all: a lock file left
  // by another user's run never keeps this one out by its permissions.
  const int fd = ::open(LockPath().c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    lastError_ = errno;
    std::fprintf(stderr, "pv6: single-instance lock %s: %s\n", LockPath().c_str(), std::strerror(errno));
    if (OnSemFailure) OnSemFailure(lastError_);
    if (AutoKill && Terminate) Terminate();
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeOut);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      lastError_ = errno;
      ::close(fd);
      if (OnSemFailure) OnSemFailure(lastError_);
      if (AutoKill && Terminate) Terminate();
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::close(fd);
  if (OnTooMany) OnTooMany();
  if (AutoKill && Terminate) Terminate();
  return false;
}

void TMaxInstance::EnsureRuntimeDir() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return;
  const std::string dir = "/tmp/runtime-" + std::to_string(::getuid());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return;  // the lock falls back to /tmp
  struct stat st {};
  // Only a directory of our own, closed to others, is a runtime directory.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return;
  if ((st.st_mode & 0777) != 0700) ::chmod(dir.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}
