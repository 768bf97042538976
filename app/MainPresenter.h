// The one place where the engine's facts become the main window's texts:
// the panels of the status bar, the caption, the exits frame, the menus
// that need the unit. The window only shows what it is given; the state
// band and, later, a remote "status" reply read the same run state.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ClassChart.h"
#include "EngineEvents.h"
#include "TotalsText.h"

// What the main window shows; the window implements it.
class MainView {
 public:
  virtual ~MainView() = default;
  virtual void SetPanel(int panel, const std::string& text) = 0;
  virtual void SetPanel3RightAligned(bool right) = 0;
  // The commands that need the unit (the work and service menus and the
  // work button of the tool bar).
  virtual void SetUnitMenusEnabled(bool enabled) = 0;
  // The commands that delete a lot.
  virtual void SetDeleteLotEnabled(bool enabled) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // The "feed blocked" notices of the exits frame and the tool bar.
  virtual void SetFeedBlockedVisible(bool visible) = 0;
  virtual void SetCupNumber(const std::string& text) = 0;
  // One class row of the exits frame (k = 1..12).
  virtual void SetClassRow(int k, const std::string& name, const std::string& range,
                           const std::string& exits) = 0;
  // Every total and percentage field of the frame to "0".
  virtual void ZeroTotals() = 0;
  // The totals with their shares, and the production and cost lines.
  virtual void ShowTotals(const TotalsDisplay&) {}
  virtual void ShowProductionAndCost(const std::string& /*production*/, const std::string& /*cost*/) {}
  // The class chart of the lot in work, after every totals reading and
  // when the program's classes change.
  virtual void ShowClassChart(const ClassChartData&) {}
  // A copy of the run state after every tick and every operation.
  virtual void ShowRunState(const RunState&) {}
  // A lot was put back into the unit (n: its archive number, 0 the lot of
  // "pv6.tmp"): the window shows it as the lot in work.
  virtual void LotReloaded(int /*n*/, const rcBolla& /*lot*/) {}
  // A lot the unit lost could not be put back by itself; why in words.
  virtual void ReloadFailed(int /*n*/, const std::string& /*why*/) {}
};

class cMainPresenter : public cEngineEvents {
 public:
  // Panel 3 before the link is watched and after it stopped.
  static constexpr const char* kUnitOffStartup = "0 - Centralina off ";
  // Panel 3 when the unit did not answer.
  static constexpr const char* kUnitOff = "0 - Centralina off";
  // Panel 0 after a download the unit did not take to its end.
  static constexpr const char* kNoProgramPanel = " 0 - SENZA PROGRAMMA";
  // Panel 1 and the cup number while the unit does not answer.
  static constexpr const char* kUnknownRate = "--,- tz/s";
  static constexpr const char* kUnknownCup = "---";
  // Panel 2 after an interrupted download.
  static constexpr const char* kInterruptedPanel = "Trasf. interrotto";

  // baseCaption: the window's title before the board is known.
  cMainPresenter(MainView& view, std::string baseCaption) : view_(view), baseCaption_(std::move(baseCaption)) {}

  // "0 - Accesa    ", ..., "4 - Lavorazione"; "" for a state not known.
  static std::string StateCaption(char state);
  // " : PV6", ... for board types 0 to 3; "" for another.
  static std::string BoardText(int boardType);
  // "Trasf. " + part + "Pv6 = " + progress in 3 + " %", the interruption
  // once the download ended for it, or "".
  static std::string DownloadText(const DownloadFacts& facts);
  // Program number in 2, " - ", the first 15 characters of its name.
  static std::string ProgramPanel(int number, const std::string& name);
  // "04,5 tz/s" from the rate field "045".
  static std::string RateText(const std::string& rate);
  // A class limit as the frame shows it: scaled by the weight factor and
  // written in at least 4 digits, or as stored when the factor is below 1
  // or the limit is not a number.
  static std::string LimitText(const std::string& stored, int factor);

  void LinkClosed() override;
  void UnitSilent(const std::string& portDevice) override;
  void StatusAnswered(const rcStateMachine& status) override;
  void BoardIdentified(const std::string& version, std::optional<int> boardType) override;
  void EncoderDirection(int reported) override;
  void ProgramInWork(int number, const std::string& name) override;
  void ProgramClasses(const rcProgramma& program, int factor) override;
  void ProgramCleared() override;
  void DownloadStep(const DownloadFacts& facts) override;
  void DownloadInterrupted() override;
  void TotalsRead(const cTotals& totals, bool grams, int factor) override;
  void ProductionAndCost(const cTotals& totals, bool costShown) override;
  void LotReloaded(int n, const rcBolla& lot) override { view_.LotReloaded(n, lot); }
  void ReloadFailed(int n, const std::string& why) override { view_.ReloadFailed(n, why); }
  void RunStateChanged(const RunState& state) override;
  // The service readings go to the window that holds the line, if one
  // registered; nothing of the main window shows them.
  void ServiceRecord(const ServiceRecordFacts& facts) override {
    if (serviceConsumer_) serviceConsumer_(facts);
  }
  // The service window that shows the readings from now on; empty: none.
  void SetServiceConsumer(std::function<void(const ServiceRecordFacts&)> consumer) {
    serviceConsumer_ = std::move(consumer);
  }

 private:
  std::function<void(const ServiceRecordFacts&)> serviceConsumer_;
  MainView& view_;
  // The class names of the program in work and the totals last shown, for
  // the class chart.
  std::array<std::string, 12> classNames_;
  TotalsDisplay lastTotals_;
  bool lastInKilograms_ = false;
  std::string baseCaption_;
  // What the menus were last told: a tick that changes nothing says nothing.
  std::optional<bool> unitMenus_, deleteLot_;
};
