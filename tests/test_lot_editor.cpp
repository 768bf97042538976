// The lot editor, the lot data window, the value dialog and the lot
// commands, offscreen, driven through the forms' own handlers: taps on the
// fields, presses on the keypads, the modal seam answering for the
// operator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QStackedWidget>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <QToolButton>
#include <functional>
#include <future>
#include <thread>

#include "ClassChartView.h"
#include "LotCommands.h"
#include "ListLook.h"
#include "Modify.h"
#include "TempDir.h"
#include "WorkAside.h"
#include "support/KeypadTaps.h"
#include "support/LotSample.h"
#include "pv6dat.h"
#include "pv6nb.h"
#include "pv6slprg.h"

namespace {

const QChar kCanc(TNumKeyboard::kCanc);

}  // namespace

// -------------------------------------------------------- the value dialog

TEST(Modifica, KeysFollowRuleEAndTheArrowsMoveTheCaret) {
  struct Case {
    const char* name;
    QString text;
    int max;
    bool number;
    int caret, selStart, selLength;
    QString keys;  // 'L' Sinistra, 'R' Destra, 'C' Canc, else a key
    QString result;
    int caretAfter;
  };
  const Case cases[] = {
      {"a digit at the caret", "3000", 8, true, 1, -1, 0, "5", "35000", 2},
      {"a full field takes nothing", "12345678", 8, true, 8, -1, 0, "9", "12345678", 8},
      {"the selection is replaced", "12345678", 8, true, 8, 2, 3, "9", "129678", 3},
      {"Canc deletes after the caret", "3000", 8, true, 0, -1, 0, "C", "000", 0},
      {"Canc at the end deletes nothing", "3000", 8, true, 4, -1, 0, "C", "3000", 4},
      {"Sinistra stops at the start", "30", 8, true, 1, -1, 0, "LLL7", "730", 1},
      {"Destra stops at the end", "30", 8, true, 1, -1, 0, "RRR7", "307", 3},
      {"Sinistra clears the selection", "123456", 8, true, 6, 0, 6, "L9", "1234596", 6},
      {"the decimal point once only", "3.0", 8, true, 3, -1, 0, ".", "3.0", 3},
      {"the point typed again after Canc", "3.0", 8, true, 1, -1, 0, "C.", "3.0", 2},
      {"letters in text mode", "ROSSI", 20, false, 5, -1, 0, " M", "ROSSI M", 7},
  };
  TModifica m;
  Activate(&m);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m.Setup(c.text, c.max, c.number, c.caret, c.selStart, c.selLength);
    for (QChar k : c.keys) {
      if (k == 'L') Tap(m.Sinistra);
      else if (k == 'R') Tap(m.Destra);
      else if (k == 'C') Press(m.NumKeyboard1, kCanc);
      else Press(m.NumKeyboard1, k);
    }
    EXPECT_EQ(m.Text(), c.result);
    EXPECT_EQ(m.Value->cursorPosition(), c.caretAfter);
  }
}

TEST(Modifica, TheDecimalKeyOnlyForATextWithAPoint) {
  TModifica m;
  m.Setup("3.0", 8, true);
  EXPECT_TRUE(m.NumKeyboard1->TipoDecimale());
  m.Setup("3,0", 8, true);  // kilograms as the editor shows them
  EXPECT_TRUE(m.NumKeyboard1->TipoDecimale());
  m.Setup("3000", 8, true);
  EXPECT_FALSE(m.NumKeyboard1->TipoDecimale());
  m.Setup("A.B", 8, false);
  EXPECT_FALSE(m.NumKeyboard1->TipoNumber());
  EXPECT_EQ(m.windowTitle(), "Modifica valore");
  EXPECT_EQ(m.Salva->text(), "Salva");
  EXPECT_EQ(m.Chiudi->text(), "Chiudi");
}

// Enter on a keyboard and "Invio" on the number pad save, as "Salva" does;
// Escape closes as "Chiudi".
TEST(Modifica, EnterAndInvioSaveEscapeCloses) {
  TModifica m;
  Activate(&m);
  struct Case {
    const char* what;
    std::function<void()> press;
    int result;
  };
  const Case cases[] = {
      {"Enter", [&] { QTest::keyClick(m.Value, Qt::Key_Return); }, QDialog::Accepted},
      {"keypad Enter", [&] { QTest::keyClick(m.Value, Qt::Key_Enter); }, QDialog::Accepted},
      {"Invio", [&] { Press(m.NumKeyboard1, QChar(TNumKeyboard::kInvio)); }, QDialog::Accepted},
      {"Escape", [&] { QTest::keyClick(m.Value, Qt::Key_Escape); }, QDialog::Rejected},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m.Setup("500", 8, true);
    m.show();
    Press(m.NumKeyboard1, '7');
    c.press();
    EXPECT_EQ(m.result(), c.result);
    EXPECT_EQ(m.Text(), "7");
  }
  // A check that refuses keeps the dialog open with the text typed.
  m.Setup("500", 8, true);
  m.show();
  QString asked;
  m.Check = [&](const QString& text) {
    asked = text;
    return false;
  };
  Press(m.NumKeyboard1, '9');
  QTest::keyClick(m.Value, Qt::Key_Return);
  EXPECT_EQ(asked, "9");
  EXPECT_EQ(m.result(), QDialog::Rejected);
  EXPECT_TRUE(m.isVisible());
  m.hide();
}

// The value dialog opens at the same place and size whatever the keypad:
// a dialog that moved between uses (34 px, between the number and the
// letter pad) put the operator's next tap beside the key.
TEST(Modifica, OpensInThePlaceItHadWhateverTheKeypad) {
  QWidget main;
  main.resize(1024, 768);
  main.show();
  TModifica m(&main);
  std::vector<QRect> places;
  for (const bool number : {true, false, true}) {
    m.Setup(number ? "500" : "ROSSI", 20, number);
    m.show();
    QApplication::processEvents();
    places.push_back(m.frameGeometry());
    m.hide();
  }
  EXPECT_EQ(places[1], places[0]);
  EXPECT_EQ(places[2], places[0]);
}

// The caret of the value dialog is a bar, not a hairline: drawn steady (no
// blinking) into an empty field, the dark columns are the caret's.
TEST(Modifica, TheCaretIsWideEnoughToBeSeenFromArmsLength) {
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  QGuiApplication::styleHints()->setCursorFlashTime(0);
  TModifica m;
  m.Setup("", 8, true);
  Activate(&m);
  m.Value->setFocus();
  QApplication::processEvents();
  const QImage field = m.Value->grab().toImage();
  int dark = 0;
  for (int x = 0; x < field.width(); ++x)
    if (field.pixelColor(x, field.height() / 2).lightness() < 80) ++dark;
  EXPECT_GE(dark, 4);
  QGuiApplication::styleHints()->setCursorFlashTime(flash);
}

// ------------------------------------------------------ the lot data window

TEST(ModDati, KeypadTypesIntoTheTappedFieldAndAnnullaGivesTheTextsBack) {
  TModDati d;
  d.Numero->setText("123456");
  d.Codice->setText("G7");
  d.Descrizione->setText("ROSSI");
  d.Note->setText("prima");
  ScriptedModal modal;
  bool numberPad = false, letterPad = false;
  auto type = [&](QDialog* w) {
    Activate(w);
    Tap(d.Numero);
    numberPad = d.NumKeyboard1->TipoNumber();
    Press(d.NumKeyboard1, '7');  // rule A: full, the first digit leaves
    Tap(d.Descrizione);
    letterPad = !d.NumKeyboard1->TipoNumber();
    PressAll(d.NumKeyboard1, " M");
    EXPECT_EQ(d.Numero->text(), "234567");
    EXPECT_EQ(d.Descrizione->text(), "ROSSI M");
  };
  modal.Push([&](QDialog* w) {
    type(w);
    d.AnnullaClick();
    return w->result();
  });
  EXPECT_EQ(d.Edit(modal), QDialog::Rejected);
  EXPECT_TRUE(numberPad);
  EXPECT_TRUE(letterPad);
  EXPECT_EQ(d.Numero->text(), "123456");
  EXPECT_EQ(d.Descrizione->text(), "ROSSI");

  modal.Push([&](QDialog* w) {
    type(w);
    d.SalvaClick();
    return w->result();
  });
  EXPECT_EQ(d.Edit(modal), QDialog::Accepted);
  EXPECT_EQ(d.Numero->text(), "234567");
  EXPECT_EQ(d.Descrizione->text(), "ROSSI M");
  EXPECT_EQ(d.Codice->text(), "G7");
}

TEST(ModDati, FieldsKeepTheirWidthWhateverIsTyped) {
  TModDati d;
  struct Case {
    QLineEdit* field;
    int width;
  };
  for (const Case& c : {Case{d.Numero, 6}, Case{d.Codice, 4}, Case{d.Descrizione, 20}, Case{d.Note, 30}}) {
    c.field->setText(QString(40, 'X'));
    EXPECT_EQ(c.field->text().size(), c.width) << c.field->objectName().toStdString();
  }
  // The caret stays where it was when a text in the middle overflows it.
  d.Codice->setText("ABCD");
  d.Codice->setCursorPosition(1);
  d.Codice->insert("Z");
  EXPECT_EQ(d.Codice->text(), "AZBC");
  EXPECT_EQ(d.Codice->cursorPosition(), 2);
}

// ---------------------------------------------------------- the lot editor

namespace {

// The editor with its own value dialog, store and picker.
struct Editor {
  TempDir dir;
  cProgramStore programs{dir.path};
  TListaProgrammi picker;
  ScriptedDialogs dialogs;
  ScriptedModal modal;
  TModifica modifica;
  TNewBolla form{modifica, modal, dialogs};

  void AddProgram(const std::string& name, std::vector<std::string> classes) {
    std::string error;
    ASSERT_TRUE(programs.LoadProgramList(error)) << error;
    rcProgramma p;
    p.NomeProgramma = name;
    for (size_t k = 0; k < classes.size(); ++k) p.NomeCal[k] = classes[k];
    for (int k = 0; k < 13; ++k) p.LimiteCal[static_cast<size_t>(k)] = std::to_string(100 + 20 * k);
    programs.current = p;
    ASSERT_TRUE(programs.WriteProgram(programs.Count() + 1, error)) << error;
  }
  void Load(const rcBolla& lot, bool grams = true) {
    form.SetTotalsInGrams(grams);
    LoadLotIntoEditor(lot, programs, form, picker, modal, dialogs);
  }
  // "Modifica valore" answers: keys typed ('L' Sinistra, 'R' Destra, 'C'
  // Canc), then Salva.
  void Value(const QString& keys, bool save = true) {
    modal.Push([this, keys, save](QDialog* d) {
      Activate(d);
      for (QChar k : keys) {
        if (k == 'L') Tap(modifica.Sinistra);
        else if (k == 'R') Tap(modifica.Destra);
        else if (k == 'C') Press(modifica.NumKeyboard1, kCanc);
        else Press(modifica.NumKeyboard1, k);
      }
      if (save) modifica.SalvaClick();
      else modifica.ChiudiClick();
      return d->result();
    });
  }
};

}  // namespace

TEST(LotEditor, LoadedLotShowsItsProgramTotalsAndData) {
  Editor e;
  e.AddProgram("MELE", {"AA", "A"});
  e.AddProgram("PERE", {"EXTRA", "I"});
  rcBolla lot = Lot({"    3000", "    1000"}, "       0", "    1000", "      10");
  lot.NProgramma = " 2";
  lot.DataBolla = "05-03-26";
  lot.TimeBolla = " 9:07";
  lot.Numero = "A12   ";
  lot.CodProd = "G7  ";
  lot.NomeProd = "ROSSI MARIO         ";
  lot.Note = "BIO\r\nCAT I";
  e.Load(lot);
  EXPECT_EQ(e.form.NProgramma->text(), " 2");
  EXPECT_EQ(e.form.Programma->currentIndex(), 1);
  EXPECT_EQ(e.form.NomeCal[0]->text(), "EXTRA");
  EXPECT_EQ(e.form.PesoCal[0]->text(), "100-120");
  EXPECT_EQ(e.form.PesoCal[1]->text(), "120-140");
  EXPECT_EQ(e.form.TotC[0]->text(), "3000");
  EXPECT_EQ(e.form.TotP[0]->text(), "60,00");
  EXPECT_EQ(e.form.Lavorato->text(), "4000");
  EXPECT_EQ(e.form.Totale->text(), "5000");
  EXPECT_EQ(e.form.NonPesatoP->text(), "20,00");
  EXPECT_EQ(e.form.Unita[0]->text(), "gr");
  EXPECT_EQ(e.form.Numero->text(), "A12");
  EXPECT_EQ(e.form.NomeProd->text(), "ROSSI MARIO");
  EXPECT_EQ(e.form.Note->text(), "BIOCAT I");
  EXPECT_EQ(e.form.DataBolla->date(), QDate(2026, 3, 5));
  EXPECT_EQ(e.form.TimeBolla->time(), QTime(9, 7));
  EXPECT_EQ(e.form.DateText(), "05-03-26");
  EXPECT_EQ(e.form.TimeText(), "09:07");
  EXPECT_TRUE(e.dialogs.Entries().empty());

  // Kilograms: the same lot in tenths of a kilogram.
  e.Load(lot, false);
  EXPECT_EQ(e.form.TotC[0]->text(), "3,0");
  EXPECT_EQ(e.form.Totale->text(), "5,0");
  EXPECT_EQ(e.form.Unita[15]->text(), "Kg");
}

TEST(LotEditor, ADateOrTimeThatDoesNotReadIsKeptUntilChanged) {
  Editor e;
  rcBolla lot = Lot({"1"});
  lot.DataBolla = "31-02-26";  // no such day
  lot.TimeBolla = "xx:yy";
  e.Load(lot);
  EXPECT_EQ(e.form.DateText(), "31-02-26");
  EXPECT_EQ(e.form.TimeText(), "xx:yy");
  e.form.DataBolla->setDate(QDate(2026, 12, 13));
  e.form.TimeBolla->setTime(QTime(4, 5));
  EXPECT_EQ(e.form.DateText(), "13-12-26");
  EXPECT_EQ(e.form.TimeText(), "04:05");
}

TEST(LotEditor, ProgramGoneIsChosenOrCancelledAndNoProgramsIsSaid) {
  Editor e;
  e.AddProgram("MELE", {"AA"});
  e.AddProgram("PERE", {"EXTRA"});
  e.picker.SetCaption("Lista Programmi");
  e.picker.SetPrompt("prima");
  e.picker.SetCountLabel("conta");
  std::vector<QString> shown;
  auto answer = [&](int row) {
    e.modal.Push([&, row](QDialog* d) {
      shown.push_back(d->windowTitle() + "|" + e.picker.Prompt() + "|" + e.picker.CountLabel());
      if (row < 0) e.picker.AnnullaClick();
      else e.picker.ListaBoxClick(row);
      return d->result();
    });
  };
  answer(-1);  // "Annulla" lets the operator out: the lot is shown without a program
  rcBolla lot = Lot({"1"});
  lot.NProgramma = " 7";
  e.Load(lot);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(e.modal.Shown(), 1);  // the picker did not come back
  EXPECT_EQ(e.form.Lot.NProgramma, " 7");
  EXPECT_EQ(e.form.NomeCal[0]->text(), "");
  answer(1);  // a program picked shows the lot with it
  e.Load(lot);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], " Caricamento Programma |Programma dell'archivio INESISTENTE, selezionarne uno dalla "
                      "lista.|Numero Programmi");
  EXPECT_EQ(e.form.NProgramma->text(), "02");
  EXPECT_EQ(e.form.Lot.NProgramma, "02");
  EXPECT_EQ(e.form.NomeCal[0]->text(), "EXTRA");
  EXPECT_EQ(e.picker.Caption(), "Lista Programmi");
  EXPECT_EQ(e.picker.Prompt(), "prima");
  EXPECT_EQ(e.picker.CountLabel(), "conta");

  Editor empty;
  empty.Load(lot);
  EXPECT_EQ(empty.dialogs.Texts(ScriptedDialogs::Kind::Information),
            std::vector<std::string>{"Archivio Programmi Vuoto, Rilavorazione impossibile."});
  EXPECT_EQ(empty.modal.Shown(), 0);
  EXPECT_EQ(empty.form.NomeCal[0]->text(), "");
  EXPECT_EQ(empty.form.Programma->currentIndex(), -1);
}

TEST(LotEditor, RecalculationOptionsHoldOnlyWithTheirFiguresAndMakeTheTotalsYellow) {
  Editor e;
  Activate(&e.form);
  e.Load(Lot({"3000", "1000"}, "0", "1000", ""));
  // No declared weight: "Partita" unticks itself at once.
  Tap(e.form.Corr);
  EXPECT_FALSE(e.form.Corr->isChecked());
  EXPECT_TRUE(e.form.TotC[0]->isEnabled());
  // No weighed waste: nor does "Scarto" hold.
  Tap(e.form.Pes);
  EXPECT_FALSE(e.form.Pes->isChecked());

  e.Value("10");  // "Tot Partita" from the keypad
  Tap(e.form.TotalePart);
  EXPECT_EQ(e.form.TotalePart->text(), "10");
  Tap(e.form.Corr);
  ASSERT_TRUE(e.form.Corr->isChecked());
  for (QLineEdit* f : e.form.TotalFields()) EXPECT_FALSE(f->isEnabled()) << f->objectName().toStdString();
  EXPECT_EQ(e.form.TotC[0]->text(), "8");
  EXPECT_EQ(e.form.TotC[1]->text(), "2");
  EXPECT_EQ(e.form.Lavorato->text(), "8");
  EXPECT_EQ(e.form.NonPesato->text(), "2");
  EXPECT_EQ(e.form.Totale->text(), "10");
  EXPECT_EQ(e.form.Unita[0]->text(), "Kg");
  const QImage yellow = e.form.TotC[5]->grab().toImage();
  EXPECT_EQ(yellow.pixelColor(6, yellow.height() / 2), QColor(Qt::yellow));
  // A tap on a yellow field opens nothing.
  Tap(e.form.TotC[0]);
  EXPECT_EQ(e.modal.Shown(), 1);

  Tap(e.form.Corr);  // off again: the measured grams come back
  EXPECT_TRUE(e.form.TotC[0]->isEnabled());
  EXPECT_EQ(e.form.TotC[0]->text(), "3000");
  EXPECT_EQ(e.form.Unita[0]->text(), "gr");
  const QImage white = e.form.TotC[5]->grab().toImage();
  EXPECT_EQ(white.pixelColor(6, white.height() / 2), QColor(Qt::white));
}

TEST(LotEditor, SavingWhileARecalculationHoldsStoresTheMeasuredTotals) {
  // Shown in whole kilograms or reduced, the totals would be stored a
  // thousand times too small: the lot keeps its grams.
  for (const auto& [corr, pes] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
    SCOPED_TRACE(std::to_string(corr) + std::to_string(pes));
    Editor e;
    const rcBolla lot = Lot({"    3000", "    1000"}, "    1000", "    1000", "      10");
    e.Load(lot);
    e.form.Corr->setChecked(corr);
    e.form.CorrClick();
    e.form.Pes->setChecked(pes);
    e.form.PesClick();
    ASSERT_NE(e.form.TotC[0]->text(), "3000");  // the fields show the view
    e.form.SalvaClick();
    EXPECT_EQ(e.form.result(), QDialog::Accepted);
    rcBolla saved;
    SaveLotFromEditor(e.form, saved);
    EXPECT_EQ(saved.TotC, lot.TotC);
    EXPECT_EQ(saved.Pesato, lot.Pesato);
    EXPECT_EQ(saved.NonPesato, lot.NonPesato);
    EXPECT_EQ(saved.TotalePart, "10");
  }
}

TEST(LotEditor, ATotalTypedIsCommittedAndTheOthersKeepTheirGrams) {
  // Kilograms: the changed field is read as kilograms and kept in grams;
  // 1234 g shown as 1.2 is not touched.
  Editor e;
  Activate(&e.form);
  e.Load(Lot({"3000", "1234"}, "0", "1000"), false);
  EXPECT_EQ(e.form.TotC[1]->text(), "1,2");
  e.Value("LLLLLCCC1.5");  // "3,0": to the start, deleted, 1.5 typed with the decimal key
  Tap(e.form.TotC[0]);
  EXPECT_EQ(e.form.Lot.TotC[0], "    1500");
  EXPECT_EQ(e.form.Lot.TotC[1], "1234");
  EXPECT_EQ(e.form.TotC[0]->text(), "1,5");
  EXPECT_EQ(e.form.Lavorato->text(), "2,7");

  // Grams: the texts as they stand; a class total emptied and left reads 0.
  Editor g;
  Activate(&g.form);
  g.Load(Lot({"3000", "1000"}, "0", "1000"));
  g.form.TotC[1]->setFocus();
  g.form.TotC[1]->selectAll();
  QTest::keyClick(g.form.TotC[1], Qt::Key_Backspace);
  EXPECT_EQ(g.form.TotC[1]->text(), "");
  QTest::keyClick(g.form.TotC[1], Qt::Key_Tab);  // leaves the field
  EXPECT_EQ(g.form.TotC[1]->text(), "0");
  EXPECT_EQ(g.form.Lot.TotC[1], "0");
  EXPECT_EQ(g.form.Lavorato->text(), "3000");
  EXPECT_EQ(g.form.TotP[0]->text(), "75,00");

  // "Modifica valore" emptied: the total reads 0.
  g.Value("LLLLLCCCC");
  Tap(g.form.TotC[0]);
  EXPECT_EQ(g.form.TotC[0]->text(), "0");
  EXPECT_EQ(g.form.Lot.TotC[0], "0");
  EXPECT_EQ(g.form.Totale->text(), "1000");
}

TEST(LotEditor, EveryFieldTakesItsWidthAndTheNoteOneLine) {
  Editor e;
  struct Case {
    QLineEdit* field;
    int width;
  };
  const Case cases[] = {{e.form.TotC[0], 8}, {e.form.Pesato, 8},    {e.form.NonPesato, 8}, {e.form.Numero, 6},
                        {e.form.CodProd, 4}, {e.form.NomeProd, 20}, {e.form.TotalePart, 8}, {e.form.Note, 30}};
  for (const auto& c : cases) {
    c.field->setText(QString(40, '1'));
    EXPECT_EQ(c.field->text(), QString(c.width, '1')) << c.field->objectName().toStdString();
  }
  e.form.Note->setText("PRIMA\r\nSECONDA\rTERZA");
  EXPECT_EQ(e.form.Note->text(), "PRIMASECONDA\rTERZA");
}

TEST(LotEditor, TapsOpenTheValueDialogInTheModeOfTheField) {
  Editor e;
  Activate(&e.form);
  e.Load(Lot({"3000"}));
  struct Case {
    QLineEdit* field;
    bool number;
    int max;
  };
  const Case cases[] = {{e.form.TotC[3], true, 8},  {e.form.Pesato, true, 8},   {e.form.Numero, true, 6},
                        {e.form.TotalePart, true, 8}, {e.form.CodProd, false, 4}, {e.form.NomeProd, false, 20},
                        {e.form.Note, false, 30}};
  for (const auto& c : cases) {
    bool number = !c.number;
    int max = 0;
    e.modal.Push([&](QDialog*) {
      number = e.modifica.NumKeyboard1->TipoNumber();
      max = e.modifica.Value->maxLength();
      return QDialog::Rejected;
    });
    Tap(c.field);
    EXPECT_EQ(number, c.number) << c.field->objectName().toStdString();
    EXPECT_EQ(max, c.max) << c.field->objectName().toStdString();
  }
  // Texts go back as typed (Destra keeps the text selected on opening and
  // goes to its end); the delivery number loses its blanks, and reads "0"
  // when nothing is left.
  e.Value("R B", true);
  e.form.NomeProd->setText("ROSSI");
  Tap(e.form.NomeProd);
  EXPECT_EQ(e.form.NomeProd->text(), "ROSSI B");
  e.form.Numero->setText(" 42 ");  // typed on a keyboard
  e.Value("", true);
  Tap(e.form.Numero);
  EXPECT_EQ(e.form.Numero->text(), "42");
  e.Value("LLCC", true);
  Tap(e.form.Numero);
  EXPECT_EQ(e.form.Numero->text(), "0");
}

// A field tapped again opens with its whole text selected: the first key
// replaces it (a total of 500 typed over with 700 is 700, not 700500; a
// declared "0640" typed over with 13 is 13).
TEST(LotEditor, AFieldOpensForANewValueAndTheFirstKeyReplacesIt) {
  Editor e;
  Activate(&e.form);
  e.Load(Lot({"3000"}));
  struct Case {
    QLineEdit* field;
    QString first, second;
  };
  const Case cases[] = {{e.form.TotC[0], "500", "700"},
                        {e.form.TotalePart, "0640", "13"},
                        {e.form.Numero, "42", "7"},
                        {e.form.NomeProd, "ROSSI", "BIANCHI"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field->objectName().toStdString());
    for (const QString& keys : {c.first, c.second}) {
      QString selected = "?";
      e.modal.Push([&, keys](QDialog* d) {
        Activate(d);
        selected = e.modifica.Value->selectedText();
        PressAll(e.modifica.NumKeyboard1, keys);
        e.modifica.SalvaClick();
        return d->result();
      });
      const QString before = c.field->text();
      Tap(c.field);
      EXPECT_EQ(selected, before);
      EXPECT_EQ(c.field->text(), keys);
    }
  }
  EXPECT_EQ(e.form.Lot.TotC[0], "700");
}

// Values that are not the field's number are refused in the value dialog
// with a box naming the field; the dialog stays open with what was typed,
// and the field keeps its value until a good one is saved.
TEST(LotEditor, AValueThatIsNotTheFieldsNumberIsRefusedNamingTheField) {
  struct Case {
    const char* typed;
    bool grams;
    int field;  // 0..11 classes, 12 Pesato, 13 NonPesato, 14 TotalePart
    const char* named;  // empty: taken
    const char* stored;  // what the lot holds afterwards
  };
  const Case cases[] = {
      {"abc12,5", true, 2, "Totale calibro 3: 'abc12,5' non è un peso valido", "0"},
      {"12.5", true, 2, "Totale calibro 3: '12.5' non è un peso valido", "0"},
      {"12 5", true, 12, "Scarto Banchi: '12 5' non è un peso valido", "0"},
      {"1,2,3", false, 13, "Scarto Selezione: '1,2,3' non è un peso valido", "1000"},
      {"999999", false, 0, "Totale calibro 1: '999999' è troppo grande", "3000"},
      {"12.5", true, 14, "Tot Partita: '12.5' non è un peso valido", ""},
      {"12,5", false, 2, "", "   12500"},
      {"2500", true, 12, "", "2500"},
      {"0640", true, 14, "", "0640"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Editor e;
    Activate(&e.form);
    e.Load(Lot({"3000"}, "0", "1000"), c.grams);
    QLineEdit* field = c.field < 12 ? e.form.TotC[static_cast<size_t>(c.field)]
                       : c.field == 12 ? e.form.Pesato
                       : c.field == 13 ? e.form.NonPesato
                                       : e.form.TotalePart;
    const QString before = field->text();
    bool stillOpen = false;
    e.modal.Push([&](QDialog* d) {
      Activate(d);
      e.modifica.Value->setText(c.typed);  // typed on a keyboard
      e.modifica.SalvaClick();
      stillOpen = d->result() != QDialog::Accepted;
      QString kept = e.modifica.Text();
      EXPECT_EQ(kept, c.typed);
      if (stillOpen) e.modifica.ChiudiClick();
      return d->result();
    });
    Tap(field);
    const auto errors = e.dialogs.Texts(ScriptedDialogs::Kind::Error);
    const std::string* stored = c.field < 12 ? &e.form.Lot.TotC[static_cast<size_t>(c.field)]
                                : c.field == 12 ? &e.form.Lot.Pesato
                                : c.field == 13 ? &e.form.Lot.NonPesato
                                                : nullptr;
    if (std::string(c.named).empty()) {
      EXPECT_FALSE(stillOpen);
      EXPECT_TRUE(errors.empty());
    } else {
      EXPECT_TRUE(stillOpen);
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].rfind(c.named, 0), 0u) << errors[0];
      EXPECT_EQ(field->text(), before);
    }
    if (stored) EXPECT_EQ(*stored, c.stored);
    else EXPECT_EQ(field->text().toStdString(), c.stored);
  }
}

// A total typed on a keyboard straight into the editor that is not a
// number is refused the same way when the field is left: the box names it
// and the lot's value comes back.
TEST(LotEditor, ATotalTypedOnAKeyboardThatIsNotANumberIsRefusedWhenLeft) {
  for (const bool grams : {true, false}) {
    SCOPED_TRACE(grams ? "grams" : "kilograms");
    Editor e;
    Activate(&e.form);
    e.Load(Lot({"3000", "1000"}), grams);
    const QString shown = e.form.TotC[1]->text();
    e.form.TotC[1]->setFocus();
    e.form.TotC[1]->selectAll();
    QTest::keyClicks(e.form.TotC[1], grams ? "12 5" : "1.2.5");
    QTest::keyClick(e.form.TotC[1], Qt::Key_Tab);
    const auto errors = e.dialogs.Texts(ScriptedDialogs::Kind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Totale calibro 2: ", 0), 0u) << errors[0];
    EXPECT_EQ(e.form.TotC[1]->text(), shown);
    EXPECT_EQ(e.form.Lot.TotC[1], "1000");
  }
}

// "Annulla", Escape and closing the window ask before the changes are
// dropped; "No" keeps the editor open with them. Nothing changed: no
// question.
TEST(LotEditor, ChangesAreNotDroppedWithoutAsking) {
  Editor e;
  e.Load(Lot({"3000"}));
  Activate(&e.form);
  QTest::keyClick(&e.form, Qt::Key_Escape);
  EXPECT_FALSE(e.form.isVisible());
  EXPECT_TRUE(e.dialogs.Entries().empty());

  enum class How { Escape, Annulla, Window };
  for (const How how : {How::Escape, How::Annulla, How::Window}) {
    SCOPED_TRACE(static_cast<int>(how));
    e.Load(Lot({"3000"}));
    Activate(&e.form);
    e.form.NomeProd->setText("ROSSI");
    ASSERT_TRUE(e.form.Unsaved());
    auto close = [&] {
      if (how == How::Escape) QTest::keyClick(&e.form, Qt::Key_Escape);
      else if (how == How::Annulla) Tap(e.form.Annulla);
      else e.form.close();
      QApplication::processEvents();
    };
    e.dialogs.Clear();
    e.dialogs.SetConfirmAnswer(false);
    close();
    EXPECT_TRUE(e.form.isVisible());
    EXPECT_EQ(e.dialogs.Texts(ScriptedDialogs::Kind::Confirmation),
              std::vector<std::string>{"Chiudere la bolla senza salvare le modifiche?"});
    EXPECT_EQ(e.form.NomeProd->text(), "ROSSI");
    e.dialogs.SetConfirmAnswer(true);
    close();
    EXPECT_FALSE(e.form.isVisible());
    EXPECT_EQ(e.form.result(), QDialog::Rejected);
    e.dialogs.SetConfirmAnswer(true);
  }
  // A total changed on the keyboard and not yet committed counts too.
  e.Load(Lot({"3000"}));
  Activate(&e.form);
  EXPECT_FALSE(e.form.Unsaved());
  e.form.TotC[0]->setFocus();
  QTest::keyClicks(e.form.TotC[0], "5");
  EXPECT_TRUE(e.form.Unsaved());
}

TEST(LotEditor, TheTimeIsTypedAsFourDigitsAndAnImpossibleOneIsRefused) {
  Editor e;
  Activate(&e.form);
  e.form.TimeBolla->setTime(QTime(4, 5));
  struct Case {
    QString keys;
    QTime after;
  };
  const Case cases[] = {{"0930", QTime(9, 30)}, {"2575", QTime(9, 30)}, {"2599", QTime(9, 30)},
                        {"745", QTime(7, 45)}};
  QLineEdit* line = e.form.TimeBolla->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  for (const auto& c : cases) {
    e.dialogs.Clear();
    e.Value(c.keys);  // the four digits are selected: the keys replace them
    Tap(line);
    EXPECT_EQ(e.form.TimeBolla->time(), c.after) << c.keys.toStdString();
    // An hour that does not exist is refused with a box that says so.
    const auto errors = e.dialogs.Texts(ScriptedDialogs::Kind::Error);
    if (c.after == QTime(9, 30) && c.keys != "0930") {
      ASSERT_EQ(errors.size(), 1u) << c.keys.toStdString();
      EXPECT_EQ(errors[0], "Ora: '" + c.keys.toStdString() +
                               "' non è un'ora valida: scrivere ore e minuti in quattro cifre, "
                               "da 0000 a 2359.");
    } else {
      EXPECT_TRUE(errors.empty()) << c.keys.toStdString();
    }
  }
  EXPECT_EQ(e.form.TimeText(), "07:45");
}

// The date picker speaks Italian (months, days, Monday first) and its
// arrows to the month before and after are a finger wide.
TEST(LotEditor, TheDatePickerIsItalianWithFingerSizedArrows) {
  Editor e;
  Activate(&e.form);
  e.form.DataBolla->setDate(QDate(2026, 12, 13));
  QCalendarWidget* calendar = e.form.DataBolla->calendarWidget();
  calendar->setSelectedDate(QDate(2026, 12, 13));
  calendar->show();
  QApplication::processEvents();
  EXPECT_EQ(calendar->locale().language(), QLocale::Italian);
  EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
  auto* month = calendar->findChild<QToolButton*>("qt_calendar_monthbutton");
  ASSERT_NE(month, nullptr);
  EXPECT_EQ(month->text().toLower(), "dicembre");
  for (const char* name : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"}) {
    auto* arrow = calendar->findChild<QToolButton*>(name);
    ASSERT_NE(arrow, nullptr) << name;
    EXPECT_GE(arrow->height(), 48) << name;
    EXPECT_GE(arrow->width(), 48) << name;
    EXPECT_GE(arrow->iconSize().height(), 32) << name;
  }
  calendar->hide();
}

TEST(LotEditor, ProgramChosenInTheListShowsItsClasses) {
  Editor e;
  e.AddProgram("MELE", {"AA"});
  e.AddProgram("PERE", {"EXTRA"});
  e.Load(Lot({"1"}));
  EXPECT_EQ(e.form.Programma->count(), 2);
  EXPECT_EQ(e.form.Programma->itemText(1), "PERE");
  e.form.Programma->setCurrentIndex(1);
  e.form.ProgrammaChange(1);
  EXPECT_EQ(e.form.NProgramma->text(), "02");
  EXPECT_EQ(e.form.NomeCal[0]->text(), "EXTRA");
  rcBolla saved;
  SaveLotFromEditor(e.form, saved);
  EXPECT_EQ(saved.NProgramma, "02");
}

// The program list of the editor drops down in finger-high rows, each with
// the program's number beside its name; the box itself shows the name (its
// number is in NProgramma beside it), and a tap on a row chooses that
// program.
TEST(LotEditor, ProgramListShowsEachNumberAndATapChoosesThatProgram) {
  Editor e;
  for (const char* name : {"MELE", "PERE", "KIWI"}) e.AddProgram(name, {name});
  e.Load(Lot({"1"}));
  Activate(&e.form);
  QComboBox* box = e.form.Programma;
  box->showPopup();
  QApplication::processEvents();
  QAbstractItemView* list = box->view();
  ASSERT_TRUE(list->isVisible());
  const auto* rows = dynamic_cast<const listlook::TRowDelegate*>(list->itemDelegate());
  ASSERT_NE(rows, nullptr);
  // The numbers padded with figure spaces, as wide as a digit.
  const QString pad(QChar(0x2007));
  const QString shown[] = {pad + "1 - MELE", pad + "2 - PERE", pad + "3 - KIWI"};
  for (int row = 0; row < 3; ++row) {
    const QModelIndex index = box->model()->index(row, 0);
    EXPECT_EQ(rows->Text(index), shown[row]);
    EXPECT_GE(list->visualRect(index).height(), 48) << row;
  }
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(box->model()->index(2, 0)).center());
  QApplication::processEvents();
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(box->currentText(), "KIWI");
  EXPECT_EQ(e.form.NProgramma->text(), "03");
  EXPECT_EQ(e.form.NomeCal[0]->text(), "KIWI");
}

namespace {
// With PV6_SCREENSHOTS set to a folder, the forms are saved there as PNGs
// to be looked at.
void Shot(QWidget* form, const QString& name) {
  const QString dir = qEnvironmentVariable("PV6_SCREENSHOTS");
  if (dir.isEmpty()) return;
  QApplication::processEvents();
  form->grab().save(dir + "/" + name + ".png");
}
}  // namespace

TEST(LotEditor, EveryFieldKeyAndRowIsAFingerHighAndTheFormsFitTheScreen) {
  Editor e;
  e.AddProgram("MELE GOLDEN", {"EXTRA", "AAA", "AA", "A", "B", "C", "D", "E", "F", "G", "MINI", "SCARTO"});
  rcBolla lot = Lot({"12345678", "2500000", "1800000", "950000", "720000", "510000", "330000", "210000", "150000",
                     "90000", "45000", "12000"},
                    "250000", "180000", "20000");
  lot.NProgramma = " 1";
  lot.DataBolla = "13-12-26";
  lot.TimeBolla = "04:05";
  lot.Numero = "A12345";
  lot.CodProd = "G777";
  lot.NomeProd = "AZIENDA AGRICOLA MMM";
  lot.Note = "CONSEGNA DEL MATTINO, CAT. I  ";
  e.Load(lot);
  TModDati dati;
  dati.Numero->setText("123456");
  dati.Codice->setText("G777");
  dati.Descrizione->setText("AZIENDA AGRICOLA MMM");
  dati.Note->setText("CONSEGNA DEL MATTINO, CAT. I");
  e.modifica.Setup("2500000", 8, true, 7, -1, 0);
  for (QWidget* form : std::initializer_list<QWidget*>{&e.form, &dati, &e.modifica}) {
    form->show();
    QApplication::processEvents();
    Shot(form, form->objectName());
    SCOPED_TRACE(form->objectName().toStdString());
    EXPECT_LE(form->width(), 1024);
    EXPECT_LE(form->height(), 768);
    for (QWidget* w : form->findChildren<QWidget*>()) {
      if (!w->isVisible()) continue;
      if (auto* pad = qobject_cast<TNumKeyboard*>(w)) {
        EXPECT_GE(pad->CellSize().height(), 48) << pad->objectName().toStdString();
        EXPECT_GE(pad->CellSize().width(), 48) << pad->objectName().toStdString();
      } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QComboBox*>(w) ||
                 qobject_cast<QCheckBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) {
        if (qobject_cast<QLineEdit*>(w) && qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
        EXPECT_GE(w->height(), 48) << w->objectName().toStdString();
      }
      // Every widget lies inside its form.
      const QRect r(w->mapTo(form, QPoint(0, 0)), w->size());
      EXPECT_TRUE(form->rect().contains(r)) << w->objectName().toStdString();
    }
    form->hide();
  }
  e.modifica.Setup("ROSSI", 20, false);  // the letter pad
  EXPECT_GE(e.modifica.NumKeyboard1->CellSize().height(), 48);
  EXPECT_LE(e.modifica.height(), 768);
  e.modifica.show();
  Shot(&e.modifica, "ModificaLettere");
  e.modifica.hide();
  e.form.show();
  for (const auto& [corr, pes, name] : {std::tuple{true, false, "NewBollaPartita"},
                                        std::tuple{false, true, "NewBollaScarto"}}) {
    e.form.Corr->setChecked(corr);
    e.form.CorrClick();
    e.form.Pes->setChecked(pes);
    e.form.PesClick();
    ASSERT_EQ(e.form.Corr->isChecked(), corr);
    ASSERT_EQ(e.form.Pes->isChecked(), pes);
    Shot(&e.form, name);
  }
}

// ------------------------------------------------------------ the commands

namespace {

struct Commands {
  TempDir dir;
  cLotArchive lots{dir.path};
  cProgramStore programs{dir.path};
  TListaProgrammi picker;
  ScriptedDialogs dialogs;
  ScriptedModal modal;
  TModifica modifica;
  TNewBolla form{modifica, modal, dialogs};
  bool grams = true;
  cLotCommands commands{lots, programs, picker, form, dialogs, modal, [this] { return grams; }};
  std::vector<QString> shown;  // caption, prompt and count label of each picker, caption of each form

  Commands() {
    rcProgramma p;
    p.NomeProgramma = "MELE";
    p.NomeCal[0] = "AA";
    std::string error;
    programs.LoadProgramList(error);
    programs.current = p;
    EXPECT_TRUE(programs.WriteProgram(1, error)) << error;
  }
  void AddLot(rcBolla lot) {
    std::string error;
    ASSERT_TRUE(lots.LoadLotList(error)) << error;
    ASSERT_TRUE(lots.WriteLot(lots.Count() + 1, lot, error)) << error;
  }
  void Choose(int row) {
    modal.Push([this, row](QDialog* d) {
      shown.push_back(d->windowTitle() + "|" + picker.Prompt() + "|" + picker.CountLabel());
      if (row < 0) picker.AnnullaClick();
      else picker.ListaBoxClick(row);
      return d->result();
    });
  }
  void Edit(std::function<void()> fill, bool save = true) {
    modal.Push([this, fill, save](QDialog* d) {
      shown.push_back(d->windowTitle());
      Activate(d);
      if (fill) fill();
      if (save) form.SalvaClick();
      else form.AnnullaClick();
      return d->result();
    });
  }
  void Value(const QString& keys) {
    modal.Push([this, keys](QDialog* d) {
      Activate(d);
      PressAll(modifica.NumKeyboard1, keys);
      modifica.SalvaClick();
      return d->result();
    });
  }
  std::string Archive() const { return dir.Read("bolle.dat"); }
};

rcBolla Grower(const std::string& name, const std::string& date, std::vector<std::string> classes) {
  rcBolla lot = Lot(std::move(classes), "1000", "1000", "10");
  lot.NProgramma = " 1";
  lot.DataBolla = date;
  lot.TimeBolla = "08:30";
  lot.NomeProd = name;
  lot.CodProd = "G7";
  return lot;
}

}  // namespace

TEST(LotCommands, NuovaFromTheKeypadIsWrittenAsTheNextLot) {
  Commands c;
  c.AddLot(Grower("ROSSI", "01-12-26", {"500"}));
  c.Edit([&] {
    EXPECT_EQ(c.form.NProgramma->text(), "01");
    EXPECT_EQ(c.form.NomeCal[0]->text(), "AA");
    EXPECT_EQ(c.form.Programma->currentIndex(), 0);
    EXPECT_EQ(c.form.TotC[0]->text(), "0");
    EXPECT_EQ(c.form.TotP[0]->text(), "");
    EXPECT_EQ(c.form.DataBolla->date(), QDate::currentDate());
    c.Value("2500");
    Tap(c.form.TotC[0]);
    c.Value("BIANCHI");
    Tap(c.form.NomeProd);
    c.Value("42");
    Tap(c.form.Numero);
    c.form.DataBolla->setDate(QDate(2026, 12, 13));
    c.form.TimeBolla->setTime(QTime(4, 5));
    EXPECT_EQ(c.form.Lavorato->text(), "2500");
    EXPECT_EQ(c.form.TotP[0]->text(), "100,00");
  });
  c.commands.Nuova1Click();
  ASSERT_EQ(c.shown.size(), 1u);
  EXPECT_EQ(c.shown[0], "Nuova Bolla N:  2");
  rcBolla written;
  std::string error;
  ASSERT_TRUE(c.lots.LoadLotList(error));
  ASSERT_EQ(c.lots.Count(), 2);
  ASSERT_TRUE(c.lots.ReadLot(2, written, error));
  EXPECT_EQ(cLotArchive::BuildRecord(written).substr(0, 83),
            "0113-12-2604:05        42        BIANCHI                                           ");
  EXPECT_EQ(written.TotC[0], "    2500");
  EXPECT_EQ(written.TotC[1], "       0");
  EXPECT_EQ(written.Pesato, "       0");
}

TEST(LotCommands, ModificaShowsTheLotRecalculatedAndWritesItsMeasuredTotalsBack) {
  Commands c;
  c.AddLot(Grower("ROSSI", "01-12-26", {"500"}));
  c.AddLot(Grower("VERDI", "02-12-26", {"3000", "1000"}));
  c.AddLot(Grower("NERI", "03-12-26", {"700"}));
  const std::string before = c.Archive();
  c.picker.SetCaption("Lista Programmi");
  c.Choose(1);
  c.Edit([&] {
    EXPECT_TRUE(c.form.Corr->isChecked());
    EXPECT_TRUE(c.form.Pes->isChecked());
    EXPECT_FALSE(c.form.TotC[0]->isEnabled());
    EXPECT_EQ(c.form.TotC[0]->text(), "8");  // 7.5 kg and 2.5 kg: the larger class takes the kilogram
    EXPECT_EQ(c.form.TotC[1]->text(), "2");
    EXPECT_EQ(c.form.Pesato->text(), "2");
    c.Value("77");
    Tap(c.form.Numero);
  });
  c.commands.Modifica2Click();
  ASSERT_EQ(c.shown.size(), 2u);
  EXPECT_EQ(c.shown[0], "Lista Bolle|selezionare la bolla|Numero bolle");
  EXPECT_EQ(c.shown[1], "Modifica Bolla N:  2");
  EXPECT_EQ(c.picker.Caption(), "Lista Programmi");
  // Only the note number changed, in record 2 only.
  std::string expected = before;
  expected.replace(195 + 23, 6, "77    ");
  EXPECT_EQ(c.Archive(), expected);
}

TEST(LotCommands, ModificaLeavesTheRecalculationsOffWithoutTheirFigures) {
  Commands c;
  rcBolla lot = Grower("ROSSI", "01-12-26", {"500"});
  lot.TotalePart = "       0";
  lot.Pesato = "       0";
  c.AddLot(lot);
  c.Choose(0);
  c.Edit([&] {
    EXPECT_FALSE(c.form.Corr->isChecked());
    EXPECT_FALSE(c.form.Pes->isChecked());
    EXPECT_TRUE(c.form.TotC[0]->isEnabled());
  }, false);
  const std::string before = c.Archive();
  c.commands.Modifica2Click();
  EXPECT_EQ(c.Archive(), before);  // "Annulla" writes nothing
}

TEST(LotCommands, CancellaAsksNamingTheLotAndNoKeepsIt) {
  struct Case {
    bool yes;
    int lotsAfter;
  };
  for (const Case& k : {Case{false, 3}, Case{true, 2}}) {
    SCOPED_TRACE(k.yes);
    Commands c;
    c.AddLot(Grower("ROSSI", "01-12-26", {"500"}));
    c.AddLot(Grower("VERDI", "02-12-26", {"600"}));
    c.AddLot(Grower("NERI", "03-12-26", {"700"}));
    const std::string before = c.Archive();
    c.dialogs.SetConfirmAnswer(k.yes);
    c.Choose(1);
    c.commands.Cancella2Click();
    ASSERT_EQ(c.shown.size(), 1u);
    EXPECT_EQ(c.shown[0], " Cancella Bolla |selezionare la bolla|Numero Bolle");
    EXPECT_EQ(c.dialogs.Texts(ScriptedDialogs::Kind::Confirmation),
              std::vector<std::string>{"Cancellare la bolla 2 del 02-12-26 - G7 VERDI?"});
    std::string error;
    ASSERT_TRUE(c.lots.LoadLotList(error));
    EXPECT_EQ(c.lots.Count(), k.lotsAfter);
    if (!k.yes) EXPECT_EQ(c.Archive(), before);
    else EXPECT_EQ(c.Archive(), before.substr(0, 195) + before.substr(390));
  }
}

// The lot picker shows each lot's number beside its date and grower, the
// whole line in view, in rows a finger can hit; a tap on a row chooses
// that lot.
TEST(LotCommands, LotPickerShowsEachNumberBesideItsDateAndGrowerAndATapChoosesThatLot) {
  Commands c;
  c.AddLot(Grower("ROSSI", "01-12-26", {"500"}));
  c.AddLot(Grower("VERDI", "02-12-26", {"600"}));
  c.AddLot(Grower("NERI", "03-12-26", {"700"}));
  c.dialogs.SetConfirmAnswer(false);
  c.modal.Push([&c](QDialog* d) {
    Activate(d);
    TListaBox* list = c.picker.ListaBox;
    EXPECT_EQ(list->count(), 3);
    const char* growers[] = {"ROSSI", "VERDI", "NERI"};
    const QFontMetrics fm(list->font());
    for (int row = 0; row < 3; ++row) {
      const QString text = list->RowText(row);
      EXPECT_TRUE(text.startsWith(QString("%1 %2-12-26 08:30").arg(row + 1, 4).arg(row + 1, 2, 10, QChar('0'))))
          << text.toStdString();
      EXPECT_TRUE(text.contains(growers[row])) << text.toStdString();
      EXPECT_GE(list->RowRect(row).height(), 48);
      EXPECT_LE(fm.horizontalAdvance(text.trimmed()), list->viewport()->width()) << text.toStdString();
    }
    // The archive's own block of lines, not a copy of it.
    EXPECT_EQ(c.picker.ShownLines(), c.lots.List());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->RowRect(2).center());
    return d->result();
  });
  c.commands.Cancella2Click();
  EXPECT_EQ(c.dialogs.Texts(ScriptedDialogs::Kind::Confirmation),
            std::vector<std::string>{"Cancellare la bolla 3 del 03-12-26 - G7 NERI?"});
  // Closed, the picker keeps none of the lines.
  EXPECT_EQ(c.picker.ListaBox->count(), 0);
  EXPECT_TRUE(c.picker.ShownLines()->empty());
}

TEST(LotCommands, CancellaWithNothingChosenAsksNothing) {
  Commands c;
  c.AddLot(Grower("ROSSI", "01-12-26", {"500"}));
  const std::string before = c.Archive();
  c.Choose(-1);
  c.commands.Cancella2Click();
  EXPECT_TRUE(c.dialogs.Entries().empty());
  EXPECT_EQ(c.Archive(), before);
}

TEST(LotCommands, DeleteQuestionNamesWhatThereIs) {
  rcBolla lot;
  lot.DataBolla = "01-12-26";
  lot.NomeProd = "ROSSI MARIO         ";
  EXPECT_EQ(cLotCommands::DeleteQuestion(12, lot), "Cancellare la bolla 12 del 01-12-26 - ROSSI MARIO?");
  EXPECT_EQ(cLotCommands::DeleteQuestion(1, rcBolla{}), "Cancellare la bolla 1 del senza data - senza produttore?");
}

TEST(LotCommands, RegisteredUnderTheirHandlerNames) {
  Commands c;
  cCommandRegistry registry;
  int made = 0;
  cLotCommands::Register(registry, [&]() -> cLotCommands& {
    ++made;
    return c.commands;
  });
  EXPECT_EQ(registry.Handlers(), (std::set<QString>{"Nuova1Click", "Modifica2Click", "Cancella2Click"}));
  EXPECT_EQ(made, 0);  // nothing is built before a command runs
  c.Choose(-1);
  EXPECT_TRUE(registry.Run("Cancella2Click"));
  EXPECT_EQ(made, 1);
  EXPECT_EQ(c.modal.Shown(), 1);
}

// ------------------------------------------------------------ work aside

// Listing, deleting and exporting a large archive run on a worker: the
// window's timers fire while the work runs (the work here waits for one,
// which a held window would never fire), the busy text is told at the
// start and taken back at the end.
TEST(WorkAside, TheWindowGoesOnWhileTheWorkRunsOnAWorker) {
  std::vector<QString> told;
  const auto connection = QObject::connect(&workaside::Notifier(), &workaside::cNotifier::BusyChanged,
                                           [&](const QString& text) { told.push_back(text); });
  std::promise<QString> windowRan;
  std::future<QString> seen = windowRan.get_future();
  QTimer::singleShot(0, [&] { windowRan.set_value(workaside::BusyText()); });
  std::thread::id worker;
  workaside::Run(cLotCommands::kListingBusy, [&] {
    worker = std::this_thread::get_id();
    seen.wait_for(std::chrono::seconds(60));
  });
  QObject::disconnect(connection);
  ASSERT_EQ(seen.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "the window was held";
  EXPECT_EQ(seen.get(), cLotCommands::kListingBusy);
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_EQ(told, (std::vector<QString>{cLotCommands::kListingBusy, QString()}));
  EXPECT_TRUE(workaside::BusyText().isEmpty());
}

TEST(LotCommands, ADeletedLotGoesToTheEventLogOnlyWhenDeleted) {
  Commands c;
  std::vector<std::string> logged;
  c.commands.WriteLog = [&](const std::string& message) { logged.push_back(message); };
  c.AddLot(Grower("ROSSI", "01-12-26", {"500"}));
  c.AddLot(Grower("VERDI", "02-12-26", {"700"}));
  c.dialogs.SetConfirmAnswer(false);
  c.Choose(1);
  c.commands.Cancella2Click();
  EXPECT_TRUE(logged.empty());
  c.dialogs.SetConfirmAnswer(true);
  c.Choose(1);
  c.commands.Cancella2Click();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "Bolla 2 del 02-12-26 - G7 VERDI cancellata (pannello)\r\n");
}

// "Grafico" is offered for an archived lot: the classes as bars of what the
// fields show (recalculated when a recalculation holds), and back to the
// fields; a new lot has none.
TEST(LotCommands, AnArchivedLotShowsItsClassesAsBarsOfWhatTheFieldsShow) {
  Commands c;
  rcBolla lot = Grower("VERDI", "02-12-26", {"3000", "1000"});
  lot.TotalePart = "       0";  // no recalculation: the measured grams
  lot.Pesato = "       0";
  c.AddLot(lot);
  c.Choose(0);
  c.Edit([&] {
    EXPECT_TRUE(c.form.Grafico->isVisibleTo(&c.form));
    EXPECT_EQ(c.form.ClassPages->currentIndex(), 0);
    c.form.Grafico->click();
    EXPECT_EQ(c.form.ClassPages->currentWidget(), c.form.ClassChart);
    const cClassChart& chart = c.form.ClassChart->Builder();
    ASSERT_GE(chart.Values().size(), 2u);
    EXPECT_EQ(chart.Values()[0], 3.0);
    EXPECT_EQ(chart.Values()[1], 1.0);
    // Shares as the fields give them: of the classes and the unweighed waste.
    EXPECT_EQ(c.form.TotP[0]->text(), "60,00");
    EXPECT_EQ(chart.Categories()[0].toStdString(), "AA  60,0 %");
    c.form.Grafico->click();
    EXPECT_EQ(c.form.ClassPages->currentIndex(), 0);
  }, false);
  c.commands.Modifica2Click();

  c.Edit([&] {
    EXPECT_FALSE(c.form.Grafico->isVisibleTo(&c.form));
    EXPECT_EQ(c.form.ClassPages->currentIndex(), 0);
  }, false);
  c.commands.Nuova1Click();
  EXPECT_EQ(c.modal.Pending(), 0u);
}
