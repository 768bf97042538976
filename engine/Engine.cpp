#include "Engine.h"

#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "AtomicFile.h"
#include "CommandReport.h"
#include "DateTime.h"
#include "FixedWidth.h"
#include "HandOver.h"
#include "Numbers.h"

namespace {

// Where the failures go when nobody watches a screen: the event log, in the
// words a box would have shown. Nothing is confirmed.
class cLogOnlyDialogs : public OperatorDialogs {
 public:
  explicit cLogOnlyDialogs(cEventLog& log) : log_(log) {}
  void Error(const std::string& text) override { log_.Write(text + "\r\n"); }
  void Information(const std::string& text) override { log_.Write(text + "\r\n"); }
  bool Confirm(const std::string& text) override {
    log_.Write(text + " (nessuno a cui chiederlo: No)\r\n");
    return false;
  }
  void Beep() override {}

 private:
  cEventLog& log_;
};

}  // namespace

// The tick's work, by name, done by the engine.
class cEngine::CycleWork : public cCycleWork {
 public:
  explicit CycleWork(cEngine& e) : e_(e) {}
  void ReadTotals() override { e_.ReadAndShowTotals(); }
  void ShowTotals() override { e_.ShowTotals(); }
  void SendDownloadFrame() override { e_.transfer_->RunTransferStep(); }
  void ReloadLot(int lot) override { e_.ReloadLotFromFiles(lot); }
  int TemporaryProgram() const override { return e_.temporaryProgram_; }
  void ServiceReading(ServiceKind kind) override {
    e_.ServiceReading(kind);
    if (e_.reader_ && e_.link_) e_.reader_(*e_.link_, kind);
  }
  void Log(const std::string& line) override { e_.Log(line); }

 private:
  cEngine& e_;
};

cEngine::cEngine(cEngineEvents& events, OperatorDialogs* dialogs, cEventLog& log, const cConfiguration& config,
                 std::string folder, LinkFactory makeLink)
    : events_(events),
      log_(log),
      logOnly_(dialogs ? nullptr : std::make_unique<cLogOnlyDialogs>(log)),
      dialogs_(dialogs ? *dialogs : *logOnly_, [this] { Publish(); }),
      config_(config),
      folder_(std::move(folder)),
      programs_(folder_),
      makeLink_(std::move(makeLink)) {
  // The window's store writes the program files; this one only reads them.
  programs_.SetReadOnly(true);
}

cEngine::~cEngine() {
  // The last thing the engine's thread does: what it wrote is the window's
  // to read and free once the thread has ended.
  handover::Release();
}

void cEngine::Start() {
  if (link_ || stopped_) return;
  OpenLink();
  // The program list before the first status: a unit that lost its program
  // gets the lot in progress back at its very first answer.
  std::string error;
  programs_.LoadProgramList(error);
  if (!error.empty()) Log(error + "\r\n");

  timer_ = new QTimer(this);
  timer_->setObjectName("tick");
  timer_->setInterval(kTickMs);
  connect(timer_, &QTimer::timeout, this, &cEngine::Tick);
  timer_->start();
  Publish();
}

bool cEngine::OpenLink() {
  if (makeLink_) {
    link_ = makeLink_(config_.machine.ComCentralina);
  } else {
    link_ = std::make_unique<cRT61>();
    link_->Create(static_cast<std::uint8_t>(config_.machine.ComCentralina), 19200);
  }
  // A port that cannot be opened or that is lost is said once in the log
  // and on standard error, with the device and the reason; the link tries
  // it again every 5 s by itself.
  link_->OnPortEvent = [this](const PortEvent& event) {
    PortMessage(PortEventText(event));
    // A magnet left on when the port went: switched off as soon as the
    // port is back.
    if (event.kind == PortEvent::Kind::Reopened && magnetsOn_) magnetsOffDue_ = true;
  };
  // A stop cuts the exchange in progress short: it never waits out a
  // silent unit's echo attempts.
  link_->StopWith(&stopComing_);
  const bool opened = link_->Open();
  if (!opened)
    PortMessage("Porta COM" + std::to_string(config_.machine.ComCentralina) +
                " non aperta: " + PortProblemText(link_->PortDevice(), link_->PortProblem()));
  events_.LinkClosed();

  transfer_ = std::make_unique<cTransfer>(run_, *link_, dialogs_);
  transfer_->OnTotalsSent = [this] {
    ReloadDone();
    RestartCostMeasurement();
  };
  transfer_->OnInterrupted = [this] { TransferInterrupted(); };
  work_ = std::make_unique<CycleWork>(*this);
  cycle_ = std::make_unique<cPollingCycle>(run_, *link_, dialogs_, config_, programs_, events_, *work_);
  return opened;
}

bool cEngine::Relink(const cConfiguration& config) {
  config_ = config;
  if (stopped_ || !link_) return false;
  if (link_->Streaming() || run_.Line.Stream()) StopLinkStream();
  // Factors waiting for the unit wait for the new link.
  const std::optional<std::string> calibration = cycle_->PendingCalibration();
  cycle_.reset();
  transfer_.reset();
  run_.Line.EndDownload();
  link_->Close();
  link_.reset();
  const bool opened = OpenLink();
  if (calibration) cycle_->SetPendingCalibration(*calibration);
  // Nothing is known of the unit behind the new link: it is identified
  // and its program read again at its first answer, asked at the next tick.
  run_.UnitOn = false;
  run_.VersionKnown = false;
  run_.UnitReady = false;
  run_.CurrentProgram = 9999;
  run_.PollCounter = cPollingCycle::kStatusEveryTicks;
  Publish();
  return opened;
}

void cEngine::SetPendingCalibration(const std::string& text) {
  if (cycle_) cycle_->SetPendingCalibration(text);
}

void cEngine::PortMessage(const std::string& message) {
  Log(message + "\r\n");
  std::fprintf(stderr, "pv6: %s\n", message.c_str());
}

void cEngine::Stop() {
  if (stopped_) return;
  stopped_ = true;
  if (timer_) timer_->stop();
  // A stream still running ends with the engine: the escape goes even
  // when a stop is coming (no drain then: nothing follows it).
  if (link_ && (link_->Streaming() || run_.Line.Stream())) StopLinkStream();
  // A magnet left on by the magnet test goes off with the engine, even when
  // the window had no time to say so: this one command is not cut short by
  // the stop (a unit that answers takes it in a few milliseconds).
  if (magnetsOn_ && link_ && run_.UnitOn) {
    link_->StopWith(nullptr);
    if (link_->SendLetterCommand('U', "000").Done()) magnetsOn_ = false;
    else Log("Magneti: spegnimento (U000) non confermato alla chiusura\r\n");
  }
  // A lease still held ends with the engine.
  run_.Line.GiveBack(run_.Line.LeaseId());
  reader_ = {};
  events_.LinkClosed();
  if (link_) link_->Close();
}

void cEngine::InterruptWaits() {
  {
    std::lock_guard<std::mutex> lock(waitMutex_);
    stopComing_ = true;
  }
  waitWake_.notify_all();
}

bool cEngine::Wait(std::chrono::microseconds how_long) {
  std::unique_lock<std::mutex> lock(waitMutex_);
  return !waitWake_.wait_for(lock, how_long, [this] { return stopComing_.load(); });
}

std::optional<std::uint32_t> cEngine::TakeLine(ServiceKind kind, ServiceReader reader) {
  if (stopped_) return std::nullopt;
  const auto lease = run_.Line.TakeLease(kind);
  if (!lease) return std::nullopt;
  reader_ = std::move(reader);
  Publish();
  return lease;
}

bool cEngine::SendOperatorCommand(char letter, const std::string& parameter, int attempts) {
  if (stopped_ || !link_) return false;
  const cOperatorHold hold(run_.Line);
  cLinkResult result;
  for (int i = 0; i < std::max(attempts, 1); ++i) {
    result = link_->SendLetterCommand(letter, parameter);
    if (result.Done() || result.outcome == LinkOutcome::Cancelled) break;
  }
  // What the magnets are left as, for the stop: on after a test command
  // the unit took, off once "all off" went through.
  if (letter == 'U' && result.Done()) magnetsOn_ = parameter != "000";
  return ReportCommand(dialogs_, result);
}

bool cEngine::ReadCupTares(const std::string& argument, int wait, rcTestTaraTazza& table,
                           const std::function<void(size_t)>& onBytes) {
  if (stopped_ || !link_) return false;
  const cOperatorHold hold(run_.Line);  // no status request in the middle of the table
  return ReportCommand(dialogs_, link_->ReadCupTares(argument, wait, table, onBytes));
}

void cEngine::GiveBackLine(std::uint32_t lease) {
  if (!run_.Line.Lease() || lease != run_.Line.LeaseId()) return;
  if (link_ && (link_->Streaming() || run_.Line.Stream())) StopLinkStream();
  run_.Line.GiveBack(lease);
  reader_ = {};
  // The status comes at once: the window learns how the unit is after the
  // service window held the line.
  run_.PollCounter = cPollingCycle::kStatusEveryTicks;
  Publish();
}

cEngine::StreamStartOutcome cEngine::StartStream(std::uint32_t lease, StreamKind kind, const std::string& parameter) {
  StreamStartOutcome o;
  if (stopped_ || !link_) {
    o.refused = StreamRefusal::Stopped;
  } else if (!run_.Line.Lease() || lease != run_.Line.LeaseId()) {
    o.refused = StreamRefusal::NotHolder;
  } else if (run_.Line.Stream() || link_->Streaming()) {
    o.refused = StreamRefusal::AnotherRunning;
  }
  if (o.refused != StreamRefusal::None) return o;
  // The stored weights wait 1.296 s for their answer, the encoder 432 ms.
  const int timeout = kind == StreamKind::StoredWeights ? 1500 : 500;
  o.link = link_->StartStream(kind, parameter, timeout);
  if (o.link.Done()) {
    run_.Line.StartStream(lease, kind);
    latestTold_ = 0;
  }
  Publish();
  return o;
}

bool cEngine::StopStream(std::uint32_t lease) {
  if (stopped_ || !link_ || !run_.Line.Lease() || lease != run_.Line.LeaseId()) return false;
  const cStreamStop stop = StopLinkStream();
  Publish();
  return stop.kind.has_value() && stop.escapeSent;
}

std::optional<std::array<int, 4>> cEngine::ReadCellTares() {
  if (stopped_ || !link_) return std::nullopt;
  const cOperatorHold hold(run_.Line);
  const auto reply = link_->QueryCells('R', 1500);
  if (!ReportCommand(dialogs_, reply)) return std::nullopt;
  std::array<int, 4> tares{};
  for (size_t k = 0; k < 4; ++k) {
    const auto v = ParseStrictInteger(reply.value.cells[k]);
    if (!v) {
      dialogs_.Error("Tara delle celle non valida: '" + reply.answer.substr(0, 40) + "'");
      return std::nullopt;
    }
    tares[k] = static_cast<int>(*v);
  }
  return tares;
}

cStreamStop cEngine::StopLinkStream() {
  const cStreamStop stop = link_->StopStream();
  lastStreamStop_ = stop;
  run_.Line.StopStream();
  const char letter = stop.kind ? rt61::LayoutOf(*stop.kind).letter : '-';
  const StreamCounts& c = stop.counts;
  if (c.droppedRecords > 0 || c.junkPieces > 0)
    Log(std::string("Flusso ") + letter + ": " + std::to_string(c.frames) + " letture, " +
        std::to_string(c.droppedRecords) + " perse, " + std::to_string(c.junkPieces) + " frammenti scartati\r\n");
  if (!stop.escapeSent)
    Log(std::string("Fine flusso ") + letter + ": escape non trasmesso\r\n");
  else if (!stop.quiet && !stopComing_)
    Log(std::string("Fine flusso ") + letter + ": la centralina trasmette ancora dopo l'escape\r\n");
  return stop;
}

namespace {
// The unit's count in grams when the factor is 2 or more, as ScaleReading
// turns it.
int Grams(int value, int factor) { return factor >= 2 ? value * factor : value; }
}  // namespace

void cEngine::ReadCells(ServiceRecordFacts& f) {
  const auto cells = link_->QueryCells('Q', 1500);
  if (cells.outcome == LinkOutcome::Cancelled) return;
  bool read = cells.Done() && cells.problem == AnswerProblem::None;
  for (int k = 0; read && k < 4; ++k) {
    const auto v = ParseStrictInteger(cells.value.cells[static_cast<size_t>(k)]);
    if (!v) read = false;
    else f.cells[static_cast<size_t>(k)] = Grams(static_cast<int>(*v), f.factor);
  }
  if (!read) {
    // No box at every tick: said once, and the unit counts as off until
    // it answers again; the readings go on by themselves.
    if (!cellsFailed_)
      Log(cells.Done() ? "Lettura celle: risposta non valida '" + cells.answer.substr(0, 40) + "'\r\n"
                       : std::string("Lettura celle non riuscita: centralina spenta\r\n"));
    cellsFailed_ = true;
    run_.UnitOn = false;
    return;
  }
  cellsFailed_ = false;
  run_.UnitOn = true;
  events_.ServiceRecord(f);
}

void cEngine::ServiceReading(ServiceKind kind) {
  if (!link_) return;
  ServiceRecordFacts f;
  f.kind = kind;
  f.factor = config_.settings.Xmoltiply;
  f.scaled = f.factor >= 2;
  switch (kind) {
    case ServiceKind::Cells: ReadCells(f); return;
    case ServiceKind::StoredWeights: {
      const std::uint64_t changes = link_->StreamChanges();
      if (!link_->NextStoredTestRecord(1) || changes == latestTold_) return;
      latestTold_ = changes;
      for (int line = 1; line <= 4; ++line) {
        rcTestMemorizzato r = link_->NextStoredTestRecord(line).value_or(rcTestMemorizzato{line, 0, 0, 0});
        r.Tara = Grams(r.Tara, f.factor);
        r.Netto = Grams(r.Netto, f.factor);
        f.stored[static_cast<size_t>(line - 1)] = r;
      }
      break;
    }
    case ServiceKind::Calibration: {
      auto r = link_->NextCalibrationRecord();
      if (!r) return;
      r->Peso = Grams(r->Peso, f.factor);
      f.calibration = *r;
      break;
    }
    case ServiceKind::Encoder: {
      const std::uint64_t changes = link_->StreamChanges();
      const auto r = link_->NextEncoderRecord();
      if (!r || changes == latestTold_) return;
      latestTold_ = changes;
      f.encoder = *r;
      break;
    }
    case ServiceKind::EmptyCups: {
      auto r = link_->NextEmptyCupRecord();
      if (!r) return;
      if (f.scaled && r->Valore.size() > 1) {
        // The sign stays in front; the digits are scaled.
        if (const auto scaled = ScaleReading(r->Valore.substr(1), f.factor)) r->Valore = r->Valore.substr(0, 1) + *scaled;
      }
      f.emptyCup = std::move(*r);
      break;
    }
    case ServiceKind::Trace: {
      auto r = link_->NextTraceRecord();
      if (!r) return;
      f.trace = *r;
      break;
    }
  }
  events_.ServiceRecord(f);
}

void cEngine::Tick() {
  if (!cycle_ || stopped_) return;
  if (magnetsOffDue_ && link_->SendLetterCommand('U', "000").Done()) {
    magnetsOffDue_ = magnetsOn_ = false;
    Log("Magneti spenti al ritorno della porta\r\n");
  }
  cycle_->Tick();
  run_.PortProblem = link_->PortProblem();
  run_.PortDevice = run_.PortProblem.Any() ? link_->PortDevice() : std::string();
  ReadTotalsByItself();
  Publish();
}

void cEngine::ReadTotalsByItself() {
  const int every = config_.settings.TotaliAuto;
  const auto now = std::chrono::steady_clock::now();
  const bool grading = run_.UnitOn && run_.UnitState == 4 && run_.ProgramKnown();
  if (every <= 0 || !grading || !run_.Line.Polls()) {
    lastTotals_ = now;  // the interval counts from when grading goes on
    return;
  }
  if (now - lastTotals_ < std::chrono::seconds(every)) return;
  lastTotals_ = now;
  // A reading that fails is said once in the log and never in a box: the
  // next status finds the unit silent and the band says so.
  const bool read = ReadTotals().Done();
  if (read) {
    autoTotalsFailed_ = false;
    ShowTotals();
  } else if (!autoTotalsFailed_) {
    autoTotalsFailed_ = true;
    Log("Lettura automatica dei totali non riuscita\r\n");
  }
  UpdateProductionAndCost();
}

void cEngine::StartMeasurement() { run_.Totals.AwaitFirstReading(NowDateTimeMinutes()); }

cLinkResult cEngine::ReadTotals() {
  lastTotals_ = std::chrono::steady_clock::now();
  const cOperatorHold hold(run_.Line);  // no status request in between
  // Without a link nothing went to the unit and nothing is told.
  cLinkResult result{UnitCommand::Raw, 0, LinkOutcome::PortDown, LinkOutcome::NotSent};
  if (link_) {
    const auto totals = link_->ReadTotals(5000, "2");
    if (totals) {
      run_.Totals.Take(totals.value);
      ++run_.TotalsReadings;
      run_.Totals.ReadAt = std::time(nullptr);
    }
    result = totals;
  }
  return result;
}

void cEngine::ShowTotals() {
  events_.TotalsRead(run_.Totals, config_.machine.TotaliGrammi == 1, config_.settings.Xmoltiply);
}

void cEngine::UpdateProductionAndCost() {
  cTotals& t = run_.Totals;
  t.TakeReadingTime(NowDateTimeMinutes());
  const bool costShown = t.UpdateCost();
  events_.ProductionAndCost(t, costShown);
}

bool cEngine::ReadAndShowTotals() {
  if (stopped_) return false;
  if (!run_.UnitOn) {
    dialogs_.Error(kUnitOff);
    return false;
  }
  const bool read = ReportCommand(dialogs_, ReadTotals());
  if (read) ShowTotals();
  UpdateProductionAndCost();
  return read;
}

void cEngine::RestartCostMeasurement() {
  if (stopped_) return;
  ReadAndShowTotals();
  run_.Totals.RestartMeasurement(NowDateTimeMinutes());
  if (!run_.UnitOn) return;  // one box is enough
  // The unit settles before the second reading; a stop coming meanwhile
  // skips it (it only refreshes the figures just read).
  if (!Wait(std::chrono::milliseconds(400))) return;
  ReadAndShowTotals();
}

void cEngine::SetStaffCosts(double costPerMinute, std::int32_t armedLotCost) {
  run_.Totals.CostPerMinute = costPerMinute;
  run_.Totals.LotCost = armedLotCost;
}

void cEngine::SetConfiguration(const cConfiguration& config) { config_ = config; }

bool cEngine::Reconfigure(const cConfiguration& config, bool reset) {
  config_ = config;
  if (reset) run_.ResetPending = true;
  run_.InitBoard = true;
  if (stopped_ || !cycle_ || !run_.UnitOn || run_.Line.Stream() || run_.Line.Downloading()) return false;
  const cOperatorHold hold(run_.Line);
  const bool configured = cycle_->Initialise();
  // Not taken: the next status answer tries again.
  if (!configured) run_.InitBoard = true;
  return configured;
}

bool cEngine::BuildFrames(int n) {
  std::string error;
  // The unit and the lot records carry the program number in two digits.
  if (n > 99) {
    dialogs_.Error("Il programma " + std::to_string(n) +
                   " non può essere caricato: la centralina accetta i programmi da 1 a 99");
    return false;
  }
  const bool read = programs_.ReadProgram(n, error);
  if (!error.empty()) dialogs_.Error(error);  // damaged files are told once
  if (!read) return false;
  error.clear();
  const int x = config_.settings.Xmoltiply;
  const auto frames = BuildProgramFrames(ProgramTextsOf(programs_.current, x), n, x, &error);
  if (!frames) {
    dialogs_.Error(error);  // nothing half-built goes to the unit
    return false;
  }
  transfer_->ProgramFrames = *frames;
  return true;
}

bool cEngine::LoadProgram(int n) {
  if (stopped_ || !transfer_ || !BuildFrames(n)) return false;
  if (run_.UnitState >= 1 && run_.UnitReady) transfer_->Start(DownloadKind::Program);
  return true;
}

void cEngine::LoadChosenProgram(int n) {
  if (run_.UnitReady) LoadProgram(n);
}

void cEngine::ProgramEdited() {
  if (!cycle_ || stopped_) return;
  cycle_->ShowProgramName(run_.CurrentProgram);
  cycle_->ShowProgram();
  LoadProgram(run_.CurrentProgram);
}

void cEngine::TransferInterrupted() {
  Log("Trasferimento interrotto\r\n");
  // Whatever the unit kept of a half-sent program is not a program to
  // grade with; the next answer of the unit shows what it really holds.
  run_.CurrentProgram = kProgramUnknown;
  // The unit did not answer: said now, not at the next status.
  run_.UnitOn = false;
  events_.DownloadInterrupted();
  std::string text = cTransfer::kInterrupted;
  if (run_.ReloadingLot > 0) {
    // The archived lot stays as it was: it was never the lot in work.
    text += ". La bolla " + std::to_string(run_.ReloadingLot) +
            " non è stata ripresa: l'archivio non è cambiato.";
    Log("Bolla " + std::to_string(run_.ReloadingLot) + " non ripresa: trasferimento interrotto\r\n");
  }
  run_.ReloadingLot = -1;
  dialogs_.Error(text);
}

void cEngine::ReloadDone() {
  if (run_.ReloadingLot < 0) return;
  const int n = run_.ReloadingLot;
  run_.ReloadingLot = -1;
  // The lot of "pv6.tmp" is the ordinary lot in work: its end archives it
  // under the next number.
  run_.LotResumed = n > 0;
  run_.ResumedLot = n > 0 ? n : 0;
  events_.LotReloaded(n, reloading_);
}

void cEngine::ResetUnit() {
  Log("Reset da operatore\r\n");
  run_.ResetPending = true;
  run_.InitBoard = true;
  run_.UnitOn = false;
  run_.CurrentProgram = kProgramUnknown;
}

cLinkResult cEngine::SendZeroing() {
  cLinkResult result{UnitCommand::Letter, 'V', LinkOutcome::PortDown, LinkOutcome::NotSent};
  if (stopped_ || !link_) return result;
  // The waits are the unit's. A stop before "V1" went leaves the totals
  // as they are; after it, the second wait may be cut short.
  constexpr auto kSettle = std::chrono::microseconds(345600);
  const cOperatorHold hold(run_.Line);
  if (!Wait(kSettle)) return {UnitCommand::Letter, 'V', LinkOutcome::Cancelled, LinkOutcome::NotSent};
  result = link_->SendLetterCommand('V', "1");
  Wait(kSettle);
  return result;
}

bool cEngine::ZeroTotals() {
  if (stopped_) return false;
  if (!run_.UnitOn) {
    dialogs_.Error(kUnitOff);
    return false;
  }
  const cLinkResult zeroing = SendZeroing();
  // Stopping: nothing more goes to the unit, nothing is told.
  if (zeroing.outcome == LinkOutcome::Cancelled) return false;
  const bool zeroed = ReportCommand(dialogs_, zeroing);
  ReadAndShowTotals();
  run_.Totals.RestartMeasurement(NowDateTimeMinutes());
  run_.Totals.StartTotal = 1;
  return zeroed;
}

std::string cEngine::PrepareReload(int n, const rcBolla& lot, int program) {
  // The lot of "pv6.tmp" always goes through the scale factor; a factor of
  // 0 leaves it as it is.
  const auto totals = BuildTotalsFrames(lot.TotC, config_.settings.Xmoltiply, n < 1);
  if (!totals) return "I totali della bolla " + std::to_string(n) + " non sono numeri: la bolla non viene ricaricata";
  std::string error;
  if (program < 1 || program > 99) return "Programma " + std::to_string(program) + " della bolla non valido";
  const bool read = programs_.ReadProgram(program, error);
  if (!read) return "Programma " + std::to_string(program) + " non leggibile: " + error;
  if (!error.empty()) Log(error + "\r\n");
  error.clear();
  const int x = config_.settings.Xmoltiply;
  const auto frames = BuildProgramFrames(ProgramTextsOf(programs_.current, x), program, x, &error);
  if (!frames) return error;
  transfer_->ProgramFrames = *frames;
  transfer_->TotalsFrames = *totals;
  return {};
}

bool cEngine::ReloadLot(int n, const rcBolla& lot, int program) {
  if (stopped_ || !transfer_) return false;
  const std::string why = PrepareReload(n, lot, program);
  if (!why.empty()) {
    dialogs_.Error(why);
    return false;
  }
  run_.ReloadingLot = n > 0 ? n : 0;
  reloading_ = lot;
  transfer_->Start(DownloadKind::ProgramAndTotals);
  return true;
}

void cEngine::ReloadLotFromFiles(int n) {
  rcBolla lot;
  int program = 0;
  std::string error;
  TemporaryLot current;
  std::string why;
  const bool haveTemporary = LoadCurrentLot(datafiles::InFolder(folder_, datafiles::kTemporaryLot), current, why) == CurrentLotOutcome::Read;
  if (n < 1) {
    if (!haveTemporary) error = "la bolla in corso (pv6.tmp) non è leggibile" + (why.empty() ? "" : ": " + why);
    lot = current.lot;
    program = current.program;
  } else {
    // A reader of its own on this thread; the station's archive lives on
    // the window's thread, which writes it. Same folder, same file.
    cLotArchive archive(folder_);
    if (!archive.ReadLot(n, lot, error)) {
      error = "la bolla " + std::to_string(n) + " non è nell'archivio" + (error.empty() ? "" : " (" + error + ")");
    } else {
      program = static_cast<int>(ParseStrictInteger(lot.NProgramma).value_or(0));
      // "pv6.tmp" follows every totals reading of the lot in work: its
      // figures are newer than the archived ones.
      if (haveTemporary && current.resumedLot == n) {
        lot.TotC = current.lot.TotC;
        lot.Pesato = current.lot.Pesato;
        lot.NonPesato = current.lot.NonPesato;
      }
    }
  }
  if (error.empty()) error = PrepareReload(n, lot, program);
  const bool archivedAlready = ArchivedPendingZero(datafiles::InFolder(folder_, datafiles::kPendingZero), cLotArchive(folder_)).has_value();
  if (error.empty() && archivedAlready) {
    // The lot was archived and waits only for its zeroing: its program goes
    // back, its totals never (they would be archived a second time).
    Log("reload Bolla " + std::to_string(n) + ": bolla già archiviata, solo il programma\r\n");
    transfer_->Start(DownloadKind::Program);
    return;
  }
  if (!error.empty()) {
    // Given up once: no retry at every status, no log line every 1.2 s.
    Log("reload Bolla " + std::to_string(n) + " non riuscito: " + error + "\r\n");
    run_.LotResumed = false;
    run_.ResumedLot = 0;
    temporaryProgram_ = 0;
    events_.ReloadFailed(n, error);
    return;
  }
  run_.ReloadingLot = n > 0 ? n : 0;
  reloading_ = lot;
  transfer_->Start(DownloadKind::ProgramAndTotals);
}

void cEngine::SetResumedLot(bool resumed, int n) {
  run_.LotResumed = resumed;
  run_.ResumedLot = n;
}

bool cEngine::FinalTotals() {
  if (stopped_ || !run_.UnitOn) return false;
  const bool read = ReadAndShowTotals();
  if (run_.Totals.StartTotal == 0 && run_.Totals.grand > 0) run_.Totals.StartTotal = run_.Totals.grand;
  return read;
}
