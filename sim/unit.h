// The control unit as the supervisor sees it from the other end of the
// serial line: it takes received characters one at a time, echoes them,
// runs each command line at its carriage return, and keeps the machine
// going (start-up sequence, cups passing, pieces graded, totals, streams).
//
// The unit knows nothing of file descriptors or pacing: everything it sends
// goes through a Transmitter, and time is passed in, so it can be driven
// from a virtual clock.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program.h"
#include "readings.h"

namespace pv6sim {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
using Ms = std::chrono::milliseconds;

class Transmitter {
 public:
  virtual ~Transmitter() = default;
  virtual void Echo(char c, TimePoint now) = 0;
  // One answer line, its carriage return included.
  virtual void Answer(std::string text, TimePoint now) = 0;
  // One frame of a streaming mode, its carriage return included.
  virtual void Stream(std::string frame, TimePoint now) = 0;
  // Nothing is waiting to go out on the line.
  virtual bool Idle() const = 0;
};

enum class StreamMode { kNone, kTrace, kEmptyCups, kCalibration, kStoredWeights, kEncoder };

struct UnitSettings {
  uint64_t seed = 1;
  int rateTenths = 100;  // cups per second in tenths, 0..999
  Ms step{1500};         // duration of each start-up step (stand-by, encoder wait, tare)
  // Time between two frames of a streaming mode; 0: the frames follow the
  // chain (cups passing at the rate, see FramePeriod).
  Ms streamPeriod{0};
  // How long a stream goes on after the Escape that ends it (0: it stops at once).
  Ms tail{0};
  std::string version = "PV7 3.12";
  std::string board = "11";
};

class Unit {
 public:
  static constexpr char kEscape = 27;
  static constexpr char kReturn = 13;
  static constexpr int kTraceSamples = 101;
  static constexpr int kTareTableCups = 512;  // the unit's cup-tare table
  static constexpr int kEncoderPulses = 1024;  // encoder pulses in one turn
  static constexpr size_t kMaxLog = 1000;      // "I" and "U" commands kept

  Unit(const UnitSettings& settings, TimePoint now);

  void Receive(char c, TimePoint now, Transmitter& tx);
  // Runs the machine up to now: start-up steps, cups, stream frames.
  void Advance(TimePoint now, Transmitter& tx);
  // When Advance next has something to do (cups are counted on demand).
  std::optional<TimePoint> NextWake(bool txIdle) const;

  // Operator-side actions, for the control channel.
  void PowerOff();
  void PowerOn(TimePoint now);
  void LoseProgram();
  bool SetState(int state, TimePoint now);  // 0..4
  bool SetRate(int tenths, TimePoint now);  // 0..999
  void SetStep(Ms step, TimePoint now);
  void SetStreamPeriod(Ms period);
  void SetTail(Ms tail) { settings_.tail = tail; }
  // Fixed load-cell readings for "Q" (any sign), or nullopt for live ones.
  void SetCells(std::optional<std::array<int, 4>> cells) { fixedCells_ = cells; }
  // Fixed tares for "R" without a parameter (any sign), or nullopt for the
  // tares of the cup on the cells.
  void SetTares(std::optional<std::array<int, 4>> tares) { fixedTares_ = tares; }
  // The next n frames of the running stream, generated now whatever the
  // chain does (empty when no stream runs).
  std::string TakeFrames(int n);
  void SetVersion(std::string text) { settings_.version = std::move(text); }
  void SetBoard(std::string text) { settings_.board = std::move(text); }
  void SetAux(char c) { aux_ = c; }
  // The next n calibration texts "(" are refused: their first character
  // is echoed wrong and the line is dropped, as a busy unit does.
  void RefuseCalibration(int n) { calibrationRefusals_ = n; }
  int CalibrationRefusals() const { return calibrationRefusals_; }
  // The board type as the supervisor reads the answer of ">1": the digit
  // after the first character, plus one (0 when there is none).
  int BoardType() const;
  // The weight factor line 1..4 weighs with: from the last configuration,
  // or from a calibration text a PV7-1 took after it.
  int Factor(int line) const;

  bool Powered() const { return powered_; }
  int State() const { return state_; }
  int ProgramNumber() const { return program_ ? program_->number : 0; }
  int ReportedRate() const;
  int Cup() const { return cup_; }
  int Rotation() const { return rotation_; }
  std::optional<int> TareDelay() const { return tareDelay_; }
  std::optional<int> MagnetType() const { return magnetType_; }
  // The mode that streams and still listens only for Escape; kNone during
  // the tail after an Escape.
  StreamMode Streaming() const { return tailEnd_ ? StreamMode::kNone : stream_; }
  // Frames still go out after an Escape.
  bool Tailing() const { return tailEnd_.has_value(); }
  // Time between two frames of the running mode on the chain as it runs
  // now; nullopt when nothing streams or the chain stands still.
  std::optional<std::chrono::microseconds> FramePeriod() const;
  const std::optional<Program>& HeldProgram() const { return program_; }
  const std::array<long long, kClasses>& ClassTotals() const { return classTotals_; }
  const std::string& ConfigText() const { return config_; }
  // Last parameter of the message "I", magnet test "U" and calibration "(".
  const std::string& Stored(char letter) const;
  // Every parameter of "I" or "U" received since start or ClearLogs, oldest
  // first (the last kMaxLog).
  const std::vector<std::string>& Log(char letter) const;
  void ClearLogs();
  // The magnet test as the unit runs it: "off", "dynamic NN" or "static NN".
  std::string MagnetState() const;

  std::string StatusText() const;  // the 10 characters of the status answer
  std::string TotalsText() const;  // the 376 characters of the totals answer
  int NumLines() const;
  int NumCups() const;

 private:
  void Dispatch(std::string_view line, TimePoint now, Transmitter& tx);
  // "-": encoder rotation, tare delay and magnet type.
  void DashCommand(std::string_view param, TimePoint now, Transmitter& tx);
  void Totals(std::string_view param, TimePoint now, Transmitter& tx);
  void CupTares(std::string_view param, TimePoint now, Transmitter& tx);
  void StartStream(char letter, std::string_view param, TimePoint now, Transmitter& tx);
  void EndStream();
  void AdvanceStream(TimePoint now, Transmitter& tx);
  // The frame of the next event of the stream; empty when the event gives
  // none (a cup below the trace trigger).
  std::string NextFrame();
  std::string TraceFrame();
  std::string CalibrationFrame();
  std::string EncoderFrame();
  int ZeroPhase() const;
  void Magnets(std::string_view param);
  void Reset();
  void EnterState(int state, TimePoint at);
  bool Moving() const { return state_ >= 3 && settings_.rateTenths > 0; }
  std::chrono::microseconds CupPeriod() const;
  void PassCup();
  int PieceWeight();
  std::string CellReadings();

  UnitSettings settings_;
  Readings readings_;
  bool powered_ = true;
  int state_ = 0;
  std::optional<TimePoint> nextStep_;
  TimePoint nextCup_;
  int cup_ = 0;
  char aux_ = '0';
  std::string line_;

  std::string config_;
  int rotation_ = 0;
  std::optional<int> tareDelay_;
  std::optional<int> magnetType_;
  std::string message_, magnetTest_, calibration_;
  int calibrationRefusals_ = 0;
  bool lineRefused_ = false;  // the command line being received is dropped
  std::optional<std::array<int, 4>> calibratedFactors_;  // from "(", until the next "C"
  std::vector<std::string> messages_, magnetLog_;
  int magnetMode_ = 0;  // 0 off, 1 dynamic, 2 static
  int magnetExit_ = 0;
  std::optional<std::array<int, 4>> fixedCells_;
  std::optional<std::array<int, 4>> fixedTares_;

  std::optional<Program> program_;
  ProgramDownload download_;
  std::array<long long, kClasses> classTotals_{};
  std::array<long long, 4> lineTotals_{};
  std::array<long long, kExits> exitTotals_{};
  std::array<int, kClasses> nextExit_{};  // round robin over each class's exits

  StreamMode stream_ = StreamMode::kNone;
  TimePoint nextFrame_;
  std::optional<TimePoint> tailEnd_;
  std::string pendingFrame_;  // made while the line was busy: goes out when it frees
  int streamLine_ = 0;
  int streamCup_ = 0;
  int streamLimit_ = 0;  // empty-cup limit, trace trigger, calibration sample
  std::array<int, 4> passes_{};
  std::array<double, 4> estimate_{};  // the calibration's factor so far, per line
  int turn_ = 0;
  std::array<int, 5> encoderErrors_{};
};

}  // namespace pv6sim
