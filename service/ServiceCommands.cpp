#include "ServiceCommands.h"

#include <memory>

#include "Engine.h"
#include "ServiceRules.h"
#include "pv6cu.h"
#include "tstmagn.h"

void cServiceCommands::Register(cCommandRegistry& registry) {
  registry.Register("TestMagneti1Click", [this] { TestMagneti1Click(); });
  registry.Register("Controllo1Click", [this] { Controllo1Click(); });
}

bool cServiceCommands::UnitOn() {
  if (p_.engine->State().UnitOn) return true;
  p_.dialogs->Error(cEngine::kUnitOff);
  return false;
}

void cServiceCommands::TestMagneti1Click() {
  p_.log->Write("iniz test magneti\r\n");
  if (!p_.dialogs->Confirm("Verificare che la macchina sia vuota, premere Yes per eseguire il Test.")) return;
  if (!UnitOn()) return;
  cEngineHost* engine = p_.engine;
  TTestMagneti form(
      [engine](std::vector<std::string> parameters, std::function<void(size_t)> done) {
        auto taken = std::make_shared<size_t>(0);
        engine->Post(
            "Test Magneti",
            [parameters, taken](cEngine& e) {
              for (const std::string& p : parameters) {
                if (!e.SendOperatorCommand('U', p)) break;
                ++*taken;
              }
            },
            [done, taken] { done(*taken); });
      },
      p_.parent);
  p_.modal->Exec(&form);
  // Whatever closed the window, every magnet goes off; a refusal is tried
  // again, and told when the unit still does not take it.
  cEventLog* log = p_.log;
  engine->Post(
      "Test Magneti", [](cEngine& e) { e.SendOperatorCommand('U', service::kMagnetsOff, 3); },
      [log] { log->Write("fine test magneti\r\n"); });
}

void cServiceCommands::Controllo1Click() {
  if (!UnitOn()) return;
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
