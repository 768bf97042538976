#include "CommandReport.h"

namespace {

struct Words {
  std::string notSent;
  std::string noAnswer;
};

Words WordsOf(const cLinkResult& r) {
  const std::string letter(1, r.letter);
  switch (r.command) {
    case UnitCommand::Raw:
    case UnitCommand::Status:
    case UnitCommand::TareDelay:
    case UnitCommand::MagnetType: return {};
    case UnitCommand::Letter: return {"Il comando " + letter + " non è andato a buon fine", {}};
    case UnitCommand::LotData: return {"Il comando V non è stato trasmesso correttamente", {}};
    case UnitCommand::Calibration: return {"Il comando ( non è stato trasmesso correttamente", {}};
    case UnitCommand::Totals:
      return {"Il comando V non è stato trasmesso correttamente", "Il comando V non ha ricevuto una risposta corretta"};
    case UnitCommand::Cells:
      return {"Il comando " + letter + " non è andato a buon fine",
              "Il comando " + letter + " non ha ricevuto una risposta corretta"};
    case UnitCommand::CupTares:
      return {"Il comando tara tazza non è andato a buon fine", "Il comando R non ha ricevuto una risposta corretta"};
    case UnitCommand::Version: return {{}, "Il comando di versione non ha ricevuto una risposta corretta"};
    case UnitCommand::BoardType: return {{}, "Il comando di type non ha ricevuto una risposta corretta"};
    case UnitCommand::Rotation:
      return {"Il comando di controllo rotazione non è stato trasmesso correttamente",
              "Il comando di rotazione non ha ricevuto una risposta corretta"};
    case UnitCommand::SetRotation:
      return {"Il comando di Set rotazione non è stato trasmesso correttamente",
              "Il comando di Set rotazione non ha ricevuto una risposta corretta"};
  }
  return {};
}

}  // namespace

std::string CommandFailureText(const cLinkResult& result) {
  // A command given up for a stop is no failure of the unit.
  if (result.Done() || result.outcome == LinkOutcome::Cancelled) return {};
  // A port lost on the way is told as the part of the command it took.
  const Words words = WordsOf(result);
  return result.step == LinkOutcome::NoAnswer ? words.noAnswer : words.notSent;
}

bool ReportCommand(OperatorDialogs& dialogs, const cLinkResult& result) {
  const std::string text = CommandFailureText(result);
  if (!text.empty()) {
    dialogs.Beep();
    dialogs.Error(text);
  }
  return result.Done();
}
