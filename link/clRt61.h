// The typed client of the control unit. Every exchange with the unit goes
// through one cRT61: it builds the command's text (Rt61Codec.h), runs the
// transaction on the line (Rt61Line.h) and hands back the decoded record
// with the outcome. It tells nobody: the caller chooses how a failure is
// reported (a box for the operator's commands, a log line for a reading
// made by itself). One thread, one operation at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Global.h"
#include "LinkClock.h"
#include "Rt61Codec.h"
#include "Rt61Line.h"
#include "Rt61Stream.h"
#include "clPort.h"

// The outcome of one command of the unit, and which command it was.
struct cLinkResult {
  UnitCommand command = UnitCommand::Raw;
  char letter = 0;  // the letter of a letter command or a cell query
  LinkOutcome outcome = LinkOutcome::Done;
  LinkOutcome step = LinkOutcome::Done;  // NotSent or NoAnswer when it failed
  bool Done() const { return outcome == LinkOutcome::Done; }
  explicit operator bool() const { return Done(); }
};

// A reading: the outcome, the record decoded (default when it failed), what
// the decoder found wrong, and the answer as collected (diagnostics).
template <class T>
struct cReply : cLinkResult {
  T value{};
  AnswerProblem problem = AnswerProblem::None;
  std::string answer;
};

// The start of a streaming mode: the command's outcome (a mode already
// running refuses it: NotSent, nothing written); the encoder test's start
// answer as read.
struct cStreamStart : cLinkResult {
  StreamKind kind = StreamKind::Trace;
  rcTestEncoder encoderStart;
  AnswerProblem problem = AnswerProblem::None;
  std::string answer;
};

// The stop of a streaming mode.
struct cStreamStop {
  std::optional<StreamKind> kind;  // the mode whose reader ran; none: no reader
  bool escapeSent = false;         // the escape went to the port
  bool quiet = false;              // then the unit fell quiet (else it kept sending)
  std::size_t drainedBytes = 0;    // what it still sent, thrown away
  StreamCounts counts;             // what the reader decoded and dropped
  // From the stop asked to the reader gone (woken in its read and joined),
  // and from then to the escape written and the line drained.
  std::chrono::microseconds readerGone{0};
  std::chrono::microseconds escapeAndDrain{0};
};

class cRT61 {
  cRt61Line line_;  // first: OnPortEvent below refers to it

 public:
  static constexpr auto kTimeUnit = cRt61Line::kTimeUnit;
  static constexpr int kPauseUnits = cRt61Line::kPauseUnits;
  static constexpr int kEchoWaitUnits = cRt61Line::kEchoWaitUnits;
  static constexpr int kMaxAttempts = cRt61Line::kMaxAttempts;
  static constexpr auto kReopenInterval = cRt61Line::kReopenInterval;
  static constexpr char kCR = '\r';
  static constexpr char kEscape = 27;

  // Production: a real cPort on COM<portNumber>, the steady clock.
  cRT61() = default;
  // A real cPort timed by the given clock (not owned): tests of the port's
  // return step it instead of waiting five seconds.
  explicit cRT61(cLinkClock& clock) : line_(clock) {}
  // Tests: any serial line and clock (neither owned).
  cRT61(cSerialLine& line, cLinkClock& clock) : line_(line, clock) {}

  // device: the path COM<portNumber> is on (empty: /dev/ttyS<n-1>).
  void Create(std::uint8_t portNumber, std::int32_t baudRate, std::string device = {}) {
    line_.Create(portNumber, baudRate, std::move(device));
  }
  bool Open() { return line_.Open(); }
  // A reader still running is halted first: it never reads a closed port.
  void Close();
  // The port's events, problem and device (Rt61Line.h).
  std::function<void(const PortEvent&)>& OnPortEvent = line_.OnPortEvent;
  PortFault PortProblem() const { return line_.PortProblem(); }
  // The flag that cuts a transaction short when the supervisor stops.
  void StopWith(const std::atomic<bool>* stop) { line_.StopWith(stop); }
  std::string PortDevice() const { return line_.PortDevice(); }

  cLinkResult SendCommand(const std::string& text, int echoMode);

  cReply<rcStateMachine> ReadStatus(int timeout);

  cLinkResult SendLetterCommand(char letter, const std::string& parameter);
  cLinkResult SendLotData(int timeout, const std::string& data);
  cLinkResult SendCalibration(int timeout, const std::string& data);

  cReply<rcRichiestaTotali> ReadTotals(int timeout, const std::string& selector);
  cReply<rcTestCelle> QueryCells(char letter, int timeout);
  // The cups the parameter names go into table, which the caller keeps
  // from one reading to the next.
  // onBytes hears the answer's bytes so far (the table's progress).
  cLinkResult ReadCupTares(const std::string& parameter, int timeout, rcTestTaraTazza& table,
                           const std::function<void(size_t)>& onBytes = {});

  // The version is kept: whether the unit has one decides, long after its
  // reading, whether the rotation commands go to it.
  cReply<std::string> ReadVersion(int timeout);
  const std::string& GetVersion() const { return version_; }
  bool HasVersion() const { return hasVersion_; }

  // 0 PV6, 1 PV6mod, 2 PV7, 3 PV7-1; other values name no board.
  cReply<int> ReadBoardType(int timeout);

  // The direction the unit reports: 0 left, 1 right.
  cReply<int> ReadRotation(int timeout);
  cReply<int> SetRotation(int timeout, int direction);

  // Always done: their echo is checked, a failure is not the operator's.
  cLinkResult SetTareDelay(int timeout, int delay);
  cLinkResult SetMagnetType(int timeout, int type);

  // The streaming modes, one at a time. Start sends the mode's start text
  // (Rt61Codec.h; the stored weights and the encoder wait for their answer
  // within timeout units) and, when it went, a reader takes the line: no
  // other command goes to the unit until Stop (they fail as NotSent).
  cStreamStart StartStream(StreamKind kind, const std::string& parameter, int timeout);
  // The reader halted (at once, whatever it was waiting for), then the
  // escape sent, whether or not a mode ran, then what the unit still sends
  // is read and thrown away until the line is quiet for kDrainQuiet, so
  // that no frame reaches the next command's answer. A unit that keeps
  // sending gets the escape once more.
  cStreamStop StopStream();
  std::optional<StreamKind> Streaming() const { return streaming_; }
  // The records: none when the mode asked for is not the one running or
  // nothing new came. The oldest queued record first.
  std::optional<rcTracciaGrafica> NextTraceRecord();
  std::optional<rcCOntrolloTazzeVuote> NextEmptyCupRecord();
  std::optional<rcCalibrazioneLinee> NextCalibrationRecord();
  // The latest values of line 1..4, and of the encoder.
  std::optional<rcTestMemorizzato> NextStoredTestRecord(int line);
  std::optional<rcTestEncoder> NextEncoderRecord();
  // Frames that changed the latest values since the mode started.
  std::uint64_t StreamChanges();
  StreamCounts StreamCounters();

  static constexpr auto kDrainQuiet = std::chrono::milliseconds(250);
  static constexpr auto kDrainLongest = std::chrono::milliseconds(1500);

  // Tests on an in-memory line: the reader gets no thread; PumpStream runs
  // one of its reads on the caller's thread.
  void SetStreamThreads(bool threads) { streamThreads_ = threads; }
  LineWait PumpStream() { return reader_ ? reader_->Pump() : LineWait::Quiet; }
  cStreamReader* Reader() { return reader_.get(); }

 private:
  std::string version_;
  bool hasVersion_ = false;
  std::unique_ptr<cStreamReader> reader_;
  std::optional<StreamKind> streaming_;
  bool streamThreads_ = true;
};
