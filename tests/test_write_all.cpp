// Writing a buffer whole: through signals that cut a write short, at an
// offset, and onto a device that takes nothing.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "AtomicFile.h"
#include "TempDir.h"

namespace {
void Interrupt(int) {}
}  // namespace

// A writer blocked on a full pipe is signalled again and again (without
// SA_RESTART, so that each signal ends the write with what it took so far,
// or with EINTR): every byte still arrives, once and in order.
TEST(WriteAll, SignalsThatCutAWriteShortLoseNoByte) {
  struct sigaction interrupt {}, before {};
  interrupt.sa_handler = Interrupt;
  sigemptyset(&interrupt.sa_mask);
  interrupt.sa_flags = 0;
  ASSERT_EQ(::sigaction(SIGUSR1, &interrupt, &before), 0);

  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  std::string sent(4 << 20, '\0');
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 + i / 251);
  bool written = false;
  int writeErrno = 0;
  std::thread writer([&] {
    written = WriteAll(pipeFds[1], sent.data(), sent.size());
    writeErrno = errno;
    ::close(pipeFds[1]);
  });
  std::string received;
  char chunk[4096];
  for (;;) {
    ::pthread_kill(writer.native_handle(), SIGUSR1);
    const ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    received.append(chunk, static_cast<size_t>(n));
  }
  writer.join();
  ::close(pipeFds[0]);
  ::sigaction(SIGUSR1, &before, nullptr);
  EXPECT_TRUE(written) << std::strerror(writeErrno);
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent);
}

TEST(WriteAll, AtAnOffsetTheRestOfTheFileAndItsPositionStay) {
  TempDir dir;
  const std::string path = dir / "file";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteAll(fd, "0123456789", 10));
  ASSERT_TRUE(WriteAllAt(fd, "abc", 3, 4));
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 10);
  ASSERT_TRUE(WriteAllAt(fd, "XY", 2, 12));  // past the end: a hole of zeros
  ::close(fd);
  EXPECT_EQ(dir.Read("file"), std::string("0123abc789\0\0XY", 14));
}

TEST(WriteAll, AFullDeviceIsAFailureWithItsReason) {
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  errno = 0;
  EXPECT_FALSE(WriteAll(fd, "x", 1));
  EXPECT_EQ(errno, ENOSPC);
  ::close(fd);
}
