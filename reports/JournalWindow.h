// "Giornale eventi": the event log as a list, newest first, with a day
// range and a text to filter it and "Esporta CSV" into the reports folder.
// The log is read from its end a block at a time while the window serves
// its events: the last lines show at once, the older ones join the list
// as the reading goes back, and lines written meanwhile come in at the top.
#pragma once

#include <QAbstractListModel>
#include <QDialog>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "Journal.h"
#include "OperatorDialogs.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

class cJournalModel : public QAbstractListModel {
 public:
  explicit cJournalModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void Reset(const cJournalReader* reader);
  void Append(const std::vector<JournalLine>& olderLines);
  // Lines written since: the rows from dropFrom on go, newest come first.
  void Prepend(const std::vector<JournalLine>& newest, std::uint64_t dropFrom);
  const std::deque<JournalLine>& Lines() const { return lines_; }
  // A line as shown: Latin-1, a control byte as "?".
  static QString Shown(const std::string& latin1);

 private:
  const cJournalReader* reader_ = nullptr;
  std::deque<JournalLine> lines_;
};

class TJournalWindow : public QDialog {
  Q_OBJECT
 public:
  // Where the CSV goes: a folder made when missing, and a file name not
  // taken in it; empty with the reason when none can be had.
  using NewCsvFile = std::function<QString(QString& error)>;

  TJournalWindow(std::string logPath, OperatorDialogs& dialogs, NewCsvFile newCsv, QWidget* parent = nullptr);
  ~TJournalWindow() override;

  static constexpr const char* kCaption = "Giornale eventi";
  static constexpr const char* kExported = "Giornale esportato in ";
  // Bytes read at a time before the window serves its events again.
  static constexpr std::size_t kSlice = 4 << 20;

  // Reads the log again from its end with the filter on screen.
  void Reload();
  bool Reading() const { return reading_; }
  const cJournalModel& Model() const { return model_; }
  // Takes what was written to the log since the last look.
  void FollowLog();

  QCheckBox* ByDay = nullptr;
  QDateEdit* FromDay = nullptr;
  QDateEdit* ToDay = nullptr;
  QLineEdit* Text = nullptr;
  QPushButton* Cerca = nullptr;
  QPushButton* EsportaCSV = nullptr;
  QPushButton* Chiudi = nullptr;
  QListView* List = nullptr;
  QLabel* Count = nullptr;

  void EsportaCSVClick();

 signals:
  void ReadingDone();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ReadSlice();
  void ShowCount();
  cJournalFilter Filter() const;

  std::string logPath_;
  OperatorDialogs& dialogs_;
  NewCsvFile newCsv_;
  std::unique_ptr<cJournalReader> reader_;
  cJournalFilter filter_;
  cJournalModel model_;
  QTimer follow_;
  bool reading_ = false;
  bool sliceQueued_ = false;
};
