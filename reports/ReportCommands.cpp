/*
 * Carries out the report commands: each one chooses what to report (a stored program, an archived
 * lot, or the lot in work), gathers its texts and figures into a report input, and hands a drawing
 * function to cReportOutput, either through PrintLot or directly. The shared picker is borrowed
 * through PickerTexts, which saves its captions and puts them back on every way out of the
 * command. Program reads borrow the store's current program and restore it afterwards. costs_
 * lives across calls: TakeCosts fills it, an archived lot empties it, and a sampling report clears
 * three of its texts after printing.
 */
#include "ReportCommands.h"
#include "TotalsText.h"

#include <QDir>

#include "FixedWidth.h"
#include "LotCsv.h"
#include "LotTotals.h"
#include "Numbers.h"
#include "WorkAside.h"

namespace {

// The picker's texts, put back (and its lot boxes hidden) when the
// command is done with it.
class PickerTexts {
 public:
  // The texts are captured here, so the object must be made before any Set call changes the
  // picker.
  explicit PickerTexts(TListaProgrammi& list)
      : list_(list), caption_(list.Caption()), prompt_(list.Prompt()), count_(list.CountLabel()) {}
  // Restoring in the destructor covers every return out of the scope, a cancelled picker included.
  ~PickerTexts() { Restore(); }
  void Restore() {
    // A second call, such as the destructor after an explicit Restore, does nothing.
    if (restored_) return;
    restored_ = true;
    list_.SetCaption(caption_);
    list_.SetPrompt(prompt_);
    list_.SetCountLabel(count_);
    // The heading and the lot boxes are not saved: they are always cleared and hidden, whatever
    // they were before.
    list_.SetHeading(QString());
    list_.Part->setVisible(false);
    list_.Scart->setVisible(false);
  }

 private:
  TListaProgrammi& list_;
  QString caption_, prompt_, count_;
  bool restored_ = false;
};

}  // namespace

// Only state and readTotals are filled; heading, lotData and progress stay empty, and the commands
// test each one before calling it.
cReportCommands::Sources cReportCommands::EngineSources(cEngineHost& engine) {
  Sources s;
  // The lambdas hold a reference to engine, so the host must outlive the returned Sources.
  s.state = [&engine] { return engine.State(); };
  s.readTotals = [&engine](std::function<void()> then) {
    // then is passed as the post's continuation, so it runs only after the reading.
    engine.Post("Stampa", [](cEngine& e) { e.ReadAndShowTotals(); }, std::move(then));
  };
  return s;
}

cReportCommands::cReportCommands(const cConfiguration& config, cProgramStore& programs, OperatorDialogs& dialogs,
                                 ModalSeam& modal, std::function<TListaProgrammi&()> picker, cReportOutput& output,
                                 Sources sources, cLotArchive& lots)
    : config_(config),
      programs_(programs),
      dialogs_(dialogs),
      modal_(modal),
      picker_(std::move(picker)),
      output_(output),
      sources_(std::move(sources)),
      lots_(lots) {}

// made() is called only when a handler fires, so the commands object need not exist at
// registration.
void cReportCommands::Register(cCommandRegistry& registry, std::function<cReportCommands&()> made) {
  registry.Register("Stampa1Click", [made] { made().Stampa1Click(); });
  registry.Register("Stampa2Click", [made] { made().Stampa2Click(); });
  registry.Register("Stampa3Click", [made] { made().Stampa3Click(); });
  registry.Register("EsportaCSV1Click", [made] { made().EsportaCSV1Click(); });
}

bool cReportCommands::PartitaApplies(const rcBolla& lot) { return PartitaInEffect(lot, true); }
// A weighed waste that comes to 0 grams unticks "Scarto".
bool cReportCommands::ScartoApplies(const rcBolla& lot) { return LotGrams(lot.Pesato) != 0; }

LotFigures cReportCommands::FiguresOf(const RunState& run, const cConfiguration& config) {
  // Grams only when the setting is exactly 1; any other value gives kilograms and the "Kg" label.
  const bool grams = config.machine.TotaliGrammi == 1;
  const TotalsDisplay d = TotalsDisplayOf(run.Totals, grams, config.settings.Xmoltiply);
  LotFigures f;
  f.unitLabel = grams ? "gr" : "Kg";
  f.classTotals = d.classTotals;
  f.classShares = d.classShares;
  f.worked = d.worked;
  f.workedShare = d.workedShare;
  f.waste1 = d.waste1;
  f.waste1Share = d.waste1Share;
  f.waste2 = d.waste2;
  f.waste2Share = d.waste2Share;
  f.grand = d.grand;
  return f;
}

ReportProgram cReportCommands::Program(int n) {
  std::string error;
  const bool listed = programs_.LoadProgramList(error);
  if (!error.empty()) dialogs_.Error(error);
  // The list is reloaded on each call. A load error is shown even when the list still loads, and n
  // outside 1..Count (for example 0, or Count+1) gives blank texts.
  if (!listed || n < 1 || n > programs_.Count()) return {};
  // The store's current program belongs to the program editor: read
  // through it and leave it as it was.
  const rcProgramma kept = programs_.current;
  ReportProgram texts;
  if (programs_.ReadProgram(n, error)) texts = report::ReportProgramOf(programs_.current, config_.settings.Xmoltiply);
  if (!error.empty()) dialogs_.Error(error);
  // Restored even when ReadProgram fails, so the editor never sees a half-read program.
  programs_.current = kept;
  return texts;
}

// Returns 0 when no program is stored, the picker is cancelled, or the choice is out of range.
int cReportCommands::ProgramForLot() {
  if (programs_.Count() == 0) {
    dialogs_.Information(kNoProgramsStored);
    return 0;
  }
  TListaProgrammi& list = picker_();
  // Made before the Set calls below, so the texts it saves are the picker's own.
  PickerTexts texts(list);
  list.SetNames(programs_.Names());
  list.SetCaption(" Caricamento Programma ");
  list.SetPrompt(kMissingProgram);
  list.SetCountLabel("Numero Programmi");
  // A cancel prints the lot without a program rather than trapping the
  // operator in the picker.
  if (modal_.Exec(&list) != QDialog::Accepted) return 0;
  const int chosen = list.Chosen();
  return chosen >= 1 && chosen <= programs_.Count() ? chosen : 0;
}

void cReportCommands::TakeCosts(const RunState& run) {
  // A cost of 0 or less leaves costs_ untouched, so texts from an earlier report can remain.
  if (run.Totals.LirePerKg <= 0) return;
  costs_.caption = "Costo al Kg. ";
  // Lire are printed 6 wide with no decimals, euro 10 wide with 3 decimals.
  costs_.lire = "L. " + FormatFixed(run.Totals.LirePerKg, 6, 0);
  costs_.euro = "€. " + FormatFixed(run.Totals.EuroPerKg, 10, 3);
  costs_.production = ProductionText(run.Totals);
}

ReportInput cReportCommands::Common(const rcBolla& lot) const {
  ReportInput in;
  if (sources_.heading) in.heading = sources_.heading();
  in.numero = lot.Numero;
  in.codProd = lot.CodProd;
  in.nomeProd = lot.NomeProd;
  in.note = lot.Note;
  in.programNumber = lot.NProgramma;
  in.stpGrammi = config_.machine.StpGrammi == 1;
  in.totaliGrammi = config_.machine.TotaliGrammi == 1;
  return in;
}

void cReportCommands::PrintLot(const ReportInput& in, const QString& kind, int number) {
  // Recorded before printing, so a report whose print dialog is cancelled is still the last one.
  lastLot_ = in;
  cReportOutput::Job job;
  job.kind = kind;
  job.number = number;
  job.docName = QString::fromLatin1(kLotJob);
  auto progress = sources_.progress;
  // The lambda copies in and progress, so the draw function does not depend on the caller's
  // objects.
  job.draw = [in, progress](QPainter& painter) {
    report::DrawLotReport(painter, in, [&](int stage) {
      if (progress) progress(report::ProgressText(stage));
    });
  };
  lastOutcome_ = output_.Print(job);
  // The page is done (or was not printed): the progress goes.
  if (progress) progress({});
}

// ------------------------------------------------------------ commands

void cReportCommands::Stampa1Click() {
  std::string error;
  const bool listed = programs_.LoadProgramList(error);
  if (!error.empty()) dialogs_.Error(error);
  if (!listed) return;
  TListaProgrammi& list = picker_();
  int n = 0;
  {
    PickerTexts texts(list);
    list.SetNames(programs_.Names());
    list.SetCaption(kProgramCaption);
    if (modal_.Exec(&list) != QDialog::Accepted) return;
    n = list.Chosen();
  }
  // A choice outside the stored range, such as 0, prints nothing.
  if (n < 1 || n > programs_.Count()) return;

  ProgramReportInput in;
  if (sources_.heading) in.heading = sources_.heading();
  in.number = n;
  in.program = Program(n);
  // Read once, so the date and the time come from the same instant.
  const QDateTime now = Now();
  in.date = now.toString(QStringLiteral("dd/MM/yyyy")).toStdString();
  in.time = now.toString(QStringLiteral("HH:mm:ss")).toStdString();
  cReportOutput::Job job;
  job.kind = QStringLiteral("programma");
  job.number = n;
  job.docName = QString::fromLatin1(kProgramJob);
  job.draw = [in](QPainter& painter) { report::DrawProgramReport(painter, in); };
  lastOutcome_ = output_.Print(job);
}

void cReportCommands::Stampa2Click() {
  std::string error;
  // A failed program list does not stop the lot report: it only skips the program lookup below.
  const bool programsListed = programs_.LoadProgramList(error);
  if (!error.empty()) dialogs_.Error(error);
  // Cleared so that the archive's message is not mixed with the program list's.
  error.clear();
  cLotArchive& archive = lots_;
  bool listed = false;
  // Runs on a worker with the busy text; listed and error are written through the references.
  workaside::Run(kListingBusy, [&] { listed = archive.LoadLotList(error); });
  if (!listed) {
    dialogs_.Error(error);
    return;
  }
  if (!error.empty()) dialogs_.Error(error);  // a damaged archive, listed as far as it is whole
  TListaProgrammi& list = picker_();
  int k = 0;
  bool partita = false, scarto = false;
  {
    PickerTexts texts(list);
    list.SetLines(archive.List());  // each line begins with the lot's number
    list.SetHeading(QString::fromStdString(cLotArchive::ListHeading()));
    list.SetCaption(kLotCaption);
    list.SetPrompt("selezionare la bolla");
    list.SetCountLabel("Numero Bolle");
    list.Part->setChecked(true);
    list.Scart->setChecked(true);
    list.Part->setVisible(true);
    list.Scart->setVisible(true);
    // The boxes are read even after a cancel; k is then 0 and nothing prints.
    const bool chosen = modal_.Exec(&list) == QDialog::Accepted;
    k = chosen ? list.Chosen() : 0;
    partita = list.Part->isChecked();
    scarto = list.Scart->isChecked();
  }
  if (k < 1 || k > archive.Count()) return;

  rcBolla lot;
  if (!archive.ReadLot(k, lot, error)) {
    // A failure with no message means the lot listed is gone from the archive.
    dialogs_.Error(error.empty() ? "La bolla " + std::to_string(k) + " non esiste più" : error);
    return;
  }
  ReportInput in = Common(lot);
  // The lot's program; one chosen again when it is no longer stored.
  const auto number = ParseStrictInteger(lot.NProgramma);
  if (number && programsListed) {
    int program = static_cast<int>(*number);
    if (program > programs_.Count() || program < 1) {
      program = ProgramForLot();
      if (program > 0) in.programNumber = ZeroFill(program, 2);
    }
    if (program > 0) in.program = Program(program);
  }
  in.title = "LAVORAZIONE";
  in.registration = k;
  in.date = report::LotDateText(lot.DataBolla);
  in.time = report::LotTimeText(lot.TimeBolla);
  // A ticked option whose value is 0 is unticked again, as in the lot editor.
  partita = partita && PartitaApplies(lot);
  scarto = scarto && ScartoApplies(lot);
  const bool grams = config_.machine.TotaliGrammi == 1;
  std::optional<LotFigures> figures;
  // The recalculation runs only when a box stays ticked and a function is set; no value falls back
  // to the plain figures.
  if ((partita || scarto) && recalculation_) figures = recalculation_(lot, partita, scarto, grams);
  in.figures = figures ? *figures : report::PlainLotFigures(lot, grams);
  // An archived lot has no cost section.
  costs_ = CostTexts{};
  in.costs = costs_;
  PrintLot(in, QStringLiteral("bolla"), k);
}

void cReportCommands::Stampa3Click() {
  if (!sources_.readTotals) return;
  // Taken before the reading, so a reading time earlier than this shows that the totals predate
  // the command.
  const QDateTime asked = Now();
  // The callback captures this, so the object must outlive the reading.
  sources_.readTotals([this, asked] {
    const RunState run = sources_.state ? sources_.state() : RunState{};
    TakeCosts(run);
    rcBolla lot = sources_.lotData ? sources_.lotData() : rcBolla{};
    const int current = run.CurrentProgram;
    // A program outside 1..99 is recorded as "0" (right-aligned to width 2) and prints no program
    // texts.
    const bool inWork = current >= 1 && current <= 99;
    lot.NProgramma = FixRight(std::to_string(inWork ? current : 0), 2);
    ReportInput in = Common(lot);
    if (inWork) in.program = Program(current);
    in.title = "CAMPIONATURA";
    in.registration = 0;
    // The page is dated when its totals were read. A reading that did not
    // answer (the unit off) leaves the figures last read: their time is
    // printed, and a warning says they are not of this moment.
    const QDateTime readAt =
        run.Totals.ReadAt > 0 ? QDateTime::fromSecsSinceEpoch(run.Totals.ReadAt) : QDateTime();
    // ReadAt 0 is invalid, so the page takes the command's own time and the never-read notice; a
    // reading a few seconds older than the command gets the not-updated warning with that
    // reading's time.
    const QDateTime dated = readAt.isValid() ? readAt : asked;
    in.date = dated.toString(QStringLiteral("dd/MM/yyyy")).toStdString();
    in.time = dated.toString(QStringLiteral("HH:mm:ss")).toStdString();
    if (!readAt.isValid())
      in.notice = kTotalsNeverRead;
    else if (readAt.toSecsSinceEpoch() < asked.toSecsSinceEpoch())
      in.notice = "ATTENZIONE: totali letti il " + in.date + " alle " + in.time + ", non aggiornati";
    in.figures = FiguresOf(run, config_);
    in.costs = costs_;
    // The number the lot in work will be archived under.
    int number = run.LotResumed ? run.ResumedLot : 0;
    if (number == 0) {
      // From the archive's size alone: its lines are not needed here.
      std::string error;
      int count = 0;
      if (lots_.CountLots(count, error)) number = count + 1;
    }
    PrintLot(in, QStringLiteral("campionatura"), number);
    // The production text is kept; the other three are cleared for the next report.
    costs_.caption.clear();
    costs_.lire.clear();
    costs_.euro.clear();
  });
}

void cReportCommands::PrintEndOfLot(const rcBolla& lot, int number, const std::string& title) {
  const RunState run = sources_.state ? sources_.state() : RunState{};
  TakeCosts(run);
  ReportInput in = Common(lot);
  // A program field that is not an integer prints no program; one not stored prints blank texts.
  const auto program = ParseStrictInteger(lot.NProgramma);
  if (program) in.program = Program(static_cast<int>(*program));
  in.title = title;
  in.registration = number;
  in.date = report::LotDateText(lot.DataBolla);
  in.time = report::LotTimeText(lot.TimeBolla);
  in.figures = FiguresOf(run, config_);
  in.costs = costs_;
  PrintLot(in, QStringLiteral("bolla"), number);
}

void cReportCommands::EsportaCSV1Click() {
  const QString dir = output_.ExportDir();
  // Only the copies folder is made; with a PDF folder set, a missing one is left to NewFile to
  // report.
  if (output_.PdfDir().isEmpty() && !QDir().mkpath(dir)) {
    dialogs_.Error("Impossibile creare la cartella dei rapporti " + dir.toStdString());
    return;
  }
  QString why;
  const QString path =
      cReportOutput::NewFile(dir, QStringLiteral("bolle-") + output_.Now().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                             QStringLiteral("csv"), why);
  if (path.isEmpty()) {
    dialogs_.Error(why.toStdString());
    return;
  }
  int rows = 0;
  std::string error;
  bool exported = false;
  const std::string archive = lots_.Path(), csv = path.toStdString();
  workaside::Run(kExportingBusy, [&] { exported = lotcsv::Export(archive, csv, rows, error); });
  if (!exported) {
    // Removes the empty file that NewFile reserved, so a failed export leaves nothing behind.
    QFile::remove(path);
    dialogs_.Error("Esportazione non riuscita: " + error);
    return;
  }
  // One row reads "(1 bolla)", three read "(3 bolle)".
  dialogs_.Information(kExported + QDir::toNativeSeparators(path).toStdString() + " (" + std::to_string(rows) +
                       (rows == 1 ? " bolla)" : " bolle)"));
}
