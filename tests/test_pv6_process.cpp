// The supervisor as a process: first start in an empty directory, the
// event log, a second copy, and an orderly stop on SIGTERM.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <regex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "TempDir.h"

namespace {

pid_t Spawn(const TempDir& dir, const std::string& errFile, bool unattended = true, bool runtimeDir = true) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Every copy started here has a runtime folder of its own (so a
    // supervisor running elsewhere under the same user holds no lock it
    // meets): given, or made in the temporary folder it is given.
    if (runtimeDir) ::setenv("XDG_RUNTIME_DIR", dir.path.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", dir.path.c_str(), 1);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ::dup2(err, 2);
    const std::string ini = dir / "pv6.ini";
    const std::string com = "1=" + (dir / "no-such-port");
    if (unattended)
      ::execl(PV6_PATH, PV6_PATH, "--unattended", "--workdir", dir.path.c_str(), "--ini", ini.c_str(),
              "--com", com.c_str(), static_cast<char*>(nullptr));
    else
      ::execl(PV6_PATH, PV6_PATH, "--workdir", dir.path.c_str(), "--ini", ini.c_str(), "--com", com.c_str(),
              static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// Waits for the process to end; its exit status, or -1 after the time.
int WaitExit(pid_t pid, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

// A copy that did not end by itself is not left behind by a failing test.
struct Reaper {
  pid_t pid;
  ~Reaper() {
    if (::kill(pid, 0) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(Pv6Process, FirstStartSecondCopyAndStop) {
  TempDir dir;
  const pid_t first = Spawn(dir, dir / "first.err");
  ASSERT_GT(first, 0);
  Reaper reapFirst{first};
  ASSERT_TRUE(WaitFor([&] { return dir.Read("first.err").find("Bolla temporanea") != std::string::npos; }, 15000))
      << dir.Read("first.err");
  EXPECT_NE(dir.Read("first.err").find("information: Bolla temporanea non presente!\n"), std::string::npos);
  // Unattended, the sample program is neither asked for nor written.
  EXPECT_EQ(dir.Read("first.err").find("ESEMPIO"), std::string::npos) << dir.Read("first.err");
  EXPECT_FALSE(dir.Exists("prgusc.dat"));
  EXPECT_EQ(dir.Read("prgpes.dat"), "");

  // The start record in the exact shape, then the port that does not open,
  // said once with its device and the reason, in the log and on stderr.
  const std::string port = "Porta COM1 non aperta: " + (dir / "no-such-port") + ": No such file or directory";
  ASSERT_TRUE(WaitFor([&] { return dir.Read("first.err").find(port) != std::string::npos; }, 15000))
      << dir.Read("first.err");
  const std::string log = dir.Read("pv6.log");
  EXPECT_TRUE(std::regex_match(log, std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d \| start PV6\r\n)"
                                               R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d \| )" +
                                               std::regex_replace(port, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                                               "\r\n")))
      << log;
  EXPECT_EQ(Occurrences(dir.Read("first.err"), "pv6: " + port + "\n"), 1) << dir.Read("first.err");

  // A second copy runs its start-up, logs it, and ends by itself, also
  // when its start-up shows a box no one answers.
  const pid_t second = Spawn(dir, dir / "second.err");
  Reaper reapSecond{second};
  EXPECT_EQ(WaitExit(second, 15000), 0);
  // It names the process that holds the lock and the lock file.
  const std::string lock = dir / "pv6-{86B8F6E0-4BDE-11D6-B46D-00E04C3925A1}.lock";
  const std::string told = "pv6: un'altra copia del supervisore è già in esecuzione (processo " +
                           std::to_string(first) + ", file di blocco " + lock + "): questa termina.";
  EXPECT_NE(dir.Read("second.err").find(told), std::string::npos) << dir.Read("second.err");
  const pid_t third = Spawn(dir, dir / "third.err", false);
  Reaper reapThird{third};
  EXPECT_EQ(WaitExit(third, 15000), 0);
  EXPECT_EQ(Occurrences(dir.Read("pv6.log"), "| start PV6\r\n"), 3);
  EXPECT_EQ(Occurrences(dir.Read("pv6.log"), "| Stop PV6\r\n"), 0);
  EXPECT_EQ(WaitExit(first, 100), -1) << "the first copy must still run";

  ::kill(first, SIGTERM);
  EXPECT_EQ(WaitExit(first, 10000), 0);
  const std::string after = dir.Read("pv6.log");
  EXPECT_EQ(Occurrences(after, "| Stop PV6\r\n"), 1);
  EXPECT_EQ(after.substr(after.size() - 12), "| Stop PV6\r\n");
}

TEST(Pv6Process, StopWhileAMessageBoxIsOpen) {
  // Without --unattended the start-up notice is a real box waiting for OK;
  // a service manager's stop must not wait for the operator.
  TempDir dir;
  const pid_t pid = Spawn(dir, dir / "err", false);
  Reaper reap{pid};
  ASSERT_TRUE(WaitFor([&] { return dir.Read("pv6.log").find("start PV6") != std::string::npos; }, 15000));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the box is up
  EXPECT_EQ(WaitExit(pid, 100), -1);
  ::kill(pid, SIGTERM);
  EXPECT_EQ(WaitExit(pid, 10000), 0);
  EXPECT_EQ(Occurrences(dir.Read("pv6.log"), "| Stop PV6\r\n"), 1);
}

TEST(Pv6Process, BadOptionsAreRefused) {
  TempDir dir;
  dir.Write("plain", "not a folder");
  // A data folder that is missing or is a file is refused before anything
  // starts: nothing would know where to keep the lots.
  const std::string missing = "--workdir=" + (dir / "missing"), plain = "--workdir=" + (dir / "plain");
  for (const std::string& bad : {std::string("--com=0=/dev/null"), std::string("--bogus"), std::string("--workdir"),
                                 missing, plain}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int devnull = ::open("/dev/null", O_WRONLY);
      ::dup2(devnull, 2);
      ::execl(PV6_PATH, PV6_PATH, bad.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    EXPECT_EQ(WaitExit(pid, 10000), 2) << bad;
  }
  EXPECT_FALSE(dir.Exists("pv6.log"));
  EXPECT_FALSE(dir.Exists("missing"));
}

TEST(Pv6Process, ABareSessionWithoutRuntimeDirectoryStartsQuietly) {
  TempDir dir;
  const pid_t pid = Spawn(dir, dir / "err", true, false);
  Reaper reap{pid};
  ASSERT_TRUE(WaitFor([&] { return dir.Read("err").find("Bolla temporanea") != std::string::npos; }, 15000))
      << dir.Read("err");
  ::kill(pid, SIGTERM);
  EXPECT_EQ(WaitExit(pid, 10000), 0);
  EXPECT_EQ(dir.Read("err").find("XDG_RUNTIME_DIR"), std::string::npos) << dir.Read("err");
  EXPECT_EQ(Occurrences(dir.Read("pv6.log"), "| Stop PV6\r\n"), 1);
  // Its lock went into a runtime folder of its own in the temporary folder.
  const std::string runtime = "runtime-" + std::to_string(::getuid());
  EXPECT_TRUE(dir.Exists(runtime + "/pv6-{86B8F6E0-4BDE-11D6-B46D-00E04C3925A1}.lock"));
}
