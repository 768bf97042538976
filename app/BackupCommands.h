// The backup commands of the main window, on a USB stick (or the folder
// given with --backup-dir): "&Salva su USB" and "&Ripristina da USB" of
// the installation menu (settings, machine configuration and the two
// program files), "Salva su &USB" and "&Azzeramento Bolle" of the lot
// menu. The copying is in the data layer (Backup.h); here the medium is
// found or picked, the copying runs aside while the window goes on, and
// after a restore the station takes what came back: the settings are read
// again and the unit identified and configured again with them, the
// program list read again.
#pragma once

#include <functional>
#include <string>

#include "CommandRegistry.h"
#include "ModalSeam.h"
#include "OperatorDialogs.h"
#include "RemovableMedia.h"
#include "pv6slprg.h"

class cStation;

class cBackupCommands {
 public:
  static constexpr const char* kAskReset = "Cancellare archivio Bolle? non sarà possibile recuperarlo.";
  static constexpr const char* kResetDone = "Archivio Bolle cancellato!";
  static constexpr const char* kResetRefused = "Cancellazione non possibile, Bolla precedente in corso.";
  static constexpr const char* kNoArchive = "Archivio Bolle non presente: nulla da cancellare.";
  // Followed by the reason.
  static constexpr const char* kResetFailed = "Archivio Bolle non cancellato: ";
  // The picker of several sticks, and of a dated copy to restore.
  static constexpr const char* kStickCaption = " Chiavetta USB ";
  static constexpr const char* kStickPrompt = "Selezionare la chiavetta USB";
  static constexpr const char* kStickCount = "Chiavette USB";
  static constexpr const char* kCopyCaption = " Ripristina da USB ";
  static constexpr const char* kCopyPrompt = "Selezionare la copia da ripristinare";
  static constexpr const char* kCopyCount = "Copie";
  static constexpr const char* kLatestCopy = "Ultimo salvataggio (file principali)";
  // Followed by the date and time of the copy.
  static constexpr const char* kDatedCopy = "Copia del ";
  static constexpr const char* kSavingBusy = "Salvataggio su USB";
  static constexpr const char* kRestoringBusy = "Ripristino da USB";

  // backupDir: the folder of --backup-dir, empty for the USB sticks.
  // settingsRestored: the window follows settings that came back (weight
  // unit, scale factor of its forms).
  cBackupCommands(cStation& station, OperatorDialogs& dialogs, ModalSeam& modal,
                  std::function<TListaProgrammi&()> picker, std::string backupDir,
                  std::function<void()> settingsRestored);

  void SalvasuFloppy1Click();
  void RipristinadaFloppy1Click();
  void SalvaarchiviosuFD1Click();
  void AzzeramentoBolle1Click();

  void Register(cCommandRegistry& registry);

  // Where the media are looked for: media::FindMedia unless a test says.
  void SetMediaFinder(std::function<media::Found()> find) { find_ = std::move(find); }

  // The medium to use: the one there, or the one the operator picks of
  // several; empty when there is none (said) or none was picked.
  std::string ChooseMedium();

 private:
  // A row of the picker under its caption and prompt, its texts put back;
  // 0 when none was chosen.
  int Pick(const char* caption, const char* prompt, const char* countLabel,
           const std::vector<std::string>& rows);

  cStation& station_;
  OperatorDialogs& dialogs_;
  ModalSeam& modal_;
  std::function<TListaProgrammi&()> picker_;
  std::string backupDir_;
  std::function<void()> settingsRestored_;
  std::function<media::Found()> find_;
};
