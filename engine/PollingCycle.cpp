#include "PollingCycle.h"

#include "CommandReport.h"
#include "FixedWidth.h"
#include "Logging.h"
#include "Latin1.h"

cPollingCycle::cPollingCycle(RunState& run, cRT61& link, OperatorDialogs& dialogs, cConfiguration& config,
                             cProgramStore& programs, cEngineEvents& events, cCycleWork& work)
    : run_(run),
      link_(link),
      dialogs_(dialogs),
      config_(config),
      programs_(programs),
      events_(events),
      work_(work) {}

bool cPollingCycle::Told(const cLinkResult& result) { return ReportCommand(dialogs_, result); }

void cPollingCycle::ReportOnce(const std::string& what, const std::string& message) {
  if (!reported_.insert(what).second) return;
  work_.Log(message);
}

void cPollingCycle::Tick() {
  // The next answer after a silence identifies the board again.
  if (!run_.UnitOn) run_.VersionKnown = false;

  // A download sends one frame per tick and nothing else.
  if (run_.Line.Downloading()) {
    work_.SendDownloadFrame();
    events_.DownloadStep(DownloadFacts{run_.TransferLabel, run_.TransferProgress, run_.Line.Downloading(),
                                       run_.TransferInterrupted});
    return;
  }

  // Status, every 12 ticks, while nothing else holds the line.
  if (run_.Line.Polls()) {
    if (run_.PollCounter < kStatusEveryTicks) {
      ++run_.PollCounter;
    } else {
      run_.PollCounter = 1;
      const auto status = link_.ReadStatus(500);
      if (status.outcome == LinkOutcome::Cancelled) return;  // stopping: nothing learnt
      if (!status) {
        qCDebug(lcCycle) << "status: no answer";
        // A port that is not open is no unit switched off: the device says which.
        events_.UnitSilent(link_.PortProblem().Any() ? link_.PortDevice() : std::string());
        run_.UnitOn = false;
      } else {
        run_.UnitOn = true;
        run_.Status = status.value;
        qCDebug(lcCycle) << "status: state" << run_.Status.state.c_str() << "program" << run_.Status.program.c_str()
                         << "rate" << run_.Status.rate.c_str() << "cup" << run_.Status.cupNumber.c_str();
        HandleStatus();
        SendPendingCalibration();
      }
    }
  }

  // One reading for the holder of the line.
  if (const auto kind = run_.Line.ReadingDue()) work_.ServiceReading(*kind);
}

void cPollingCycle::SendPendingCalibration() {
  if (!pendingCalibration_ || !run_.UnitOn || !run_.Line.Polls()) return;
  const cLinkResult sent = link_.SendCalibration(1000, calibrationText_);
  if (sent.Done()) {
    pendingCalibration_ = false;
    calibrationFailed_ = false;
  } else if (sent.outcome != LinkOutcome::Cancelled && !calibrationFailed_) {
    calibrationFailed_ = true;
    Told(sent);
  }
}

void cPollingCycle::Identify() {
  if (const auto version = link_.ReadVersion(500); Told(version)) {
    run_.VersionKnown = true;
    run_.BoardName = version.value.empty() ? "old board" : version.value;
    std::optional<int> board;
    if (const auto type = link_.ReadBoardType(500); Told(type)) board = type.value;
    run_.BoardType = board.value_or(0);
    events_.BoardIdentified(version.value, board);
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
        events_.EncoderDirection(reported);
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
  // The state, the rate and the cup number are told first: the watcher
  // shows the unit answering before anything the answer sets off.
  events_.StatusAnswered(s);
  // Identification, once per coming online.
  if (!run_.VersionKnown) Identify();

  // A unit that lost its program gets the lot in work back.
  const char state = s.state.empty() ? '\0' : s.state[0];
  if (state == '4') {
    const long p = ParseStrictInteger(s.program).value_or(99);
    if (p == 0 && run_.LotResumed && run_.UnitReady) {
      {
        cOperatorHold hold(run_.Line);
        work_.ReloadLot(run_.ResumedLot);
      }
      work_.Log("Reload Bolla x \r\n");
    } else if (p == 0 && work_.TemporaryProgram() > 0 && run_.UnitReady) {
      // The lot in progress at the last stop goes back with its program; a
      // program that is no longer stored is asked of the operator (the
      // reload says so), never forgotten in silence with the lot's totals.
      {
        cOperatorHold hold(run_.Line);
        work_.ReloadLot(0);
      }
      work_.Log("reload Bolla (0)\r\n");
    }
  }

  // A status whose state is not "0" to "4" leaves the state as it was.
  if (state >= '0' && state <= '4') run_.UnitState = state - '0';

  // The program in work changed.
  const auto program = ParseStrictInteger(s.program);
  if (program && *program != run_.CurrentProgram && run_.UnitReady) {
    run_.CurrentProgram = static_cast<int>(*program);
    ShowProgramName(run_.CurrentProgram);
    ShowProgram();
    work_.ReadTotals();
    work_.Log("Reload program\r\n");
  }

  // A unit just switched on, or a reset asked for, is configured.
  if (state == '0' || run_.InitBoard) Initialise();
}

bool cPollingCycle::Initialise() {
  qCDebug(lcCycle) << "configuring the unit, board type" << run_.BoardType;
  if (run_.BoardType > 0) link_.SetTareDelay(500, config_.settings.DelayTara);
  if (run_.BoardType > 1) link_.SetMagnetType(500, config_.settings.TreStep == 1 ? 1 : 0);
  const bool configured = Told(link_.SendLetterCommand('C', config_.StringaConfig));
  run_.InitBoard = false;
  if (link_.HasVersion()) Told(link_.SetRotation(500, config_.settings.RotationDirection));
  if (run_.ResetPending) {
    Told(link_.SendLetterCommand('Z', ""));
    run_.ResetPending = false;
  }
  work_.ShowTotals();
  work_.Log("init PV7 board\r\n");
  return configured;
}

void cPollingCycle::ShowProgramName(int program) {
  std::string name;
  std::string error;
  const bool listed = programs_.LoadProgramList(error);
  // A notice of damaged program files goes to the log: no box from a tick.
  if (!error.empty()) work_.Log(error + "\r\n");
  if (listed && program >= 1 && program <= programs_.Count()) name = programs_.Names()[static_cast<size_t>(program - 1)];
  events_.ProgramInWork(program, name);
}

void cPollingCycle::ShowProgram() {
  if (run_.CurrentProgram <= 0) {
    events_.ProgramCleared();
    // The totals held for production, cost and the lot in progress go too:
    // the figures of a lot that is no longer in the unit never come back.
    run_.Totals.ZeroAmounts();
    return;
  }
  std::string error;
  const bool read = programs_.ReadProgram(run_.CurrentProgram, error);
  if (read && !error.empty()) work_.Log(error + "\r\n");
  if (!read) {
    ReportOnce("program " + std::to_string(run_.CurrentProgram),
               "Programma " + std::to_string(run_.CurrentProgram) + " non leggibile: " + error + "\r\n");
    return;
  }
  const rcProgramma& p = programs_.current;
  const int factor = config_.settings.Xmoltiply;
  // A limit that is not a number is shown as stored: said once in the log,
  // never in a box at every tick.
  if (factor >= 1)
    for (const std::string& limit : p.LimiteCal)
      if (!ScaleReading(limit, factor)) ReportOnce("limit " + limit, "Limite di classe non numerico: '" + limit + "'\r\n");
  events_.ProgramClasses(p, factor);
}
