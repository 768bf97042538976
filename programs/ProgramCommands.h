// The four program commands of the "&Programmi" menu (and of the main
// window's pop-up menu and tool bar): "&Nuovo", "&Modifica", "Co&pia" and
// "&Cancella". Each opens the picker and/or the editor through the modal
// seam, works on the store, and puts back the captions it changed.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CommandRegistry.h"
#include "ModalSeam.h"
#include "OperatorDialogs.h"
#include "pv6arc.h"
#include "pv6np.h"
#include "pv6slprg.h"

class cProgramCommands {
 public:
  static constexpr const char* kNuovo = "&Nuovo";
  static constexpr const char* kModifica = "&Modifica";
  static constexpr const char* kCopia = "Co&pia";
  static constexpr const char* kCancella = "&Cancella";
  static constexpr const char* kEditCaption = "Modifica programma N. ";
  static constexpr const char* kCopyCaption = " Copia Programma ";
  static constexpr const char* kDeleteCaption = " Cancella Programma ";
  static constexpr const char* kCurrentNotDeleted =
      "Il programma è quello corrente; non è possibile cancellarlo!";
  // Followed by "N - NAME?".
  static constexpr const char* kConfirmDelete = "Cancellare il programma ";

  // currentProgram: the program loaded in the machine (0 for none).
  // currentProgramChanged: called after "&Modifica" saved that program.
  cProgramCommands(cProgramStore& store, TListaProgrammi& picker, TNewProgram& form, OperatorDialogs& dialogs,
                   ModalSeam& modal, std::function<int()> currentProgram,
                   std::function<void()> currentProgramChanged);

  // Where a program made, changed or deleted is told, one event-log message
  // at a time (who changed what, from the panel); unset, nothing is told.
  std::function<void(const std::string&)> WriteLog;

  // A program's fields as stored, named as the editor shows them, for the
  // event log: the name, then per class its name, exits, package weight,
  // pieces and mode, and the class limits.
  static std::vector<std::pair<std::string, std::string>> ChangeFields(const rcProgramma& p);

  // New program, written as count + 1.
  void Nuovo1Click();
  // Change a program chosen in the picker, written back in its place.
  void Modifica1Click();
  // Change program n in the editor, written back in its place ("&Modifica
  // P/U" of the program in work).
  void EditNumber(int n);
  // Copy a program chosen in the picker, written as count + 1.
  void Copia1Click();
  // Delete a program chosen in the picker, once the operator confirms it;
  // never the one in the machine.
  void Cancella1Click();

  // The four commands of "&Programmi" under their handler names; made tells
  // the commands object once it is needed (the forms are built then).
  static void Register(cCommandRegistry& registry, std::function<cProgramCommands&()> made);

 private:
  // Reloads the list, shows the picker under caption; 0 when nothing chosen.
  int Pick(const QString& caption);
  // Shows the editor; on "Salva" stores it and writes it as number, and
  // tells the event log: against before, or as a new program without one.
  bool EditAndWrite(int number, const rcProgramma* before = nullptr);
  // "Programma N NAME" of the program as stored.
  static std::string Named(int n, const std::string& name);
  // The store's list or program n; what the store reports is shown.
  bool LoadList();
  bool Read(int n);

  cProgramStore& store_;
  TListaProgrammi& picker_;
  TNewProgram& form_;
  OperatorDialogs& dialogs_;
  ModalSeam& modal_;
  std::function<int()> currentProgram_;
  std::function<void()> currentProgramChanged_;
};
