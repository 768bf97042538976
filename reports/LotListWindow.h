// "Elenco Bolle": the lot archive as a table the office can work with. The
// archive is read once when the window opens; a column heading tapped sorts
// by that column (again: the other way), the text typed is looked for in
// the grower's code, name and note as it is typed, and a date range keeps
// the lots of those days. The rows chosen (all those shown when none is)
// go to a CSV file in the lot export's form or to a printed list through
// the reports' own way to the printer or PDF. Everything works on the rows
// read once (100 000 lots sort or filter in a few tens of milliseconds).
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QPainter>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LotTable.h"
#include "OperatorDialogs.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The lots shown, over the table read once: a row of the model is a row
// index of the table.
class cLotListModel : public QAbstractTableModel {
 public:
  explicit cLotListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

  // A new table, its rows shown in the order kept.
  void SetTable(std::shared_ptr<const cLotTable> table);
  // These rows of the table, put in the order kept.
  void Show(std::vector<int> rows);
  const std::vector<int>& Rows() const { return rows_; }
  const cLotTable& Table() const { return *table_; }
  std::shared_ptr<const cLotTable> SharedTable() const { return table_; }

 private:
  std::shared_ptr<const cLotTable> table_ = std::make_shared<const cLotTable>();
  std::vector<int> rows_;
  LotColumn column_ = LotColumn::Number;
  bool ascending_ = true;
};

// What the printed list shows: the lots in their order and a line on how
// they were chosen.
struct LotListPage {
  std::shared_ptr<const cLotTable> table;
  std::vector<int> rows;
  std::string chosen;  // UTF-8
};
// The list drawn in the device's units, as many sheets as it takes (the
// device is a printer or a PDF writer: each sheet after the first is asked
// of it), with the headings on each and its number "Pagina n di m".
void DrawLotList(QPainter& painter, const LotListPage& page);
// The sheets the list takes at lines a sheet.
int LotListSheets(size_t rows, int linesPerSheet);

class TLotListWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = "Elenco Bolle";
  static constexpr const char* kExported = "Elenco esportato in ";
  static constexpr const char* kNothing = "Nessuna bolla da esportare o stampare.";

  struct Parts {
    // The archive's bytes; false with the reason when it cannot be read.
    std::function<bool(std::string& bytes, std::string& error)> readArchive;
    // A new CSV file in the reports folder, empty with the reason when
    // none can be had.
    std::function<QString(QString& error)> newCsv;
    // Prints the list (the reports' own print path).
    std::function<void(const LotListPage&)> print;
  };

  TLotListWindow(Parts parts, OperatorDialogs& dialogs, QWidget* parent = nullptr);

  // Reads the archive again and shows it with the search on screen.
  void Reload();
  // Shows the lots that pass the search and range on screen.
  void Filter();
  void StampaClick();
  void EsportaClick();

  const cLotListModel& Model() const { return model_; }
  // The lots the keys work on: those chosen, in the order shown, or all
  // those shown when none is chosen.
  std::vector<int> ChosenRows() const;
  LotQuery Query() const;

  QLineEdit* Cerca;
  QCheckBox* Periodo;
  QDateEdit* Dal;
  QDateEdit* Al;
  QTableView* Tabella;
  QLabel* Nota;
  QPushButton* Stampa;
  QPushButton* Esporta;
  QPushButton* Chiudi;

 private:
  void ShowCount();
  std::string ChosenText() const;

  Parts parts_;
  OperatorDialogs& dialogs_;
  cLotListModel model_;
};
