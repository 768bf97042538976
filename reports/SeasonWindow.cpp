/*
 * Sums the lot archive over a date range by grower, by program and in total, shows the sums in a
 * table, prints them and exports them as CSV. Each change of either date edit runs Sum, which
 * rebuilds summary_ from archive_ and refills the table and the note. Reload fills archive_
 * through parts_.readArchive and then sums, so the table stays empty until Reload has run.
 * Printing and export both use the last summary_ with the edits' dates as texts, so they carry
 * what the table shows. DrawSeasonReport draws that summary on one sheet, shrinking the type until
 * it fits.
 */
#include "SeasonWindow.h"

#include <QDateEdit>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPaintDevice>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "AtomicFile.h"
#include "FormLook.h"

namespace {

// Kilograms of grams as the operator reads them: one decimal, a comma.
QString Kg(std::int64_t grams) {
  // The Italian locale gives the decimal comma, and the group separator is left out: 1234567 grams
  // reads "1234,6", not "1.234,6".
  QLocale italian(QLocale::Italian, QLocale::Italy);
  italian.setNumberOptions(QLocale::OmitGroupSeparator);
  return italian.toString(static_cast<double>(grams) / 1000.0, 'f', 1);
}

// Turns a calendar date into the day number that SummariseSeason takes as the bounds of the range.
int DayOf(const QDate& d) {
  return DayNumber(d.year(), d.month(), d.day());
}

// Headings and Cells both lay out these six columns, then twelve class columns, then the two waste
// columns: 20 in all.
constexpr int kFixedColumns = 6;  // what, code, name, lots, declared, graded

QStringList Headings() {
  QStringList h{"", "Codice", "Nome", "Bolle", "Dichiarato kg", "Lavorato kg"};
  for (int k = 1; k <= 12; ++k) h << "Cal. " + QString::number(k) + " kg";
  h << "Scarto Banchi kg"
    << "Scarto Sel. kg";
  return h;
}

// Must keep the order of Headings. The declared figure is already in kilograms and prints as a
// whole number; the graded, class and waste figures are grams turned into kilograms.
QStringList Cells(const QString& what, const SeasonRow& r) {
  QStringList cells{what,
                    QString::fromStdString(r.code),
                    QString::fromStdString(r.name),
                    QString::number(r.lots),
                    QString::number(r.declaredKg),
                    Kg(r.graded)};
  for (const std::int64_t grams : r.classes) cells << Kg(grams);
  cells << Kg(r.wasteBench) << Kg(r.wasteSelection);
  return cells;
}

}  // namespace

void DrawSeasonReport(QPainter& painter, const SeasonPage& in) {
  const int width = painter.device() ? painter.device()->width() : 0;
  const int height = painter.device() ? painter.device()->height() : 0;
  if (width <= 0 || height <= 0) return;
  const SeasonSummary& s = in.summary;
  // A row per grower and program on two lines (its figures, then its
  // classes), the headings, the total and the note.
  const int lines = 8 + 2 * static_cast<int>(s.growers.size() + s.programs.size() + 1) + 4;
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setStyleHint(QFont::Monospace);
  // The type starts at 10 points and drops one point at a time while the line height times the
  // line count exceeds the sheet less its top and bottom margins. It stops at 4 points even if the
  // page still overflows. For example, 3 growers and 2 programs need 8 + 2 * 6 + 4 = 24 lines.
  int points = 10;
  font.setPointSize(points);
  const int top = height / 20, left = width / 12, right = width - width / 12;
  // Smaller type until every line fits the sheet, then closer lines.
  while (points > 4 && QFontMetrics(font, painter.device()).height() * lines > height - 2 * top)
    font.setPointSize(--points);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QFontMetrics fm(font, painter.device());
  // The line step never exceeds the font height. When even 4-point type overflows, the lines are
  // packed closer, down to an equal share of the usable height each.
  const int step = std::min(fm.height(), (height - 2 * top) / std::max(lines, 1));
  int y = top;
  auto text = [&](int x, const QString& t) { painter.drawText(x, y + fm.ascent(), t); };
  // Draws text that ends at x, so that number columns line up on their right edge.
  auto right_ = [&](int x, const QString& t) {
    painter.drawText(x - fm.horizontalAdvance(t), y + fm.ascent(), t);
  };
  // Draws the rule halfway down a step and uses up that step.
  auto rule = [&] {
    painter.drawLine(left, y + step / 2, right, y + step / 2);
    y += step;
  };
  const int span = right - left;
  // A column at a percentage of the span between the margins, for example col(52) = left + span *
  // 52 / 100.
  auto col = [&](int percent) { return left + span * percent / 100; };
  QFont bold = font;
  bold.setBold(true);
  painter.setFont(bold);
  text(left, QStringLiteral("RIEPILOGO BOLLE dal %1 al %2")
                 .arg(QString::fromStdString(in.from), QString::fromStdString(in.to)));
  y += 2 * step;
  painter.setFont(font);
  auto headings = [&] {
    text(col(0), QStringLiteral("Codice  Nome"));
    right_(col(52), QStringLiteral("Bolle"));
    right_(col(66), QStringLiteral("Dichiar. kg"));
    right_(col(82), QStringLiteral("Lavorato kg"));
    right_(col(100), QStringLiteral("Scarti kg B/S"));
    y += step;
  };
  // Each row takes two steps: its figures on the first, then its twelve classes as "k:kg" pairs,
  // indented to 4 %.
  auto row = [&](const SeasonRow& r, const QString& label) {
    text(col(0), label);
    right_(col(52), QString::number(r.lots));
    right_(col(66), QString::number(r.declaredKg));
    right_(col(82), Kg(r.graded));
    right_(col(100), Kg(r.wasteBench) + " / " + Kg(r.wasteSelection));
    y += step;
    QString classes;
    for (size_t k = 0; k < 12; ++k) classes += QString::number(k + 1) + ":" + Kg(r.classes[k]) + " ";
    text(col(4), classes.trimmed());
    y += step;
  };
  painter.setFont(bold);
  text(left, QStringLiteral("-> PRODUTTORI <-"));
  y += step;
  painter.setFont(font);
  headings();
  rule();
  // The program rows reuse the grower columns, and their headings are not repeated.
  for (const SeasonRow& r : s.growers)
    row(r, QString::fromStdString(r.code).leftJustified(7, ' ') + " " + QString::fromStdString(r.name));
  y += step;
  painter.setFont(bold);
  text(left, QStringLiteral("-> PROGRAMMI <-"));
  y += step;
  painter.setFont(font);
  rule();
  for (const SeasonRow& r : s.programs)
    row(r, QString::fromStdString(r.code) + " - " + QString::fromStdString(r.name));
  rule();
  painter.setFont(bold);
  row(s.total, QStringLiteral("TOTALE"));
  painter.setFont(font);
  // The note goes on the line after the total, with no further step.
  if (!s.Note().empty()) text(left, QString::fromStdString(s.Note()));
}

TSeasonWindow::TSeasonWindow(Parts parts, OperatorDialogs& dialogs, QWidget* parent)
    : QDialog(parent), parts_(std::move(parts)), dialogs_(dialogs) {
  setObjectName("TSeasonWindow");
  setWindowTitle(kCaption);
  formlook::Apply(this);
  auto* layout = new QVBoxLayout(this);
  QLabel* title = formlook::NewTitle(this, 22, false);
  title->setText(kCaption);

  auto* range = new QHBoxLayout;
  range->addWidget(title, 1);
  // Builds a labelled date edit in the range row. Its changes re-sum the archive already loaded;
  // they do not read it again.
  auto date = [this, range](const char* caption, const char* name) {
    auto* label = new QLabel(caption, this);
    label->setFont(formlook::Font(18));
    range->addWidget(label);
    auto* edit = new QDateEdit(this);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setFont(formlook::Font(20));
    edit->setMinimumHeight(formlook::Px(52));  // a finger's width
    edit->setMinimumWidth(formlook::Px(200));
    range->addWidget(edit);
    connect(edit, &QDateEdit::dateChanged, this, &TSeasonWindow::Sum);
    return edit;
  };
  const QDate today = QDate::currentDate();
  Dal = date("Dal", "Dal");
  Al = date("al", "Al");
  {
    // The initial dates are set with signals blocked because Sum writes to Tabella, which is
    // created only further down. Sum therefore does not run here.
    const QSignalBlocker a(Dal), b(Al);
    Dal->setDate(QDate(today.year(), 1, 1));
    Al->setDate(today);
  }
  layout->addLayout(range);

  Tabella = new QTableWidget(this);
  Tabella->setObjectName("Tabella");
  Tabella->setColumnCount(static_cast<int>(Headings().size()));
  Tabella->setHorizontalHeaderLabels(Headings());
  Tabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Tabella->setSelectionBehavior(QAbstractItemView::SelectRows);
  Tabella->setFont(formlook::Font(16, false));
  Tabella->horizontalHeader()->setFont(formlook::Font(15));
  Tabella->verticalHeader()->setVisible(false);
  Tabella->verticalHeader()->setDefaultSectionSize(formlook::Px(40));
  Tabella->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  Tabella->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  Tabella->setStyleSheet(
      QString("QScrollBar:vertical { width: %1px; } QScrollBar:horizontal { height: %1px; }")
          .arg(formlook::Px(40)));
  layout->addWidget(Tabella, 1);

  Nota = new QLabel(this);
  Nota->setObjectName("Nota");
  Nota->setFont(formlook::Font(16));
  Nota->setWordWrap(true);
  layout->addWidget(Nota);

  auto* keys = new QHBoxLayout;
  auto key = [this, keys](const char* caption, const char* name) {
    return formlook::AddRowKey(this, keys, caption, name);
  };
  keys->addStretch(1);
  Stampa = key("Stampa", "Stampa");
  Esporta = key("Esporta CSV", "Esporta");
  Chiudi = key("Chiudi", "Chiudi");
  layout->addLayout(keys);
  connect(Stampa, &QPushButton::clicked, this, &TSeasonWindow::StampaClick);
  connect(Esporta, &QPushButton::clicked, this, &TSeasonWindow::EsportaClick);
  connect(Chiudi, &QPushButton::clicked, this, &QDialog::accept);
  resize(formlook::Px(1000), formlook::Px(700));
}

std::string TSeasonWindow::FromText() const {
  return Dal->date().toString(QStringLiteral("dd/MM/yyyy")).toStdString();
}
std::string TSeasonWindow::ToText() const {
  return Al->date().toString(QStringLiteral("dd/MM/yyyy")).toStdString();
}

void TSeasonWindow::Reload() {
  // If the read fails, the error is shown and the sum still runs on whatever the reader left in
  // archive_.
  archive_.clear();
  std::string error;
  if (parts_.readArchive && !parts_.readArchive(archive_, error)) dialogs_.Error(error);
  Sum();
}

void TSeasonWindow::Sum() {
  summary_ = SummariseSeason(archive_, DayOf(Dal->date()), DayOf(Al->date()));
  // Program rows take their names from parts_.programName, keyed by the row's code read as a
  // number.
  if (parts_.programName)
    for (SeasonRow& r : summary_.programs) r.name = parts_.programName(std::stoi(r.code));
  // One row for each grower, one for each program, and the total row last.
  const int rows = static_cast<int>(summary_.growers.size() + summary_.programs.size() + 1);
  // Repainting is held off while the table is refilled, so it repaints once at the end.
  Tabella->setUpdatesEnabled(false);
  Tabella->clearContents();
  Tabella->setRowCount(rows);
  int row = 0;
  auto put = [&](const QString& what, const SeasonRow& r, bool bold) {
    const QStringList cells = Cells(what, r);
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // Columns from the lot count onwards hold numbers and are right-aligned.
      if (c >= 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (bold) {
        QFont f = Tabella->font();
        f.setBold(true);
        item->setFont(f);
      }
      Tabella->setItem(row, c, item);
    }
    ++row;
  };
  for (const SeasonRow& r : summary_.growers) put(QStringLiteral("Produttore"), r, false);
  for (const SeasonRow& r : summary_.programs) put(QStringLiteral("Programma"), r, false);
  put(QStringLiteral("Totale"), summary_.total, true);
  Tabella->resizeColumnsToContents();
  Tabella->setUpdatesEnabled(true);
  // "bolla" is used only for exactly one lot; zero reads "0 bolle".
  QString note = QString::number(summary_.total.lots) + (summary_.total.lots == 1 ? " bolla" : " bolle") +
                 " dal " + QString::fromStdString(FromText()) + " al " + QString::fromStdString(ToText());
  if (!summary_.Note().empty()) note += ". " + QString::fromStdString(summary_.Note());
  Nota->setText(note);
}

void TSeasonWindow::StampaClick() {
  // Printing sends the range texts and the summary last shown. Nothing happens when no printer
  // part is given.
  if (parts_.print) parts_.print(SeasonPage{FromText(), ToText(), summary_});
}

void TSeasonWindow::EsportaClick() {
  QString why;
  // An empty path means no file could be opened, and why then holds the message shown to the
  // operator.
  const QString path = parts_.newCsv ? parts_.newCsv(why) : QString();
  if (path.isEmpty()) {
    dialogs_.Error(why.toStdString());
    return;
  }
  std::string error;
  if (!ReplaceFile(path.toStdString(), seasoncsv::Text(summary_), error)) {
    // After a failed write the file at path is removed, so a failed export leaves no file behind.
    QFile::remove(path);
    dialogs_.Error("Esportazione non riuscita: " + error);
    return;
  }
  dialogs_.Information(kExported + path.toStdString());
}
