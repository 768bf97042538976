/*
 * Saves the panel's settings, program and lot files to a removable medium and restores them from
 * it. Save copies each file the panel has onto its namesake on the medium, asking before
 * overwriting. Each copy goes through a work file that is flushed and then renamed. When no copy
 * failed, the files are copied again into a new dated folder closed by a manifest of sizes and
 * SHA-256 digests. Restore first reads and checks every file against the manifest, its kind's
 * shape and the weights/exits pairing, then asks its questions, and only then replaces the panel's
 * files, the two program files together through an intent file. File work runs inside the caller's
 * Aside, questions outside it, and TellSave and TellRestore turn each report into at most one box.
 */
#include "Backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "AtomicFile.h"
#include "Sha256.h"
#include "pv6arc.h"

namespace backup {
namespace {
// A file of the settings or of the programs is never this large; what is
// larger on a stick is not ours, and is not read into memory.
constexpr std::uint64_t kLargestRestored = 64u << 20;

// Relies on errno still holding the failing call's code, so it must be called right after that
// call, before anything else can set errno.
std::string SystemError(const std::string& path) {
  return path + ": " + std::strerror(errno);
}

// A path with no slash lies in the working folder; "/x" gives "/" and "a/b/c" gives "a/b".
std::string DirOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Adds a slash only when the folder lacks one: ("d", "x") and ("d/", "x") both give "d/x", and an
// empty folder gives the bare name.
std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Goes through unsigned char so that bytes above 127 never reach tolower as negative values.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Puts between only after the first name: {"a","b"} gives "a, b", and an empty list gives an empty
// string.
std::string Listed(const std::vector<std::string>& names, const char* between = ", ") {
  std::string text;
  for (const auto& n : names) text += (text.empty() ? "" : between) + n;
  return text;
}

// Anything there under that name, a file or not.
bool Exists(const std::string& path) {
  // lstat does not follow links, so a dangling symbolic link still counts as a taken name.
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Flushes a folder, so that a name just made or renamed in it stays.
bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // False both when the folder cannot be opened and when fsync fails; the descriptor is closed
  // either way.
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

// True when count characters from position from are all 0-9; false when they would run past the
// end. A count of 0 within the text gives true.
bool IsDigits(const std::string& text, size_t from, size_t count) {
  if (from + count > text.size()) return false;
  return std::all_of(text.begin() + static_cast<long>(from), text.begin() + static_cast<long>(from + count),
                     [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// A byte no text file of ours holds: a control byte, or a line end where
// the records have none.
bool HasControlBytes(const std::string& bytes) {
  // Tab, CR and LF are all below 0x20, so any of them, like DEL, marks the bytes as not ours.
  return std::any_of(bytes.begin(), bytes.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

// An empty result means the bytes pass: a whole number of fixed-size records with no control byte.
// With a record of 100 bytes, 250 bytes are refused naming 250 and 100. An empty file passes.
std::string RecordsWhy(const std::string& bytes, size_t record, const char* what) {
  if (bytes.size() % record != 0)
    return "lunghezza " + std::to_string(bytes.size()) + " byte, non un multiplo di " +
           std::to_string(record) + " (" + what + ")";
  if (HasControlBytes(bytes)) return "contiene caratteri di controllo: non è un file di questo programma";
  return {};
}

// Accepts INI-shaped text: blank lines, comments opened by ; or #, [section] lines and key=value
// lines, with CR before LF allowed. When there are sections, at least one must be custom, encoder
// or password in any case. Keys without any section pass, and so does an empty file.
std::string SettingsWhy(const std::string& bytes) {
  if (bytes.find('\0') != std::string::npos) return "contiene byte nulli: non è un file di impostazioni";
  bool ours = false, sections = false;
  size_t number = 0;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    line = line.substr(first);
    // Leading spaces and tabs were cut, so an indented comment is still a comment.
    if (line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      // Text after the closing bracket is not looked at: "[Custom] x" still names section custom.
      const size_t close = line.find(']');
      if (close == std::string::npos) return "riga " + std::to_string(number) + " non è una sezione";
      sections = true;
      const std::string section = Lower(line.substr(1, close - 1));
      if (section == "custom" || section == "encoder" || section == "password") ours = true;
      continue;
    }
    // Any line holding an = passes as a key, whatever stands on either side of it.
    if (line.find('=') == std::string::npos)
      return "riga " + std::to_string(number) +
             " non è né una sezione né una chiave: non è un file di impostazioni";
  }
  if (sections && !ours) return "nessuna delle sezioni di questo programma (custom, encoder, password)";
  return {};
}

// Checks cheapest first: the exact record length, then '1' at position 0 and '9' at position 2,
// then ParseConfigRecord, where any value it reports in bad refuses the file.
std::string MachineConfigWhy(const std::string& bytes) {
  if (bytes.size() != kConfigRecordSize)
    return "lunghezza " + std::to_string(bytes.size()) + " byte, attesi " + std::to_string(kConfigRecordSize);
  if (bytes[0] != '1' || bytes[2] != '9') return "non è una configurazione macchina di questo programma";
  rcConfigMacchina parsed;
  std::vector<std::string> bad;
  ParseConfigRecord(bytes, parsed, &bad);
  if (!bad.empty()) return "valori non validi: " + Listed(bad);
  return {};
}

// The entry of a manifest for name, any case.
const ManifestEntry* InManifest(const std::vector<ManifestEntry>& manifest, const std::string& name) {
  for (const auto& e : manifest)
    if (Lower(e.name) == Lower(name)) return &e;
  return nullptr;
}
}  // namespace

// An Aside that runs the work at once on the calling thread, returning only when it has finished.
void RightHere(const std::function<void()>& work) {
  work();
}

// Settings and machine configuration carry the same question, so each of them is asked about with
// the same text.
std::vector<Item> SettingsItems(const std::string& settingsPath, const std::string& machineConfigPath,
                                const std::string& weightsPath, const std::string& exitsPath) {
  return {{FileKind::Settings, kSettingsName, settingsPath, kAskConfiguration},
          {FileKind::MachineConfig, kMachineConfigName, machineConfigPath, kAskConfiguration},
          {FileKind::Weights, kWeightsName, weightsPath, kAskWeights},
          {FileKind::Exits, kExitsName, exitsPath, kAskExits}};
}

Item LotArchiveItem(const std::string& archivePath) {
  return {FileKind::LotArchive, kLotArchiveName, archivePath, kAskLotArchive};
}

// Tries the exact name first. Otherwise it scans the folder ignoring case and, when several names
// match, takes the one sorting lowest, so the result does not depend on listing order. Empty when
// nothing matches or the folder cannot be listed. A match may be a folder rather than a file.
std::string FindEntry(const std::string& folder, const std::string& name) {
  const std::string exact = Join(folder, name);
  if (Exists(exact)) return exact;
  const std::string wanted = Lower(name);
  std::string found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (Lower(entry) == wanted && (found.empty() || entry < found)) found = entry;
  }
  return found.empty() ? std::string() : Join(folder, found);
}

// Reads source in 64 KiB pieces, writing each one whole to target.work while hashing and counting
// it, then flushes, renames over target and flushes the folder. facts is reset first and receives
// its digest only on success. On any failure the work file is removed and target keeps its old
// content, except when only the last folder flush fails after the rename.
CopyOutcome CopyFileSafely(const std::string& source, const std::string& target, CopyFacts& facts,
                           std::string& error) {
  facts = CopyFacts{};
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    if (errno == ENOENT) return CopyOutcome::SourceMissing;
    error = SystemError(source);
    return CopyOutcome::Failed;
  }
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    // When fstat itself fails, st is still zeroed, so S_ISDIR is false and errno reports the fstat
    // failure.
    error = S_ISDIR(st.st_mode) ? source + ": è una cartella, non un file" : SystemError(source);
    ::close(in);
    return CopyOutcome::Failed;
  }
  const std::string work = target + ".work";
  const int out = ::open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    error = SystemError(target);
    ::close(in);
    return CopyOutcome::Failed;
  }
  auto fail = [&](const std::string& why) {
    error = why;
    ::close(in);
    if (out >= 0) ::close(out);
    ::unlink(work.c_str());
    return CopyOutcome::Failed;
  };
  cSha256 hash;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    // A read interrupted by a signal is retried; 0 bytes means end of file and ends the copy.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(SystemError(source));
    if (n == 0) break;
    if (!WriteAll(out, buffer.data(), static_cast<size_t>(n))) return fail(SystemError(target));
    hash.Add(buffer.data(), static_cast<size_t>(n));
    facts.size += static_cast<std::uint64_t>(n);
  }
  ::close(in);
  // On the device before it takes the name: a copy said saved is there.
  if (::fsync(out) != 0) {
    const std::string why = SystemError(target);
    ::close(out);
    ::unlink(work.c_str());
    error = why;
    return CopyOutcome::Failed;
  }
  // close can report a late write error, so it is checked before the rename makes the copy visible
  // under target.
  if (::close(out) != 0 || ::rename(work.c_str(), target.c_str()) != 0) {
    error = SystemError(target);
    ::unlink(work.c_str());
    return CopyOutcome::Failed;
  }
  if (!SyncFolder(DirOf(target))) {
    error = SystemError(target);
    return CopyOutcome::Failed;
  }
  facts.sha256 = hash.HexDigest();
  return CopyOutcome::Copied;
}

// ------------------------------------------------------------ dated copies

std::string DatedFolderName(std::time_t when) {
  // Gives "pv6-" followed by eight digits of the local date and six of the local time, the shape
  // DatedFolderDate reads back.
  std::tm local{};
  localtime_r(&when, &local);
  char name[32];
  std::strftime(name, sizeof name, "pv6-%Y%m%d-%H%M%S", &local);
  return name;
}

// Turns a dated folder name into day-month-year hour:minute:second text; any other name gives
// empty, which DatedFolders uses to skip it. The earlier checks ensure name[12] is read only when
// the name has at least 19 characters.
std::string DatedFolderDate(const std::string& name) {
  // "pv6-" 8 digits "-" 6 digits, and perhaps "-" and a count.
  if (name.compare(0, 4, "pv6-") != 0 || !IsDigits(name, 4, 8) || name.size() < 19 || name[12] != '-' ||
      !IsDigits(name, 13, 6))
    return {};
  // A suffix must be a dash followed by at least one digit: "-2" passes, a bare "-" or "-x" does
  // not. The size == 20 test is needed because IsDigits accepts zero digits.
  if (name.size() > 19 && (name[19] != '-' || !IsDigits(name, 20, name.size() - 20) || name.size() == 20))
    return {};
  // Characters 10-11 give the day, 8-9 the month and 4-7 the year, then hours, minutes and seconds
  // from 13, 15 and 17; any count suffix is dropped.
  return name.substr(10, 2) + "-" + name.substr(8, 2) + "-" + name.substr(4, 4) + " " + name.substr(13, 2) +
         ":" + name.substr(15, 2) + ":" + name.substr(17, 2);
}

// Lists dated folders holding at least one of names in any case, manifest or not, newest first.
// The timestamps have a fixed width, so reverse string order is reverse time order, and a "-2"
// copy sorts above its plain namesake.
std::vector<std::string> DatedFolders(const std::string& medium, const std::vector<std::string>& names) {
  std::vector<std::string> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(medium, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code typeError;
    // is_directory follows links, so a link to a folder counts; an error while asking the type
    // counts as not a folder.
    if (DatedFolderDate(name).empty() || !it->is_directory(typeError)) continue;
    const std::string folder = Join(medium, name);
    if (std::any_of(names.begin(), names.end(),
                    [&](const std::string& n) { return !FindEntry(folder, n).empty(); }))
      found.push_back(name);
  }
  std::sort(found.begin(), found.end(), std::greater<>());
  return found;
}

// ---------------------------------------------------------------- manifest

std::string BuildManifest(const std::vector<ManifestEntry>& entries) {
  std::string text;
  for (const auto& e : entries) {
    char line[128];
    std::snprintf(line, sizeof line, "%-12s %12llu %s\r\n", e.name.c_str(),
                  static_cast<unsigned long long>(e.size), e.sha256.c_str());
    text += line;
  }
  return text;
}

// All or nothing: the first line that does not have the 90-character layout empties entries, sets
// why with its line number and gives false. An empty text gives true with no entries, and a final
// LF adds no empty line because the loop stops at the end of the text.
bool ParseManifest(const std::string& text, std::vector<ManifestEntry>& entries, std::string& why) {
  entries.clear();
  size_t number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // name (12), space, size (12), space, 64 hexadecimal digits.
    const bool shaped = line.size() == 90 && line[12] == ' ' && line[25] == ' ';
    const std::string name = shaped ? line.substr(0, 12) : std::string();
    // Trailing spaces are padding; an all-blank name or size is refused below.
    const size_t nameEnd = name.find_last_not_of(' ');
    const std::string size = shaped ? line.substr(13, 12) : std::string();
    const size_t digits = size.find_first_not_of(' ');
    const std::string sha = shaped ? line.substr(26) : std::string();
    if (!shaped || nameEnd == std::string::npos || digits == std::string::npos ||
        !IsDigits(size, digits, size.size() - digits) ||
        sha.find_first_not_of("0123456789abcdef") != std::string::npos) {
      why = "manifest.txt, riga " + std::to_string(number) + ": non è una riga di manifest";
      entries.clear();
      return false;
    }
    // At most twelve digits always fit in an unsigned long long, so stoull cannot overflow here.
    entries.push_back({name.substr(0, nameEnd + 1), std::stoull(size.substr(digits)), sha});
  }
  return true;
}

// ------------------------------------------------------------------ checks

std::string WhyNotA(FileKind kind, const std::string& bytes) {
  switch (kind) {
    case FileKind::Settings:
      return SettingsWhy(bytes);
    case FileKind::MachineConfig:
      return MachineConfigWhy(bytes);
    case FileKind::Weights:
      return RecordsWhy(bytes, kWeightsRecordSize, "programmi pesi");
    case FileKind::Exits:
      return RecordsWhy(bytes, kExitsRecordSize, "programmi uscite");
    case FileKind::LotArchive:
      return RecordsWhy(bytes, kLotRecordSize, "archivio bolle");
  }
  return "tipo di file sconosciuto";
}

// The program files pair when they hold the same number of records: 3 and 3 pass, 3 and 2 do not.
// The division drops any remainder, so record multiples must already have been checked, as Restore
// does through WhyNotA.
std::string WhyNotAPair(const std::string& weights, const std::string& exits) {
  const size_t w = weights.size() / kWeightsRecordSize, e = exits.size() / kExitsRecordSize;
  if (w == e) return {};
  return std::string(kWeightsName) + " ha " + std::to_string(w) + " programmi, " + kExitsName + " " +
         std::to_string(e) + ": non sono una coppia";
}

// ------------------------------------------------------------------ save

namespace {
// The copied files again into a dated folder of the medium, with their
// manifest last: a dated folder with a manifest is whole. A copy that does
// not end is taken away whole.
void DatedCopy(const std::vector<const Item*>& copied, const std::vector<ManifestEntry>& facts,
               const std::string& medium, std::time_t when, SaveReport& report) {
  std::string name = DatedFolderName(when);
  // A second save in the same second gets "-2", then "-3"; a file or link of that name also counts
  // as taken.
  for (int n = 2; Exists(Join(medium, name)); ++n) name = DatedFolderName(when) + "-" + std::to_string(n);
  const std::string folder = Join(medium, name);
  // If the name was taken after the check, mkdir fails and the dated copy ends with no folder to
  // remove.
  if (::mkdir(folder.c_str(), 0755) != 0) {
    report.failed.push_back(SystemError(folder));
    return;
  }
  // Removes the partial folder and flushes the medium so the removal stays; errors while removing
  // are ignored.
  auto giveUp = [&](const std::string& why) {
    report.failed.push_back(why);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    SyncFolder(medium);
  };
  // The new folder's name is flushed before any file goes into it.
  if (!SyncFolder(medium)) return giveUp(SystemError(folder));
  for (size_t i = 0; i < copied.size(); ++i) {
    CopyFacts again;
    std::string error;
    const std::string target = Join(folder, copied[i]->name);
    // Copies from the panel's file again and compares the digest with the first copy's, so a file
    // changed between the two copies drops the dated folder.
    const CopyOutcome outcome = CopyFileSafely(copied[i]->local, target, again, error);
    if (outcome == CopyOutcome::SourceMissing)
      return giveUp(copied[i]->local + ": sparito durante il salvataggio");
    if (outcome == CopyOutcome::Failed) return giveUp(error);
    if (again.sha256 != facts[i].sha256)
      return giveUp(copied[i]->local + ": cambiato durante il salvataggio");
  }
  std::string error;
  // The manifest is written last and replaced whole, so its presence marks the folder complete.
  if (!ReplaceFile(Join(folder, kManifestName), BuildManifest(facts), error)) return giveUp(error);
  report.datedFolder = name;
}
}  // namespace

// Questions come first, outside aside. A file the panel lacks is listed as missing, and a file
// already on the medium is overwritten only after Yes, keeping the medium's spelling of its name.
// Every copy then runs inside aside, and one failure does not stop the others. Each item ends in
// exactly one list; failed holds the error text rather than the name.
SaveReport Save(const std::vector<Item>& items, const std::string& medium, std::time_t when,
                OperatorDialogs& dialogs, const Aside& aside) {
  SaveReport report;
  struct Step {
    const Item* item;
    std::string target;
  };
  std::vector<Step> steps;
  for (const Item& item : items) {
    // A file the panel does not have (a new installation has no settings
    // yet) is skipped, and the others are saved.
    if (!Exists(item.local)) {
      report.missing.push_back(item.name);
      continue;
    }
    std::string target = FindEntry(medium, item.name);
    if (!target.empty() && !dialogs.Confirm(item.question)) {
      report.declined.push_back(item.name);
      continue;
    }
    steps.push_back({&item, target.empty() ? Join(medium, item.name) : target});
  }
  // With nothing to copy, aside is not called at all.
  if (steps.empty()) return report;
  aside([&] {
    std::vector<const Item*> copied;
    std::vector<ManifestEntry> facts;
    for (const Step& step : steps) {
      CopyFacts copy;
      std::string error;
      switch (CopyFileSafely(step.item->local, step.target, copy, error)) {
        case CopyOutcome::Copied:
          report.copied.push_back(step.item->name);
          copied.push_back(step.item);
          facts.push_back({step.item->name, copy.size, copy.sha256});
          break;
        case CopyOutcome::SourceMissing:
          report.missing.push_back(step.item->name);
          break;
        case CopyOutcome::Failed:
          report.failed.push_back(error);
          break;
      }
    }
    // A save that did not end whole leaves no dated copy: a dated copy is
    // one whole save.
    if (!copied.empty() && report.failed.empty()) DatedCopy(copied, facts, medium, when, report);
  });
  return report;
}

// Shows one box at most. An error names every failure plus what was copied and what was missing;
// otherwise done, with any missing files, when something was copied; otherwise the missing list
// alone. Declined files and the dated folder's name are not mentioned, and with nothing copied,
// failed or missing no box appears.
void TellSave(const SaveReport& report, OperatorDialogs& dialogs, const std::string& done) {
  const std::string missing = report.missing.empty() ? std::string() : kNotOnPanel + Listed(report.missing);
  if (!report.failed.empty()) {
    std::string text = std::string(kSaveFailed) + "\n" + Listed(report.failed, "\n");
    if (!report.copied.empty()) text += "\nCopiati sulla chiavetta USB: " + Listed(report.copied);
    if (!missing.empty()) text += "\n" + missing;
    dialogs.Error(text);
    return;
  }
  if (!report.copied.empty()) {
    dialogs.Information(missing.empty() ? done : done + "\n" + missing);
    return;
  }
  if (!missing.empty()) dialogs.Information(missing);
}

// ------------------------------------------------------------------ restore

RestoreReport Restore(const std::vector<Item>& items, const std::string& source, bool withManifest,
                      const std::string& programIntent, OperatorDialogs& dialogs, const Aside& aside) {
  // Works in three phases: read and check every file inside aside, then pair the program files and
  // ask questions on the calling thread, then write inside a second aside. Nothing on the panel
  // changes before the last phase, and a refused file is never written.
  RestoreReport report;
  std::vector<std::string> bytes(items.size());
  std::vector<bool> usable(items.size(), false);
  // Every file read whole and checked before anything of the panel changes.
  aside([&] {
    std::vector<ManifestEntry> manifest;
    std::string manifestWhy;
    // manifestWhy collects why the manifest cannot be used; instead of stopping, it refuses each
    // file found afterwards.
    if (withManifest) {
      const std::string path = FindEntry(source, kManifestName);
      std::string text;
      if (path.empty())
        manifestWhy = "la copia non ha il suo manifest.txt";
      else if (ReadFile(path, text, &manifestWhy) != ReadOutcome::Read && manifestWhy.empty())
        manifestWhy = "manifest.txt non leggibile";
      else if (manifestWhy.empty())
        ParseManifest(text, manifest, manifestWhy);
    }
    for (size_t i = 0; i < items.size(); ++i) {
      const Item& item = items[i];
      const std::string path = FindEntry(source, item.name);
      struct stat st {};
      // stat follows links, so a link to a file is read as that file, and a dangling link counts
      // as absent.
      if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        report.absent.push_back(item.name);
        continue;
      }
      if (!S_ISREG(st.st_mode)) {
        report.refused.push_back(item.name + ": non è un file");
        continue;
      }
      // The size is checked before reading, so nothing over 64 MiB is brought into memory.
      if (static_cast<std::uint64_t>(st.st_size) > kLargestRestored) {
        report.refused.push_back(item.name + ": troppo grande (" + std::to_string(st.st_size) + " byte)");
        continue;
      }
      std::string error;
      const ReadOutcome read = ReadFile(path, bytes[i], &error);
      // A file gone between stat and open counts as absent, not as failed.
      if (read == ReadOutcome::Missing) {
        report.absent.push_back(item.name);
        continue;
      }
      if (read == ReadOutcome::Failed) {
        report.failed.push_back(error);
        continue;
      }
      if (withManifest) {
        const ManifestEntry* listed = InManifest(manifest, item.name);
        if (!manifestWhy.empty()) {
          report.refused.push_back(item.name + ": " + manifestWhy);
          continue;
        }
        // Size and SHA-256 must both match the entry found for the name in any case; a file the
        // manifest does not list is refused.
        if (!listed || listed->size != bytes[i].size() || listed->sha256 != cSha256::Of(bytes[i])) {
          report.refused.push_back(item.name + ": non corrisponde al manifest della copia");
          continue;
        }
      }
      if (const std::string why = WhyNotA(item.kind, bytes[i]); !why.empty()) {
        report.refused.push_back(item.name + ": " + why);
        continue;
      }
      usable[i] = true;
    }
  });

  // The program files: both or neither.
  std::optional<size_t> weights, exits;
  // The pairing rules apply only when the list holds both a weights item and an exits item.
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind == FileKind::Weights) weights = i;
    if (items[i].kind == FileKind::Exits) exits = i;
  }
  const bool pairKnown = weights && exits;
  if (pairKnown && (usable[*weights] || usable[*exits])) {
    std::string why;
    // A usable file without its partner is refused as well, naming the partner that lacks; two
    // usable files with different program counts are both refused.
    if (!usable[*weights] || !usable[*exits]) {
      const Item& lacking = items[usable[*weights] ? *exits : *weights];
      why = "manca " + lacking.name + " valido: i file programmi si ripristinano solo insieme";
    } else {
      why = WhyNotAPair(bytes[*weights], bytes[*exits]);
    }
    if (!why.empty()) {
      for (const size_t i : {*weights, *exits}) {
        if (!usable[i]) continue;
        report.refused.push_back(items[i].name + ": " + why);
        usable[i] = false;
      }
    }
  }

  // The questions, for the files the panel has.
  std::vector<bool> wanted(items.size(), false);
  // The pair is asked once, at the weights item, and counts as overwriting when either program
  // file exists on the panel. A file the panel lacks is restored without a question, and a No to
  // the pair declines both names.
  for (size_t i = 0; i < items.size(); ++i) {
    if (!usable[i]) continue;
    const bool pair = pairKnown && (i == *weights || i == *exits);
    if (pair && i == *exits) continue;  // asked with the weights
    const bool overwrites =
        pair ? Exists(items[*weights].local) || Exists(items[*exits].local) : Exists(items[i].local);
    const bool yes = !overwrites || dialogs.Confirm(pair ? kAskPrograms : items[i].question.c_str());
    if (!yes) {
      report.declined.push_back(items[i].name);
      if (pair) report.declined.push_back(items[*exits].name);
      continue;
    }
    wanted[i] = true;
    if (pair) wanted[*exits] = true;
  }

  // The program pair goes through ReplaceFilesTogether with programIntent, so a crash partway
  // through is finished at the next start; every other file is replaced on its own. A failure is
  // recorded, and the remaining files are still written.
  aside([&] {
    for (size_t i = 0; i < items.size(); ++i) {
      // Exits is written together with weights, never alone.
      if (!wanted[i] || (pairKnown && i == *exits)) continue;
      std::string error;
      if (pairKnown && i == *weights) {
        const Item &w = items[*weights], &e = items[*exits];
        if (ReplaceFilesTogether(
                {{w.local, w.local + ".work", bytes[*weights]}, {e.local, e.local + ".work", bytes[*exits]}},
                programIntent, error)) {
          report.restored.push_back(w.name);
          report.restored.push_back(e.name);
          report.programsChanged = true;
        } else {
          report.failed.push_back(w.name + ", " + e.name + ": " + error);
        }
        continue;
      }
      // The settings may live in a folder of their own not made yet.
      std::error_code ec;
      // A failure to create the folder is not reported here; ReplaceFile then cannot open its work
      // file and reports that instead.
      std::filesystem::create_directories(DirOf(items[i].local), ec);
      if (ReplaceFile(items[i].local, bytes[i], error)) {
        report.restored.push_back(items[i].name);
        // Any file other than the program pair sets settingsChanged, the lot archive included when
        // it is among items.
        report.settingsChanged = true;
      } else {
        report.failed.push_back(error);
      }
    }
  });
  return report;
}

// notes begins with a line break so it can follow a headline, and substr(1) drops that break when
// the notes stand alone. Failures give an error box listing what was restored plus the notes;
// otherwise a restore gives the done box; otherwise refusals give an error box; otherwise absent
// files are reported only when nothing was declined.
void TellRestore(const RestoreReport& report, OperatorDialogs& dialogs) {
  std::string notes;
  if (!report.refused.empty())
    notes += "\n" + std::string(kNotRestored) + "\n" + Listed(report.refused, "\n");
  if (!report.absent.empty()) notes += "\n" + std::string(kNotOnMedium) + Listed(report.absent);
  if (!report.failed.empty()) {
    std::string text = std::string(kRestoreFailed) + "\n" + Listed(report.failed, "\n");
    if (!report.restored.empty()) text += "\nRipristinati: " + Listed(report.restored);
    dialogs.Error(text + notes);
    return;
  }
  if (!report.restored.empty()) {
    dialogs.Information(kRestored + notes);
    return;
  }
  if (!report.refused.empty()) {
    dialogs.Error(notes.substr(1));
    return;
  }
  // Nothing on the medium to restore; answered No to all: nothing to say.
  if (report.declined.empty() && !report.absent.empty()) dialogs.Information(notes.substr(1));
}

}  // namespace backup
