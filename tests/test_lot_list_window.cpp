// "Elenco Bolle": the list over an archive, its headings and sorting, the
// search and the range, the CSV of the lots chosen and the printed list.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <regex>

#include "LotCsv.h"
#include "LotListWindow.h"
#include "ReportOutput.h"
#include "TempDir.h"
#include "pv6arc.h"

namespace {

// Builds one lot with the program, time and declared weight fixed, so only the date, code, name,
// note and first class total vary between lots. The list shows that total in kilograms with one
// decimal: "15000" appears as "15,0".
rcBolla Lot(const std::string& date, const std::string& code, const std::string& name,
            const std::string& note, const std::string& first) {
  rcBolla lot;
  lot.NProgramma = " 1";
  lot.DataBolla = date;
  lot.TimeBolla = "08:00";
  lot.TotalePart = "10";
  lot.CodProd = code;
  lot.NomeProd = name;
  lot.Note = note;
  lot.TotC[0] = first;
  return lot;
}

// Four lots whose list numbers 1 to 4 follow this order. The dates make the text order differ from
// the day order, since "28-08-26" is the earliest day. Lot 4 holds "Rossi" only in its note.
std::string Archive() {
  std::string archive;
  for (const rcBolla& lot :
       {Lot("02-09-26", "R12", "ROSSI", "", "3000"), Lot("03-09-26", "V07", "VERDI", "", "15000"),
        Lot("04-10-26", "R12", "ROSSI", "seconda", "700"),
        Lot("28-08-26", "B1", "BIANCHI", "da Rossi", "200")})
    archive += cLotArchive::BuildRecord(lot);
  return archive;
}

// Returns the command's standard output, read in 4096-byte chunks until fread gives 0. If popen
// fails it returns an empty string.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// The window is declared last so that it is destroyed first, before the fields its lambdas capture
// through this. The lambdas read archive and readable when they are called, so a test may change
// them after construction and before Reload.
struct Window {
  TempDir dir;
  ScriptedDialogs dialogs;
  std::string archive = Archive();
  bool readable = true;
  std::vector<LotListPage> printed;
  std::unique_ptr<TLotListWindow> window;

  Window() {
    TLotListWindow::Parts parts;
    // When unreadable, returns false with the error text, which the window shows as an Error
    // dialog with an empty list.
    parts.readArchive = [this](std::string& bytes, std::string& error) {
      if (!readable) {
        error = "archivio illeggibile";
        return false;
      }
      bytes = archive;
      return true;
    };
    // Each export asks for a new file in the temp dir, so a second export lands in "elenco-2.csv"
    // rather than overwriting the first.
    parts.newCsv = [this](QString& why) {
      return cReportOutput::NewFile(QString::fromStdString(dir.path), "elenco", "csv", why);
    };
    // Pages are kept instead of printed, so a test can check whether Stampa printed anything.
    parts.print = [this](const LotListPage& page) { printed.push_back(page); };
    window = std::make_unique<TLotListWindow>(std::move(parts), dialogs);
  }
  // The numbers of the lots in the order shown.
  std::vector<std::string> Shown() const {
    std::vector<std::string> numbers;
    const QAbstractItemModel* m = window->Tabella->model();
    // Column 0 holds the lot's number.
    for (int r = 0; r < m->rowCount(); ++r) numbers.push_back(m->index(r, 0).data().toString().toStdString());
    return numbers;
  }
  void TapHeading(LotColumn column) {
    QHeaderView* h = window->Tabella->horizontalHeader();
    const int c = static_cast<int>(column);
    // Clicks 5 pixels inside the heading's left edge, which lands on that heading whatever its
    // width. The tests that tap show the window first.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(c) + 5, 5));
  }
  void TapRow(int row) {
    QTableView* t = window->Tabella;
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(row, 1)).center());
  }
};

using Numbers = std::vector<std::string>;

}  // namespace

TEST(LotListWindow, HeadingsSortByTheirColumnAndATapAgainTurnsTheOrder) {
  Window w;
  w.window->show();
  w.window->Reload();
  const QAbstractItemModel* m = w.window->Tabella->model();
  ASSERT_EQ(m->columnCount(), kLotColumnCount);
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Data");
  EXPECT_EQ(m->headerData(9, Qt::Horizontal).toString(), "Lav. kg");
  // Before any tap the rows keep the archive's order.
  EXPECT_EQ(w.Shown(), (Numbers{"1", "2", "3", "4"}));
  EXPECT_EQ(w.window->Nota->text(), "4 bolle su 4");
  // By day: "28-08-26" comes first though it reads last as a text.
  w.TapHeading(LotColumn::Date);
  EXPECT_EQ(w.Shown(), (Numbers{"4", "1", "2", "3"}));
  // A second tap on the same heading reverses the order.
  w.TapHeading(LotColumn::Date);
  EXPECT_EQ(w.Shown(), (Numbers{"3", "2", "1", "4"}));
  // By weight as a number: 0,2 0,7 3,0 15,0.
  w.TapHeading(LotColumn::Graded);
  EXPECT_EQ(w.Shown(), (Numbers{"4", "3", "1", "2"}));
  // After the sort, row 3 is lot 2, whose 15000 shows as "15,0".
  EXPECT_EQ(m->index(3, 9).data().toString(), "15,0");
}

TEST(LotListWindow, SearchAndRangeNarrowTheListAsTheyChange) {
  Window w;
  w.window->Reload();
  // The range offered is the archive's own.
  EXPECT_EQ(w.window->Dal->date(), QDate(2026, 8, 28));
  EXPECT_EQ(w.window->Al->date(), QDate(2026, 10, 4));
  w.window->Cerca->setText("rossi");  // name and note, any capitals
  // Lot 4 matches only through its note "da Rossi".
  EXPECT_EQ(w.Shown(), (Numbers{"1", "3", "4"}));
  w.window->Periodo->setChecked(true);
  w.window->Dal->setDate(QDate(2026, 9, 1));
  w.window->Al->setDate(QDate(2026, 9, 30));
  // September drops lot 3 (4 October) and lot 4 (28 August), leaving lot 1.
  EXPECT_EQ(w.Shown(), (Numbers{"1"}));
  EXPECT_EQ(w.window->Nota->text(), "1 bolla su 4");
  w.window->Cerca->clear();
  // Clearing the search keeps the range, so lots 1 and 2, both in September, come back.
  EXPECT_EQ(w.Shown(), (Numbers{"1", "2"}));
  w.window->Periodo->setChecked(false);
  EXPECT_EQ(w.Shown().size(), 4u);
}

TEST(LotListWindow, EsportaWritesTheChosenLotsInTheExportsFormOrAllThoseShown) {
  Window w;
  w.window->show();
  w.window->Reload();
  w.TapHeading(LotColumn::Date);  // 4 1 2 3
  w.TapRow(3);                    // lot 3
  w.TapRow(0);                    // lot 4
  // The note counts the lots shown, then those chosen.
  EXPECT_EQ(w.window->Nota->text(), "4 bolle su 4, 2 scelte");
  w.window->Esporta->click();
  auto told = w.dialogs.Texts(ScriptedDialogs::Kind::Information);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], "Elenco esportato in " + (w.dir / "elenco.csv"));
  // The rows in the order shown, each as the whole archive's export writes
  // it under the lot's own number.
  const std::string whole = lotcsv::FromArchive(w.archive);
  auto line = [&whole](int n) {
    size_t at = 0;
    for (int k = 0; k < n; ++k) at = whole.find("\r\n", at) + 2;
    return whole.substr(at, whole.find("\r\n", at) + 2 - at);
  };
  // The exported file starts with the UTF-8 byte order mark before the header.
  const std::string header = "\xEF\xBB\xBF" + lotcsv::Header() + "\r\n";
  // Lot 3 was tapped first, yet lot 4 is written first: rows follow the order shown, not the order
  // chosen.
  EXPECT_EQ(w.dir.Read("elenco.csv"), header + line(4) + line(3));
  // The row starts with the lot's number and its date rewritten from "04-10-26" as "04/10/2026".
  EXPECT_EQ(line(3).substr(0, 13), "3;04/10/2026;");

  // None chosen: those the search leaves.
  w.window->Tabella->clearSelection();
  w.window->Cerca->setText("verdi");
  w.window->Esporta->click();
  // With no selection, the export takes every lot the search leaves.
  EXPECT_EQ(w.dir.Read("elenco-2.csv"), header + line(2));
  // Nothing shown: nothing to write, and the operator is told.
  w.window->Cerca->setText("nessuno");
  w.window->Esporta->click();
  w.window->Stampa->click();
  told = w.dialogs.Texts(ScriptedDialogs::Kind::Information);
  ASSERT_EQ(told.size(), 4u);
  // Entries 0 and 1 are the two export confirmations, so the empty Esporta and Stampa are entries
  // 2 and 3.
  EXPECT_EQ(told[2], TLotListWindow::kNothing);
  EXPECT_EQ(told[3], TLotListWindow::kNothing);
  EXPECT_FALSE(std::filesystem::exists(w.dir / "elenco-3.csv"));
  EXPECT_TRUE(w.printed.empty());
}

TEST(LotListWindow, AnArchiveThatCannotBeReadIsSaidAndListsNothing) {
  Window w;
  w.readable = false;
  w.window->Reload();
  EXPECT_EQ(w.dialogs.Texts(ScriptedDialogs::Kind::Error), std::vector<std::string>{"archivio illeggibile"});
  EXPECT_TRUE(w.Shown().empty());
  EXPECT_EQ(w.window->Nota->text(), "0 bolle su 0");
}

TEST(LotCsv, TheLotsChosenAreTheirRowsOfTheWholeExportInTheOrderGiven) {
  std::string archive;
  // Codes cycle over 97 values; the first class total is the lot's index.
  for (int n = 0; n < 5000; ++n)
    archive +=
        cLotArchive::BuildRecord(Lot("01-09-26", "C" + std::to_string(n % 97), "G", "", std::to_string(n)));
  const std::string whole = lotcsv::FromArchive(archive);
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = whole.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(whole.substr(at, end + 2 - at));
  // The header plus one line per record.
  ASSERT_EQ(lines.size(), 5001u);
  // Backwards over more lots than one block of conversion holds, with
  // numbers that have no record among them.
  std::vector<int> lots{0, 5001, -3};
  std::string expected = lines[0];
  for (int n = 5000; n >= 1; --n) {
    lots.push_back(n);
    expected += lines[static_cast<size_t>(n)];
  }
  int rows = 0;
  EXPECT_EQ(lotcsv::FromLots(archive, lots, &rows), expected);
  // rows counts only the rows written, not the numbers given.
  EXPECT_EQ(rows, 5000);
  EXPECT_EQ(lotcsv::FromLots(archive, {}, &rows), lines[0]);
  EXPECT_EQ(rows, 0);
}

TEST(LotListWindow, ThePrintedListTakesAsManySheetsAsItNeedsWithItsHeadingsOnEach) {
  TempDir dir;
  std::string archive;
  for (int i = 0; i < 150; ++i)
    archive += cLotArchive::BuildRecord(
        Lot("10-09-26", "C" + std::to_string(i), "GROWER " + std::to_string(i), "", "1000"));
  // The page shares the table and lists the rows to print under the given title.
  LotListPage page{std::make_shared<const cLotTable>(archive), {}, "Tutte le bolle"};
  // Rows are given backwards to check that printing keeps the given order.
  for (int i = 149; i >= 0; --i) page.rows.push_back(i);
  cReportOutput::Job job;
  job.docName = "elenco";
  job.draw = [&page](QPainter& painter) { DrawLotList(painter, page); };
  dir.Write("l.pdf", "");
  const QString path = QString::fromStdString(dir / "l.pdf");
  QString error;
  ASSERT_TRUE(cReportOutput::WritePdf(path, job, error)) << error.toStdString();
  // Relies on pdfinfo being installed. Its error output is merged in so a failed match shows why.
  const std::string info = Shell("pdfinfo '" + path.toStdString() + "' 2>&1");
  std::smatch pages;
  ASSERT_TRUE(std::regex_search(info, pages, std::regex("Pages:\\s+(\\d+)"))) << info;
  const int sheets = std::stoi(pages[1]);
  EXPECT_GT(sheets, 1);
  const std::string text = Shell("pdftotext -layout '" + path.toStdString() + "' -");
  // Every lot once, in the order given; the headings and the sheet's
  // number on every sheet.
  size_t at = 0;
  // Each search starts where the previous lot was found, which proves the order. The trailing
  // space keeps "GROWER 1 " from matching "GROWER 14".
  for (int i = 149; i >= 0; --i) {
    const size_t found = text.find("GROWER " + std::to_string(i) + " ", at);
    ASSERT_NE(found, std::string::npos) << i;
    at = found;
  }
  size_t headings = 0;
  // Counts every "Lav. kg" heading, which must be one per sheet.
  for (size_t p = 0; (p = text.find("Lav. kg", p)) != std::string::npos; ++p) ++headings;
  EXPECT_EQ(headings, static_cast<size_t>(sheets));
  const std::string last = std::to_string(sheets);
  // The last sheet's footer gives the lot count and "Pagina N di N".
  EXPECT_TRUE(std::regex_search(text, std::regex("150 bolle\\s+-\\s+Pagina " + last + " di " + last)))
      << text;
  // Even zero rows take one sheet. At 40 rows a sheet, 80 rows fill two and 81 need a third.
  EXPECT_EQ(LotListSheets(0, 40), 1);
  EXPECT_EQ(LotListSheets(80, 40), 2);
  EXPECT_EQ(LotListSheets(81, 40), 3);
}
