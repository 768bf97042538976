// The machine's settings, programs and lot archive copied to a backup
// medium (a USB stick, or a folder given by hand) and the settings and
// programs taken back from it.
//
// Every file is written whole to a work file beside its target, flushed to
// the device, renamed over the target, and then the folder is flushed: a
// stick pulled at any moment holds the old copy or the new one, never half
// of one, and a copy is said to be saved only once it is on the stick. A
// restore reads the stick's file whole and checks it before the panel's
// file is replaced the same way, so a stick that fails half-way leaves the
// panel's file as it was. The two program files go back together or not
// at all (an intent file finishes a pair a crash interrupted).
//
// Beside its files at the top of the medium, each save leaves a dated
// folder "pv6-AAAAMMGG-hhmmss" with the same files and a manifest (name,
// size, SHA-256 of each), so one stick holds several days and a restore
// from a dated copy is checked against its manifest.
//
// Failures are said in words that name the file: nothing here throws.
// Questions and messages go through OperatorDialogs; the copying runs
// through the caller's Aside (a worker while the window goes on).
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "DataFiles.h"
#include "OperatorDialogs.h"

namespace backup {

// The operator's texts.
constexpr const char* kNoMedium = "Chiavetta USB non presente o non leggibile!";
constexpr const char* kAskConfiguration = "Sovrascrivere configurazione!";
constexpr const char* kAskWeights = "Sovrascrivere File programmi Pesi!";
constexpr const char* kAskExits = "Sovrascrivere File programmi Uscite!";
// The two program files go back as one pair, with one question.
constexpr const char* kAskPrograms = "Sovrascrivere File programmi Pesi e Uscite!";
constexpr const char* kAskLotArchive = "Sovrascrivere Archivio Bolle su USB?";
constexpr const char* kSaved = "Salvataggio effettuato!";
constexpr const char* kRestored = "Ripristino effettuato!";
constexpr const char* kLotsSaved = "Salvataggio Bolle effettuato!";
constexpr const char* kSaveFailed = "Salvataggio non riuscito:";
constexpr const char* kRestoreFailed = "Ripristino non riuscito:";
// Followed by the names, separated by ", ".
constexpr const char* kNotOnPanel = "Non presenti sul PC, non salvati: ";
constexpr const char* kNotOnMedium = "Non presenti sulla chiavetta USB: ";
constexpr const char* kNotRestored = "Non ripristinati:";
constexpr const char* kNoLotArchiveToSave = "Archivio Bolle non presente: nulla da salvare.";

// The names on the medium.
constexpr const char* kSettingsName = datafiles::kSettings;
constexpr const char* kMachineConfigName = datafiles::kMachineConfig;
constexpr const char* kWeightsName = datafiles::kProgramWeights;
constexpr const char* kExitsName = datafiles::kProgramExits;
constexpr const char* kLotArchiveName = datafiles::kLotArchive;
constexpr const char* kManifestName = "manifest.txt";

// What a file holds, to check a file of the medium before it goes back.
enum class FileKind { Settings, MachineConfig, Weights, Exits, LotArchive };

// One file of a save or a restore.
struct Item {
  FileKind kind;
  std::string name;      // on the medium
  std::string local;     // on the panel, absolute
  std::string question;  // asked before a file is overwritten
};

// The settings and programs, in the order they are handled: settings,
// machine configuration, weights and exits of the programs.
std::vector<Item> SettingsItems(const std::string& settingsPath, const std::string& machineConfigPath,
                                const std::string& weightsPath, const std::string& exitsPath);
Item LotArchiveItem(const std::string& archivePath);

// The path of the entry of folder that is name spelt in any case (a stick
// formatted FAT keeps "PV6.INI"): the exact name first, else the first
// match by name. Empty when there is none.
std::string FindEntry(const std::string& folder, const std::string& name);

// Copies source to target through "<target>.work": written whole, flushed,
// renamed over target, the folder flushed. size and sha256 are those of
// the bytes written. On failure the work file is removed, target is as it
// was and error names the file and the reason.
enum class CopyOutcome { Copied, SourceMissing, Failed };
struct CopyFacts {
  std::uint64_t size = 0;
  std::string sha256;
};
CopyOutcome CopyFileSafely(const std::string& source, const std::string& target, CopyFacts& facts,
                           std::string& error);

// ------------------------------------------------------------ dated copies

// "pv6-AAAAMMGG-hhmmss" of the local time when.
std::string DatedFolderName(std::time_t when);
// A dated folder's name (a second one of the same second ends "-2", "-3"
// ...); its date and time as the operator reads them, "13-12-2026
// 04:15:02", empty when name is none.
std::string DatedFolderDate(const std::string& name);
// The dated copies on the medium that hold one of names at least, newest
// first.
std::vector<std::string> DatedFolders(const std::string& medium, const std::vector<std::string>& names);

// ---------------------------------------------------------------- manifest

struct ManifestEntry {
  std::string name;
  std::uint64_t size = 0;
  std::string sha256;  // 64 small hexadecimal digits
  bool operator==(const ManifestEntry&) const = default;
};
// One line per file, CR LF: the name left-aligned in 12, a space, the size
// right-aligned in 12, a space, the SHA-256.
std::string BuildManifest(const std::vector<ManifestEntry>& entries);
// False with why when a line is not one of BuildManifest's.
bool ParseManifest(const std::string& text, std::vector<ManifestEntry>& entries, std::string& why);

// ------------------------------------------------------------------ checks

// Why bytes cannot be a file of this kind; empty when they can. A settings
// file is text of sections and keys; a machine configuration is one record
// of 151 bytes of its layout; program files and the lot archive are whole
// records of their size.
std::string WhyNotA(FileKind kind, const std::string& bytes);
// Why the two program files are not one pair (a file missing, or a
// different number of programs in each); empty when they are.
std::string WhyNotAPair(const std::string& weights, const std::string& exits);

// ------------------------------------------------------------------ the commands

// Runs copying work: on a worker while the window goes on, or right here.
using Aside = std::function<void(const std::function<void()>&)>;
void RightHere(const std::function<void()>& work);

struct SaveReport {
  std::vector<std::string> copied;    // names written to the top of the medium
  std::vector<std::string> missing;   // not on the panel: skipped
  std::vector<std::string> declined;  // the operator answered No
  std::vector<std::string> failed;    // "name: reason"
  std::string datedFolder;            // the dated copy left, empty when none
};

// Each item present on the panel is copied to the top of medium, after its
// question when the medium has it already (answered No: skipped); a file
// missing on the panel is skipped and the others go on. The files copied
// then go into a dated folder of when, with their manifest. The questions
// are all asked before the copying starts.
SaveReport Save(const std::vector<Item>& items, const std::string& medium, std::time_t when,
                OperatorDialogs& dialogs, const Aside& aside);
// The messages of a save: the failures as an error naming each file;
// otherwise done when something was copied, with the files skipped.
void TellSave(const SaveReport& report, OperatorDialogs& dialogs, const std::string& done);

struct RestoreReport {
  std::vector<std::string> restored;  // names
  std::vector<std::string> absent;    // not on the medium
  std::vector<std::string> refused;   // "name: why" (wrong size, not its manifest's, half a pair)
  std::vector<std::string> declined;  // the operator answered No
  std::vector<std::string> failed;    // "name: reason": the panel's file is as it was
  bool settingsChanged = false;       // the settings or the machine configuration
  bool programsChanged = false;
};

// The items back from source (the top of the medium, or a dated copy,
// checked against its manifest when withManifest). Every file is read and
// checked first; the program pair goes back whole or not at all, through
// programIntent; a file that is on the panel is overwritten only after
// its question (one for the pair).
RestoreReport Restore(const std::vector<Item>& items, const std::string& source, bool withManifest,
                      const std::string& programIntent, OperatorDialogs& dialogs, const Aside& aside);
void TellRestore(const RestoreReport& report, OperatorDialogs& dialogs);

}  // namespace backup
