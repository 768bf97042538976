// "Riepilogo" of "Bolle": the archived lots of a date range summed per
// grower and per program, on screen as a table (a row per grower, per
// program and the total; lots, declared and graded weight, each class and
// the two wastes, in kilograms), printed on one page through the reports'
// own way to the printer or PDF, and exported as CSV into the reports
// folder. The archive is read once when the window opens; a new range sums
// it again at once (100 000 lots in a few tens of milliseconds).
#pragma once

#include <QDialog>
#include <QPainter>
#include <functional>
#include <string>

#include "OperatorDialogs.h"
#include "SeasonSummary.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

// What the printed page shows: the range and the summary, with the
// programs' names.
struct SeasonPage {
  std::string from, to;  // "dd/mm/yyyy"
  SeasonSummary summary;
};
// The page, drawn in the device's units, all of it on the one sheet (its
// lines closer and smaller when there are many).
void DrawSeasonReport(QPainter& painter, const SeasonPage& page);

class TSeasonWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = "Riepilogo";
  static constexpr const char* kExported = "Riepilogo esportato in ";

  struct Parts {
    // The archive's bytes; false with the reason when it cannot be read.
    std::function<bool(std::string& bytes, std::string& error)> readArchive;
    // A program's name by its number ("" when there is none).
    std::function<std::string(int)> programName;
    // A new CSV file in the reports folder (see TJournalWindow), empty
    // with the reason when none can be had.
    std::function<QString(QString& error)> newCsv;
    // Prints the page (the reports' own print path).
    std::function<void(const SeasonPage&)> print;
  };

  TSeasonWindow(Parts parts, OperatorDialogs& dialogs, QWidget* parent = nullptr);

  // Reads the archive again and sums the range on screen.
  void Reload();
  // Sums the range on screen again over the archive as read.
  void Sum();
  void StampaClick();
  void EsportaClick();

  const SeasonSummary& Summary() const { return summary_; }
  // The range on screen as "dd/mm/yyyy".
  std::string FromText() const;
  std::string ToText() const;

  QDateEdit* Dal;
  QDateEdit* Al;
  QTableWidget* Tabella;
  QLabel* Nota;
  QPushButton* Stampa;
  QPushButton* Esporta;
  QPushButton* Chiudi;

 private:
  Parts parts_;
  OperatorDialogs& dialogs_;
  std::string archive_;
  SeasonSummary summary_;
};
