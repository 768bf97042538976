// Command layer between the supervisor and the control unit.
//
// Every exchange with the unit goes through one cRT61: it writes a short
// ASCII command ended by CR, checks the unit's echo, collects the answer up
// to its CR and cuts it into the records of Global.h. Failures are reported
// to the operator here (beep, then an error box) and the operation returns
// false; the caller goes on. Main thread only, one operation at a time.
#pragma once

#include <cstdint>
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

  // Production: a real cPort on COM<portNumber>, the steady clock.
  cRT61(OperatorDialogs& dialogs);
  // Tests: any serial line and clock (neither owned).
  cRT61(cSerialLine& line, cLinkClock& clock, OperatorDialogs& dialogs);
  ~cRT61();
  cRT61(const cRT61&) = delete;
  cRT61& operator=(const cRT61&) = delete;

  void Create(std::uint8_t portNumber, std::int32_t baudRate);
  bool Open();
  void Close();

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
  bool WaitEcho(char expected);
  bool WaitWholeEcho(const std::string& text);
  bool CollectAnswer(int timeout, char mustContain);
  bool Exchange(const std::string& text, int timeout, const std::string& notSent,
                const std::string& noAnswer);
  void TakeRotation();
  void Pause();
  void Fail(const std::string& message);
  // Number right-aligned in width, leading spaces as "0".
  static std::string ZeroFilled(long value, int width);
  static std::string SpacesToZeros(std::string text);

  std::unique_ptr<cPort> ownPort_;
  std::unique_ptr<cSteadyClock> ownClock_;
  cSerialLine* line_;
  cLinkClock* clock_;
  OperatorDialogs& dialogs_;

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
