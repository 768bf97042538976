// Run control, the window's side: the operator's commands that carry a lot
// through the machine ("&Riprende Bolla", "&Azzeramento", "&Fine
// Lavorazione"), the lot in progress kept across a restart in "pv6.tmp",
// and the end of the program. Pickers, questions and the files are handled
// here on the window's thread; whatever talks to the control unit is posted
// to the engine, and the steps that need its answer go on when it comes.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "CommandRegistry.h"
#include "EngineHost.h"
#include "EventLog.h"
#include "ModalSeam.h"
#include "OperatorDialogs.h"
#include "pv6arc.h"
#include "pv6slprg.h"

// The four texts of the lot in work that "Dati Bolla" holds.
struct LotData {
  std::string Numero, Codice, Descrizione, Note;
};

class cRunControl {
 public:
  static constexpr const char* kNoArchiving = "Archiviazione non abilitata, operazione non consentita!";
  static constexpr const char* kConfirmZero = "I totali verranno azzerati, vuoi continuare ?";
  static constexpr const char* kNoProgramsStored = "Archivio Programmi Vuoto, Rilavorazione impossibile.";
  static constexpr const char* kMissingProgram = "Programma dell'archivio INESISTENTE, selezionarne uno dalla lista.";
  static constexpr const char* kTotalsNotRead =
      "Totali non letti: la partita resta aperta. Nulla è stato archiviato, stampato o azzerato.";
  static constexpr const char* kNotZeroedTail = "Totali NON azzerati";

  // What run control needs of the window.
  struct Window {
    // "Lavorazione precedente n: " on the exits frame, or empty.
    std::function<void(const QString&)> ShowPreviousLot;
    // The lot report of a lot just ended: the lot, its registration number
    // and the report's title.
    std::function<void(const rcBolla&, int number, const std::string& title)> PrintLotReport;
  };

  // archive: the station's lot archive, shared with the lot commands and
  // the reports; folder: the station's data folder, absolute, where
  // "pv6.tmp" and "pv6.fin" are, beside the archive.
  cRunControl(cEngineHost& engine, const cConfiguration& config, cProgramStore& programs, OperatorDialogs& dialogs,
              ModalSeam& modal, cEventLog& log, cLotArchive& archive, std::function<TListaProgrammi&()> picker,
              Window window, const std::string& folder);

  // "&Riprende Bolla": an archived lot chosen in the picker goes back into
  // the unit, program and totals.
  void Riprende1Click();
  // "&Azzeramento": the unit's totals to zero after a question.
  void Start1Click();
  // "&Fine Lavorazione": totals read, the lot archived and printed, the
  // totals zeroed for the next lot.
  void Partita1Click();
  // The end of the program ("Fine", or a stop from outside): the totals are
  // read, a resumed lot is ended without print or zeroing, and "pv6.tmp"
  // keeps the lot in work; then `then` runs (the window closes).
  void Exit(std::function<void()> then);
  // Start-up: the lot in progress at the last stop, from "pv6.tmp". False
  // when there is none ("Bolla temporanea non presente!" is the caller's).
  // A damaged file is kept aside under a dated name and the operator is
  // told which and why (through `told`, shown once the window is up).
  bool LoadTemporaryLot(std::function<void(const std::string&)> told = {});

  // Every run state the engine publishes: "pv6.tmp" follows each totals
  // reading of the lot in work, and a lot archived whose zeroing is still
  // pending is dealt with as soon as the unit answers.
  void StateChanged(const RunState& run);
  // The engine gave up putting a lot back by itself: said once, and the
  // operator picks a program for the lot in progress.
  void ReloadFailed(int n, const std::string& why);
  // A lot archived and still to be zeroed ("pv6.fin"), when there is one
  // and its record is in the archive.
  std::optional<PendingZero> Pending() const;

  // The texts of "Dati Bolla", the lot data of the lot in work.
  LotData& Data() { return data_; }
  // The engine reloaded a lot: it becomes the lot in work.
  void LotReloaded(int n, const rcBolla& lot);

  // The four handlers under their names.
  void Register(cCommandRegistry& registry);

 private:
  // The end of the lot with the totals just read.
  void EndOfLot(bool print, bool zero, std::function<void()> then);
  // "pv6.tmp" from the lot in work as last known, with the texts of "Dati";
  // false when it could not be written (said once).
  bool SaveLotInWork();
  // The pending zeroing: the unit's totals are read; when they are still
  // the archived lot's the operator is asked to zero them. then(true) when
  // nothing is pending any more.
  void SettlePendingZero(std::function<void(bool settled)> then);
  // The zeroing asked for; on success the pending mark goes.
  void ZeroNow(std::function<void(bool zeroed)> then = {});
  void ForgetPending();
  // The lot archived is over (its totals zeroed or gone): its data, its
  // resumed state and its totals in "pv6.tmp" go, then its mark.
  // False when "pv6.tmp" could not be written (the mark then stays).
  bool FinishArchivedLot();
  // The resume chosen by the operator, once the unit's totals were read.
  void ResumeAfterCheck(int n, const rcBolla& lot, int program);
  // The lot as the main window holds it now, totals in grams.
  rcBolla LotFromRun() const;
  // A program for a lot whose own is not stored: 0 when none is chosen.
  int ProgramForLot(int program);
  void Zero();

  cEngineHost& engine_;
  const cConfiguration& config_;
  cProgramStore& programs_;
  OperatorDialogs& dialogs_;
  ModalSeam& modal_;
  cEventLog& log_;
  std::function<TListaProgrammi&()> picker_;
  Window window_;
  cLotArchive& archive_;
  const std::string temporaryLot_;  // "pv6.tmp" in the folder
  const std::string pendingZero_;   // "pv6.fin" in the folder
  LotData data_;
  std::string declaredWeight_ = "       0";  // "Tot Partita" of the lot of "pv6.tmp"
  // The lot in work as last known: its program, totals and resumed number,
  // from the last totals reading (or from "pv6.tmp" at start-up).
  TemporaryLot inWork_;
  bool haveInWork_ = false;
  std::uint32_t readings_ = 0;     // TotalsReadings already kept
  bool saveFailedTold_ = false;    // a failing "pv6.tmp" is told once
  bool unitWasOn_ = false;
  bool pendingCheckDue_ = true;    // at start-up and whenever the unit comes back
  bool busy_ = false;              // a question or an end of lot is under way
  bool reloadFailedOpen_ = false;  // the picker after a failed reload is up
  int resumeAsked_ = -1;           // the lot the operator resumes
};
