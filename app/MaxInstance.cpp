/*
 * Keeps a single copy of the program running by holding an exclusive flock() on a lock file in the
 * runtime directory. Acquire opens the file and keeps trying the lock until TimeOut passes, then
 * reports through OnTooMany or OnSemFailure and, with AutoKill, calls Terminate. The destructor
 * gives the lock back. EnsureRuntimeDir runs before any of this, so that LockPath finds
 * $XDG_RUNTIME_DIR and does not fall back to /tmp. LockHolder and TooManyText read /proc/locks to
 * name the process that holds the file.
 */
#include "MaxInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

// fd_ is set only once flock() has succeeded, so only a lock actually held is released here.
TMaxInstance::~TMaxInstance() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
}

std::string TMaxInstance::LockPath() const {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // An unset or an empty XDG_RUNTIME_DIR both lead to /tmp, giving "/tmp/pv6-" + SemName +
  // ".lock".
  std::string dir = (runtime && *runtime) ? runtime : "/tmp";
  return dir + "/pv6-" + SemName + ".lock";
}

bool TMaxInstance::Acquire() {
  // A second call while the lock is held succeeds without opening the file again.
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
  // The lock is tried at least once and then every 10 ms until TimeOut ms have passed; a TimeOut
  // of 0 gives a single try.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeOut);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return true;
    }
    // EINTR is retried like a busy lock; any other error goes to OnSemFailure instead of
    // OnTooMany.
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
  const char* tmp = std::getenv("TMPDIR");
  // For example, with uid 1000 and no TMPDIR set this is "/tmp/runtime-1000".
  const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/runtime-" + std::to_string(::getuid());
  // EEXIST is accepted because the directory may remain from an earlier run; its owner and type
  // are checked next.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return;  // the lock falls back to /tmp
  struct stat st {};
  // Only a directory of our own, closed to others, is a runtime directory.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return;
  // An existing directory with looser modes is narrowed before it is put into the environment.
  if ((st.st_mode & 0777) != 0700) ::chmod(dir.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

int TMaxInstance::LockHolder(const std::string& path) {
  struct stat st {};
  // A missing lock file gives 0, the same answer as an unknown holder.
  if (::stat(path.c_str(), &st) != 0) return 0;
  // A line of /proc/locks: "1: FLOCK  ADVISORY  WRITE 1234 fd:01:5678 0 EOF",
  // the file named by device (major:minor, in hex) and inode.
  std::FILE* locks = std::fopen("/proc/locks", "re");
  if (!locks) return 0;
  int holder = 0;
  char line[256];
  while (holder == 0 && std::fgets(line, sizeof line, locks)) {
    char kind[16] = {}, access[16] = {};
    int pid = 0;
    unsigned devMajor = 0, devMinor = 0;
    unsigned long long inode = 0;
    // The example line yields kind "FLOCK", access "WRITE", pid 1234, major 0xfd = 253, minor 1
    // and inode 5678; a line that does not fill all six fields is skipped.
    if (std::sscanf(line, "%*[^:]: %15s %*s %15s %d %x:%x:%llu", kind, access, &pid, &devMajor, &devMinor,
                    &inode) != 6)
      continue;
    // Only flock entries match, and only on both device numbers and the inode; the first match
    // ends the loop.
    if (std::strcmp(kind, "FLOCK") == 0 && inode == st.st_ino && devMajor == major(st.st_dev) &&
        devMinor == minor(st.st_dev))
      holder = pid;
  }
  std::fclose(locks);
  return holder;
}

std::string TMaxInstance::TooManyText() const {
  const std::string path = LockPath();
  // A holder of 0 is written as "processo sconosciuto".
  const int holder = LockHolder(path);
  return "pv6: un'altra copia del supervisore è già in esecuzione (" +
         (holder > 0 ? "processo " + std::to_string(holder) : std::string("processo sconosciuto")) +
         ", file di blocco " + path +
         "): questa termina. Un'altra copia parte con XDG_RUNTIME_DIR su una cartella sua.\n";
}
