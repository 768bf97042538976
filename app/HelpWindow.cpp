#include "HelpWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QScroller>
#include <QTextBrowser>
#include <QVBoxLayout>

// The pages are compiled in from help/help.qrc; in a static library the
// resource must be pulled in by name, once.
static void InitHelpResource() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  Q_INIT_RESOURCE(help);
}

namespace {

QPushButton* NewButton(QWidget* parent, const QString& name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setMinimumSize(130, 50);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent) {
  InitHelpResource();
  setObjectName("HelpWindow");
  setWindowTitle(kCaption);
  setModal(false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  QFont f("DejaVu Sans");
  f.setPixelSize(16);
  f.setBold(true);
  setFont(f);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 8);
  outer->setSpacing(8);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  IndiceButton = NewButton(this, "IndiceButton", "Indice");
  IndietroButton = NewButton(this, "IndietroButton", "< Indietro");
  AvantiButton = NewButton(this, "AvantiButton", "Avanti >");
  ChiudiButton = NewButton(this, "ChiudiButton", "Chiudi");
  buttons->addWidget(IndiceButton);
  buttons->addWidget(IndietroButton);
  buttons->addWidget(AvantiButton);
  buttons->addStretch(1);
  buttons->addWidget(ChiudiButton);
  outer->addLayout(buttons);

  Browser = new QTextBrowser(this);
  Browser->setObjectName("HelpBrowser");
  Browser->setOpenExternalLinks(false);
  QFont text("DejaVu Sans");
  text.setPixelSize(18);
  text.setBold(false);  // the buttons are bold, the pages are not
  Browser->setFont(text);
  // A scroll bar wide enough for a finger, and dragging the page by touch.
  Browser->verticalScrollBar()->setStyleSheet(
      "QScrollBar:vertical { width: 30px; background: #d6e2e2; margin: 0; }"
      "QScrollBar::handle:vertical { background: #008080; min-height: 48px;"
      " border: 2px solid #d6e2e2; border-radius: 6px; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }");
  QScroller::grabGesture(Browser->viewport(), QScroller::TouchGesture);
  outer->addWidget(Browser, 1);

  IndietroButton->setEnabled(false);
  AvantiButton->setEnabled(false);
  connect(IndiceButton, &QPushButton::clicked, this, &THelpWindow::ShowContents);
  connect(IndietroButton, &QPushButton::clicked, Browser, &QTextBrowser::backward);
  connect(AvantiButton, &QPushButton::clicked, Browser, &QTextBrowser::forward);
  connect(Browser, &QTextBrowser::backwardAvailable, IndietroButton, &QPushButton::setEnabled);
  connect(Browser, &QTextBrowser::forwardAvailable, AvantiButton, &QPushButton::setEnabled);
  connect(ChiudiButton, &QPushButton::clicked, this, &QDialog::close);

  resize(960, 700);
}

QUrl THelpWindow::ContentsUrl() { return QUrl("qrc:/help/index.html"); }

void THelpWindow::ShowContents() {
  if (Browser->source() != ContentsUrl()) Browser->setSource(ContentsUrl());
  Browser->verticalScrollBar()->setValue(0);
  show();
  raise();
  activateWindow();
}

void THelpWindow::ShowPage(const QString& page) {
  Browser->setSource(QUrl("qrc:/help/" + page));
  show();
  raise();
  activateWindow();
}

QUrl THelpWindow::Source() const { return Browser->source(); }
