#include "AtomicFile.h"

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string DirOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}
}  // namespace

bool WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteAllAt(int fd, const char* bytes, size_t size, off_t at) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, bytes, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    bytes += n;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

ReadOutcome ReadFile(const std::string& path, std::string& bytes, std::string* error) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ReadOutcome::Missing;
    if (error) *error = path + ": " + std::strerror(errno);
    return ReadOutcome::Failed;
  }
  auto fail = [&] {
    if (error) *error = path + ": " + std::strerror(errno);
    ::close(fd);
    bytes.clear();
    return ReadOutcome::Failed;
  };
  // A regular file is read at its size: one allocation, one read. What is
  // not a regular file (a pipe, a file of /proc) tells no size, and is
  // read in pieces to its end.
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail();
  const bool sized = S_ISREG(st.st_mode) && st.st_size > 0;
  size_t have = 0;
  if (sized) {
    bytes.resize(static_cast<size_t>(st.st_size));
    while (have < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail();
      if (n == 0) break;  // shorter than its size a moment ago
      have += static_cast<size_t>(n);
    }
    bytes.resize(have);
    // A file replaced whole (the data files are) has the size it had when
    // opened; one that grew meanwhile is read to the size it had.
  } else {
    char buffer[8192];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        bytes.append(buffer, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail();
      break;
    }
  }
  ::close(fd);
  return ReadOutcome::Read;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::string bytes;
  if (ReadFile(path, bytes) != ReadOutcome::Read) return std::nullopt;
  return bytes;
}

bool WriteWorkFile(const std::string& path, const std::string& bytes, std::string& error) {
  const std::string work = path + ".work";
  const int fd = ::open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  if (!WriteAll(fd, bytes.data(), bytes.size())) {
    error = path + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(work.c_str());
    return false;
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    error = path + ": " + std::strerror(errno);
    ::unlink(work.c_str());
    return false;
  }
  return true;
}

bool CommitWorkFile(const std::string& path, std::string& error) {
  const std::string work = path + ".work";
  if (::rename(work.c_str(), path.c_str()) != 0) {
    error = path + ": " + std::strerror(errno);
    ::unlink(work.c_str());
    return false;
  }
  const int dir = ::open(DirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void DropWorkFile(const std::string& path) { ::unlink((path + ".work").c_str()); }

bool ReplaceFile(const std::string& path, const std::string& bytes, std::string& error) {
  return WriteWorkFile(path, bytes, error) && CommitWorkFile(path, error);
}

namespace {
void SyncDirectoryOf(const std::string& path) {
  const int dir = ::open(DirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// The intent file: one line per file, its work file and the file, separated
// by a tab.
std::string IntentText(const std::vector<FileChange>& changes) {
  std::string text;
  for (const auto& c : changes) text += c.work + "\t" + c.path + "\n";
  return text;
}
}  // namespace

bool ReplaceFilesTogether(const std::vector<FileChange>& changes, const std::string& intentPath, std::string& error) {
  // An earlier change left unfinished is finished first: its work files
  // would otherwise be overwritten below and its intent file then name ours.
  if (!RollForward(intentPath, error)) return false;
  auto dropAll = [&] {
    for (const auto& c : changes) ::unlink(c.work.c_str());
  };
  for (const auto& c : changes) {
    const int fd = ::open(c.work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && WriteAll(fd, c.bytes.data(), c.bytes.size());
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) {
      error = c.path + ": " + std::strerror(errno);
      dropAll();
      return false;
    }
  }
  if (!ReplaceFile(intentPath, IntentText(changes), error)) {
    dropAll();
    return false;
  }
  // From here on the change is decided: what a crash interrupts is finished
  // at the next start.
  return RollForward(intentPath, error);
}

void (*gAfterRenameForTests)(size_t) = nullptr;

bool RollForward(const std::string& intentPath, std::string& error) {
  std::string text;
  const ReadOutcome read = ReadFile(intentPath, text, &error);
  if (read == ReadOutcome::Missing) return true;
  if (read == ReadOutcome::Failed) return false;
  size_t renamed = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string work = line.substr(0, tab), path = line.substr(tab + 1);
    // A work file already renamed is not there any more: nothing to do.
    if (::rename(work.c_str(), path.c_str()) != 0 && errno != ENOENT) {
      error = path + ": " + std::strerror(errno);
      return false;
    }
    if (gAfterRenameForTests) gAfterRenameForTests(renamed++);
  }
  SyncDirectoryOf(intentPath);
  if (::unlink(intentPath.c_str()) != 0 && errno != ENOENT) {
    error = intentPath + ": " + std::strerror(errno);
    return false;
  }
  SyncDirectoryOf(intentPath);
  return true;
}

// A name beside path that no file has yet, with the date and time of now:
// "prgusc.dat" gives "prgusc-20261213-041502.dat".
std::string DatedName(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
  const std::string stem = path.substr(0, dot), extension = path.substr(dot);
  std::string name = stem + "-" + stamp + extension;
  std::error_code ec;
  for (int i = 2; std::filesystem::exists(std::filesystem::symlink_status(name, ec)); ++i)
    name = stem + "-" + stamp + "-" + std::to_string(i) + extension;
  return name;
}

