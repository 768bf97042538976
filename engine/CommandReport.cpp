/*
 * Turns link results and port faults into the operator's Italian messages. CommandFailureText asks
 * WordsOf for a command's two texts, one for a send that failed and one for an answer that never
 * came, then picks one by the step where the result stopped. ReportCommand beeps and shows that
 * text through the dialogs only when it is not empty. PortFaultText words a port fault, and
 * PortProblemText and PortEventText put the device or COM number in front of it.
 */
#include "CommandReport.h"

#include <cstring>

namespace {

// An empty member means that kind of failure is not told for the command.
struct Words {
  std::string notSent;
  std::string noAnswer;
};

// Raw, Status, TareDelay and MagnetType give two empty texts, so their failures never reach a box.
// Stream picks by letter, and a letter not listed also gives nothing.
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
    case UnitCommand::Stream:
      switch (r.letter) {
        case 'O': return {"Il comando di traccia grafica non è stato inviato correttamente", {}};
        case 'N': return {"Il comando di controllo tazze vuote non è stato inviato correttamente", {}};
        case 'P': return {"Il comando di calibrazione linee non è stato inviato correttamente", {}};
        case 'S': return {{}, "Il comando S non ha ricevuto una risposta corretta"};
        case 'T': return {{}, "Il comando T non ha ricevuto una risposta corretta"};
        default: return {};
      }
  }
  return {};
}

// The system's wording of an error number (thread-safe, whichever
// strerror_r the C library offers).
[[maybe_unused]] std::string ErrorText(const char* r, const char*) { return r; }
[[maybe_unused]] std::string ErrorText(int, const char* buffer) { return buffer; }
// The buffer starts as an empty string, so an int-returning strerror_r that fails yields "" rather
// than stray bytes. The char* form may return a pointer other than the buffer, which is why its
// overload reads the returned pointer.
std::string SystemText(int error) {
  char buffer[160] = "";
  return ErrorText(::strerror_r(error, buffer, sizeof buffer), buffer);
}

}  // namespace

std::string PortFaultText(const PortFault& fault) {
  switch (fault.kind) {
    case PortFault::Kind::None: return {};
    case PortFault::Kind::NotEnabled: return "porta non abilitata";
    case PortFault::Kind::NoSuchPort: return "porta inesistente";
    case PortFault::Kind::InUse: return "porta già in uso da un altro programma";
    case PortFault::Kind::SpeedUnavailable:
      // With a baud of 19200 this gives "velocità di 19200 baud non disponibile".
      return "velocità di " + std::to_string(fault.baud) + " baud non disponibile";
    case PortFault::Kind::HungUp: return "linea interrotta (hang-up)";
    case PortFault::Kind::System: return SystemText(fault.error);
  }
  return {};
}

std::string PortProblemText(const std::string& device, const PortFault& fault) {
  // Without this check a port with no fault would still get "device: " with an empty reason.
  if (!fault.Any()) return {};
  return device + ": " + PortFaultText(fault);
}

std::string PortEventText(const PortEvent& event) {
  const std::string port = "Porta COM" + std::to_string(event.port) + " (" + event.device + ") ";
  if (event.kind == PortEvent::Kind::Reopened) return port + "di nuovo aperta";
  // Any kind other than Reopened is worded as a lost port.
  return port + "persa: " + PortFaultText(event.fault);
}

std::string CommandFailureText(const cLinkResult& result) {
  // A command given up for a stop is no failure of the unit.
  if (result.Done() || result.outcome == LinkOutcome::Cancelled) return {};
  // A port lost on the way is told as the part of the command it took.
  const Words words = WordsOf(result);
  // Cells with letter 'Q' stopped at NoAnswer gives "Il comando Q non ha ricevuto una risposta
  // corretta". Version stopped at any other step gives "", so nothing is shown.
  return result.step == LinkOutcome::NoAnswer ? words.noAnswer : words.notSent;
}

bool ReportCommand(OperatorDialogs& dialogs, const cLinkResult& result) {
  const std::string text = CommandFailureText(result);
  if (!text.empty()) {
    dialogs.Beep();
    dialogs.Error(text);
  }
  // The result is Done regardless of the text, so a Cancelled result returns false without any
  // beep or box.
  return result.Done();
}
