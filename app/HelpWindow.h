// THelpWindow: the operator's manual, Italian HTML pages compiled into the
// program (resource prefix /help), shown in a browser with large buttons
// for the touch screen. Not modal: it can stay open beside the machine.
#pragma once

#include <QDialog>
#include <QUrl>

class QPushButton;
class QTextBrowser;

class THelpWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = "Aiuto - PV6 Calibratrice";

  explicit THelpWindow(QWidget* parent = nullptr);

  // The contents page ("Indice").
  static QUrl ContentsUrl();
  // Opens the contents page and brings the window to the front.
  void ShowContents();
  // Opens one page of the manual by file name ("lavorazione.html").
  void ShowPage(const QString& page);
  QUrl Source() const;

  QTextBrowser* Browser = nullptr;
  QPushButton* IndiceButton = nullptr;
  QPushButton* IndietroButton = nullptr;
  QPushButton* AvantiButton = nullptr;
  QPushButton* ChiudiButton = nullptr;
};
