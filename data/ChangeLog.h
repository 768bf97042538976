// Who changed what, for the event log: one record per change saved, with
// where it came from (the panel, or a remote client and its address) and
// each field that changed as "old -> new". Plain text building, no file:
// the caller writes the lines through its cEventLog.
//
//   Costi (pannello): Operai 5 -> 6; Costo orario 18000 -> 19500
//   Programma 3 ESEMPIO cancellato (remoto 192.168.1.20)
//
// A record of the log holds 255 bytes with its date and time: a change of
// many fields goes on as many records as it needs, each whole with its line
// end, the later ones marked "(segue)"; a value too long for one record is
// cut with "...".
#pragma once

#include <string>
#include <utility>
#include <vector>

struct FieldChange {
  std::string name;
  std::string before;
  std::string after;
};

// Fields named in the same order before and after; those whose value
// differs. A field only on one side counts as changed from or to "".
std::vector<FieldChange> ChangedFields(const std::vector<std::pair<std::string, std::string>>& before,
                                       const std::vector<std::pair<std::string, std::string>>& after);

namespace changesource {
inline std::string Panel() {
  return "pannello";
}
// peer: the client's address as the server sees it ("192.168.1.20:50312").
inline std::string Remote(const std::string& peer) {
  return "remoto " + peer;
}
}  // namespace changesource

// The log messages (UTF-8, each ending in CR LF) for a change of what
// ("Costi", "Programma 3 ESEMPIO"), from source; no message when no field
// changed.
std::vector<std::string> ChangeMessages(const std::string& what, const std::string& source,
                                        const std::vector<FieldChange>& fields);
// The message of a whole thing made, deleted or reset: "<what> <deed>
// (<source>)", e.g. deed "cancellato".
std::string DeedMessage(const std::string& what, const std::string& deed, const std::string& source);

struct Pv6Settings;
struct rcConfigMacchina;

// The settings of "pv6.ini" the program owns and the machine configuration
// of "q52.cfg" as named fields ("Linee", "Kappa L2", "Distanza U17", ...);
// the service password is never written, only whether it changed.
std::vector<std::pair<std::string, std::string>> ConfigurationFields(const Pv6Settings& settings,
                                                                     const rcConfigMacchina& machine);
// The log messages of a change of the installation ("Installazione"),
// from source: every field of ConfigurationFields that differs.
std::vector<std::string> ConfigurationChangeMessages(const Pv6Settings& settingsBefore,
                                                     const rcConfigMacchina& machineBefore,
                                                     const Pv6Settings& settingsAfter,
                                                     const rcConfigMacchina& machineAfter, const std::string& source);
