// "Giornale eventi" on screen: the log newest first, the filters, the
// lines written while it is open, and "Esporta CSV".
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <cstdio>

#include "JournalWindow.h"
#include "TempDir.h"

namespace {

// Builds one log line "DD/03/2026 10:MM:SS | text" ending in CRLF, where i gives minutes and
// seconds and wraps every hour: i = 119999 gives day 1 + 119999 / 40000 = 3 and time 10:19:59.
std::string Record(int day, int i, const std::string& text) {
  char head[32];
  std::snprintf(head, sizeof head, "%02d/03/2026 10:%02d:%02d | ", day, i / 60 % 60, i % 60);
  return head + text + "\r\n";
}

// Binary append mode adds the bytes after the existing content unchanged, so a line can be
// completed while the window is open.
void Append(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "ab");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

struct JournalWindowTest : ::testing::Test {
  TempDir dir;
  ScriptedDialogs dialogs;
  std::string log = dir / "pv6.log";
  std::unique_ptr<TJournalWindow> window;

  // The spy is created before show() so that a ReadingDone raised during show is still caught; it
  // waits only if reading is still going on.
  void Open() {
    window = std::make_unique<TJournalWindow>(
        log, dialogs, [this](QString&) { return QString::fromStdString(dir / "giornale.csv"); });
    QSignalSpy done(window.get(), &TJournalWindow::ReadingDone);
    window->show();
    if (window->Reading()) {
      ASSERT_TRUE(done.wait(30000));
    }
  }
  void Search() {
    QSignalSpy done(window.get(), &TJournalWindow::ReadingDone);
    window->Cerca->click();
    if (window->Reading()) {
      ASSERT_TRUE(done.wait(30000));
    }
  }
  QString Row(int row) const {
    return window->Model().data(window->Model().index(row), Qt::DisplayRole).toString();
  }
  int Rows() const { return window->Model().rowCount(); }
};

}  // namespace

// There are 40000 records per day for days 1 to 3, and every thousandth record is a reset, so 120
// resets in all.
TEST_F(JournalWindowTest, ShowsTheLogNewestFirstAndFilters) {
  std::string bytes;
  // More than a slice (6 MB), so the reading goes on between the window's events.
  for (int i = 0; i < 120000; ++i)
    bytes += Record(1 + i / 40000, i, i % 1000 == 0 ? "Reset da operatore" : "start PV6 (stazione di prova)");
  // The junk line comes last in the file, so newest first puts it in row 0.
  bytes += std::string("\x01junk\xE8\r\n");
  dir.Write("pv6.log", bytes);
  Open();
  EXPECT_EQ(Rows(), 120001);
  EXPECT_EQ(Row(0), QString::fromUtf8("?junkè"));
  EXPECT_EQ(Row(1), "03/03/2026 10:19:59 | start PV6 (stazione di prova)");
  EXPECT_EQ(Row(120000), "01/03/2026 10:00:00 | Reset da operatore");

  // Matching ignores case. The newest reset is i = 119000, which is day 3 at 10:03:20.
  window->Text->setText("reset DA");
  Search();
  EXPECT_EQ(Rows(), 120);
  EXPECT_EQ(Row(0), "03/03/2026 10:03:20 | Reset da operatore");

  // On 2 March only records i = 40000 to 79999 match, which gives 40 resets, or 40000 rows once
  // the text filter is cleared.
  window->FromDay->setDate(QDate(2026, 3, 2));
  window->ToDay->setDate(QDate(2026, 3, 2));
  window->ByDay->setChecked(true);
  Search();
  EXPECT_EQ(Rows(), 40);
  window->Text->clear();
  Search();
  EXPECT_EQ(Rows(), 40000);
}

TEST_F(JournalWindowTest, LinesWrittenWhileOpenComeFirst) {
  // The second line has no CRLF. The appended " program\r\n" finishes it, so FollowLog makes it
  // "Reload program" instead of adding a separate row.
  dir.Write("pv6.log", Record(1, 1, "start PV6") + "01/03/2026 10:00:02 | Reload");
  Open();
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Row(0), "01/03/2026 10:00:02 | Reload");
  Append(log, " program\r\n" + Record(1, 3, "Stop PV6"));
  window->FollowLog();
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(Row(0), "01/03/2026 10:00:03 | Stop PV6");
  EXPECT_EQ(Row(1), "01/03/2026 10:00:02 | Reload program");
  EXPECT_EQ(Row(2), "01/03/2026 10:00:01 | start PV6");
  // A log replaced under the window is read again.
  dir.Write("pv6.log", Record(5, 9, "nuovo"));
  QSignalSpy done(window.get(), &TJournalWindow::ReadingDone);
  window->FollowLog();
  if (window->Reading()) {
    ASSERT_TRUE(done.wait(30000));
  }
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Row(0), "05/03/2026 10:00:09 | nuovo");
}

// "PV6" matches two of the three lines. The export writes only those, newest first, with a UTF-8
// BOM, semicolons, and date and time in separate columns.
TEST_F(JournalWindowTest, ExportsTheListedLines) {
  dir.Write("pv6.log",
            Record(1, 1, "start PV6") + Record(1, 2, "Reset da operatore") + Record(1, 3, "Stop PV6"));
  Open();
  window->Text->setText("PV6");
  Search();
  window->EsportaCSV->click();
  EXPECT_EQ(dir.Read("giornale.csv"),
            "\xEF\xBB\xBF"
            "Data;Ora;Evento\r\n"
            "01/03/2026;10:00:03;Stop PV6\r\n"
            "01/03/2026;10:00:01;start PV6\r\n");
  ASSERT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Information).size(), 1u);
  EXPECT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Information)[0],
            TJournalWindow::kExported + (dir / "giornale.csv") + " (2 righe)");
}
