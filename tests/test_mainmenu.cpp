// The main window's widgets: command map (main menu, tool bar, drop-down
// menus), the exits display TFrame1, the product information window and the
// help window. Runs on Qt's offscreen platform with one 1024 x 768 screen,
// the size of the touch screen beside the machine.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <string>

#include "support/LayoutRequests.h"
#include "HelpWindow.h"
#include "MainMenu.h"
#include "StateBand.h"
#include "pv6ab.h"
#include "pv6mf.h"
#include "support/PrivateRuntimeDir.h"

namespace {

// Runs five passes of the event loop so that events posted by earlier steps are handled before a
// test reads geometry, visibility or signals: show and resize events, layout requests and queued
// calls. One pass can post events that only a later pass handles.
void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// A window dressed as the supervisor's: teal, bold 16-pixel font, four
// status-bar panels, maximised on the 1024 x 768 screen.
struct Host {
  // The window owns everything built on it through Qt parenting: the status-bar panels, the frame
  // (through setCentralWidget) and whatever Build attaches. Destroying the unique_ptr at the end
  // of each test tears down the whole tree.
  std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
  // Host only borrows this pointer: nothing in Host deletes it.
  TMainMenu* menu = nullptr;
  TFrame1* frame = nullptr;

  // Menu-only tests pass false, and then frame stays nullptr. Font and palette are set before
  // Build, so widgets created afterwards see the window's bold 16-pixel font and teal background
  // from the start.
  explicit Host(bool withFrame = true) {
    QFont f("DejaVu Sans");
    f.setPixelSize(16);
    f.setBold(true);
    window->setFont(f);
    QPalette pal = window->palette();
    // Teal, QColor(0, 128, 128). The Frame1 tests expect the frame to carry this same colour on
    // its own, even without a host window.
    pal.setColor(QPalette::Window, QColor(0, 128, 128));
    window->setPalette(pal);
    menu = TMainMenu::Build(window.get());
    // Three panels of fixed width (210, 80 and 270 pixels). A width of 0 marks the last panel,
    // which is added with stretch factor 1 and takes whatever width the status bar has left.
    for (int w : {210, 80, 270, 0}) {
      auto* panel = new QLabel("0 - Centralina off", window->statusBar());
      panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      if (w > 0) {
        panel->setFixedWidth(w);
        window->statusBar()->addWidget(panel);
      } else {
        window->statusBar()->addWidget(panel, 1);
      }
    }
    if (withFrame) {
      frame = new TFrame1(window.get());
      window->setCentralWidget(frame);
    }
    // On the offscreen platform set up in main, maximising gives the window the 1024 x 768 screen.
    // Settle lets the resulting resize and layout arrive before the constructor returns.
    window->showMaximized();
    Settle();
  }
};

// Removes every '&' mnemonic marker, so "Co&pia" becomes "Copia". That is the text actually drawn
// and the text the help pages contain.
QString Strip(QString caption) { return caption.remove('&'); }

// One expected menu entry. A nullptr name marks a separator, and then only isSeparator is checked.
struct Entry {
  const char* name;
  const char* caption;
  const char* handler;  // "" for an entry without a handler
};

// The main menu, menu by menu, as the operator sees it.
const std::vector<std::pair<const char*, std::vector<Entry>>> kMainMenu = {
    {"MainProgrammi",
     {{"Modifica1", "&Modifica", "Modifica1Click"},
      {"Nuovo1", "&Nuovo", "Nuovo1Click"},
      {"Copia1", "Co&pia", "Copia1Click"},
      {"Cancella1", "&Cancella", "Cancella1Click"},
      {"Stampa1", "&Stampa", "Stampa1Click"}}},
    {"MainBolle",
     {{"Modifica2", "&Modifica", "Modifica2Click"},
      {"Nuova1", "&Nuova", "Nuova1Click"},
      {"Cancella2", "&Cancella", "Cancella2Click"},
      {"Stampa2", "&Stampa", "Stampa2Click"},
      {"EsportaCSV1", "&Esporta CSV", "EsportaCSV1Click"},
      {"Riepilogo1", "&Riepilogo", "Riepilogo1Click"},
      {"ElencoBolle1", "E&lenco", "ElencoBolle1Click"},
      {"OpzioniArchivio1", "&Opzioni Archivio", ""},
      {"SalvaarchiviosuFD1", "Salva su &USB", "SalvaarchiviosuFD1Click"},
      {"AzzeramentoBolle1", "&Azzeramento Bolle", "AzzeramentoBolle1Click"}}},
    {"MainLavorazione",
     {{"Programma1", "Programma", "Programma1Click"},
      {"ModificaPU1", "&Modifica P/U", "ModificaPU1Click"},
      {"Riprende1", "&Riprende Bolla", "Riprende1Click"},
      {"Start1", "&Azzeramento", "Start1Click"},
      {"Dati1", "&Dati", "Dati1Click"},
      {"Totali1", "&Totali", "Totali1Click"},
      {"Stampa3", "&Stampa", "Stampa3Click"},
      {"Partita1", "&Fine Lavorazione", "Partita1Click"},
      {"Costi1", "C&osti", "Costi1Click"},
      {"Controllo1", "&Controllo", "Controllo1Click"}}},
    {"MainAssistenza",
     {{"Calibrazione1", "&Calibrazione", "Calibrazione1Click"},
      {"Memorizzato1", "&Memorizzato", "Memorizzato1Click"},
      {"TestMagneti1", "&Test Magneti", "TestMagneti1Click"},
      {"Encoder1", "&Encoder", "Encoder1Click"},
      {"ControlloTazze1", "Co&ntrollo Tazze", "ControlloTazze1Click"},
      {"Oscilloscopio1", "&Oscilloscopio", "Oscilloscopio1Click"},
      {"ControlloCELLE1", "Controllo CE&LLE", "ControlloCELLE1Click"},
      {"ResetCentralina1", "&Reset Centralina", "ResetCentralina1Click"},
      {"TabellaTara1", "Ta&bella Tara", "TabellaTara1Click"},
      {"ControlloRemoto1", "Co&ntrollo Remoto", ""}}},
    {"MainControlloRemoto",
     {{"ctrl_rem_menu1", "&Settaggi", "ctrl_rem_menu1Click"},
      {"ctrl_rem_menu2", "&Connesione", "ctrl_rem_menu2Click"},
      {"ctrl_rem_menu3", "&Disconnetti", "ctrl_rem_menu3Click"}}},
    {"MainInstallazione",
     {{"Impostazione1", "&Calibratrice", "Impostazione1Click"},
      {"Programma2", "&Programma", "Programma2Click"},
      {"Azienda1", "&Azienda", "Azienda1Click"},
      {"Costi2", "C&osti", "Costi2Click"},
      {"SalvasuFloppy1", "&Salva su USB", "SalvasuFloppy1Click"},
      {"RipristinadaFloppy1", "&Ripristina da USB", "RipristinadaFloppy1Click"}}},
    {"MainAiuto",
     {{"Aiuto1", "&Aiuto", "Aiuto1Click"}, {"Informazioni1", "&Informazioni", "Informazioni1Click"}}},
    {"MainFine", {{"fine2", "&Fine", "FineClick"}}},
};

// The tool bar's drop-downs; nullptr name marks a separator.
const std::vector<std::pair<const char*, std::vector<Entry>>> kDropDowns = {
    {"ProgrammiMenu1",
     {{"Modifica", "&Modifica", "Modifica1Click"},
      {"Nuovo2", "&Nuovo", "Nuovo1Click"},
      {"Copia2", "Copia", "Copia1Click"},
      {"Cancella3", "Cancella", "Cancella1Click"},
      {"Stampa4", "Stampa", "Stampa1Click"}}},
    {"BolleMenu1",
     {{"Modifica3", "&Modifica", "Modifica2Click"},
      {"Nuova2", "&Nuova", "Nuova1Click"},
      {"Cancella4", "&Cancella", "Cancella2Click"},
      {"Stampa5", "&Stampa", "Stampa2Click"},
      {"EsportaCSV2", "&Esporta CSV", "EsportaCSV1Click"},
      {"Riepilogo2", "&Riepilogo", "Riepilogo1Click"},
      {"ElencoBolle2", "E&lenco", "ElencoBolle1Click"},
      {nullptr, "-", ""},
      {"SalvasuFloppy2", "Salva su &USB", "SalvaarchiviosuFD1Click"},
      {"AzZeramentoBolle2", "Az&zeramento Bolle", "AzzeramentoBolle1Click"}}},
    {"LavorazioneMenu1",
     {{"programma3", "&Programma", "Programma1Click"},
      {"ModificaPU2", "&Modifica P/U", "ModificaPU1Click"},
      {"Riprende2", "&Riprende", "Riprende1Click"},
      {"Azzeramento1", "&Azzeramento", "Start1Click"},
      {"dati2", "&Dati", "Dati1Click"},
      {"Totali2", "&Totali", "Totali1Click"},
      {"Stampa6", "&Stampa", "Stampa3Click"},
      {"FineLavorazione1", "&Fine Lavorazione", "Partita1Click"},
      {"Costi3", "&Costi", "Costi1Click"},
      {"Controllo2", "Contro&llo", "Controllo1Click"}}},
    {"ServizioMenu1",
     {{"Assistenza2", "&Assistenza", ""},
      {nullptr, "-", ""},
      {"Installazione2", "&Installazione", ""},
      {"GiornaleEventi2", "&Giornale eventi", "GiornaleEventi1Click"}}},
    {"AiutoMenu1",
     {{"Aiuto2", "&Aiuto", "Aiuto1Click"},
      {nullptr, "-", ""},
      {"Informazioni2", "&Informazioni", "Informazioni1Click"}}},
    {"AssistenzaMenu1",
     {{"Calibrazione2", "&Calibrazione", "Calibrazione1Click"},
      {"Memorizzato2", "&Memorizzato", "Memorizzato1Click"},
      {"TestMagneti2", "&Test Magneti", "TestMagneti1Click"},
      {"Encoder2", "&Encoder", "Encoder1Click"},
      {"ControlloTazze2", "C&ontrollo Tazze", "ControlloTazze1Click"},
      {"Oscilloscopio2", "&Oscilloscopio", "Oscilloscopio1Click"},
      {"ControlloCELLE2", "Controllo Celle", "ControlloCELLE1Click"},
      {"ResetCentralina2", "&Reset Centralina", "ResetCentralina1Click"},
      {"TabellaTara2", "Ta&bella Tara", "TabellaTara1Click"}}},
    {"InstallazioneMenu1",
     {{"Calibratrice1", "&Calibratrice", "Impostazione1Click"},
      {"Programma4", "&Programma", "Programma2Click"},
      {"Azienda2", "&Azienda", "Azienda1Click"},
      {"Costi4", "C&osti", "Costi2Click"},
      {"SalvasuFLoppy3", "&Salva su USB", "SalvasuFloppy1Click"},
      {"RipristinadaFloppy2", "&Ripristina da USB", "RipristinadaFloppy1Click"}}},
};

// Checks one menu against its table: the action count must match, separators included, so an extra
// or missing entry fails at once. Each entry's object name, raw caption (with '&'), handler
// property and name lookup must then agree with the table. An ASSERT here returns only from this
// helper, so the caller's loop still goes on to the next menu.
void ExpectMenu(TMainMenu* map, const char* menuName, const std::vector<Entry>& entries) {
  // Labels every failure with the menu being checked, because the same entry names repeat across
  // menus.
  SCOPED_TRACE(menuName);
  QMenu* menu = map->Menu(menuName);
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> actions = menu->actions();
  // QList sizes are qsizetype while the vector's is size_t, so the cast keeps the comparison
  // between the same type.
  ASSERT_EQ(actions.size(), static_cast<qsizetype>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    QAction* a = actions[static_cast<qsizetype>(i)];
    // A separator has no name, caption or handler worth checking; skipping it also keeps the name
    // lookup below from running on nullptr.
    if (!e.name) {
      EXPECT_TRUE(a->isSeparator()) << "entry " << i;
      continue;
    }
    SCOPED_TRACE(e.name);
    EXPECT_EQ(a->objectName(), e.name);
    EXPECT_EQ(a->text(), e.caption);
    // An entry that has no handler expects "". The property read gives an empty string both when
    // the property is unset and when it holds an empty string, so either form passes.
    EXPECT_EQ(a->property(TMainMenu::kHandlerProperty).toString(), e.handler);
    // Action(name) must return the very QAction held in the menu, not a copy or a twin from
    // another menu.
    EXPECT_EQ(map->Action(e.name), a);
  }
}

}  // namespace

// The menu bar's top level holds exactly six entries. There is no "Servizio" table in kMainMenu:
// its two sub-menu entries are checked here through menu() instead.
TEST(MainMenu, MenuBarHoldsTheSixMenusInOrder) {
  Host host(false);
  const QList<QAction*> top = host.menu->MenuBar()->actions();
  ASSERT_EQ(top.size(), 6);
  const char* names[] = {"Programmi1", "Bolle1", "Lavorazione", "Servizio1", "Aiuto1Menu", "Fine1"};
  const char* captions[] = {"&Programmi", "&Bolle", "&Lavorazione", "&Servizio", "&Aiuto", "&Fine"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(top[i]->objectName(), names[i]);
    EXPECT_EQ(top[i]->text(), captions[i]);
    EXPECT_EQ(host.menu->Action(names[i]), top[i]);
  }
  // The bar is not native, so it is drawn inside the window on every platform rather than handed
  // to a system menu bar.
  EXPECT_EQ(host.window->menuBar()->objectName(), "MainMenu1");
  EXPECT_FALSE(host.window->menuBar()->isNativeMenuBar());
  // Servizio holds the two sub-menus and the journal.
  const QList<QAction*> servizio = host.menu->Menu("MainServizio")->actions();
  // Exactly three entries: Assistenza1 and Installazione1 open the MainAssistenza and
  // MainInstallazione menus, and GiornaleEventi1 is a plain command.
  ASSERT_EQ(servizio.size(), 3);
  EXPECT_EQ(servizio[0]->objectName(), "Assistenza1");
  EXPECT_EQ(servizio[0]->text(), "&Assistenza");
  EXPECT_EQ(servizio[0]->menu(), host.menu->Menu("MainAssistenza"));
  EXPECT_EQ(servizio[1]->objectName(), "Installazione1");
  EXPECT_EQ(servizio[1]->text(), "&Installazione");
  EXPECT_EQ(servizio[1]->menu(), host.menu->Menu("MainInstallazione"));
  EXPECT_EQ(servizio[2]->objectName(), "GiornaleEventi1");
  EXPECT_EQ(servizio[2]->text(), "&Giornale eventi");
}

// Walks every menu of kMainMenu through ExpectMenu.
TEST(MainMenu, EveryMainMenuEntryHasItsCaptionNameAndHandler) {
  Host host(false);
  for (const auto& [menu, entries] : kMainMenu) ExpectMenu(host.menu, menu, entries);
}

// The same check for the tool bar's drop-downs, where separators take part in the count.
TEST(MainMenu, EveryDropDownEntryHasItsCaptionNameAndHandler) {
  Host host(false);
  for (const auto& [menu, entries] : kDropDowns) ExpectMenu(host.menu, menu, entries);
}

// Only two entries are disabled. Both have an empty handler in kMainMenu, but an empty handler
// alone does not disable an entry: Assistenza2 and Installazione2 also have none, yet they open
// sub-menus and must stay enabled.
TEST(MainMenu, OnlyArchiveOptionsAndRemoteControlAreDisabled) {
  Host host(false);
  ASSERT_NE(host.menu->Action("OpzioniArchivio1"), nullptr);
  ASSERT_NE(host.menu->Action("ControlloRemoto1"), nullptr);
  EXPECT_FALSE(host.menu->Action("OpzioniArchivio1")->isEnabled());
  EXPECT_FALSE(host.menu->Action("ControlloRemoto1")->isEnabled());
  EXPECT_TRUE(host.menu->Action("OpzioniArchivio1")
                  ->property(TMainMenu::kHandlerProperty)
                  .toString()
                  .isEmpty());
  // Every other named action, menu-bar entries and drop-down twins alike, must be enabled when the
  // window is first built.
  for (const QString& name : host.menu->ActionNames()) {
    if (name == "OpzioniArchivio1" || name == "ControlloRemoto1") continue;
    EXPECT_TRUE(host.menu->Action(name)->isEnabled()) << name.toStdString();
  }
}

// A duplicate object name would make the set smaller than the list, so equal sizes prove every
// name is unique.
TEST(MainMenu, ObjectNamesAreUniqueAndHandlersComplete) {
  Host host(false);
  const QStringList names = host.menu->ActionNames();
  EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
  const QStringList expected = {
      "Modifica1Click", "Nuovo1Click", "Copia1Click", "Cancella1Click", "Stampa1Click",
      "Modifica2Click", "Nuova1Click", "Cancella2Click", "Stampa2Click", "EsportaCSV1Click", "Riepilogo1Click", "ElencoBolle1Click",
      "SalvaarchiviosuFD1Click", "AzzeramentoBolle1Click", "Programma1Click",
      "ModificaPU1Click", "Riprende1Click", "Start1Click", "Dati1Click", "Totali1Click",
      "Stampa3Click", "Partita1Click", "Costi1Click", "Controllo1Click", "Calibrazione1Click",
      "Memorizzato1Click", "TestMagneti1Click", "Encoder1Click", "ControlloTazze1Click",
      "Oscilloscopio1Click", "ControlloCELLE1Click", "ResetCentralina1Click",
      "TabellaTara1Click", "ctrl_rem_menu1Click", "ctrl_rem_menu2Click", "ctrl_rem_menu3Click",
      "Impostazione1Click", "Programma2Click", "Azienda1Click", "Costi2Click",
      "SalvasuFloppy1Click", "RipristinadaFloppy1Click", "Aiuto1Click", "Informazioni1Click",
      "FineClick", "GiornaleEventi1Click"};
  // The two lists are compared after sorting, so order does not matter, but each of the 46
  // expected handlers must appear exactly once and no other may appear.
  QStringList handlers = host.menu->Handlers();
  QStringList sortedExpected = expected;
  handlers.sort();
  sortedExpected.sort();
  EXPECT_EQ(handlers, sortedExpected);
  // The main-menu entry comes first; the remote-control items are the only
  // ones without a tool-bar twin, and "Fine" has the button's action too.
  for (const QString& h : expected) {
    const QList<QAction*> actions = host.menu->ActionsFor(h);
    // Two actions share each handler: the main-menu entry and its drop-down twin, for example
    // Modifica1 and Modifica for Modifica1Click. GiornaleEventi1Click pairs GiornaleEventi1 with
    // GiornaleEventi2, and FineClick pairs fine2 with the Fine button's action. The three ctrl_rem
    // handlers live only in MainControlloRemoto, so they have one action each.
    const int twins = h.startsWith("ctrl_rem") ? 1 : 2;
    EXPECT_EQ(actions.size(), twins) << h.toStdString();
  }
  // The order is fixed: the main-menu action comes first and the drop-down twin second.
  const QList<QAction*> del = host.menu->ActionsFor("Cancella2Click");
  ASSERT_EQ(del.size(), 2);
  EXPECT_EQ(del[0]->objectName(), "Cancella2");
  EXPECT_EQ(del[1]->objectName(), "Cancella4");
  const QList<QAction*> reset = host.menu->ActionsFor("ResetCentralina1Click");
  ASSERT_EQ(reset.size(), 2);
  EXPECT_EQ(reset[0]->objectName(), "ResetCentralina1");
  EXPECT_EQ(reset[1]->objectName(), "ResetCentralina2");
  // An unknown handler gives an empty list and an unknown name gives nullptr; neither lookup fails
  // in any other way.
  EXPECT_TRUE(host.menu->ActionsFor("NoSuchHandler").isEmpty());
  EXPECT_EQ(host.menu->Action("NoSuchItem"), nullptr);
}

// Triggered reports the handler name, not the object name. Cancella4 therefore reports
// "Cancella2Click", the handler it shares with Cancella2.
TEST(MainMenu, TriggeringAnEntryReportsItsHandler) {
  Host host(false);
  QStringList seen;
  QObject::connect(host.menu, &TMainMenu::Triggered, [&seen](const QString& h) { seen << h; });
  host.menu->Action("Cancella4")->trigger();
  host.menu->Action("Partita1")->trigger();
  // The Fine button has no menu; clicking it runs its default action, which carries FineClick.
  host.menu->Button("ToolFine")->click();
  // Assistenza2 has an empty handler, so it adds nothing to seen.
  host.menu->Action("Assistenza2")->trigger();  // opens a menu, runs no command
  // Lets any queued delivery of Triggered arrive before the list is compared.
  Settle();
  EXPECT_EQ(seen, (QStringList{"Cancella2Click", "Partita1Click", "FineClick"}));
  // Triggering Assistenza2 pops up AssistenzaMenu1. Hiding it here keeps a visible popup from
  // lasting until the window is torn down.
  host.menu->Menu("AssistenzaMenu1")->hide();
}

// A touch screen shows no hints: each tool button carries a short Italian
// caption under its picture, in letters readable from the line, drawn
// whole; the six buttons sit left to right in the grey bar, 8 pixels apart,
// each at least a finger wide and high.
TEST(MainMenu, ToolBarButtonsCarryACaptionUnderTheirPicture) {
  // The tool bar is checked without a frame, so only the menu map's widgets are in the window.
  Host host(false);
  QToolBar* bar = host.menu->ToolBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->objectName(), "ToolBar1");
  EXPECT_FALSE(bar->isMovable());
  // A grey has equal red, green and blue components; the exact shade is left open.
  const QColor grey = bar->palette().color(QPalette::Window);
  EXPECT_EQ(grey.red(), grey.green());
  EXPECT_EQ(grey.green(), grey.blue());
  // The expected look of one tool button. The hint is the tool tip, which is still set even though
  // a touch screen never shows it.
  struct Button {
    const char* name;
    const char* caption;
    const char* hint;
    const char* menu;  // nullptr: the button runs its command itself
  };
  const Button buttons[] = {
      {"ToolProgrammi", "Programmi", "Menu Programmi", "ProgrammiMenu1"},
      {"ToolBolle", "Bolle", "Menu Bolle", "BolleMenu1"},
      {"ToolLavorazione", "Lavorazione", "Menu Lavorazione", "LavorazioneMenu1"},
      {"ToolServizio", "Servizio", "Menu Servizio", "ServizioMenu1"},
      {"ToolAiuto", "Aiuto", "Menu Aiuto", "AiutoMenu1"},
      {"ToolFine", "Fine", "Fine", nullptr},
  };
  // -1 means that no earlier button has been measured yet, so the first button skips the gap and
  // height comparisons.
  int previousRight = -1;
  int height = -1;
  QList<QImage> pictures;
  for (const Button& c : buttons) {
    SCOPED_TRACE(c.name);
    QToolButton* b = host.menu->Button(c.name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(b->text(), c.caption);
    EXPECT_EQ(b->iconSize(), QSize(32, 32));
    EXPECT_EQ(b->toolTip(), c.hint);
    EXPECT_TRUE(b->isVisible());
    EXPECT_GE(b->font().pixelSize(), 14);
    EXPECT_TRUE(b->font().bold());
    EXPECT_GE(b->width(), 48);
    EXPECT_GE(b->height(), 48);
    if (height >= 0) {
      EXPECT_EQ(b->height(), height);  // one row, one height
    }
    height = b->height();
    // Inside the bar, left to right, 8 pixels apart.
    const QRect r(b->mapTo(bar, QPoint(0, 0)), b->size());
    EXPECT_TRUE(bar->rect().contains(r));
    if (previousRight >= 0) {
      // QRect::right() is left + width - 1, so the gap is left - previousRight - 1. For example, a
      // previous button ending at x = 55 and the next starting at x = 64 leaves 64 - 55 - 1 = 8
      // free pixels.
      EXPECT_EQ(r.left() - previousRight - 1, 8);
    }
    previousRight = r.right();
    const QImage picture = b->icon().pixmap(32, 32).toImage();
    EXPECT_FALSE(picture.isNull());
    // QImage comparison looks at pixel content, so each picture must differ from all earlier ones,
    // not merely be a distinct object.
    for (const QImage& other : pictures) EXPECT_NE(picture, other);
    pictures << picture;
    // The caption is drawn whole under the picture: the dark ink below
    // the picture is as wide as the caption and clear of the edges.
    const QImage image = b->grab().toImage();
    const QFontMetrics fm(b->font());
    int left = image.width(), right = -1;
    // Scans the bottom band of the button, one text line plus two pixels high, ending one row
    // above the bottom edge. Pixels darker than gray 80 count as ink. The outer column on each
    // side is skipped so the button's frame is not taken for text. For a 60-pixel button with a
    // 19-pixel line, rows 39 to 58 are scanned.
    for (int y = image.height() - fm.height() - 2; y < image.height() - 1; ++y)
      for (int x = 1; x < image.width() - 1; ++x)
        if (qGray(image.pixel(x, y)) < 80) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    // No dark pixel at all means no caption was drawn under the picture.
    ASSERT_GE(right, 0);
    // The 5-pixel allowance covers glyph side bearings; a caption elided with an ellipsis loses
    // far more width than that.
    EXPECT_GE(right - left + 1, fm.horizontalAdvance(c.caption) - 5);
    // Ink that touches column 1 or the column before the last would mean the text runs into the
    // edge, that is, it is clipped.
    EXPECT_GT(left, 1);
    EXPECT_LT(right, image.width() - 2);
    if (c.menu) {
      EXPECT_EQ(b->menu(), host.menu->Menu(c.menu));
      // InstantPopup opens the drop-down on any press of the button, with no separate arrow to
      // hit.
      EXPECT_EQ(b->popupMode(), QToolButton::InstantPopup);
    } else {
      EXPECT_EQ(b->menu(), nullptr);
      ASSERT_NE(b->defaultAction(), nullptr);
      EXPECT_EQ(b->defaultAction()->property(TMainMenu::kHandlerProperty).toString(),
                "FineClick");
    }
  }
}

TEST(MainMenu, DropDownEntriesAreTwiceTheNormalHeight) {
  // Builds, for each touch drop-down, an ordinary QMenu with the same captions, and expects every
  // touch entry to be exactly twice as tall.
  Host host(false);
  for (const char* name : {"ProgrammiMenu1", "BolleMenu1", "LavorazioneMenu1", "ServizioMenu1",
                           "AiutoMenu1", "AssistenzaMenu1", "InstallazioneMenu1"}) {
    SCOPED_TRACE(name);
    QMenu* touch = host.menu->Menu(name);
    ASSERT_NE(touch, nullptr);
    // The same entries in an ordinary menu of the same window and font.
    QMenu plain(host.window.get());
    // A QMenu is a separate window, so it only takes the window's font and palette with window
    // propagation on. That makes the plain menu a fair yardstick.
    plain.setAttribute(Qt::WA_WindowPropagation, true);
    for (QAction* a : touch->actions()) {
      if (a->isSeparator())
        plain.addSeparator();
      else
        plain.addAction(a->text());
    }
    // Equal fonts rule out the height coming from a larger font: the doubling must come from the
    // entry height itself.
    EXPECT_EQ(touch->font(), plain.font());
    EXPECT_EQ(touch->font().pixelSize(), 16);
    const QList<QAction*> t = touch->actions();
    const QList<QAction*> p = plain.actions();
    for (qsizetype i = 0; i < t.size(); ++i) {
      const QRect big = touch->actionGeometry(t[i]);
      const QRect normal = plain.actionGeometry(p[i]);
      EXPECT_GT(normal.height(), 0);
      // For example, a plain entry 24 pixels high requires a touch entry of exactly 48.
      EXPECT_EQ(big.height(), 2 * normal.height()) << t[i]->text().toStdString();
    }
  }
  // The menu bar's drop-downs too: every entry at least 48 pixels, a finger.
  QMenu* mainMenu = host.menu->Menu("MainProgrammi");
  QMenu plain(host.window.get());
  plain.setAttribute(Qt::WA_WindowPropagation, true);
  // Only the first entry of MainProgrammi is compared, against a plain entry with the same caption
  // "&Modifica".
  QAction* first = plain.addAction("&Modifica");
  EXPECT_EQ(mainMenu->actionGeometry(mainMenu->actions().first()).height(),
            2 * plain.actionGeometry(first).height());
  // 48 pixels is the finger-sized minimum also used for tool buttons.
  EXPECT_GE(mainMenu->actionGeometry(mainMenu->actions().first()).height(), 48);
}

// Every caption of the tall entries is drawn whole: the ink of each entry
// is as wide as its caption (an elided caption is a dozen pixels shorter).
TEST(MainMenu, DropDownCaptionsAreDrawnWhole) {
  Host host(false);
  for (const char* name : {"ProgrammiMenu1", "BolleMenu1", "LavorazioneMenu1", "ServizioMenu1",
                           "AiutoMenu1", "AssistenzaMenu1", "InstallazioneMenu1"}) {
    SCOPED_TRACE(name);
    QMenu* menu = host.menu->Menu(name);
    // Popping the menu up at (10, 10) makes it lay out and paint; grabbing it without showing it
    // first could give sizes not yet final.
    menu->popup(QPoint(10, 10));
    Settle();
    const QImage image = menu->grab().toImage();
    // The image has already been captured, so the menu is hidden before measuring and does not
    // stay open over the next menu.
    menu->hide();
    const QFontMetrics fm(menu->font());
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      // Inside the entry, clear of the menu's frame.
      const QRect r = menu->actionGeometry(a).adjusted(4, 2, -4, -2);
      int left = image.width();
      int right = -1;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
          if (qGray(image.pixel(x, y)) < 110) {
            left = std::min(left, x);
            right = std::max(right, x);
          }
      ASSERT_GE(right, 0) << a->text().toStdString();
      // The width is measured on the stripped caption, since '&' is drawn as an underline and not
      // as a character.
      EXPECT_GE(right - left + 1, fm.horizontalAdvance(Strip(a->text())) - 5)
          << a->text().toStdString();
      // Ink touching the shrunken rectangle's edge would mean the caption runs to the border of
      // the entry.
      EXPECT_GT(left, r.left()) << a->text().toStdString();
      EXPECT_LT(right, r.right()) << a->text().toStdString();
    }
  }
}

TEST(MainMenu, ServiceSubMenusPopUpBelowTheServiceButton) {
  Host host(false);
  QToolButton* button = host.menu->Button("ToolServizio");
  QMenu* servizio = host.menu->Menu("ServizioMenu1");
  // The expected point is the button's global top-left corner, moved down by the button's height
  // plus 40 pixels.
  auto expected = [button] {
    const QPoint g = button->mapToGlobal(QPoint(0, 0));
    return QPoint(g.x(), g.y() + button->height() + 40);
  };
  // The pop-up point is computed when the Servizio drop-down is about to show, so the test emits
  // that signal directly instead of opening the menu.
  emit servizio->aboutToShow();
  EXPECT_EQ(host.menu->PopupPoint(), expected());
  EXPECT_GT(host.menu->PopupPoint().y(), button->mapToGlobal(QPoint(0, button->height())).y());

  // The point follows the button when the window is elsewhere.
  host.window->showNormal();
  host.window->setGeometry(100, 60, 800, 600);
  Settle();
  const QPoint before = host.menu->PopupPoint();
  emit servizio->aboutToShow();
  EXPECT_EQ(host.menu->PopupPoint(), expected());
  EXPECT_NE(host.menu->PopupPoint(), before);

  // Choosing Assistenza or Installazione pops its menu up at that point.
  QMenu* assistenza = host.menu->Menu("AssistenzaMenu1");
  QMenu* installazione = host.menu->Menu("InstallazioneMenu1");
  EXPECT_FALSE(assistenza->isVisible());
  // Assistenza2 has no handler; its effect is to pop AssistenzaMenu1 up at the stored point.
  host.menu->Action("Assistenza2")->trigger();
  Settle();
  EXPECT_TRUE(assistenza->isVisible());
  EXPECT_EQ(assistenza->pos(), host.menu->PopupPoint());
  assistenza->hide();
  host.menu->Action("Installazione2")->trigger();
  Settle();
  EXPECT_TRUE(installazione->isVisible());
  EXPECT_EQ(installazione->pos(), host.menu->PopupPoint());
  installazione->hide();
}

// SetUnitCommandsEnabled switches the Lavorazione menu entry and button, and the Assistenza
// entries of both the menu bar and the Servizio drop-down. Bolle, Installazione and the Servizio
// button are not affected, so Installazione stays reachable while the commands that need the unit
// are off.
TEST(MainMenu, UnitCommandsFollowTheControlUnit) {
  Host host(false);
  const QStringList unit = {"Lavorazione", "Assistenza1", "Assistenza2"};
  host.menu->SetUnitCommandsEnabled(false);
  for (const QString& n : unit) EXPECT_FALSE(host.menu->Action(n)->isEnabled()) << n.toStdString();
  EXPECT_FALSE(host.menu->Button("ToolLavorazione")->isEnabled());
  EXPECT_TRUE(host.menu->Action("Bolle1")->isEnabled());
  EXPECT_TRUE(host.menu->Action("Installazione1")->isEnabled());
  EXPECT_TRUE(host.menu->Action("Installazione2")->isEnabled());
  EXPECT_TRUE(host.menu->Button("ToolServizio")->isEnabled());
  host.menu->SetUnitCommandsEnabled(true);
  for (const QString& n : unit) EXPECT_TRUE(host.menu->Action(n)->isEnabled()) << n.toStdString();
  EXPECT_TRUE(host.menu->Button("ToolLavorazione")->isEnabled());

  // SetEnabled acts on the one named action only: Cancella4's twin Cancella2 keeps its state. It
  // returns false when no action has that name.
  EXPECT_TRUE(host.menu->SetEnabled("Cancella4", false));
  EXPECT_FALSE(host.menu->Action("Cancella4")->isEnabled());
  EXPECT_TRUE(host.menu->Action("Cancella2")->isEnabled());
  EXPECT_FALSE(host.menu->SetEnabled("NoSuchItem", false));
}

// ---------------------------------------------------------------------------

namespace {

// Collects the labels whose texts change: five per class for classes 1 to kClasses, then the
// twelve single fields. Logos and fixed captions are left out; they are checked separately.
QList<QLabel*> FrameFields(TFrame1* f) {
  QList<QLabel*> all;
  for (int k = 1; k <= TFrame1::kClasses; ++k)
    all << f->NomeCal(k) << f->PesoCal(k) << f->Uscite(k) << f->TotC(k) << f->TotP(k);
  all << f->Lavorato << f->Pesato << f->NonPesato << f->Totale << f->LavoratoP << f->PesatoP
      << f->NonPesatoP << f->numtazza << f->Label53 << f->Production << f->Costo << f->LavorPrec;
  return all;
}

// Where a field is in the frame (a field that changes with every status
// sits in a holder of its own).
QRect InFrame(TFrame1* f, QWidget* w) { return QRect(w->mapTo(f, QPoint(0, 0)), w->size()); }

// Fills the frame with the widest texts it is meant to take.
void FillWidest(TFrame1* f, const QString& name) {
  // Fills every field with the widest text it is meant to hold. Counters get eight digits and
  // shares get "100.00"; Label53 is shown so that it too takes part in the visibility, clipping
  // and overlap checks.
  for (int k = 1; k <= TFrame1::kClasses; ++k) {
    f->NomeCal(k)->setText(name);
    f->PesoCal(k)->setText("0080-0100");
    f->Uscite(k)->setText("28 29 30 30");
    f->TotC(k)->setText("12345678");
    f->TotP(k)->setText("100.00");
  }
  for (QLabel* l : {f->Lavorato, f->Pesato, f->NonPesato, f->Totale}) l->setText("88888888");
  for (QLabel* l : {f->LavoratoP, f->PesatoP, f->NonPesatoP}) l->setText("100.00");
  f->numtazza->setText("888");
  f->Production->setText("Produzione oraria = 8888 ql/h");
  f->Costo->setText(QString("Costo/Kg = L.888888 ( \u20ac88.888)"));
  f->LavorPrec->setText("Lavorazione precedente n: 8888");
  f->Label53->show();
  Settle();
}

}  // namespace

// Field(name) finds a label by its component name. Class accessors are indexed from 1 to kClasses:
// index 0 and index 13 are both expected to give nullptr.
TEST(Frame1, FieldsCarryTheirComponentNames) {
  TFrame1 f;
  EXPECT_EQ(f.objectName(), "Frame11");
  for (int k = 1; k <= TFrame1::kClasses; ++k) {
    const QString n = QString::number(k);
    EXPECT_EQ(f.NomeCal(k), f.Field("NomeCal" + n));
    EXPECT_EQ(f.PesoCal(k), f.Field("PesoCal" + n));
    EXPECT_EQ(f.Uscite(k), f.Field("Uscite" + n));
    EXPECT_EQ(f.TotC(k), f.Field("TotC" + n));
    EXPECT_EQ(f.TotP(k), f.Field("TotP" + n));
    // Without this check, the equalities above would also pass if both lookups returned nullptr.
    EXPECT_NE(f.NomeCal(k), nullptr);
  }
  EXPECT_EQ(f.NomeCal(0), nullptr);
  EXPECT_EQ(f.TotP(13), nullptr);
  const std::pair<QLabel*, const char*> named[] = {
      {f.Lavorato, "Lavorato"},     {f.Pesato, "Pesato"},         {f.NonPesato, "NonPesato"},
      {f.Totale, "Totale"},         {f.LavoratoP, "LavoratoP"},   {f.PesatoP, "PesatoP"},
      {f.NonPesatoP, "NonPesatoP"}, {f.numtazza, "numtazza"},     {f.Label53, "Label53"},
      {f.Production, "Production"}, {f.Costo, "Costo"},           {f.LavorPrec, "LavorPrec"},
      {f.Logo2, "Logo2"},           {f.Image1, "Image1"}};
  for (const auto& [label, name] : named) {
    ASSERT_NE(label, nullptr) << name;
    EXPECT_EQ(label->objectName(), name);
    EXPECT_EQ(f.Field(name), label);
  }
  EXPECT_EQ(f.NumTazzaCaption->text(), "numero tazza");
  EXPECT_EQ(f.Label53->text(), "Blocco Alimentazione");
  // Red is checked by ranges, not an exact colour: a strong red channel and a weak green one.
  const QColor red = f.Label53->palette().color(QPalette::WindowText);
  EXPECT_GT(red.red(), 150);
  EXPECT_LT(red.green(), 60);
  // The frame sets the teal background itself; autoFillBackground makes it actually paint that
  // colour.
  EXPECT_EQ(f.palette().color(QPalette::Window), QColor(0, 128, 128));
  EXPECT_TRUE(f.autoFillBackground());
  EXPECT_FALSE(f.Logo2->pixmap().isNull());
  EXPECT_FALSE(f.Image1->pixmap().isNull());
}

// findChildren searches all descendants, so a header in a nested holder is found too. Each text
// must match exactly.
TEST(Frame1, HeadersAreItalian) {
  TFrame1 f;
  QStringList texts;
  for (QLabel* l : f.findChildren<QLabel*>()) texts << l->text();
  for (const char* h : {"Classe", "Peso", "Uscite", "Totale", "%", "Lavorato", "TOTALE"})
    EXPECT_TRUE(texts.contains(h)) << h;
}

// SetWeightUnit writes the same unit into all five unit labels and reports it back through
// WeightUnit.
TEST(Frame1, WeightUnitAndClearing) {
  TFrame1 f;
  ASSERT_EQ(f.UnitLabels().size(), 5);
  f.SetWeightUnit("Kg");
  EXPECT_EQ(f.WeightUnit(), "Kg");
  for (QLabel* l : f.UnitLabels()) EXPECT_EQ(l->text(), "Kg");
  f.SetWeightUnit("gr");
  for (QLabel* l : f.UnitLabels()) EXPECT_EQ(l->text(), "gr");

  FillWidest(&f, "MELE GRANDI");
  // ClearFields empties the class rows and the worked and waste totals. The cup number,
  // production, previous-lot line and feed-block caption keep their texts.
  f.ClearFields();
  for (int k = 1; k <= TFrame1::kClasses; ++k)
    for (QLabel* l : {f.NomeCal(k), f.PesoCal(k), f.Uscite(k), f.TotC(k), f.TotP(k)})
      EXPECT_TRUE(l->text().isEmpty()) << l->objectName().toStdString();
  for (QLabel* l : {f.Lavorato, f.Pesato, f.NonPesato, f.Totale, f.LavoratoP, f.PesatoP,
                    f.NonPesatoP})
    EXPECT_TRUE(l->text().isEmpty()) << l->objectName().toStdString();
  // Not the frame's to clear.
  EXPECT_EQ(f.numtazza->text(), "888");
  EXPECT_FALSE(f.Production->text().isEmpty());
  EXPECT_FALSE(f.LavorPrec->text().isEmpty());
  EXPECT_EQ(f.Label53->text(), "Blocco Alimentazione");
}

TEST(Frame1, LogoIsScaledIntoItsFrame) {
  TFrame1 f;
  // A source of 800 x 100 has an aspect of 8. Scaled to keep that aspect, it must fill the label's
  // width and fit its height: a 200-pixel-wide label gets a 200 x 25 picture. The 0.5 tolerance
  // allows for the height being rounded.
  QPixmap wide(800, 100);
  wide.fill(Qt::red);
  f.SetLogo(f.Logo2, wide);
  const QSize shown = f.Logo2->pixmap().size();
  EXPECT_LE(shown.width(), f.Logo2->width());
  EXPECT_LE(shown.height(), f.Logo2->height());
  EXPECT_EQ(shown.width(), f.Logo2->width());
  EXPECT_NEAR(double(shown.width()) / shown.height(), 8.0, 0.5);
}

TEST(Frame1, FontsGrowWithImportance) {
  TFrame1 f;
  // Font sizes grow in order: class rows at least 20 pixels, class names as big as the totals, the
  // worked total bigger, and the cup number biggest of all.
  const int row = f.TotC(1)->font().pixelSize();
  EXPECT_GE(row, 20);  // class rows read across the room
  EXPECT_EQ(f.NomeCal(1)->font().pixelSize(), row);
  EXPECT_GT(f.Lavorato->font().pixelSize(), row);
  EXPECT_GT(f.numtazza->font().pixelSize(), f.Lavorato->font().pixelSize());
  EXPECT_TRUE(f.TotC(1)->font().bold());
}

// On the maximised 1024 x 768 window, with the widest texts in every field,
// no field clips its text, no two fields overlap and the frame fits the
// client area.
class Frame1Widest : public ::testing::TestWithParam<const char*> {};

// Each parameter is a 15-character class name. The frame must hold it along with the widest values
// in every other field.
TEST_P(Frame1Widest, NothingIsClippedOnTheTouchScreen) {
  Host host;
  // The screen size comes from the configuration written in main; if it is not 1024 x 768, the
  // geometry checks below are meaningless, so the test stops.
  ASSERT_EQ(host.window->screen()->geometry().size(), QSize(1024, 768));
  TFrame1* f = host.frame;
  FillWidest(f, QString::fromUtf8(GetParam()));
  // The frame is given at least the size its layout asks for, so the layout has no reason to
  // squeeze or hide fields.
  EXPECT_LE(f->minimumSizeHint().width(), f->width());
  EXPECT_LE(f->minimumSizeHint().height(), f->height());
  EXPECT_TRUE(host.window->rect().contains(QRect(f->mapTo(host.window.get(), QPoint(0, 0)),
                                                 f->size())));
  const QList<QLabel*> fields = FrameFields(f);
  for (QLabel* l : fields) {
    SCOPED_TRACE(l->objectName().toStdString() + " \"" + l->text().toStdString() + "\"");
    ASSERT_TRUE(l->isVisible());
    EXPECT_TRUE(f->rect().contains(InFrame(f, l)));
    const QFontMetrics fm(l->font());
    const QRect room = l->contentsRect();
    // A word-wrapped label is measured as centred wrapped text inside its contents rectangle. Any
    // other label is measured as a single line: its advance must fit the width and its line height
    // the height.
    if (l->wordWrap()) {
      const QRect need = fm.boundingRect(room, Qt::TextWordWrap | Qt::AlignCenter, l->text());
      EXPECT_LE(need.width(), room.width());
      EXPECT_LE(need.height(), room.height());
    } else {
      EXPECT_LE(fm.horizontalAdvance(l->text()), room.width());
      EXPECT_LE(fm.height(), room.height());
    }
  }
  // Checks every pair of fields once (j > i), so any overlap is reported with both names.
  for (qsizetype i = 0; i < fields.size(); ++i)
    for (qsizetype j = i + 1; j < fields.size(); ++j)
      EXPECT_FALSE(InFrame(f, fields[i]).intersects(InFrame(f, fields[j])))
          << fields[i]->objectName().toStdString() << " / "
          << fields[j]->objectName().toStdString();
  // The two logos must lie inside the frame and clear of every field.
  for (QLabel* logo : {f->Logo2, f->Image1}) {
    EXPECT_TRUE(f->rect().contains(InFrame(f, logo))) << logo->objectName().toStdString();
    for (QLabel* l : fields)
      EXPECT_FALSE(InFrame(f, logo).intersects(InFrame(f, l)))
          << logo->objectName().toStdString() << " / " << l->objectName().toStdString();
  }
}

// What changes with every status of the machine (class totals and shares,
// worked and waste totals, the cup number, production and cost) takes its
// new text at a size of its own: the frame is not laid out again for it.
// A class name, which changes with the program only, still is.
TEST(Frame1, TheFieldsOfEveryStatusTakeNewTextsWithoutLayingTheFrameOut) {
  // The filter on the frame counts the layout requests it sees. Three statuses change every
  // fast-changing field; n runs "7", "1007", "2007".
  Host host;
  TFrame1* f = host.frame;
  LayoutRequests requests;
  f->installEventFilter(&requests);
  for (int status = 0; status < 3; ++status) {
    const QString n = QString::number(1000 * status + 7);
    for (int k = 1; k <= TFrame1::kClasses; ++k) {
      // Pads the count with leading spaces to eight characters, for example "       7" for 7, so
      // the text width stays about the same from one status to the next.
      f->TotC(k)->setText(QString(8 - n.size(), ' ') + n);
      f->TotP(k)->setText(QString::number(status) + ".50");
    }
    for (QLabel* l : {f->Lavorato, f->Pesato, f->NonPesato, f->Totale}) l->setText("    " + n);
    for (QLabel* l : {f->LavoratoP, f->PesatoP, f->NonPesatoP}) l->setText(QString::number(status * 10) + ".00");
    f->numtazza->setText(QString::number(100 + status));
    f->Production->setText("Produzione oraria =   " + n + " ql/h");
    f->Costo->setText("Costo/Kg = L." + n);
    Settle();
  }
  // None of these changes may cause the frame to be laid out again.
  EXPECT_EQ(requests.count, 0);
  // A class name change must raise the count, which shows that a count of zero above really means
  // no layout, not a filter that never counts.
  f->NomeCal(1)->setText("PESCHE NETTARIN");
  Settle();
  EXPECT_GT(requests.count, 0) << "the count sees a layout";
}

// Test names must be plain identifiers, and the class names contain spaces and 'ª', so the cases
// are named Nome0 to Nome4 by their index instead.
INSTANTIATE_TEST_SUITE_P(ClassNames, Frame1Widest,
                         ::testing::Values("ABCDEFGHIJKLMNO", "EXTRA GRANDE AA",
                                           "MELE GOLDEN EXT", "PESCHE NETTARIN",
                                           "SUSINE ROSSE 1\u00aa"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return "Nome" + std::to_string(info.index);
                         });

// ---------------------------------------------------------------------------

TEST(AboutBox, ShowsTheFourValuesAndClosesWithEitherButton) {
  // The box puts the four constructor strings into its fields, adding a fixed prefix to the first
  // three.
  TAboutBox box("Arvo Sizer", "6.0.0", "(C) 2026 Esempio", "Supervisore per calibratrice");
  EXPECT_EQ(box.windowTitle(), "Informazioni Programma");
  EXPECT_EQ(box.ProductName->text(), "Nome Prodotto : Arvo Sizer");
  EXPECT_EQ(box.Version->text(), "Versione : 6.0.0");
  EXPECT_EQ(box.Copyright->text(), "Copyright (C) 2026 Esempio");
  EXPECT_EQ(box.Comments->text(), "Supervisore per calibratrice");
  EXPECT_FALSE(box.ProgramIcon->pixmap().isNull());
  EXPECT_EQ(box.OKButton->text(), "OK");
  EXPECT_EQ(box.ChiudiButton->text(), "Chiudi");
  // Each pass shows the box again before clicking, so both OK and Chiudi are proven to hide it.
  for (QPushButton* b : {box.OKButton, box.ChiudiButton}) {
    box.show();
    Settle();
    ASSERT_TRUE(box.isVisible());
    b->click();
    Settle();
    EXPECT_FALSE(box.isVisible()) << b->text().toStdString();
  }
}

// ---------------------------------------------------------------------------

namespace {

// Reads a Qt resource as UTF-8 text. A resource that cannot be opened gives an empty string, so
// the caller sees a missing page as empty text.
QString ResourceText(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

}  // namespace

// The help window is not modal, so the operator can go on working while it is open.
TEST(HelpWindow, OpensOnTheContentsPage) {
  THelpWindow help;
  help.ShowContents();
  Settle();
  EXPECT_TRUE(help.isVisible());
  EXPECT_FALSE(help.isModal());
  EXPECT_EQ(help.Source(), QUrl("qrc:/help/index.html"));
  EXPECT_EQ(help.Browser->documentTitle(), "Indice");
  EXPECT_TRUE(help.Browser->toPlainText().contains("Menu Lavorazione"));
  // IndietroButton starts disabled on the contents page and becomes enabled once ShowPage moves to
  // another page.
  EXPECT_FALSE(help.IndietroButton->isEnabled());

  help.ShowPage("bolle.html");
  Settle();
  EXPECT_EQ(help.Browser->documentTitle(), "Menu Bolle");
  EXPECT_TRUE(help.IndietroButton->isEnabled());
  help.IndiceButton->click();
  Settle();
  // IndiceButton returns to the same URL that ShowContents opened.
  EXPECT_EQ(help.Source(), THelpWindow::ContentsUrl());
  help.ChiudiButton->click();
  Settle();
  EXPECT_FALSE(help.isVisible());
}

TEST(HelpWindow, ContentsLinkEveryMenuAndEveryLinkResolves) {
  THelpWindow help;  // registers the pages
  const QString index = ResourceText(":/help/index.html");
  ASSERT_FALSE(index.isEmpty());
  // The contents page must link each of these ten pages by its exact file name.
  for (const char* page : {"schermo.html", "programmi.html", "bolle.html", "lavorazione.html",
                           "servizio.html", "assistenza.html", "installazione.html",
                           "aiuto.html", "fine.html", "tastierino.html"})
    EXPECT_TRUE(index.contains(QString("href=\"%1\"").arg(page))) << page;

  // Group 1 is the file part of a link, stopping before any '#'; group 2 is an optional anchor.
  // For href="bolle.html#x", group 1 is "bolle.html" and group 2 is "#x", and the target must then
  // contain name="x".
  const QRegularExpression href("href=\"([^\"#]+)(#[^\"]*)?\"");
  const QStringList pages = QDir(":/help").entryList({"*.html"});
  // At least eleven pages: the ten linked above plus the contents page itself.
  EXPECT_GE(pages.size(), 11);
  for (const QString& page : pages) {
    const QString text = ResourceText(":/help/" + page);
    EXPECT_TRUE(text.contains("charset=\"utf-8\"")) << page.toStdString();
    // U+FFFD appears where bytes failed to decode as UTF-8, so its absence shows every page really
    // is UTF-8 throughout.
    EXPECT_FALSE(text.contains(QChar(0xFFFD))) << page.toStdString();
    for (auto it = href.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      // Every link must resolve to a page inside the same resource folder.
      EXPECT_TRUE(QFile::exists(":/help/" + m.captured(1)))
          << page.toStdString() << " -> " << m.captured(1).toStdString();
      if (!m.captured(2).isEmpty()) {
        EXPECT_TRUE(ResourceText(":/help/" + m.captured(1))
                        .contains(QString("name=\"%1\"").arg(m.captured(2).mid(1))))
            << page.toStdString() << " -> " << m.captured(0).toStdString();
      }
    }
  }
}

// Each menu's page must mention every command of that menu. Captions are stripped of '&' and
// matched regardless of case.
TEST(HelpWindow, EveryCommandIsDescribedOnItsMenusPage) {
  Host host(false);
  THelpWindow help;
  const std::pair<const char*, const char*> pages[] = {
      {"MainProgrammi", "programmi.html"},   {"MainBolle", "bolle.html"},
      {"MainLavorazione", "lavorazione.html"}, {"MainAssistenza", "assistenza.html"},
      {"MainInstallazione", "installazione.html"}, {"MainAiuto", "aiuto.html"},
      {"MainFine", "fine.html"}};
  for (const auto& [menu, page] : pages) {
    help.ShowPage(page);
    const QString text = help.Browser->toPlainText();
    for (QAction* a : host.menu->Menu(menu)->actions()) {
      if (a->isSeparator()) continue;
      EXPECT_TRUE(text.contains(Strip(a->text()), Qt::CaseInsensitive))
          << page << ": " << Strip(a->text()).toStdString();
    }
  }
}

// ---------------------------------------------------------------------------

int main(int argc, char** argv) {
  // Kept alive until main returns, for the whole test run.
  const PrivateRuntimeDir runtime;
  // One screen the size of the machine's touch screen.
  QTemporaryDir dir;
  const QString config = dir.filePath("screen.json");
  {
    QFile f(config);
    // One screen of 1024 x 768 at 96 dpi with a device pixel ratio of 1, so pixel sizes in the
    // tests map one to one onto the screen.
    if (f.open(QIODevice::WriteOnly))
      f.write(R"({"screens":[{"name":"touch","x":0,"y":0,"width":1024,"height":768,)"
              R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
  }
  // The platform plugin is chosen when QApplication is constructed, so this variable must be set
  // before the next line.
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
  // The QApplication must exist before any test builds a widget, so it is created before Google
  // Test starts.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// The band's large words are the state and the alarm, short enough for
// both to stand side by side on the panel; the small line under them says
// which program (and which resumed lot) and what the alarm is about.
TEST(StateBand, WordsAndLevelForEveryState) {
  // One case: how to set up a RunState, whether the feed is blocked, the five expected texts and
  // the level.
  struct Case {
    const char* what;
    std::function<void(RunState&)> set;
    bool feedBlocked;
    std::string state, alarm, program, lot, detail;
    StateBandView::Level level;
  };
  using L = StateBandView::Level;
  // Each case starts from a fresh, default RunState and sets only what it names. The program name
  // passed in is always "MELE", which appears as "Programma 7 - MELE".
  const std::vector<Case> cases = {
      {"grading", [](RunState& r) { r.UnitOn = true; r.UnitState = 4; r.CurrentProgram = 7; }, false,
       "Lavorazione", "", "Programma 7 - MELE", "", "", L::Working},
      {"feed blocked while grading",
       [](RunState& r) { r.UnitOn = true; r.UnitState = 4; r.CurrentProgram = 7; }, true, "Lavorazione",
       "Blocco Alimentazione", "Programma 7 - MELE", "", "", L::Warning},
      // Start-up holds the feed: the state's own caption, no fault.
      {"switched on", [](RunState& r) { r.UnitOn = true; r.UnitState = 0; }, true, "Accesa", "",
       "Nessun programma", "", "", L::Normal},
      {"stand-by", [](RunState& r) { r.UnitOn = true; r.UnitState = 1; r.CurrentProgram = 7; }, true,
       "Stand By", "", "Programma 7 - MELE", "", "", L::Normal},
      {"encoder wait", [](RunState& r) { r.UnitOn = true; r.UnitState = 2; r.CurrentProgram = 7; }, true,
       "Attesa Encoder", "", "Programma 7 - MELE", "", "", L::Normal},
      {"initial tare", [](RunState& r) { r.UnitOn = true; r.UnitState = 3; r.CurrentProgram = 7; }, true,
       "Tara iniziale", "", "Programma 7 - MELE", "", "", L::Normal},
      {"resumed lot", [](RunState& r) {
         // A resumed lot adds its own line, "Bolla 12 ripresa", and leaves the state and level as
         // for normal grading.
         r.UnitOn = true; r.UnitState = 4; r.CurrentProgram = 7; r.LotResumed = true; r.ResumedLot = 12; },
       false, "Lavorazione", "", "Programma 7 - MELE", "Bolla 12 ripresa", "", L::Working},
      {"unit off", [](RunState& r) { r.UnitOn = false; r.CurrentProgram = 7; }, false, "Centralina spenta",
       "Non risponde", "Programma 7 - MELE", "", "La centralina non risponde", L::Alarm},
      {"no program", [](RunState& r) { r.UnitOn = true; r.UnitState = 4; r.CurrentProgram = 0; }, true,
       "Lavorazione", "Senza programma", "Nessun programma", "", "Centralina senza programma: caricarne uno",
       L::Alarm},
      {"download", [](RunState& r) { r.UnitOn = true; r.UnitState = 1; r.Line.StartDownload(DownloadKind::Program); r.TransferProgress = 48; },
       false, "Stand By", "Trasf. 48 %", "Nessun programma", "", "Trasferimento in corso: 48 %", L::Working},
      {"interrupted", [](RunState& r) { r.UnitOn = true; r.UnitState = 4; r.TransferInterrupted = true; }, false,
       "Lavorazione", "Trasf. interrotto", "Nessun programma", "",
       "Trasferimento interrotto: ricaricare il programma", L::Alarm},
      {"port", [](RunState& r) { r.PortProblem = {PortFault::Kind::System, ENOENT, 0}; r.PortDevice = "/dev/ttyUSB0"; }, false,
       "Non collegata", "Porta non aperta", "Nessun programma", "",
       "Porta non aperta: /dev/ttyUSB0: No such file or directory", L::Alarm},
  };
  // A new RunState for each case, so no setting carries over from one case to the next.
  for (const auto& c : cases) {
    RunState run;
    c.set(run);
    // A blocked feed only turns into the "Blocco Alimentazione" warning while grading. In states 0
    // to 3 the cases pass true, yet expect no alarm and the Normal level.
    const StateBandView v = StateBandFor(run, "MELE", c.feedBlocked);
    EXPECT_EQ(v.state, c.state) << c.what;
    EXPECT_EQ(v.alarm, c.alarm) << c.what;
    EXPECT_EQ(v.program, c.program) << c.what;
    EXPECT_EQ(v.lot, c.lot) << c.what;
    EXPECT_EQ(v.detail, c.detail) << c.what;
    EXPECT_EQ(v.level, c.level) << c.what;
  }
  TStateBand band;
  // A default RunState is the "unit off" case, and the band shows its state, alarm and detail
  // texts unchanged.
  band.Show(StateBandFor(RunState{}, "", false));
  EXPECT_EQ(band.StateText(), "Centralina spenta");
  EXPECT_EQ(band.AlarmText(), "Non risponde");
  EXPECT_EQ(band.DetailText(), "La centralina non risponde");
}
