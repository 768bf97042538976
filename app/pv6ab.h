// TAboutBox: the product information window ("Informazioni"), with the
// program's picture, product name, version, copyright and comments. The
// main window passes the values compiled into the program.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = "Informazioni Programma";

  TAboutBox(const QString& productName, const QString& version, const QString& copyright,
            const QString& comments, QWidget* parent = nullptr);

  // The program's picture, drawn: a weighing cup on its scale with fruit.
  static QPixmap ProgramImage(int side);

  QLabel* ProgramIcon = nullptr;
  QLabel* ProductName = nullptr;  // "Nome Prodotto : " + name
  QLabel* Version = nullptr;      // "Versione : " + version
  QLabel* Copyright = nullptr;    // "Copyright " + copyright
  QLabel* Comments = nullptr;
  // The maker's line ("copyrigth" of the settings): shown on a station
  // dressed with a customer's logo, hidden while the text is empty.
  QLabel* MakerLine = nullptr;
  void SetMakerLine(const QString& text);
  QPushButton* OKButton = nullptr;
  QPushButton* ChiudiButton = nullptr;
};
