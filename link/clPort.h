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

#include <cstdint>
#include <string>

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

  bool IsOpen() const { return handle_ >= 0; }
  std::uint8_t PortNumber() const { return portNumber_; }
  // Device path of this port as it was last opened (or would be).
  const std::string& Device() const { return device_; }
  // Empty while the port is open or was closed on purpose; otherwise
  // "<device>: <reason>" of the last failed Open or of the loss.
  const std::string& Problem() const { return problem_; }
  // The reason alone, as the system words it ("Input/output error").
  const std::string& ProblemReason() const { return reason_; }
  // True from the moment an open line reported an error or a hang-up until
  // the next Open or Close.
  bool Lost() const { return lost_; }

  // Device path of COMn when nothing else is said: /dev/ttyS<n-1>.
  static std::string DefaultDevicePath(int portNumber);

 private:
  bool OpenAndConfigure(std::string& reason);
  void CloseHandle();
  void SetProblem(const std::string& reason);
  // The line failed under us: close it and keep the reason.
  void LoseLine(const std::string& reason);

  int handle_ = -1;
  bool lost_ = false;
  std::string device_;
  std::string path_;  // the device COMn is on; empty: the default one
  std::string problem_;
  std::string reason_;
  std::uint8_t portNumber_ = 0;
  std::int32_t baudRate_ = 19200;
};
