// The settings, programs and lot archive copied to a backup medium and the
// settings and programs taken back: a folder stands for the stick, and a
// small loop-mounted filesystem for a stick that is full or read-only when
// the machine lets the test mount one (else a file-size limit stands for a
// full stick).
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>

#include "AtomicFile.h"
#include "Backup.h"
#include "Sha256.h"
#include "TempDir.h"
#include "pv6arc.h"

using namespace backup;
using Kind = ScriptedDialogs::Kind;

namespace {

// Boxes that answer each question in turn from a list (then Yes).
struct Answers : ScriptedDialogs {
  std::deque<bool> next;
  bool Confirm(const std::string& text) override {
    const bool yes = next.empty() ? true : next.front();
    if (!next.empty()) next.pop_front();
    SetConfirmAnswer(yes);
    return ScriptedDialogs::Confirm(text);
  }
};

std::string Weights(int programs) {
  std::string bytes;
  for (int n = 1; n <= programs; ++n) {
    rcProgramma p;
    p.NomeProgramma = "PROG " + std::to_string(n);
    p.LimiteCal[0] = std::to_string(50 + n);
    bytes += cProgramStore::BuildWeightsRecord(p);
  }
  return bytes;
}

std::string Exits(int programs) {
  std::string bytes;
  for (int n = 1; n <= programs; ++n) {
    rcProgramma p;
    p.Uscita[0] = std::to_string(n);
    bytes += cProgramStore::BuildExitsRecord(p);
  }
  return bytes;
}

const std::string kIni = "[encoder]\r\ndelay tara=  5\r\n[custom]\r\nxmoltiply=0\r\n";

// A panel's folder with its four files, and a medium beside it.
struct Station {
  TempDir panel, medium;
  std::string ini = kIni, cfg = BuildConfigRecord(rcConfigMacchina{}), weights = Weights(3), exits = Exits(3);
  Station() { WriteAll(); }
  void WriteAll() {
    panel.Write("pv6.ini", ini);
    panel.Write("q52.cfg", cfg);
    panel.Write("prgpes.dat", weights);
    panel.Write("prgusc.dat", exits);
  }
  std::vector<Item> Items() const {
    return SettingsItems(panel / "pv6.ini", panel / "q52.cfg", panel / "prgpes.dat", panel / "prgusc.dat");
  }
  SaveReport SaveTo(const std::string& folder, OperatorDialogs& dialogs, std::time_t when = 1'800'000'000) {
    SaveReport report = Save(Items(), folder, when, dialogs, RightHere);
    TellSave(report, dialogs, kSaved);
    return report;
  }
  RestoreReport RestoreFrom(const std::string& folder, OperatorDialogs& dialogs, bool manifest = false) {
    RestoreReport report = Restore(Items(), folder, manifest, panel / "prgpes.chg", dialogs, RightHere);
    TellRestore(report, dialogs);
    return report;
  }
  // The panel's four files as they were written.
  void ExpectPanelUntouched() const { ExpectPanelHolds(ini, cfg, weights, exits); }
  void ExpectPanelHolds(const std::string& i, const std::string& c, const std::string& w,
                        const std::string& e) const {
    EXPECT_EQ(panel.Read("pv6.ini"), i);
    EXPECT_EQ(panel.Read("q52.cfg"), c);
    EXPECT_EQ(panel.Read("prgpes.dat"), w);
    EXPECT_EQ(panel.Read("prgusc.dat"), e);
  }
};

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const auto& t : texts) all += t + "|";
  return all;
}

// A small filesystem of its own, loop-mounted on a folder: a stick that
// can be filled up or made read-only. Only where the test may mount.
struct SmallStick {
  TempDir holder;
  std::string image = holder / "stick.img", mountPoint = holder / "stick";
  bool mounted = false;
  explicit SmallStick(int kilobytes) {
    std::filesystem::create_directory(mountPoint);
    if (::geteuid() != 0) return;
    const std::string make =
        "truncate -s " + std::to_string(kilobytes) + "K " + image + " && mkfs.ext4 -q -m 0 -O ^has_journal " +
        image + " >/dev/null 2>&1 && mount -o loop " + image + " " + mountPoint + " >/dev/null 2>&1";
    mounted = std::system(make.c_str()) == 0;
    if (mounted) std::filesystem::remove_all(mountPoint + "/lost+found");
  }
  bool ReadOnly() {
    return std::system(("mount -o remount,ro " + mountPoint + " >/dev/null 2>&1").c_str()) == 0;
  }
  ~SmallStick() {
    if (mounted) ::umount2(mountPoint.c_str(), MNT_DETACH);
  }
  std::string Read(const std::string& name) const {
    return ReadWholeFile(mountPoint + "/" + name).value_or("<none>");
  }
};

}  // namespace

// ----------------------------------------------------------------- SHA-256

TEST(Sha256, KnownDigestsWholeAndInPieces) {
  const struct {
    std::string bytes;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cSha256::Of(c.bytes), c.digest) << c.bytes.size();
    // Fed in pieces of every size from 1 to 130 in turn: the same digest.
    cSha256 pieces;
    for (size_t at = 0, step = 1; at < c.bytes.size(); at += step, step = step % 130 + 1)
      pieces.Add(std::string_view(c.bytes).substr(at, step));
    EXPECT_EQ(pieces.HexDigest(), c.digest) << c.bytes.size();
  }
}

// ------------------------------------------------------------- save

TEST(BackupSave, AnEmptyStickTakesTheFourFilesWithoutAQuestionAndADatedCopyWithItsManifest) {
  Station s;
  ScriptedDialogs dialogs;
  const SaveReport report = s.SaveTo(s.medium.path, dialogs);
  EXPECT_TRUE(dialogs.Texts(Kind::Confirmation).empty());
  EXPECT_EQ(dialogs.Texts(Kind::Information), std::vector<std::string>{"Salvataggio effettuato!"});
  EXPECT_EQ(s.medium.Read("pv6.ini"), s.ini);
  EXPECT_EQ(s.medium.Read("q52.cfg"), s.cfg);
  EXPECT_EQ(s.medium.Read("prgpes.dat"), s.weights);
  EXPECT_EQ(s.medium.Read("prgusc.dat"), s.exits);

  const std::string dated = DatedFolderName(1'800'000'000);
  EXPECT_EQ(report.datedFolder, dated);
  ASSERT_EQ(Names(s.medium.path),
            (std::vector<std::string>{"prgpes.dat", "prgusc.dat", dated, "pv6.ini", "q52.cfg"}));
  EXPECT_EQ(Names(s.medium / dated),
            (std::vector<std::string>{"manifest.txt", "prgpes.dat", "prgusc.dat", "pv6.ini", "q52.cfg"}));
  EXPECT_EQ(s.medium.Read(dated + "/prgpes.dat"), s.weights);
  std::vector<ManifestEntry> manifest;
  std::string why;
  ASSERT_TRUE(ParseManifest(s.medium.Read(dated + "/manifest.txt"), manifest, why)) << why;
  const std::vector<ManifestEntry> expected = {
      {"pv6.ini", s.ini.size(), cSha256::Of(s.ini)},
      {"q52.cfg", s.cfg.size(), cSha256::Of(s.cfg)},
      {"prgpes.dat", s.weights.size(), cSha256::Of(s.weights)},
      {"prgusc.dat", s.exits.size(), cSha256::Of(s.exits)},
  };
  EXPECT_EQ(manifest, expected);
}

TEST(BackupSave, SavingAgainAsksTheFourQuestionsInOrderAndNoToAllCopiesNothingAndSaysNothing) {
  Station s;
  ScriptedDialogs first;
  s.SaveTo(s.medium.path, first);
  const std::string before = s.medium.Read("pv6.ini");
  s.ini = "[custom]\r\nxmoltiply=2\r\n";
  s.WriteAll();
  Answers dialogs;
  dialogs.next = {false, false, false, false};
  const SaveReport report = s.SaveTo(s.medium.path, dialogs, 1'800'000'100);
  EXPECT_EQ(dialogs.Texts(Kind::Confirmation),
            (std::vector<std::string>{"Sovrascrivere configurazione!", "Sovrascrivere configurazione!",
                                      "Sovrascrivere File programmi Pesi!",
                                      "Sovrascrivere File programmi Uscite!"}));
  EXPECT_TRUE(dialogs.Texts(Kind::Information).empty());
  EXPECT_TRUE(report.copied.empty());
  EXPECT_EQ(s.medium.Read("pv6.ini"), before);
  EXPECT_FALSE(s.medium.Exists(DatedFolderName(1'800'000'100)));

  // Yes to the settings alone: the dated copy holds what this save copied.
  Answers some;
  some.next = {true, false, false, false};
  const SaveReport second = s.SaveTo(s.medium.path, some, 1'800'000'200);
  EXPECT_EQ(s.medium.Read("pv6.ini"), s.ini);
  EXPECT_EQ(Names(s.medium / second.datedFolder), (std::vector<std::string>{"manifest.txt", "pv6.ini"}));
  EXPECT_EQ(some.Texts(Kind::Information), std::vector<std::string>{"Salvataggio effettuato!"});
}

// A new installation has no settings file yet: the others are saved all
// the same and the operator is told which file was not.
TEST(BackupSave, AFileMissingOnThePanelIsSkippedAndNamed) {
  Station s;
  std::filesystem::remove(s.panel / "pv6.ini");
  ScriptedDialogs dialogs;
  const SaveReport report = s.SaveTo(s.medium.path, dialogs);
  EXPECT_EQ(report.copied, (std::vector<std::string>{"q52.cfg", "prgpes.dat", "prgusc.dat"}));
  EXPECT_EQ(dialogs.Texts(Kind::Information),
            std::vector<std::string>{"Salvataggio effettuato!\nNon presenti sul PC, non salvati: pv6.ini"});
  EXPECT_FALSE(s.medium.Exists("pv6.ini"));
  EXPECT_EQ(s.medium.Read("prgusc.dat"), s.exits);

  // Nothing at all on the panel: nothing saved, and said.
  Station empty;
  for (const char* name : {"pv6.ini", "q52.cfg", "prgpes.dat", "prgusc.dat"})
    std::filesystem::remove(empty.panel / name);
  ScriptedDialogs none;
  empty.SaveTo(empty.medium.path, none);
  EXPECT_EQ(
      none.Texts(Kind::Information),
      std::vector<std::string>{"Non presenti sul PC, non salvati: pv6.ini, q52.cfg, prgpes.dat, prgusc.dat"});
  EXPECT_TRUE(Names(empty.medium.path).empty());
}

// A stick formatted FAT keeps names in capitals: "PV6.INI" is the settings
// file, asked about and overwritten, never doubled by a "pv6.ini" beside it.
TEST(BackupSave, ANameInAnotherCaseOnTheStickIsTheSameFile) {
  Station s;
  s.medium.Write("PV6.INI", "old");
  Answers dialogs;
  s.SaveTo(s.medium.path, dialogs);
  EXPECT_EQ(dialogs.Texts(Kind::Confirmation), std::vector<std::string>{"Sovrascrivere configurazione!"});
  EXPECT_EQ(s.medium.Read("PV6.INI"), s.ini);
  EXPECT_FALSE(s.medium.Exists("pv6.ini"));
}

// A name on the stick that is a folder: the copy fails, named; the other
// files are saved; no "saved" message.
TEST(BackupSave, AFolderWhereAFileShouldBeIsAFailureNamed) {
  Station s;
  std::filesystem::create_directory(s.medium / "q52.cfg");
  ScriptedDialogs dialogs;
  const SaveReport report = s.SaveTo(s.medium.path, dialogs);
  ASSERT_EQ(report.failed.size(), 1u);
  EXPECT_NE(report.failed[0].find("q52.cfg"), std::string::npos);
  const auto errors = dialogs.Texts(Kind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Salvataggio non riuscito:\n", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find("q52.cfg"), std::string::npos);
  EXPECT_TRUE(dialogs.Texts(Kind::Information).empty());
  EXPECT_EQ(s.medium.Read("prgpes.dat"), s.weights);
  EXPECT_FALSE(s.medium.Exists("q52.cfg.work"));
}

// A stick that fills up half-way: the file it could not take is named, the
// copy already on the stick is left whole, no work file stays, no "saved".
// A file-size limit stands for the full stick, in a child process.
TEST(BackupSave, AFullStickLeavesTheOldCopyWholeAndNamesTheFile) {
  Station s;
  s.medium.Write("prgpes.dat", Weights(2));  // an older save
  s.weights = Weights(400);                  // 50 400 bytes: more than the stick takes
  s.WriteAll();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{20'000, 20'000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ScriptedDialogs dialogs;
    const SaveReport report = s.SaveTo(s.medium.path, dialogs);
    const auto errors = dialogs.Texts(Kind::Error);
    const bool named = errors.size() == 1 && errors[0].find("prgpes.dat") != std::string::npos;
    ::_exit(!named ? 1 : !dialogs.Texts(Kind::Information).empty() ? 2 : report.copied.size() != 3 ? 3 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not named, 2: said saved, 3: the other files not saved";
  EXPECT_EQ(s.medium.Read("prgpes.dat"), Weights(2));
  EXPECT_EQ(s.medium.Read("prgusc.dat"), s.exits);
  EXPECT_FALSE(s.medium.Exists("prgpes.dat.work"));
  // The dated copy did not end: it is not left half made.
  for (const auto& name : Names(s.medium.path)) EXPECT_TRUE(DatedFolderDate(name).empty()) << name;
}

TEST(BackupSave, ASmallStickThatFillsUpOrIsReadOnlyNamesTheFileAndKeepsWhatItHeld) {
  SmallStick stick(512);
  if (!stick.mounted) GTEST_SKIP() << "no loop mount here (needs root and mkfs.ext4)";
  Station s;
  ScriptedDialogs first;
  s.SaveTo(stick.mountPoint, first);
  ASSERT_EQ(first.Texts(Kind::Information), std::vector<std::string>{"Salvataggio effettuato!"});
  EXPECT_EQ(stick.Read("prgpes.dat"), s.weights);

  // Full: a program file larger than the stick.
  s.weights = Weights(6000);  // 756 000 bytes
  s.exits = Exits(6000);
  s.WriteAll();
  ScriptedDialogs full;
  const SaveReport report = s.SaveTo(stick.mountPoint, full, 1'800'000'500);
  ASSERT_FALSE(report.failed.empty());
  const auto errors = full.Texts(Kind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("prgpes.dat"), std::string::npos) << errors[0];
  EXPECT_TRUE(full.Texts(Kind::Information).empty());
  EXPECT_EQ(stick.Read("prgpes.dat"), Weights(3));
  EXPECT_FALSE(std::filesystem::exists(stick.mountPoint + "/prgpes.dat.work"));
  EXPECT_FALSE(std::filesystem::exists(stick.mountPoint + "/" + DatedFolderName(1'800'000'500)));

  // Read-only: every file named, the stick as it was, the panel untouched.
  ASSERT_TRUE(stick.ReadOnly());
  s.weights = Weights(4);
  s.exits = Exits(4);
  s.WriteAll();
  ScriptedDialogs readOnly;
  s.SaveTo(stick.mountPoint, readOnly, 1'800'000'600);
  const auto refused = readOnly.Texts(Kind::Error);
  ASSERT_EQ(refused.size(), 1u);
  for (const char* name : {"pv6.ini", "q52.cfg", "prgpes.dat", "prgusc.dat"})
    EXPECT_NE(refused[0].find(name), std::string::npos) << name << " in " << refused[0];
  EXPECT_EQ(stick.Read("prgpes.dat"), Weights(3));
  s.ExpectPanelUntouched();
}

// ------------------------------------------------------------- restore

TEST(BackupRestore, TheFilesComeBackByteForByteAfterOneQuestionEachAndOneForThePair) {
  Station s;
  ScriptedDialogs saved;
  s.SaveTo(s.medium.path, saved);
  const std::string ini = s.ini, cfg = s.cfg, weights = s.weights, exits = s.exits;  // what the stick holds
  s.ini = "[custom]\r\nxmoltiply=3\r\n";
  s.cfg[4] = '2';
  s.weights = Weights(5);
  s.exits = Exits(5);
  s.WriteAll();
  ScriptedDialogs dialogs;
  const RestoreReport report = s.RestoreFrom(s.medium.path, dialogs);
  EXPECT_EQ(dialogs.Texts(Kind::Confirmation),
            (std::vector<std::string>{"Sovrascrivere configurazione!", "Sovrascrivere configurazione!",
                                      "Sovrascrivere File programmi Pesi e Uscite!"}));
  EXPECT_EQ(dialogs.Texts(Kind::Information), std::vector<std::string>{"Ripristino effettuato!"});
  EXPECT_TRUE(report.settingsChanged);
  EXPECT_TRUE(report.programsChanged);
  s.ExpectPanelHolds(ini, cfg, weights, exits);
  for (const char* name : {"pv6.ini.work", "prgpes.dat.work", "prgusc.dat.work", "prgpes.chg"})
    EXPECT_FALSE(s.panel.Exists(name)) << name;
}

// A panel without the files (a new panel PC) takes them with no question;
// its settings folder is made when it is not there yet.
TEST(BackupRestore, ANewPanelTakesTheFilesWithoutAQuestion) {
  Station old;
  ScriptedDialogs saved;
  old.SaveTo(old.medium.path, saved);
  TempDir fresh;
  const auto items =
      SettingsItems(fresh / "config/pv6.ini", fresh / "q52.cfg", fresh / "prgpes.dat", fresh / "prgusc.dat");
  ScriptedDialogs dialogs;
  const RestoreReport report =
      Restore(items, old.medium.path, false, fresh / "prgpes.chg", dialogs, RightHere);
  TellRestore(report, dialogs);
  EXPECT_TRUE(dialogs.Texts(Kind::Confirmation).empty());
  EXPECT_EQ(dialogs.Texts(Kind::Information), std::vector<std::string>{"Ripristino effettuato!"});
  EXPECT_EQ(fresh.Read("config/pv6.ini"), old.ini);
  EXPECT_EQ(fresh.Read("prgusc.dat"), old.exits);
}

// The program files stay a pair: a stick with one of them, or with two of
// a different number of programs, gives neither back, and says why.
TEST(BackupRestore, TheProgramFilesComeBackAsAPairOrNotAtAll) {
  const struct {
    const char* what;
    std::string weights, exits;  // on the stick; empty: not there
    const char* said;
  } cases[] = {
      {"weights only", Weights(2), "", "manca prgusc.dat valido"},
      {"exits only", "", Exits(2), "manca prgpes.dat valido"},
      {"exits damaged", Weights(2), Exits(2) + "x", "manca prgusc.dat valido"},
      {"counts differ", Weights(2), Exits(3), "prgpes.dat ha 2 programmi, prgusc.dat 3: non sono una coppia"},
  };
  for (const auto& c : cases) {
    Station s;
    if (!c.weights.empty()) s.medium.Write("prgpes.dat", c.weights);
    if (!c.exits.empty()) s.medium.Write("prgusc.dat", c.exits);
    ScriptedDialogs dialogs;
    const RestoreReport report = s.RestoreFrom(s.medium.path, dialogs);
    EXPECT_FALSE(report.programsChanged) << c.what;
    EXPECT_TRUE(dialogs.Texts(Kind::Confirmation).empty()) << c.what;
    const auto errors = dialogs.Texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1u) << c.what;
    EXPECT_NE(errors[0].find(c.said), std::string::npos) << c.what << ": " << errors[0];
    s.ExpectPanelUntouched();
  }
}

// Files of the wrong size or from another program are refused, each named
// with what is wrong; the good files beside them come back.
TEST(BackupRestore, FilesOfTheWrongSizeOrFromAnotherProgramAreRefusedByName) {
  std::string cfgLetters = BuildConfigRecord(rcConfigMacchina{});
  cfgLetters[7] = 'X';  // the cups per line
  const struct {
    const char* name;
    std::string bytes;
    const char* said;
  } cases[] = {
      {"q52.cfg", BuildConfigRecord(rcConfigMacchina{}).substr(0, 150),
       "q52.cfg: lunghezza 150 byte, attesi 151"},
      {"q52.cfg", std::string(151, 'z'), "q52.cfg: non è una configurazione macchina"},
      {"q52.cfg", cfgLetters, "q52.cfg: valori non validi"},
      {"pv6.ini", std::string("[custom]\0\1\2", 11), "pv6.ini: contiene byte nulli"},
      {"pv6.ini", "[Desktop Entry]\nName=Other\n", "pv6.ini: nessuna delle sezioni"},
      {"pv6.ini", "MZ\x90 binary junk\n", "pv6.ini: riga 1 non è né una sezione né una chiave"},
      {"prgpes.dat", Weights(2) + "x", "prgpes.dat: lunghezza 253 byte, non un multiplo di 126"},
      {"prgusc.dat", std::string(252, '\n'), "prgusc.dat: contiene caratteri di controllo"},
  };
  for (const auto& c : cases) {
    Station s;
    ScriptedDialogs saved;
    s.SaveTo(s.medium.path, saved);
    s.medium.Write(c.name, c.bytes);
    s.ini = "[custom]\r\nxmoltiply=4\r\n";
    s.cfg[4] = '3';
    s.weights = Weights(1);
    s.exits = Exits(1);
    s.WriteAll();
    ScriptedDialogs dialogs;
    const RestoreReport report = s.RestoreFrom(s.medium.path, dialogs);
    const auto texts = dialogs.Texts(Kind::Information);
    ASSERT_EQ(texts.size(), 1u) << c.name;
    EXPECT_EQ(texts[0].rfind("Ripristino effettuato!\nNon ripristinati:\n", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find(c.said), std::string::npos) << texts[0];
    // The refused file, and its pair partner, stay as the panel had them.
    const std::string name = c.name;
    if (name == "q52.cfg") {
      EXPECT_EQ(s.panel.Read("q52.cfg"), s.cfg);
    }
    if (name == "pv6.ini") {
      EXPECT_EQ(s.panel.Read("pv6.ini"), s.ini);
    }
    if (name == "prgpes.dat" || name == "prgusc.dat") {
      EXPECT_EQ(s.panel.Read("prgpes.dat"), s.weights);
      EXPECT_EQ(s.panel.Read("prgusc.dat"), s.exits);
      EXPECT_FALSE(report.programsChanged);
    }
    EXPECT_FALSE(report.restored.empty()) << c.name;
  }
}

TEST(BackupRestore, AStickWithNoneOfTheFilesSaysSoAndAFolderInPlaceOfAFileIsNamed) {
  Station s;
  ScriptedDialogs dialogs;
  const RestoreReport report = s.RestoreFrom(s.medium.path, dialogs);
  EXPECT_TRUE(report.restored.empty());
  EXPECT_EQ(
      dialogs.Texts(Kind::Information),
      std::vector<std::string>{"Non presenti sulla chiavetta USB: pv6.ini, q52.cfg, prgpes.dat, prgusc.dat"});
  s.ExpectPanelUntouched();

  std::filesystem::create_directory(s.medium / "PV6.INI");
  ScriptedDialogs folder;
  s.RestoreFrom(s.medium.path, folder);
  const auto errors = folder.Texts(Kind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("pv6.ini: non è un file"), std::string::npos) << errors[0];
  s.ExpectPanelUntouched();
}

// A restore whose writing fails (the panel's disk full: a file-size limit
// here) leaves every file of the panel as it was and names the file.
TEST(BackupRestore, AWriteThatFailsLeavesThePanelsFilesAsTheyWere) {
  Station s;
  s.medium.Write("prgpes.dat", Weights(400));
  s.medium.Write("prgusc.dat", Exits(400));  // 100 800 bytes
  s.medium.Write("q52.cfg", s.cfg);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{60'000, 60'000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ScriptedDialogs dialogs;
    const RestoreReport report = s.RestoreFrom(s.medium.path, dialogs);
    const auto errors = dialogs.Texts(Kind::Error);
    const bool named =
        errors.size() == 1 && errors[0].rfind("Ripristino non riuscito:\nprgpes.dat, prgusc.dat: ", 0) == 0;
    ::_exit(!named                                                   ? 1
            : report.programsChanged                                 ? 2
            : report.restored != std::vector<std::string>{"q52.cfg"} ? 3
                                                                     : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not named, 2: said restored, 3: the configuration not restored";
  s.ExpectPanelUntouched();
  for (const char* name : {"prgpes.dat.work", "prgusc.dat.work", "prgpes.chg"})
    EXPECT_FALSE(s.panel.Exists(name)) << name;
}

// A dated copy comes back only as its manifest says it was saved.
TEST(BackupRestore, ADatedCopyIsCheckedAgainstItsManifest) {
  Station s;
  ScriptedDialogs saved;
  const SaveReport report = s.SaveTo(s.medium.path, saved);
  const std::string dated = s.medium / report.datedFolder;
  ASSERT_EQ(DatedFolders(s.medium.path, {"pv6.ini", "prgpes.dat"}),
            std::vector<std::string>{report.datedFolder});
  const std::string savedIni = s.ini, savedWeights = s.weights;
  s.ini = "[custom]\r\nxmoltiply=5\r\n";
  s.weights = Weights(1);
  s.exits = Exits(1);
  s.WriteAll();

  // One byte changed in the weights, same size: the pair stays out.
  std::string weights = savedWeights;
  weights[3] = 'Q';
  std::ofstream(dated + "/prgpes.dat", std::ios::binary) << weights;
  ScriptedDialogs dialogs;
  const RestoreReport restored = s.RestoreFrom(dated, dialogs, true);
  EXPECT_EQ(restored.restored, (std::vector<std::string>{"pv6.ini", "q52.cfg"}));
  const std::string said = Joined(dialogs.Texts(Kind::Information));
  EXPECT_NE(said.find("prgpes.dat: non corrisponde al manifest della copia"), std::string::npos) << said;
  EXPECT_EQ(s.panel.Read("pv6.ini"), savedIni);
  EXPECT_EQ(s.panel.Read("prgpes.dat"), s.weights);

  // No manifest: nothing of it comes back.
  std::filesystem::remove(dated + "/manifest.txt");
  s.WriteAll();
  ScriptedDialogs none;
  const RestoreReport refused = s.RestoreFrom(dated, none, true);
  EXPECT_TRUE(refused.restored.empty());
  const std::string errors = Joined(none.Texts(Kind::Error));
  EXPECT_NE(errors.find("pv6.ini: la copia non ha il suo manifest.txt"), std::string::npos) << errors;
  s.ExpectPanelUntouched();
}

// ------------------------------------------------------------- the pieces

TEST(BackupManifest, ReadsBackWhatItWritesAndRefusesOtherLines) {
  const std::vector<ManifestEntry> entries = {{"pv6.ini", 57, cSha256::Of("x")},
                                              {"bolle.dat", 195000000, cSha256::Of("y")}};
  std::vector<ManifestEntry> back;
  std::string why;
  ASSERT_TRUE(ParseManifest(BuildManifest(entries), back, why)) << why;
  EXPECT_EQ(back, entries);
  EXPECT_EQ(BuildManifest(entries).substr(0, 27), "pv6.ini                57 2");
  const std::string bad[] = {
      "pv6.ini 57 " + cSha256::Of("x") + "\r\n",                         // not in its columns
      BuildManifest({{"pv6.ini", 57, std::string(64, 'G')}}),            // not hexadecimal
      BuildManifest({{"pv6.ini", 57, cSha256::Of("x")}}).substr(0, 40),  // cut short
  };
  for (const auto& text : bad) {
    EXPECT_FALSE(ParseManifest(text, back, why)) << text;
    EXPECT_NE(why.find("manifest.txt, riga 1"), std::string::npos);
  }
}

TEST(BackupDatedFolders, NamesAndDates) {
  const struct {
    const char* name;
    const char* date;  // empty: not a dated folder
  } cases[] = {
      {"pv6-20261213-041502", "13-12-2026 04:15:02"},
      {"pv6-20261213-041502-2", "13-12-2026 04:15:02"},
      {"pv6-20261213-04150", ""},
      {"pv6-2026121-041502", ""},
      {"pv6-20261213-041502-", ""},
      {"pv6-20261213-041502x", ""},
      {"PV6-20261213-041502", ""},
      {"pv6-2026x213-041502", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DatedFolderDate(c.name), c.date) << c.name;
  EXPECT_FALSE(DatedFolderDate(DatedFolderName(1'800'000'000)).empty());
}
