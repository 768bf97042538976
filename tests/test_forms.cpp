// Small forms driven through their own handlers, offscreen.
#include <gtest/gtest.h>

#include "TempDir.h"
#include "pv6pprog.h"

namespace {
const std::string kTail = "00" + Repeat("2060", 4) + Repeat("1000", 4) + Repeat("1000", 8) + "000000" "10" +
                          Repeat("02", 30);
}

TEST(ParametriProgramma, SalvaWritesTheFlagsByteExact) {
  struct Case {
    bool archive, printLot, remote, weights, grams;
    std::string flags;  // positions 13 to 17 of q52.cfg
    QString unit;
  };
  const std::vector<Case> cases = {
      {true, true, true, true, true, "1SSSS", "gr"},
      {false, true, false, true, false, "0SNSN", "Kg"},
      {false, false, false, false, true, "1NNNN", "gr"},
  };
  for (const auto& k : cases) {
    TempDir dir;
    cConfiguration config(dir / "pv6.ini", dir / "q52.cfg");
    config.LoadConfiguration();
    ScriptedDialogs dialogs;
    TParProg form(config, dialogs);
    QString unit;
    form.OnWeightUnit = [&unit](const QString& u) { unit = u; };
    form.Prepare(false);
    EXPECT_TRUE(form.Archiviazione->isChecked());
    EXPECT_EQ(form.TotaliSmb1->currentText(), "grammi");
    form.Archiviazione->setChecked(k.archive);
    form.StampaBolla->setChecked(k.printLot);
    form.TxRemoto->setChecked(k.remote);
    form.StpGrammi->setChecked(k.weights);
    form.TotaliSmb1->setCurrentText(k.grams ? "grammi" : "Kilogrammi");
    form.SalvaClick();
    // Position 13 is the unit, 14 print weights, 15 archive, 16 print lot, 17 remote.
    const std::string expected = "1" "1" "9" "0" "4" "15" "0100" "1" + k.flags.substr(0, 1) +
                                 (k.weights ? "S" : "N") + (k.archive ? "S" : "N") +
                                 (k.printLot ? "S" : "N") + (k.remote ? "S" : "N") + kTail;
    EXPECT_EQ(dir.Read("q52.cfg"), expected);
    EXPECT_EQ(unit, k.unit);
    EXPECT_TRUE(dialogs.Entries().empty());
  }
}

TEST(ParametriProgramma, ArchivingLockedWhileAnArchivedLotIsInWorkAndChiudiChangesNothing) {
  TempDir dir;
  cConfiguration config(dir / "pv6.ini", dir / "q52.cfg");
  config.LoadConfiguration();
  ScriptedDialogs dialogs;
  TParProg form(config, dialogs);
  form.Prepare(true);
  EXPECT_FALSE(form.Archiviazione->isEnabled());
  form.StampaBolla->setChecked(false);
  form.Chiudi->click();
  EXPECT_FALSE(dir.Exists("q52.cfg"));
  EXPECT_EQ(config.machine.StampaBolla, 1);
}

TEST(ParametriProgramma, AnUnwritableFileIsReported) {
  TempDir dir;
  cConfiguration config(dir / "pv6.ini", dir / "missing/q52.cfg");
  config.LoadConfiguration();
  ScriptedDialogs dialogs;
  TParProg form(config, dialogs);
  form.Prepare(false);
  form.SalvaClick();
  EXPECT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Error).size(), 1u);
}
