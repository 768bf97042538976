// The installer's commands: "&Calibratrice" (the installation settings,
// behind a warning and the service password) and "&Calibrazione" (the
// weight factors of the lines). Both reach the unit through the engine
// only; the window never waits on the serial line.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommandRegistry.h"
#include "EngineHost.h"
#include "EventLog.h"
#include "InstallRules.h"
#include "ModalSeam.h"
#include "OperatorDialogs.h"
#include "pv6arc.h"

class TInstallazione;
class TCalibrazione_Linee;
class Tpasswd;

class cInstallCommands {
 public:
  struct Parts {
    cEngineHost* engine = nullptr;
    OperatorDialogs* dialogs = nullptr;
    ModalSeam* modal = nullptr;
    cEventLog* log = nullptr;
    cConfiguration* config = nullptr;  // the station's: written by "Salva"
    QWidget* parent = nullptr;
    QString folder;  // the station's folder: the encoder's pictures
    // The installation sheet's lines ("" for a rule) to the printer and
    // its PDF copy, under the job's title.
    std::function<void(const QString& title, const std::vector<std::string>& lines)> print;
    // Where the engine's service readings go: one consumer at a time.
    std::function<void(std::function<void(const ServiceRecordFacts&)>)> readings;
    // The settings changed: whoever shows them takes them again.
    std::function<void()> changed;
    // The clock of the sheet's date line.
    std::function<std::string()> now;
  };

  static constexpr const char* kWarning =
      "Attenzione! le modifiche apportate nel quadro che segue possono alterare il funzionamento della macchina. "
      "Si vuole proseguire?";
  static constexpr const char* kCalibrationQuestion =
      "Verificare che la macchina sia vuota, premere Yes per eseguire la calibrazione.";
  // The installation's port does not open: the program goes on, the unit
  // shown off, and the port is tried again every 5 s.
  static constexpr const char* kPortMissing =
      "Com non disponibile nel computer: la centralina resta spenta finché la porta non si apre "
      "(nuovo tentativo ogni 5 secondi)";
  static constexpr const char* kLineBusy = "La centralina è impegnata da un altro test: riprovare più tardi.";
  static constexpr const char* kPrintTitle = "Stampa Installazione da PV6";

  explicit cInstallCommands(Parts parts);
  ~cInstallCommands();

  void Register(cCommandRegistry& registry);
  void Impostazione1Click();
  void Calibrazione1Click();
  bool AccessGranted() const { return accessGranted_; }

  // The forms, built the first time they are needed.
  TInstallazione* Installazione();
  Tpasswd* Passwd();

  // The lines of the sheet for the form as it stands.
  std::vector<std::string> SheetLines();

 private:
  bool Access();
  // "Salva": refused fields named, else the files written, the
  // configuration loaded and the unit configured on the new link.
  bool Save();
  void Print();

  Parts p_;
  bool accessGranted_ = false;
  int boardAtOpening_ = 0;
  std::unique_ptr<TInstallazione> installazione_;
  std::unique_ptr<Tpasswd> passwd_;
};
