// "Riepilogo": the window over an archive, its CSV and its printed page.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <cstdio>
#include <regex>

#include "ReportOutput.h"
#include "SeasonWindow.h"
#include "TempDir.h"
#include "pv6arc.h"

namespace {

// Builds a lot whose declared weight is "10", whose waste is zero and which has only its first
// class set.
rcBolla Lot(const std::string& program, const std::string& date, const std::string& code,
            const std::string& name, const std::string& first) {
  rcBolla lot;
  lot.NProgramma = program;
  lot.DataBolla = date;
  lot.TimeBolla = "08:00";
  lot.TotalePart = "10";
  lot.CodProd = code;
  lot.NomeProd = name;
  lot.TotC[0] = first;
  lot.Pesato = "0";
  lot.NonPesato = "0";
  return lot;
}

// The parts' lambdas capture this, so the fixture must stay where it was built. They read archive
// and readable when called, so changing either after construction takes effect at the next Reload.
// printed collects the pages handed to the print part.
struct Window {
  TempDir dir;
  ScriptedDialogs dialogs;
  std::string archive;
  bool readable = true;
  std::vector<SeasonPage> printed;
  std::unique_ptr<TSeasonWindow> window;

  Window() {
    for (const rcBolla& lot :
         {Lot(" 1", "02-09-26", "R12", "ROSSI", "3000"), Lot(" 2", "03-09-26", "V07", "VERDI", "1500"),
          Lot(" 1", "04-10-26", "R12", "ROSSI", "700")})
      archive += cLotArchive::BuildRecord(lot);
    // A lot dated 31 February, which LotDay rejects, so every summary here reports one unreadable
    // date.
    archive += cLotArchive::BuildRecord(Lot(" 1", "31-02-26", "X", "ROTTA", "1"));
    TSeasonWindow::Parts parts;
    parts.readArchive = [this](std::string& bytes, std::string& error) {
      if (!readable) {
        error = "archivio illeggibile";
        return false;
      }
      bytes = archive;
      return true;
    };
    // Only program 1 has a name, which is why the row for program "01" shows "MELE".
    parts.programName = [](int n) { return n == 1 ? std::string("MELE") : std::string(); };
    parts.newCsv = [this](QString& why) {
      return cReportOutput::NewFile(QString::fromStdString(dir.path), "riepilogo", "csv", why);
    };
    // Pages are recorded instead of printed, so the test can inspect what Stampa hands over.
    parts.print = [this](const SeasonPage& page) { printed.push_back(page); };
    window = std::make_unique<TSeasonWindow>(std::move(parts), dialogs);
  }
  void Range(QDate from, QDate to) {
    window->Dal->setDate(from);
    window->Al->setDate(to);
  }
  // Returns an empty text for a cell that has no item, so a missing cell fails the comparison
  // instead of dereferencing null.
  QString Cell(int row, int column) const {
    const QTableWidgetItem* item = window->Tabella->item(row, column);
    return item ? item->text() : QString();
  }
};

}  // namespace

// September holds ROSSI's 3000 and VERDI's 1500, giving 2 growers + 2 programs + the total = 5
// rows. On screen the weight shows with one decimal, so 4500 gives "4,5". Widening the end date to
// October adds 700, making 5200 show as "5,2".
TEST(SeasonWindow, TheRangeOnScreenIsSummedAtOnceAndTheSkippedLotsAreSaid) {
  Window w;
  // Reload reads the archive before the range is set; changing a date alone then re-sums, as the
  // October step shows.
  w.window->Reload();
  w.Range(QDate(2026, 9, 1), QDate(2026, 9, 30));
  // Two growers, two programs (named from the store), the total.
  ASSERT_EQ(w.window->Tabella->rowCount(), 5);
  EXPECT_EQ(w.Cell(0, 0), "Produttore");
  EXPECT_EQ(w.Cell(0, 2), "ROSSI");
  EXPECT_EQ(w.Cell(0, 3), "1");
  EXPECT_EQ(w.Cell(0, 5), "3,0");
  EXPECT_EQ(w.Cell(2, 0), "Programma");
  EXPECT_EQ(w.Cell(2, 1), "01");
  EXPECT_EQ(w.Cell(2, 2), "MELE");
  EXPECT_EQ(w.Cell(4, 0), "Totale");
  EXPECT_EQ(w.Cell(4, 3), "2");
  EXPECT_EQ(w.Cell(4, 5), "4,5");
  EXPECT_EQ(w.window->Nota->text(),
            "2 bolle dal 01/09/2026 al 30/09/2026. Non conteggiate: 1 bolla con la data non leggibile.");
  // October too: ROSSI's second lot joins.
  w.window->Al->setDate(QDate(2026, 10, 31));
  EXPECT_EQ(w.Cell(0, 3), "2");
  EXPECT_EQ(w.Cell(4, 5), "5,2");
  EXPECT_TRUE(w.dialogs.Entries().empty());
}

TEST(SeasonWindow, EsportaWritesTheSummaryOnScreenAndStampaPrintsIt) {
  Window w;
  w.window->Reload();
  w.Range(QDate(2026, 9, 1), QDate(2026, 9, 30));
  // The exported file must equal seasoncsv::Text of the summary on screen. It carries the program
  // name from programName, so program 01's row reads MELE with one lot, 10,000 declared and 3,000
  // graded.
  w.window->Esporta->click();
  const auto told = w.dialogs.Texts(ScriptedDialogs::Kind::Information);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], "Riepilogo esportato in " + (w.dir / "riepilogo.csv"));
  EXPECT_EQ(w.dir.Read("riepilogo.csv"), seasoncsv::Text(w.window->Summary()));
  EXPECT_NE(w.dir.Read("riepilogo.csv").find("\r\nProgramma;01;MELE;1;10,000;3,000;3,000;"),
            std::string::npos);

  // The page's dates are in dd/MM/yyyy, and its summary is the September one with its 2 lots.
  w.window->Stampa->click();
  ASSERT_EQ(w.printed.size(), 1u);
  EXPECT_EQ(w.printed[0].from, "01/09/2026");
  EXPECT_EQ(w.printed[0].to, "30/09/2026");
  EXPECT_EQ(w.printed[0].summary.total.lots, 2);
}

// The reader's error text reaches the error dialog as it is. The summary stays empty, leaving only
// the total row in the table.
TEST(SeasonWindow, AnArchiveThatCannotBeReadIsSaidAndSumsNothing) {
  Window w;
  w.readable = false;
  w.window->Reload();
  EXPECT_EQ(w.dialogs.Texts(ScriptedDialogs::Kind::Error), std::vector<std::string>{"archivio illeggibile"});
  EXPECT_EQ(w.window->Summary().total.lots, 0);
  EXPECT_EQ(w.window->Tabella->rowCount(), 1);  // the total alone
}

// Sixty growers spread over programs 1 to 5 make 60 + 5 + 1 = 66 rows, and the PDF must still be a
// single page.
TEST(SeasonWindow, ThePrintedPageHoldsEveryRowOnOneSheet) {
  TempDir dir;
  SeasonPage page{"01/01/2026", "31/12/2026", {}};
  std::string archive;
  for (int i = 0; i < 60; ++i)
    archive += cLotArchive::BuildRecord(Lot(" " + std::to_string(1 + i % 5), "10-09-26",
                                            "C" + std::to_string(i), "GROWER " + std::to_string(i), "1000"));
  page.summary = SummariseSeason(archive, DayNumber(2026, 1, 1), DayNumber(2026, 12, 31));
  cReportOutput::Job job;
  job.docName = "riepilogo";
  // The lambda holds page by reference, which works because page lives until the end of the test,
  // past WritePdf.
  job.draw = [&page](QPainter& painter) { DrawSeasonReport(painter, page); };
  dir.Write("r.pdf", "");  // made empty first, as the reports' new files are
  const QString path = QString::fromStdString(dir / "r.pdf");
  QString error;
  ASSERT_TRUE(cReportOutput::WritePdf(path, job, error)) << error.toStdString();
  // Runs a command and returns its standard output. If popen fails the output is empty, so the
  // page-count search below fails with that empty text.
  auto shell = [](const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
      char buffer[4096];
      for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
      pclose(p);
    }
    return out;
  };
  // "2>&1" puts pdfinfo's error text into the output shown when the search fails.
  const std::string info = shell("pdfinfo '" + path.toStdString() + "' 2>&1");
  std::smatch pages;
  ASSERT_TRUE(std::regex_search(info, pages, std::regex("Pages:\\s+(\\d+)"))) << info;
  EXPECT_EQ(pages[1], "1");
  const std::string text = shell("pdftotext -layout '" + path.toStdString() + "' -");
  EXPECT_NE(text.find("RIEPILOGO BOLLE dal 01/01/2026 al 31/12/2026"), std::string::npos) << text;
  // The last grower being found shows that the final row was drawn on the one page.
  EXPECT_NE(text.find("GROWER 59"), std::string::npos);
  EXPECT_NE(text.find("TOTALE"), std::string::npos);
}
