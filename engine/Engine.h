// The engine: everything that talks to the control unit, on a thread of its
// own. It owns the serial link (cRT61), the run state, the 100 ms tick of
// the polling cycle, the download and every operator operation that needs
// the unit, and does one thing at a time: ticks and operations interleave
// and never overlap. It reaches the window only through the view and the
// dialogs it was given; the host (EngineHost.h) hands it adapters that
// cross the threads.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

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
  static constexpr const char* kUnitOffStartup = "0 - Centralina off ";
  // Panel 0 after a download the unit did not take to its end.
  static constexpr const char* kNoProgramPanel = " 0 - SENZA PROGRAMMA";

  // Builds the link the engine talks through for COM<comPort> of the
  // configuration; the caller knows which device that port is. Without one
  // the port's default device is opened.
  using LinkFactory = std::function<std::unique_ptr<cRT61>(int comPort)>;

  // view and dialogs are called on the engine's thread; log from any.
  // folder: the station's data folder, absolute.
  cEngine(MainView& view, OperatorDialogs& dialogs, cEventLog& log, const cConfiguration& config, std::string folder,
          LinkFactory makeLink = {});
  ~cEngine() override;

  // Everything below runs on the engine's thread.

  // The link created and opened, the cycle built, the tick started.
  void Start();
  // The tick stopped and the link closed; later operations do nothing.
  void Stop();
  bool Stopped() const { return stopped_; }
  // One tick of the 100 ms timer.
  void Timer1Timer();

  // "&Totali": the unit's totals, their shares, production and cost.
  // False when they could not be read (the operator was told why).
  bool Totali1Click();
  // "C&osti": production and cost are measured again from now.
  void Costi1Click();
  // Program n from the store into the unit, one frame per tick.
  bool LoadProgram(int n);
  // "Programma" after its picker: loaded when the unit is ready for it.
  void LoadChosenProgram(int n);
  // The program in work was changed in the editor: shown and sent again.
  void ProgramEdited();
  // "&Reset Centralina", after the operator's confirmation.
  void ResetCentralina();
  // "Fine": the totals are read one last time; false when they could not be.
  bool FinalTotals();
  // "&Azzeramento" once the operator said Yes: the unit's totals to zero
  // between two waits of 345.6 ms, then read; the measurement restarts with
  // start total 1.
  // True only when the unit took the zeroing.
  bool Start1Click();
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
  // cannot be put back is given up at once and the window is told (no
  // retry at every status).
  void ReloadLotFromFiles(int n);
  // The resumed state of the lot in work.
  void SetResumedLot(bool resumed, int n);
  // The totals display in the unit of the settings.
  void ShowTotals();
  // The settings and machine configuration changed: the engine's copy.
  void SetConfiguration(const cConfiguration& config);
  // The staff costs: cost per minute and the switch of the cost display.
  void SetStaffCosts(double costPerMinute, std::int32_t armedLotCost);
  // The program of the lot in progress at the last stop ("pv6.tmp").
  void SetTemporaryProgram(int program) { temporaryProgram_ = program; }
  // Start of the production measurement: the first reading takes its base.
  void StartMeasurement();

  RunState& State() { return run_; }
  cRT61* Link() { return link_.get(); }
  cPollingCycle* Cycle() { return cycle_.get(); }
  cTransfer* Transfer() { return transfer_.get(); }
  const cConfiguration& Config() const { return config_; }
  // Tells the view what the run state is now (after every tick and operation).
  void Publish() { view_.ShowRunState(run_); }

 private:
  // The totals read into the run state; the outcome says why they were not.
  cLinkResult ReadTotals();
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
  void PortMessage(const std::string& message);
  void Log(const std::string& message) { log_.Write(message); }

  MainView& view_;
  cPublishFirst dialogs_;
  cEventLog& log_;
  cConfiguration config_;
  std::string folder_;
  cProgramStore programs_;
  LinkFactory makeLink_;
  std::unique_ptr<cRT61> link_;
  std::unique_ptr<cPollingCycle> cycle_;
  std::unique_ptr<cTransfer> transfer_;
  RunState run_;
  QTimer* timer_ = nullptr;
  int temporaryProgram_ = 0;
  rcBolla reloading_;  // the lot whose download runs (run_.ReloadingLot)
  bool autoTotalsFailed_ = false;  // the last reading by itself failed: logged once
  std::chrono::steady_clock::time_point lastTotals_{};
  bool stopped_ = false;
};
