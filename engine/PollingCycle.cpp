#include "PollingCycle.h"

#include "CommandReport.h"
#include "FixedWidth.h"
#include "Logging.h"
#include "Latin1.h"

std::string cPollingCycle::StateCaption(char state) {
  switch (state) {
    case '0': return "0 - Accesa    ";
    case '1': return "1 - Stand By";
    case '2': return "2 - Attesa Encoder";
    case '3': return "3 - Tara iniziale";
    case '4': return "4 - Lavorazione";
    default: return {};
  }
}

std::string cPollingCycle::BoardText(int boardType) {
  switch (boardType) {
    case 0: return " : PV6";
    case 1: return " : PV6mod";
    case 2: return " : PV7";
    case 3: return " : PV7-1";
    default: return {};
  }
}

cPollingCycle::cPollingCycle(RunState& run, cRT61& link, OperatorDialogs& dialogs, cConfiguration& config,
                             cProgramStore& programs, MainView& view, CycleHooks hooks)
    : run_(run),
      link_(link),
      dialogs_(dialogs),
      config_(config),
      programs_(programs),
      view_(view),
      hooks_(std::move(hooks)) {}

bool cPollingCycle::Told(const cLinkResult& result) { return ReportCommand(dialogs_, result); }

void cPollingCycle::ReportOnce(const std::string& what, const std::string& message) {
  if (!reported_.insert(what).second) return;
  if (hooks_.Log) hooks_.Log(message);
}

void cPollingCycle::Timer1Timer() {
  // 1. Menus that need the unit.
  view_.SetUnitMenusEnabled(run_.UnitOn);
  if (!run_.UnitOn) run_.VersionKnown = false;

  // 2. An archived lot in work must not be deleted.
  view_.SetDeleteLotEnabled(!(run_.LotResumed && run_.ResumedLot > 0));

  // 3. Calibration factors waiting.
  if (pendingCalibration_ && Told(link_.SendCalibration(1000, calibrationText_))) pendingCalibration_ = false;

  // 4. A download sends one frame per tick and nothing else.
  if (run_.TransferMode > 0) {
    if (hooks_.RunTransferStep) hooks_.RunTransferStep();
    view_.SetPanel(2, hooks_.TransferPanel ? hooks_.TransferPanel() : std::string());
    return;
  }

  // 5. Status, every 12 ticks, while nothing else holds the link.
  if (run_.RichiestaServizio == 0) {
    if (run_.PollCounter < kStatusEveryTicks) {
      ++run_.PollCounter;
    } else {
      run_.PollCounter = 1;
      const auto status = link_.ReadStatus(500);
      if (!status) {
        qCDebug(lcCycle) << "status: no answer";
        view_.SetPanel3RightAligned(true);
        // A port that is not open is no unit switched off: say which.
        view_.SetPanel(3, link_.PortProblem().empty() ? "0 - Centralina off"
                                                      : "0 - Porta non aperta: " + link_.PortDevice());
        // Rate and cup number are unknown while the unit is silent: never
        // the last figures of a machine that may have stopped long ago.
        view_.SetPanel(1, kUnknownRate);
        view_.SetCupNumber(kUnknownCup);
        run_.UnitOn = false;
      } else {
        run_.UnitOn = true;
        run_.Status = status.value;
        qCDebug(lcCycle) << "status: state" << run_.Status.state.c_str() << "program" << run_.Status.program.c_str()
                         << "rate" << run_.Status.rate.c_str() << "cup" << run_.Status.cupNumber.c_str();
        view_.SetPanel3RightAligned(false);
        HandleStatus();
      }
    }
  }

  // 7. Readings of an open service window.
  if (run_.RichiestaServizio >= 1 && run_.RichiestaServizio <= 6 && hooks_.ServiceReading)
    hooks_.ServiceReading(run_.RichiestaServizio);
}

void cPollingCycle::Identify() {
  if (const auto version = link_.ReadVersion(500); Told(version)) {
    run_.VersionKnown = true;
    run_.BoardName = "old board";
    std::string caption = run_.BaseCaption;
    if (!version.value.empty()) {
      run_.BoardName = version.value;
      caption += " / " + run_.BoardName;
    }
    if (const auto board = link_.ReadBoardType(500); Told(board)) {
      run_.BoardType = board.value;
      caption += BoardText(run_.BoardType);
    } else {
      run_.BoardType = 0;
    }
    view_.SetCaption(caption);
  }
  const int delay = config_.settings.DelayTara;
  switch (run_.BoardType) {
    case 0:
      run_.UnitReady = true;
      break;
    case 1:
      link_.SetTareDelay(500, delay);
      run_.UnitReady = true;
      break;
    case 2:
    case 3:
      run_.UnitReady = true;
      link_.SetTareDelay(500, delay);
      if (!link_.HasVersion()) break;
      if (const auto rotation = link_.ReadRotation(500); Told(rotation)) {
        const int reported = rotation.value;
        view_.SetPanel(2, reported == 1 ? "set Encoder orario" : "set Encoder antiorario");
        // Leaves the unit as it reported itself; the configured direction
        // goes down with every initialisation.
        if (config_.settings.RotationDirection != reported) Told(link_.SetRotation(500, reported));
      }
      break;
    default:
      break;  // a board we do not know: nothing is downloaded to it
  }
}

void cPollingCycle::HandleStatus() {
  const rcStateMachine& s = run_.Status;
  // Identification, once per coming online.
  if (!run_.VersionKnown) Identify();

  // State caption and the reload of a unit that lost its program.
  const char state = s.state.empty() ? '\0' : s.state[0];
  const std::string caption = StateCaption(state);
  if (!caption.empty()) view_.SetPanel(3, caption);
  if (state >= '0' && state <= '3') view_.SetFeedBlockedVisible(true);
  if (state == '4') {
    const long p = ParseStrictInteger(s.program).value_or(99);
    if (p >= 1 && p < 99) view_.SetFeedBlockedVisible(false);
    if (p == 0 && run_.LotResumed && run_.UnitReady) {
      run_.RichiestaServizio = 99;
      if (hooks_.ReloadLot) hooks_.ReloadLot(run_.ResumedLot);
      run_.RichiestaServizio = 0;
      if (hooks_.Log) hooks_.Log("Reload Bolla x \r\n");
    } else if (p == 0 && hooks_.TemporaryProgram && hooks_.TemporaryProgram() > 0 && run_.UnitReady) {
      // The lot in progress at the last stop goes back with its program; a
      // program that is no longer stored is asked of the operator (the
      // reload says so), never forgotten in silence with the lot's totals.
      run_.RichiestaServizio = 99;
      if (hooks_.ReloadLot) hooks_.ReloadLot(0);
      run_.RichiestaServizio = 0;
      if (hooks_.Log) hooks_.Log("reload Bolla (0)\r\n");
    }
  }

  // The state, the grading rate and the cup number.
  if (!caption.empty()) run_.UnitState = state - '0';
  view_.SetPanel(1, s.rate.substr(0, 2) + "," + s.rate.substr(std::min<size_t>(2, s.rate.size()), 1) + " tz/s");
  view_.SetCupNumber(s.cupNumber.substr(0, 3));

  // The program in work changed.
  const auto program = ParseStrictInteger(s.program);
  if (program && *program != run_.CurrentProgram && run_.UnitReady) {
    run_.CurrentProgram = static_cast<int>(*program);
    ShowProgramName(run_.CurrentProgram);
    ShowProgram();
    if (hooks_.Totali1Click) hooks_.Totali1Click();
    if (hooks_.Log) hooks_.Log("Reload program\r\n");
  }

  // A unit just switched on, or a reset asked for, is configured.
  if (state == '0' || run_.InitBoard) Initialise();
}

void cPollingCycle::Initialise() {
  qCDebug(lcCycle) << "configuring the unit, board type" << run_.BoardType;
  if (run_.BoardType > 0) link_.SetTareDelay(500, config_.settings.DelayTara);
  if (run_.BoardType > 1) link_.SetMagnetType(500, config_.settings.TreStep == 1 ? 1 : 0);
  Told(link_.SendLetterCommand('C', config_.StringaConfig));
  run_.InitBoard = false;
  if (link_.HasVersion()) Told(link_.SetRotation(500, config_.settings.RotationDirection));
  if (run_.ResetPending) {
    Told(link_.SendLetterCommand('Z', ""));
    run_.ResetPending = false;
  }
  if (hooks_.ShowTotals) hooks_.ShowTotals();
  if (hooks_.Log) hooks_.Log("init PV7 board\r\n");
}

void cPollingCycle::ShowProgramName(int program) {
  std::string name;
  std::string error;
  const bool listed = programs_.LoadProgramList(error);
  // A notice of damaged program files goes to the log: no box from a tick.
  if (!error.empty() && hooks_.Log) hooks_.Log(error + "\r\n");
  if (listed && program >= 1 && program <= programs_.Count())
    name = Latin1ToUtf8(Utf8ToLatin1(programs_.Names()[static_cast<size_t>(program - 1)]).substr(0, 15));
  view_.SetPanel(0, FixRight(std::to_string(program), 2) + " - " + name);
}

void cPollingCycle::ShowProgram() {
  if (run_.CurrentProgram <= 0) {
    for (int k = 1; k <= 12; ++k) view_.SetClassRow(k, "", "", "");
    view_.ZeroTotals();
    // The totals held for production, cost and the lot in progress go too:
    // the figures of a lot that is no longer in the unit never come back.
    run_.Totals.ZeroAmounts();
    return;
  }
  std::string error;
  const bool read = programs_.ReadProgram(run_.CurrentProgram, error);
  if (read && !error.empty() && hooks_.Log) hooks_.Log(error + "\r\n");
  if (!read) {
    ReportOnce("program " + std::to_string(run_.CurrentProgram),
               "Programma " + std::to_string(run_.CurrentProgram) + " non leggibile: " + error + "\r\n");
    return;
  }
  const rcProgramma& p = programs_.current;
  const int factor = config_.settings.Xmoltiply;
  auto limit = [&](size_t i) {
    const std::string& text = p.LimiteCal[i];
    if (factor < 1) return text;
    if (auto scaled = ScaleReading(text, factor)) return ZeroPad(*scaled, 4);
    // A limit that is not a number is shown as stored, not as a box every tick.
    ReportOnce("limit " + text, "Limite di classe non numerico: '" + text + "'\r\n");
    return text;
  };
  for (size_t k = 0; k < 12; ++k) {
    std::string exits;
    for (size_t j = 0; j < 4; ++j) exits += (j ? " " : "") + p.Uscita[k * 4 + j];
    view_.SetClassRow(static_cast<int>(k + 1), p.NomeCal[k], limit(k) + "-" + limit(k + 1), exits);
  }
}
