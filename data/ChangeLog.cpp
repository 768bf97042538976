/*
 * Turns field changes into event-log lines. ConfigurationFields flattens the settings and machine
 * configuration into name/value pairs, and ChangedFields compares two such lists. ChangeMessages
 * then packs each change as "name old -> new" into lines that fit one record, opening "(segue)"
 * lines as needed. Every length is measured in Latin-1 bytes after Utf8ToLatin1, not in UTF-8
 * bytes.
 */
#include "ChangeLog.h"

#include <algorithm>

#include "EventLog.h"
#include "Latin1.h"
#include "pv6arc.h"

namespace {

// What a message may hold in one record: the record less "dd/mm/yyyy
// hh:mm:ss | " and the line end.
constexpr size_t kMessage = cEventLog::kMaxRecord - 22 - 2;

// Counts the converted length, so a two-byte UTF-8 "è" counts as one byte here.
size_t Bytes(const std::string& utf8) {
  return Utf8ToLatin1(utf8).size();
}

// text cut to at most bytes (Latin-1), "..." at its end when cut.
std::string Cut(const std::string& utf8, size_t bytes) {
  if (Bytes(utf8) <= bytes) return utf8;
  std::string out;
  // Steps over whole UTF-8 characters: continuation bytes (10xxxxxx) stay with their lead byte, so
  // a cut never splits a character.
  for (size_t i = 0; i < utf8.size();) {
    size_t next = i + 1;
    while (next < utf8.size() && (static_cast<unsigned char>(utf8[next]) & 0xC0) == 0x80) ++next;
    // Stops once the next character plus the three bytes of "..." would pass the limit, so the
    // result including "..." fits in bytes.
    if (Bytes(out + utf8.substr(i, next - i)) + 3 > bytes) break;
    out += utf8.substr(i, next - i);
    i = next;
  }
  return out + "...";
}

}  // namespace

std::vector<FieldChange> ChangedFields(const std::vector<std::pair<std::string, std::string>>& before,
                                       const std::vector<std::pair<std::string, std::string>>& after) {
  std::vector<FieldChange> changed;
  auto find = [](const std::vector<std::pair<std::string, std::string>>& fields, const std::string& name) {
    return std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; });
  };
  // First pass over before: a field missing from after is compared against "", so it shows as "old
  // -> ".
  for (const auto& [name, old] : before) {
    const auto now = find(after, name);
    const std::string value = now == after.end() ? std::string() : now->second;
    if (value != old) changed.push_back({name, old, value});
  }
  // Second pass adds fields found only in after. An empty new value would be "" -> "" and is
  // skipped.
  for (const auto& [name, value] : after)
    if (find(before, name) == before.end() && !value.empty()) changed.push_back({name, "", value});
  return changed;
}

std::vector<std::string> ChangeMessages(const std::string& what, const std::string& source,
                                        const std::vector<FieldChange>& fields) {
  std::vector<std::string> messages;
  // No changes gives no messages at all, not even the head line.
  if (fields.empty()) return messages;
  const std::string head = what + " (" + source + "): ";
  const std::string more = what + " (segue): ";
  std::string line = head;
  bool empty = true;
  for (const FieldChange& f : fields) {
    // Each value has room for a third of a record at most.
    const std::string item = f.name + " " + Cut(f.before, kMessage / 3) + " -> " + Cut(f.after, kMessage / 3);
    const std::string joined = empty ? item : "; " + item;
    // The first item of a line is always taken, even when long. A later item that would overflow
    // starts a new "(segue)" line instead.
    if (!empty && Bytes(line + joined) > kMessage) {
      messages.push_back(line + "\r\n");
      line = more;
      empty = true;
    }
    line += empty ? item : joined;
    empty = false;
    // A single item longer than a record is cut with "...", so every message stays within
    // kMessage.
    if (Bytes(line) > kMessage) line = Cut(line, kMessage);
  }
  messages.push_back(line + "\r\n");
  return messages;
}

std::string DeedMessage(const std::string& what, const std::string& deed, const std::string& source) {
  return Cut(what + " " + deed + " (" + source + ")", kMessage) + "\r\n";
}

std::vector<std::pair<std::string, std::string>> ConfigurationFields(const Pv6Settings& s, const rcConfigMacchina& m) {
  std::vector<std::pair<std::string, std::string>> f;
  auto add = [&f](const std::string& name, long value) { f.emplace_back(name, std::to_string(value)); };
  add("Porta centralina", m.ComCentralina);
  add("Porta ausiliaria", m.ComAusiliaria);
  add("Linee", m.NumLinee);
  add("Uscite", m.NumUscite);
  add("Tazze", m.NumTazze);
  add("Tipo magneti", m.TipoAttivMagn);
  add("Fase zero", m.FaseZero);
  // Start, end and kappa always go out for four lines; the distances follow however many entries
  // m.Dist holds.
  for (size_t k = 0; k < 4; ++k) {
    const std::string line = " L" + std::to_string(k + 1);
    add("Inizio" + line, m.Ini[k]);
    add("Fine" + line, m.Fin[k]);
    add("Kappa" + line, m.Kappa[k]);
  }
  add("Apertura magneti", m.Apertura);
  for (size_t k = 0; k < m.Dist.size(); ++k) add("Distanza U" + std::to_string(k + 1), m.Dist[k]);
  add("Rotazione encoder", s.RotationDirection);
  add("Ritardo tara", s.DelayTara);
  add("Tre passi", s.TreStep);
  add("Durata magneti", s.DurataMagneti);
  add("Fattore peso", s.Xmoltiply);
  add("Livello tara", s.LevDtara);
  add("Tara tazza", s.TaraTazza);
  add("Tara inc.", s.TaraInc);
  add("Server remoto", s.ServerOn);
  add("Totali automatici", s.TotaliAuto);
  return f;
}

std::vector<std::string> ConfigurationChangeMessages(const Pv6Settings& settingsBefore,
                                                     const rcConfigMacchina& machineBefore,
                                                     const Pv6Settings& settingsAfter,
                                                     const rcConfigMacchina& machineAfter, const std::string& source) {
  std::vector<FieldChange> changed =
      ChangedFields(ConfigurationFields(settingsBefore, machineBefore), ConfigurationFields(settingsAfter, machineAfter));
  // The password: said to have changed, never shown.
  if (settingsBefore.Installazione != settingsAfter.Installazione) changed.push_back({"Password", "***", "***"});
  return ChangeMessages("Installazione", source, changed);
}
