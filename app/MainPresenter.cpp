/*
 * Turns what the control unit and the program store report into text for the main window's view.
 * Static helpers build the strings, and instance methods push them to view_ by panel index.
 * ProgramClasses and TotalsRead each redraw the class chart from the stored classNames_ and
 * lastTotals_, so either may arrive first, and ProgramCleared empties both. RunStateChanged keeps
 * the last menu states so the view is told only of changes.
 */
#include "MainPresenter.h"
#include "TotalsText.h"

#include "FixedWidth.h"
#include "Latin1.h"
#include "Numbers.h"

// Any other state gives an empty caption, and StatusAnswered then leaves panel 3 as it was.
std::string cMainPresenter::StateCaption(char state) {
  switch (state) {
    case '0': return "0 - Accesa    ";
    case '1': return "1 - Stand By";
    case '2': return "2 - Attesa Encoder";
    case '3': return "3 - Tara iniziale";
    case '4': return "4 - Lavorazione";
    default: return {};
  }
}

std::string cMainPresenter::BoardText(int boardType) {
  switch (boardType) {
    case 0: return " : PV6";
    case 1: return " : PV6mod";
    case 2: return " : PV7";
    case 3: return " : PV7-1";
    default: return {};
  }
}

std::string cMainPresenter::DownloadText(const DownloadFacts& f) {
  // An interruption is shown only once the transfer has stopped; a running transfer with its part
  // set to Totals and progress 42 reads "Trasf.  Bolla Pv6 = " with 42 fitted right in three
  // places and " %".
  if (f.interrupted && !f.running) return kInterruptedPanel;
  if (!f.running) return {};
  const char* part = f.part == TransferPart::Totals ? " Bolla " : f.part == TransferPart::Program ? " Programma " : "";
  return std::string("Trasf. ") + part + "Pv6 = " + FixRight(std::to_string(f.progress), 3) + " %";
}

std::string cMainPresenter::ProgramPanel(int number, const std::string& name) {
  // The name is cut to 15 characters after conversion to Latin-1, so the cut counts characters
  // rather than UTF-8 bytes.
  return FixRight(std::to_string(number), 2) + " - " + Latin1ToUtf8(Utf8ToLatin1(name).substr(0, 15));
}

std::string cMainPresenter::RateText(const std::string& rate) {
  // "123" gives "12,3 tz/s"; "5" gives "5, tz/s". The min keeps the second substr start within the
  // string, so a short rate never throws.
  return rate.substr(0, 2) + "," + rate.substr(std::min<size_t>(2, rate.size()), 1) + " tz/s";
}

std::string cMainPresenter::LimitText(const std::string& stored, int factor) {
  // A factor below 1, or a reading that does not scale, shows the stored text unchanged.
  if (factor < 1) return stored;
  if (auto scaled = ScaleReading(stored, factor)) return ZeroPad(*scaled, 4);
  return stored;
}

void cMainPresenter::LinkClosed() { view_.SetPanel(3, kUnitOffStartup); }

void cMainPresenter::UnitSilent(const std::string& portDevice) {
  view_.SetPanel3RightAligned(true);
  // A port that is not open is no unit switched off: say which.
  view_.SetPanel(3, portDevice.empty() ? kUnitOff : "0 - Porta non aperta: " + portDevice);
  // Rate and cup number are unknown while the unit is silent: never the
  // last figures of a machine that may have stopped long ago.
  view_.SetPanel(1, kUnknownRate);
  view_.SetCupNumber(kUnknownCup);
}

void cMainPresenter::StatusAnswered(const rcStateMachine& s) {
  view_.SetPanel3RightAligned(false);
  // An empty state becomes '\0', which matches no caption and no feed rule.
  const char state = s.state.empty() ? '\0' : s.state[0];
  const std::string caption = StateCaption(state);
  if (!caption.empty()) view_.SetPanel(3, caption);
  // Through start-up the unit holds the feed; grading with a program frees it.
  if (state >= '0' && state <= '3') view_.SetFeedBlockedVisible(true);
  if (state == '4') {
    // A program that does not parse counts as 99, outside 1..98, so the feed warning keeps its
    // last state.
    const long p = ParseStrictInteger(s.program).value_or(99);
    if (p >= 1 && p < 99) view_.SetFeedBlockedVisible(false);
  }
  view_.SetPanel(1, RateText(s.rate));
  view_.SetCupNumber(s.cupNumber.substr(0, 3));
}

void cMainPresenter::BoardIdentified(const std::string& version, std::optional<int> boardType) {
  std::string caption = baseCaption_;
  if (!version.empty()) caption += " / " + version;
  if (boardType) caption += BoardText(*boardType);
  view_.SetCaption(caption);
}

void cMainPresenter::EncoderDirection(int reported) {
  view_.SetPanel(2, reported == 1 ? "set Encoder orario" : "set Encoder antiorario");
}

void cMainPresenter::ProgramInWork(int number, const std::string& name) {
  view_.SetPanel(0, ProgramPanel(number, name));
}

void cMainPresenter::ProgramClasses(const rcProgramma& p, int factor) {
  // Class k uses limits k and k+1, so LimiteCal needs 13 entries; its four exits are Uscita[4k] to
  // Uscita[4k+3], joined by spaces.
  for (size_t k = 0; k < 12; ++k) {
    std::string exits;
    for (size_t j = 0; j < 4; ++j) exits += (j ? " " : "") + p.Uscita[k * 4 + j];
    view_.SetClassRow(static_cast<int>(k + 1), p.NomeCal[k],
                      LimitText(p.LimiteCal[k], factor) + "-" + LimitText(p.LimiteCal[k + 1], factor), exits);
  }
  for (size_t k = 0; k < 12; ++k) classNames_[k] = p.NomeCal[k];
  view_.ShowClassChart(ClassChartOf(classNames_, lastTotals_.classTotals, lastTotals_.classShares, lastInKilograms_));
}

void cMainPresenter::ProgramCleared() {
  for (int k = 1; k <= 12; ++k) view_.SetClassRow(k, "", "", "");
  view_.ZeroTotals();
  classNames_ = {};
  lastTotals_ = {};
  view_.ShowClassChart({});
}

void cMainPresenter::DownloadStep(const DownloadFacts& facts) { view_.SetPanel(2, DownloadText(facts)); }

void cMainPresenter::DownloadInterrupted() {
  view_.SetPanel(0, kNoProgramPanel);
  view_.SetPanel(3, kUnitOff);
}

void cMainPresenter::TotalsRead(const cTotals& totals, bool grams, int factor) {
  lastTotals_ = TotalsDisplayOf(totals, grams, factor);
  // Kept so that a later ProgramClasses redraws the chart in the same unit.
  lastInKilograms_ = !grams;
  view_.ShowTotals(lastTotals_);
  view_.ShowClassChart(ClassChartOf(classNames_, lastTotals_.classTotals, lastTotals_.classShares, lastInKilograms_));
}

void cMainPresenter::ProductionAndCost(const cTotals& totals, bool costShown) {
  view_.ShowProductionAndCost(ProductionText(totals), costShown ? CostText(totals) : std::string());
}

void cMainPresenter::RunStateChanged(const RunState& state) {
  // The menus that need the unit follow its answer; an archived lot in
  // work must not be deleted.
  const bool unitMenus = state.UnitOn;
  const bool deleteLot = !(state.LotResumed && state.ResumedLot > 0);
  // Each cached value is compared before it is sent, so the view hears of a change only once.
  if (unitMenus_ != unitMenus) view_.SetUnitMenusEnabled(*(unitMenus_ = unitMenus));
  if (deleteLot_ != deleteLot) view_.SetDeleteLotEnabled(*(deleteLot_ = deleteLot));
  view_.ShowRunState(state);
}
