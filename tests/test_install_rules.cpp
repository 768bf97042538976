// What the installation form and the line calibration take and refuse, as
// tables over the texts of their fields; the installation sheet's lines.
#include <gtest/gtest.h>

#include <functional>

#include "InstallRules.h"
#include "TempDir.h"

using namespace install;

namespace {

cConfiguration Defaults(const TempDir& dir) {
  cConfiguration c(dir / "pv6.ini", dir / "q52.cfg");
  c.LoadConfiguration();
  return c;
}

// More than one refusal can come back from one call, so this asks only whether any of them names
// the given field.
bool Refuses(const Taken& t, const std::string& field) {
  return std::any_of(t.refused.begin(), t.refused.end(), [&](const Refusal& r) { return r.field == field; });
}

}  // namespace

// Every refused value names its field and why, and nothing at all is taken
// then: the configuration in force stays whole.
TEST(InstallRules, RefusedFieldsAreNamedAndNothingIsTaken) {
  // One row of the table: edit spoils the fresh texts, field is the name the refusal must carry
  // and words must appear somewhere in its text.
  struct Case {
    const char* name;
    std::function<void(InstallTexts&)> edit;
    const char* field;    // the field refused
    const char* words;    // in the refusal's text
  };
  // The limits the rows pin down: factors 1..9999, cups 1..512, tare delay 0..255 with a sign
  // counted as not a number, exit distances under 100, each window's end after its start (end
  // equal to start is refused), port indices 0..9. Blanks inside a number are refused, while
  // TakenValues shows blanks around one are taken.
  const std::vector<Case> cases = {
      {"emptied factor", [](InstallTexts& t) { t.kappa[1] = ""; }, "Kappa2", "K-peso Linea 2: '' non è un numero"},
      {"factor of blanks", [](InstallTexts& t) { t.kappa[0] = "    "; }, "Kappa1", "non è un numero"},
      {"factor 0 weighs nothing", [](InstallTexts& t) { t.kappa[3] = "   0"; }, "Kappa4", "fuori dai limiti 1..9999"},
      {"five-digit factor", [](InstallTexts& t) { t.kappa[2] = "10000"; }, "Kappa3", "fuori dai limiti"},
      {"letters in the cups", [](InstallTexts& t) { t.numTazze = "1O0"; }, "NumTazze1", "'1O0' non è un numero"},
      {"no cups", [](InstallTexts& t) { t.numTazze = "0"; }, "NumTazze1", "fuori dai limiti 1..512"},
      {"more cups than the tare table", [](InstallTexts& t) { t.numTazze = "513"; }, "NumTazze1", "512 tazze"},
      {"tare delay of 256", [](InstallTexts& t) { t.ritTara = "256"; }, "rittara", "da 0 a 255"},
      {"signed tare delay", [](InstallTexts& t) { t.ritTara = "-1"; }, "rittara", "non è un numero"},
      {"blank inside a number", [](InstallTexts& t) { t.apertura = "1 2"; }, "Apertura", "'1 2' non è un numero"},
      {"emptied zero phase", [](InstallTexts& t) { t.faseZero = ""; }, "FaseZero", "Fase Zero Encoder"},
      {"emptied magnet time", [](InstallTexts& t) { t.durataMagn = " "; }, "DurataMagn", "Durata Att."},
      {"three-digit distance", [](InstallTexts& t) { t.dist[0] = "100"; }, "Dist1", "Distanza Uscita 1"},
      {"window that ends first", [](InstallTexts& t) { t.ini[1] = "60", t.fin[1] = "20"; }, "Fin2",
       "Lettura I/F Linea 2"},
      {"empty window", [](InstallTexts& t) { t.ini[3] = "40", t.fin[3] = "40"; }, "Fin4", "dopo l'inizio"},
      {"exit 27 shown with 30 exits", [](InstallTexts& t) { t.numUscite = 30, t.dist[26] = "x"; }, "Dist27",
       "Distanza Uscita 27"},
      {"port ten", [](InstallTexts& t) { t.comCentralina = 10; }, "ComSel1", "Seriale Centralina"},
      {"no port chosen", [](InstallTexts& t) { t.comAusiliaria = -1; }, "ComSel2", "Seriale Ausiliaria"},
  };
  TempDir dir;
  // One configuration serves every row; each row rebuilds its texts from it, so no edit leaks into
  // the next row.
  const cConfiguration config = Defaults(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Board 2 chooses which magnet items the texts hold; any board shown in
    // PortsAndMagnetItemsByBoard would do for these refusals.
    InstallTexts texts = TextsOf(config, 2);
    // " 990" is itself in range, so a taker that kept each good field on its own would change
    // Kappa1 and fail the check on machine below. The "factor of blanks" row then overwrites it.
    texts.kappa[0] = " 990";  // a change that must not be taken either
    c.edit(texts);
    const Taken t = TakeTexts(texts, config.machine, config.settings);
    // ASSERT rather than EXPECT: if the field is not refused, find_if below returns end and must
    // not be dereferenced.
    ASSERT_TRUE(Refuses(t, c.field));
    const auto it = std::find_if(t.refused.begin(), t.refused.end(), [&](const Refusal& r) { return r.field == c.field; });
    EXPECT_NE(it->text.find(c.words), std::string::npos) << it->text;
    // The whole machine record is compared; of the settings only DelayTara is, as the one settings
    // field that a refused case here could have touched.
    EXPECT_EQ(t.machine, config.machine);
    EXPECT_EQ(t.settings.DelayTara, config.settings.DelayTara);
  }
}

// What is taken: blanks round a number, the widest values the files and
// the unit take, the tare mode and the magnet drive from their items, the
// distances of exits the form does not show kept.
TEST(InstallRules, TakenValues) {
  TempDir dir;
  const cConfiguration config = Defaults(dir);
  InstallTexts t = TextsOf(config, 2);
  // Port index 9 is the last of the ten PortItems and 0 the first, so both ends of the range are
  // taken.
  t.comCentralina = 9;
  t.comAusiliaria = 0;
  t.numLinee = 3;
  t.numUscite = 20;
  // 512, the top of the cups range, with a leading blank to show blanks round a number are
  // stripped.
  t.numTazze = " 512";
  t.ritTara = "255";
  t.durataMagn = "99";
  // Both ends of 1..9999, with blanks before and after the digits.
  t.kappa = {"   1", "9999", " 998", "1002 "};
  // Each end is above its start: 0..1 is the narrowest window, 98..99 the one nearest the top of
  // the two-digit range.
  t.ini = {"0", "10", "20", "98"};
  t.fin = {"1", "99", "60", "99"};
  // With 20 exits the form still shows 24 distances, as in SheetLines, so exit 24 (index 23) is
  // read and 99 taken, while index 24 is outside what is shown.
  t.dist[23] = "99";
  t.dist[24] = "junk";  // exit 25 is not shown with 20 exits: kept as it was
  // Item 3 on board 2 stands for TipoAttivMagn 2 with TreStep 1, the pair the {2, 1, 3, 3} row of
  // PortsAndMagnetItemsByBoard maps to item 3.
  t.magnetItem = 3;
  // Tare item 5 is expected to set both TaraTazza and TaraInc and LevDtara 4.
  t.tipTara = 5;
  t.rotation = 1;
  const Taken taken = TakeTexts(t, config.machine, config.settings);
  ASSERT_TRUE(taken.Ok()) << taken.refused.front().text;
  EXPECT_EQ(taken.machine.ComCentralina, 9);
  EXPECT_EQ(taken.machine.NumLinee, 3);
  EXPECT_EQ(taken.machine.NumUscite, 20);
  EXPECT_EQ(taken.machine.NumTazze, 512);
  EXPECT_EQ(taken.machine.Kappa, (std::array<int, 4>{1, 9999, 998, 1002}));
  EXPECT_EQ(taken.machine.Ini, (std::array<int, 4>{0, 10, 20, 98}));
  EXPECT_EQ(taken.machine.Dist[23], 99);
  EXPECT_EQ(taken.machine.Dist[24], config.machine.Dist[24]);
  EXPECT_EQ(taken.machine.TipoAttivMagn, 2);
  EXPECT_EQ(taken.settings.TreStep, 1);
  EXPECT_EQ(taken.settings.DelayTara, 255);
  EXPECT_EQ(taken.settings.DurataMagneti, 99);
  EXPECT_TRUE(taken.settings.TaraTazza && taken.settings.TaraInc);
  EXPECT_EQ(taken.settings.LevDtara, 4);
  EXPECT_EQ(taken.settings.RotationDirection, 1);
  // What was taken fits the file.
  std::string why;
  // The widest values taken must still build a record of exactly kConfigRecordSize; why carries
  // the reason when building fails.
  EXPECT_EQ(BuildConfigRecord(taken.machine, &why).size(), kConfigRecordSize) << why;

  // No magnet item (a three-step setting on an older board): both kept.
  Pv6Settings three = config.settings;
  three.TreStep = 1;
  // Item -1 is what MagnetItem gives for a three-step setting on board 1, so neither the TreStep
  // passed in nor the machine's TipoAttivMagn may be changed.
  t.magnetItem = -1;
  const Taken kept = TakeTexts(t, config.machine, three);
  EXPECT_EQ(kept.settings.TreStep, 1);
  EXPECT_EQ(kept.machine.TipoAttivMagn, config.machine.TipoAttivMagn);
}

// The form as it opens gives back the configuration it showed.
TEST(InstallRules, OpeningAndSavingUnchangedKeepsEverything) {
  TempDir dir;
  cConfiguration config = Defaults(dir);
  // Values at the edges of their ranges: 1 cup, factors 1 and 9999, 30 exits so every distance is
  // shown, distances 0, 3, ... 87 all under 100.
  config.machine.NumTazze = 1;
  config.machine.Kappa = {1, 1000, 9999, 20};
  config.machine.NumUscite = 30;
  for (size_t k = 0; k < 30; ++k) config.machine.Dist[k] = static_cast<int>(k * 3);
  config.settings.DelayTara = 17;
  config.settings.TaraTazza = config.settings.TaraInc = true;
  config.settings.LevDtara = 6;
  // The round trip must hold for each of the four boards, including board 1 where a three-step
  // setting has no magnet item.
  for (int board : {0, 1, 2, 3}) {
    const InstallTexts t = TextsOf(config, board);
    // Factors are shown right-aligned in four characters, so 1 opens as "   1".
    EXPECT_EQ(t.kappa[0], "   1");
    EXPECT_EQ(t.ritTara, "17");
    const Taken taken = TakeTexts(t, config.machine, config.settings);
    ASSERT_TRUE(taken.Ok());
    EXPECT_EQ(taken.machine, config.machine);
    // The tare is compared through TipTara(), the value its form item is built from, rather than
    // field by field.
    EXPECT_EQ(taken.settings.TipTara(), config.settings.TipTara());
    EXPECT_EQ(taken.settings.DelayTara, 17);
  }
}

TEST(InstallRules, PortsAndMagnetItemsByBoard) {
  // Ten port items ending in "COM9"; the taken port number is the item index, as comCentralina 9
  // gives ComCentralina 9 in TakenValues.
  EXPECT_EQ(PortItems().size(), 10u);
  EXPECT_EQ(PortItems().back(), "COM9");
  struct Case {
    int tipo, treStep, board, item;
  };
  // Boards 0 and 1 have two magnet items, boards 2 and 3 four. On board 1 a three-step setting has
  // no item (-1) whatever its type, so TakeTexts keeps it.
  for (const Case& c : std::vector<Case>{{1, 0, 0, 0}, {2, 0, 1, 1}, {1, 1, 1, -1}, {2, 1, 1, -1}, {1, 1, 2, 2}, {2, 1, 3, 3}}) {
    SCOPED_TRACE(std::to_string(c.tipo) + " " + std::to_string(c.treStep) + " board " + std::to_string(c.board));
    EXPECT_EQ(MagnetItem(c.tipo, c.treStep, c.board), c.item);
    EXPECT_EQ(MagnetItems(c.board).size(), c.board > 1 ? 4u : 2u);
    // Where an item exists, MagnetOf must give back exactly the pair it came from.
    if (c.item >= 0) {
      EXPECT_EQ(MagnetOf(c.item)->tipoAttivMagn, c.tipo);
      EXPECT_EQ(MagnetOf(c.item)->treStep, c.treStep);
    }
  }
}

// "Peso Campione": 150 to 999 in the unit's counts; with a factor the
// weight is divided first and the field shows what the unit will use.
TEST(InstallRules, SampleWeight) {
  struct Case {
    const char* typed;
    int factor;
    const char* shown;
    const char* parameter;  // "" when nothing starts
  };
  // The unit's range is 150..999. Factors 0 and 1 leave the typed text as shown. With factor 10,
  // "2005" shows "2000" and starts 200; "1499" shows "1490" and refuses 149; "9999" shows "9990"
  // and starts 999. " 500 " is shown as typed but started as "500".
  const std::vector<Case> cases = {
      {"149", 0, "149", ""},     {"150", 0, "150", "150"},  {"999", 1, "999", "999"}, {"1000", 0, "1000", ""},
      {"45", 0, "45", ""},       {"200", 0, "200", "200"},  {"2005", 10, "2000", "200"}, {"1499", 10, "1490", ""},
      {" 500 ", 0, " 500 ", "500"}, {"5OO", 0, "5OO", ""},  {"", 0, "", ""},  {"9999", 10, "9990", "999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " x" + std::to_string(c.factor));
    const SampleStart s = SampleWeight(c.typed, c.factor);
    EXPECT_EQ(s.shown, c.shown);
    EXPECT_EQ(s.parameter, c.parameter);
    // A reason is given exactly when no parameter is, for every row.
    EXPECT_EQ(s.why.empty(), *c.parameter != '\0');
    if (!s.why.empty()) {
      // rfind at position 0 tests that the reason begins with the field's label.
      EXPECT_EQ(s.why.rfind("Peso Campione: ", 0), 0u) << s.why;
    }
  }
}

TEST(InstallRules, NudgesKeepTheirLimits) {
  struct Case {
    const char* factor;
    Nudge nudge;
    const char* after;
  };
  // Plus5 adds 50, Plus1 20, Minus1 20 down, Minus5 50 down. The limit is checked on the value
  // before the nudge: 1099 + 20 gives 1119 but 1100 stays put, and 701 - 20 gives 681 but 700
  // stays. Empty or non-numeric text counts as 0, and results are right-aligned in four
  // characters.
  const std::vector<Case> cases = {
      {"1080", Nudge::Plus5, "1130"}, {"1100", Nudge::Plus5, "1100"}, {"0", Nudge::Plus5, "  50"},
      {"", Nudge::Plus5, "  50"},     {"abc", Nudge::Plus1, "  20"},  {"1099", Nudge::Plus1, "1119"},
      {"701", Nudge::Minus1, " 681"}, {"700", Nudge::Minus1, " 700"}, {" 750", Nudge::Minus5, " 700"},
      {"700", Nudge::Minus5, " 700"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    EXPECT_EQ(Nudged(c.factor, c.nudge), c.after);
  }
}

// The factors of "Salva": each one a number of 1 to 9999 or refused by
// name, nothing taken then; the "(" text from what was stored.
TEST(InstallRules, CalibrationFactorsAndText) {
  // Stored factors are what a refused call must hand back unchanged.
  const std::array<int, 4> stored{1000, 1001, 1002, 1003};
  const FactorsTaken ok = TakeFactors({" 998", "1020", "1111", "   7"}, stored);
  ASSERT_TRUE(ok.refused.empty());
  EXPECT_EQ(ok.kappa, (std::array<int, 4>{998, 1020, 1111, 7}));
  // Each factor zero-padded to four digits and joined: 998 to "0998", 7 to "0007", sixteen
  // characters in all.
  EXPECT_EQ(CalibrationText(ok.kappa), "0998102011110007");

  // Four refusals, one per field: empty, above 9999, below 1, and a letter O among digits. Here
  // the label is "KAPPA Linea", not the "K-peso Linea" of the installation form.
  const FactorsTaken bad = TakeFactors({"", "10000", "0", "1O00"}, stored);
  EXPECT_EQ(bad.kappa, stored);
  ASSERT_EQ(bad.refused.size(), 4u);
  EXPECT_EQ(bad.refused[0].text, "KAPPA Linea 1: '' non è un numero");
  EXPECT_EQ(bad.refused[1].field, "Kappa2");
  EXPECT_NE(bad.refused[1].text.find("fuori dai limiti 1..9999"), std::string::npos);
  EXPECT_EQ(bad.refused[3].field, "Kappa4");
}

TEST(InstallRules, CalibrationRows) {
  EXPECT_FALSE(RowOf({5, 1, 1000, 200}, false));
  EXPECT_FALSE(RowOf({0, 1, 1000, 200}, false));
  const auto row = RowOf({3, 12, 987, 200}, false);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->line, 3);
  // Passes, factor and weight are right-aligned in four characters; passing true zero-pads the
  // weight to "0200" instead.
  EXPECT_EQ(row->passes, "  12");
  EXPECT_EQ(row->factor, " 987");
  EXPECT_EQ(row->weight, " 200");
  EXPECT_EQ(RowOf({1, 1, 1000, 200}, true)->weight, "0200");
}

// The sheet: the lines of the form in their order, 24 exit distances with
// fewer exits, 30 when the machine has 30.
TEST(InstallRules, SheetLines) {
  TempDir dir;
  cConfiguration config = Defaults(dir);
  config.machine.NumUscite = 12;
  InstallTexts t = TextsOf(config, 2);
  // The date text is passed in and copied into the heading line as given.
  const std::vector<std::string> lines = SheetLines(t, 2, "03/04/2026 10:11:12");
  // Forty-three lines when fewer than 30 exits, 24 of them exit distances starting at index 18.
  ASSERT_EQ(lines.size(), 3u + 9u + 1u + 4u + 1u + 24u + 1u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " ---- Stampa INSTALLAZIONE ---------- data= 03/04/2026 10:11:12 ");
  EXPECT_EQ(lines[3], "Porta Comunicazione con centralina = COM1");
  EXPECT_EQ(lines[4], "Porta Comunicazione ausiliaria     = non abilitata");
  EXPECT_EQ(lines[6], "Numero Uscite            = 12");
  EXPECT_EQ(lines[7], "Numero tazze impianto    =  100");
  EXPECT_EQ(lines[8], "Tipo attivazione magneti = 100%   50 %");
  EXPECT_EQ(lines[11], "Verso Encoder =  SINISTRA");
  EXPECT_EQ(lines[13], "inizio L1 = 20    Fine L1 = 60  Kappa L1 = 1000");
  EXPECT_EQ(lines[18], "Distanza Uscita 1  =  2");
  // Index 41 = 18 + 23 is exit 24, the last shown below 30 exits.
  EXPECT_EQ(lines[41], "Distanza Uscita 24 =  2");
  t.numUscite = 30;
  t.dist[29] = "17";
  const std::vector<std::string> all = SheetLines(t, 2, "03/04/2026 10:11:12");
  // At 30 exits, exits 25..30 add six lines, so exit 30 sits at 18 + 29 = 47 and its 17 is written
  // after "= ".
  ASSERT_EQ(all.size(), lines.size() + 6);
  EXPECT_EQ(all[47], "Distanza Uscita 30 = 17");
}
