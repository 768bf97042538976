#include "ChangeLog.h"

#include <algorithm>

#include "EventLog.h"
#include "Latin1.h"

namespace {

// What a message may hold in one record: the record less "dd/mm/yyyy
// hh:mm:ss | " and the line end.
constexpr size_t kMessage = cEventLog::kMaxRecord - 22 - 2;

size_t Bytes(const std::string& utf8) {
  return Utf8ToLatin1(utf8).size();
}

// text cut to at most bytes (Latin-1), "..." at its end when cut.
std::string Cut(const std::string& utf8, size_t bytes) {
  if (Bytes(utf8) <= bytes) return utf8;
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    size_t next = i + 1;
    while (next < utf8.size() && (static_cast<unsigned char>(utf8[next]) & 0xC0) == 0x80) ++next;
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
  for (const auto& [name, old] : before) {
    const auto now = find(after, name);
    const std::string value = now == after.end() ? std::string() : now->second;
    if (value != old) changed.push_back({name, old, value});
  }
  for (const auto& [name, value] : after)
    if (find(before, name) == before.end() && !value.empty()) changed.push_back({name, "", value});
  return changed;
}

std::vector<std::string> ChangeMessages(const std::string& what, const std::string& source,
                                        const std::vector<FieldChange>& fields) {
  std::vector<std::string> messages;
  if (fields.empty()) return messages;
  const std::string head = what + " (" + source + "): ";
  const std::string more = what + " (segue): ";
  std::string line = head;
  bool empty = true;
  for (const FieldChange& f : fields) {
    // Each value has room for a third of a record at most.
    const std::string item = f.name + " " + Cut(f.before, kMessage / 3) + " -> " + Cut(f.after, kMessage / 3);
    const std::string joined = empty ? item : "; " + item;
    if (!empty && Bytes(line + joined) > kMessage) {
      messages.push_back(line + "\r\n");
      line = more;
      empty = true;
    }
    line += empty ? item : joined;
    empty = false;
    if (Bytes(line) > kMessage) line = Cut(line, kMessage);
  }
  messages.push_back(line + "\r\n");
  return messages;
}

std::string DeedMessage(const std::string& what, const std::string& deed, const std::string& source) {
  return Cut(what + " " + deed + " (" + source + ")", kMessage) + "\r\n";
}
