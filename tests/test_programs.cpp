// The grading program store: two parallel files of fixed records.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "TempDir.h"
#include "pv6arc.h"

namespace {

// Fills every field a program record holds so each column of both files carries a visible value:
// class k (0 to 11) is named "C" plus k+1, has package weight 1000+k and pieces k+1, cycles its
// mode through Peso, Numero, Alternato, and gets four exits (k+j)%30+1, so class 0 goes to 1,2,3,4
// and class 11 to 12,13,14,15; the 13 limits run 50, 60, … 170.
rcProgramma Sample(const std::string& name) {
  rcProgramma p;
  p.NomeProgramma = name;
  for (size_t k = 0; k < 12; ++k) {
    p.NomeCal[k] = "C" + std::to_string(k + 1);
    p.Pconf[k] = std::to_string(1000 + k);
    p.Nconf[k] = std::to_string(k + 1);
    p.Modo[k] = k % 3 == 0 ? "Peso" : (k % 3 == 1 ? "Numero" : "Alternato");
    for (size_t j = 0; j < 4; ++j) p.Uscita[k * 4 + j] = std::to_string((k + j) % 30 + 1);
  }
  for (size_t k = 0; k < 13; ++k) p.LimiteCal[k] = std::to_string(50 + 10 * k);
  return p;
}

// The directory is declared before the store, so by the language's member order dir.path already
// exists when the store is built on it.
struct Store {
  TempDir dir;
  cProgramStore store{dir.path};
  std::string error;

  // Appends at Count()+1 and then reloads the list, so the next Add sees the new count; a failing
  // ASSERT here returns only from Add, not from the calling test.
  void Add(const std::string& name) {
    store.current = Sample(name);
    ASSERT_TRUE(store.WriteProgram(store.Count() + 1, error)) << error;
    ASSERT_TRUE(store.LoadProgramList(error)) << error;
  }
  // Reloads first so changes made to the files behind the store's back are seen; EXPECT is used
  // because gtest's ASSERT cannot return from a function with a value.
  std::vector<std::string> Names() {
    EXPECT_TRUE(store.LoadProgramList(error)) << error;
    return store.Names();
  }
};

}  // namespace

TEST(ProgramStore, RecordsAreByteExact) {
  rcProgramma p = Sample("MELE GOLDEN EXTRA");  // 17 characters: cut to 15
  p.NomeCal[0] = "EXTRA++";                     // 7: cut to 6
  p.LimiteCal[0] = "50";
  p.Uscita[0] = "3";
  p.Modo[11] = "";
  const std::string w = cProgramStore::BuildWeightsRecord(p);
  const std::string e = cProgramStore::BuildExitsRecord(p);
  // Weights record: name 15 + 12 class names × 6 + 13 limits × 3 = 15 + 72 + 39 = 126; exits
  // record: 48 exits × 2 + 12 package weights × 6 + 12 piece counts × 6 + 12 mode letters = 96 +
  // 72 + 72 + 12 = 252.
  ASSERT_EQ(w.size(), 126u);
  ASSERT_EQ(e.size(), 252u);
  EXPECT_EQ(w.substr(0, 15), "MELE GOLDEN EXT");
  // Names are cut and padded with blanks on the right: "EXTRA+" then "C2" plus four blanks fills
  // the first two six-character slots.
  EXPECT_EQ(w.substr(15, 12), "EXTRA+C2    ");
  // Numbers are right-aligned: limit 0 "50" becomes " 50" at offset 87, where the limits start,
  // and limit 12 "170" lands in the last three bytes, 123 to 125.
  EXPECT_EQ(w.substr(87, 6), " 50 60");
  EXPECT_EQ(w.substr(123, 3), "170");
  EXPECT_EQ(e.substr(0, 8), " 3 2 3 4");
  EXPECT_EQ(e.substr(96, 12), "  1000  1001");
  EXPECT_EQ(e.substr(168, 12), "     1     2");
  // One letter per class, P, N or A for Peso, Numero and Alternato; the empty twelfth mode is
  // written as a blank.
  EXPECT_EQ(e.substr(240, 12), "PNAPNAPNAPN ");
}

// The test expects È to take a single byte in the file, so the ten characters of the name leave
// five blanks of padding; read back, the name comes as UTF-8 with those same five blanks.
TEST(ProgramStore, LatinOneNamesTakeOneByteEach) {
  rcProgramma p = Sample("PERE ABATÈ");
  const std::string w = cProgramStore::BuildWeightsRecord(p);
  EXPECT_EQ(w.substr(0, 15), std::string("PERE ABAT\xC8     ", 15));
  rcProgramma back;
  cProgramStore::ParseRecords(w, cProgramStore::BuildExitsRecord(p), back);
  EXPECT_EQ(back.NomeProgramma, "PERE ABATÈ     ");
}

TEST(ProgramStore, WriteReadAndAppendKeepNumbersWithoutGaps) {
  Store s;
  EXPECT_TRUE(s.Names().empty());
  // Loading the list with no files leaves an empty weights file behind, as the test expects.
  EXPECT_TRUE(s.dir.Exists("prgpes.dat"));  // created empty
  s.Add("UNO");
  s.Add("DUE");
  s.store.current = Sample("TRE");
  // Any number past the end appends as the next program, so the files never hold gaps.
  ASSERT_TRUE(s.store.WriteProgram(7, s.error));  // count + 5 lands at count + 1
  EXPECT_EQ(s.Names(), (std::vector<std::string>{"UNO            ", "DUE            ", "TRE            "}));
  EXPECT_EQ(s.dir.Read("prgpes.dat").size(), 3 * 126u);
  EXPECT_EQ(s.dir.Read("prgusc.dat").size(), 3 * 252u);

  ASSERT_TRUE(s.store.ReadProgram(2, s.error));
  rcProgramma expected = Sample("DUE");
  expected.NomeProgramma = "DUE            ";
  // A read returns fields as they sit in the file, padding included, so the expected program is
  // padded the same way: names to 6 on the right, numbers right-aligned to 3, 2 or 6 characters.
  for (auto& n : expected.NomeCal) n.resize(n.empty() ? 0 : 6, ' ');
  // The min guards the subtraction, though every limit from Sample has at most three characters.
  for (auto& l : expected.LimiteCal) l = l.empty() ? l : std::string(3 - std::min<size_t>(3, l.size()), ' ') + l;
  for (auto& u : expected.Uscita) u = u.empty() ? u : std::string(2 - u.size(), ' ') + u;
  for (auto& c : expected.Pconf) c = c.empty() ? c : std::string(6 - c.size(), ' ') + c;
  for (auto& c : expected.Nconf) c = c.empty() ? c : std::string(6 - c.size(), ' ') + c;
  EXPECT_EQ(s.store.current, expected);

  // Beyond the last record: the last one is read.
  ASSERT_TRUE(s.store.ReadProgram(99, s.error));
  // Numbers beyond the count fall back to the last program rather than failing.
  EXPECT_EQ(s.store.current.NomeProgramma, "TRE            ");
}

TEST(ProgramStore, ReadEmptiesClassesThirteenToFifteenAndKeepsUnknownModes) {
  Store s;
  s.Add("UNO");
  std::string exits = s.dir.Read("prgusc.dat");
  // Offset 240 is the first mode letter, that of class 1.
  exits[240] = 'X';  // class 1 mode letter unknown
  s.dir.Write("prgusc.dat", exits);
  // Indexes 13 and up belong to classes the files do not hold (Uscita[59] is the fourth exit of
  // class 15, 14*4+3); they are set so the read can be seen to clear them.
  s.store.current.NomeCal[13] = "XIV";
  s.store.current.LimiteCal[15] = "999";
  s.store.current.Uscita[59] = "30";
  s.store.current.Modo[0] = "Numero";
  s.store.current.Modo[14] = "Peso";
  ASSERT_TRUE(s.store.ReadProgram(1, s.error));
  // The unknown letter leaves the mode as it was before the read, "Numero" here rather than
  // Sample's "Peso".
  EXPECT_EQ(s.store.current.Modo[0], "Numero");  // as it was before the read
  EXPECT_EQ(s.store.current.Modo[1], "Numero");
  EXPECT_EQ(s.store.current.NomeCal[13], "");
  EXPECT_EQ(s.store.current.LimiteCal[15], "");
  EXPECT_EQ(s.store.current.Uscita[59], "");
  // Classes beyond the twelfth come back with the mode "Alternato".
  EXPECT_EQ(s.store.current.Modo[14], "Alternato");
}

TEST(ProgramStore, DeleteRenumbersBothFilesInStep) {
  Store s;
  for (auto n : {"UNO", "DUE", "TRE", "QUATTRO"}) s.Add(n);
  const std::string w = s.dir.Read("prgpes.dat");
  const std::string e = s.dir.Read("prgusc.dat");
  ASSERT_TRUE(s.store.DeleteProgram(2, s.error));
  // Deleting program 2 cuts bytes 126 to 251 of the weights and 252 to 503 of the exits; programs
  // 3 and 4 move up.
  EXPECT_EQ(s.dir.Read("prgpes.dat"), w.substr(0, 126) + w.substr(252));
  EXPECT_EQ(s.dir.Read("prgusc.dat"), e.substr(0, 252) + e.substr(504));
  EXPECT_FALSE(s.dir.Exists("prgpes.dat.work"));

  for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.store.DeleteProgram(1, s.error));
  // Deleting the last program removes both files; the next list load creates the weights file
  // again, empty.
  EXPECT_FALSE(s.dir.Exists("prgpes.dat"));
  EXPECT_FALSE(s.dir.Exists("prgusc.dat"));
  EXPECT_TRUE(s.Names().empty());
  EXPECT_TRUE(s.dir.Exists("prgpes.dat"));
  EXPECT_EQ(s.dir.Read("prgpes.dat"), "");
}

namespace {

// Every file of a directory with its bytes.
std::map<std::string, std::string> Listing(const TempDir& dir) {
  // A snapshot of names and bytes; comparing two snapshots proves a read wrote, renamed and
  // created nothing.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path))
    files[entry.path().filename().string()] = dir.Read(entry.path().filename().string());
  return files;
}

// Program files out of step or with a part of a record at their end.
struct Damage {
  // Label shown by SCOPED_TRACE.
  const char* name;
  std::string weights;
  // No value means the exits file is not written at all.
  std::optional<std::string> exits;
  // In every case this equals the whole weights records: "garbage after the weights" is 126 +
  // 126*40 + 3 bytes, 41 records and 3 bytes.
  size_t count;          // programs listed
  // Name prefixes in sorted order, matching Listing's std::map order (prgpes before prgusc).
  std::vector<std::string> damaged;  // the files kept aside when the files are rewritten
};

std::vector<Damage> Damages() {
  const std::string rec = cProgramStore::BuildWeightsRecord(Sample("A"));
  const std::string ex = cProgramStore::BuildExitsRecord(Sample("A"));
  // An absent exits file is reported but has nothing to keep aside, so its list is empty.
  return {
      {"exits missing", rec + rec, std::nullopt, 2, {}},
      {"exits one byte short", rec + rec, (ex + ex).substr(0, 503), 2, {"prgusc"}},
      {"exits of one program less", rec + rec, ex, 2, {"prgusc"}},
      {"exits of one program more", rec, ex + ex, 1, {"prgusc"}},
      {"weights with a partial tail", rec + rec + "PARTIAL", ex + ex, 2, {"prgpes"}},
      {"binary exits", rec, std::string(100, '\0'), 1, {"prgusc"}},
      {"garbage after the weights", rec + std::string(126 * 40 + 3, '\xff'), ex, 41, {"prgpes", "prgusc"}},
  };
}

}  // namespace

TEST(ProgramStore, ReadingDamagedFilesNeverWritesAndTellsOncePerState) {
  for (const auto& k : Damages()) {
    SCOPED_TRACE(k.name);
    Store s;
    s.dir.Write("prgpes.dat", k.weights);
    if (k.exits) s.dir.Write("prgusc.dat", *k.exits);
    const auto before = Listing(s.dir);

    // The first read tells; the reads of each tick after it do not.
    ASSERT_TRUE(s.store.LoadProgramList(s.error));
    EXPECT_EQ(s.store.Count(), static_cast<int>(k.count));
    // The first load reports the damage; the reads and loads of the following ticks return empty
    // errors while the damage stays the same.
    EXPECT_NE(s.error.find("non sono in ordine"), std::string::npos) << s.error;
    for (int tick = 0; tick < 3; ++tick) {
      ASSERT_TRUE(s.store.ReadProgram(static_cast<int>(k.count), s.error));
      EXPECT_EQ(s.error, "");
      ASSERT_TRUE(s.store.LoadProgramList(s.error));
      EXPECT_EQ(s.error, "");
    }
    EXPECT_EQ(Listing(s.dir), before);

    // Damaged another way: told again.
    s.dir.Write("prgpes.dat", k.weights + "X");
    // One more byte makes a different damage, which this same store reports again.
    ASSERT_TRUE(s.store.ReadProgram(1, s.error));
    EXPECT_NE(s.error.find("non sono in ordine"), std::string::npos) << s.error;
    // A new start tells again.
    cProgramStore restarted(s.dir.path);
    ASSERT_TRUE(restarted.LoadProgramList(s.error));
    EXPECT_NE(s.error.find("prgpes.dat"), std::string::npos) << s.error;
  }
}

TEST(ProgramStore, AFileOneByteShortLosesOnlyTheByteThatIsMissing) {
  Store s;
  s.Add("UNO");
  s.Add("DUE");
  const std::string exits = s.dir.Read("prgusc.dat");
  s.dir.Write("prgusc.dat", exits.substr(0, exits.size() - 1));
  ASSERT_TRUE(s.store.ReadProgram(2, s.error));
  rcProgramma full;
  // The full second program, parsed from offsets 126 and 252 of the complete files.
  cProgramStore::ParseRecords(s.dir.Read("prgpes.dat").substr(126), exits.substr(252), full);
  const std::string lastMode = s.store.current.Modo[11];
  // Only byte 251 of the second exits record is missing, the mode letter of class 12; that one
  // field keeps the value held before the read.
  full.Modo[11] = lastMode;  // the one letter that is not there keeps what was before
  EXPECT_EQ(s.store.current, full);
  EXPECT_EQ(s.store.current.Uscita[47], full.Uscita[47]);
  // Piece count 12 sits at bytes 234 to 239 of the record, all present, so it comes back whole.
  EXPECT_EQ(s.store.current.Nconf[11], "    12");
}

TEST(ProgramStore, SavingOrDeletingRewritesDamagedFilesAfterKeepingThemAside) {
  for (const bool deleting : {false, true}) {
    for (const auto& k : Damages()) {
      SCOPED_TRACE(std::string(k.name) + (deleting ? ", deleting" : ", saving"));
      Store s;
      s.dir.Write("prgpes.dat", k.weights);
      if (k.exits) s.dir.Write("prgusc.dat", *k.exits);
      ASSERT_TRUE(s.store.LoadProgramList(s.error));
      size_t count = k.count;
      if (deleting) {
        ASSERT_TRUE(s.store.DeleteProgram(1, s.error));
        --count;
      } else {
        s.store.current = Sample("NUOVO");
        // A save appends after the whole weights records counted.
        ASSERT_TRUE(s.store.WriteProgram(static_cast<int>(count) + 1, s.error));
        ++count;
      }
      const std::string told = s.error;
      EXPECT_NE(told.find("riscritti in ordine"), std::string::npos) << told;

      // The damaged file as it was, under the dated name the message gives.
      std::vector<std::string> kept;
      // Kept-aside copies are the only names with a dash; Listing's sorted order lines them up
      // with k.damaged.
      for (const auto& [name, bytes] : Listing(s.dir))
        if (name.find('-') != std::string::npos) kept.push_back(name);
      ASSERT_EQ(kept.size(), k.damaged.size());
      for (size_t i = 0; i < kept.size(); ++i) {
        // Seven characters: "prgpes-" or "prgusc-".
        EXPECT_EQ(kept[i].substr(0, 7), k.damaged[i] + "-");
        EXPECT_EQ(kept[i].substr(kept[i].size() - 4), ".dat");
        EXPECT_NE(told.find(kept[i]), std::string::npos) << told;
        EXPECT_EQ(s.dir.Read(kept[i]), k.damaged[i] == "prgpes" ? k.weights : *k.exits);
      }
      // Both files in step, and nothing more to tell.
      if (count > 0) {
        EXPECT_EQ(s.dir.Read("prgpes.dat").size(), count * 126);
        EXPECT_EQ(s.dir.Read("prgusc.dat").size(), count * 252);
      }
      ASSERT_TRUE(s.store.LoadProgramList(s.error));
      EXPECT_EQ(s.error, "");
      EXPECT_EQ(s.store.Count(), static_cast<int>(count));
      if (!deleting) {
        ASSERT_TRUE(s.store.ReadProgram(static_cast<int>(count), s.error));
        EXPECT_EQ(s.store.current.NomeProgramma, "NUOVO          ");
      }
    }
  }
}

TEST(ProgramStore, FilesInStepAreRewrittenWithoutAWord) {
  Store s;
  s.Add("UNO");
  s.store.current = Sample("DUE");
  ASSERT_TRUE(s.store.WriteProgram(2, s.error));
  EXPECT_EQ(s.error, "");
  ASSERT_TRUE(s.store.DeleteProgram(1, s.error));
  EXPECT_EQ(s.error, "");
  std::vector<std::string> names;
  for (const auto& [name, bytes] : Listing(s.dir)) names.push_back(name);
  // With the files in step, nothing is kept aside and no work or intent file is left.
  EXPECT_EQ(names, (std::vector<std::string>{"prgpes.dat", "prgusc.dat"}));
}

TEST(ProgramStore, MissingFilesAndBadNumbers) {
  Store s;
  EXPECT_FALSE(s.store.ReadProgram(1, s.error));
  EXPECT_FALSE(s.store.DeleteProgram(1, s.error));
  s.Add("UNO");
  EXPECT_FALSE(s.store.ReadProgram(0, s.error));
  EXPECT_FALSE(s.store.WriteProgram(0, s.error));
  // Deleting a number past the end succeeds and changes nothing.
  ASSERT_TRUE(s.store.DeleteProgram(5, s.error));  // nothing there: nothing removed
  EXPECT_EQ(s.Names().size(), 1u);
}

TEST(ProgramStore, AnExitsFileThatCannotBeReadIsNeverTakenForAnEmptyOne) {
  Store s;
  s.Add("UNO");
  const std::string weights = s.dir.Read("prgpes.dat");
  // A file that is there and cannot be read (here: a directory in its place).
  std::filesystem::remove(s.dir / "prgusc.dat");
  std::filesystem::create_directory(s.dir / "prgusc.dat");
  // The load fails instead of taking the exits as empty, and every later operation refuses; the
  // directory and the weights are left as they were.
  EXPECT_FALSE(s.store.LoadProgramList(s.error));
  EXPECT_FALSE(s.error.empty());
  EXPECT_FALSE(s.store.ReadProgram(1, s.error));
  s.store.current = Sample("DUE");
  EXPECT_FALSE(s.store.WriteProgram(2, s.error));
  EXPECT_FALSE(s.store.DeleteProgram(1, s.error));
  EXPECT_TRUE(std::filesystem::is_directory(s.dir / "prgusc.dat"));
  EXPECT_EQ(s.dir.Read("prgpes.dat"), weights);
}

TEST(ProgramStore, NumbersWiderThanTheirFieldsAreRefusedNotCut) {
  struct Case {
    const char* name;
    std::function<void(rcProgramma&)> change;
  };
  // Each change is one character wider than its field: limit 3, exit 2, package weight and pieces
  // 6.
  const std::vector<Case> cases = {
      {"limit 1200", [](rcProgramma& p) { p.LimiteCal[3] = "1200"; }},
      {"exit 123", [](rcProgramma& p) { p.Uscita[5] = "123"; }},
      {"package weight", [](rcProgramma& p) { p.Pconf[11] = "1234567"; }},
      {"pieces", [](rcProgramma& p) { p.Nconf[0] = "1234567"; }},
  };
  for (const auto& k : cases) {
    Store s;
    s.Add("UNO");
    const std::string weights = s.dir.Read("prgpes.dat");
    const std::string exits = s.dir.Read("prgusc.dat");
    // Each case starts from the program already saved, so an unchanged write would leave the bytes
    // equal.
    s.store.current = Sample("UNO");
    k.change(s.store.current);
    EXPECT_FALSE(s.store.WriteProgram(1, s.error)) << k.name;
    EXPECT_FALSE(s.error.empty()) << k.name;
    EXPECT_EQ(s.dir.Read("prgpes.dat"), weights) << k.name;
    EXPECT_EQ(s.dir.Read("prgusc.dat"), exits) << k.name;
    // The refusal comes before any work file is written.
    EXPECT_FALSE(s.dir.Exists("prgusc.dat.work")) << k.name;
  }
}

namespace {

// The rename after which a save's process dies (crash tests run the save in
// a child process).
size_t gKillAfter = 0;
// Called with the index of the rename just done; _exit ends the child at once, so no destructor or
// atexit handler of the test state copied into it runs.
void DieHere(size_t renamed) {
  if (renamed == gKillAfter) ::_exit(0);
}

// Runs change in a child process that dies right after rename `killAfter`;
// true when it died there (and not before or after).
bool KilledAfterRename(size_t killAfter, const std::function<void()>& change) {
  // The child inherits the parent's files and objects; only the child sets the kill point and the
  // hook, so the parent's store is untouched.
  const pid_t pid = ::fork();
  if (pid == 0) {
    gKillAfter = killAfter;
    gAfterRenameForTests = DieHere;
    change();
    ::_exit(3);  // the change ended without passing the kill point
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Status 0 comes only from DieHere; 3 means the change ended first, and a child killed by a
  // signal is not WIFEXITED.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// A crash between the renames of a save used to leave new exits beside old
// names and limits; the intent file makes the next start finish the save.
TEST(ProgramStore, ASaveOrDeleteKilledBetweenItsRenamesIsFinishedAtTheNextStart) {
  struct Case {
    const char* what;
    bool del;
    size_t killAfter;  // 0: after the exits file, 1: after both, before the intent file goes
  };
  const Case cases[] = {
      {"save, between the renames", false, 0},
      {"save, after both renames", false, 1},
      {"delete, between the renames", true, 0},
      {"delete, after both renames", true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Store s;
    s.Add("UNO");
    s.Add("DUE");
    const std::string oldWeights = s.dir.Read("prgpes.dat"), oldExits = s.dir.Read("prgusc.dat");
    rcProgramma changed = Sample("NUOVO");
    // Exits of 29 and a limit of 999 differ from Sample's values, so a finished save can be told
    // from the old program.
    for (size_t i = 0; i < 48; ++i) changed.Uscita[i] = "29";
    changed.LimiteCal[0] = "999";
    ASSERT_TRUE(KilledAfterRename(c.killAfter, [&] {
      // A separate store in the child performs the change, so the parent's store holds no state
      // from it.
      cProgramStore other(s.dir.path);
      std::string error;
      other.current = changed;
      if (c.del) other.DeleteProgram(1, error);
      else other.WriteProgram(1, error);
    }));
    // What the crash left: the intent file names the change under way.
    EXPECT_TRUE(s.dir.Exists("prgpes.chg"));
    // After the first rename the exits are new and the weights still old.
    if (c.killAfter == 0) {
      EXPECT_EQ(s.dir.Read("prgpes.dat"), oldWeights);  // really half done
    }

    // A new store stands for the next start; its list load completes the change, removes the
    // intent file and reports nothing.
    cProgramStore next(s.dir.path);
    std::string error;
    ASSERT_TRUE(next.LoadProgramList(error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_FALSE(s.dir.Exists("prgpes.chg"));
    if (c.del) {
      ASSERT_EQ(next.Names(), std::vector<std::string>{"DUE            "});
      // Program 2 moved up whole, in both files.
      EXPECT_EQ(s.dir.Read("prgpes.dat"), oldWeights.substr(kWeightsRecordSize));
      EXPECT_EQ(s.dir.Read("prgusc.dat"), oldExits.substr(kExitsRecordSize));
    } else {
      ASSERT_EQ(next.Count(), 2);
      ASSERT_TRUE(next.ReadProgram(1, error)) << error;
      EXPECT_EQ(next.current.LimiteCal[0], "999");
      EXPECT_EQ(next.current.Uscita[0], "29");
    }
  }
}

TEST(ProgramStore, WorkFilesLeftWithoutAnIntentAreNeverTaken) {
  // A crash while the work files were written: the change was never
  // decided, and the files stay as they were.
  Store s;
  s.Add("UNO");
  const std::string weights = s.dir.Read("prgpes.dat"), exits = s.dir.Read("prgusc.dat");
  // A whole record of '9's, which would show up if the leftover were taken in.
  s.dir.Write("prgusc.dat.work", std::string(kExitsRecordSize, '9'));
  EXPECT_EQ(s.Names().size(), 1u);
  EXPECT_EQ(s.dir.Read("prgpes.dat"), weights);
  EXPECT_EQ(s.dir.Read("prgusc.dat"), exits);
  // The next save writes over the leftover and goes through whole.
  s.store.current = Sample("DUE");
  ASSERT_TRUE(s.store.WriteProgram(2, s.error)) << s.error;
  EXPECT_EQ(s.Names().size(), 2u);
  EXPECT_FALSE(s.dir.Exists("prgpes.chg"));
}
