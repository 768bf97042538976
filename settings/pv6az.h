// "Impostazione Azienda": the four heading lines printed on every report.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

#include "pv6arc.h"

class TNumKeyboard;

class TImpAzienda : public QDialog {
  Q_OBJECT
 public:
  // The box holds the heading as the reports print it: four lines of 24
  // characters. The line breaks are not part of the heading.
  static constexpr int kLines = 4;
  static constexpr int kLineWidth = 24;

  explicit TImpAzienda(QWidget* parent = nullptr);

  void Load(const CompanyHeading& heading);
  // The four lines of the box.
  CompanyHeading Heading() const;
  void NumKeyboard1Click();

  QPlainTextEdit* RichEdit1;
  TNumKeyboard* NumKeyboard1;
  QPushButton* Salva;
  QPushButton* Chiudi;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Cuts whatever got into the box (a paste, a loaded file, a key let in
  // by a blank at the end of its line) to four lines of 24 characters.
  void FitToHeading();
  // Whether a key typed on the keyboard fits the line it goes into.
  bool KeyFits(const QString& typed) const;
};
