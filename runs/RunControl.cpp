#include "RunControl.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "AtomicFile.h"
#include "DateTime.h"
#include "FixedWidth.h"
#include "LotCommands.h"
#include "Numbers.h"
#include "WorkAside.h"

namespace {
// "dd-mm-yy" and "hh:mm", as the lot records keep them.
std::string LotDate(std::time_t when) {
  const std::string d = FormatDate(when);  // dd/mm/yyyy
  return d.substr(0, 2) + "-" + d.substr(3, 2) + "-" + d.substr(8, 2);
}
std::string LotTime(std::time_t when) { return FormatTime(when).substr(0, 5); }

QString PreviousLotText(int n) {
  return QString::fromStdString("Lavorazione precedente n: " + FixRight(std::to_string(n), 4));
}

// A weight of the unit's totals in kilograms with one decimal, as the
// operator reads it.
std::string Kilograms(std::int64_t unitAmount, int xmoltiply) {
  const std::int64_t grams = unitAmount * (xmoltiply > 1 ? xmoltiply : 1);
  return DecimalComma(FormatFixed(static_cast<double>(grams) / 1000.0, 0, 1)) + " Kg";
}

// A lot whose totals are being established (a download under way or cut
// short) is not one to keep: its figures are not the lot's.
bool LotEstablished(const RunState& run) {
  return run.CurrentProgram >= 1 && run.CurrentProgram <= 99 && !run.Line.Downloading() && !run.TransferInterrupted &&
         run.ReloadingLot < 0;
}
}  // namespace

cRunControl::cRunControl(cEngineHost& engine, const cConfiguration& config, cProgramStore& programs,
                         OperatorDialogs& dialogs, ModalSeam& modal, cEventLog& log, cLotArchive& archive,
                         std::function<TListaProgrammi&()> picker, Window window, const std::string& folder)
    : engine_(engine),
      config_(config),
      programs_(programs),
      dialogs_(dialogs),
      modal_(modal),
      log_(log),
      picker_(std::move(picker)),
      window_(std::move(window)),
      archive_(archive),
      temporaryLot_(datafiles::InFolder(folder, datafiles::kTemporaryLot)),
      pendingZero_(datafiles::InFolder(folder, datafiles::kPendingZero)) {}

void cRunControl::Register(cCommandRegistry& registry) {
  registry.Register("Riprende1Click", [this] { Riprende1Click(); });
  registry.Register("Start1Click", [this] { Start1Click(); });
  registry.Register("Partita1Click", [this] { Partita1Click(); });
}

rcBolla cRunControl::LotFromRun() const {
  const RunState& run = engine_.State();
  const int factor = config_.settings.Xmoltiply > 1 ? config_.settings.Xmoltiply : 1;
  rcBolla lot;
  // The measured totals in grams: what the exits frame shows in kilograms
  // is rounded to 100 g and would lose weight in the grower's record.
  for (size_t k = 0; k < 12; ++k) lot.TotC[k] = std::to_string(static_cast<long long>(run.Totals.classTotals[k]) * factor);
  lot.Pesato = std::to_string(static_cast<long long>(run.Totals.waste1) * factor);
  lot.NonPesato = std::to_string(static_cast<long long>(run.Totals.waste2) * factor);
  return lot;
}

void cRunControl::Start1Click() { Zero(); }

void cRunControl::Zero() {
  if (!dialogs_.Confirm(kConfirmZero)) return;
  ZeroNow();
}

void cRunControl::ZeroNow(std::function<void(bool)> then) {
  auto zeroed = std::make_shared<bool>(false);
  engine_.Post("Azzeramento", [zeroed](cEngine& e) { *zeroed = e.ZeroTotals(); },
               [this, zeroed, then] {
                 // A lot archived and waiting for this zeroing is over.
                 if (*zeroed && !then && Pending()) FinishArchivedLot();
                 if (then) then(*zeroed);
               });
}

std::optional<PendingZero> cRunControl::Pending() const { return ArchivedPendingZero(pendingZero_, archive_); }

bool cRunControl::FinishArchivedLot() {
  data_ = LotData{};
  declaredWeight_ = "       0";
  engine_.Post(QString(), [](cEngine& e) { e.SetResumedLot(false, 0); });
  // "pv6.tmp" gives the archived lot's totals up before the mark goes: a
  // unit that lost its program never gets them back to be archived again.
  if (haveInWork_) {
    for (auto& total : inWork_.lot.TotC) total = "0";
    inWork_.lot.Pesato = inWork_.lot.NonPesato = "0";
    inWork_.resumedLot = 0;
    // Unwritten, the mark stays: it keeps the archived totals from going
    // back, and the file is tried again at the next reading.
    if (!SaveLotInWork()) return false;
  }
  ForgetPending();
  return true;
}

void cRunControl::ForgetPending() {
  std::string error;
  if (!ClearPendingZero(pendingZero_, error)) log_.Write(error + "\r\n");
}

void cRunControl::SettlePendingZero(std::function<void(bool)> then) {
  PendingZero pending;
  const PendingZeroOutcome outcome = LoadPendingZero(pendingZero_, pending);
  if (outcome == PendingZeroOutcome::None) {
    if (then) then(true);
    return;
  }
  if (outcome == PendingZeroOutcome::Damaged || !archive_.Holds(pending.lot, pending.record)) {
    // No record behind the mark: the end of lot it belonged to never wrote
    // one, and the lot is still the lot in work.
    log_.Write("pv6.fin senza bolla archiviata: annullato\r\n");
    ForgetPending();
    if (then) then(true);
    return;
  }
  auto read = std::make_shared<bool>(false);
  busy_ = true;
  engine_.Post("Totali", [read](cEngine& e) { *read = e.ReadAndShowTotals(); }, [this, read, pending, then] {
    const RunState run = engine_.State();
    if (!*read) {
      busy_ = false;
      if (then) then(false);
      return;
    }
    if (!pending.StillInUnit(run.Totals.classTotals, run.Totals.worked)) {
      // The unit was zeroed after all (the mark outlived it by a moment),
      // or lost its totals with its power: the archived lot is over.
      log_.Write("Bolla " + std::to_string(pending.lot) + ": totali già azzerati\r\n");
      const bool finished = FinishArchivedLot();
      busy_ = false;
      if (then) then(finished);
      return;
    }
    const std::string lot = std::to_string(pending.lot);
    if (!dialogs_.Confirm("La bolla " + lot + " è archiviata ma i totali della centralina (" +
                          Kilograms(run.Totals.worked, config_.settings.Xmoltiply) +
                          ") NON sono stati azzerati. Azzerarli ora?")) {
      dialogs_.Information(std::string(kNotZeroedTail) + ": la bolla " + lot +
                           " resta in centralina e non può essere archiviata di nuovo.");
      busy_ = false;
      if (then) then(false);
      return;
    }
    ZeroNow([this, lot, then](bool zeroed) {
      if (zeroed) {
        zeroed = FinishArchivedLot();
      } else {
        std::string text = kNotZeroedTail;
        text += ": la bolla " + lot + " resta in centralina.";
        dialogs_.Error(text);
      }
      busy_ = false;
      if (then) then(zeroed);
    });
  });
}

void cRunControl::Partita1Click() {
  if (!engine_.State().UnitOn) {
    dialogs_.Error(cEngine::kUnitOff);
    return;
  }
  if (busy_) return;
  // A lot already archived whose totals are still in the unit is never
  // archived again: its zeroing comes first.
  PendingZero pending;
  if (LoadPendingZero(pendingZero_, pending) != PendingZeroOutcome::None) {
    SettlePendingZero([this](bool settled) {
      if (settled) Partita1Click();
    });
    return;
  }
  if (window_.ShowPreviousLot) window_.ShowPreviousLot(QString());
  auto read = std::make_shared<bool>(false);
  busy_ = true;
  engine_.Post("Fine Lavorazione", [read](cEngine& e) { *read = e.ReadAndShowTotals(); }, [this, read] {
    busy_ = false;
    // Without the unit's totals there is nothing true to archive.
    if (!*read) {
      dialogs_.Error(kTotalsNotRead);
      return;
    }
    EndOfLot(config_.machine.StampaBolla == 1, engine_.State().ZeroAfterEnd, {});
  });
}

void cRunControl::EndOfLot(bool print, bool zero, std::function<void()> then) {
  const RunState run = engine_.State();
  if (run.CurrentProgram == 0) {
    engine_.Post(QString(), [](cEngine& e) { e.SetResumedLot(false, 0); });
    if (then) then();
    return;
  }
  rcBolla lot = LotFromRun();
  lot.NProgramma = FixRight(std::to_string(run.CurrentProgram), 2);
  const std::time_t now = std::time(nullptr);
  lot.DataBolla = LotDate(now);
  lot.TimeBolla = LotTime(now);
  lot.TotalePart = "       0";
  lot.Numero = data_.Numero;
  lot.CodProd = data_.Codice;
  lot.NomeProd = data_.Descrizione;
  lot.Note = data_.Note;

  // The next number comes from the archive's size: no need to read it.
  std::string error;
  int count = 0;
  const bool counted = archive_.CountLots(count, error);
  const int number = run.LotResumed && run.ResumedLot > 0 ? run.ResumedLot : count + 1;
  if (config_.machine.Archiviazione == 1) {
    bool archived = counted;
    if (archived && zero) {
      // Said on disk before the record is written: a crash from here to
      // the zeroing never lets the same lot be archived twice.
      PendingZero pending;
      pending.lot = number;
      pending.record = cLotArchive::BuildRecord(lot);
      for (size_t k = 0; k < 12; ++k) pending.classes[k] = run.Totals.classTotals[k];
      pending.grand = run.Totals.worked;
      archived = SavePendingZero(pendingZero_, pending, error);
    }
    archived = archived && archive_.WriteLot(number, lot, error);
    if (!archived) {
      if (zero) ForgetPending();
      // Nothing is lost: the lot stays in the unit, as it was.
      dialogs_.Error(error + "\nLa bolla NON è stata archiviata: resta in centralina e i totali NON sono azzerati.");
      log_.Write("Bolla non archiviata: " + error + "\r\n");
      if (then) then();
      return;
    }
  }
  if (print && window_.PrintLotReport) window_.PrintLotReport(lot, number, "LAVORAZIONE");
  if (!zero) {
    if (then) then();
    return;
  }
  const bool archivedLot = config_.machine.Archiviazione == 1;
  if (!dialogs_.Confirm(kConfirmZero)) {
    if (archivedLot)
      dialogs_.Information(std::string(kNotZeroedTail) + ": la bolla " + std::to_string(number) +
                           " è archiviata e resta in centralina; non può essere archiviata di nuovo.");
    if (then) then();
    return;
  }
  ZeroNow([this, number, archivedLot, then](bool zeroed) {
    if (zeroed) {
      FinishArchivedLot();
    } else if (archivedLot) {
      dialogs_.Error(std::string(kNotZeroedTail) + ": la bolla " + std::to_string(number) +
                     " è archiviata e resta in centralina; sarà chiesto di azzerarla appena la centralina risponde.");
    }
    if (then) then();
  });
}

int cRunControl::ProgramForLot(int program) {
  std::string error;
  const bool listed = programs_.LoadProgramList(error);
  if (!error.empty()) dialogs_.Error(error);
  if (!listed) return 0;
  if (programs_.Count() == 0) {
    dialogs_.Information(kNoProgramsStored);
    return 0;
  }
  if (program >= 1 && program <= programs_.Count()) return program;
  // The lot's program is no longer stored: the operator picks another. A
  // cancel ends the reload (no way out would trap the operator).
  TListaProgrammi& list = picker_();
  const QString caption = list.Caption(), prompt = list.Prompt(), count = list.CountLabel();
  list.SetNames(programs_.Names());
  list.SetCaption(" Caricamento Programma ");
  list.SetPrompt(kMissingProgram);
  list.SetCountLabel("Numero Programmi");
  const int chosen = modal_.Exec(&list) == QDialog::Accepted ? list.Chosen() : 0;
  list.SetCaption(caption);
  list.SetPrompt(prompt);
  list.SetCountLabel(count);
  return chosen;
}

void cRunControl::Riprende1Click() {
  if (config_.machine.Archiviazione != 1) {
    dialogs_.Information(kNoArchiving);
    return;
  }
  if (!engine_.State().UnitOn) {
    dialogs_.Error(cEngine::kUnitOff);
    return;
  }
  if (busy_) return;
  std::string error;
  // A large archive is read on a worker: the window goes on meanwhile (a
  // pending zeroing is not started in between).
  bool listed = false;
  busy_ = true;
  workaside::Run(cLotCommands::kListingBusy, [&] { listed = archive_.LoadLotList(error); });
  busy_ = false;
  if (!listed) {
    dialogs_.Error(error);
    return;
  }
  if (!error.empty()) dialogs_.Error(error);  // a damaged archive, listed as far as it is whole
  TListaProgrammi& list = picker_();
  const QString caption = list.Caption(), prompt = list.Prompt(), count = list.CountLabel();
  list.SetLines(archive_.List());
  list.SetHeading(QString::fromStdString(cLotArchive::ListHeading()));
  list.SetCaption("Lista Bolle");
  list.SetPrompt("selezionare la bolla");
  list.SetCountLabel("Numero bolle");
  const int n = modal_.Exec(&list) == QDialog::Accepted ? list.Chosen() : 0;
  list.SetCaption(caption);
  list.SetPrompt(prompt);
  list.SetCountLabel(count);
  list.SetHeading(QString());
  if (n < 1 || !engine_.State().UnitReady) return;

  log_.Write("Reload bolla da operatore\r\n");
  rcBolla lot;
  if (!archive_.ReadLot(n, lot, error)) {
    dialogs_.Error(error.empty() ? "La bolla " + std::to_string(n) + " non esiste più" : error);
    return;
  }
  const int program = ProgramForLot(static_cast<int>(ParseStrictInteger(lot.NProgramma).value_or(0)));
  if (program < 1) return;
  lot.NProgramma = ZeroFill(program, 2);
  // The unit's totals are read first: what the resumed lot would replace
  // must be known before anything goes down.
  auto read = std::make_shared<bool>(false);
  busy_ = true;
  engine_.Post("Riprende Bolla", [read](cEngine& e) { *read = e.ReadAndShowTotals(); },
               [this, read, n, lot, program] {
                 busy_ = false;
                 if (!*read) {
                   dialogs_.Error("Totali della centralina non letti: la bolla " + std::to_string(n) +
                                  " non è stata ripresa.");
                   return;
                 }
                 ResumeAfterCheck(n, lot, program);
               });
}

void cRunControl::ResumeAfterCheck(int n, const rcBolla& lot, int program) {
  const RunState run = engine_.State();
  // Totals already archived and waiting only for their zeroing may go;
  // any others belong to no archived lot and are asked about.
  const auto pending = Pending();
  const bool archivedAlready = pending && pending->StillInUnit(run.Totals.classTotals, run.Totals.worked);
  if (run.Totals.worked > 0 && !archivedAlready) {
    const std::string weight = Kilograms(run.Totals.worked, config_.settings.Xmoltiply);
    if (!dialogs_.Confirm("La centralina contiene " + weight +
                          " di prodotto non archiviato, che saranno sostituiti dai totali della bolla " +
                          std::to_string(n) + ". Continuare?"))
      return;
    log_.Write("Riprende bolla " + std::to_string(n) + ": sostituiti " + weight + " non archiviati\r\n");
  }
  resumeAsked_ = n;
  engine_.Post("Riprende Bolla", [n, lot, program](cEngine& e) { e.ReloadLot(n, lot, program); });
}

void cRunControl::LotReloaded(int n, const rcBolla& lot) {
  data_ = LotData{lot.Numero, lot.CodProd, lot.NomeProd, lot.Note};
  // Kept on disk at once, before the unit's next reading: a crash from
  // here on brings the lot back as what it is (a resumed lot ends over its
  // own number, never as a new one).
  const long program = ParseStrictInteger(lot.NProgramma).value_or(0);
  if (program >= 1 && program <= 99) {
    inWork_.lot = lot;
    inWork_.program = static_cast<int>(program);
    inWork_.resumedLot = n > 0 ? n : 0;
    haveInWork_ = true;
    SaveLotInWork();
  }
  if (n > 0 && window_.ShowPreviousLot) window_.ShowPreviousLot(PreviousLotText(n));
  // The lot the operator resumed replaced the unit's totals: a zeroing
  // still pending for the lot before is void.
  if (n == resumeAsked_) {
    resumeAsked_ = -1;
    ForgetPending();
  }
}

void cRunControl::ReloadFailed(int n, const std::string& why) {
  if (reloadFailedOpen_) return;
  reloadFailedOpen_ = true;
  dialogs_.Error("La bolla in corso non è stata ricaricata in centralina: " + why +
                 ". Scegliere il programma con cui riprenderla.");
  // The totals of the lot in progress, when "pv6.tmp" has them, go back
  // with the program the operator picks.
  TemporaryLot current;
  std::string damage;
  const bool haveLot = LoadCurrentLot(temporaryLot_, current, damage) == CurrentLotOutcome::Read &&
                       (n < 1 || current.resumedLot == n);
  const int program = ProgramForLot(0);
  reloadFailedOpen_ = false;
  if (program < 1) return;
  if (haveLot) {
    rcBolla lot = current.lot;
    lot.NProgramma = ZeroFill(program, 2);
    engine_.Post("Programma", [lot, program](cEngine& e) { e.ReloadLot(0, lot, program); });
  } else {
    engine_.Post("Programma", [program](cEngine& e) { e.LoadChosenProgram(program); });
  }
}

bool cRunControl::LoadTemporaryLot(std::function<void(const std::string&)> told) {
  TemporaryLot current;
  std::string why;
  const CurrentLotOutcome outcome = LoadCurrentLot(temporaryLot_, current, why);
  if (outcome == CurrentLotOutcome::Damaged) {
    // Kept aside before anything replaces it: a person may still read the
    // lot out of it.
    std::string error;
    const std::string kept = DatedName(temporaryLot_);
    std::string bytes;
    ReadFile(temporaryLot_, bytes);
    // The operator reads the names as they are in the folder.
    const std::string keptName = kept.substr(kept.rfind('/') + 1);
    std::string text =
        "Bolla temporanea " + std::string(datafiles::kTemporaryLot) + " danneggiata (" + why + "): non ricaricata.";
    if (std::rename(temporaryLot_.c_str(), kept.c_str()) == 0)
      text += " Il file è conservato come " + keptName + ".";
    else
      text += " Non è stato possibile conservarne una copia: " + std::string(std::strerror(errno)) + ".";
    log_.Write(text + "\r\n");
    if (told) told(text);
    return true;  // told here, not as a missing file
  }
  if (outcome != CurrentLotOutcome::Read) return false;
  // The grower's data typed before the restart are the lot's again.
  data_ = LotData{current.lot.Numero, current.lot.CodProd, current.lot.NomeProd, current.lot.Note};
  declaredWeight_ = current.lot.TotalePart;
  inWork_ = current;
  haveInWork_ = current.program >= 1 && current.program <= 99;
  const int program = current.program, resumed = current.resumedLot;
  engine_.Post(QString(), [program, resumed](cEngine& e) {
    e.SetTemporaryProgram(program);
    if (resumed > 0) e.SetResumedLot(true, resumed);
  });
  if (resumed > 0 && window_.ShowPreviousLot) window_.ShowPreviousLot(PreviousLotText(resumed));
  return true;
}

bool cRunControl::SaveLotInWork() {
  if (!haveInWork_) return true;
  TemporaryLot current = inWork_;
  current.lot.Numero = data_.Numero;
  current.lot.CodProd = data_.Codice;
  current.lot.NomeProd = data_.Descrizione;
  current.lot.Note = data_.Note;
  current.lot.TotalePart = declaredWeight_;
  std::string error;
  if (SaveCurrentLot(temporaryLot_, current, error)) {
    saveFailedTold_ = false;
    return true;
  }
  // Said once until a write goes through again: not a box every reading.
  if (saveFailedTold_) return false;
  saveFailedTold_ = true;
  log_.Write("pv6.tmp non scritto: " + error + "\r\n");
  dialogs_.Error("La bolla in corso non può essere salvata in " + std::string(datafiles::kTemporaryLot) + ": " + error);
  return false;
}

void cRunControl::StateChanged(const RunState& run) {
  if (run.TotalsReadings != readings_) {
    readings_ = run.TotalsReadings;
    if (LotEstablished(run)) {
      inWork_.lot = LotFromRun();
      inWork_.program = run.CurrentProgram;
      inWork_.resumedLot = run.LotResumed ? run.ResumedLot : 0;
      haveInWork_ = true;
      SaveLotInWork();
    }
  }
  if (run.UnitOn && !unitWasOn_) pendingCheckDue_ = true;
  unitWasOn_ = run.UnitOn;
  // The unit answers again: a zeroing left pending is asked for before
  // anything else, once nothing else is running.
  if (pendingCheckDue_ && run.UnitOn && !run.Line.Downloading() && !busy_ && engine_.Pending() == 0) {
    pendingCheckDue_ = false;
    PendingZero pending;
    if (LoadPendingZero(pendingZero_, pending) != PendingZeroOutcome::None) SettlePendingZero({});
  }
}

void cRunControl::Exit(std::function<void()> then) {
  // The lot in work is kept whether or not the unit answers: with the unit
  // off it is kept as last read.
  auto keepLotInWork = [this, then] {
    SaveLotInWork();
    if (then) then();
  };
  if (!engine_.State().UnitOn) {
    keepLotInWork();
    return;
  }
  auto read = std::make_shared<bool>(false);
  engine_.Post("Fine", [read](cEngine& e) { *read = e.FinalTotals(); }, [this, read, keepLotInWork] {
    const RunState run = engine_.State();
    if (*read && LotEstablished(run)) {
      inWork_.lot = LotFromRun();
      inWork_.program = run.CurrentProgram;
      inWork_.resumedLot = run.LotResumed ? run.ResumedLot : 0;
      haveInWork_ = true;
    }
    // A resumed lot is written over its own record, from figures just read.
    if (*read && run.LotResumed && run.ResumedLot > 0) EndOfLot(false, false, keepLotInWork);
    else keepLotInWork();
  });
}
