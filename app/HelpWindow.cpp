/*
 * Builds a non-modal help dialog that shows HTML pages compiled into the program's resources. It
 * has a row of buttons, a list of pages and a QTextBrowser. The list and the browser follow each
 * other: a click on a row loads that page, and every change of source highlights the matching row.
 * FitScreen derives the text, button and row sizes from the height of the screen and spreads the
 * window over that screen's available area. It runs on construction and again each time the window
 * is brought up, so the window follows the screen it is on. An event filter on the browser's
 * viewport widens the reach of a tap on a link.
 */
#include "HelpWindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QScroller>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "FormLook.h"

// The pages are compiled in from help/help.qrc; in a static library the
// resource must be pulled in by name, once.
static void InitHelpResource() {
  // The flag makes the resource get registered only once, however many help windows are built.
  static bool registered = false;
  if (registered) return;
  registered = true;
  Q_INIT_RESOURCE(help);
}

namespace {

// The 34 px width of the scroll bar is counted again in the page list's fixed width in FitScreen,
// so the two numbers must change together.
constexpr const char* kScrollBar =
    "QScrollBar:vertical { width: 34px; background: #d6e2e2; margin: 0; }"
    "QScrollBar::handle:vertical { background: #008080; min-height: 56px;"
    " border: 2px solid #d6e2e2; border-radius: 6px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }";

// With no focus and no auto-default, these buttons never take the keyboard from the browser, and
// Enter does not press them.
QPushButton* NewButton(QWidget* parent, const QString& name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoDefault(false);
  return button;
}

// How far above or below a tap a link is still taken: with the text's own
// height this makes every link a finger high.
constexpr int kLinkReach = 14;

}  // namespace

// The order of this list is the order of the rows. The file name is stored on each row and
// compared with url.fileName() in SourceChanged, so each name must be unique.
const std::vector<std::pair<QString, QString>>& THelpWindow::Pages() {
  static const std::vector<std::pair<QString, QString>> pages = {
      {"index.html", "Indice"},         {"schermo.html", "Schermata"},     {"programmi.html", "Programmi"},
      {"bolle.html", "Bolle"},          {"lavorazione.html", "Lavorazione"}, {"servizio.html", "Servizio"},
      {"assistenza.html", "Assistenza"}, {"installazione.html", "Installazione"}, {"aiuto.html", "Aiuto"},
      {"fine.html", "Fine"},            {"tastierino.html", "Tastierino"}, {"messaggi.html", "Messaggi"},
  };
  return pages;
}

// Integer scaling that never goes below kTextPx: a height of 768 gives 20, 1080 gives 28, and 600
// gives 15, raised to 20.
int THelpWindow::TextPixels(int screenHeight) { return std::max(kTextPx, screenHeight * kTextPx / 768); }

THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent) {
  InitHelpResource();
  setObjectName("HelpWindow");
  setWindowTitle(kCaption);
  setModal(false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setFont(formlook::Font(kTextPx));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 8);
  outer->setSpacing(8);

  // The caption inside (no title bar on the kiosk), the page buttons, and
  // "Chiudi" apart on the right, wider than the others and red.
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  Titolo = formlook::NewTitle(this, kTextPx + 4, false);
  Titolo->setText("Aiuto");
  IndiceButton = NewButton(this, "IndiceButton", "Indice");
  IndietroButton = NewButton(this, "IndietroButton", "< Indietro");
  AvantiButton = NewButton(this, "AvantiButton", "Avanti >");
  ChiudiButton = NewButton(this, "ChiudiButton", "Chiudi");
  ChiudiButton->setStyleSheet(
      "QPushButton { background: #b03010; color: white; border: 2px solid #601000; border-radius: 6px; }"
      "QPushButton:pressed { background: #802008; }");
  buttons->addWidget(Titolo);
  buttons->addSpacing(12);
  buttons->addWidget(IndiceButton);
  buttons->addWidget(IndietroButton);
  buttons->addWidget(AvantiButton);
  buttons->addStretch(1);
  buttons->addWidget(ChiudiButton);
  outer->addLayout(buttons);

  // Every page a row of the list beside the page shown.
  auto* body = new QHBoxLayout;
  body->setSpacing(8);
  PageList = new QListWidget(this);
  PageList->setObjectName("HelpPages");
  PageList->setFocusPolicy(Qt::NoFocus);
  PageList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PageList->verticalScrollBar()->setStyleSheet(kScrollBar);
  PageList->setStyleSheet(
      "QListWidget { background: #e6f2f2; border: 1px solid #004848; }"
      "QListWidget::item { border-bottom: 1px solid #b8d0d0; padding-left: 10px; color: #003838; }"
      "QListWidget::item:selected { background: #008080; color: white; }");
  for (const auto& [file, title] : Pages()) {
    auto* item = new QListWidgetItem(title, PageList);
    item->setData(Qt::UserRole, file);
  }
  QScroller::grabGesture(PageList->viewport(), QScroller::TouchGesture);
  body->addWidget(PageList);

  Browser = new QTextBrowser(this);
  Browser->setObjectName("HelpBrowser");
  Browser->setOpenExternalLinks(false);
  Browser->setOpenLinks(true);
  // A scroll bar wide enough for a finger, and dragging the page by touch.
  Browser->verticalScrollBar()->setStyleSheet(kScrollBar);
  QScroller::grabGesture(Browser->viewport(), QScroller::TouchGesture);
  // The filter is on the viewport because the mouse events of the page arrive there, not on the
  // browser itself.
  Browser->viewport()->installEventFilter(this);
  body->addWidget(Browser, 1);
  outer->addLayout(body, 1);

  // Back and Forward start disabled and are then driven by the browser's backwardAvailable and
  // forwardAvailable signals.
  IndietroButton->setEnabled(false);
  AvantiButton->setEnabled(false);
  connect(IndiceButton, &QPushButton::clicked, this, &THelpWindow::ShowContents);
  connect(IndietroButton, &QPushButton::clicked, Browser, &QTextBrowser::backward);
  connect(AvantiButton, &QPushButton::clicked, Browser, &QTextBrowser::forward);
  connect(Browser, &QTextBrowser::backwardAvailable, IndietroButton, &QPushButton::setEnabled);
  connect(Browser, &QTextBrowser::forwardAvailable, AvantiButton, &QPushButton::setEnabled);
  connect(Browser, &QTextBrowser::sourceChanged, this, &THelpWindow::SourceChanged);
  connect(PageList, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { ShowPage(item->data(Qt::UserRole).toString()); });
  connect(ChiudiButton, &QPushButton::clicked, this, &QDialog::close);

  FitScreen();
}

void THelpWindow::FitScreen() {
  QScreen* screen = parentWidget() ? parentWidget()->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  // With no screen at all, the window is sized for a 1024 x 768 panel.
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  textPx_ = TextPixels(area.height());
  // Sizes on the 1024 x 768 panel, shrunk with a smaller one (formlook::Px)
  // like the fonts.
  const int buttonHeight = formlook::Px(std::max(kButtonHeight, textPx_ * 16 / 5));
  const int rowHeight = formlook::Px(std::max(kRowHeight, textPx_ * 14 / 5));

  QFont text = formlook::Font(textPx_, false);
  Browser->setFont(text);
  Browser->document()->setDefaultFont(text);
  const QFont bold = formlook::Font(textPx_);
  Titolo->setFont(formlook::Font(textPx_ + 4));
  for (QPushButton* b : {IndiceButton, IndietroButton, AvantiButton, ChiudiButton}) {
    b->setFont(bold);
    b->setFixedHeight(buttonHeight);
    // The minimum width is the caption's width plus 32, so that a larger font never clips a
    // caption.
    b->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(b->text()) + 32);
  }
  // "Chiudi" is the button a hurried finger looks for.
  ChiudiButton->setMinimumWidth(std::max(formlook::Px(180), QFontMetrics(bold).horizontalAdvance("Chiudi") * 2));
  PageList->setFont(bold);
  int widest = 0;
  for (int i = 0; i < PageList->count(); ++i) {
    PageList->item(i)->setSizeHint(QSize(0, rowHeight));
    widest = std::max(widest, QFontMetrics(bold).horizontalAdvance(PageList->item(i)->text()));
  }
  PageList->setFixedWidth(widest + formlook::Px(24) + 34 + 8);  // padding, scroll bar, frame
  // The window covers the whole available area, because nothing else sizes it.
  setGeometry(area);
}

QUrl THelpWindow::ContentsUrl() { return QUrl("qrc:/help/index.html"); }

void THelpWindow::BringUp() {
  FitScreen();
  show();
  raise();
  activateWindow();
}

void THelpWindow::ShowContents() {
  // Only a different page is loaded. The scroll is set to the top in both cases, so the contents
  // always open at the top.
  if (Browser->source() != ContentsUrl()) Browser->setSource(ContentsUrl());
  Browser->verticalScrollBar()->setValue(0);
  BringUp();
}

void THelpWindow::ShowPage(const QString& page) {
  // The loaded page then picks its row through SourceChanged.
  Browser->setSource(QUrl("qrc:/help/" + page));
  BringUp();
}

QUrl THelpWindow::Source() const { return Browser->source(); }

void THelpWindow::SourceChanged(const QUrl& url) {
  // A fragment is not part of fileName(), so "bolle.html#x" still selects the "Bolle" row. A page
  // that is not in the list clears the selection.
  const QString file = url.fileName();
  for (int i = 0; i < PageList->count(); ++i) {
    if (PageList->item(i)->data(Qt::UserRole).toString() == file) {
      PageList->setCurrentRow(i);
      PageList->scrollToItem(PageList->item(i));
      return;
    }
  }
  PageList->clearSelection();
}

// A tap just above or below a link opens it: the browser itself takes a
// link only on its letters, a target too small for a finger.
bool THelpWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Browser->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      // The press point is kept so the release can tell a tap from a drag of the scroller.
      pressedAt_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      // A finger that moves 12 px or more in either direction counts as a drag and is left to the
      // scroller.
      const bool tap = std::abs(at.x() - pressedAt_.x()) < 12 && std::abs(at.y() - pressedAt_.y()) < 12;
      if (tap && Browser->anchorAt(at).isEmpty()) {
        // The offsets alternate down and up, nearest first. A tap 10 px below a link's letters
        // misses at ±4 and ±8 and is found at -12.
        for (int dy : {4, -4, 8, -8, 12, -12, kLinkReach, -kLinkReach}) {
          const QString anchor = Browser->anchorAt(at + QPoint(0, dy));
          if (anchor.isEmpty()) continue;
          // The link is resolved against the current page, and returning true keeps the browser
          // from handling the release as well.
          Browser->setSource(Browser->source().resolved(QUrl(anchor)));
          return true;
        }
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}
