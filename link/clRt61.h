// Command layer between the supervisor and the control unit.
//
// Every exchange with the unit goes through one cRT61: it writes a short
// ASCII command ended by CR, checks the unit's echo, collects the answer up
// to its CR and cuts it into the records of Global.h. Failures are reported
// to the operator here (beep, then an error box) and the operation returns
// false; the caller goes on. Main thread only, one operation at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Global.h"
#include "LinkClock.h"
#include "OperatorDialogs.h"
#include "clPort.h"

class cRT61 {
 public:
  // Time-outs are counted in 1/100000000 of a day: one unit is 0.864 ms.
  static constexpr std::chrono::microseconds kTimeUnit{864};
  static constexpr int kPauseUnits = 10;        // 8.64 ms after a command
  static constexpr int kEchoWaitUnits = 2000;   // 1.728 s for an echo
  static constexpr int kMaxAttempts = 5;
  static constexpr char kCR = '\r';
  static constexpr char kEscape = 27;
  // A lost port is tried again at most this often.
  static constexpr std::chrono::seconds kReopenInterval{5};

  // Production: a real cPort on COM<portNumber>, the steady clock.
  cRT61(OperatorDialogs& dialogs);
  // A real cPort timed by the given clock (not owned): tests of the port's
  // return step it instead of waiting five seconds.
  cRT61(OperatorDialogs& dialogs, cLinkClock& clock);
  // Tests: any serial line and clock (neither owned).
  cRT61(cSerialLine& line, cLinkClock& clock, OperatorDialogs& dialogs);
  ~cRT61();
  cRT61(const cRT61&) = delete;
  cRT61& operator=(const cRT61&) = delete;

  void Create(std::uint8_t portNumber, std::int32_t baudRate);
  // Opens the port and keeps it open from now on: a port that fails to
  // open, or that is lost later (an error or a hang-up on the line), is
  // tried again before an operation, at most every kReopenInterval. While
  // it is closed every operation fails at once as on a silent line.
  bool Open();
  // Closes the port for good (until the next Open).
  void Close();

  // Called once when an open port is lost and once when it opens again,
  // with the text to log: "Porta COM1 (/dev/ttyUSB0) persa: <reason>",
  // "Porta COM1 (/dev/ttyUSB0) di nuovo aperta".
  std::function<void(const std::string&)> OnPortEvent;
  // Empty while the port is open; otherwise "<device>: <reason>" of the
  // last failed open or of the loss.
  const std::string& PortProblem() const;
  // The device of the port ("/dev/ttyUSB0"); empty for a line given by a test.
  std::string PortDevice() const;

  bool SendCommand(const std::string& text, int echoMode);

  bool ReadStatus(int timeout);
  rcStateMachine GetStatus() const { return status_; }

  bool SendLetterCommand(char letter, const std::string& parameter);
  bool SendLotData(int timeout, const std::string& data);
  bool SendCalibration(int timeout, const std::string& data);

  bool ReadTotals(int timeout, const std::string& selector);
  rcRichiestaTotali GetTotals() const { return totals_; }

  bool QueryCells(char letter, int timeout);
  rcTestCelle GetCells() const { return cells_; }

  bool ReadCupTares(const std::string& parameter, int timeout);
  const rcTestTaraTazza& GetCupTares() const { return cupTares_; }

  bool ReadVersion(int timeout);
  std::string GetVersion() const;
  bool HasVersion() const { return !version_.empty(); }

  bool ReadBoardType(int timeout);
  // 0 PV6, 1 PV6mod, 2 PV7, 3 PV7-1; other values name no board.
  int BoardType() const;

  bool ReadRotation(int timeout);
  int Rotation() const { return rotation_; }
  bool SetRotation(int timeout, int direction);

  bool SetTareDelay(int timeout, int delay);
  bool SetMagnetType(int timeout, int type);

  // The text of the last answer collected, final CR included (diagnostics).
  const std::string& LastAnswer() const { return answer_; }

 private:
  // Reopens a lost port when its time has come.
  void KeepPortOpen();
  // Reports a loss the port noticed; true while the port is closed.
  bool LineDown();
  void PortEvent(const std::string& what);
  bool WaitEcho(char expected);
  // Whole milliseconds from now to deadline on the link clock, 0 when past.
  int MillisecondsTo(cLinkClock::time_point deadline) const;
  bool WaitWholeEcho(const std::string& text);
  bool CollectAnswer(int timeout, char mustContain);
  bool Exchange(const std::string& text, int timeout, const std::string& notSent,
                const std::string& noAnswer);
  void TakeRotation();
  void Pause();
  void Fail(const std::string& message);
  std::unique_ptr<cPort> ownPort_;
  std::unique_ptr<cSteadyClock> ownClock_;
  cSerialLine* line_;
  cLinkClock* clock_;
  OperatorDialogs& dialogs_;
  bool portWanted_ = false;  // Open was called and Close not since
  bool portUp_ = false;      // open, and no loss reported since
  cLinkClock::time_point lastOpenTry_{};

  rcStateMachine status_;
  rcTestCelle cells_;
  rcTestTaraTazza cupTares_;
  rcTestEncoder encoderTest_;
  rcRichiestaTotali totals_;
  std::string version_;
  std::string boardTypeText_;
  int rotation_ = 0;
  std::string answer_;
};
