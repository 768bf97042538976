// The help window on the touch screen: text large enough to read from the
// line, buttons and page rows a finger high, a window that fits 800x600 and
// grows on a larger screen, and a manual whose every page loads and whose
// every link leads to a page that is there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <set>

#include "FormLook.h"
#include "HelpWindow.h"
#include "PanelScale.h"
#include "support/PrivateRuntimeDir.h"

namespace {

QScreen* ScreenOfSize(int width, int height) {
  for (QScreen* s : QGuiApplication::screens())
    if (s->geometry().size() == QSize(width, height)) return s;
  return nullptr;
}

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Every run of text of the document shown: its own size, when it has one,
// must not be smaller than the browser's.
void ExpectReadable(const QTextDocument* doc, int minimumPx, const QString& page) {
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      const QString where = page + ": \"" + it.fragment().text().left(30) + "\"";
      if (f.hasProperty(QTextFormat::FontPixelSize)) {
        EXPECT_GE(f.intProperty(QTextFormat::FontPixelSize), minimumPx) << where.toStdString();
      }
      if (f.hasProperty(QTextFormat::FontPointSize)) {
        EXPECT_GE(f.doubleProperty(QTextFormat::FontPointSize) * 96.0 / 72.0, minimumPx) << where.toStdString();
      }
      if (f.hasProperty(QTextFormat::FontSizeAdjustment)) {
        EXPECT_GE(f.intProperty(QTextFormat::FontSizeAdjustment), 0) << where.toStdString();
      }
    }
  }
}

// The links of the document shown, as written in the page.
std::vector<QTextFragment> Links(const QTextDocument* doc) {
  std::vector<QTextFragment> links;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isAnchor() && !it.fragment().charFormat().anchorHref().isEmpty())
        links.push_back(it.fragment());
  return links;
}

}  // namespace

// On an 800 x 600 panel everything is shrunk by the panel's factor, as in
// the program itself: the sizes below are those of the 1024 x 768 panel
// through formlook::Px.
TEST(HelpWindow, FitsTheSmallScreenAndIsAFingerHigh) {
  QScreen* small = ScreenOfSize(800, 600);
  ASSERT_NE(small, nullptr);
  formlook::SetPanelFactor(PanelScale(QSize(800, 600)));
  struct Restore {
    ~Restore() { formlook::SetPanelFactor(1.0); }
  } restore;
  using formlook::Px;
  QWidget host;
  host.setScreen(small);
  THelpWindow help(&host);
  help.ShowContents();
  Settle();

  // The screen's size, on that screen (a window manager's frame, if there
  // is one, may shift it by its border).
  EXPECT_EQ(help.size(), small->availableGeometry().size());
  EXPECT_TRUE(small->geometry().contains(help.geometry().center()));
  EXPECT_LE(help.minimumSizeHint().width(), 800);
  EXPECT_LE(help.minimumSizeHint().height(), 600);
  EXPECT_GE(help.Browser->font().pixelSize(), Px(20));
  EXPECT_GE(help.Browser->document()->defaultFont().pixelSize(), Px(20));
  EXPECT_GE(help.PageList->font().pixelSize(), Px(20));
  for (QPushButton* b : {help.IndiceButton, help.IndietroButton, help.AvantiButton, help.ChiudiButton}) {
    SCOPED_TRACE(b->text().toStdString());
    EXPECT_GE(b->height(), Px(48));
    EXPECT_GE(b->font().pixelSize(), Px(20));
    // Whole on screen: nothing cut off at 800 pixels.
    EXPECT_TRUE(help.rect().contains(QRect(b->mapTo(&help, QPoint(0, 0)), b->size())));
    EXPECT_GE(b->width(), QFontMetrics(b->font()).horizontalAdvance(b->text()));
  }
  // "Chiudi": the big one.
  EXPECT_GE(help.ChiudiButton->height(), Px(64));
  EXPECT_GE(help.ChiudiButton->width(), Px(180));
  EXPECT_GT(help.ChiudiButton->width(), help.IndiceButton->width());
  // Every page a row of the list, each a finger high.
  ASSERT_EQ(help.PageList->count(), static_cast<int>(THelpWindow::Pages().size()));
  for (int i = 0; i < help.PageList->count(); ++i) {
    const QRect row = help.PageList->visualItemRect(help.PageList->item(i));
    EXPECT_GE(row.height(), Px(48)) << help.PageList->item(i)->text().toStdString();
    EXPECT_GE(help.PageList->viewport()->width(),
              QFontMetrics(help.PageList->font()).horizontalAdvance(help.PageList->item(i)->text()));
  }
  EXPECT_GE(help.Browser->width(), 400);  // the page keeps most of the width

  // A row of the list opens its page, and the row of the page shown is
  // the one marked.
  help.PageList->scrollToItem(help.PageList->item(4));
  Settle();
  const QRect row = help.PageList->visualItemRect(help.PageList->item(4));
  QTest::mouseClick(help.PageList->viewport(), Qt::LeftButton, {}, row.center());
  Settle();
  EXPECT_EQ(help.Source(), QUrl("qrc:/help/" + THelpWindow::Pages()[4].first));
  EXPECT_EQ(help.PageList->currentRow(), 4);
  help.ChiudiButton->click();
  Settle();
  EXPECT_FALSE(help.isVisible());
}

TEST(HelpWindow, ALargerScreenGetsLargerTextAndAllOfTheScreen) {
  QScreen* large = ScreenOfSize(1920, 1080);
  ASSERT_NE(large, nullptr);
  QWidget host;
  host.setScreen(large);
  THelpWindow help(&host);
  help.ShowContents();
  Settle();
  EXPECT_EQ(help.size(), large->availableGeometry().size());
  EXPECT_TRUE(large->geometry().contains(help.geometry().center()));
  EXPECT_GE(help.Browser->font().pixelSize(), 26);
  EXPECT_GE(help.ChiudiButton->height(), 80);
  EXPECT_GE(help.PageList->visualItemRect(help.PageList->item(0)).height(), 70);
}

TEST(HelpWindow, EveryPageLoadsReadablyAndEveryLinkLeadsToAPage) {
  THelpWindow help;
  const QStringList files = QDir(":/help").entryList({"*.html"});
  ASSERT_FALSE(files.isEmpty());
  std::set<QString> listed;
  for (const auto& page : THelpWindow::Pages()) listed.insert(page.first);
  EXPECT_EQ(listed, std::set<QString>(files.begin(), files.end())) << "the page list is the manual";

  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    help.ShowPage(file);
    const QTextDocument* doc = help.Browser->document();
    EXPECT_EQ(help.Source(), QUrl("qrc:/help/" + file));
    EXPECT_FALSE(doc->metaInformation(QTextDocument::DocumentTitle).isEmpty());
    EXPECT_GT(doc->toPlainText().trimmed().size(), 100);
    ExpectReadable(doc, 20, file);
    for (const QTextFragment& link : Links(doc)) {
      const QUrl target = help.Source().resolved(QUrl(link.charFormat().anchorHref()));
      EXPECT_EQ(target.scheme(), "qrc") << link.charFormat().anchorHref().toStdString();
      const QString path = ":" + target.path();
      ASSERT_TRUE(QFile::exists(path)) << link.charFormat().anchorHref().toStdString();
      if (!target.fragment().isEmpty()) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains("name=\"" + target.fragment() + "\""))
            << link.charFormat().anchorHref().toStdString();
      }
    }
  }
}

// A link is a finger high: a tap just under its letters opens it, a tap on
// plain text away from any link does nothing.
TEST(HelpWindow, ATapJustUnderALinkOpensIt) {
  THelpWindow help;
  help.ShowContents();
  Settle();
  QTextBrowser* b = help.Browser;
  bool tried = false;
  for (const QTextFragment& link : Links(b->document())) {
    QTextCursor c(b->document());
    c.setPosition(link.position() + link.length() / 2);
    const QRect r = b->cursorRect(c);
    const QPoint under(r.center().x(), r.bottom() + 6);
    if (!b->viewport()->rect().contains(under) || !b->anchorAt(under).isEmpty()) continue;
    tried = true;
    const QUrl target = help.Source().resolved(QUrl(link.charFormat().anchorHref()));
    QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, under);
    Settle();
    EXPECT_EQ(help.Source(), target);
    break;
  }
  ASSERT_TRUE(tried) << "no link with plain text under it on the contents page";

  // Plain text with no link within reach: the page stays.
  help.ShowPage("fine.html");
  Settle();
  ASSERT_TRUE(Links(b->document()).empty());
  const QUrl before = help.Source();
  QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, QPoint(60, 120));
  Settle();
  EXPECT_EQ(help.Source(), before);
}

int main(int argc, char** argv) {
  const PrivateRuntimeDir runtime;
  // The smallest panel and a large one, side by side.
  QTemporaryDir dir;
  const QString config = dir.filePath("screens.json");
  {
    QFile f(config);
    if (f.open(QIODevice::WriteOnly))
      f.write(R"({"screens":[{"name":"small","x":0,"y":0,"width":800,"height":600,)"
              R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1},)"
              R"({"name":"large","x":800,"y":0,"width":1920,"height":1080,)"
              R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
  }
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
