// What the serial line to the control unit is doing, in one place.
//
// The line does one thing at a time, by priority:
// - a download (a program, a program and then the lot's totals, or the
//   totals alone) sends one frame per tick and nothing else;
// - an operator's command that talks to the unit outside the tick (zeroing,
//   a totals reading, a lot reload) keeps the tick quiet while it runs;
// - a service window or a remote client holding the line (its lease) gets
//   one reading of its kind per tick, and its stream, when it started one,
//   runs on the reader's thread;
// - otherwise the tick polls the unit's status.
// Plain C++, copied with the run state to the window and to the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Rt61Codec.h"

// What a download sends.
enum class DownloadKind : std::uint8_t {
  Program,           // the program's frames
  ProgramAndTotals,  // the program, then the lot's class totals
  Totals,            // the class totals of a lot
};

// The reading a lease holder gets at every tick.
enum class ServiceKind : std::uint8_t {
  Cells = 1,      // the four load cells, queried at every tick
  StoredWeights,  // stored-weight test records
  Calibration,    // line calibration records
  Encoder,        // encoder test records
  EmptyCups,      // empty-cup check records
  Trace,          // oscilloscope trace records
};

// The unit's streaming modes (StreamKind) are the link's; one at a time.

class cLineWork {
 public:
  enum class Doing : std::uint8_t { Polling, Download, Operator, Stream, ServiceReading };

  // The one answer to "what is the line doing now", by the priority above.
  Doing Now() const {
    if (download_) return Doing::Download;
    if (operatorDepth_ > 0) return Doing::Operator;
    if (stream_) return Doing::Stream;
    if (lease_) return Doing::ServiceReading;
    return Doing::Polling;
  }
  // The tick asks the unit's status only while nothing else holds the line.
  bool Polls() const { return Now() == Doing::Polling; }
  // The tick takes one service reading: a lease is held and neither a
  // download nor an operator's command has the line.
  std::optional<ServiceKind> ReadingDue() const {
    if (download_ || operatorDepth_ > 0) return std::nullopt;
    return lease_;
  }

  // Downloads.
  bool Downloading() const { return download_.has_value(); }
  std::optional<DownloadKind> Download() const { return download_; }
  void StartDownload(DownloadKind kind) { download_ = kind; }
  void EndDownload() { download_.reset(); }

  // Operator commands nest (a zeroing reads the totals after it): the tick
  // stays quiet until the outermost has ended.
  void BeginOperator() { ++operatorDepth_; }
  void EndOperator() {
    if (operatorDepth_ > 0) --operatorDepth_;
  }
  bool OperatorBusy() const { return operatorDepth_ > 0; }

  // The lease: one holder at a time. Taking it while another holds it is
  // refused; 0 is never a lease's number.
  std::optional<std::uint32_t> TakeLease(ServiceKind kind) {
    if (lease_) return std::nullopt;
    lease_ = kind;
    leaseId_ = ++lastLeaseId_;
    return leaseId_;
  }
  // Given back by its number; a number no longer current changes nothing
  // (a window closing after the lease was already given back for it).
  bool GiveBack(std::uint32_t id) {
    if (!lease_ || id != leaseId_) return false;
    lease_.reset();
    leaseId_ = 0;
    stream_.reset();
    return true;
  }
  std::optional<ServiceKind> Lease() const { return lease_; }
  std::uint32_t LeaseId() const { return leaseId_; }
  // The reading of the lease changes (the oscilloscope's window starts the
  // trace after it opened on another reading).
  bool ChangeLease(std::uint32_t id, ServiceKind kind) {
    if (!lease_ || id != leaseId_) return false;
    lease_ = kind;
    return true;
  }

  // Streams: only under a lease, one at a time.
  bool StartStream(std::uint32_t id, StreamKind kind) {
    if (!lease_ || id != leaseId_ || stream_) return false;
    stream_ = kind;
    return true;
  }
  void StopStream() { stream_.reset(); }
  std::optional<StreamKind> Stream() const { return stream_; }

  // In words, for the log and the debug output.
  std::string Describe() const;

  bool operator==(const cLineWork&) const = default;

 private:
  std::optional<DownloadKind> download_;
  int operatorDepth_ = 0;
  std::optional<ServiceKind> lease_;
  std::uint32_t leaseId_ = 0;
  std::uint32_t lastLeaseId_ = 0;
  std::optional<StreamKind> stream_;
};

// An operator's command holds the line for as long as it lives.
class cOperatorHold {
 public:
  explicit cOperatorHold(cLineWork& line) : line_(line) { line_.BeginOperator(); }
  ~cOperatorHold() { line_.EndOperator(); }
  cOperatorHold(const cOperatorHold&) = delete;
  cOperatorHold& operator=(const cOperatorHold&) = delete;

 private:
  cLineWork& line_;
};
