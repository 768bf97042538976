// The oscilloscope's trace file: its name, its record byte for byte, and
// appending that never cuts the file nor leaves half a record.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <numeric>
#include <vector>

#include "TempDir.h"
#include "TraceFile.h"

TEST(TraceFile, NameOnlyForALineOfTheMachine) {
  EXPECT_EQ(tracefile::FileName(1), std::optional<std::string>("ondal1.osc"));
  EXPECT_EQ(tracefile::FileName(4), std::optional<std::string>("ondal4.osc"));
  for (int line : {0, 5, -1, 10}) EXPECT_EQ(tracefile::FileName(line), std::nullopt) << line;
}

TEST(TraceFile, RecordOfKnownSamples) {
  std::vector<int> samples(101);
  std::iota(samples.begin(), samples.end(), 0);  // 0 .. 100
  samples[3] = 1023;
  std::string expected = "T=0057\r\n";
  for (int i = 0; i < 100; ++i) {
    if (i) expected += ',';
    const int v = i == 3 ? 1023 : i;
    char figure[8];
    std::snprintf(figure, sizeof figure, "%04d", v);
    expected += figure;
  }
  expected += "\r\n";
  EXPECT_EQ(tracefile::Record(57, samples), expected);  // sample 101 is not written
  EXPECT_EQ(tracefile::Record(1, std::vector<int>{5, 6}), "T=0001\r\n0005,0006\r\n");
}

TEST(TraceFile, TracesAreAppendedAndWhatWasThereStays) {
  TempDir dir;
  const std::string path = dir / *tracefile::FileName(2);
  dir.Write("ondal2.osc", "T=0001\r\n0001\r\n");  // a record of an earlier session
  std::string error;
  const std::vector<int> a(101, 7), b(101, 9);
  ASSERT_TRUE(tracefile::Append(path, tracefile::Record(10, a), error)) << error;
  ASSERT_TRUE(tracefile::Append(path, tracefile::Record(11, b), error)) << error;
  EXPECT_EQ(dir.Read("ondal2.osc"),
            "T=0001\r\n0001\r\n" + tracefile::Record(10, a) + tracefile::Record(11, b));
  EXPECT_FALSE(dir.Exists("ondal3.osc"));
}

// A file that can take only part of a record (its size limit reached in the
// middle, as a full disk would): the record is taken back whole, the file
// stays as it was and the reason is given.
TEST(TraceFile, ARecordCutShortByTheDiskIsTakenBack) {
  TempDir dir;
  const std::string path = dir / "ondal1.osc";
  const std::string first = tracefile::Record(1, std::vector<int>(101, 1));
  dir.Write("ondal1.osc", first);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(first.size() + 10), static_cast<rlim_t>(first.size() + 10)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    const bool appended = tracefile::Append(path, tracefile::Record(2, std::vector<int>(101, 2)), error);
    ::_exit(appended ? 1 : (error.empty() ? 2 : 0));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported as appended, 2: no reason given";
  EXPECT_EQ(dir.Read("ondal1.osc"), first) << "no half record left behind";
}
