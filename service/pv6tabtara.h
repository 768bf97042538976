// "TABELLA TARA": the tare the unit holds for every cup of every line, one
// row per cup, so that a technician spots a dirty or damaged cup; and the
// transfer window shown while the table comes.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <functional>

#include "Global.h"

class TTrasfView : public QDialog {
  Q_OBJECT
 public:
  explicit TTrasfView(QWidget* parent = nullptr);
  // The bytes of the table come in: the bar follows them.
  void Progress(size_t bytes, size_t expected);
  QProgressBar* ProgressBar1;
};

class Ttabtara : public QDialog {
  Q_OBJECT
 public:
  // Reads the table again; `done` gets it (null when the reading failed).
  using Refresh = std::function<void(std::function<void(const rcTestTaraTazza*)> done)>;

  Ttabtara(int cups, Refresh refresh, QWidget* parent = nullptr);
  // The tares of cups 1..cups into columns 1 to 4.
  void Fill(const rcTestTaraTazza& table);

  void Button1Click();  // "Rinfresca"
  void BitBtn2Click();  // "Su"
  void BitBtn3Click();  // "Giu"
  int FirstShown() const;

  QTableWidget* StringGrid1;
  QPushButton* Button1;
  QPushButton* BitBtn2;
  QPushButton* BitBtn3;
  QPushButton* BitBtn1;

 private:
  void ShowFrom(int row);
  int cups_;
  Refresh refresh_;
};
