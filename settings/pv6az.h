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
  static constexpr int kMaxText = 96;

  explicit TImpAzienda(QWidget* parent = nullptr);

  void Load(const CompanyHeading& heading);
  // The first four lines of the box.
  CompanyHeading Heading() const;
  void NumKeyboard1Click();

  QPlainTextEdit* RichEdit1;
  TNumKeyboard* NumKeyboard1;
  QPushButton* Salva;
  QPushButton* Chiudi;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
