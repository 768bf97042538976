// The report commands: "&Stampa" of "&Programmi" (the program report),
// of "&Bolle" (an archived lot's report), of "&Lavorazione" (the sampling
// report of the lot in work), "&Esporta CSV" of "&Bolle" (the whole lot
// archive for a spreadsheet), and the lot report printed at the end of a
// lot. Pickers go through the modal seam, messages through the dialogs,
// the unit's totals through the engine; the pages go to cReportOutput.
//
// The cost texts of the lot report are kept here between reports: the end
// of a lot and a sampling report set them when a cost per kilogram is
// known; a sampling report empties all but the production text
// afterwards; an archived lot is printed with all four emptied first.
#pragma once

#include <QDateTime>
#include <functional>
#include <optional>
#include <string>

#include "CommandRegistry.h"
#include "EngineHost.h"
#include "ModalSeam.h"
#include "OperatorDialogs.h"
#include "ReportOutput.h"
#include "ReportPage.h"
#include "RunState.h"
#include "pv6arc.h"
#include "pv6slprg.h"

class cReportCommands {
 public:
  static constexpr const char* kLotJob = "stampa da Pv6";
  static constexpr const char* kProgramJob = "Stampa Prog. da PV6";
  static constexpr const char* kLotCaption = " Stampa Bolla ";
  static constexpr const char* kProgramCaption = " Stampa Programma ";
  static constexpr const char* kNoProgramsStored = "Archivio Programmi Vuoto, Rilavorazione impossibile.";
  static constexpr const char* kMissingProgram = "Programma dell'archivio INESISTENTE, selezionarne uno dalla lista.";
  // Under the title of a sampling report whose totals the unit never gave.
  static constexpr const char* kTotalsNeverRead = "ATTENZIONE: totali non letti dalla centralina";
  // Followed by the path of the CSV file.
  static constexpr const char* kExported = "Archivio bolle esportato in ";
  // The status bar's busy texts while the archive is listed or exported,
  // on a worker (the window goes on).
  static constexpr const char* kListingBusy = "Lettura archivio bolle";
  static constexpr const char* kExportingBusy = "Esportazione archivio bolle";

  // What the commands take from the window and the engine.
  struct Sources {
    // The run state as of now (totals, program in work, cost measurement).
    std::function<RunState()> state;
    // Reads the unit's totals ("&Totali"), then runs `then` on this thread.
    std::function<void(std::function<void()> then)> readTotals;
    // The company heading of the reports.
    std::function<CompanyHeading()> heading;
    // The lot data of the lot in work ("Dati Bolla"): Numero, CodProd,
    // NomeProd and Note.
    std::function<rcBolla()> lotData;
    // Panel 2 of the status bar, for the progress of a lot report; an
    // empty text when the report is done, for the panel to show again what
    // it showed before.
    std::function<void(const std::string&)> progress;
  };
  // The run state and the totals reading of the engine.
  static Sources EngineSources(cEngineHost& engine);

  // The figures of an archived lot printed with "Partita" and/or "Scarto"
  // in effect, as the lot editor shows them; no value (or no function)
  // prints the plain figures.
  using Recalculation =
      std::function<std::optional<LotFigures>(const rcBolla& lot, bool partita, bool scarto, bool grams)>;

  // lots: the station's lot archive, the one its other commands use.
  cReportCommands(const cConfiguration& config, cProgramStore& programs, OperatorDialogs& dialogs, ModalSeam& modal,
                  std::function<TListaProgrammi&()> picker, cReportOutput& output, Sources sources,
                  cLotArchive& lots);

  // "&Stampa" of "&Programmi": a program chosen in the picker, its report.
  void Stampa1Click();
  // "&Stampa" of "&Bolle": an archived lot chosen in the picker with its
  // "Partita" and "Scarto" boxes, its report with no cost section.
  void Stampa2Click();
  // "&Stampa" of "&Lavorazione": the totals read now, the sampling report
  // of the lot in work dated when its totals were read (with a warning
  // when that reading is older than the command); nothing archived, the
  // totals stay.
  void Stampa3Click();
  // "&Esporta CSV" of "&Bolle": the whole archive into a CSV file.
  void EsportaCSV1Click();

  // The report of a lot just ended, with the totals just read (the run
  // state's) and its registration number.
  void PrintEndOfLot(const rcBolla& lot, int number, const std::string& title);

  void SetRecalculation(Recalculation recalculation) { recalculation_ = std::move(recalculation); }
  const CostTexts& Costs() const { return costs_; }
  // The clock of the sampling report's date and time.
  std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
  // The last report handed to the output, for the checks of tests.
  const std::optional<ReportInput>& LastLotReport() const { return lastLot_; }
  const cReportOutput::Outcome& LastOutcome() const { return lastOutcome_; }

  // The four commands under their handler names; made gives the object
  // once it is needed.
  static void Register(cCommandRegistry& registry, std::function<cReportCommands&()> made);

  // The figures of the exits frame: the run state's totals in the unit of
  // the settings.
  static LotFigures FiguresOf(const RunState& run, const cConfiguration& config);
  // Whether "Partita" and "Scarto" stay ticked for a lot, by the lot
  // editor's rule: "Partita" needs a declared weight that is a whole
  // number other than 0, "Scarto" a weighed waste that is one.
  static bool PartitaApplies(const rcBolla& lot);
  static bool ScartoApplies(const rcBolla& lot);

 private:
  // The program texts of program n; blank when it is not stored.
  ReportProgram Program(int n);
  // A program for a lot whose own is no longer stored; 0 when none.
  int ProgramForLot();
  // The cost texts as the end of a lot sets them, when a cost is known.
  void TakeCosts(const RunState& run);
  void PrintLot(const ReportInput& in, const QString& kind, int number);
  ReportInput Common(const rcBolla& lot) const;

  const cConfiguration& config_;
  cProgramStore& programs_;
  OperatorDialogs& dialogs_;
  ModalSeam& modal_;
  std::function<TListaProgrammi&()> picker_;
  cReportOutput& output_;
  Sources sources_;
  cLotArchive& lots_;
  Recalculation recalculation_;
  CostTexts costs_;
  std::optional<ReportInput> lastLot_;
  cReportOutput::Outcome lastOutcome_;
};
