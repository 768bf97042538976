// The engine: everything that talks to the control unit, on a thread of its
// own. It owns the serial link (cRT61), the run state, the 100 ms tick of
// the polling cycle, the download, the line's lease and every operator
// operation that needs the unit, and does one thing at a time: ticks and
// operations interleave and never overlap. It tells what it learns as facts
// (EngineEvents.h) and asks the operator through the dialogs it was given,
// if any: without dialogs (a remote client, a test) nothing is shown, the
// outcomes are returned and the failures go to the event log. The host
// (EngineHost.h) hands it adapters that cross the threads.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "EngineEvents.h"
#include "EventLog.h"
#include "PollingCycle.h"
#include "RunState.h"
#include "Transfer.h"
#include "clRt61.h"
#include "pv6arc.h"

// The engine's boxes: before one is asked for, the window is told what the
// engine knows (the unit silent, a download interrupted), so that the state
// band says it while the box is open, not after it closes.
class cPublishFirst : public OperatorDialogs {
 public:
  cPublishFirst(OperatorDialogs& target, std::function<void()> publish)
      : target_(target), publish_(std::move(publish)) {}
  void Error(const std::string& text) override {
    publish_();
    target_.Error(text);
  }
  void Information(const std::string& text) override {
    publish_();
    target_.Information(text);
  }
  bool Confirm(const std::string& text) override {
    publish_();
    return target_.Confirm(text);
  }
  void Beep() override { target_.Beep(); }

 private:
  OperatorDialogs& target_;
  std::function<void()> publish_;
};

class cEngine : public QObject {
  Q_OBJECT
 public:
  static constexpr int kTickMs = 100;
  static constexpr const char* kUnitOff = "La centralina è spenta, accenderla per favore!";

  // Builds the link the engine talks through for COM<comPort> of the
  // configuration; the caller knows which device that port is. Without one
  // the port's default device is opened.
  using LinkFactory = std::function<std::unique_ptr<cRT61>(int comPort)>;
  // One reading for the holder of the line's lease, on the engine's thread.
  using ServiceReader = std::function<void(cRT61& link, ServiceKind kind)>;

  // events and dialogs are called on the engine's thread; log from any.
  // dialogs may be null: nothing is shown, failures go to the log.
  // folder: the station's data folder, absolute.
  cEngine(cEngineEvents& events, OperatorDialogs* dialogs, cEventLog& log, const cConfiguration& config,
          std::string folder,
          LinkFactory makeLink = {});
  ~cEngine() override;

  // Everything below runs on the engine's thread unless it says otherwise.

  // The link created and opened, the cycle built, the tick started.
  void Start();
  // The tick stopped and the link closed; later operations do nothing.
  void Stop();
  bool Stopped() const { return stopped_; }
  // One tick of the 100 ms timer.
  void Tick();

  // Any thread: a stop is coming. A wait in progress ends now and the
  // operation that waited gives up what is left of it.
  void InterruptWaits();

  // The unit's totals read into the run state; the outcome says why not.
  // Nothing is shown: the caller reports as it chooses.
  cLinkResult ReadTotals();
  // "&Totali": the unit's totals, their shares, production and cost.
  // False when they could not be read (the operator was told why).
  bool ReadAndShowTotals();
  // "C&osti": production and cost are measured again from now.
  void RestartCostMeasurement();
  // Program n from the store into the unit, one frame per tick.
  bool LoadProgram(int n);
  // "Programma" after its picker: loaded when the unit is ready for it.
  void LoadChosenProgram(int n);
  // The program in work was changed in the editor: shown and sent again.
  void ProgramEdited();
  // "&Reset Centralina", after the operator's confirmation.
  void ResetUnit();
  // "Fine": the totals are read one last time; false when they could not be.
  bool FinalTotals();
  // The unit's totals to zero between two waits of 345.6 ms (the unit's),
  // without a word to anyone: the outcome of "V1" (NotSent when a stop
  // came before it went).
  cLinkResult SendZeroing();
  // "&Azzeramento" once the operator said Yes: the zeroing, told when it
  // fails, then the totals read; the measurement restarts with start
  // total 1. True only when the unit took the zeroing.
  bool ZeroTotals();
  // A lot back into the unit: its program, then its class totals, whatever
  // the machine state. n is its archive number (0: the lot of "pv6.tmp"),
  // program the program it is graded with. False, with the reason told,
  // when the program cannot be sent. The lot becomes the lot in work (an
  // archived one resumed, the lot of "pv6.tmp" as an ordinary lot) only
  // when the whole download went through; an interrupted one leaves the
  // lot in work as it was and says so.
  bool ReloadLot(int n, const rcBolla& lot, int program);
  // The same for the polling cycle: the lot read from the archive or from
  // "pv6.tmp", with its own program; an archived lot takes the newer
  // totals of "pv6.tmp" when that file keeps the same lot. A lot that
  // cannot be put back is given up at once and the watcher is told (no
  // retry at every status).
  void ReloadLotFromFiles(int n);
  // The resumed state of the lot in work.
  void SetResumedLot(bool resumed, int n);
  // The totals display in the unit of the settings.
  void ShowTotals();
  // The settings and machine configuration changed: the engine's copy.
  void SetConfiguration(const cConfiguration& config);
  // A configuration the unit must work with now (a phase stored by the
  // oscilloscope, the installation saved, a remote change, a restore): the
  // engine takes it and, when the unit answers and nothing streams or
  // downloads on the line, configures the unit at once (tare delay, magnet
  // type, "C" and the configuration string, rotation, and "Z" when reset).
  // Otherwise, or when "C" does not go through, the next status answer
  // does it. True when the unit took the new configuration.
  bool Reconfigure(const cConfiguration& config, bool reset);
  // The link made again for the configuration's port (the installation
  // changed it): the old port closed, the new one opened, the tick going
  // on. A port that does not open leaves the unit off until the link's
  // reopening (every 5 s) finds it. True when the new port opened.
  bool Relink(const cConfiguration& config);
  // Calibration factors for the unit ("(" and 16 digits, board 3): sent
  // after a status answer, while nothing else holds the line.
  void SetPendingCalibration(const std::string& text);
  // The staff costs: cost per minute and the switch of the cost display.
  void SetStaffCosts(double costPerMinute, std::int32_t armedLotCost);
  // The program of the lot in progress at the last stop ("pv6.tmp").
  void SetTemporaryProgram(int program) { temporaryProgram_ = program; }
  // Start of the production measurement: the first reading takes its base.
  void StartMeasurement();

  // A letter command the operator asked for ("U" magnets, "I" an
  // instruction): sent up to `attempts` times until the unit takes it, the
  // last failure told (beep then box). True when the unit took it.
  bool SendOperatorCommand(char letter, const std::string& parameter, int attempts = 1);

  // The cup-tare table: "R" with its argument, the answer's wait, the
  // bytes so far to onBytes; the failure told. True when the table came.
  bool ReadCupTares(const std::string& argument, int wait, rcTestTaraTazza& table,
                    const std::function<void(size_t)>& onBytes = {});

  // The line for a service window or a remote client. While the lease is
  // held the status is not polled and every tick calls `reader` once for
  // a reading of `kind` (not during a download or an operator's command).
  // Refused (nullopt) while another holder has it, or once stopped.
  std::optional<std::uint32_t> TakeLine(ServiceKind kind, ServiceReader reader);
  // The line back; polling goes on at the next tick. A lease no longer
  // held changes nothing. A stream still running is stopped first.
  void GiveBackLine(std::uint32_t lease);

  // Why a stream was not started.
  enum class StreamRefusal : std::uint8_t {
    None,            // asked of the unit: the link's outcome says how it went
    NotHolder,       // the lease given is not the one held
    AnotherRunning,  // one streaming mode at a time
    Stopped,         // the engine has stopped
  };
  struct StreamStartOutcome {
    StreamRefusal refused = StreamRefusal::None;
    cStreamStart link;  // the start command (when not refused)
    bool Started() const { return refused == StreamRefusal::None && link.Done(); }
  };
  // A streaming mode for the lease's holder: its start command (parameter
  // as the window gives it; the stored weights and the encoder wait for
  // their answer), then its records reach the holder at every tick
  // (ServiceRecord) while the lease's reading is of the same kind. Nothing
  // is shown: a failure is the caller's to tell (CommandReport).
  StreamStartOutcome StartStream(std::uint32_t lease, StreamKind kind, const std::string& parameter);
  // The stream of the lease's holder stopped: the escape goes to the unit
  // whether or not a stream ran (a failed start too), and what the unit
  // still sends is drained. True when the stop is confirmed: a stream ran
  // and the escape went. False, nothing sent, when the lease is not held.
  bool StopStream(std::uint32_t lease);
  // The cells' tares ("R"), as the unit counts them; a failure told.
  std::optional<std::array<int, 4>> ReadCellTares();

  RunState& State() { return run_; }
  // How the last stream ended (the benchmark's figures).
  const cStreamStop& LastStreamStop() const { return lastStreamStop_; }
  cRT61* Link() { return link_.get(); }
  cPollingCycle* Cycle() { return cycle_.get(); }
  cTransfer* Transfer() { return transfer_.get(); }
  const cConfiguration& Config() const { return config_; }
  // Tells the watcher what the run state is now (after every tick and operation).
  void Publish() { events_.RunStateChanged(run_); }

 private:
  class CycleWork;
  // The link on the configuration's port, with the download and the
  // polling cycle over it; true when the port opened.
  bool OpenLink();
  // While the unit grades, the totals are read every "totali-auto" seconds
  // between status requests, like any other reading; a failure goes to the
  // log, never in a box, since a missed reading is simply made again.
  void ReadTotalsByItself();
  // Program n's frames from the store into the transfer; false, told, when
  // it cannot be sent.
  bool BuildFrames(int n);
  void UpdateProductionAndCost();
  void TransferInterrupted();
  // The download of a lot went through: it is the lot in work now.
  void ReloadDone();
  // The reason a lot cannot be put back, or "" when its frames are ready.
  std::string PrepareReload(int n, const rcBolla& lot, int program);
  // Waits on the engine's thread; false when a stop cut it short.
  bool Wait(std::chrono::microseconds how_long);
  void PortMessage(const std::string& message);
  // The tick's reading of the lease's kind, told as a fact.
  void ServiceReading(ServiceKind kind);
  void ReadCells(ServiceRecordFacts& facts);
  // The link's stream stopped, its drops and a unit that kept sending logged.
  cStreamStop StopLinkStream();
  void Log(const std::string& message) { log_.Write(message); }

  cEngineEvents& events_;
  cEventLog& log_;
  // Without dialogs the failures are written to the log in the words a box
  // would have shown, and nothing is asked.
  std::unique_ptr<OperatorDialogs> logOnly_;
  cPublishFirst dialogs_;
  cConfiguration config_;
  std::string folder_;
  cProgramStore programs_;
  LinkFactory makeLink_;
  std::unique_ptr<cRT61> link_;
  std::unique_ptr<CycleWork> work_;
  std::unique_ptr<cPollingCycle> cycle_;
  std::unique_ptr<cTransfer> transfer_;
  RunState run_;
  QTimer* timer_ = nullptr;
  int temporaryProgram_ = 0;
  rcBolla reloading_;  // the lot whose download runs (run_.ReloadingLot)
  bool autoTotalsFailed_ = false;  // the last reading by itself failed: logged once
  std::chrono::steady_clock::time_point lastTotals_{};
  ServiceReader reader_;  // the lease holder's reading
  bool cellsFailed_ = false;        // the last cell reading failed: logged once
  std::uint64_t latestTold_ = 0;    // the stream's latest values last told
  bool stopped_ = false;
  cStreamStop lastStreamStop_;
  bool magnetsOn_ = false;  // a magnet test command the unit took, not yet switched off
  bool magnetsOffDue_ = false;  // the port came back with a magnet on: "U000" at the next tick
  // Waits and what ends them early.
  std::mutex waitMutex_;
  std::condition_variable waitWake_;
  std::atomic<bool> stopComing_{false};
};
