// The event log record and its file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "EventLog.h"
#include "TempDir.h"

TEST(EventLog, RecordShapeAndCut) {
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 7;
  tm.tm_min = 4;
  tm.tm_sec = 9;
  tm.tm_isdst = -1;
  const std::time_t when = std::mktime(&tm);
  // tm_mon 2 is March, so the record reads "05/03/2026 07:04:09 | " (22 characters) followed by
  // the message unchanged.
  EXPECT_EQ(cEventLog::Record(when, "start PV6\r\n"), "05/03/2026 07:04:09 | start PV6\r\n");
  const std::string longMessage(300, 'x');
  const std::string cut = cEventLog::Record(when, longMessage + "\r\n");
  // 22 + 300 + 2 = 324 bytes are cut to 255, so the cut keeps the last 'x' and drops the "\r\n".
  EXPECT_EQ(cut.size(), 255u);
  EXPECT_EQ(cut.back(), 'x');  // the line end is lost
  // substr(22) skips the time prefix; the UTF-8 "è" is stored as the single byte 0xE8.
  EXPECT_EQ(cEventLog::Record(when, "è\r\n").substr(22), "\xE8\r\n");  // Latin-1 in the file
}

TEST(EventLog, AppendsOneRecordPerEvent) {
  TempDir dir;
  cEventLog log(dir / "pv6.log");
  log.SetClock([] { return std::time_t{86400 * 365}; });
  ASSERT_TRUE(log.Write("start PV6\r\n"));
  ASSERT_TRUE(log.Write("Stop PV6\r\n"));
  const std::string text = dir.Read("pv6.log");
  // The first record is 22 + 11 = 33 bytes; "Stop PV6\r\n" is one shorter, so the file holds 33 +
  // 32 = 65 bytes.
  EXPECT_EQ(text.size(), 2 * (22 + 11) - 1);
  EXPECT_NE(text.find(" | start PV6\r\n"), std::string::npos);
  EXPECT_EQ(text.rfind(" | Stop PV6\r\n"), text.size() - 13);
}

TEST(EventLog, UnwritableLogIsReportedAndTheCallerGoesOn) {
  TempDir dir;
  cEventLog log(dir / "missing-dir/pv6.log");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(log.Write("start PV6\r\n"));
  EXPECT_FALSE(log.Write("Stop PV6\r\n"));
  const std::string said = testing::internal::GetCapturedStderr();
  // Said once, not at every record.
  EXPECT_NE(said.find("pv6.log"), std::string::npos);
  // The first and last match are the same place only when the path appears exactly once.
  EXPECT_EQ(said.find("pv6.log"), said.rfind("pv6.log"));
}
