// The program editor, the program picker and the four program commands,
// offscreen, driven through the forms' own handlers: taps on the fields,
// presses on the on-screen keypads, the modal seam answering for the
// operator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <filesystem>
#include <functional>

#include "EventLog.h"
#include "ProgramCommands.h"
#include "TempDir.h"
#include "support/KeypadTaps.h"
#include "pv6np.h"
#include "pv6slprg.h"

namespace {

const QChar kCanc(TNumKeyboard::kCanc);
const QChar kInvio(TNumKeyboard::kInvio);

struct Editor {
  ScriptedDialogs dialogs;
  TNewProgram form{dialogs};
  explicit Editor(int factor = 0) {
    form.SetScaleFactor(factor);
    Activate(&form);
  }
  // Taps field and types keys on the keypad of its tab.
  void Key(QLineEdit* field, const QString& keys, bool packageTab = false) {
    Tap(field);
    PressAll(packageTab ? form.NumKeyboard2 : form.NumKeyboard1, keys);
  }
  // Leaves the focused field by tapping another one.
  void Leave() { Tap(QApplication::focusWidget() == form.NomeCal[0] ? form.NomeCal[1] : form.NomeCal[0]); }
  rcProgramma Stored() {
    rcProgramma p;
    std::string why;
    EXPECT_TRUE(form.StoreProgram(p, &why)) << why;
    return p;
  }
};

rcProgramma Sample(const std::string& name) {
  rcProgramma p;
  p.NomeProgramma = name;
  const char* classes[12] = {"EXTRA", "AAA", "AA", "A", "B", "C", "D", "E", "F", "G", "MINI", "SCARTO"};
  for (int k = 0; k < 12; ++k) {
    p.NomeCal[k] = classes[k];
    p.Pconf[k] = "00" + std::to_string(5000 + k);
    p.Nconf[k] = "0000" + std::to_string(10 + k);
    p.Modo[k] = k % 3 == 0 ? "Peso" : (k % 3 == 1 ? "Numero" : "Alternato");
    for (int j = 0; j < 4; ++j) {
      const int exit = (k + j) % 30 + 1;
      p.Uscita[k * 4 + j] = (exit < 10 ? "0" : "") + std::to_string(exit);
    }
  }
  for (int k = 0; k < 13; ++k) p.LimiteCal[k] = std::to_string(100 + 20 * k);
  return p;
}

}  // namespace

// ----------------------------------------------------------- the editor

TEST(ProgramEditor, UpperWeightIsTheNextLowerWeightAsItIsTyped) {
  Editor e;
  e.Key(e.form.PesoCalMax[0], "1");
  EXPECT_EQ(e.form.PesoCalMin[1]->text(), "1");
  PressAll(e.form.NumKeyboard1, "50");
  EXPECT_EQ(e.form.PesoCalMax[0]->text(), "150");
  EXPECT_EQ(e.form.PesoCalMin[1]->text(), "150");

  // And back: a lower weight sets the previous class's upper weight.
  e.Key(e.form.PesoCalMin[5], "320");
  EXPECT_EQ(e.form.PesoCalMax[4]->text(), "320");
  // Class 13 is not linked back to class 12.
  e.form.PesoCalMax[11]->setText("900");
  EXPECT_EQ(e.form.PesoCalMin[12]->text(), "900");
  e.form.PesoCalMin[12]->setText("950");
  EXPECT_EQ(e.form.PesoCalMax[11]->text(), "900");
}

TEST(ProgramEditor, LeavingAWeightFieldNormalisesIt) {
  struct Case {
    int factor;
    QString keys, shown;
    std::string stored;
  };
  const Case cases[] = {
      {0, "5", "050", "050"},
      {0, "50", "500", "500"},
      {10, "1234", "1230", "123"},
      {10, "9999", "9990", "999"},
      {10, "5", "0050", "5"},
  };
  for (const auto& c : cases) {
    Editor e(c.factor);
    e.Key(e.form.PesoCalMin[0], c.keys);
    e.Leave();
    EXPECT_EQ(e.form.PesoCalMin[0]->text(), c.shown) << c.keys.toStdString() << " x" << c.factor;
    EXPECT_EQ(e.Stored().LimiteCal[0], c.stored) << c.keys.toStdString() << " x" << c.factor;
    EXPECT_TRUE(e.dialogs.Entries().empty());
  }
}

TEST(ProgramEditor, TypingPastTheWidthIsCut) {
  Editor e;
  struct Case {
    QLineEdit* field;
    QString typed, kept;
  };
  const Case cases[] = {
      {e.form.PesoCalMin[2], "12 45", "120"},  // the field takes 4, the width is 3; the blank reads 0
      {e.form.NomeCal[0], "ABCDEFG", "ABCDEF"},       // a 7-letter class name keeps its first 6
      {e.form.NomeProgramma, "PESCHE NETTARINE", "PESCHE NETTARIN"},
  };
  for (const auto& c : cases) {
    Tap(c.field);
    c.field->selectAll();
    QTest::keyClicks(c.field, c.typed);
    EXPECT_EQ(c.field->text(), c.kept) << c.typed.toStdString();
  }
  // Pasted texts are cut the same way.
  QApplication::clipboard()->setText("MELE GOLDEN DELICIOUS EXTRA");
  e.form.NomeProgramma->selectAll();
  e.form.NomeProgramma->paste();
  EXPECT_EQ(e.form.NomeProgramma->text(), "MELE GOLDEN DEL");
  QApplication::clipboard()->setText("98765");
  e.form.PesoCalMax[0]->selectAll();
  e.form.PesoCalMax[0]->paste();
  EXPECT_EQ(e.form.PesoCalMax[0]->text(), "987");
  EXPECT_EQ(e.form.PesoCalMin[1]->text(), "987");
  e.form.Uscita[0]->selectAll();
  e.form.Uscita[0]->paste();
  EXPECT_EQ(e.form.Uscita[0]->text(), "98");

  // From the keypad a class name keeps its last 6 letters (rule C).
  e.Key(e.form.NomeCal[1], "ABCDEFG");
  EXPECT_EQ(e.form.NomeCal[1]->text(), "BCDEFG");
}

TEST(ProgramEditor, ExitAndPackageFieldsStayAtTheirWidth) {
  Editor e;
  QLineEdit* exit = e.form.Uscita[5];  // class 2, slot b
  EXPECT_EQ(exit->text(), "00");
  e.Key(exit, "3");  // the first tap selected "00": the 3 replaces it
  EXPECT_EQ(exit->text(), "03");
  PressAll(e.form.NumKeyboard1, "5");
  EXPECT_EQ(exit->text(), "35");
  Press(e.form.NumKeyboard1, kCanc);
  EXPECT_EQ(exit->text(), "03");
  QTest::keyClick(exit, Qt::Key_Home);
  QTest::keyClicks(exit, "7");  // a keyboard follows the keypad's rule: the 7 shifts in, wherever the caret
  EXPECT_EQ(exit->text(), "37");
  QTest::keyClick(exit, Qt::Key_Backspace);
  EXPECT_EQ(exit->text(), "03");
  exit->setText(" 4");
  EXPECT_EQ(exit->text(), "04");

  // "Confezione": digits shift in from the right, "Canc" shifts them back.
  e.form.PageControl1->setCurrentIndex(1);
  QLineEdit* weight = e.form.Pconf[0];
  EXPECT_EQ(weight->text(), "000000");
  e.Key(weight, "123", true);
  EXPECT_EQ(weight->text(), "000123");
  Press(e.form.NumKeyboard2, kCanc);
  EXPECT_EQ(weight->text(), "000012");
  Press(e.form.NumKeyboard2, kInvio);
  EXPECT_EQ(weight->text(), "000012");
  e.Key(e.form.Nconf[3], "9876543", true);
  EXPECT_EQ(e.form.Nconf[3]->text(), "876543");
  EXPECT_EQ(weight->text(), "000012");
}

TEST(ProgramEditor, KeypadModesFollowTheFocusAndTheFirstTapSelectsAll) {
  Editor e;
  struct Case {
    QLineEdit* field;
    bool pad1Number;
  };
  const Case cases[] = {
      {e.form.NomeCal[0], false}, {e.form.PesoCalMin[0], true}, {e.form.NomeProgramma, false},
      {e.form.Uscita[3], true},   {e.form.NomeCal[4], false},   {e.form.PesoCalMax[7], true},
  };
  for (const auto& c : cases) {
    c.field->setText(c.field == e.form.NomeProgramma || c.field == e.form.NomeCal[0] || c.field == e.form.NomeCal[4]
                         ? "ABC"
                         : "12");
    Tap(c.field);
    EXPECT_EQ(e.form.NumKeyboard1->TipoNumber(), c.pad1Number) << c.field->objectName().toStdString();
    EXPECT_EQ(c.field->selectedText(), c.field->text()) << c.field->objectName().toStdString();
    Tap(c.field);  // the second tap only places the caret
    EXPECT_FALSE(c.field->hasSelectedText()) << c.field->objectName().toStdString();
  }
  // Tapping a weight field puts both pads in number mode.
  e.form.NumKeyboard2->SetTipoNumber(false);
  Tap(e.form.NomeCal[2]);
  EXPECT_FALSE(e.form.NumKeyboard1->TipoNumber());
  Tap(e.form.PesoCalMin[2]);
  EXPECT_TRUE(e.form.NumKeyboard1->TipoNumber());
  EXPECT_TRUE(e.form.NumKeyboard2->TipoNumber());
  // Entering a package field puts pad 2 in number mode.
  e.form.PageControl1->setCurrentIndex(1);
  e.form.NumKeyboard2->SetTipoNumber(false);
  e.form.Nconf[2]->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(e.form.NumKeyboard2->TipoNumber());
  // With a mode list focused the pad changes no field.
  e.form.Peso[0]->setFocus(Qt::TabFocusReason);
  Press(e.form.NumKeyboard2, '7');
  EXPECT_EQ(e.form.Nconf[2]->text(), "000000");
  EXPECT_EQ(e.form.Pconf[0]->text(), "000000");
}

TEST(ProgramEditor, FocusedModeListIsAqua) {
  Editor e;
  e.form.PageControl1->setCurrentIndex(1);
  QComboBox* list = e.form.Peso[3];
  // A point inside the box, away from its text and its arrow.
  auto background = [list] {
    const QImage image = list->grab().toImage();
    return QColor(image.pixel(list->width() - 45, list->height() / 2));
  };
  auto white = [](QColor c) { return c.red() > 235 && c.green() > 235 && c.blue() > 235; };
  // Aqua under the style's light gradient.
  auto aqua = [](QColor c) { return c.red() < 128 && c.green() > 220 && c.blue() > 220; };
  EXPECT_TRUE(white(background())) << background().name().toStdString();
  list->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(aqua(background())) << background().name().toStdString();
  e.form.Pconf[0]->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(white(background())) << background().name().toStdString();
}

// The mode lists drop down in rows a finger can hit, and a tap on a row
// chooses that mode.
TEST(ProgramEditor, ModeListsDropDownInFingerHighRows) {
  Editor e;
  e.form.PageControl1->setCurrentIndex(1);
  QComboBox* box = e.form.Peso[3];
  box->setCurrentIndex(box->findText("Alternato"));
  box->showPopup();
  QApplication::processEvents();
  QAbstractItemView* list = box->view();
  ASSERT_TRUE(list->isVisible());
  ASSERT_EQ(box->count(), 3);
  for (int row = 0; row < box->count(); ++row) {
    EXPECT_GE(list->visualRect(box->model()->index(row, 0)).height(), 48) << row;
    EXPECT_GE(list->sizeHintForRow(row), 48) << row;
  }
  const int peso = box->findText("Peso");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(box->model()->index(peso, 0)).center());
  QApplication::processEvents();
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(box->currentText(), "Peso");
}

TEST(ProgramEditor, ChangingTabsCopiesTheClassNames) {
  Editor e;
  e.Key(e.form.NomeCal[0], "EXTRA");
  e.form.NomeCal[14]->setText("RISERV");  // hidden rows are copied too
  EXPECT_EQ(e.form.NomeCalb[0]->text(), "");
  e.form.PageControl1->setCurrentIndex(1);
  EXPECT_EQ(e.form.NomeCalb[0]->text(), "EXTRA");
  EXPECT_EQ(e.form.NomeCalb[14]->text(), "RISERV");
  EXPECT_TRUE(e.form.NomeCalb[0]->isReadOnly());
}

TEST(ProgramEditor, RowsThirteenToFifteenExistButAreHidden) {
  Editor e;
  for (int k = 1; k <= 15; ++k) {
    const QString n = QString::number(k);
    for (const QString& name : {"NomeCal" + n, "PesoCalMin" + n, "PesoCalMax" + n, "Uscita" + n + "d", "Pconf" + n,
                                "Nconf" + n, k == 1 ? QString("Peso") : "Peso" + QString::number(k - 1)}) {
      auto* w = e.form.findChild<QWidget*>(name);
      ASSERT_NE(w, nullptr) << name.toStdString();
      e.form.PageControl1->setCurrentWidget(w->parentWidget());
      EXPECT_EQ(w->isVisible(), k <= 12) << name.toStdString();
    }
  }
}

TEST(ProgramEditor, EveryFieldAndKeyIsAFingerHighAndTheFormFitsTheScreen) {
  // 12 mm on a 15-inch 1024 x 768 panel (0.297 mm a pixel).
  constexpr int kMinPx = 41;
  for (int factor : {0, 10}) {
    Editor e(factor);
    EXPECT_LE(e.form.frameGeometry().width(), 1024);
    EXPECT_LE(e.form.frameGeometry().height(), 768);
    for (int tab = 0; tab < 2; ++tab) {
      e.form.PageControl1->setCurrentIndex(tab);
      QApplication::processEvents();
      const QRect inside = e.form.rect();
      for (QWidget* w : e.form.findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        const bool touch = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QPushButton*>(w) || qobject_cast<TNumKeyboard*>(w);
        const QRect r(w->mapTo(&e.form, QPoint(0, 0)), w->size());
        if (touch) {
          EXPECT_GE(r.height(), kMinPx) << w->objectName().toStdString();
        }
        if (touch || qobject_cast<QLabel*>(w)) {
          EXPECT_TRUE(inside.contains(r)) << w->objectName().toStdString();
        }
      }
      EXPECT_GE(e.form.PageControl1->tabBar()->tabRect(tab).height(), kMinPx);
    }
    for (TNumKeyboard* pad : {e.form.NumKeyboard1, e.form.NumKeyboard2}) {
      for (bool number : {true, false}) {
        pad->SetTipoNumber(number);
        EXPECT_GE(pad->CellSize().height(), kMinPx) << pad->objectName().toStdString();
        EXPECT_GE(pad->CellSize().width(), kMinPx) << pad->objectName().toStdString();
      }
    }
  }
}

TEST(ProgramEditor, LettersInAWeightGiveOneMessageAndStayAsTyped) {
  Editor e(10);
  Tap(e.form.PesoCalMin[0]);
  QTest::keyClicks(e.form.PesoCalMin[0], "12a");
  e.Leave();
  EXPECT_EQ(e.form.PesoCalMin[0]->text(), "12a");
  ASSERT_EQ(e.dialogs.Entries().size(), 1u);
  EXPECT_EQ(e.dialogs.Entries()[0].kind, ScriptedDialogs::Kind::Error);
  EXPECT_NE(e.dialogs.Entries()[0].text.find("12a"), std::string::npos);
  // Moving on between other fields asks nothing more.
  e.Leave();
  Tap(e.form.PesoCalMax[4]);
  Tap(e.form.Uscita[0]);
  EXPECT_EQ(e.dialogs.Entries().size(), 1u);
  // "Salva" refuses it, once, and keeps the form open.
  e.form.Salva->click();
  EXPECT_EQ(e.dialogs.Entries().size(), 2u);
  EXPECT_NE(e.dialogs.Entries()[1].text.find("Calibro 1"), std::string::npos);
  EXPECT_TRUE(e.form.isVisible());
  // "Annulla" closes it without a word.
  e.form.Annulla->click();
  EXPECT_FALSE(e.form.isVisible());
  EXPECT_EQ(e.form.result(), QDialog::Rejected);
  EXPECT_EQ(e.dialogs.Entries().size(), 2u);
}

TEST(ProgramEditor, SalvaLeavesTheWeightBeingTyped) {
  Editor e(10);
  e.form.LoadProgram(Sample("MELE"));
  e.Key(e.form.PesoCalMax[11], "9999");  // still in the field when "Salva" is tapped
  Tap(e.form.Salva);
  EXPECT_EQ(e.form.result(), QDialog::Accepted);
  EXPECT_EQ(e.form.PesoCalMax[11]->text(), "9990");
  EXPECT_EQ(e.Stored().LimiteCal[12], "999");
  EXPECT_TRUE(e.dialogs.Entries().empty());
}

TEST(ProgramEditor, LoadThenStoreGivesTheProgramBack) {
  for (int factor : {0, 10}) {
    Editor e(factor);
    rcProgramma p = Sample("MELE GOLDEN");
    e.form.LoadProgram(p);
    EXPECT_TRUE(e.form.Linked());
    EXPECT_EQ(e.form.PesoCalMin[0]->text(), factor ? "1000" : "100");
    EXPECT_EQ(e.form.PesoCalMax[11]->text(), factor ? "3400" : "340");
    EXPECT_EQ(e.form.PesoCalMin[12]->text(), "");
    EXPECT_EQ(e.form.NomeCalb[11]->text(), "SCARTO");
    EXPECT_EQ(e.form.Peso[1]->currentText(), "Numero");
    rcProgramma back;
    back.NomeCal[13] = "kept";  // classes 13 to 15 are not the form's to store
    ASSERT_TRUE(e.form.StoreProgram(back));
    EXPECT_EQ(back.NomeCal[13], "kept");
    back.NomeCal[13].clear();
    EXPECT_EQ(back, p) << "factor " << factor;
  }
}

TEST(ProgramEditor, NamesAreLoadedWithoutTheirPaddingSoAKeyAddsToThem) {
  Editor e;
  rcProgramma p = Sample("MELE GOLDEN    ");  // as the file gives it back
  p.NomeCal[0] = "AA    ";
  e.form.LoadProgram(p);
  EXPECT_EQ(e.form.NomeProgramma->text(), "MELE GOLDEN");
  EXPECT_EQ(e.form.NomeCal[0]->text(), "AA");
  // The second tap places the caret: the next key adds to the name.
  for (QLineEdit* field : {e.form.NomeProgramma, e.form.NomeCal[0]}) {
    Tap(field);
    Tap(field);
    Press(e.form.NumKeyboard1, 'S');
  }
  EXPECT_EQ(e.form.NomeProgramma->text(), "MELE GOLDENS");
  EXPECT_EQ(e.form.NomeCal[0]->text(), "AAS");
  EXPECT_EQ(e.Stored().NomeProgramma, "MELE GOLDENS");
}

TEST(ProgramEditor, AKeyboardTypesIntoExitAndPackageFieldsAsTheKeypadDoes) {
  struct Case {
    bool packageTab;
    QString keys;  // "<" is the delete key: Backspace on the keyboard, "Canc" on the keypad
    QString result;
  };
  const Case cases[] = {
      {false, "12", "12"}, {false, "3", "03"}, {false, "123", "23"}, {false, "12<", "01"}, {false, "1<", "00"},
      {true, "12", "000012"}, {true, "1234567", "234567"}, {true, "123<", "000012"},
  };
  for (const auto& c : cases) {
    QString typed[2];
    for (int keypad = 0; keypad < 2; ++keypad) {
      Editor e;
      e.form.PageControl1->setCurrentIndex(c.packageTab ? 1 : 0);
      QLineEdit* field = c.packageTab ? e.form.Nconf[2] : e.form.Uscita[6];
      TNumKeyboard* pad = c.packageTab ? e.form.NumKeyboard2 : e.form.NumKeyboard1;
      Tap(field);  // the first tap selects the whole field
      for (QChar k : c.keys) {
        if (keypad)
          Press(pad, k == '<' ? kCanc : k);
        else if (k == '<')
          QTest::keyClick(field, Qt::Key_Backspace);
        else
          QTest::keyClicks(field, QString(k));
      }
      typed[keypad] = field->text();
    }
    EXPECT_EQ(typed[0], c.result) << "keyboard " << c.keys.toStdString();
    EXPECT_EQ(typed[1], c.result) << "keypad " << c.keys.toStdString();
  }
  // Letters have no place there.
  Editor e;
  Tap(e.form.Uscita[0]);
  QTest::keyClicks(e.form.Uscita[0], "4x ");
  EXPECT_EQ(e.form.Uscita[0]->text(), "04");
}

TEST(ProgramEditor, SalvaRefusesAProgramWithoutANameOrWithClassesThatDoNotRise) {
  struct Case {
    const char* name;
    int factor;
    std::function<void(TNewProgram&)> change;
    std::string told;  // empty: saved
  };
  const Case cases[] = {
      {"as loaded", 0, [](TNewProgram&) {}, ""},
      {"no name", 0, [](TNewProgram& f) { f.NomeProgramma->setText("   "); },
       "Descrizione: manca il nome del programma."},
      {"a class 600-450", 0,
       [](TNewProgram& f) {
         f.PesoCalMin[2]->setText("600");
         f.PesoCalMax[2]->setText("450");
       },
       "Calibro 3 (AA): i pesi 600 - 450 non sono crescenti; le classi si sovrapporrebbero."},
      {"a blank lower weight in use", 0, [](TNewProgram& f) { f.PesoCalMin[4]->clear(); },
       "Calibro 4 (A): manca il peso massimo."},
      {"fewer classes", 0,
       [](TNewProgram& f) {
         for (int k = 5; k < 12; ++k) f.PesoCalMax[k]->clear();
         f.PesoCalMax[4]->setText("000");
       },
       ""},
      {"equal once stored", 10,
       [](TNewProgram& f) {
         f.PesoCalMin[1]->setText("1201");
         f.PesoCalMax[1]->setText("1209");
         f.PesoCalMax[2]->setText("1500");
       },
       "Calibro 2 (AAA): i pesi 1201 - 1209 non sono crescenti; le classi si sovrapporrebbero."},
      {"kilograms too large", 10, [](TNewProgram& f) { f.PesoCalMax[11]->setText("12,5"); },
       "Calibro 12: il peso \"12,5\" è troppo grande: al massimo 9990 grammi."},
      {"kilograms with a comma", 10, [](TNewProgram& f) { f.PesoCalMax[11]->setText("9,9"); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e(c.factor);
    e.form.LoadProgram(Sample("MELE"));
    c.change(e.form);
    e.form.SalvaClick();
    if (c.told.empty()) {
      EXPECT_EQ(e.form.result(), QDialog::Accepted);
      EXPECT_TRUE(e.dialogs.Entries().empty());
      continue;
    }
    EXPECT_TRUE(e.form.isVisible());
    EXPECT_NE(e.form.result(), QDialog::Accepted);
    EXPECT_EQ(e.dialogs.Texts(ScriptedDialogs::Kind::Error), std::vector<std::string>{c.told});
  }
}

TEST(ProgramEditor, ClearEmptiesEveryField) {
  Editor e;
  e.form.LoadProgram(Sample("PERE"));
  e.form.Clear();
  const rcProgramma p = e.Stored();
  EXPECT_EQ(p.NomeProgramma, "");
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(p.NomeCal[k], "");
    EXPECT_EQ(p.LimiteCal[k], "");
    EXPECT_EQ(p.Uscita[k * 4], "00");
    EXPECT_EQ(p.Pconf[k], "000000");
    EXPECT_EQ(p.Modo[k], "Alternato");
  }
  EXPECT_EQ(e.form.Peso[14]->currentText(), "Alternato");
}

// ------------------------------------------------------------ the picker

namespace {
// A numbered row as written here, with the blanks before the number made
// figure spaces, the digit-wide blank the lists pad their numbers with.
QString Pad(QString row) {
  for (QChar& c : row) {
    if (c != ' ') break;
    c = QChar(0x2007);
  }
  return row;
}
}  // namespace

TEST(ListaProgrammi, ListsTheNamesAndATapChooses) {
  TListaProgrammi picker;
  EXPECT_EQ(picker.Caption(), "Lista Programmi");
  EXPECT_EQ(picker.Prompt(), "Selezionare il programma");
  EXPECT_EQ(picker.CountLabel(), "Numero Programmi");
  picker.SetNames({"MELE GOLDEN    ", "PERE           ", "KIWI           "});
  Activate(&picker);
  EXPECT_EQ(picker.NumMax->text(), "   3");
  EXPECT_TRUE(picker.ListaBox->font().fixedPitch());
  EXPECT_FALSE(picker.Part->isVisible());
  EXPECT_FALSE(picker.Scart->isVisible());
  for (int row = 0; row < 3; ++row) EXPECT_GE(picker.ListaBox->RowRect(row).height(), 48);
  // Each program's number beside its name.
  EXPECT_EQ(picker.ListaBox->RowText(0), Pad(" 1 - MELE GOLDEN    "));
  EXPECT_EQ(picker.ListaBox->RowText(2), Pad(" 3 - KIWI           "));
  const QRect second = picker.ListaBox->RowRect(1);
  QTest::mouseClick(picker.ListaBox->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  EXPECT_EQ(picker.Chosen(), 2);
  EXPECT_FALSE(picker.isVisible());

  picker.SetNames({"MELE GOLDEN    "});
  EXPECT_EQ(picker.Chosen(), 0);
  Activate(&picker);
  Tap(picker.Annulla);
  EXPECT_EQ(picker.result(), QDialog::Rejected);
  EXPECT_EQ(picker.Chosen(), 0);

  picker.SetCaption(" Copia Programma ");
  picker.SetPrompt("Selezionare la partita");
  picker.SetCountLabel("Numero Partite");
  EXPECT_EQ(picker.Caption(), " Copia Programma ");
  EXPECT_EQ(picker.windowTitle(), " Copia Programma ");
  EXPECT_EQ(picker.Titolo->text(), "Copia Programma");
  EXPECT_EQ(picker.Label1->text(), "Selezionare la partita");
  EXPECT_EQ(picker.CountLabel(), "Numero Partite");
}

TEST(ListaProgrammi, ABlankNameIsShownAndATapBelowTheLastNameChoosesNothing) {
  TListaProgrammi picker;
  picker.SetNames({"MELE GOLDEN    ", "               "});
  Activate(&picker);
  EXPECT_EQ(picker.ListaBox->RowText(1), Pad(" 2 - (senza nome)"));
  const QRect last = picker.ListaBox->RowRect(1);
  ASSERT_LT(last.bottom() + 20, picker.ListaBox->viewport()->height());
  QTest::mouseClick(picker.ListaBox->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 20));
  EXPECT_TRUE(picker.isVisible());
  EXPECT_EQ(picker.Chosen(), 0);
  // The blank program is there to be chosen, where it shows.
  QTest::mouseClick(picker.ListaBox->viewport(), Qt::LeftButton, {}, last.center());
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  EXPECT_EQ(picker.Chosen(), 2);
}

TEST(ListaProgrammi, ListsAHundredThousandLotsAndTheLastOneCanBeChosen) {
  TListaProgrammi picker;
  std::vector<std::string> lines;
  for (int n = 1; n <= 100000; ++n)
    lines.push_back(QString("%1 13-12-26 04:05  7 A123   G7   Rossi               ").arg(n, 4).toStdString());
  // A lot's line begins with its number: shown as it is, not numbered again.
  picker.SetLines(lines);
  Activate(&picker);
  EXPECT_EQ(picker.NumMax->text(), "100000");
  EXPECT_EQ(picker.ListaBox->count(), 100000);
  EXPECT_EQ(picker.ListaBox->RowText(99999), QString::fromStdString(lines.back()));
  picker.ListaBox->scrollToBottom();
  QApplication::processEvents();
  const QRect last = picker.ListaBox->RowRect(99999);
  ASSERT_TRUE(picker.ListaBox->viewport()->rect().contains(last.center()));
  EXPECT_GE(last.height(), 48);
  QTest::mouseClick(picker.ListaBox->viewport(), Qt::LeftButton, {}, last.center());
  EXPECT_EQ(picker.Chosen(), 100000);
  // Filled again with fewer rows, from the top, nothing chosen.
  picker.SetNames({"MELE GOLDEN    "});
  EXPECT_EQ(picker.Chosen(), 0);
  EXPECT_EQ(picker.ListaBox->count(), 1);
  EXPECT_EQ(picker.ListaBox->verticalScrollBar()->value(), 0);
}

namespace {
// Where the style draws the slider of bar, as the bar itself asks it.
QRect SliderRect(const QScrollBar* bar) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.subControls = QStyle::SC_All;
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
}
}  // namespace

// Any number of programs: every row shows its number, right-aligned so
// that the names start one under another, and a tap on a row, wherever it
// is in the list, chooses that row's program.
TEST(ListaProgrammi, EveryRowShowsItsNumberAndATapChoosesThatProgram) {
  struct Case {
    int programs;
    int row;  // from 0: the row tapped
    QString shown;
  };
  const Case cases[] = {
      {1, 0, " 1 - P1"},
      {9, 8, " 9 - P9"},
      {12, 11, "12 - P12"},
      {12, 0, " 1 - P1"},
      {120, 99, "100 - P100"},
      {120, 8, "  9 - P9"},
      {120, 119, "120 - P120"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown.toStdString());
    TListaProgrammi picker;
    std::vector<std::string> names;
    for (int n = 1; n <= c.programs; ++n) names.push_back("P" + std::to_string(n));
    picker.SetNames(names);
    Activate(&picker);
    EXPECT_EQ(picker.ListaBox->RowText(c.row), Pad(c.shown));
    picker.ListaBox->scrollTo(picker.ListaBox->model()->index(c.row, 0));
    QApplication::processEvents();
    const QRect rect = picker.ListaBox->RowRect(c.row);
    ASSERT_TRUE(picker.ListaBox->viewport()->rect().contains(rect.center()));
    EXPECT_GE(rect.height(), 48);
    QTest::mouseClick(picker.ListaBox->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.Chosen(), c.row + 1);
  }
}

// Rows a finger can hit and a scroll bar a finger can drag, even over
// 100 000 lots: the bar at least 40 pixels wide and its slider never
// shorter than a fingertip. A whole lot line fits beside the bar.
TEST(ListaProgrammi, RowsAndScrollBarAreFingerSized) {
  TListaProgrammi picker;
  std::vector<std::string> lines;
  // Lines of the lot list at their widest: number (six digits for the
  // last), date, time, program, note number, grower code and a grower's
  // name filling its 20 places.
  for (int n = 1; n <= 100000; ++n)
    lines.push_back(QString("%1 13-12-26 04:05  7 A123   G7   ROSSI GIOVANNI E FIG").arg(n, 4).toStdString());
  ASSERT_EQ(lines.back().size(), 6u + 1 + 8 + 1 + 5 + 1 + 2 + 1 + 6 + 1 + 4 + 1 + 20);
  picker.SetLines(lines);
  Activate(&picker);
  QListView* list = picker.ListaBox;
  EXPECT_GE(list->sizeHintForRow(0), 48);
  EXPECT_GE(list->sizeHintForRow(99999), 48);
  for (int row = 0; row < 5; ++row) EXPECT_GE(picker.ListaBox->RowRect(row).height(), 48);
  QScrollBar* bar = list->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_GE(bar->width(), 40);
  EXPECT_GE(SliderRect(bar).height(), 48);
  EXPECT_GE(SliderRect(bar).width(), 40);
  // The widest line is drawn whole: its text fits the viewport, no
  // horizontal scrolling, nothing cut.
  const QFontMetrics fm(list->font());
  EXPECT_LE(fm.horizontalAdvance(picker.ListaBox->RowText(99999)) + 8, list->viewport()->width());
  // A program list that fits needs no bar and keeps its rows a finger high.
  picker.SetNames({"MELE GOLDEN    ", "PERE           "});
  QApplication::processEvents();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_GE(picker.ListaBox->RowRect(1).height(), 48);
}

// ------------------------------------------------------- program commands

namespace {

struct Commands {
  TempDir dir;
  cProgramStore store{dir.path};
  TListaProgrammi picker;
  ScriptedDialogs dialogs;
  TNewProgram form{dialogs};
  ScriptedModal modal;
  int current = 0;
  int changed = 0;
  cProgramCommands commands{store,  picker, form, dialogs, modal, [this] { return current; },
                            [this] { ++changed; }};
  std::vector<QString> captions;  // caption of each window as it was shown

  void Add(const rcProgramma& p) {
    std::string error;
    ASSERT_TRUE(store.LoadProgramList(error)) << error;
    store.current = p;
    ASSERT_TRUE(store.WriteProgram(store.Count() + 1, error)) << error;
  }
  // The picker's answer: a tap on row, or "Annulla" with row -1.
  void Choose(int row) {
    modal.Push([this, row](QDialog* d) {
      captions.push_back(d->windowTitle());
      auto* p = static_cast<TListaProgrammi*>(d);
      if (row < 0)
        p->AnnullaClick();
      else
        p->ListaBoxClick(row);
      return d->result();
    });
  }
  // The editor's answer: fill it in, then "Salva" or "Annulla".
  void Edit(std::function<void(TNewProgram&)> fill, bool save = true) {
    modal.Push([this, fill, save](QDialog* d) {
      captions.push_back(d->windowTitle());
      auto* f = static_cast<TNewProgram*>(d);
      Activate(f);
      if (fill) fill(*f);
      if (save)
        f->SalvaClick();
      else
        f->AnnullaClick();
      return d->result();
    });
  }
  std::string Weights() const { return dir.Read("prgpes.dat"); }
  std::string Exits() const { return dir.Read("prgusc.dat"); }
};

}  // namespace

TEST(ProgramCommands, NewProgramFromTheKeypadAloneIsWrittenByteForByte) {
  Commands c;
  c.Edit([](TNewProgram& f) {
    Tap(f.NomeProgramma);
    PressAll(f.NumKeyboard1, "PESCHE");
    Tap(f.NomeCal[0]);
    PressAll(f.NumKeyboard1, "AA");
    Tap(f.NomeCal[1]);
    PressAll(f.NumKeyboard1, "B+");
    Tap(f.PesoCalMin[0]);
    PressAll(f.NumKeyboard1, "080");
    Tap(f.PesoCalMax[0]);
    PressAll(f.NumKeyboard1, "12");  // left at 12: becomes 120
    Tap(f.PesoCalMax[1]);
    PressAll(f.NumKeyboard1, "16");
    Press(f.NumKeyboard1, kInvio);  // padded to 016, then typed on: shifts to 160
    Press(f.NumKeyboard1, '0');
    Tap(f.PesoCalMax[2]);
    PressAll(f.NumKeyboard1, "2009");  // the 9 shifts in: 009
    Press(f.NumKeyboard1, kCanc);      // 00; leaving it makes 000
    Tap(f.Uscita[0]);
    PressAll(f.NumKeyboard1, "3");
    Tap(f.Uscita[1]);
    PressAll(f.NumKeyboard1, "12");
    Tap(f.Uscita[4]);
    PressAll(f.NumKeyboard1, "5");
    f.PageControl1->setCurrentIndex(1);
    Tap(f.Pconf[0]);
    PressAll(f.NumKeyboard2, "5000");
    Tap(f.Nconf[0]);
    PressAll(f.NumKeyboard2, "24");
    f.Peso[0]->setCurrentIndex(f.Peso[0]->findText("Peso"));
    f.Peso[1]->setCurrentIndex(f.Peso[1]->findText("Numero"));
  });
  c.commands.Nuovo1Click();
  EXPECT_EQ(c.modal.Pending(), 0u);
  ASSERT_EQ(c.captions, std::vector<QString>{"Modifica programma N. 1"});
  // "&Nuovo" leaves the editor with the caption of the program it made.
  EXPECT_EQ(c.form.windowTitle(), "Modifica programma N. 1");
  EXPECT_TRUE(c.dialogs.Entries().empty());

  // Name 15, class names 12 x 6, limits 13 x 3 right-aligned.
  const std::string weights =
      "PESCHE         "
      "AA    " "B+    " "      " "      " "      " "      " "      " "      " "      " "      " "      " "      "
      "080" "120" "160" "000" "   " "   " "   " "   " "   " "   " "   " "   " "   ";
  // Exits 48 x 2, package weights 12 x 6, pieces 12 x 6, modes 12 x 1.
  const std::string exits =
      "03120000" "05000000" "00000000" "00000000" "00000000" "00000000"
      "00000000" "00000000" "00000000" "00000000" "00000000" "00000000"
      "005000" "000000" "000000" "000000" "000000" "000000"
      "000000" "000000" "000000" "000000" "000000" "000000"
      "000024" "000000" "000000" "000000" "000000" "000000"
      "000000" "000000" "000000" "000000" "000000" "000000"
      "PNAAAAAAAAAA";
  ASSERT_EQ(weights.size(), 126u);
  ASSERT_EQ(exits.size(), 252u);
  EXPECT_EQ(c.Weights(), weights);
  EXPECT_EQ(c.Exits(), exits);
}

TEST(ProgramCommands, NewProgramIsWrittenLastAndAnnullaWritesNothing) {
  Commands c;
  c.Add(Sample("MELE"));
  c.Add(Sample("PERE"));
  const std::string before = c.Weights() + c.Exits();
  c.Edit([](TNewProgram& f) { EXPECT_EQ(f.NomeProgramma->text(), ""); }, false);
  c.commands.Nuovo1Click();
  EXPECT_EQ(c.Weights() + c.Exits(), before);

  c.form.LoadProgram(Sample("RESTO"));  // the form is emptied for a new program
  c.Edit([](TNewProgram& f) {
    EXPECT_EQ(f.NomeCal[0]->text(), "");
    EXPECT_EQ(f.Peso[0]->currentText(), "Alternato");
    f.NomeProgramma->setText("KIWI");
  });
  c.commands.Nuovo1Click();
  EXPECT_EQ(c.captions.back(), "Modifica programma N. 3");
  std::string error;
  ASSERT_TRUE(c.store.LoadProgramList(error));
  EXPECT_EQ(c.store.Names(), (std::vector<std::string>{"MELE           ", "PERE           ", "KIWI           "}));
  EXPECT_EQ(c.Weights().substr(0, 252), before.substr(0, 252));
}

TEST(ProgramCommands, ModificaRewritesTheProgramInItsPlace) {
  struct Case {
    int current;
    bool save;
    int changedCalls;
  };
  const Case cases[] = {
      {2, true, 1},   // the program in the machine: the main window is told
      {1, true, 0},
      {2, false, 0},  // "Annulla" in the editor
  };
  for (const auto& k : cases) {
    Commands c;
    c.Add(Sample("MELE"));
    c.Add(Sample("PERE"));
    c.Add(Sample("KIWI"));
    c.current = k.current;
    const std::string before = c.Weights() + c.Exits();
    c.picker.SetCaption("Caricamento");
    c.form.setWindowTitle("Nuovo programma");
    c.Choose(1);
    c.Edit(
        [](TNewProgram& f) {
          EXPECT_EQ(f.NomeProgramma->text(), "PERE");  // without the blanks that pad it in the file
          f.NomeProgramma->setText("PERE WILLIAMS");
          Tap(f.PesoCalMax[0]);
          PressAll(f.NumKeyboard1, "110");
        },
        k.save);
    c.commands.Modifica1Click();
    EXPECT_EQ(c.captions, (std::vector<QString>{"Lista Programmi", "Modifica programma N. 2"}));
    EXPECT_EQ(c.picker.Caption(), "Caricamento");
    EXPECT_EQ(c.form.windowTitle(), "Nuovo programma");
    EXPECT_EQ(c.changed, k.changedCalls);
    if (!k.save) {
      EXPECT_EQ(c.Weights() + c.Exits(), before);
      continue;
    }
    std::string error;
    ASSERT_TRUE(c.store.LoadProgramList(error));
    EXPECT_EQ(c.store.Names()[1], "PERE WILLIAMS  ");
    EXPECT_EQ(c.store.Count(), 3);
    ASSERT_TRUE(c.store.ReadProgram(2, error));
    EXPECT_EQ(c.store.current.LimiteCal[1], "110");
    EXPECT_EQ(c.Weights().substr(0, 126), before.substr(0, 126));
    EXPECT_EQ(c.Weights().substr(252), before.substr(252, 126));
  }
}

TEST(ProgramCommands, CopyBecomesTheLastProgramAndLeavesTheSourceAlone) {
  Commands c;
  c.Add(Sample("MELE"));
  c.Add(Sample("PERE"));
  const std::string weights = c.Weights(), exits = c.Exits();
  c.picker.SetCaption("Lista Programmi");
  c.Choose(0);
  c.Edit([](TNewProgram& f) { EXPECT_EQ(f.NomeCal[11]->text(), "SCARTO"); });
  c.commands.Copia1Click();
  EXPECT_EQ(c.captions[0], " Copia Programma ");
  EXPECT_EQ(c.captions[1], "Nuovo programma");  // the editor's caption is not changed
  EXPECT_EQ(c.picker.Caption(), "Lista Programmi");
  EXPECT_EQ(c.Weights(), weights + weights.substr(0, 126));
  EXPECT_EQ(c.Exits(), exits + exits.substr(0, 252));

  // "Annulla" in the picker or in the editor copies nothing.
  c.Choose(-1);
  c.commands.Copia1Click();
  c.Choose(1);
  c.Edit(nullptr, false);
  c.commands.Copia1Click();
  EXPECT_EQ(c.Weights().size(), 3 * 126u);
  EXPECT_EQ(c.modal.Pending(), 0u);
}

TEST(ProgramCommands, DeleteRefusesTheCurrentProgramAndAnnullaChangesNothing) {
  Commands c;
  c.Add(Sample("MELE"));
  c.Add(Sample("PERE"));
  c.Add(Sample("KIWI"));
  c.current = 2;
  const std::string weights = c.Weights(), exits = c.Exits();

  c.Choose(-1);
  c.commands.Cancella1Click();
  EXPECT_EQ(c.captions.back(), " Cancella Programma ");
  EXPECT_EQ(c.picker.Caption(), "Lista Programmi");
  EXPECT_EQ(c.Weights(), weights);
  EXPECT_EQ(c.Exits(), exits);
  EXPECT_TRUE(c.dialogs.Entries().empty());

  c.Choose(1);
  c.commands.Cancella1Click();
  EXPECT_EQ(c.dialogs.Texts(ScriptedDialogs::Kind::Error),
            std::vector<std::string>{"Il programma è quello corrente; non è possibile cancellarlo!"});
  EXPECT_EQ(c.Weights(), weights);
  EXPECT_EQ(c.Exits(), exits);

  c.Choose(0);
  c.commands.Cancella1Click();
  EXPECT_EQ(c.Weights(), weights.substr(126));
  EXPECT_EQ(c.Exits(), exits.substr(252));
  EXPECT_EQ(c.dialogs.Texts(ScriptedDialogs::Kind::Confirmation),
            std::vector<std::string>{"Cancellare il programma 1 - MELE?"});
  EXPECT_EQ(c.dialogs.Entries().size(), 2u);
  EXPECT_EQ(c.modal.Shown(), 3);
}

TEST(ProgramCommands, StoreErrorsAreReported) {
  Commands c;
  c.store = cProgramStore(c.dir / "missing");
  c.commands.Nuovo1Click();
  c.commands.Cancella1Click();
  EXPECT_EQ(c.modal.Shown(), 0);
  EXPECT_EQ(c.dialogs.Texts(ScriptedDialogs::Kind::Error).size(), 2u);
}

TEST(ProgramCommands, DeleteAsksFirstNamingTheProgram) {
  struct Case {
    bool yes;
    std::string name, asked;
  };
  const Case cases[] = {
      {false, "PERE", "Cancellare il programma 2 - PERE?"},
      {true, "PERE", "Cancellare il programma 2 - PERE?"},
      {true, "", "Cancellare il programma 2 - (senza nome)?"},
  };
  for (const auto& k : cases) {
    Commands c;
    c.Add(Sample("MELE"));
    c.Add(Sample(k.name));
    c.Add(Sample("KIWI"));
    const std::string weights = c.Weights(), exits = c.Exits();
    c.dialogs.SetConfirmAnswer(k.yes);
    c.Choose(1);
    c.commands.Cancella1Click();
    EXPECT_EQ(c.dialogs.Texts(ScriptedDialogs::Kind::Confirmation), std::vector<std::string>{k.asked});
    EXPECT_EQ(c.dialogs.Entries().size(), 1u);
    if (k.yes) {
      EXPECT_EQ(c.Weights(), weights.substr(0, 126) + weights.substr(252));
      EXPECT_EQ(c.Exits(), exits.substr(0, 252) + exits.substr(504));
    } else {
      EXPECT_EQ(c.Weights(), weights);
      EXPECT_EQ(c.Exits(), exits);
    }
  }
}

TEST(ProgramCommands, DamagedProgramFilesAreToldOnceAndKeptAsideWhenSaved) {
  Commands c;
  c.Add(Sample("MELE"));
  c.Add(Sample("PERE"));
  const std::string exits = c.Exits();
  c.dir.Write("prgusc.dat", exits.substr(0, exits.size() - 1));  // one byte short

  // Opening the program list tells it, and writes nothing.
  c.Choose(-1);
  c.commands.Modifica1Click();
  ASSERT_EQ(c.dialogs.Texts(ScriptedDialogs::Kind::Error).size(), 1u);
  EXPECT_NE(c.dialogs.Entries()[0].text.find("prgusc.dat"), std::string::npos);
  EXPECT_EQ(c.Exits(), exits.substr(0, exits.size() - 1));
  // The next command does not tell it again; saving puts the files in order.
  c.dialogs.Clear();
  c.Choose(1);
  c.Edit([](TNewProgram& f) { EXPECT_EQ(f.NomeProgramma->text(), "PERE"); });
  c.commands.Modifica1Click();
  EXPECT_TRUE(c.dialogs.Texts(ScriptedDialogs::Kind::Error).empty());
  const auto told = c.dialogs.Texts(ScriptedDialogs::Kind::Information);
  ASSERT_EQ(told.size(), 1u);
  std::string kept;
  for (const auto& entry : std::filesystem::directory_iterator(c.dir.path))
    if (entry.path().filename().string().rfind("prgusc-", 0) == 0) kept = entry.path().filename().string();
  ASSERT_FALSE(kept.empty());
  EXPECT_NE(told[0].find(kept), std::string::npos) << told[0];
  EXPECT_EQ(c.dir.Read(kept), exits.substr(0, exits.size() - 1));
  EXPECT_EQ(c.Exits().size(), 2 * 252u);
}

TEST(ProgramCommands, EachProgramMadeChangedOrDeletedIsOneEventLogRecordWithItsFields) {
  struct Case {
    std::string command;  // "nuovo", "modifica", "copia", "cancella"
    int row;              // picked in the list
    bool save;            // "Salva" in the editor (or "Sì" to the question)
    std::function<void(TNewProgram&)> fill;
    std::vector<std::string> logged;
  };
  const auto newName = [](TNewProgram& f) {
    f.NomeProgramma->setText("KIWI");
    f.NomeCal[0]->setText("GROSSI");
  };
  const auto newLimit = [](TNewProgram& f) {
    f.NomeProgramma->setText("PERE WILLIAMS");
    Tap(f.PesoCalMax[0]);
    PressAll(f.NumKeyboard1, "110");
    f.Peso[2]->setCurrentIndex(f.Peso[2]->findText("Numero"));
  };
  const Case cases[] = {
      {"nuovo", 0, true, newName,
       {"Programma 3 KIWI nuovo (pannello): Nome  -> KIWI; Calibro 1  -> GROSSI\r\n"}},
      {"nuovo", 0, false, newName, {}},
      {"modifica", 1, true, newLimit,
       {"Programma 2 PERE WILLIAMS (pannello): Nome PERE -> PERE WILLIAMS; Modo 3 Alternato -> Numero; "
        "Limite 2 120 -> 110\r\n"}},
      {"modifica", 1, true, nullptr, {}},  // saved as it was: nothing changed
      {"modifica", 1, false, newLimit, {}},
      {"cancella", 0, true, nullptr, {"Programma 1 MELE cancellato (pannello)\r\n"}},
      {"cancella", 0, false, nullptr, {}},
  };
  for (const auto& k : cases) {
    Commands c;
    std::vector<std::string> logged;
    c.commands.WriteLog = [&logged](const std::string& message) { logged.push_back(message); };
    c.Add(Sample("MELE"));
    c.Add(Sample("PERE"));
    if (k.command == "nuovo") {
      c.Edit(k.fill, k.save);
      c.commands.Nuovo1Click();
    } else if (k.command == "modifica") {
      c.Choose(k.row);
      c.Edit(k.fill, k.save);
      c.commands.Modifica1Click();
    } else {
      c.dialogs.SetConfirmAnswer(k.save);
      c.Choose(k.row);
      c.commands.Cancella1Click();
    }
    EXPECT_EQ(c.modal.Pending(), 0u);
    EXPECT_EQ(logged, k.logged) << k.command << " " << k.save;
  }
}

TEST(ProgramCommands, ACopyIsToldAsANewProgramWithEveryFieldItHolds) {
  Commands c;
  std::vector<std::string> logged;
  c.commands.WriteLog = [&logged](const std::string& message) { logged.push_back(message); };
  c.Add(Sample("MELE"));
  c.Choose(0);
  c.Edit(nullptr);
  c.commands.Copia1Click();
  ASSERT_GE(logged.size(), 2u);  // 12 classes of fields do not fit one record
  EXPECT_EQ(logged[0].rfind("Programma 2 MELE nuovo (pannello): Nome  -> MELE; Calibro 1  -> EXTRA; ", 0), 0u)
      << logged[0];
  std::string all;
  for (const std::string& line : logged) {
    EXPECT_LE(line.size(), cEventLog::kMaxRecord - 22);
    all += line;
  }
  EXPECT_NE(all.find("Limite 13  -> 340"), std::string::npos) << all;
  EXPECT_NE(all.find("Uscite 12  -> 12 13 14 15; Peso confez. 12  -> 5011; Numero confezione 12  -> 21"),
            std::string::npos)
      << all;
}

TEST(ProgramEditor, KilogramWeightsGetTheDecimalKeyOfTheKeypad) {
  // At a scale factor of 10 weights are typed in kilograms: the keypad
  // shows its decimal key on a weight field, takes one mark, and the weight
  // is stored in the unit's counts. Without a factor there is no such key.
  Editor e(10);
  Tap(e.form.PesoCalMin[0]);
  EXPECT_TRUE(e.form.NumKeyboard1->TipoDecimale());
  e.form.PesoCalMin[0]->clear();
  PressAll(e.form.NumKeyboard1, "1.5.");  // the second mark is refused
  EXPECT_EQ(e.form.PesoCalMin[0]->text(), "1.5");
  Tap(e.form.Uscita[0]);
  EXPECT_FALSE(e.form.NumKeyboard1->TipoDecimale());

  Editor grams(0);
  Tap(grams.form.PesoCalMin[0]);
  EXPECT_FALSE(grams.form.NumKeyboard1->TipoDecimale());
}
