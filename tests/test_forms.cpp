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

TEST(ParametriProgramma, ASaveThatChangedSomethingTellsTheEventLogEachFieldOldToNew) {
  struct Case {
    std::string dir;  // where q52.cfg goes: "missing/" cannot be written
    bool printLot, grams;
    std::vector<std::string> logged;
  };
  const std::vector<Case> cases = {
      {"", true, true, {}},  // Salva with nothing changed: nothing told
      {"", false, false,
       {"Parametri programma (pannello): Stampa Bolla sì -> no; Totali espressi in grammi -> Kilogrammi\r\n"}},
      {"missing/", false, true, {}},  // not written: nothing changed
  };
  for (const auto& k : cases) {
    TempDir dir;
    cConfiguration config(dir / "pv6.ini", dir / (k.dir + "q52.cfg"));
    config.LoadConfiguration();
    ScriptedDialogs dialogs;
    TParProg form(config, dialogs);
    std::vector<std::string> logged;
    form.WriteLog = [&logged](const std::string& message) { logged.push_back(message); };
    form.Prepare(false);
    form.StampaBolla->setChecked(k.printLot);
    form.TotaliSmb1->setCurrentText(k.grams ? "grammi" : "Kilogrammi");
    form.SalvaClick();
    EXPECT_EQ(logged, k.logged) << k.dir << k.printLot << k.grams;
  }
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
#include <QTextBlock>

#include "NumKeyboard.h"
#include "Totals.h"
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
  EXPECT_EQ(form.CostoCompE->text(), "30,987");
  EXPECT_EQ(form.CostoMinutoE->text(), "0,516");
  EXPECT_EQ(form.CostoE[0]->text(), "9,30");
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
  form.RichEdit1->setPlainText(QString(120, 'y'));  // pasted: cut to one line of 24
  EXPECT_EQ(form.RichEdit1->toPlainText(), QString(24, 'y'));

  form.RichEdit1->setPlainText("AZIENDA AGRICOLA ROSSI E FIGLI\nVia Roma 1");
  const CompanyHeading back = form.Heading();
  EXPECT_EQ(back.Azienda[0], "AZIENDA AGRICOLA ROSSI E");  // the box holds 24 a line
  EXPECT_EQ(back.Azienda[1], "Via Roma 1");
  EXPECT_EQ(back.Azienda[2], "");
}

namespace {
// The keys of the number pad by their character.
void Key(TNumKeyboard* pad, QChar key) {
  for (int row = 0; row < pad->Rows(); ++row)
    for (int column = 0; column < pad->Columns(); ++column)
      if (TNumKeyboard::KeyChar(pad->TipoNumber(), pad->TipoDecimale(), row * pad->Columns() + column + 1) == key) {
        Press(pad, row, column);
        return;
      }
  ADD_FAILURE() << "no key " << QString(key).toStdString();
}

void Keys(TNumKeyboard* pad, const QString& keys) {
  for (const QChar key : keys) Key(pad, key);
}

StaffCosts Costs(const std::string& persons1, const std::string& lire1) {
  StaffCosts c;
  c.NPers = {persons1, "0", "0"};
  c.CostoL = {lire1, "0", "0"};
  return c;
}
}  // namespace

// The operator types euro with a comma or a point; the lire that go to
// q52.cst are the same either way (a lost comma used to make 12,50 euro
// into 1250).
TEST(ImpostazioneCosti, EuroTakeADecimalCommaOrPoint) {
  struct Case {
    const char* typed;
    const char* shown;  // what the euro field holds afterwards
    std::string lire;   // CostoL1, as the file takes it
  };
  const std::vector<Case> cases = {
      {"12,50", "12,50", "24203"},    // exactly 24203.375
      {"12.50", "12.50", "24203"},
      {"10,5", "10,5", "20331"},      // exactly 20330.835
      {"12,505", "12,50", "24203"},   // a third decimal does not go in
      {"9,3,0", "9,30", "18007"},     // nor a second mark
      {",5", ",5", "968"},            // exactly 968.135
  };
  for (const auto& c : cases) {
    ScriptedDialogs dialogs;
    TImpCosti form(dialogs);
    form.Load(Costs("2", "18000"));
    Focus(&form, form.CostoE[0]);
    form.CostoE[0]->selectAll();
    QTest::keyClicks(form.CostoE[0], c.typed);
    EXPECT_EQ(form.CostoE[0]->text(), c.shown) << c.typed;
    EXPECT_EQ(form.Texts().CostoL[0], c.lire) << c.typed;
    form.SalvaClick();
    EXPECT_EQ(form.result(), QDialog::Accepted) << c.typed;
    EXPECT_TRUE(dialogs.Entries().empty()) << c.typed;
  }
}

TEST(ImpostazioneCosti, WholeNumberFieldsShowAMarkAndSalvaRefusesIt) {
  struct Case {
    int field;  // 0 persons, 1 lire
    const char* typed;
  };
  const std::vector<Case> cases = {{1, "1800,50"}, {1, "18.000"}, {0, "2,5"}};
  for (const auto& c : cases) {
    ScriptedDialogs dialogs;
    TImpCosti form(dialogs);
    form.Load(Costs("2", "18000"));
    QLineEdit* field = c.field == 0 ? form.NPers[0] : form.CostoL[0];
    Focus(&form, field);
    field->selectAll();
    QTest::keyClicks(field, c.typed);
    EXPECT_EQ(field->text(), c.typed);  // nothing typed goes missing
    form.SalvaClick();
    EXPECT_NE(form.result(), QDialog::Accepted) << c.typed;
    ASSERT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Error).size(), 1u) << c.typed;
    EXPECT_NE(dialogs.Texts(ScriptedDialogs::Kind::Error)[0].find("senza virgola"), std::string::npos);
  }
}

// A field tapped opens for a new value: the first tap selects its whole
// text, so the first key replaces it. A euro field showing 0.00 takes the
// digits at once (they used to be refused until "Canc" had emptied it);
// later taps place the caret as usual.
TEST(ImpostazioneCosti, TheFirstTapSelectsTheFieldSoTheKeysReplaceIt) {
  ScriptedDialogs dialogs;
  TImpCosti form(dialogs);
  form.Load(Costs("2", "0"));
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  struct Case {
    QLineEdit* field;
    const char* keys;
    const char* shown;
  };
  const Case cases[] = {{form.CostoE[1], "12.5", "12.5"}, {form.CostoL[0], "18000", "18000"},
                        {form.NPers[0], "3", "3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field->objectName().toStdString());
    QTest::mouseClick(c.field, Qt::LeftButton, {}, c.field->rect().center());
    EXPECT_EQ(c.field->selectedText(), c.field->text());
    Keys(form.NumKeyboard1, c.keys);
    EXPECT_EQ(c.field->text(), c.shown);
  }
  // A second tap in the same field is for the caret, not a new value.
  QTest::mouseClick(form.NPers[0], Qt::LeftButton, {}, form.NPers[0]->rect().center());
  EXPECT_FALSE(form.NPers[0]->hasSelectedText());
}

TEST(ImpostazioneCosti, EuroFieldsGetTheDecimalKey) {
  ScriptedDialogs dialogs;
  TImpCosti form(dialogs);
  form.Load(Costs("2", "18000"));
  TNumKeyboard* pad = form.NumKeyboard1;

  Focus(&form, form.CostoE[1]);
  EXPECT_TRUE(pad->TipoDecimale());
  form.CostoE[1]->selectAll();
  Keys(pad, "12.5.0");  // the second point is refused
  EXPECT_EQ(form.CostoE[1]->text(), "12.50");
  EXPECT_EQ(form.CostoL[1]->text(), "24203");
  Key(pad, '7');  // a third decimal is refused
  EXPECT_EQ(form.CostoE[1]->text(), "12.50");

  // Persons and lire: "Invio" again, no decimal key.
  Focus(&form, form.CostoL[2]);
  EXPECT_FALSE(pad->TipoDecimale());
  EXPECT_EQ(TNumKeyboard::KeyChar(true, pad->TipoDecimale(), 12), QChar(TNumKeyboard::kInvio));
  form.CostoL[2]->selectAll();
  Keys(pad, "150");
  EXPECT_EQ(form.CostoL[2]->text(), "150");
  Focus(&form, form.NPers[2]);
  EXPECT_FALSE(pad->TipoDecimale());
}

// "Chiudi", Esc or the window's close button leave the costs as they were
// last loaded or saved, for the next opening too.
TEST(ImpostazioneCosti, ClosingWithoutSalvaPutsBackTheSavedValues) {
  ScriptedDialogs dialogs;
  TImpCosti form(dialogs);
  StaffCosts loaded;
  loaded.NPers = {" 2", " 1", " 0"};
  loaded.CostoL = {" 18000", " 24000", "     0"};
  form.Load(loaded);
  const auto shown = [&form] {
    QStringList all;
    for (int k = 0; k < 3; ++k)
      all << form.NPers[k]->text() << form.CostoL[k]->text() << form.CostoE[k]->text();
    all << form.CostoCompL->text() << form.CostoMinutoL->text() << form.CostoCompE->text()
        << form.CostoMinutoE->text();
    return all;
  };
  const QStringList atLoad = shown();

  enum class Close { Chiudi, Escape, Window };
  for (const Close how : {Close::Chiudi, Close::Escape, Close::Window}) {
    form.open();
    Focus(&form, form.CostoE[0]);
    form.CostoE[0]->selectAll();
    QTest::keyClicks(form.CostoE[0], "15");  // the lire follow: 29044
    form.NPers[1]->setText("7");
    ASSERT_NE(shown(), atLoad);
    // The euro field keeps the focus while the values go back: the lire
    // must come back as they were, not as 9.30 euro make them (18007).
    if (how == Close::Chiudi) form.Chiudi->click();
    if (how == Close::Escape) QTest::keyClick(form.CostoE[0], Qt::Key_Escape);
    if (how == Close::Window) form.close();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(shown(), atLoad) << static_cast<int>(how);
    EXPECT_EQ(form.Texts().CostoL[0], "18000");
  }

  // "Salva" keeps the new values; a later "Chiudi" goes back to them.
  form.open();
  form.NPers[2]->setText("3");
  form.CostoL[2]->setText("1000");
  form.SalvaClick();
  ASSERT_EQ(form.result(), QDialog::Accepted);
  const QStringList saved = shown();
  form.open();
  form.CostoL[2]->setText("5");
  form.Chiudi->click();
  EXPECT_EQ(shown(), saved);
  EXPECT_EQ(form.Texts().NPers[2], "3");
  EXPECT_EQ(form.Texts().CostoL[2], "1000");
}

// The cost per minute is rounded as the main window rounds it at start-up
// (nearest lira, ties to even), so saving the form does not change it.
TEST(ImpostazioneCosti, CostPerMinuteRoundsTiesToEvenLikeTheMainWindow) {
  struct Case {
    std::string persons, lire;
    const char* perMinute;  // CostoMinutoL
    const char* perHour;    // CostoCompL
  };
  const std::vector<Case> cases = {
      {"1", "150", "2", "150"},  // exactly 2.5
      {"1", "210", "4", "210"},  // exactly 3.5
      {"1", "90", "2", "90"},    // exactly 1.5
      {"1", "30", "0", "30"},    // exactly 0.5
      {"3", "50", "2", "150"},   // exactly 2.5
      {"1", "151", "3", "151"},  // exactly 2.5167
  };
  for (const auto& c : cases) {
    ScriptedDialogs dialogs;
    TImpCosti form(dialogs);
    form.Load(Costs(c.persons, c.lire));
    EXPECT_EQ(form.CostoMinutoL->text(), c.perMinute) << c.persons << " x " << c.lire;
    EXPECT_EQ(form.CostoCompL->text(), c.perHour);
    // What the main window takes at start-up from the same file texts.
    const double perHour = std::stod(c.persons) * std::stod(c.lire);
    EXPECT_EQ(form.CostoMinutoValue(), static_cast<double>(RoundHalfEven(perHour / 60.0)));
  }
  // The lire worked out from euro follow the same rule.
  ScriptedDialogs dialogs;
  TImpCosti form(dialogs);
  form.Load(StaffCosts{});
  Focus(&form, form.CostoE[0]);
  form.CostoE[0]->setText("10.50");  // exactly 20330.835 lire
  EXPECT_EQ(form.CostoL[0]->text(), "20331");
}

// A heading of four full lines comes back from the form exactly as it was:
// the line breaks of the box are not counted against the 24 characters.
TEST(ImpostazioneAzienda, FullLinesSurviveOpeningAndSaving) {
  CompanyHeading full;
  full.Azienda = {"AZIENDA AGRICOLA BIANCHI", "Via dei Mille 120 Cesena", "P.IVA 01234567890 FC ITA",
                  "Tel 0547 123456 Fax 9876"};
  for (const CompanyHeading& h : {full, CompanyHeading{}}) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(WriteCompanyHeading(dir / "pv6.az", h, error)) << error;
    const std::string before = dir.Read("pv6.az");
    ASSERT_EQ(before.size(), 96u);
    TImpAzienda form;
    form.Load(LoadCompanyHeading(dir / "pv6.az"));
    form.Salva->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Heading().Azienda, h.Azienda);
    ASSERT_TRUE(WriteCompanyHeading(dir / "pv6.az", form.Heading(), error)) << error;
    EXPECT_EQ(dir.Read("pv6.az"), before);
  }
}

// Keys go into the caret's line while it has room; blanks at the end of a
// stored line make room. A line break is never removed or added beyond four.
TEST(ImpostazioneAzienda, EachLineTakesItsOwnTwentyFourCharacters) {
  TImpAzienda form;
  CompanyHeading h;
  h.Azienda = {"  KWO elettronica snc   ", "Tel 0547 123456 Fax 9876", "", "X"};
  form.Load(h);
  Focus(&form, form.RichEdit1);
  const auto line = [&form](int n) { return form.RichEdit1->toPlainText().split('\n').value(n); };
  const auto caretAt = [&form](int block, int column) {
    QTextCursor c = form.RichEdit1->textCursor();
    c.setPosition(form.RichEdit1->document()->findBlockByNumber(block).position() + column);
    form.RichEdit1->setTextCursor(c);
  };

  // Keypad: a blank at the end of the line makes room.
  caretAt(0, 2);
  Press(form.NumKeyboard1, 0, 0);  // "A"
  EXPECT_EQ(line(0), "  AKWO elettronica snc  ");
  EXPECT_EQ(form.RichEdit1->textCursor().positionInBlock(), 3);
  // A full line with no blank at its end takes no more.
  caretAt(1, 4);
  Press(form.NumKeyboard1, 0, 1);  // "B"
  EXPECT_EQ(line(1), "Tel 0547 123456 Fax 9876");
  // "Canc" at the end of a line leaves the next line where it is.
  caretAt(1, 24);
  Press(form.NumKeyboard1, 7, 4);
  EXPECT_EQ(line(1), "Tel 0547 123456 Fax 9876");
  EXPECT_EQ(line(2), "");

  // The keyboard keeps the same limits.
  caretAt(1, 4);
  QTest::keyClicks(form.RichEdit1, "Z");
  EXPECT_EQ(line(1), "Tel 0547 123456 Fax 9876");
  caretAt(0, 0);
  QTest::keyClicks(form.RichEdit1, "Q");
  EXPECT_EQ(line(0), "Q  AKWO elettronica snc ");
  caretAt(2, 0);
  QTest::keyClicks(form.RichEdit1, "abc");
  EXPECT_EQ(line(2), "abc");
  QTest::keyClick(form.RichEdit1, Qt::Key_Return);  // a fifth line has no place
  EXPECT_EQ(form.RichEdit1->document()->blockCount(), 4);
  EXPECT_EQ(line(3), "X");

  const CompanyHeading back = form.Heading();
  EXPECT_EQ(back.Azienda[1], "Tel 0547 123456 Fax 9876");
  EXPECT_EQ(back.Azienda[2], "abc");
}
