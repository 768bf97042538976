#include "ServiceTests.h"

#include <QPointer>
#include <QTimer>
#include <memory>

#include "CommandReport.h"
#include "Engine.h"
#include "tstcelle.h"
#include "tstencoder.h"
#include "tstmem.h"
#include "tstosc.h"
#include "tsttazv.h"

namespace {

// How long the unit gets between the stop of an empty-cup check and the
// start of the next: 2/1000000 of a day.
constexpr int kEmptyCupRestartMs = 173;

}  // namespace

void cServiceTests::Register(cCommandRegistry& registry) {
  registry.Register("ControlloCELLE1Click", [this] { ControlloCELLE1Click(); });
  registry.Register("Memorizzato1Click", [this] { Memorizzato1Click(); });
  registry.Register("Encoder1Click", [this] { Encoder1Click(); });
  registry.Register("ControlloTazze1Click", [this] { ControlloTazze1Click(); });
  registry.Register("Oscilloscopio1Click", [this] { Oscilloscopio1Click(); });
}

void cServiceTests::TellStart(const cEngine::StreamStartOutcome& outcome) {
  switch (outcome.refused) {
    case cEngine::StreamRefusal::None: ReportCommand(*p_.dialogs, outcome.link); return;
    case cEngine::StreamRefusal::AnotherRunning:
    case cEngine::StreamRefusal::NotHolder: p_.dialogs->Error(kLineBusy); return;
    case cEngine::StreamRefusal::Stopped: p_.dialogs->Error(cEngine::kUnitOff); return;
  }
}

void cServiceTests::ControlloCELLE1Click() {
  if (!p_.UnitAnswers()) return;
  TTestCelle form(p_.parent);
  QPointer<TTestCelle> shown(&form);
  p_.readings([shown](const ServiceRecordFacts& f) {
    if (shown && f.kind == ServiceKind::Cells) shown->ShowReadings(f.cells, f.scaled);
  });
  OperatorDialogs* dialogs = p_.dialogs;
  p_.engine->TakeLine(ServiceKind::Cells, &form, {}, [shown, dialogs](bool taken) {
    if (taken || !shown) return;
    dialogs->Error(kLineBusy);
    shown->reject();
  });
  // A reading that fails is logged once by the engine, which then counts
  // the unit as off; the window says so until the readings come back.
  QTimer watch(&form);
  cEngineHost* engine = p_.engine;
  QObject::connect(&watch, &QTimer::timeout, &form, [&form, engine] { form.SetUnitAnswers(engine->State().UnitOn); });
  watch.start(250);
  form.SetUnitAnswers(true);
  p_.modal->Exec(&form);
  watch.stop();
  p_.readings({});
  p_.engine->GiveBackLine(&form);
}

void cServiceTests::Memorizzato1Click() {
  if (!p_.UnitAnswers()) return;
  // The window is the lease's holder from before it is shown: it lives
  // until the last step of the test let it go.
  auto form = std::make_shared<TTestMem>(p_.parent);
  QObject* holder = form.get();
  p_.engine->TakeLine(ServiceKind::StoredWeights, holder, {}, [this, form](bool taken) {
    if (!taken) {
      p_.dialogs->Error(kLineBusy);
      return;
    }
    auto tares = std::make_shared<std::optional<std::array<int, 4>>>();
    p_.engine->Post(
        "Test Memorizzato", [tares](cEngine& e) { *tares = e.ReadCellTares(); },
        [this, form, tares] {
          if (*tares) form->ShowTares(**tares, Factor());
          p_.engine->StartStream(form.get(), StreamKind::StoredWeights, "",
                                 [this, form](const cEngine::StreamStartOutcome& outcome) {
            if (outcome.Started()) {
              QPointer<TTestMem> shown(form.get());
              p_.readings([shown](const ServiceRecordFacts& f) {
                if (shown && f.kind == ServiceKind::StoredWeights) shown->ShowStored(f.stored, f.scaled);
              });
              p_.modal->Exec(form.get());
              p_.readings({});
            } else {
              TellStart(outcome);
            }
            // The stop follows a failed start too: it finds no test
            // running and says so, as a refused stop does.
            OperatorDialogs* dialogs = p_.dialogs;
            p_.engine->StopStream(form.get(), [dialogs, form](bool stopped) {
              if (stopped) return;
              dialogs->Beep();
              dialogs->Error(kStoredStopRefused);
            });
            p_.engine->GiveBackLine(form.get());
          });
        });
  });
}

void cServiceTests::Encoder1Click() {
  if (!p_.UnitAnswers()) return;
  auto form = std::make_shared<TTestEncoder>(p_.parent);
  p_.engine->TakeLine(ServiceKind::Encoder, form.get(), {}, [this, form](bool taken) {
    if (!taken) {
      p_.dialogs->Error(kLineBusy);
      return;
    }
    p_.engine->StartStream(form.get(), StreamKind::Encoder, "", [this, form](const cEngine::StreamStartOutcome& outcome) {
      if (!outcome.Started()) {
        TellStart(outcome);
        // The escape all the same, in case the unit took the "T" late.
        p_.engine->StopStream(form.get());
        p_.engine->GiveBackLine(form.get());
        return;
      }
      QPointer<TTestEncoder> shown(form.get());
      p_.readings([shown](const ServiceRecordFacts& f) {
        if (shown && f.kind == ServiceKind::Encoder) shown->ShowEncoder(f.encoder);
      });
      p_.modal->Exec(form.get());
      p_.readings({});
      OperatorDialogs* dialogs = p_.dialogs;
      p_.engine->StopStream(form.get(), [dialogs, form](bool stopped) {
        if (!stopped) dialogs->Beep();
      });
      p_.engine->GiveBackLine(form.get());
    });
  });
}

void cServiceTests::ControlloTazze1Click() {
  p_.log->Write("iniz controllo tazze\r\n");
  if (!p_.dialogs->Confirm("Verificare che la macchina sia vuota, premere Yes per eseguire il test.")) return;
  if (!p_.UnitAnswers()) return;
  cEngineHost* engine = p_.engine;
  // The window, once built: the start is handed to it before it exists.
  auto window = std::make_shared<QPointer<TTestTazzeVuote>>();
  // "Inizio": the check running is stopped first, the unit gets a moment,
  // then the new limit goes.
  auto start = [this, engine, window](const std::string& parameter, bool restart, std::function<void(bool)> done) {
    auto send = [this, engine, window, parameter, done] {
      if (!*window) return;
      engine->StartStream(window->data(), StreamKind::EmptyCups, parameter,
                          [this, done](const cEngine::StreamStartOutcome& outcome) {
                            if (!outcome.Started()) TellStart(outcome);
                            done(outcome.Started());
                          });
    };
    if (!restart) {
      send();
      return;
    }
    engine->StopStream(window->data(), [window, send](bool) {
      if (*window) QTimer::singleShot(kEmptyCupRestartMs, window->data(), send);
    });
  };
  TTestTazzeVuote form(Factor(), start, p_.parent);
  *window = &form;
  QPointer<TTestTazzeVuote> shown(&form);
  p_.readings([shown](const ServiceRecordFacts& f) {
    if (shown && f.kind == ServiceKind::EmptyCups) shown->ShowEmptyCup(f.emptyCup);
  });
  OperatorDialogs* dialogs = p_.dialogs;
  engine->TakeLine(ServiceKind::EmptyCups, &form, {}, [shown, dialogs](bool taken) {
    if (!shown) return;
    shown->SetLineReady(taken);
    if (taken) return;
    dialogs->Error(kLineBusy);
    shown->reject();
  });
  p_.modal->Exec(&form);
  form.Stop();
  p_.readings({});
  cEventLog* log = p_.log;
  engine->StopStream(&form, [log](bool) { log->Write("fine controllo tazze\r\n"); });
  engine->GiveBackLine(&form);
}

void cServiceTests::Oscilloscopio1Click() {
  if (!p_.dialogs->Confirm(kOscilloscopeWarning)) return;
  if (!p_.UnitAnswers()) return;
  ShowOscilloscope();
}

void cServiceTests::ShowOscilloscope() {
  const rcConfigMacchina& machine = p_.config->machine;
  TTestOscilloscopio::Setup setup;
  setup.windowStart = machine.Ini;
  setup.windowEnd = machine.Fin;
  setup.phase = machine.FaseZero;
  setup.cups = machine.NumTazze;
  setup.folder = p_.folder;
  cEngineHost* engine = p_.engine;
  // The window's handle for the functions below, set once it exists.
  auto holder = std::make_shared<QPointer<QObject>>();
  auto start = [this, engine, holder](const std::string& trigger, std::function<void(bool)> done) {
    engine->StartStream(holder->data(), StreamKind::Trace, trigger,
                        [this, done](const cEngine::StreamStartOutcome& outcome) {
      if (!outcome.Started()) TellStart(outcome);
      done(outcome.Started());
    });
  };
  auto stop = [engine, holder](std::function<void(bool)> done) { engine->StopStream(holder->data(), done); };
  TTestOscilloscopio form(setup, *p_.dialogs, start, stop, p_.parent);
  *holder = &form;
  QPointer<TTestOscilloscopio> shown(&form);
  p_.readings([shown](const ServiceRecordFacts& f) {
    if (shown && f.kind == ServiceKind::Trace) shown->ShowTrace(f.trace);
  });
  OperatorDialogs* dialogs = p_.dialogs;
  engine->TakeLine(ServiceKind::Trace, &form, {}, [shown, dialogs](bool taken) {
    if (!shown) return;
    if (taken) {
      shown->SetLineReady();
      return;
    }
    dialogs->Error(kLineBusy);
    shown->reject();
  });
  const int result = p_.modal->Exec(&form);
  p_.readings({});
  engine->GiveBackLine(&form);
  if (result != QDialog::Accepted) return;

  // "Aggiorna": the phase tried becomes the unit's; the window opens again
  // once the unit works with it, so that what it shows is the new phase.
  const int phase = form.CurrentPhase();
  std::string error;
  const bool written = p_.changeMachine([phase](rcConfigMacchina& m) { m.FaseZero = phase; }, error,
                                        [this](bool) { ShowOscilloscope(); });
  if (!written) p_.dialogs->Error(error);
}
