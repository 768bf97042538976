// The serial line to the control unit.
//
// cPort opens one numbered COM port (1..9) with the line set-up the control
// unit expects: 19200 baud, raw 8N1, one stop bit, DTR and RTS held off, and
// reads that return once the line has been quiet for more than 1 ms after
// data began, at the latest after (count + 1) ms. COMn is the device it is
// made with (a USB adapter, a pseudo-terminal), else /dev/ttyS<n-1>.
//
// A line that reports an error or a hang-up (a USB adapter pulled out, the
// far end of a pseudo-terminal closed) is closed at once and remembered as
// lost, with the reason; the owner decides when to open it again.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// Why a port is not open, as facts: the engine words them for the log and
// the screen.
struct PortFault {
  enum class Kind : std::uint8_t {
    None,              // open, or closed on purpose
    NotEnabled,        // port 0: the settings switched it off
    NoSuchPort,        // a port number above 9
    InUse,             // another program holds the device
    SpeedUnavailable,  // the baud rate asked for does not exist
    HungUp,            // the far end went away
    System,            // the system refused, with its error number
  };
  Kind kind = Kind::None;
  int error = 0;          // the error number of a System fault
  std::int32_t baud = 0;  // the rate asked for, of SpeedUnavailable
  bool Any() const { return kind != Kind::None; }
  bool operator==(const PortFault&) const = default;
};

// A wake-up another thread raises once, to end a wait on the line at once
// (a streaming reader's read when its mode is stopped). Its descriptor, when
// the system gave one, becomes readable when raised, so a poll() on the
// port can wait for both.
class cWakeup {
 public:
  cWakeup();
  ~cWakeup();
  cWakeup(const cWakeup&) = delete;
  cWakeup& operator=(const cWakeup&) = delete;
  // Any thread; raised for good.
  void Raise();
  bool Raised() const { return raised_.load(); }
  // -1 when the system gave no descriptor: a wait then looks at Raised()
  // every few milliseconds.
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::atomic<bool> raised_{false};
};

// How a read that a wake-up can end came back.
enum class LineWait : std::uint8_t {
  Bytes,  // bytes came (in the text)
  Quiet,  // nothing came in the read's time
  Woken,  // the wake-up was raised; the text holds what came before it
};

// What the command layer needs of a serial line; the unit tests put an
// in-memory line with a virtual clock behind it.
class cSerialLine {
 public:
  static constexpr int kMaxTransfer = 600;  // largest write, largest read
  virtual ~cSerialLine() = default;
  // Sends at most the first 600 bytes of text in one write.
  virtual bool Write(const std::string& text) = 0;
  // Empties text, reads up to count (<= 600) bytes; true when any arrived.
  virtual bool Read(std::string& text, int count) = 0;
  // Waits up to ms for a byte to be there to read, taking none: a wait for
  // an echo sleeps here instead of reading again every 2 ms. A line that
  // cannot wait returns at once (the reads then pace the wait).
  virtual void WaitReadable(int ms) { (void)ms; }
  // Read, which a raised wake-up ends at once, also while it waits for the
  // first byte. A line that cannot wait on the wake-up looks at it before
  // the read (an in-memory line's reads do not block).
  virtual LineWait ReadOrWake(std::string& text, int count, const cWakeup& wake) {
    text.clear();
    if (wake.Raised()) return LineWait::Woken;
    return Read(text, count) ? LineWait::Bytes : LineWait::Quiet;
  }
  // The stream reader's read: waits (at most about 0.6 s) for a first byte,
  // lets gatherMs of the stream come in, then takes what is there (at most
  // count bytes) in one read. A stream at line speed wakes the reader some
  // 1000/gatherMs times a second instead of once a byte. A raised wake-up
  // ends either wait at once. A line that cannot wait reads as ReadOrWake.
  virtual LineWait ReadGathered(std::string& text, int count, const cWakeup& wake, int gatherMs) {
    (void)gatherMs;
    return ReadOrWake(text, count, wake);
  }
};

class cPort : public cSerialLine {
 public:
  cPort() = default;
  ~cPort() override;
  cPort(const cPort&) = delete;
  cPort& operator=(const cPort&) = delete;

  // Stores the port number, the baud rate and the device the port is on
  // (empty: /dev/ttyS<n-1>); opens nothing.
  void Create(std::uint8_t portNumber, std::int32_t baudRate, std::string device = {});
  bool Open();
  void Close();
  bool Write(const std::string& text) override;
  bool Read(std::string& text, int count) override;
  void WaitReadable(int ms) override;
  LineWait ReadOrWake(std::string& text, int count, const cWakeup& wake) override;
  LineWait ReadGathered(std::string& text, int count, const cWakeup& wake, int gatherMs) override;

  bool IsOpen() const { return handle_ >= 0; }
  std::uint8_t PortNumber() const { return portNumber_; }
  // Device path of this port as it was last opened (or would be).
  const std::string& Device() const { return device_; }
  // None while the port is open or was closed on purpose; otherwise why
  // the last Open failed or the line was lost.
  const PortFault& Fault() const { return fault_; }
  // True from the moment an open line reported an error or a hang-up until
  // the next Open or Close.
  bool Lost() const { return lost_; }

  // Device path of COMn when nothing else is said: /dev/ttyS<n-1>.
  static std::string DefaultDevicePath(int portNumber);

 private:
  bool OpenAndConfigure(PortFault& fault);
  LineWait ReadWaking(std::string& text, int count, const cWakeup* wake);
  void CloseHandle();
  // The line failed under us: close it and keep the reason.
  void LoseLine(PortFault fault);

  int handle_ = -1;
  bool lost_ = false;
  std::string device_;
  std::string path_;  // the device COMn is on; empty: the default one
  PortFault fault_;
  std::uint8_t portNumber_ = 0;
  std::int32_t baudRate_ = 19200;
};
