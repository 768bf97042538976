#include "RunControl.h"

#include <ctime>

#include "DateTime.h"
#include "FixedWidth.h"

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
}  // namespace

cRunControl::cRunControl(cEngineHost& engine, const cConfiguration& config, cProgramStore& programs,
                         OperatorDialogs& dialogs, ModalSeam& modal, cEventLog& log,
                         std::function<TListaProgrammi&()> picker, Window window)
    : engine_(engine),
      config_(config),
      programs_(programs),
      dialogs_(dialogs),
      modal_(modal),
      log_(log),
      picker_(std::move(picker)),
      window_(std::move(window)) {}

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
  engine_.Post("Azzeramento", [](cEngine& e) { e.Start1Click(); });
}

void cRunControl::Partita1Click() {
  if (!engine_.State().UnitOn) {
    dialogs_.Error(cEngine::kUnitOff);
    return;
  }
  if (window_.ShowPreviousLot) window_.ShowPreviousLot(QString());
  engine_.Post("Fine Lavorazione", [](cEngine& e) { e.Totali1Click(); },
               [this] { EndOfLot(config_.machine.StampaBolla == 1, engine_.State().ZeroAfterEnd, {}); });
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

  std::string error;
  int number = 0;
  const bool listed = archive_.LoadLotList(error);
  if (!listed) dialogs_.Error(error);
  if (run.LotResumed) number = run.ResumedLot;
  else number = archive_.Count() + 1;
  if (config_.machine.Archiviazione == 1 && listed) {
    if (!archive_.WriteLot(number, lot, error)) dialogs_.Error(error);
  }
  if (print && window_.PrintLotReport) window_.PrintLotReport(lot, number, "LAVORAZIONE");
  if (zero) {
    engine_.Post(QString(), [](cEngine& e) { e.SetResumedLot(false, 0); });
    data_ = LotData{};
    Zero();
  }
  if (then) then();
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
  std::string error;
  if (!archive_.LoadLotList(error)) {
    dialogs_.Error(error);
    return;
  }
  TListaProgrammi& list = picker_();
  const QString caption = list.Caption(), prompt = list.Prompt(), count = list.CountLabel();
  list.SetLines(archive_.List());
  list.SetCaption("Lista Bolle");
  list.SetPrompt("selezionare la bolla");
  list.SetCountLabel("Numero bolle");
  const int n = modal_.Exec(&list) == QDialog::Accepted ? list.Chosen() : 0;
  list.SetCaption(caption);
  list.SetPrompt(prompt);
  list.SetCountLabel(count);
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
  engine_.Post("Riprende Bolla", [n, lot, program](cEngine& e) { e.ReloadLot(n, lot, program); });
}

void cRunControl::LotReloaded(int n, const rcBolla& lot) {
  data_ = LotData{lot.Numero, lot.CodProd, lot.NomeProd, lot.Note};
  if (n > 0 && window_.ShowPreviousLot) window_.ShowPreviousLot(PreviousLotText(n));
}

bool cRunControl::LoadTemporaryLot() {
  TemporaryLot current;
  if (!LoadCurrentLot(kTemporaryLot, current)) return false;
  // The grower's data typed before the restart are the lot's again.
  data_ = LotData{current.lot.Numero, current.lot.CodProd, current.lot.NomeProd, current.lot.Note};
  declaredWeight_ = current.lot.TotalePart;
  const int program = current.program, resumed = current.resumedLot;
  engine_.Post(QString(), [program, resumed](cEngine& e) {
    e.SetTemporaryProgram(program);
    if (resumed > 0) e.SetResumedLot(true, resumed);
  });
  if (resumed > 0 && window_.ShowPreviousLot) window_.ShowPreviousLot(PreviousLotText(resumed));
  return true;
}

void cRunControl::Exit(std::function<void()> then) {
  if (!engine_.State().UnitOn) {
    if (then) then();
    return;
  }
  engine_.Post("Fine", [](cEngine& e) { e.FinalTotals(); }, [this, then] {
    const RunState run = engine_.State();
    auto keepLotInWork = [this, then, resumed = run.LotResumed ? run.ResumedLot : 0] {
      const RunState now = engine_.State();
      if (now.CurrentProgram > 0) {
        TemporaryLot current;
        current.lot = LotFromRun();
        current.lot.Numero = data_.Numero;
        current.lot.CodProd = data_.Codice;
        current.lot.NomeProd = data_.Descrizione;
        current.lot.Note = data_.Note;
        current.lot.TotalePart = declaredWeight_;
        current.resumedLot = resumed;
        current.program = now.CurrentProgram;
        std::string error;
        if (!SaveCurrentLot(kTemporaryLot, current, error)) dialogs_.Error(error);
      }
      if (then) then();
    };
    if (run.LotResumed) EndOfLot(false, false, keepLotInWork);
    else keepLotInWork();
  });
}
