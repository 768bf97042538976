// THelpWindow: the operator's manual, Italian HTML pages compiled into the
// program (resource prefix /help), shown in a browser for the touch screen:
// on the 1024 x 768 panel the text at 20 pixels or more, the pages in a
// list of finger-high rows beside it, buttons 64 pixels high and a wide
// "Chiudi"; a smaller panel shrinks all of them by its factor
// (formlook::Px), a taller screen gets larger text and rows. It takes the
// whole screen it is on (a kiosk has no window manager to size it). Not
// modal: it can stay open beside the machine.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QUrl>
#include <utility>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QTextBrowser;

class THelpWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = "Aiuto - PV6 Calibratrice";
  // Text of the pages at least this many pixels high, at 768 lines; a
  // taller screen scales it up.
  static constexpr int kTextPx = 20;
  // Buttons and the rows of the page list.
  static constexpr int kButtonHeight = 64;
  static constexpr int kRowHeight = 56;

  explicit THelpWindow(QWidget* parent = nullptr);

  // The pages of the manual in their order: file name and the title of
  // its row in the page list.
  static const std::vector<std::pair<QString, QString>>& Pages();
  // The contents page ("Indice").
  static QUrl ContentsUrl();
  // Opens the contents page and brings the window to the front.
  void ShowContents();
  // Opens one page of the manual by file name ("lavorazione.html").
  void ShowPage(const QString& page);
  QUrl Source() const;
  // The pixel size of the text for a screen height.
  static int TextPixels(int screenHeight);

  QLabel* Titolo = nullptr;
  QListWidget* PageList = nullptr;
  QTextBrowser* Browser = nullptr;
  QPushButton* IndiceButton = nullptr;
  QPushButton* IndietroButton = nullptr;
  QPushButton* AvantiButton = nullptr;
  QPushButton* ChiudiButton = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Sizes of text, rows and buttons for the screen the window is on, and
  // the window over all of that screen.
  void FitScreen();
  void BringUp();
  void SourceChanged(const QUrl& url);
  int textPx_ = kTextPx;
  QPoint pressedAt_;  // where the finger came down on the page
};
