/*
 * Opens a pseudo-terminal pair with the POSIX calls and puts both ends in raw mode at 19200 baud.
 * Both descriptors are kept until destruction. On a failure, Open writes the failing step and
 * errno into error and returns false. Any descriptor already opened is left for the destructor to
 * close.
 */
#include "pty.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pv6sim {

namespace {
// VMIN 1 with VTIME 0 makes a blocking read return as soon as one byte is there.
bool MakeRaw(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  cfsetispeed(&tio, B19200);
  cfsetospeed(&tio, B19200);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}
}  // namespace

Pty::~Pty() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

bool Pty::Open(std::string& error) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) {
    error = std::string("posix_openpt: ") + std::strerror(errno);
    return false;
  }
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
    error = std::string("grantpt/unlockpt: ") + std::strerror(errno);
    return false;
  }
  const char* name = ptsname(master_);
  if (name == nullptr) {
    error = std::string("ptsname: ") + std::strerror(errno);
    return false;
  }
  slavePath_ = name;
  slave_ = open(name, O_RDWR | O_NOCTTY);
  if (slave_ < 0) {
    error = "open " + slavePath_ + ": " + std::strerror(errno);
    return false;
  }
  if (!MakeRaw(slave_) || !MakeRaw(master_)) {
    error = std::string("raw mode: ") + std::strerror(errno);
    return false;
  }
  // Only the master is made non-blocking, because the server reads and writes it until EAGAIN.
  const int flags = fcntl(master_, F_GETFL);
  if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
    error = std::string("non-blocking master: ") + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace pv6sim
