// The backup commands of the whole supervisor against the simulated unit,
// with a folder for the USB stick (--backup-dir): a restore identifies and
// configures the unit again with what came back and reads the program list
// again; a dated copy is picked by the operator; no stick is said whatever
// the command; the lot archive is saved, and reset only when no lot needs
// it, its old copy kept. And which mounts count as a stick.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDialog>
#include <filesystem>

#include "AtomicFile.h"
#include "Backup.h"
#include "BackupCommands.h"
#include "MainSimFixture.h"
#include "RemovableMedia.h"
#include "TempDir.h"
#include "pv6slprg.h"

using Kind = ScriptedDialogs::Kind;

namespace {

std::string Programs(const std::vector<std::string>& names, bool weights) {
  std::string bytes;
  for (const auto& name : names) {
    rcProgramma p;
    p.NomeProgramma = name;
    p.LimiteCal[0] = "70";
    p.LimiteCal[1] = "90";
    p.Uscita[0] = "1";
    bytes += weights ? cProgramStore::BuildWeightsRecord(p) : cProgramStore::BuildExitsRecord(p);
  }
  return bytes;
}

std::string Lots(int count) {
  std::string bytes;
  for (int n = 1; n <= count; ++n) {
    rcBolla lot;
    lot.NProgramma = "1";
    lot.NomeProd = "PRODUTTORE " + std::to_string(n);
    lot.TotC[0] = std::to_string(1000 * n);
    bytes += cLotArchive::BuildRecord(lot);
  }
  return bytes;
}

// The picker's answer: the row (from 0) tapped, after what it showed is kept.
ScriptedModal::Answer Tap(int row, std::vector<std::string>* rows = nullptr, std::string* caption = nullptr) {
  return [row, rows, caption](QDialog* dialog) {
    auto* picker = static_cast<TListaProgrammi*>(dialog);
    if (rows)
      for (int r = 0; r < picker->ListaBox->count(); ++r)
        rows->push_back(picker->ListaBox->RowText(r).toStdString());
    if (caption) *caption = picker->Caption().toStdString();
    picker->ListaBoxClick(row);
    return static_cast<int>(QDialog::Accepted);
  };
}

struct BackupAgainstSim : MainAgainstSim {
  TempDir stick;
  ScriptedModal modal;

  void StartWithStick() {
    moreOptions = [this](Options& options) { options.backupDir = stick.path; };
    Start();
    main->SetModalSeam(&modal);
  }
  void Run(const char* handler) {
    ASSERT_TRUE(main->Station().Commands().Run(handler)) << handler;
    ASSERT_TRUE(Settle());
  }
  // Identified and configured once, then standing by: an answer in state
  // "1" configures the unit only when asked to.
  bool StandingBy() {
    if (!RunUntil([&] { return main->State().UnitReady && LogCount("init PV7 board\r\n") >= 1; }, 10000))
      return false;
    Reply("set-state 1");
    return RunUntil([&] { return main->PanelText(3) == "1 - Stand By"; }, 4000);
  }
  std::string LastInformation() {
    const auto texts = dialogs.Texts(Kind::Information);
    return texts.empty() ? std::string() : texts.back();
  }
};

}  // namespace

// A new panel PC brought back from the stick: the settings and programs
// come back, the configuration is read again, the unit is identified
// (">0", ">1") and configured with the restored configuration ("C"), and
// the program list is the restored one.
TEST_F(BackupAgainstSim, ARestoreIdentifiesAndConfiguresTheUnitAgainAndReadsTheProgramsAgain) {
  StartWithStick();
  ASSERT_TRUE(StandingBy());
  rcConfigMacchina machine;
  machine.NumUscite = 20;
  machine.NumTazze = 150;
  machine.Kappa[0] = 1234;
  stick.Write("q52.cfg", BuildConfigRecord(machine));
  stick.Write("pv6.ini", "[encoder]\r\ndurata magneti= 70\r\n[custom]\r\ntaratazza=S\r\n");
  stick.Write("prgpes.dat", Programs({"MELE RIPRISTINO", "PERE RIPRISTINO"}, true));
  stick.Write("prgusc.dat", Programs({"MELE RIPRISTINO", "PERE RIPRISTINO"}, false));
  cConfiguration restored(stick / "pv6.ini", stick / "q52.cfg");
  ASSERT_TRUE(restored.LoadConfiguration().empty());
  ASSERT_NE(restored.StringaConfig, main->Config().StringaConfig);

  sim.Clear();
  Run("RipristinadaFloppy1Click");
  EXPECT_EQ(LastInformation(), "Ripristino effettuato!");
  EXPECT_TRUE(dialogs.Texts(Kind::Error).empty());
  EXPECT_EQ(main->Config().StringaConfig, restored.StringaConfig);
  const std::string c = "C" + restored.StringaConfig + "\r";
  ASSERT_TRUE(RunUntil([&] { return sim.Received().find(c) != std::string::npos; }, 6000)) << sim.Received();
  const std::string got = sim.Received();
  const size_t identified = got.find(">0\r>1\r");
  ASSERT_NE(identified, std::string::npos) << got;
  EXPECT_LT(identified, got.find(c)) << got;
  EXPECT_EQ(Reply("config"), "OK " + restored.StringaConfig);
  EXPECT_EQ(main->Programs().Names(), (std::vector<std::string>{"MELE RIPRISTINO", "PERE RIPRISTINO"}));
  EXPECT_EQ(dir.Read("prgusc.dat"), stick.Read("prgusc.dat"));
  ASSERT_TRUE(RunUntil([&] { return main->State().UnitReady; }, 4000));
  EXPECT_EQ(LogCount("Ripristino da USB: pv6.ini q52.cfg prgpes.dat prgusc.dat\r\n"), 1);
}

// Saved, then changed on the panel and on the stick's top: the dated copy
// the operator picks is the one that comes back, after the questions.
TEST_F(BackupAgainstSim, ASaveLeavesADatedCopyThatTheOperatorCanPickToRestore) {
  const std::string ini = "[custom]\r\nxmoltiply=0\r\n", cfg = BuildConfigRecord(rcConfigMacchina{});
  const std::string weights = Programs({"UVA"}, true), exits = Programs({"UVA"}, false);
  dir.Write("pv6.ini", ini);
  dir.Write("q52.cfg", cfg);
  dir.Write("prgpes.dat", weights);
  dir.Write("prgusc.dat", exits);
  StartWithStick();
  Run("SalvasuFloppy1Click");
  EXPECT_EQ(LastInformation(), "Salvataggio effettuato!");
  EXPECT_TRUE(dialogs.Texts(Kind::Confirmation).empty());
  EXPECT_EQ(stick.Read("q52.cfg"), cfg);
  EXPECT_EQ(stick.Read("prgpes.dat"), weights);
  const auto copies = backup::DatedFolders(stick.path, {"q52.cfg"});
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(stick.Read(copies[0] + "/prgusc.dat"), exits);
  EXPECT_TRUE(stick.Exists(copies[0] + "/manifest.txt"));

  rcConfigMacchina other;
  other.NumLinee = 2;
  stick.Write("q52.cfg", BuildConfigRecord(other));
  dir.Write("q52.cfg", BuildConfigRecord(other));
  dir.Write("prgpes.dat", Programs({"KIWI", "KAKI"}, true));
  dir.Write("prgusc.dat", Programs({"KIWI", "KAKI"}, false));
  std::vector<std::string> rows;
  std::string caption;
  modal.Push(Tap(1, &rows, &caption));
  dialogs.Clear();
  Run("RipristinadaFloppy1Click");
  EXPECT_EQ(caption, " Ripristina da USB ");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].find("Ultimo salvataggio (file principali)"), std::string::npos) << rows[0];
  EXPECT_NE(rows[1].find("Copia del " + backup::DatedFolderDate(copies[0])), std::string::npos) << rows[1];
  EXPECT_EQ(main->ListaProgrammi()->Caption(), TListaProgrammi::kDefaultCaption);
  EXPECT_EQ(dialogs.Texts(Kind::Confirmation),
            (std::vector<std::string>{"Sovrascrivere configurazione!", "Sovrascrivere configurazione!",
                                      "Sovrascrivere File programmi Pesi e Uscite!"}));
  EXPECT_EQ(LastInformation(), "Ripristino effettuato!");
  EXPECT_EQ(dir.Read("q52.cfg"), cfg);
  EXPECT_EQ(dir.Read("prgpes.dat"), weights);
  EXPECT_EQ(main->Config().machine.NumLinee, 4);
  EXPECT_EQ(main->Programs().Count(), 1);

  // "Annulla" in the picker: nothing is restored, nothing said.
  dir.Write("q52.cfg", BuildConfigRecord(other));
  modal.Push([](QDialog* d) {
    static_cast<TListaProgrammi*>(d)->AnnullaClick();
    return static_cast<int>(QDialog::Rejected);
  });
  dialogs.Clear();
  Run("RipristinadaFloppy1Click");
  EXPECT_TRUE(dialogs.Entries().empty());
  EXPECT_EQ(dir.Read("q52.cfg"), BuildConfigRecord(other));
}

// No stick, a folder given by hand that is missing or is a file: every
// command says so, the lot archive's save too, and nothing is written.
TEST_F(BackupAgainstSim, WithoutAMediumEveryCommandSaysSo) {
  Start();
  dir.Write("bolle.dat", Lots(2));
  TempDir elsewhere;
  elsewhere.Write("a-file", "x");
  const struct {
    std::string folder;
    const char* why;  // after the no-stick text; empty: nothing more
  } cases[] = {
      {elsewhere / "missing", ": No such file or directory"},
      {elsewhere / "a-file", ": non è una cartella"},
  };
  for (const auto& c : cases) {
    cBackupCommands commands(main->Station(), dialogs, modal,
                             [&]() -> TListaProgrammi& { return *main->ListaProgrammi(); }, c.folder, {});
    for (const auto& command :
         {&cBackupCommands::SalvasuFloppy1Click, &cBackupCommands::RipristinadaFloppy1Click,
          &cBackupCommands::SalvaarchiviosuFD1Click}) {
      dialogs.Clear();
      (commands.*command)();
      EXPECT_EQ(dialogs.Texts(Kind::Error),
                std::vector<std::string>{"Chiavetta USB non presente o non leggibile!\n" + c.folder + c.why});
      EXPECT_EQ(dialogs.Entries().size(), 1u);
    }
  }
  // No folder given, no stick mounted under /media or /run/media.
  if (media::Sticks(ReadWholeFile("/proc/self/mountinfo").value_or(""), media::kAutomountRoots, dir.path)
          .empty()) {
    dialogs.Clear();
    main->Station().Commands().Run("SalvaarchiviosuFD1Click");
    EXPECT_EQ(dialogs.Texts(Kind::Error),
              std::vector<std::string>{"Chiavetta USB non presente o non leggibile!"});
  }
  EXPECT_EQ(dir.Read("bolle.dat"), Lots(2));
}

// Several sticks: the operator picks one, and the copy goes there alone;
// "Annulla" saves nothing.
TEST_F(BackupAgainstSim, OfSeveralSticksTheOperatorPicksOne) {
  dir.Write("q52.cfg", BuildConfigRecord(rcConfigMacchina{}));
  Start();
  TempDir first, second;
  cBackupCommands commands(main->Station(), dialogs, modal,
                           [&]() -> TListaProgrammi& { return *main->ListaProgrammi(); }, "", {});
  commands.SetMediaFinder([&] { return media::Found{{first.path, second.path}, {}}; });
  std::vector<std::string> rows;
  std::string caption;
  modal.Push(Tap(1, &rows, &caption));
  commands.SalvasuFloppy1Click();
  EXPECT_EQ(caption, " Chiavetta USB ");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[1].find(second.path), std::string::npos) << rows[1];
  EXPECT_TRUE(second.Exists("q52.cfg"));
  EXPECT_FALSE(first.Exists("q52.cfg"));

  modal.Push([](QDialog*) { return static_cast<int>(QDialog::Rejected); });
  dialogs.Clear();
  commands.SalvasuFloppy1Click();
  EXPECT_TRUE(dialogs.Entries().empty());
  EXPECT_TRUE(std::filesystem::is_empty(first.path));
}

TEST_F(BackupAgainstSim, TheLotArchiveIsSavedAndAskedBeforeItIsOverwritten) {
  StartWithStick();
  std::filesystem::remove(dir / "bolle.dat");
  Run("SalvaarchiviosuFD1Click");
  EXPECT_EQ(LastInformation(), "Archivio Bolle non presente: nulla da salvare.");
  dir.Write("bolle.dat", "");  // an empty archive, as the lot list leaves it: nothing to save either
  dialogs.Clear();
  Run("SalvaarchiviosuFD1Click");
  EXPECT_EQ(LastInformation(), "Archivio Bolle non presente: nulla da salvare.");
  EXPECT_FALSE(stick.Exists("bolle.dat"));
  std::filesystem::remove(dir / "bolle.dat");
  dir.Write("Bolle.dat", Lots(3));  // an archive spelt in another case
  dialogs.Clear();
  Run("SalvaarchiviosuFD1Click");
  EXPECT_TRUE(dialogs.Texts(Kind::Confirmation).empty());
  EXPECT_EQ(LastInformation(), "Salvataggio Bolle effettuato!");
  EXPECT_EQ(stick.Read("bolle.dat"), Lots(3));
  const auto copies = backup::DatedFolders(stick.path, {"bolle.dat"});
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(stick.Read(copies[0] + "/bolle.dat"), Lots(3));

  dir.Write("Bolle.dat", Lots(4));
  dialogs.Clear();
  dialogs.SetConfirmAnswer(false);
  Run("SalvaarchiviosuFD1Click");
  EXPECT_EQ(dialogs.Texts(Kind::Confirmation),
            std::vector<std::string>{"Sovrascrivere Archivio Bolle su USB?"});
  EXPECT_TRUE(dialogs.Texts(Kind::Information).empty());
  EXPECT_EQ(stick.Read("bolle.dat"), Lots(3));
}

// "Azzeramento Bolle": no archive is said as such; a lot taken up again
// from the archive refuses it; after the question the archive goes, kept
// in the working folder under a dated name.
TEST_F(BackupAgainstSim, TheArchiveResetKeepsADatedCopyAndIsRefusedWhileALotNeedsIt) {
  Start();
  std::filesystem::remove(dir / "bolle.dat");
  Run("AzzeramentoBolle1Click");
  EXPECT_EQ(LastInformation(), "Archivio Bolle non presente: nulla da cancellare.");
  EXPECT_TRUE(dialogs.Texts(Kind::Confirmation).empty());

  dir.Write("bolle.dat", Lots(3));
  // A lot archived as number 3 whose totals are still to be zeroed.
  PendingZero pending;
  pending.lot = 3;
  pending.record = Lots(3).substr(2 * kLotRecordSize);
  std::string error;
  ASSERT_TRUE(SavePendingZero(dir / "pv6.fin", pending, error)) << error;
  ASSERT_TRUE(main->RunControl()->Pending().has_value());
  dialogs.Clear();
  Run("AzzeramentoBolle1Click");
  EXPECT_EQ(LastInformation(), "Cancellazione non possibile, Bolla precedente in corso.");
  EXPECT_EQ(dir.Read("bolle.dat"), Lots(3));
  std::filesystem::remove(dir / "pv6.fin");

  main->Engine().Post(QString(), [](cEngine& e) { e.SetResumedLot(true, 2); });
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(RunUntil([&] { return main->State().LotResumed; }, 4000));
  dialogs.Clear();
  Run("AzzeramentoBolle1Click");
  EXPECT_EQ(LastInformation(), "Cancellazione non possibile, Bolla precedente in corso.");
  EXPECT_TRUE(dialogs.Texts(Kind::Confirmation).empty());
  EXPECT_EQ(dir.Read("bolle.dat"), Lots(3));

  main->Engine().Post(QString(), [](cEngine& e) { e.SetResumedLot(false, 0); });
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(RunUntil([&] { return !main->State().LotResumed; }, 4000));
  dialogs.Clear();
  dialogs.SetConfirmAnswer(false);
  Run("AzzeramentoBolle1Click");
  EXPECT_EQ(dialogs.Texts(Kind::Confirmation),
            std::vector<std::string>{"Cancellare archivio Bolle? non sarà possibile recuperarlo."});
  EXPECT_TRUE(dialogs.Texts(Kind::Information).empty());
  EXPECT_EQ(dir.Read("bolle.dat"), Lots(3));

  dialogs.Clear();
  dialogs.SetConfirmAnswer(true);
  Run("AzzeramentoBolle1Click");
  EXPECT_EQ(LastInformation(), "Archivio Bolle cancellato!");
  EXPECT_EQ(dir.Read("bolle.dat"), "");
  std::vector<std::string> kept;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("bolle-", 0) == 0) kept.push_back(name);
  }
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(dir.Read(kept[0]), Lots(3));
  EXPECT_EQ(LogCount("Archivio Bolle azzerato, copia in " + kept[0] + " (pannello)\r\n"), 1);
  EXPECT_EQ(main->Station().Lots().Count(), 0);
}

// --backup-dir names its folder from where the program was started.
TEST(BackupDirOption, AbsoluteFromTheStartDirectory) {
  const std::string here = std::filesystem::current_path().string();
  const struct {
    std::vector<std::string> args;
    bool ok;
    std::string folder;
  } cases[] = {
      {{"--backup-dir", "/mnt/chiavetta"}, true, "/mnt/chiavetta"},
      {{"--backup-dir=copie", "--workdir", "/tmp"}, true, here + "/copie"},
      {{"--backup-dir", "a/../b"}, true, here + "/b"},
      {{"--backup-dir"}, false, ""},
      {{"--backup-dir="}, false, ""},
      {{}, true, ""},
  };
  for (const auto& c : cases) {
    Options options;
    std::string error;
    EXPECT_EQ(ParseOptions(c.args, options, error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(options.backupDir, c.folder);
    } else {
      EXPECT_EQ(error, "--backup-dir needs a value");
    }
  }
}

// ------------------------------------------------------------ which mounts

// A line of mountinfo for a mount at point.
std::string MountLine(const std::string& point, const std::string& options = "rw,nosuid",
                      const std::string& super = "rw") {
  return "99 28 8:17 / " + point + " " + options + " shared:1 - vfat /dev/sdb1 " + super + "\n";
}

TEST(RemovableMedia, TheMountTableIsReadWithItsEscapesAndOptions) {
  const std::string table = "22 28 0:21 / /proc rw,relatime - proc proc rw\n" +
                            MountLine("/media/pv6/MY\\040STICK") + MountLine("/media/pv6/RO", "ro,nosuid") +
                            MountLine("/run/media/pv6/RO2", "rw", "ro,errors=remount-ro") + "not a line\n";
  const auto mounts = media::ParseMountInfo(table);
  ASSERT_EQ(mounts.size(), 4u);
  EXPECT_EQ(mounts[1].point, "/media/pv6/MY STICK");
  EXPECT_EQ(mounts[1].type, "vfat");
  const bool writable[] = {true, true, false, false};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(mounts[i].writable, writable[i]) << mounts[i].point;
}

// A folder that the table does not list, or that it lists on the working
// folder's own disk, is no stick: a copy there would stay on the panel.
TEST(RemovableMedia, AFolderOnThePanelsOwnDiskIsNoStick) {
  TempDir root, work;
  std::filesystem::create_directories(root / "pv6/STICK");
  EXPECT_TRUE(media::Sticks("", {root.path}, work.path).empty());
  EXPECT_TRUE(media::Sticks(MountLine(root / "pv6/STICK"), {root.path}, work.path).empty());
  // Not below a root of the automounter.
  EXPECT_TRUE(media::Sticks(MountLine("/proc"), {root.path}, work.path).empty());
}

// A filesystem of its own mounted below the root is a stick while it is
// writable; mounted read-only it is none. Only where the test may mount.
TEST(RemovableMedia, AFilesystemOfItsOwnIsAStickWhileWritable) {
  TempDir root, work;
  const std::string point = root / "pv6/STICK";
  std::filesystem::create_directories(point);
  if (::geteuid() != 0 || ::mount("tmpfs", point.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no mount here";
  const auto table = [] { return ReadWholeFile("/proc/self/mountinfo").value_or(""); };
  EXPECT_EQ(media::Sticks(table(), {root.path}, work.path), std::vector<std::string>{point});
  EXPECT_TRUE(media::Sticks(table(), {root.path}, point).empty()) << "the working folder's own disk";
  ASSERT_EQ(::mount(nullptr, point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
  EXPECT_TRUE(media::Sticks(table(), {root.path}, work.path).empty());
  ::umount2(point.c_str(), MNT_DETACH);
  EXPECT_TRUE(media::Sticks(table(), {root.path}, work.path).empty()) << "nothing mounted there any more";
}
