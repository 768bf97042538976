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

#include <QApplication>
#include <QTest>

#include "NumKeyboard.h"
#include "pv6az.h"
#include "pv6ic.h"

namespace {
// Gives the field the focus as a finger on it would.
void Focus(QWidget* window, QWidget* field) {
  window->show();
  QApplication::setActiveWindow(window);
  field->setFocus();
  QApplication::processEvents();
}

void Press(TNumKeyboard* pad, int row, int column) {
  const QRect r = pad->KeyRect(row, column);
  QTest::mouseClick(pad, Qt::LeftButton, {}, r.center());
}
}  // namespace

TEST(ImpostazioneCosti, ResultsAndLireEuroPairing) {
  ScriptedDialogs dialogs;
  TImpCosti form(dialogs);
  StaffCosts c;
  c.NPers = {" 2", " 1", " 0"};
  c.CostoL = {" 18000", " 24000", "     0"};
  form.Load(c);
  EXPECT_EQ(form.CostoCompL->text(), "60000");
  EXPECT_EQ(form.CostoMinutoL->text(), "1000");
  EXPECT_EQ(form.CostoCompE->text(), "30.987");
  EXPECT_EQ(form.CostoMinutoE->text(), "0.516");
  EXPECT_EQ(form.CostoE[0]->text(), "9.30");
  EXPECT_DOUBLE_EQ(form.CostoMinutoValue(), 1000);

  Focus(&form, form.CostoE[0]);
  form.CostoE[0]->setText("10.50");
  EXPECT_EQ(form.CostoL[0]->text(), "20331");
  EXPECT_EQ(form.CostoE[0]->text(), "10.50");  // no echo back from the lire field

  // The keypad on the focused field, digits in from the right.
  Focus(&form, form.NPers[2]);
  form.NPers[2]->setText("");
  Press(form.NumKeyboard1, 2, 0);  // "1"
  Press(form.NumKeyboard1, 2, 1);  // "2"
  EXPECT_EQ(form.NPers[2]->text(), "12");
  const StaffCosts texts = form.Texts();
  EXPECT_EQ(texts.NPers[2], "12");
  EXPECT_EQ(texts.CostoL[0], "20331");
}

TEST(ImpostazioneCosti, ValuesWiderThanTheFileAreRefused) {
  ScriptedDialogs dialogs;
  TImpCosti form(dialogs);
  form.Load(StaffCosts{});
  form.NPers[1]->setText("100");
  form.SalvaClick();
  EXPECT_EQ(form.result(), QDialog::Rejected);
  ASSERT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Error).size(), 1u);
  form.NPers[1]->setText("99");
  form.CostoL[1]->setText("1000000");
  form.SalvaClick();
  EXPECT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Error).size(), 2u);
  form.CostoL[1]->setText("999999");
  form.SalvaClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(ImpostazioneAzienda, KeypadInsertsAtTheCaretAndLinesAreCut) {
  TImpAzienda form;
  CompanyHeading h;
  h.Azienda = {"ABC", "", "", ""};
  form.Load(h);
  Focus(&form, form.RichEdit1);
  QTextCursor c = form.RichEdit1->textCursor();
  c.setPosition(1);
  form.RichEdit1->setTextCursor(c);
  Press(form.NumKeyboard1, 0, 0);  // "A" on the letter pad
  EXPECT_EQ(form.RichEdit1->toPlainText().split('\n')[0], "AABC");
  EXPECT_EQ(form.RichEdit1->textCursor().position(), 2);
  Press(form.NumKeyboard1, 7, 4);  // "Canc": the character after the caret
  EXPECT_EQ(form.RichEdit1->toPlainText().split('\n')[0], "AAC");

  form.RichEdit1->setPlainText(QString(96, 'x'));
  const QString full = form.RichEdit1->toPlainText();
  Press(form.NumKeyboard1, 0, 1);  // a key on a full box leaves it as it was
  EXPECT_EQ(form.RichEdit1->toPlainText(), full);
  form.RichEdit1->setPlainText(QString(120, 'y'));  // pasted: cut to 96
  EXPECT_EQ(form.RichEdit1->toPlainText().size(), 96);

  form.RichEdit1->setPlainText("AZIENDA AGRICOLA ROSSI E FIGLI\nVia Roma 1");
  const CompanyHeading back = form.Heading();
  EXPECT_EQ(back.Azienda[0], "AZIENDA AGRICOLA ROSSI E FIGLI");  // cut to 24 when written
  EXPECT_EQ(back.Azienda[1], "Via Roma 1");
  EXPECT_EQ(back.Azienda[2], "");
}
