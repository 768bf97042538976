/*
 * Appends timestamped records to a log file that is opened afresh for each write. Record builds
 * the text, and Write appends it under an exclusive flock using the clock held in now_. Failures
 * are returned to the caller and reported on standard error only once.
 */
#include "EventLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "DateTime.h"
#include "Latin1.h"

cEventLog::cEventLog(std::string path)
    : path_(std::move(path)), now_([] { return std::time(nullptr); }) {}

std::string cEventLog::Record(std::time_t when, const std::string& messageUtf8) {
  std::string record = FormatDate(when) + " " + FormatTime(when) + " | " + Utf8ToLatin1(messageUtf8);
  // The cut comes after the Latin-1 conversion, so the limit counts the bytes written, not the
  // characters of the UTF-8 message.
  if (record.size() > kMaxRecord) record.resize(kMaxRecord);
  return record;
}

bool cEventLog::Write(const std::string& messageUtf8) {
  const std::string record = Record(now_(), messageUtf8);
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  int error = ok ? 0 : errno;
  if (ok) {
    ::flock(fd, LOCK_EX);  // one record at a time, even from two processes
    if (!WriteAll(fd, record.data(), record.size())) {
      ok = false;
      error = errno;
    }
    if (::close(fd) != 0 && ok) {
      ok = false;
      error = errno;
    }
  }
  // exchange returns the previous flag, so only the first failure prints; later failures still
  // return false.
  if (!ok && !complained_.exchange(true)) {
    std::fprintf(stderr, "pv6: cannot write the event log %s: %s\n", path_.c_str(), std::strerror(error));
  }
  return ok;
}
