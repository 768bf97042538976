// The transaction with the control unit over a serial line and the link
// clock: a text written character by character with its echo checked (five
// attempts), the pause after a command, the answer collected up to its CR,
// and the port kept open (a lost port is tried again). Its result is an
// outcome, never a word to the operator: the caller decides who is told.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "LinkClock.h"
#include "clPort.h"

// A port lost, or open again after it was lost.
struct PortEvent {
  enum class Kind : std::uint8_t { Lost, Reopened };
  Kind kind = Kind::Lost;
  int port = 0;        // COMn
  std::string device;  // the device it is on
  PortFault fault;     // why it was lost (None when it opened again)
  bool operator==(const PortEvent&) const = default;
};

enum class LinkOutcome {
  Done,
  NotSent,   // the echo never came back whole in five attempts, or the write failed
  NoAnswer,  // sent, but no answer ended by its CR before the deadline
  PortDown,  // the port was closed (lost, or not open) when it failed
  Cancelled, // given up for a stop: nothing more was written or waited for
};

// One transaction. step says how far a failed one got (NotSent or
// NoAnswer) whatever its outcome, so a port lost on the way still tells
// which part of the command it took.
struct cTransaction {
  LinkOutcome outcome = LinkOutcome::Done;
  LinkOutcome step = LinkOutcome::Done;
  std::string answer;  // as collected, final CR included
  bool Done() const { return outcome == LinkOutcome::Done; }
};

class cRt61Line {
 public:
  // Time-outs are counted in 1/100000000 of a day: one unit is 0.864 ms.
  static constexpr std::chrono::microseconds kTimeUnit{864};
  static constexpr int kPauseUnits = 10;       // 8.64 ms after a command
  static constexpr int kEchoWaitUnits = 2000;  // 1.728 s for an echo
  static constexpr int kMaxAttempts = 5;
  // A lost port is tried again at most this often.
  static constexpr std::chrono::seconds kReopenInterval{5};

  // A real cPort, the steady clock.
  cRt61Line();
  // A real cPort timed by the given clock (not owned).
  explicit cRt61Line(cLinkClock& clock);
  // Any serial line and clock (neither owned).
  cRt61Line(cSerialLine& line, cLinkClock& clock);
  ~cRt61Line();
  cRt61Line(const cRt61Line&) = delete;
  cRt61Line& operator=(const cRt61Line&) = delete;

  void Create(std::uint8_t portNumber, std::int32_t baudRate, std::string device = {});
  // Opens the port and keeps it open from now on: a port that fails to
  // open, or that is lost later (an error or a hang-up on the line), is
  // tried again before a transaction, at most every kReopenInterval. While
  // it is closed every transaction fails at once as on a silent line.
  bool Open();
  // Closes the port for good (until the next Open).
  void Close();

  // Called once when an open port is lost (with why) and once when it
  // opens again.
  std::function<void(const PortEvent&)> OnPortEvent;
  // None while the port is open; otherwise why the last open failed or
  // the line was lost.
  PortFault PortProblem() const;
  // The device of the port ("/dev/ttyUSB0"); empty for a line given by a test.
  std::string PortDevice() const;

  // Writes text with its echo checked: echo mode 0 each character, any
  // other mode the whole text at its CR. Done or NotSent (PortDown).
  cTransaction Send(const std::string& text, int echoMode);
  // Send in echo mode 0, the pause, then the answer within timeout units;
  // it must contain mustContain (0: anything ended by CR).
  cTransaction Exchange(const std::string& text, int timeout, char mustContain = 0);
  // One write without echo check, then the answer within timeout units; it
  // must contain mustContain.
  // onBytes, when given, hears the count of answer bytes after each read
  // that brought some (a long answer's progress).
  cTransaction WriteAndCollect(const std::string& text, int timeout, char mustContain,
                               const std::function<void(size_t)>& onBytes = {});
  // The pause after a command.
  void Pause();

  // While a streaming reader reads the line on its own thread, nothing else
  // may touch the port: every transaction then fails at once (NotSent)
  // without writing or reading.
  void SetReaderActive(bool active) { readerActive_ = active; }
  bool ReaderActive() const { return readerActive_; }
  // The line itself, for the streaming reader.
  cSerialLine& Line() { return *line_; }
  // One write as it is, no echo awaited, even while a stop is coming (the
  // escape that ends a stream must reach the unit when the supervisor
  // stops). False when it did not go.
  bool WriteDirect(const std::string& text);
  // What the unit still sends is read and thrown away until the line has
  // been quiet for `quiet` or `longest` has passed; a stop coming ends it.
  struct Drained {
    bool quiet = false;  // the line fell quiet
    bool cut = false;    // a stop came first
    std::size_t bytes = 0;
  };
  Drained Drain(cLinkClock::duration quiet, cLinkClock::duration longest);

  // A flag that ends the transaction in progress (Cancelled) when it turns
  // true: its echo wait ends within 200 ms, its answer wait with the read
  // in progress (at most 0.6 s), and nothing more is written. Null: never.
  void StopWith(const std::atomic<bool>* stop) { stop_ = stop; }

 private:
  void KeepPortOpen();
  // Reports a loss the port noticed; true while the port is closed.
  bool LineDown();
  bool PortClosed() const;
  void TellPortEvent(PortEvent::Kind kind);
  bool WaitEcho(char expected);
  // Whole milliseconds from now to deadline on the link clock, 0 when past.
  int MillisecondsTo(cLinkClock::time_point deadline) const;
  bool WaitWholeEcho(const std::string& text);
  bool SendText(const std::string& text, int echoMode);
  bool CollectAnswer(int timeout, char mustContain, std::string& answer,
                     const std::function<void(size_t)>& onBytes = {});
  cTransaction Failed(LinkOutcome step, std::string answer = {}) const;
  bool Stopping() const { return stop_ && stop_->load(); }
  // How long an echo wait may sleep before it looks at the stop flag again:
  // a stop is seen within 200 ms, and a silent unit's 1.728 s echo wait
  // wakes the engine 9 times, not once a millisecond.
  int WaitSlice(int ms) const { return stop_ ? std::min(ms, 200) : ms; }

  std::unique_ptr<cPort> ownPort_;
  std::unique_ptr<cSteadyClock> ownClock_;
  cSerialLine* line_;
  cLinkClock* clock_;
  bool portWanted_ = false;  // Open was called and Close not since
  bool portUp_ = false;      // open, and no loss reported since
  cLinkClock::time_point lastOpenTry_{};
  const std::atomic<bool>* stop_ = nullptr;
  bool readerActive_ = false;
};
