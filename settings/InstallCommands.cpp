/*
 * Carries out the installer's two commands over the parts passed in: engine host, dialogs, modal
 * runner, log and configuration. Impostazione1Click guards the installation form behind a warning
 * and the password, asked once for the life of the object. The form's Save checks its texts,
 * writes both files with an in-memory rollback, reloads them, logs the changes and posts the new
 * configuration to the engine. Calibrazione1Click runs a calibration form that holds the engine's
 * service line while it is shown and receives its readings. When that form is accepted, the kept
 * factors are written and posted to the unit. The installation and password forms are built on
 * first use and owned here.
 */
#include "InstallCommands.h"

#include <QDateTime>
#include <QPointer>
#include <algorithm>

#include "ChangeLog.h"
#include "CommandReport.h"
#include "pv6calib.h"
#include "pv6inst.h"
#include "pv6passwd.h"

namespace {

// Refusals as one box: each field and why, one a line.
std::string RefusalText(const std::string& head, const std::vector<install::Refusal>& refused) {
  std::string text = head;
  for (const install::Refusal& r : refused) text += "\n" + r.text;
  return text;
}

}  // namespace

cInstallCommands::cInstallCommands(Parts parts) : p_(std::move(parts)) {
  // A default clock is set only when none was given, so SheetLines can always call p_.now.
  if (!p_.now) p_.now = [] { return QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss").toStdString(); };
}

cInstallCommands::~cInstallCommands() = default;

void cInstallCommands::Register(cCommandRegistry& registry) {
  // The registered lambdas capture this, so the registry must not run them after this object is
  // destroyed.
  registry.Register("Impostazione1Click", [this] { Impostazione1Click(); });
  registry.Register("Calibrazione1Click", [this] { Calibrazione1Click(); });
}

TInstallazione* cInstallCommands::Installazione() {
  // Built once with its save and print handlers; later calls return the same form.
  if (!installazione_) {
    installazione_ = std::make_unique<TInstallazione>(p_.parent);
    installazione_->OnSave = [this] { return Save(); };
    installazione_->OnPrint = [this] { Print(); };
  }
  return installazione_.get();
}

Tpasswd* cInstallCommands::Passwd() {
  if (!passwd_) passwd_ = std::make_unique<Tpasswd>(p_.parent);
  return passwd_.get();
}

// ------------------------------------------------------------ installation

bool cInstallCommands::Access() {
  // Once granted, neither the warning nor the password is asked again by this object.
  if (accessGranted_) return true;
  if (!p_.dialogs->Confirm(kWarning)) return false;
  Tpasswd* form = Passwd();
  // Cleared so a password typed at an earlier opening is not submitted again.
  form->Clear();
  if (p_.modal->Exec(form) != QDialog::Accepted) return false;
  // Exactly as configured, capitals and blanks included; a wrong one says
  // nothing.
  if (form->Typed().toStdString() != p_.config->settings.Installazione) return false;
  accessGranted_ = true;
  return true;
}

void cInstallCommands::Impostazione1Click() {
  if (!Access()) return;
  TInstallazione* form = Installazione();
  // The board type is kept from the opening because SheetLines prints the sheet for the board the
  // form was filled with.
  boardAtOpening_ = p_.engine->State().BoardType;
  form->Fill(install::TextsOf(*p_.config, boardAtOpening_), boardAtOpening_, p_.folder);
  p_.modal->Exec(form);
}

bool cInstallCommands::Save() {
  cConfiguration& config = *p_.config;
  const install::Taken taken = install::TakeTexts(Installazione()->Texts(), config.machine, config.settings);
  // Mark runs on every save, with the refused list even when it is empty.
  Installazione()->Mark(taken.refused);
  if (!taken.Ok()) {
    p_.dialogs->Error(RefusalText("Installazione non salvata:", taken.refused));
    return false;
  }
  // The old values are restored in memory if either write fails; with the short-circuit, the
  // settings are not written when the machine file fails.
  const rcConfigMacchina machineWas = config.machine;
  const Pv6Settings settingsWas = config.settings;
  config.machine = taken.machine;
  config.settings = taken.settings;
  std::string error;
  if (!config.WriteMachineConfiguration(error) || !config.WriteSettings(error)) {
    config.machine = machineWas;
    config.settings = settingsWas;
    p_.dialogs->Error("Installazione non salvata: " + error);
    return false;
  }
  // What the files now hold is what the program works with.
  for (const std::string& problem : config.LoadConfiguration()) p_.dialogs->Error(problem);
  if (p_.log)
    for (const std::string& message : ConfigurationChangeMessages(settingsWas, machineWas, config.settings,
                                                                   config.machine, changesource::Panel()))
      p_.log->Write(message);
  if (p_.changed) p_.changed();

  // The unit configured at once when it answers, else at its next answer;
  // a new port first gets a new link, and one that does not open leaves
  // the tick going with the unit off until the port comes.
  auto opened = std::make_shared<bool>(true);
  OperatorDialogs* dialogs = p_.dialogs;
  p_.engine->Post(
      "Installazione",
      [copy = config, opened](cEngine& e) {
        const bool newPort = copy.machine.ComCentralina != e.Config().machine.ComCentralina;
        const bool portDown = e.Link() && e.Link()->PortProblem().Any();
        // A relink happens when the port changed or the current link reports a port problem;
        // Reconfigure runs in either case.
        if (newPort || portDown) *opened = e.Relink(copy);
        e.Reconfigure(copy, true);
      },
      [opened, dialogs] {
        if (!*opened) dialogs->Error(kPortMissing);
      });
  return true;
}

std::vector<std::string> cInstallCommands::SheetLines() {
  // Uses the form's current texts, so a sheet printed before saving shows values that are not yet
  // stored.
  return install::SheetLines(Installazione()->Texts(), boardAtOpening_, p_.now());
}

void cInstallCommands::Print() {
  if (p_.print) p_.print(kPrintTitle, SheetLines());
}

// ------------------------------------------------------------ calibration

void cInstallCommands::Calibrazione1Click() {
  // The machine-empty question and the unit-on check both come before anything is logged or built.
  if (!p_.dialogs->Confirm(kCalibrationQuestion)) return;
  if (!p_.engine->State().UnitOn) {
    p_.dialogs->Error(cEngine::kUnitOff);
    return;
  }
  p_.log->Write("iniz calibrazione\r\n");
  cConfiguration& config = *p_.config;
  const int factor = config.settings.Xmoltiply;
  TCalibrazione_Linee form(factor, p_.parent);
  form.Load(config.machine.Kappa);
  // The form lives on this stack; the QPointer lets callbacks that outlive Exec see that it is
  // gone.
  QPointer<TCalibrazione_Linee> shown(&form);
  cEngineHost* engine = p_.engine;
  OperatorDialogs* dialogs = p_.dialogs;

  // "Inizia": the stream started for the form; "Fine": stopped.
  form.OnStart = [engine, dialogs, shown](const std::string& parameter, std::function<void(bool)> done) {
    if (!shown) return;
    engine->StartStream(shown.data(), StreamKind::Calibration, parameter,
                        [dialogs, done](const cEngine::StreamStartOutcome& outcome) {
                          switch (outcome.refused) {
                            case cEngine::StreamRefusal::None: ReportCommand(*dialogs, outcome.link); break;
                            case cEngine::StreamRefusal::Stopped: dialogs->Error(cEngine::kUnitOff); break;
                            default: dialogs->Error(kLineBusy); break;
                          }
                          done(outcome.Started());
                        });
  };
  form.OnStop = [engine, shown] {
    if (shown) engine->StopStream(shown.data());
  };
  // "Salva": the factors taken, each refused one named.
  std::array<int, 4> saved = config.machine.Kappa;
  form.OnSave = [&form, &saved, &config, dialogs] {
    const install::FactorsTaken taken = install::TakeFactors(form.FactorTexts(), config.machine.Kappa);
    // Each of the four fields turns red when a refusal names "Kappa1".."Kappa4" for it, and loses
    // the colour otherwise.
    for (size_t k = 0; k < 4; ++k) {
      const bool bad = std::any_of(taken.refused.begin(), taken.refused.end(), [k](const install::Refusal& r) {
        return r.field == "Kappa" + std::to_string(k + 1);
      });
      form.Kappa[k]->setStyleSheet(bad ? "background: #ffb0b0;" : QString());
    }
    if (!taken.refused.empty()) {
      dialogs->Error(RefusalText("Calibrazione non salvata:", taken.refused));
      return false;
    }
    // Only a full valid set replaces saved; the configuration itself changes only if the form is
    // accepted.
    saved = taken.kappa;
    return true;
  };

  // Readings reach the form only while it exists and only for the calibration kind; the consumer
  // is cleared right after Exec.
  p_.readings([shown](const ServiceRecordFacts& f) {
    if (shown && f.kind == ServiceKind::Calibration) shown->ShowRecord(f.calibration, f.scaled);
  });
  // If the line is not taken, the form is told, the error is shown and the form is rejected, so
  // Exec does not return Accepted.
  engine->TakeLine(ServiceKind::Calibration, &form, {}, [shown, dialogs](bool taken) {
    if (!shown) return;
    shown->SetLineReady(taken);
    if (taken) return;
    dialogs->Error(kLineBusy);
    shown->reject();
  });
  const bool accepted = p_.modal->Exec(&form) == QDialog::Accepted;
  p_.readings({});
  // A stream still running stops with the lease.
  engine->GiveBackLine(&form);

  if (accepted) {
    // The earlier factors serve both for the rollback and for the "before" machine in the log.
    const std::array<int, 4> before = config.machine.Kappa;
    config.machine.Kappa = saved;
    std::string error;
    if (!config.WriteMachineConfiguration(error)) {
      config.machine.Kappa = before;
      dialogs->Error("Calibrazione non salvata: " + error);
    } else {
      if (p_.log) {
        // The settings are passed as both old and new, so the log describes only the factor
        // change.
        rcConfigMacchina machineWas = config.machine;
        machineWas.Kappa = before;
        for (const std::string& message : ConfigurationChangeMessages(config.settings, machineWas, config.settings,
                                                                       config.machine, changesource::Panel()))
          p_.log->Write(message);
      }
      if (p_.changed) p_.changed();
      // What was stored goes to the unit: the whole configuration again on
      // the older boards, the factors alone on a PV7-1, as the board is now.
      const std::string text = install::CalibrationText(config.machine.Kappa);
      engine->Post(QString(), [copy = config, text](cEngine& e) {
        // The board type is read on the engine when the task runs, not when it is posted.
        if (e.State().BoardType >= 3) {
          e.SetConfiguration(copy);
          e.SetPendingCalibration(text);
        } else {
          e.Reconfigure(copy, false);
        }
      });
    }
  }
  p_.log->Write("fine calibrazione\r\n");
}
