// The event log "pv6.log": one record per event, "dd/mm/yyyy hh:mm:ss | "
// and the message as given (callers end it with CR LF), cut to 255 bytes.
// The file is opened and closed for every record, so a crash loses nothing
// already written. A log that cannot be written never stops the operation
// that logged: it is said once on standard error. The window and the engine
// write through one cEventLog; every record is one locked append.
#pragma once

#include <atomic>
#include <ctime>
#include <functional>
#include <string>

class cEventLog {
 public:
  static constexpr size_t kMaxRecord = 255;

  explicit cEventLog(std::string path);
  // Appends one record; false when it could not be written.
  bool Write(const std::string& messageUtf8);

  // Builds the record as it goes into the file (Latin-1, cut to 255).
  static std::string Record(std::time_t when, const std::string& messageUtf8);

  const std::string& Path() const { return path_; }
  void SetClock(std::function<std::time_t()> now) { now_ = std::move(now); }

 private:
  std::string path_;
  std::function<std::time_t()> now_;
  std::atomic<bool> complained_{false};
};
