// "pv6.ini", "q52.cfg" and the configuration string.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "AtomicFile.h"
#include "TempDir.h"
#include "pv6arc.h"

namespace {

// The record the machine's defaults give, written out by hand.
const std::string kDefaultRecord = "1" "1" "9" "0" "4" "15" "0100" "1" "1" "SSSS" "00" +
                                   Repeat("2060", 4) + Repeat("1000", 4) + Repeat("1000", 8) +
                                   "000000" "10" + Repeat("02", 30);
// What the unit is sent for the same defaults: NumLinee, NumUscite, NumTazze as its plain number
// (100 as "100"), FaseZero, the Ini and Fin pairs, the four Kappa, one magnet character, Apertura
// and the 30 distances. The tests add the three characters taken from pv6.ini, "L50" by default,
// for 103 + 3 = 106.
const std::string kDefaultString =
    "4" "15" "100" "00" + Repeat("2060", 4) + Repeat("1000", 4) + "1" "10" + Repeat("02", 30);

// Each test gets a fresh temporary directory, so both files start out missing, and a configuration
// pointed at pv6.ini and q52.cfg inside it.
struct Rig {
  TempDir dir;
  cConfiguration config{dir / "pv6.ini", dir / "q52.cfg"};
};

}  // namespace

TEST(Configuration, NoFilesGiveTheDefaultsAndAWholeConfigurationString) {
  // Guards the hand-written record: 19 bytes of fixed fields, 16 of Ini/Fin pairs, 16 of Kappa, 32
  // of further four-digit fields, 8 more, then 60 for the 30 two-digit distances.
  ASSERT_EQ(kDefaultRecord.size(), 151u);
  Rig r;
  // Missing files are no error: the returned list of messages stays empty and every value keeps
  // its default.
  EXPECT_TRUE(r.config.LoadConfiguration().empty());
  const Pv6Settings& s = r.config.settings;
  EXPECT_TRUE(s.ProdOraria);
  EXPECT_EQ(s.RotationDirection, 0);
  EXPECT_EQ(s.DelayTara, 0);
  EXPECT_EQ(s.TreStep, 0);
  EXPECT_EQ(s.DurataMagneti, 50);
  EXPECT_FALSE(s.ServerOn);
  EXPECT_EQ(s.Xmoltiply, 0);
  EXPECT_EQ(s.TipTara(), 0);
  EXPECT_EQ(s.Installazione, "318604927");
  EXPECT_EQ(r.config.machine, rcConfigMacchina{});
  // Built from the defaults: never just the three characters of pv6.ini.
  EXPECT_EQ(r.config.StringaConfig, kDefaultString + "L50");
  EXPECT_EQ(r.config.StringaConfig.size(), 106u);
}

TEST(Configuration, MachineRecordIsWrittenByteExactAndReadBack) {
  Rig r;
  r.config.LoadConfiguration();
  std::string error;
  ASSERT_TRUE(r.config.WriteMachineConfiguration(error)) << error;
  // Written from the defaults, q52.cfg is exactly the hand-written record.
  EXPECT_EQ(r.dir.Read("q52.cfg"), kDefaultRecord);

  rcConfigMacchina c;
  c.ComCentralina = 3;
  c.NumLinee = 2;
  c.NumUscite = 30;
  c.NumTazze = 1000;
  c.TipoAttivMagn = 1;
  c.TotaliGrammi = 0;
  c.StpGrammi = 0;
  c.TxRemoto = 0;
  c.FaseZero = 7;
  c.Ini = {1, 2, 3, 4};
  c.Fin = {91, 92, 93, 94};
  c.Kappa = {999, 1001, 1234, 9999};
  c.Apertura = 5;
  c.Dist[29] = 99;
  r.config.machine = c;
  ASSERT_TRUE(r.config.WriteMachineConfiguration(error)) << error;
  // Each field has a fixed width. ComCentralina sits at offset 1, NumLinee at 4, NumUscite at 5
  // and 6, NumTazze zero-padded to four at 7 to 10, and the S/N flags at 13 to 16. FaseZero
  // follows at 17 and 18, then each line's Ini and Fin as two two-digit numbers ("0191"), the four
  // Kappa, and last the distances, Dist[29] = 99 filling the final two bytes.
  const std::string expected = "1" "3" "9" "0" "2" "30" "1000" "0" "0" "NSSN" "07"
                               "0191" "0292" "0393" "0494" "0999" "1001" "1234" "9999" +
                               Repeat("1000", 8) + "000000" "05" + Repeat("02", 29) + "99";
  EXPECT_EQ(r.dir.Read("q52.cfg"), expected);

  // A second object on the same files shows the record is read back into the same fields, not just
  // kept in memory.
  cConfiguration again(r.dir / "pv6.ini", r.dir / "q52.cfg");
  again.LoadConfiguration();
  EXPECT_EQ(again.machine, c);
  EXPECT_EQ(again.StringaConfig.substr(0, 104), r.config.StringaConfig.substr(0, 104));
  // NumTazze 1000 takes four places in the string and moves the rest by one.
  EXPECT_EQ(again.StringaConfig.substr(0, 13), "2" "30" "1000" "07" "01" "91");
  // With four places for NumTazze everything after it moves by one: 1 + 2 + 4 + 2 + 16 + 16 = 41
  // is where the magnet character sits, with Apertura at 42 and 43.
  EXPECT_EQ(again.StringaConfig.substr(41, 3), "005");  // magnets "0", then Apertura "05"
}

TEST(Configuration, ValuesThatDoNotFitAreRefusedAndTheFileStaysAsItWas) {
  struct Case {
    const char* name;
    std::function<void(rcConfigMacchina&)> change;
  };
  // Each change goes just past what its field takes. ComCentralina has one digit, so 10 is
  // refused. NumUscite tops at 30, Kappa at 9999, NumTazze at four digits and Dist at two;
  // NumLinee 0 and ComAusiliaria -1 fall below their range.
  const std::vector<Case> cases = {
      {"port above 9", [](rcConfigMacchina& c) { c.ComCentralina = 10; }},
      {"aux port", [](rcConfigMacchina& c) { c.ComAusiliaria = -1; }},
      {"31 exits", [](rcConfigMacchina& c) { c.NumUscite = 31; }},
      {"no lines", [](rcConfigMacchina& c) { c.NumLinee = 0; }},
      {"factor", [](rcConfigMacchina& c) { c.Kappa[2] = 10000; }},
      {"cups", [](rcConfigMacchina& c) { c.NumTazze = 10000; }},
      {"distance", [](rcConfigMacchina& c) { c.Dist[0] = 100; }},
  };
  for (const auto& k : cases) {
    Rig r;
    r.config.LoadConfiguration();
    std::string error;
    // A first, valid write puts the default record on disk, so a refused write can be shown to
    // leave it unchanged.
    ASSERT_TRUE(r.config.WriteMachineConfiguration(error));
    const std::string before = r.config.StringaConfig;
    k.change(r.config.machine);
    EXPECT_FALSE(r.config.WriteMachineConfiguration(error)) << k.name;
    // A refusal says why in error and changes neither q52.cfg nor the string built for the unit.
    EXPECT_FALSE(error.empty()) << k.name;
    EXPECT_EQ(r.dir.Read("q52.cfg"), kDefaultRecord) << k.name;
    EXPECT_EQ(r.config.StringaConfig, before) << k.name;
  }
}

TEST(Configuration, DamagedMachineFilesKeepTheFieldsTheyCannotGive) {
  struct Case {
    const char* name;
    std::string bytes;
    std::function<void(const rcConfigMacchina&)> check;
  };
  // Offsets into the record: NumLinee at 4, NumUscite at 5 and 6, TipoAttivMagn and TotaliGrammi
  // at 11 and 12, the four S/N flags at 13 to 16, and the first Kappa at 35 to 38.
  std::string letters = kDefaultRecord;
  letters.replace(5, 2, "1x");   // NumUscite
  letters.replace(35, 4, "AB12");  // Kappa of line 1
  std::string outOfRange = kDefaultRecord;
  outOfRange.replace(4, 3, "9-5");  // nine lines, minus five exits
  std::string flags = kDefaultRecord;
  flags.replace(11, 6, "7" "x" "Y" "s" "S" "N");
  const std::vector<Case> cases = {
      {"letters", letters,
       [](const rcConfigMacchina& c) {
         // A field that does not read as a number keeps its default of 15 exits, and the letters
         // in one Kappa do not spill into the next.
         EXPECT_EQ(c.NumUscite, 15);
         EXPECT_EQ(c.Kappa[0], 1000);
         EXPECT_EQ(c.Kappa[1], 1000);
       }},
      {"short", kDefaultRecord.substr(0, 20).replace(4, 1, "2"),
       [](const rcConfigMacchina& c) {
         // A field lying wholly inside the 20 bytes is read, as NumLinee 2 at offset 4.
         EXPECT_EQ(c.NumLinee, 2);
         EXPECT_EQ(c.Fin[0], 60);  // position 22 is beyond the end
         EXPECT_EQ(c.Dist[29], 2);
       }},
      {"long", kDefaultRecord + "0000 garbage",
       [](const rcConfigMacchina& c) { EXPECT_EQ(c, rcConfigMacchina{}); }},
      {"binary", std::string(151, '\xff'),
       [](const rcConfigMacchina& c) {
         // Bytes 0xFF fit no number, so NumLinee keeps its default, while the flags read any byte
         // other than their set value as 0.
         EXPECT_EQ(c.NumLinee, 4);
         EXPECT_EQ(c.TotaliGrammi, 0);  // anything but "1"
         EXPECT_EQ(c.Archiviazione, 0);
       }},
      {"flags", flags,
       [](const rcConfigMacchina& c) {
         EXPECT_EQ(c.TipoAttivMagn, 2);  // "7" leaves it
         // "x" at offset 12 is not "1", so TotaliGrammi is 0; "Y" at 13 is not S, so StpGrammi is
         // 0 too, while "S" sets StampaBolla and "N" clears TxRemoto.
         EXPECT_EQ(c.TotaliGrammi, 0);
         EXPECT_EQ(c.StpGrammi, 0);
         EXPECT_EQ(c.Archiviazione, 0);  // lower-case s is not S
         EXPECT_EQ(c.StampaBolla, 1);
         EXPECT_EQ(c.TxRemoto, 0);
       }},
      {"empty", "", [](const rcConfigMacchina& c) { EXPECT_EQ(c, rcConfigMacchina{}); }},
      {"out of range", outOfRange,
       [](const rcConfigMacchina& c) {
         // A digit that reads but falls outside its range is refused like a letter: nine lines and
         // minus five exits leave 4 and 15.
         EXPECT_EQ(c.NumLinee, 4);
         EXPECT_EQ(c.NumUscite, 15);
       }},
  };
  for (const auto& k : cases) {
    Rig r;
    r.dir.Write("q52.cfg", k.bytes);
    r.config.LoadConfiguration();
    SCOPED_TRACE(k.name);
    k.check(r.config.machine);
    // However damaged the record, the unit still gets a whole string; 106 is its length with a
    // three-digit NumTazze, and a four-digit one adds a character.
    EXPECT_GE(r.config.StringaConfig.size(), 106u);
  }
}

TEST(Configuration, SettingsKeysAndTheirReadings) {
  struct Case {
    std::string ini;
    std::function<void(const cConfiguration&, const std::vector<std::string>&)> check;
  };
  const std::vector<Case> cases = {
      {"[custom]\nlev_dtara=0\ntaratazza=S\ntarainc=S\n",
       [](const cConfiguration& c, auto&) {
         // Both 0 here and 9 below give LevDtara 1. With cup and increment tare on, the tare type
         // is then 2, against 4 for lev_dtara 3 below.
         EXPECT_EQ(c.settings.LevDtara, 1);
         EXPECT_EQ(c.settings.TipTara(), 2);
       }},
      {"[custom]\nlev_dtara=9\n", [](const cConfiguration& c, auto&) { EXPECT_EQ(c.settings.LevDtara, 1); }},
      {"[custom]\nlev_dtara=3\ntaratazza=si\ntarainc=S\n",
       [](const cConfiguration& c, auto&) {
         EXPECT_EQ(c.settings.TipTara(), 4);  // "TARA INC.(3gr)"
         // The tare mode fills character 103 of the string and the magnet time the last two: "3"
         // and "50" here, "T" for cup tare without increment below, "05" for durata magneti 5.
         EXPECT_EQ(c.StringaConfig.substr(103), "350");
       }},
      {"[custom]\ntaratazza=S\ntarainc=no\n",
       [](const cConfiguration& c, auto&) { EXPECT_EQ(c.StringaConfig[103], 'T'); }},
      {"[encoder]\ndurata magneti=5\n",
       [](const cConfiguration& c, auto&) { EXPECT_EQ(c.StringaConfig.substr(104), "05"); }},
      {"[encoder]\nrotation direction=rigth\n3 step=yes\ndelay tara=  7\n",
       [](const cConfiguration& c, auto&) {
         // Leading spaces before a number are allowed, so "  7" gives 7; "yes" turns 3 step on.
         EXPECT_EQ(c.settings.RotationDirection, 1);
         EXPECT_EQ(c.settings.TreStep, 1);
         EXPECT_EQ(c.settings.DelayTara, 7);
       }},
      {"[encoder]\nrotation direction=right\n3 step=No\n",
       [](const cConfiguration& c, auto&) {
         EXPECT_EQ(c.settings.RotationDirection, 0);  // only "rigth" is right
         EXPECT_EQ(c.settings.TreStep, 1);            // only "no" is no
       }},
      {"[custom]\nprod-oraria=Si\nserver-on=Sempre\n",
       [](const cConfiguration& c, auto&) {
         // "Si" clears ProdOraria, while "Sempre" turns ServerOn on, and an empty value or "no"
         // leaves it off.
         EXPECT_FALSE(c.settings.ProdOraria);
         EXPECT_TRUE(c.settings.ServerOn);
       }},
      {"[custom]\nserver-on=\n", [](const cConfiguration& c, auto&) { EXPECT_FALSE(c.settings.ServerOn); }},
      {"[custom]\nserver-on=no\n", [](const cConfiguration& c, auto&) { EXPECT_FALSE(c.settings.ServerOn); }},
      {"[custom]\nxmoltiply=10\n", [](const cConfiguration& c, auto&) { EXPECT_EQ(c.settings.Xmoltiply, 10); }},
      {"[custom]\nxmoltiply=dieci\nlev_dtara=4\ntaratazza=S\n",
       [](const cConfiguration& c, const std::vector<std::string>& errors) {
         // An invalid integer gives one message naming its key and keeps its default of 0.
         ASSERT_EQ(errors.size(), 1u);
         EXPECT_NE(errors[0].find("xmoltiply"), std::string::npos);
         EXPECT_EQ(c.settings.Xmoltiply, 0);
         EXPECT_EQ(c.settings.LevDtara, 1);      // the keys after it keep their values
         EXPECT_FALSE(c.settings.TaraTazza);
         EXPECT_EQ(c.StringaConfig.size(), 106u);  // the unit still gets a whole string
       }},
      {"garbage \x01\x02 without sections\n=\n[[[\n",
       [](const cConfiguration& c, const std::vector<std::string>& errors) {
         // Lines with no section, no key or no value are passed over without a message, and the
         // defaults stay.
         EXPECT_TRUE(errors.empty());
         EXPECT_EQ(c.settings.DurataMagneti, 50);
       }},
  };
  for (const auto& k : cases) {
    Rig r;
    r.dir.Write("pv6.ini", k.ini);
    SCOPED_TRACE(k.ini);
    const auto errors = r.config.LoadConfiguration();
    k.check(r.config, errors);
  }
}

TEST(Configuration, WriteSettingsKeepsWhatItDoesNotOwn) {
  Rig r;
  r.dir.Write("pv6.ini",
              "; settings of the grader in hall 2\n"
              "[custom]\n"
              "prod-oraria=si\n"
              "nomeserver=Server\n"
              "[password]\n"
              "installazione=1234\n"
              "[encoder]\n"
              "delay tara=12\n");
  r.config.LoadConfiguration();
  r.config.settings.DelayTara = 300;
  r.config.settings.DurataMagneti = 5;
  r.config.settings.RotationDirection = 1;
  r.config.settings.TaraTazza = true;
  r.config.settings.TaraInc = true;
  r.config.settings.LevDtara = 3;
  std::string error;
  ASSERT_TRUE(r.config.WriteSettings(error)) << error;
  // Keys it does not set, the comment and the password section stay as they were. A key already in
  // the file, delay tara, is rewritten in place, missing ones go at the end of their section, and
  // two empty lines precede each section header. DelayTara 300 is written as 255, numbers take
  // three places right-aligned, and direction 1 is written as "rigth".
  EXPECT_EQ(r.dir.Read("pv6.ini"),
            "; settings of the grader in hall 2\n"
            "\n\n"
            "[custom]\n"
            "prod-oraria=si\n"
            "nomeserver=Server\n"
            "taratazza=S\n"
            "tarainc=S\n"
            "lev_dtara=3\n"
            "\n\n"
            "[password]\n"
            "installazione=1234\n"
            "\n\n"
            "[encoder]\n"
            "delay tara=255\n"
            "rotation direction=rigth\n"
            "3 step=no\n"
            "durata magneti=  5\n");
  // Read back, the values are what was written, and writing them again
  // changes nothing.
  const std::string first = r.dir.Read("pv6.ini");
  // Loading what was written and saving again gives the same bytes, so repeated saves do not
  // drift.
  cConfiguration again(r.dir / "pv6.ini", r.dir / "q52.cfg");
  again.LoadConfiguration();
  ASSERT_TRUE(again.WriteSettings(error)) << error;
  EXPECT_EQ(r.dir.Read("pv6.ini"), first);
  EXPECT_EQ(again.settings.DelayTara, 255);
  EXPECT_EQ(again.settings.DurataMagneti, 5);
  EXPECT_EQ(again.settings.TipTara(), 4);
  EXPECT_EQ(again.settings.Installazione, "1234");
}

TEST(Configuration, WriteSettingsCreatesTheConfigurationDirectory) {
  TempDir dir;
  // The folders above pv6.ini do not exist yet; the first save makes them.
  cConfiguration config(dir / "home/.config/pv6.ini", dir / "q52.cfg");
  config.LoadConfiguration();
  std::string error;
  ASSERT_TRUE(config.WriteSettings(error)) << error;
  EXPECT_TRUE(dir.Exists("home/.config/pv6.ini"));
}

TEST(Configuration, WriteSettingsTareModesAndLimits) {
  struct Case {
    bool cup, inc;
    int delay, magnets;
    std::string expected;
  };
  // With no file, the encoder section comes before custom. Increment tare is written as N unless
  // cup tare is on. A negative delay or magnet time leaves its key out, a magnet time over 100 is
  // written as 255, and a delay of exactly 255 stays.
  const std::vector<Case> cases = {
      {false, true, 0, 100, "[encoder]\nrotation direction=left\n3 step=no\ndelay tara=  0\ndurata magneti=100\n\n\n"
                            "[custom]\ntaratazza=N\ntarainc=N\nlev_dtara=1\n"},
      {true, false, -1, 101, "[encoder]\nrotation direction=left\n3 step=no\ndurata magneti=255\n\n\n"
                             "[custom]\ntaratazza=S\ntarainc=N\nlev_dtara=1\n"},
      {true, true, 255, -3, "[encoder]\nrotation direction=left\n3 step=no\ndelay tara=255\n\n\n"
                            "[custom]\ntaratazza=S\ntarainc=S\nlev_dtara=1\n"},
  };
  for (const auto& k : cases) {
    Rig r;
    r.config.settings.TaraTazza = k.cup;
    r.config.settings.TaraInc = k.inc;
    r.config.settings.DelayTara = k.delay;
    r.config.settings.DurataMagneti = k.magnets;
    std::string error;
    ASSERT_TRUE(r.config.WriteSettings(error)) << error;
    EXPECT_EQ(r.dir.Read("pv6.ini"), k.expected);
  }
}

TEST(CompanyAndCosts, HeadingDefaultsCutAndRoundTrip) {
  TempDir dir;
  CompanyHeading h = LoadCompanyHeading(dir / "pv6.az");
  // The default heading has four lines of 24 characters each.
  EXPECT_EQ(h.Azienda[0], "  KWO elettronica snc   ");
  for (const auto& line : h.Azienda) EXPECT_EQ(line.size(), 24u);
  h.Azienda[0] = "AZIENDA AGRICOLA ROSSI E FIGLI";  // 30 characters
  h.Azienda[1] = "Via Roma 1";
  h.Azienda[2] = "";
  h.Azienda[3] = "Forlì";
  std::string error;
  ASSERT_TRUE(WriteCompanyHeading(dir / "pv6.az", h, error)) << error;  // created at the first save
  // pv6.az holds the four lines as 24-byte fields back to back: longer lines are cut, shorter ones
  // padded with spaces, and an empty one is 24 spaces. ì is written as the single Latin-1 byte
  // 0xEC, so "Forlì" takes 5 bytes and 19 spaces.
  EXPECT_EQ(dir.Read("pv6.az"), "AZIENDA AGRICOLA ROSSI E" "Via Roma 1              " +
                                    std::string(24, ' ') + "Forl\xEC" + std::string(19, ' '));
  const CompanyHeading back = LoadCompanyHeading(dir / "pv6.az");
  EXPECT_EQ(back.Azienda[0], "AZIENDA AGRICOLA ROSSI E");
  // Read back, the byte 0xEC is ì again and the padding stays on the line.
  EXPECT_EQ(back.Azienda[3], "Forlì" + std::string(19, ' '));
}

TEST(CompanyAndCosts, CostsRecordRoundTripAndRefusal) {
  TempDir dir;
  StaffCosts c = LoadStaffCosts(dir / "q52.cst");
  EXPECT_EQ(c.NPers[2], "00");
  EXPECT_EQ(c.CostoL[0], "000000");
  c.NPers = {"2", "1", "0"};
  c.CostoL = {"18000", "24000", "0"};
  std::string error;
  ASSERT_TRUE(WriteStaffCosts(dir / "q52.cst", c, error)) << error;
  // Each count is right-aligned in 2 places and each cost in 6, three pairs making 24 bytes: "2"
  // becomes " 2" and "18000" becomes " 18000".
  EXPECT_EQ(dir.Read("q52.cst"), " 2 18000 1 24000 0     0");
  const StaffCosts back = LoadStaffCosts(dir / "q52.cst");
  // The padding is kept on reading.
  EXPECT_EQ(back.NPers[0], " 2");
  EXPECT_EQ(back.CostoL[1], " 24000");

  StaffCosts wide = c;
  wide.NPers[1] = "100";
  // A count of three digits or a cost of seven does not fit, so the write is refused.
  EXPECT_FALSE(WriteStaffCosts(dir / "q52.cst", wide, error));
  wide = c;
  wide.CostoL[2] = "1000000";
  EXPECT_FALSE(WriteStaffCosts(dir / "q52.cst", wide, error));
  EXPECT_EQ(dir.Read("q52.cst"), " 2 18000 1 24000 0     0");  // untouched

  dir.Write("q52.cst", " 3 12000");  // short: the rest keeps the defaults
  const StaffCosts shortFile = LoadStaffCosts(dir / "q52.cst");
  EXPECT_EQ(shortFile.NPers[0], " 3");
  EXPECT_EQ(shortFile.NPers[1], "00");
}

// ------------------------------------------------- damaged settings files

TEST(Configuration, AValueInAMessageIsQuotedToItsFirstFortyCharacters) {
  struct Case {
    std::string value, quoted;
  };
  const std::string forty(40, '7');
  // Values up to 40 characters are quoted whole; longer ones are cut to 40 with "..." inside the
  // quote. Characters are counted, not bytes, since each è is two bytes. Control bytes, the tab
  // and DEL each become "?".
  const std::vector<Case> cases = {
      {"dieci", "'dieci'"},
      {forty, "'" + forty + "'"},
      {forty + "8", "'" + forty + "...'"},
      {std::string(10'000'000, '9'), "'" + std::string(40, '9') + "...'"},
      {Repeat("è", 45), "'" + Repeat("è", 40) + "...'"},  // cut between characters, never inside one
      {"a\x01\tb\x7f", "'a??b?'"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuotedValue(c.value), c.quoted) << c.value.substr(0, 50);
}

TEST(Configuration, OverlongLinesAndValuesOfPv6IniAreReportedShortly) {
  struct Case {
    const char* name;
    std::string ini;
    std::vector<std::string> told;  // a piece of each message, in order
    std::function<void(const Pv6Settings&)> check;
  };
  const std::string tenMegabytes(10'000'000, '1');
  // A line over 4096 characters is skipped with a message quoting its first 40 characters, here
  // "xmoltiply=" and 30 ones, and a line of exactly 4096 (10 for "copyrigth=" and 4086 c) is read.
  // CR LF endings are read, and several skipped lines share one message with their count. An
  // invalid number is quoted the same way: 8 × "dieci" makes 40.
  const std::vector<Case> cases = {
      {"a 10 MB value", "[custom]\nxmoltiply=" + tenMegabytes + "\nlev_dtara=3\n",
       {"la riga 2 è più lunga di 4096 caratteri ed è stata ignorata: 'xmoltiply=111111111111111111111111111111...'"},
       [](const Pv6Settings& s) {
         EXPECT_EQ(s.Xmoltiply, 0);
         EXPECT_EQ(s.LevDtara, 3);  // the keys after it are read
       }},
      {"two long lines, CR LF", "[encoder]\r\ndelay tara=" + std::string(5000, '2') + "\r\ndurata magneti=7\r\n" +
                                    "[custom]\r\ncopyrigth=" + std::string(9000, 'c') + "\r\n",
       {"la riga 2 è più lunga", "(righe ignorate: 2)"},
       [](const Pv6Settings& s) {
         EXPECT_EQ(s.DelayTara, 0);
         EXPECT_EQ(s.DurataMagneti, 7);
         EXPECT_EQ(s.Copyrigth, Pv6Settings{}.Copyrigth);
       }},
      {"a line of 4096 is a line", "[custom]\ncopyrigth=" + std::string(4096 - 10, 'c') + "\n",
       {},
       [](const Pv6Settings& s) { EXPECT_EQ(s.Copyrigth.size(), 4086u); }},
      {"a long value that is not a number", "[custom]\nxmoltiply=" + Repeat("dieci", 600) + "\n",
       {"'dieci" + Repeat("dieci", 6) + "dieci...' non è un valore intero valido (\"xmoltiply\" in pv6.ini)"},
       [](const Pv6Settings& s) { EXPECT_EQ(s.Xmoltiply, 0); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Rig r;
    r.dir.Write("pv6.ini", k.ini);
    const auto errors = r.config.LoadConfiguration();
    // At most one message comes from each load here, however many lines were skipped.
    ASSERT_EQ(errors.size(), k.told.empty() ? 0u : 1u);
    for (const auto& piece : k.told) EXPECT_NE(errors[0].find(piece), std::string::npos) << errors[0];
    // No message carries a long value in full: each stays under 300 bytes.
    for (const auto& e : errors) EXPECT_LT(e.size(), 300u);
    k.check(r.config.settings);
    EXPECT_EQ(r.config.StringaConfig.size(), 106u);
  }
}

TEST(Configuration, SettingsFilesThatAreNotRegularFilesGiveTheDefaults) {
  struct Case {
    const char* name;
    const char* file;
    std::function<void(const std::string& path)> make;
  };
  // Each case puts something other than a regular file where one file should be: a folder, a named
  // pipe, or a link to /dev/zero, which reads without end.
  const std::vector<Case> cases = {
      {"pv6.ini a directory", "pv6.ini", [](const std::string& p) { std::filesystem::create_directory(p); }},
      {"pv6.ini a pipe", "pv6.ini", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"pv6.ini a device", "pv6.ini", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
      {"q52.cfg a directory", "q52.cfg", [](const std::string& p) { std::filesystem::create_directory(p); }},
      {"q52.cfg a pipe", "q52.cfg", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"q52.cfg a device", "q52.cfg", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Rig r;
    // Loaded once from real files, so that the defaults are seen coming back.
    r.dir.Write("pv6.ini", "[custom]\nxmoltiply=10\n[encoder]\ndurata magneti=7\n");
    // Both files first hold values other than the defaults, 30 exits and xmoltiply 10, so their
    // return to the defaults can be seen after the file is replaced.
    r.config.machine.NumUscite = 30;
    std::string error;
    ASSERT_TRUE(r.config.WriteMachineConfiguration(error)) << error;
    ASSERT_TRUE(r.config.LoadConfiguration().empty());
    ASSERT_EQ(r.config.settings.Xmoltiply, 10);
    ASSERT_EQ(r.config.machine.NumUscite, 30);

    std::filesystem::remove(r.dir / k.file);
    k.make(r.dir / k.file);
    const auto errors = r.config.LoadConfiguration();
    // The file that is not a regular file gets one message and its own values go back to their
    // defaults, while the other file's values are read as usual.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], std::string(k.file) + " non è un file: usati i valori predefiniti");
    if (std::string(k.file) == "pv6.ini") {
      EXPECT_EQ(r.config.settings.Xmoltiply, 0);
      EXPECT_EQ(r.config.settings.DurataMagneti, 50);
      EXPECT_EQ(r.config.machine.NumUscite, 30);
      // Nothing is written over it either.
      EXPECT_FALSE(r.config.WriteSettings(error));
      EXPECT_FALSE(std::filesystem::is_regular_file(r.dir / k.file));
    } else {
      EXPECT_EQ(r.config.machine, rcConfigMacchina{});
      EXPECT_EQ(r.config.settings.Xmoltiply, 10);
    }
    EXPECT_EQ(r.config.StringaConfig.size(), 106u);
  }
}

TEST(Configuration, ADamagedMachineFileIsReportedInOneMessage) {
  std::string letters = kDefaultRecord;
  letters.replace(5, 2, "1x");     // NumUscite
  letters.replace(35, 4, "AB12");  // Kappa of line 1
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> told;  // one message each
  };
  // Each load gives one message. Invalid fields are listed with their raw text, five by name and
  // the rest as a count (5 + 44 here), with unprintable bytes shown as "?". A short file names its
  // size against 151, while a longer file or a whole record gives no message; the "?" pairs are
  // escaped so they cannot form trigraphs.
  const std::vector<Case> cases = {
      {"letters", letters, {"q52.cfg: valori non validi, restano quelli di prima: NumUscite '1x', Kappa 1 'AB12'"}},
      {"short", kDefaultRecord.substr(0, 20), {"q52.cfg è di 20 byte invece di 151: i valori oltre la fine restano quelli di prima"}},
      {"binary", std::string(151, '\x01'),
       {"q52.cfg: valori non validi, restano quelli di prima: ComCentralina '?', ComAusiliaria '?', NumLinee '?', "
        "NumUscite '\?\?', NumTazze '\?\?\?\?' e altri 44"}},
      {"long", kDefaultRecord + std::string(2'000'000, 'x'), {}},
      {"as written", kDefaultRecord, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Rig r;
    r.dir.Write("q52.cfg", k.bytes);
    EXPECT_EQ(r.config.LoadConfiguration(), k.told);
  }
}

// ReadFile gives every byte of a file of any size, also of one that tells
// no size (a file of /proc); a missing file is Missing, one that cannot be
// read (a folder) a failure with its reason, never an empty file.
TEST(ReadFile, WholeFilesOfAnySizeAndFilesThatTellNoSize) {
  TempDir dir;
  // Sizes of zero and one, on both sides of 8192, and about 3 MB.
  for (const size_t size : std::vector<size_t>{0, 1, 8191, 8192, 8193, 3000000}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    // The pattern includes zero bytes and does not repeat every 256 bytes, since the i/251 term
    // shifts it, so a misplaced or repeated stretch would show.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    dir.Write("f", bytes);
    // The string starts out non-empty, so a read that appended instead of replacing would fail.
    std::string read = "left over";
    ASSERT_EQ(ReadFile(dir / "f", read), ReadOutcome::Read);
    EXPECT_EQ(read, bytes);
  }
  std::string status;
  // /proc/self/status reports a size of 0 yet has content, so it must be read to its end rather
  // than by its reported size.
  ASSERT_EQ(ReadFile("/proc/self/status", status), ReadOutcome::Read);
  EXPECT_NE(status.find("Name:"), std::string::npos);
  EXPECT_EQ(status.back(), '\n');

  std::string read = "left over", error;
  EXPECT_EQ(ReadFile(dir / "missing", read, &error), ReadOutcome::Missing);
  EXPECT_TRUE(read.empty());
  std::filesystem::create_directory(dir / "folder");
  EXPECT_EQ(ReadFile(dir / "folder", read, &error), ReadOutcome::Failed);
  // The reason is the path, a colon and the system text for EISDIR.
  EXPECT_EQ(error, dir / "folder" + ": " + std::strerror(EISDIR));
  EXPECT_TRUE(read.empty());
}
