// The service commands the window's menus run: "&Test Magneti" and
// "&Controllo" (the exit check). Each needs the unit: with the unit off the
// operator is told so and nothing opens. Every command the windows send
// goes to the unit through the engine, never from the window's thread.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "CommandRegistry.h"
#include "ServiceParts.h"
#include "EngineHost.h"
#include "EventLog.h"
#include "ModalSeam.h"
#include "OperatorDialogs.h"
#include "pv6arc.h"

class TTestMagneti;
class TContrCal;

class cServiceCommands {
 public:
  using Parts = cServiceParts;

  explicit cServiceCommands(Parts parts) : p_(std::move(parts)) {}

  void Register(cCommandRegistry& registry);
  // "&Test Magneti": the warning, then the form; every magnet is switched
  // off when it closes, whatever closed it.
  void TestMagneti1Click();
  static constexpr const char* kMagnetsMayBeOn =
      "La centralina non ha confermato lo spegnimento dei magneti: un'uscita può essere ancora eccitata. "
      "Riprovare?";
  // "&Controllo": the exit check.
  void Controllo1Click();
  // "Ta&bella Tara": the table read with the transfer window up (and the
  // status not asked meanwhile), then listed; a reading that fails closes
  // the transfer window and lists nothing.
  void TabellaTara1Click();

 private:
  // "U000" until the unit confirms it or the operator gives up.
  void SwitchMagnetsOff();
  // The table read through the engine; `done` on the window's thread with
  // the table, or null when it failed (the failure was told).
  void ReadTares(const std::string& argument, int wait, size_t expected, QObject* progressTo,
                 std::function<void(size_t bytes)> progress, std::function<void(const rcTestTaraTazza*)> done);
  Parts p_;
};
