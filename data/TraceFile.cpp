#include "TraceFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "FixedWidth.h"

namespace tracefile {

std::optional<std::string> FileName(int line) {
  if (line < 1 || line > 4) return std::nullopt;
  return "ondal" + std::to_string(line) + ".osc";
}

namespace {
// A figure as the unit sends it: four digits with leading zeros (a larger
// one whole).
std::string Figure(int value) {
  if (value < 0) return "-" + ZeroPad(std::to_string(-static_cast<long>(value)), 3);
  return ZeroPad(std::to_string(value), 4);
}
}  // namespace

std::string Record(int cup, std::span<const int> samples) {
  std::string record = "T=" + Figure(cup) + "\r\n";
  const size_t n = samples.size() < 100 ? samples.size() : 100;
  for (size_t i = 0; i < n; ++i) {
    if (i) record += ',';
    record += Figure(samples[i]);
  }
  return record + "\r\n";
}

bool Append(const std::string& path, const std::string& record, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat before {};
  const bool sized = ::fstat(fd, &before) == 0;
  const bool written = WriteAll(fd, record.data(), record.size());
  const int reason = errno;
  if (!written) {
    // Part of the record may have gone: the file goes back to its size
    // before, so that a reader never meets half a trace.
    if (sized) (void)::ftruncate(fd, before.st_size);
    error = std::strerror(reason);
  }
  ::close(fd);
  return written;
}

}  // namespace tracefile
