/*
 * Shows the event log newest first in a list model filled in slices read backwards from the log's
 * end, while a one-second timer brings in lines written since. Reload makes a fresh reader with
 * the filter on screen and starts ReadSlice. ReadSlice appends each slice of older lines and
 * queues itself through a zero-delay timer until the reader reports no more, then emits
 * ReadingDone. FollowLog puts new lines at the top, or reloads when the reader reports the file
 * replaced. Showing the window starts reading and following; hiding it stops both and drops the
 * reader and the rows together.
 */
#include "JournalWindow.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScroller>
#include <QVBoxLayout>

#include "FormLook.h"
#include "JournalCsv.h"
#include "WorkAside.h"

using formlook::Px;

int cJournalModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QString cJournalModel::Shown(const std::string& latin1) {
  QString text = QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
  // C0 bytes below 0x20 and the range 0x7F to 0x9F become '?', so a tab or a carriage return shows
  // as "?", while a byte such as 0xE8 keeps its Latin-1 letter.
  for (QChar& c : text)
    if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) c = QLatin1Char('?');
  return text;
}

QVariant cJournalModel::data(const QModelIndex& index, int role) const {
  // Rows hold only JournalLine entries, and the text is fetched from the reader on each request,
  // so with no reader (window hidden) nothing is returned.
  if (role != Qt::DisplayRole || !reader_ || index.row() < 0 || index.row() >= rowCount()) return {};
  return Shown(reader_->Text(lines_[static_cast<size_t>(index.row())]));
}

void cJournalModel::Reset(const cJournalReader* reader) {
  // Reader and rows change inside one reset, so a view never pairs rows from one reader with text
  // from another.
  beginResetModel();
  reader_ = reader;
  lines_.clear();
  endResetModel();
}

void cJournalModel::Append(const std::vector<JournalLine>& olderLines) {
  if (olderLines.empty()) return;
  const int first = rowCount();
  // Older lines found further back go after the existing rows, because the list is newest first;
  // with 3 rows and 2 older lines, rows 3 to 4 are inserted.
  beginInsertRows({}, first, first + static_cast<int>(olderLines.size()) - 1);
  lines_.insert(lines_.end(), olderLines.begin(), olderLines.end());
  endInsertRows();
}

void cJournalModel::Prepend(const std::vector<JournalLine>& newest, std::uint64_t dropFrom) {
  int drop = 0;
  while (drop < rowCount() && lines_[static_cast<size_t>(drop)].offset >= dropFrom) ++drop;
  if (drop > 0) {
    beginRemoveRows({}, 0, drop - 1);
    lines_.erase(lines_.begin(), lines_.begin() + drop);
    endRemoveRows();
  }
  if (newest.empty()) return;
  beginInsertRows({}, 0, static_cast<int>(newest.size()) - 1);
  lines_.insert(lines_.begin(), newest.begin(), newest.end());
  endInsertRows();
}

namespace {

QPushButton* Key(QWidget* parent, const char* name, const QString& caption) {
  auto* key = new QPushButton(caption, parent);
  key->setObjectName(name);
  key->setAutoDefault(false);
  key->setFont(formlook::Font(18));
  key->setMinimumHeight(Px(formlook::kFinger + 10));
  key->setMinimumWidth(Px(150));
  return key;
}

int DayOf(const QDate& date) {
  // Packs a date into a number that orders like the date: year Y, month 3, day 5 gives Y*10000 +
  // 305.
  return date.year() * 10000 + date.month() * 100 + date.day();
}

}  // namespace

TJournalWindow::TJournalWindow(std::string logPath, OperatorDialogs& dialogs, NewCsvFile newCsv,
                               QWidget* parent)
    : QDialog(parent), logPath_(std::move(logPath)), dialogs_(dialogs), newCsv_(std::move(newCsv)) {
  setObjectName("TJournalWindow");
  setWindowTitle(kCaption);
  formlook::Apply(this);
  auto* layout = new QVBoxLayout(this);

  auto* filters = new QHBoxLayout;
  ByDay = new QCheckBox("Giorni dal", this);
  ByDay->setObjectName("ByDay");
  ByDay->setFont(formlook::Font(18));
  ByDay->setStyleSheet(QString("QCheckBox::indicator { width: %1px; height: %1px; }").arg(Px(32)));
  FromDay = new QDateEdit(QDate::currentDate(), this);
  ToDay = new QDateEdit(QDate::currentDate(), this);
  auto* al = new QLabel("al", this);
  al->setFont(formlook::Font(18));
  for (QDateEdit* day : {FromDay, ToDay}) {
    day->setDisplayFormat("dd/MM/yyyy");
    day->setCalendarPopup(true);
    day->setFont(formlook::Font(formlook::kFieldFontPx, false));
    day->setMinimumHeight(Px(formlook::kFinger));
  }
  FromDay->setObjectName("FromDay");
  ToDay->setObjectName("ToDay");
  auto* testo = new QLabel("Testo", this);
  testo->setFont(formlook::Font(18));
  Text = new QLineEdit(this);
  Text->setObjectName("Text");
  Text->setFont(formlook::Font(formlook::kFieldFontPx, false));
  Text->setMinimumHeight(Px(formlook::kFinger));
  Cerca = Key(this, "Cerca", "Cerca");
  filters->addWidget(ByDay);
  filters->addWidget(FromDay);
  filters->addWidget(al);
  filters->addWidget(ToDay);
  filters->addSpacing(Px(12));
  filters->addWidget(testo);
  filters->addWidget(Text, 1);
  filters->addWidget(Cerca);
  layout->addLayout(filters);

  List = new QListView(this);
  List->setObjectName("List");
  List->setModel(&model_);
  List->setUniformItemSizes(true);
  List->setFont(formlook::FixedFont(17));
  List->setSelectionMode(QAbstractItemView::NoSelection);
  List->setStyleSheet(QString("QListView { background: white; color: black; }"
                              "QListView::item { min-height: %1px; border-bottom: 1px solid #d6e2e2; }"
                              "QScrollBar:vertical { width: %2px; }")
                          .arg(Px(34))
                          .arg(Px(34)));
  List->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  QScroller::grabGesture(List->viewport(), QScroller::LeftMouseButtonGesture);
  layout->addWidget(List, 1);

  auto* keys = new QHBoxLayout;
  Count = new QLabel(this);
  Count->setObjectName("Count");
  Count->setFont(formlook::Font(18));
  EsportaCSV = Key(this, "EsportaCSV", "Esporta CSV");
  Chiudi = Key(this, "Chiudi", "Chiudi");
  keys->addWidget(Count, 1);
  keys->addWidget(EsportaCSV);
  keys->addWidget(Chiudi);
  layout->addLayout(keys);

  connect(Cerca, &QPushButton::clicked, this, &TJournalWindow::Reload);
  connect(Text, &QLineEdit::returnPressed, this, &TJournalWindow::Reload);
  connect(ByDay, &QCheckBox::toggled, this, &TJournalWindow::Reload);
  connect(EsportaCSV, &QPushButton::clicked, this, &TJournalWindow::EsportaCSVClick);
  connect(Chiudi, &QPushButton::clicked, this, &QDialog::accept);
  resize(Px(1000), Px(700));
  follow_.setInterval(1000);
  connect(&follow_, &QTimer::timeout, this, &TJournalWindow::FollowLog);
}

TJournalWindow::~TJournalWindow() = default;

cJournalFilter TJournalWindow::Filter() const {
  // The text is trimmed and taken in Latin-1 bytes, the encoding the lines are shown from.
  const QByteArray text = Text->text().trimmed().toLatin1();
  if (!ByDay->isChecked())
    return cJournalFilter(0, 0, std::string_view(text.data(), static_cast<size_t>(text.size())));
  int from = DayOf(FromDay->date()), to = DayOf(ToDay->date());
  // A reversed range is swapped, so setting "from" after "to" still filters the same days.
  if (from > to) std::swap(from, to);
  return cJournalFilter(from, to, std::string_view(text.data(), static_cast<size_t>(text.size())));
}

void TJournalWindow::Reload() {
  filter_ = Filter();
  // A new reader on each reload, so a slice queued for the earlier one finds its pointer replaced
  // and does nothing.
  reader_ = std::make_unique<cJournalReader>(logPath_);
  model_.Reset(reader_.get());
  std::string error;
  if (!reader_->Open(error)) {
    // With reading_ false, ReadSlice and the export loop stop at once; the label shows the reason
    // instead of a count.
    reading_ = false;
    Count->setText(QString::fromStdString("Giornale non leggibile: " + error));
    return;
  }
  reading_ = true;
  ReadSlice();
}

void TJournalWindow::ReadSlice() {
  sliceQueued_ = false;
  if (!reading_ || !reader_) return;
  std::vector<JournalLine> older;
  // ScanBack reports whether more of the log remains, reading at most kSlice bytes per call.
  reading_ = reader_->ScanBack(filter_, kSlice, older);
  model_.Append(older);
  ShowCount();
  if (reading_) {
    // The window's events between two slices; a slice queued once.
    sliceQueued_ = true;
    // The captured reader pointer makes a slice queued before a Reload or a hide a no-op.
    QTimer::singleShot(0, this, [this, reader = reader_.get()] {
      if (reader == reader_.get()) ReadSlice();
    });
  } else {
    emit ReadingDone();
  }
}

void TJournalWindow::ShowCount() {
  const int n = model_.rowCount();
  QString text = QString::number(n) + (n == 1 ? " riga" : " righe");
  if (reading_) text += "  (lettura in corso...)";
  Count->setText(text);
}

void TJournalWindow::FollowLog() {
  if (!reader_) return;
  std::vector<JournalLine> newest;
  std::uint64_t dropFrom = 0;
  switch (reader_->Follow(filter_, newest, dropFrom)) {
    case cJournalReader::Growth::None:
      return;
    case cJournalReader::Growth::Appended:
      model_.Prepend(newest, dropFrom);
      ShowCount();
      return;
    case cJournalReader::Growth::Replaced:
      // A replaced log can't be followed from the old offsets, so the whole list is read again.
      Reload();
      return;
  }
}

void TJournalWindow::EsportaCSVClick() {
  // The whole list as filtered: a reading still going is finished first.
  while (reading_) ReadSlice();
  QString why;
  const QString path = newCsv_ ? newCsv_(why) : QString();
  // An empty path means no file could be had, and why carries the reason to the dialog.
  if (path.isEmpty()) {
    dialogs_.Error(why.toStdString());
    return;
  }
  std::string error;
  bool exported = false;
  // A copy of the rows, so lines arriving later don't change what is exported.
  const std::deque<JournalLine> lines = model_.Lines();
  // The reader stays as it is while the file is written.
  follow_.stop();
  workaside::Run("Esportazione giornale eventi",
                 [&] { exported = journalcsv::Export(*reader_, lines, path.toStdString(), error); });
  // Following restarts only while the window is shown, since showEvent starts it otherwise.
  if (isVisible()) follow_.start();
  if (!exported) {
    // A file left half-written is removed before the error is shown.
    QFile::remove(path);
    dialogs_.Error("Esportazione non riuscita: " + error);
    return;
  }
  const size_t rows = lines.size();
  dialogs_.Information(kExported + QDir::toNativeSeparators(path).toStdString() + " (" +
                       std::to_string(rows) + (rows == 1 ? " riga)" : " righe)"));
}

void TJournalWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each showing reads the log afresh with the filter as it stands.
  Reload();
  follow_.start();
}

void TJournalWindow::hideEvent(QHideEvent* event) {
  follow_.stop();
  // Clearing reading_ ends any slice already queued.
  reading_ = false;
  reader_.reset();
  // The model gets a null reader with no rows, so data() never reaches the reader just freed.
  model_.Reset(nullptr);
  QDialog::hideEvent(event);
}
