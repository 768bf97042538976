// Every window on the panels the supervisor meets: built for 1024 x 768,
// shrunk by the panel factor on 800 x 600. A window fits when its layout
// can be as small as the screen and, at the size it opens with, every
// caption, field and button inside it gets at least the room its text
// needs and lies inside the window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <functional>
#include <map>
#include <vector>
#include <memory>

#include "FormLook.h"
#include "HelpWindow.h"
#include "MainSimFixture.h"
#include "Modify.h"
#include "NumKeyboard.h"
#include "PanelScale.h"
#include "QtDialogs.h"
#include "StateBand.h"
#include "pv6ab.h"
#include "pv6az.h"
#include "pv6dat.h"
#include "pv6ic.h"
#include "pv6nb.h"
#include "pv6np.h"
#include "pv6pprog.h"
#include "pv6slprg.h"
#include "pv6calib.h"
#include "pv6inst.h"
#include "pv6passwd.h"

namespace {

// The panel factor for the length of a test.
struct PanelFactor {
  explicit PanelFactor(double f) { formlook::SetPanelFactor(f); }
  ~PanelFactor() { formlook::SetPanelFactor(1.0); }
};

// Names the first visible widget of `window` that sticks out of it or is
// given less room than its text needs; empty when there is none.
std::string FirstClipped(QWidget* window) {
  const QRect inside = window->rect();
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window) || w->isWindow()) continue;
    const bool text = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w);
    if (!text) continue;
    const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    const QString name = w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
    if (!inside.contains(r))
      return name.toStdString() + " outside the window";
    const QSize need = w->minimumSizeHint();
    if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap()) continue;  // wraps to fit
    if (w->width() < need.width() || w->height() < need.height())
      return name.toStdString() + " clipped: " + std::to_string(w->width()) + "x" + std::to_string(w->height()) +
             " for " + std::to_string(need.width()) + "x" + std::to_string(need.height());
  }
  return {};
}

struct Form {
  const char* name;
  std::function<std::unique_ptr<QWidget>()> make;
};

}  // namespace

TEST(Panels, FactorFollowsTheSmallerSideAndIsOneOnTheMachinesPanel) {
  struct Case {
    QSize screen;
    double factor;
  } cases[] = {
      {{1024, 768}, 1.0},    {{800, 600}, 0.78125}, {{1280, 1024}, 1.25},
      {{1920, 1080}, 1.40625}, {{1366, 768}, 1.0},  {{0, 0}, 1.0},
      {{320, 240}, 0.5},     // a tiny screen is not shrunk past legibility
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(PanelScale(c.screen), c.factor) << c.screen.width() << "x" << c.screen.height();
}

TEST(Panels, TheScreenSizeComesFromThePlatformOrTheXServer) {
  struct Case {
    const char* platform;
    const char* display;
    bool known, askX;
    QSize pixels;
  } cases[] = {
      {"vnc:addr=127.0.0.1:port=5900:size=800x600", "", true, false, {800, 600}},
      {"offscreen:size=1920x1080", "", true, false, {1920, 1080}},
      {"offscreen", ":0", true, false, {}},  // virtual, nothing to fit
      {"vnc", "", true, false, {}},
      {"xcb", ":57", true, true, {}},
      {"", ":0", true, true, {}},  // Qt's default with a display is X
      {"eglfs", "", false, false, {}},  // the platform itself is asked
      {"", "", false, false, {}},
  };
  for (const Case& c : cases) {
    const PlatformScreen s = ScreenOfPlatform(c.platform, c.display);
    EXPECT_EQ(s.known, c.known) << c.platform;
    EXPECT_EQ(s.askX, c.askX) << c.platform;
    EXPECT_EQ(s.pixels, c.pixels) << c.platform;
  }
}

TEST(Panels, PxScalesOnlyBelowOneAndNeverToNothing) {
  {
    PanelFactor small(0.78125);
    EXPECT_EQ(formlook::Px(64), 50);
    EXPECT_EQ(formlook::Px(1), 1);
    EXPECT_EQ(formlook::Px(0), 0);
    EXPECT_EQ(formlook::Px(QSize(1024, 768)), QSize(800, 600));
  }
  // Qt scales a larger screen by itself: our own factor stays 1 there.
  PanelFactor large(1.40625);
  EXPECT_EQ(formlook::Px(64), 64);
}

// Every form of the program, each built by its own maker.
struct AllForms {
  TempDir dir;
  ScriptedDialogs dialogs{true, nullptr};
  cConfiguration config{dir / "pv6.ini", dir / "q52.cfg"};
  TModifica modifica;
  struct NoModal : ModalSeam {
    int Exec(QDialog*) override { return 0; }
  } modal;
  std::vector<Form> forms{
      {"Costi", [this] { return std::make_unique<TImpCosti>(dialogs); }},
      {"Azienda", [] { return std::make_unique<TImpAzienda>(); }},
      {"Parametri Programma", [this] { return std::make_unique<TParProg>(config, dialogs); }},
      {"Dati", [] { return std::make_unique<TModDati>(); }},
      {"Modifica", [] { return std::make_unique<TModifica>(); }},
      {"Bolla", [this] { return std::make_unique<TNewBolla>(modifica, modal, dialogs); }},
      {"Programma", [this] { return std::make_unique<TNewProgram>(dialogs); }},
      {"Lista Programmi", [] { return std::make_unique<TListaProgrammi>(); }},
      {"Informazioni",
       [] { return std::make_unique<TAboutBox>("PV6 Calibratrice", "1.0", "copyright", "commenti"); }},
      {"Aiuto", [] { return std::make_unique<THelpWindow>(); }},
      {"Password", [] { return std::make_unique<Tpasswd>(); }},
      {"Installazione",
       [this] {
         config.LoadConfiguration();
         config.machine.NumUscite = 30;  // every exit shown
         auto form = std::make_unique<TInstallazione>();
         form->Fill(install::TextsOf(config, 3), 3);
         return form;
       }},
      {"Calibrazione Linee",
       [] {
         auto form = std::make_unique<TCalibrazione_Linee>(0);
         form->Load({1000, 1000, 1000, 1000});
         return form;
       }},
  };
};

TEST(Panels, EveryFormFitsTheScreenWithNothingClipped) {
  AllForms all;
  const std::vector<Form>& forms = all.forms;
  struct Panel {
    double factor;
    QSize screen;
  } panels[] = {{1.0, {1024, 768}}, {0.78125, {800, 600}}};
  for (const Panel& panel : panels) {
    PanelFactor factor(panel.factor);
    for (const Form& form : forms) {
      SCOPED_TRACE(std::string(form.name) + " at " + std::to_string(panel.screen.width()));
      std::unique_ptr<QWidget> w = form.make();
      w->show();
      QApplication::processEvents();
      const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
      EXPECT_LE(least.width(), panel.screen.width());
      EXPECT_LE(least.height(), panel.screen.height());
      // The help window takes the whole of the screen it is on.
      const QSize opens = std::string(form.name) == "Aiuto" ? least : w->size();
      EXPECT_LE(opens.width(), panel.screen.width());
      EXPECT_LE(opens.height(), panel.screen.height());
      EXPECT_EQ(FirstClipped(w.get()), "");
      // Its caption inside it: a kiosk has no title bar. Forms whose
      // caption is given by the command that opens them follow the title.
      {
        auto* title = w->findChild<QLabel*>("Titolo");
        if (!title) {
          ADD_FAILURE() << "no caption inside the form";
        } else {
          EXPECT_TRUE(title->isVisibleTo(w.get()));
          if (title->text().isEmpty()) w->setWindowTitle("Prova");
          EXPECT_FALSE(title->text().trimmed().isEmpty());
        }
      }
      w->close();
    }
  }
}

// The lot editor leaves the main window in sight round it and room for a
// window frame: at most 940 x 720 on the 1024 x 768 panel (it was 1016 wide,
// "Scarto" cut at its right edge), shrunk with the panel on 800 x 600.
TEST(Panels, TheLotEditorLeavesRoomRoundIt) {
  AllForms all;
  for (const double f : {1.0, 0.78125}) {
    PanelFactor factor(f);
    auto form = std::make_unique<TNewBolla>(all.modifica, all.modal, all.dialogs);
    form->show();
    QApplication::processEvents();
    std::printf("lot editor at factor %.3f: %dx%d\n", f, form->width(), form->height());
    EXPECT_LE(form->width(), formlook::Px(940));
    EXPECT_LE(form->height(), formlook::Px(720));
    EXPECT_EQ(FirstClipped(form.get()), "");
  }
}

// A smaller panel shrinks each keypad once by its factor, like everything
// else: a keypad scaled twice would have keys too small to read or hit.
TEST(Panels, KeypadsShrinkWithThePanelExactlyOnce) {
  AllForms all;
  for (const Form& form : all.forms) {
    std::map<QString, QSize> machine;
    {
      std::unique_ptr<QWidget> w = form.make();
      for (auto* pad : w->findChildren<TNumKeyboard*>()) machine[pad->objectName()] = pad->size();
    }
    PanelFactor small(0.78125);
    std::unique_ptr<QWidget> w = form.make();
    for (auto* pad : w->findChildren<TNumKeyboard*>()) {
      const QSize want = formlook::Px(machine[pad->objectName()]);
      EXPECT_NEAR(pad->width(), want.width(), 2) << form.name << " " << pad->objectName().toStdString();
      EXPECT_NEAR(pad->height(), want.height(), 2) << form.name << " " << pad->objectName().toStdString();
    }
  }
}

// The main window against the simulator on an 800 x 600 panel: the class
// table, totals, state band and status bar all inside, nothing clipped.
struct MainOnSmallPanel : MainAgainstSim {
  std::unique_ptr<PanelFactor> factor;
  void SetUp() override {
    MainAgainstSim::SetUp();
    factor = std::make_unique<PanelFactor>(0.78125);
  }
  void TearDown() override {
    MainAgainstSim::TearDown();
    factor.reset();
  }
};

TEST_F(MainOnSmallPanel, MainWindowFitsEightHundredBySixHundred) {
  Start();
  const QSize least = main->minimumSizeHint();
  EXPECT_LE(least.width(), 800);
  EXPECT_LE(least.height(), 600);
  main->setGeometry(0, 0, 800, 600);
  QApplication::processEvents();
  EXPECT_EQ(main->size(), QSize(800, 600));
  EXPECT_EQ(FirstClipped(main.get()), "");
}

namespace {
// The height in pixels of the first letter drawn in the band's label: the
// rows with ink in the columns of that letter.
int FirstLetterHeight(QWidget* band, const char* label) {
  auto* l = band->findChild<QLabel*>(label);
  if (!l) return -1;
  const QImage image = band->grab(l->geometry()).toImage();
  const QColor background = image.pixelColor(0, 0);
  auto ink = [&](int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return std::abs(c.lightness() - background.lightness()) > 60;
  };
  auto column = [&](int x) {
    for (int y = 0; y < image.height(); ++y)
      if (ink(x, y)) return true;
    return false;
  };
  int x0 = 0;
  while (x0 < image.width() && !column(x0)) ++x0;
  int x1 = x0;
  while (x1 < image.width() && column(x1)) ++x1;
  int top = image.height(), bottom = -1;
  for (int x = x0; x < x1; ++x)
    for (int y = 0; y < image.height(); ++y)
      if (ink(x, y)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  return bottom < top ? 0 : bottom - top + 1;
}
}  // namespace

// The state and the alarm read from across the machine: capitals at least
// 36 px high on the 15-inch 1024 x 768 panel (about 10 mm), shrunk with the
// panel on 800 x 600 like everything else; both whole on the panel's width
// for every state the band can show.
TEST(Panels, StateBandWordsAreLargeAndFitSideBySide) {
  struct Panel {
    double factor;
    int width;
    int least;
  } panels[] = {{1.0, 1024, 36}, {0.78125, 800, 28}};
  for (const Panel& p : panels) {
    SCOPED_TRACE(p.width);
    PanelFactor factor(p.factor);
    TStateBand band;
    band.resize(p.width, band.height());
    band.show();
    band.Show(StateBandFor(RunState{}, "", false));  // "Centralina spenta", "Non risponde"
    QApplication::processEvents();
    const int state = FirstLetterHeight(&band, "StateText");
    const int alarm = FirstLetterHeight(&band, "AlarmText");
    std::printf("band at %d: letters %d and %d px high, band %d px\n", p.width, state, alarm, band.height());
    EXPECT_GE(state, p.least);
    EXPECT_GE(alarm, p.least);
    // Every pair of large words the band can show stands whole.
    std::vector<RunState> runs(6);
    runs[0].PortProblem = {PortFault::Kind::System, ENOENT, 0}, runs[0].PortDevice = "/dev/ttyUSB0";
    for (size_t i = 1; i < runs.size(); ++i) runs[i].UnitOn = true;
    runs[1].UnitState = 2, runs[1].Line.StartDownload(DownloadKind::Program), runs[1].TransferProgress = 100;
    runs[2].UnitState = 4, runs[2].CurrentProgram = 7;  // with the feed blocked below
    runs[3].UnitState = 2, runs[3].TransferInterrupted = true;
    runs[4].UnitState = 4, runs[4].CurrentProgram = 0;
    runs[5].UnitState = 3, runs[5].LotResumed = true, runs[5].ResumedLot = 999;
    for (const RunState& run : runs) {
      band.Show(StateBandFor(run, "MELE GOLDEN EXTRA", true));
      QApplication::processEvents();
      EXPECT_EQ(band.findChild<QLabel*>("StateText")->text(), band.StateText());
      EXPECT_EQ(band.findChild<QLabel*>("AlarmText")->text(), band.AlarmText());
    }
  }
}

TEST(Panels, StateBandCutsWhatDoesNotFitAndKeepsTheWholeText) {
  PanelFactor factor(0.78125);
  RunState run;
  run.PortProblem = {PortFault::Kind::System, ENOENT, 0};
  run.PortDevice = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  TStateBand band;
  band.resize(800, band.height());
  band.show();
  band.Show(StateBandFor(run, "", false));
  QApplication::processEvents();
  // The getters keep the whole texts, the labels show what fits.
  EXPECT_TRUE(band.DetailText().endsWith("No such file or directory"));
  for (const char* name : {"StateText", "AlarmText", "ProgramText", "DetailText"}) {
    auto* label = band.findChild<QLabel*>(name);
    ASSERT_NE(label, nullptr);
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width()) << name;
    EXPECT_TRUE(band.rect().contains(label->geometry())) << name;
  }
  EXPECT_EQ(band.findChild<QLabel*>("StateText")->text(), "Non collegata");
  EXPECT_TRUE(band.findChild<QLabel*>("DetailText")->text().endsWith(QChar(0x2026)));
  // Short texts are shown whole, wherever the band is.
  band.Show(StateBandFor(RunState{}, "", false));
  QApplication::processEvents();
  EXPECT_EQ(band.findChild<QLabel*>("DetailText")->text(), "La centralina non risponde");
}

TEST(Panels, StateBandShowsWholeTextsWhenThereIsRoom) {
  RunState run;
  run.UnitOn = true;
  run.UnitState = 4;
  run.CurrentProgram = 7;
  for (int width : {1024, 1365}) {
    TStateBand band;
    band.resize(width, band.height());
    band.show();
    QApplication::processEvents();
    band.Show(StateBandFor(run, "MELE GOLDEN", true));
    QApplication::processEvents();
    EXPECT_EQ(band.findChild<QLabel*>("StateText")->text(), band.StateText()) << width;
    EXPECT_EQ(band.findChild<QLabel*>("ProgramText")->text(), "Programma 7 - MELE GOLDEN") << width;
    EXPECT_EQ(band.findChild<QLabel*>("AlarmText")->text(), "Blocco Alimentazione") << width;
  }
}
