// The service tests the window's menus run: "Controllo CE&LLE",
// "&Memorizzato", "&Encoder" and "Co&ntrollo Tazze". Each needs the unit:
// with the unit off the operator is told so and nothing opens. While a
// test's window is open it holds the line's lease: the status is not
// asked and the engine's readings of that test reach the window; when it
// closes, whatever closed it, its stream is stopped and the lease given
// back, so the status is asked again at once.
#pragma once

#include <QWidget>
#include <functional>

#include "CommandRegistry.h"
#include "EngineHost.h"
#include "EventLog.h"
#include "ServiceParts.h"
#include "ModalSeam.h"
#include "OperatorDialogs.h"
#include "pv6arc.h"

class cServiceTests {
 public:
  using Parts = cServiceParts;

  explicit cServiceTests(Parts parts) : p_(std::move(parts)) {}

  void Register(cCommandRegistry& registry);
  void ControlloCELLE1Click();
  void Memorizzato1Click();
  void Encoder1Click();
  void ControlloTazze1Click();
  void Oscilloscopio1Click();

  static constexpr const char* kStoredStopRefused = "Termine Memorizzato non accettato!";
  static constexpr const char* kOscilloscopeWarning =
      "Attenzione! nel quadro che segue è possibile alterare il funzionamento della macchina, si vuole proseguire?";
  static constexpr const char* kLineBusy = "La centralina è impegnata da un altro test: riprovare più tardi.";

 private:
  int Factor() const { return p_.config->settings.Xmoltiply; }
  // Tells why a stream did not start.
  void TellStart(const cEngine::StreamStartOutcome& outcome);
  // One showing of the oscilloscope; after "Aggiorna" the phase is stored
  // and sent, then the next showing opens.
  void ShowOscilloscope();
  Parts p_;
};
