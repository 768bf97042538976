/*
 * Shows the lots of the archive as a sortable, filterable list, prints the list on sheets, and
 * exports it as CSV. cLotListModel holds a shared cLotTable and rows_, the table rows shown, kept
 * sorted by the last column and order chosen. TLotListWindow rebuilds the table on Reload, turns
 * the search text and the optional period into a LotQuery, and passes the table's selection to the
 * model through Show. Printing and export work on ChosenRows: the selected rows in the order
 * shown, or every shown row when none is selected.
 */
#include "LotListWindow.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPagedPaintDevice>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "AtomicFile.h"
#include "FormLook.h"
#include "ListLook.h"
#include "LotCsv.h"
#include "SeasonSummary.h"

namespace {

// Used for the screen cells and the printed cells alike, so the figures line up the same way in
// both.
bool RightAligned(LotColumn c) {
  return c == LotColumn::Number || c == LotColumn::Declared || c == LotColumn::Graded ||
         c == LotColumn::Delivery;
}

int DayOf(const QDate& d) {
  return DayNumber(d.year(), d.month(), d.day());
}

// Reverses a day number in yyyymmdd form: the year is day / 10000, the month is the next two
// digits and the day is the last two.
QDate DateOf(int day) {
  return QDate(day / 10000, day / 100 % 100, day % 100);
}

QString Count(size_t n) {
  return QString::number(n) + (n == 1 ? " bolla" : " bolle");
}

}  // namespace

// ---------------------------------------------------------------- model

int cLotListModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: an index with a parent has no rows under it.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int cLotListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kLotColumnCount;
}

// A view row is a position in rows_, and rows_ holds the table rows. So view row 0 shows table row
// rows_[0], and a row past rows_ gives an empty value.
QVariant cLotListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const auto column = static_cast<LotColumn>(index.column());
  if (role == Qt::DisplayRole)
    return QString::fromStdString(table_->Text(rows_[static_cast<size_t>(index.row())], column));
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::AlignVCenter | (RightAligned(column) ? Qt::AlignRight : Qt::AlignLeft));
  return {};
}

QVariant cLotListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kLotColumnCount) return {};
  if (role == Qt::DisplayRole) return QString(LotColumnHeading(static_cast<LotColumn>(section)));
  return {};
}

// The column and order are kept so that Show sorts each new selection of rows the same way. The
// layout signals surround the reorder so the view maps its indexes again.
void cLotListModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= kLotColumnCount) return;
  column_ = static_cast<LotColumn>(column);
  ascending_ = order == Qt::AscendingOrder;
  emit layoutAboutToBeChanged();
  table_->Sort(rows_, column_, ascending_);
  emit layoutChanged();
}

// A null table becomes an empty one, so table_ is never null. rows_ is cleared because its rows
// belong to the old table, and the caller fills it again with Show.
void cLotListModel::SetTable(std::shared_ptr<const cLotTable> table) {
  beginResetModel();
  table_ = table ? std::move(table) : std::make_shared<const cLotTable>();
  rows_.clear();
  endResetModel();
}

// rows_ must hold rows of the current table, because data reads them through table_ with no
// further check.
void cLotListModel::Show(std::vector<int> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  table_->Sort(rows_, column_, ascending_);
  endResetModel();
}

// ---------------------------------------------------------------- printed list

int LotListSheets(size_t rows, int linesPerSheet) {
  // A ceiling division that gives at least one sheet, so an empty list still prints its heading.
  // For example, 45 rows at 20 per sheet give (45 + 19) / 20 = 3 sheets. A line count below 1 is
  // treated as 1.
  const size_t per = static_cast<size_t>(std::max(1, linesPerSheet));
  return std::max<int>(1, static_cast<int>((rows + per - 1) / per));
}

// Does nothing on a device with no size or with no table. Only a paged device can start a second
// sheet, so other devices get the first sheet only.
void DrawLotList(QPainter& painter, const LotListPage& page) {
  QPaintDevice* device = painter.device();
  const int width = device ? device->width() : 0;
  const int height = device ? device->height() : 0;
  if (width <= 0 || height <= 0 || !page.table) return;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(8);
  QFont bold = font;
  bold.setBold(true);
  const QFontMetrics fm(font, device);
  const int top = height / 20, bottom = height - height / 20, left = width / 16, right = width - width / 16;
  // A line's height plus a fifth of it as space between lines.
  const int step = fm.height() + fm.height() / 5;
  // The heading takes four lines, the column headings and the foot two each.
  const int perSheet = std::max(1, (bottom - top) / step - 8);
  const int sheets = LotListSheets(page.rows.size(), perSheet);
  // Where each column begins, in hundredths of the line; the figures end
  // where the next column begins.
  static constexpr int kAt[kLotColumnCount + 1] = {0, 7, 18, 25, 31, 40, 47, 67, 80, 90, 100};
  // A column's left edge in device units. With left 100 and right 1500, column 1 starts at 100 +
  // 1400 * 7 / 100 = 198.
  const auto x = [&](int c) { return left + (right - left) * kAt[c] / 100; };
  const auto cell = [&](int c, int y, const QString& text) {
    // A cell ends one space before the next column, and the text is cut with an ellipsis to fit. A
    // right-aligned cell ends at that point.
    const int from = x(c), to = x(c + 1) - fm.horizontalAdvance(' ');
    const QString shown = fm.elidedText(text, Qt::ElideRight, to - from);
    const int at = RightAligned(static_cast<LotColumn>(c)) ? to - fm.horizontalAdvance(shown) : from;
    painter.drawText(at, y + fm.ascent(), shown);
  };
  auto* paged = dynamic_cast<QPagedPaintDevice*>(device);
  size_t next = 0;
  for (int sheet = 1; sheet <= sheets; ++sheet) {
    if (sheet > 1) {
      // Stops when the device cannot start a new page, leaving the sheets drawn so far.
      if (!paged || !paged->newPage()) return;
    }
    int y = top;
    painter.setPen(Qt::black);
    painter.setFont(bold);
    painter.drawText(left, y + fm.ascent(), QStringLiteral("ELENCO BOLLE"));
    y += step;
    painter.setFont(font);
    painter.drawText(left, y + fm.ascent(), QString::fromStdString(page.chosen));
    // The extra step leaves a blank line under the line describing the chosen lots.
    y += 2 * step;
    painter.setFont(bold);
    for (int c = 0; c < kLotColumnCount; ++c) cell(c, y, LotColumnHeading(static_cast<LotColumn>(c)));
    y += step;
    painter.drawLine(left, y, right, y);
    y += step / 2;
    painter.setFont(font);
    // next runs over all sheets, so each sheet takes up where the one before stopped.
    for (int line = 0; line < perSheet && next < page.rows.size(); ++line, ++next) {
      for (int c = 0; c < kLotColumnCount; ++c)
        cell(c, y, QString::fromStdString(page.table->Text(page.rows[next], static_cast<LotColumn>(c))));
      y += step;
    }
    const QString foot =
        Count(page.rows.size()) + QStringLiteral("  -  Pagina %1 di %2").arg(sheet).arg(sheets);
    // The foot sits on the bottom margin, right-aligned, with its descent kept above it.
    painter.drawText(right - fm.horizontalAdvance(foot), bottom - fm.descent(), foot);
  }
}

// ---------------------------------------------------------------- window

TLotListWindow::TLotListWindow(Parts parts, OperatorDialogs& dialogs, QWidget* parent)
    : QDialog(parent), parts_(std::move(parts)), dialogs_(dialogs), model_(this) {
  setObjectName("TLotListWindow");
  setWindowTitle(kCaption);
  formlook::Apply(this);
  auto* layout = new QVBoxLayout(this);

  auto* filters = new QHBoxLayout;
  QLabel* title = formlook::NewTitle(this, 22, false);
  title->setText(kCaption);
  filters->addWidget(title);
  auto* find = new QLabel("Cerca", this);
  find->setFont(formlook::Font(18));
  filters->addWidget(find);
  Cerca = new QLineEdit(this);
  Cerca->setObjectName("Cerca");
  Cerca->setFont(formlook::Font(20, false));
  Cerca->setMinimumHeight(formlook::Px(52));
  Cerca->setMinimumWidth(formlook::Px(160));
  Cerca->setClearButtonEnabled(true);
  Cerca->setPlaceholderText("produttore, codice, note");
  filters->addWidget(Cerca, 1);
  Periodo = new QCheckBox("Dal", this);
  Periodo->setObjectName("Periodo");
  Periodo->setFont(formlook::Font(18));
  Periodo->setStyleSheet(
      QString("QCheckBox::indicator { width: %1px; height: %1px; }").arg(formlook::Px(32)));
  filters->addWidget(Periodo);
  auto date = [this, filters](const char* name) {
    auto* edit = new QDateEdit(this);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setFont(formlook::Font(20));
    edit->setMinimumHeight(formlook::Px(52));
    edit->setMinimumWidth(formlook::Px(180));
    filters->addWidget(edit);
    // A date change filters only while the period applies. Otherwise the list does not depend on
    // the dates.
    connect(edit, &QDateEdit::dateChanged, this, [this] {
      if (Periodo->isChecked()) Filter();
    });
    return edit;
  };
  Dal = date("Dal");
  auto* to = new QLabel("al", this);
  to->setFont(formlook::Font(18));
  filters->addWidget(to);
  Al = date("Al");
  layout->addLayout(filters);

  Tabella = new QTableView(this);
  Tabella->setObjectName("Tabella");
  Tabella->setModel(&model_);
  listlook::Apply(Tabella);
  Tabella->setFont(listlook::RowFont());
  Tabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Tabella->setSelectionBehavior(QAbstractItemView::SelectRows);
  Tabella->setSelectionMode(QAbstractItemView::MultiSelection);
  Tabella->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  Tabella->setWordWrap(false);
  Tabella->horizontalScrollBar()->setStyle(listlook::FingerScrollStyle());
  Tabella->verticalHeader()->setVisible(false);
  // Fixed row heights: the view never measures 100 000 rows.
  Tabella->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  Tabella->verticalHeader()->setDefaultSectionSize(listlook::RowHeight(Tabella->font()));
  QHeaderView* headings = Tabella->horizontalHeader();
  headings->setFont(formlook::Font(15));
  headings->setMinimumHeight(formlook::Px(48));
  headings->setSectionsClickable(true);
  headings->setSortIndicatorShown(true);
  headings->setStretchLastSection(false);
  // Widths from the widest value a column holds or its heading, not from
  // the rows; the grower's name and the note share what is left, so the
  // whole row stays on the screen.
  const QFontMetrics fm(Tabella->font()), hm(headings->font());
  // Samples of each column's widest value. The name and note are empty here because they stretch
  // to fill the space left.
  static constexpr const char* kWidest[kLotColumnCount] = {
      "100000", "00/00/0000", "00:00", "00", "000000", "C000", "", "", "0000", "00000,0"};
  for (int c = 0; c < kLotColumnCount; ++c) {
    const int text = std::max(fm.horizontalAdvance(kWidest[c]),
                              hm.horizontalAdvance(LotColumnHeading(static_cast<LotColumn>(c))));
    headings->resizeSection(c, text + formlook::Px(16));
  }
  headings->setSectionResizeMode(static_cast<int>(LotColumn::Name), QHeaderView::Stretch);
  headings->setSectionResizeMode(static_cast<int>(LotColumn::Note), QHeaderView::Stretch);
  Tabella->setSortingEnabled(true);
  // This goes through the model's sort, so the model's column and order start at the lot number,
  // ascending.
  Tabella->sortByColumn(static_cast<int>(LotColumn::Number), Qt::AscendingOrder);
  layout->addWidget(Tabella, 1);

  Nota = new QLabel(this);
  Nota->setObjectName("Nota");
  Nota->setFont(formlook::Font(16));
  layout->addWidget(Nota);

  auto* keys = new QHBoxLayout;
  auto key = [this, keys](const char* caption, const char* name) {
    return formlook::AddRowKey(this, keys, caption, name);
  };
  auto* none = key("Nessuna", "Nessuna");
  keys->addStretch(1);
  Stampa = key("Stampa", "Stampa");
  Esporta = key("Esporta CSV", "Esporta");
  Chiudi = key("Chiudi", "Chiudi");
  layout->addLayout(keys);

  connect(Cerca, &QLineEdit::textChanged, this, &TLotListWindow::Filter);
  connect(Periodo, &QCheckBox::toggled, this, &TLotListWindow::Filter);
  connect(Tabella->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TLotListWindow::ShowCount);
  connect(none, &QPushButton::clicked, Tabella, &QTableView::clearSelection);
  connect(Stampa, &QPushButton::clicked, this, &TLotListWindow::StampaClick);
  connect(Esporta, &QPushButton::clicked, this, &TLotListWindow::EsportaClick);
  connect(Chiudi, &QPushButton::clicked, this, &QDialog::accept);
  // Blocked so that setting today's dates starts no filtering before a table is loaded.
  const QSignalBlocker a(Dal), b(Al);
  Dal->setDate(QDate::currentDate());
  Al->setDate(QDate::currentDate());
  resize(formlook::Px(1000), formlook::Px(700));
}

void TLotListWindow::Reload() {
  std::string bytes, error;
  // A read that fails is reported, and the table is still built from whatever bytes came back,
  // which can be none.
  if (parts_.readArchive && !parts_.readArchive(bytes, error)) dialogs_.Error(error);
  auto table = std::make_shared<const cLotTable>(std::move(bytes));
  // The range offered: the archive's own first and last day.
  if (table->FirstDay() != 0 && !Periodo->isChecked()) {
    const QSignalBlocker a(Dal), b(Al);
    Dal->setDate(DateOf(table->FirstDay()));
    Al->setDate(DateOf(table->LastDay()));
  }
  // The table is set before Filter, because Filter selects rows from it.
  model_.SetTable(std::move(table));
  Filter();
}

LotQuery TLotListWindow::Query() const {
  LotQuery query;
  query.text = Cerca->text().trimmed().toStdString();
  // Without the period the query keeps its default days. ChosenText tests firstDay against 0 for
  // this case.
  if (Periodo->isChecked()) {
    query.firstDay = DayOf(Dal->date());
    query.lastDay = DayOf(Al->date());
  }
  return query;
}

void TLotListWindow::Filter() {
  // A selection names view rows, which point to other lots once the shown rows change, so it is
  // dropped first.
  Tabella->clearSelection();
  model_.Show(model_.Table().Select(Query()));
  ShowCount();
}

void TLotListWindow::ShowCount() {
  const size_t shown = model_.Rows().size();
  QString note = Count(shown) + " su " + QString::number(model_.Table().Count());
  const qsizetype chosen = Tabella->selectionModel()->selectedRows().size();
  // The note reads, for example, "12 bolle su 340, 2 scelte".
  if (chosen > 0) note += ", " + QString::number(chosen) + (chosen == 1 ? " scelta" : " scelte");
  Nota->setText(note);
}

std::vector<int> TLotListWindow::ChosenRows() const {
  QModelIndexList chosen = Tabella->selectionModel()->selectedRows();
  // With nothing selected, every shown row is chosen, in the order shown.
  if (chosen.isEmpty()) return model_.Rows();
  // Sorted by view row so that the rows follow the list's order, not the order they were clicked.
  std::sort(chosen.begin(), chosen.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  std::vector<int> rows;
  rows.reserve(static_cast<size_t>(chosen.size()));
  for (const QModelIndex& index : chosen) rows.push_back(model_.Rows()[static_cast<size_t>(index.row())]);
  return rows;
}

std::string TLotListWindow::ChosenText() const {
  const LotQuery query = Query();
  std::string text = Tabella->selectionModel()->hasSelection() ? "Bolle scelte" : "Tutte le bolle";
  if (!query.text.empty()) text += " con \"" + query.text + "\"";
  if (query.firstDay != 0)
    text += " dal " + Dal->date().toString(QStringLiteral("dd/MM/yyyy")).toStdString() + " al " +
            Al->date().toString(QStringLiteral("dd/MM/yyyy")).toStdString();
  return text;
}

void TLotListWindow::StampaClick() {
  std::vector<int> rows = ChosenRows();
  if (rows.empty()) {
    dialogs_.Information(kNothing);
    return;
  }
  // The shared table goes with the page, so the page's rows stay valid even if a reload replaces
  // the model's table.
  if (parts_.print) parts_.print(LotListPage{model_.SharedTable(), std::move(rows), ChosenText()});
}

void TLotListWindow::EsportaClick() {
  const std::vector<int> rows = ChosenRows();
  if (rows.empty()) {
    dialogs_.Information(kNothing);
    return;
  }
  QString why;
  // An empty path means no file could be made, and why holds the reason.
  const QString path = parts_.newCsv ? parts_.newCsv(why) : QString();
  if (path.isEmpty()) {
    dialogs_.Error(why.toStdString());
    return;
  }
  std::vector<int> lots(rows.size());
  // Table rows count from 0, while FromLots numbers lots from 1, so row 0 is lot 1.
  std::transform(rows.begin(), rows.end(), lots.begin(), [](int row) { return row + 1; });
  std::string error;
  if (!ReplaceFile(path.toStdString(), lotcsv::FromLots(model_.Table().Bytes(), lots), error)) {
    // The file newCsv made is removed, so a failed export leaves no partial CSV behind.
    QFile::remove(path);
    dialogs_.Error("Esportazione non riuscita: " + error);
    return;
  }
  dialogs_.Information(kExported + path.toStdString());
}
