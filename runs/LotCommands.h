// The lot commands of the "&Bolle" menu (and of the main window's pop-up
// menu): "&Nuova", "&Modifica" and "&Cancella". Each opens the picker
// and/or the lot editor through the modal seam, works on the lot archive,
// and puts back the picker's texts it changed. "&Stampa" is not here.
// Listing the archive and deleting a lot run on a worker while the window
// goes on (workaside::Run).
#pragma once

#include <functional>
#include <string>

#include "CommandRegistry.h"
#include "ModalSeam.h"
#include "OperatorDialogs.h"
#include "pv6arc.h"
#include "pv6nb.h"
#include "pv6slprg.h"

class cLotCommands {
 public:
  static constexpr const char* kNewCaption = "Nuova Bolla N:";
  static constexpr const char* kEditCaption = "Modifica Bolla N:";
  static constexpr const char* kListCaption = "Lista Bolle";
  static constexpr const char* kDeleteCaption = " Cancella Bolla ";
  static constexpr const char* kPrompt = "selezionare la bolla";
  static constexpr const char* kEditCountLabel = "Numero bolle";
  static constexpr const char* kDeleteCountLabel = "Numero Bolle";
  // Followed by the number, the date and the grower, and "?".
  static constexpr const char* kConfirmDelete = "Cancellare la bolla ";
  // The status bar's busy texts while the archive is listed or a lot
  // deleted, on a worker (the window goes on).
  static constexpr const char* kListingBusy = "Lettura archivio bolle";
  static constexpr const char* kDeletingBusy = "Cancellazione bolla";

  // totalsInGrams: the totals unit of the settings now (TotaliGrammi 1).
  cLotCommands(cLotArchive& lots, cProgramStore& programs, TListaProgrammi& picker, TNewBolla& form,
               OperatorDialogs& dialogs, ModalSeam& modal, std::function<bool()> totalsInGrams);

  // Where a lot edited or deleted is told, one event-log message at a
  // time (who changed what); unset, nothing is told.
  std::function<void(const std::string&)> WriteLog;

  // A new lot typed by hand, written as count + 1.
  void Nuova1Click();
  // A lot chosen in the picker, shown with both recalculations ticked where
  // they apply, written back in its place.
  void Modifica2Click();
  // A lot chosen in the picker, deleted once the operator confirms it.
  void Cancella2Click();

  // The three commands under their handler names; made gives the commands
  // object once it is needed (the forms are built then).
  static void Register(cCommandRegistry& registry, std::function<cLotCommands&()> made);

  // The confirmation asked before lot n is deleted.
  static std::string DeleteQuestion(int n, const rcBolla& lot);

 private:
  bool LoadLots();
  bool LoadPrograms();
  // The lot list in the picker under caption and count label; the lot
  // chosen, 0 for none. The picker's texts and size are put back.
  int PickLot(const QString& caption, const QString& countLabel);
  // Shows the editor; on "Salva" writes it as lot number.
  // before: the lot as it was, for the event log (none for a new lot).
  void EditAndWrite(int number, const rcBolla* before = nullptr);

  cLotArchive& lots_;
  cProgramStore& programs_;
  TListaProgrammi& picker_;
  TNewBolla& form_;
  OperatorDialogs& dialogs_;
  ModalSeam& modal_;
  std::function<bool()> totalsInGrams_;
};
