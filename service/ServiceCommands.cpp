/*
 * Registers three service menu commands and carries each one out: a magnet test, an exit check and
 * a cup-tare table read. Each command first checks with UnitAnswers and then opens a modal form.
 * The form's callbacks post work to the engine, and each result comes back to the completion
 * callback through a shared_ptr that both lambdas hold. The magnet test always ends in
 * SwitchMagnetsOff. The tare read shows a transfer window while it runs and opens the table form
 * only after that window is closed.
 */
#include "ServiceCommands.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "Engine.h"
#include "HandOver.h"
#include "pv6tabtara.h"
#include "ServiceRules.h"
#include "pv6cu.h"
#include "tstmagn.h"

void cServiceCommands::Register(cCommandRegistry& registry) {
  registry.Register("TestMagneti1Click", [this] { TestMagneti1Click(); });
  registry.Register("Controllo1Click", [this] { Controllo1Click(); });
  registry.Register("TabellaTara1Click", [this] { TabellaTara1Click(); });
}

void cServiceCommands::TestMagneti1Click() {
  p_.log->Write("iniz test magneti\r\n");
  if (!p_.dialogs->Confirm("Verificare che la macchina sia vuota, premere Yes per eseguire il Test.")) return;
  if (!p_.UnitAnswers()) return;
  cEngineHost* engine = p_.engine;
  TTestMagneti form(
      [engine](std::vector<std::string> parameters, std::function<void(size_t)> done) {
        // The work lambda and the completion lambda are separate copies, so the shared counter is
        // what lets done see how far the engine got: with three parameters and the second refused,
        // done(1).
        auto taken = std::make_shared<size_t>(0);
        engine->Post(
            "Test Magneti",
            [parameters, taken](cEngine& e) {
              for (const std::string& p : parameters) {
                // The first refused command stops the run, so no later parameter is sent after it.
                if (!e.SendOperatorCommand('U', p)) break;
                ++*taken;
              }
            },
            [done, taken] { done(*taken); });
      },
      p_.parent);
  p_.modal->Exec(&form);
  // Reached once Exec returns, whatever closed the form.
  SwitchMagnetsOff();
}

void cServiceCommands::SwitchMagnetsOff() {
  // Whatever closed the window, every magnet goes off; a refusal is tried
  // again (its failure told), and the operator is asked to try once more
  // for as long as the unit does not confirm it.
  auto off = std::make_shared<bool>(false);
  p_.engine->Post(
      "Test Magneti", [off](cEngine& e) { *off = e.SendOperatorCommand('U', service::kMagnetsOff, 3); },
      [this, off] {
        if (*off) {
          p_.log->Write("fine test magneti\r\n");
          return;
        }
        // Each retry is a fresh Post from the completion callback, so the operator is asked
        // between attempts; a "no" only logs, and the magnets may stay on.
        if (p_.dialogs->Confirm(kMagnetsMayBeOn)) SwitchMagnetsOff();
        else p_.log->Write("fine test magneti: spegnimento non confermato\r\n");
      });
}

void cServiceCommands::Controllo1Click() {
  if (!p_.UnitAnswers()) return;
  // Index 0 is unused; all entries stay false when the program is unknown or cannot be read, and
  // that read error is not shown.
  std::array<bool, 31> used{};
  const int program = p_.engine->State().CurrentProgram;
  std::string error;
  if (p_.engine->State().ProgramKnown() && p_.programs->ReadProgram(program, error))
    used = service::UsedExits(p_.programs->current);
  cEngineHost* engine = p_.engine;
  OperatorDialogs* dialogs = p_.dialogs;
  TContrCal form(
      p_.config->machine.NumUscite, used, p_.weightRange,
      [engine](const std::string& instruction, std::function<void(bool)> done) {
        auto taken = std::make_shared<bool>(false);
        engine->Post(
            "Controllo", [instruction, taken](cEngine& e) { *taken = e.SendOperatorCommand('I', instruction); },
            [done, taken] { done(*taken); });
      },
      [dialogs] { dialogs->Information("Messaggio inviato!"); }, p_.parent);
  p_.modal->Exec(&form);
}

void cServiceCommands::ReadTares(const std::string& argument, int wait, size_t expected, QObject* progressTo,
                                 std::function<void(size_t)> progress,
                                 std::function<void(const rcTestTaraTazza*)> done) {
  auto table = std::make_shared<rcTestTaraTazza>();
  auto read = std::make_shared<bool>(false);
  QPointer<QObject> to(progressTo);
  p_.engine->Post(
      "Tabella Tara",
      [argument, wait, table, read, to, progress, expected](cEngine& e) {
        // Local to the engine job: the byte count last passed on, so the bar steps forward rather
        // than on every chunk.
        size_t shown = 0;
        *read = e.ReadCupTares(argument, wait, *table, [&](size_t bytes) {
          // A step of the bar at most every tenth of the table.
          if (!to || !progress || bytes < shown + expected / 10) return;
          shown = bytes;
          // Queued to the window's object, so the bar is updated on that object's thread and not
          // on the engine's.
          handover::Post(to.data(), [progress, bytes] { progress(bytes); }, Qt::QueuedConnection);
        });
      },
      [table, read, done] { done(*read ? table.get() : nullptr); });
}

void cServiceCommands::TabellaTara1Click() {
  if (!p_.UnitAnswers()) return;
  const int configured = p_.config->machine.NumTazze;
  // nullopt for a count below 1.
  const auto request = service::TareRequestFor(configured);
  if (!request) {
    p_.dialogs->Error("Nessuna tazza nella configurazione: la tabella tara non può essere letta.");
    return;
  }
  if (request->cut)
    p_.dialogs->Information("La configurazione ha " + std::to_string(configured) +
                            " tazze; la centralina ne tiene al più " + std::to_string(service::kMostCups) +
                            ": la tabella mostra le prime " + std::to_string(request->cups) + ".");
  // The answer: "R", then 16 digits a cup, then CR.
  const size_t expected = static_cast<size_t>(request->cups) * 16 + 2;
  // Owned by the completion lambda, so the window lives until the read ends.
  auto transfer = std::make_shared<TTrasfView>(p_.parent);
  transfer->show();
  TTrasfView* view = transfer.get();
  const service::TareRequest req = *request;
  ReadTares(
      req.argument, req.wait, expected, view, [view, expected](size_t bytes) { view->Progress(bytes, expected); },
      [this, transfer, req, expected](const rcTestTaraTazza* table) mutable {
        // The transfer window goes on every path; the engine already gave
        // the line back.
        transfer->close();
        if (!table) return;
        // The table shows once the reading has ended for the window too (no
        // busy text and wait cursor while it is open).
        auto copy = std::make_shared<rcTestTaraTazza>(*table);
        // With no parent, qApp is the timer's context; if the parent is destroyed first, Qt drops
        // the call.
        QTimer::singleShot(0, p_.parent ? static_cast<QObject*>(p_.parent) : qApp, [this, req, expected, copy] {
          Ttabtara form(
              req.cups,
              [this, req, expected](std::function<void(const rcTestTaraTazza*)> done) {
                // A re-read from the table form shows no progress bar, because it passes no target
                // and no progress callback.
                ReadTares(req.argument, req.wait, expected, nullptr, {}, std::move(done));
              },
              p_.parent);
          // Filled before Exec, so the form opens already showing the first reading.
          form.Fill(*copy);
          p_.modal->Exec(&form);
        });
      });
}
