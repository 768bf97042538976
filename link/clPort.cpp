#include "clPort.h"
#include "LinkClock.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

speed_t SpeedOf(std::int32_t baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
  }
}

PortFault SystemFault(int error) { return {PortFault::Kind::System, error, 0}; }
constexpr PortFault kHangUp{PortFault::Kind::HungUp, 0, 0};

// Errors after which the line is gone rather than briefly unwilling.
bool LineGone(int error) {
  return error == EIO || error == ENXIO || error == ENODEV || error == EPIPE || error == EBADF;
}

}  // namespace

cLinkClock::time_point cSteadyClock::Now() { return std::chrono::steady_clock::now(); }
void cSteadyClock::Sleep(duration d) {
  if (d > duration::zero()) std::this_thread::sleep_for(d);
}

cPort::~cPort() { Close(); }

void cPort::Create(std::uint8_t portNumber, std::int32_t baudRate, std::string device) {
  portNumber_ = portNumber;
  baudRate_ = baudRate;
  path_ = std::move(device);
  device_ = !path_.empty() || portNumber < 1 || portNumber > 9 ? path_ : DefaultDevicePath(portNumber);
}

std::string cPort::DefaultDevicePath(int portNumber) { return "/dev/ttyS" + std::to_string(portNumber - 1); }

bool cPort::Open() {
  lost_ = false;
  // Port 0 is switched off in the settings; nothing above COM9 exists here.
  if (portNumber_ < 1 || portNumber_ > 9) {
    device_ = "COM" + std::to_string(portNumber_);
    fault_ = {portNumber_ == 0 ? PortFault::Kind::NotEnabled : PortFault::Kind::NoSuchPort, 0, 0};
    return false;
  }
  if (handle_ >= 0) CloseHandle();
  device_ = path_.empty() ? DefaultDevicePath(portNumber_) : path_;
  // A device that could not be set up is closed again at once: reading a
  // file or a port with the wrong line settings as if it were the unit
  // would feed the command layer nonsense.
  PortFault fault;
  if (!OpenAndConfigure(fault)) {
    CloseHandle();
    fault_ = fault;
    return false;
  }
  fault_ = {};
  return true;
}

bool cPort::OpenAndConfigure(PortFault& fault) {
  auto fail = [&fault](int error) {
    fault = SystemFault(error);
    return false;
  };
  handle_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (handle_ < 0) return fail(errno);

  // No sharing: a second program (or a second copy of this one) must not
  // talk to the control unit at the same time. TIOCEXCL alone does not stop
  // root, so the advisory lock is what really keeps others out.
  if (::flock(handle_, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return fail(errno);
    fault = {PortFault::Kind::InUse, 0, 0};
    return false;
  }

  termios tio{};
  if (::tcgetattr(handle_, &tio) != 0) return fail(errno);
  const speed_t speed = SpeedOf(baudRate_);
  if (speed == B0) {
    fault = {PortFault::Kind::SpeedUnavailable, 0, baudRate_};
    return false;
  }
  ::cfmakeraw(&tio);  // 8 data bits, no parity, no translation of CR or NUL
  tio.c_cflag &= ~(CSTOPB | CRTSCTS | PARENB);
  tio.c_cflag |= CLOCAL | CREAD | CS8;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;  // reads never block; the waits are done with poll()
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, speed);
  ::cfsetospeed(&tio, speed);
  if (::tcsetattr(handle_, TCSANOW, &tio) != 0) return fail(errno);
  ::ioctl(handle_, TIOCEXCL);

  // DTR and RTS held off. A pseudo-terminal, and some USB adapters, have
  // no modem-control lines and answer ENOTTY or EINVAL: nothing to clear.
  int lines = TIOCM_DTR | TIOCM_RTS;
  if (::ioctl(handle_, TIOCMBIC, &lines) != 0 && errno != ENOTTY && errno != EINVAL) return fail(errno);

  // Writes are synchronous: clear O_NONBLOCK now that the line is set up.
  const int flags = ::fcntl(handle_, F_GETFL);
  if (flags < 0 || ::fcntl(handle_, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(errno);
  ::tcflush(handle_, TCIOFLUSH);
  return true;
}

void cPort::CloseHandle() {
  if (handle_ >= 0) {
    ::close(handle_);
    handle_ = -1;
  }
}

void cPort::Close() {
  CloseHandle();
  lost_ = false;
  fault_ = {};
}

void cPort::LoseLine(PortFault fault) {
  CloseHandle();
  lost_ = true;
  fault_ = fault;
}

bool cPort::Write(const std::string& text) {
  if (handle_ < 0) return false;
  std::array<char, kMaxTransfer> buffer;
  const size_t n = std::min(text.size(), buffer.size());
  std::memcpy(buffer.data(), text.data(), n);
  ssize_t written;
  do {
    written = ::write(handle_, buffer.data(), n);
  } while (written < 0 && errno == EINTR);
  if (written < 0 && LineGone(errno)) LoseLine(SystemFault(errno));
  return written >= 0 && static_cast<size_t>(written) == n;
}

void cPort::WaitReadable(int ms) {
  if (handle_ < 0 || ms <= 0) return;
  // Bytes, an error or a hang-up all end the wait; the read that follows
  // takes the bytes or finds the line gone.
  pollfd pfd{handle_, POLLIN, 0};
  const timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  ::ppoll(&pfd, 1, &ts, nullptr);  // a signal ends the wait early: the caller waits again
}

cWakeup::cWakeup() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

cWakeup::~cWakeup() {
  if (fd_ >= 0) ::close(fd_);
}

void cWakeup::Raise() {
  raised_ = true;
  if (fd_ >= 0) {
    const std::uint64_t one = 1;
    // The counter only grows: it stays readable, whoever polls it later.
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }
}

bool cPort::Read(std::string& text, int count) { return ReadWaking(text, count, nullptr) == LineWait::Bytes; }

LineWait cPort::ReadOrWake(std::string& text, int count, const cWakeup& wake) {
  return ReadWaking(text, count, &wake);
}

LineWait cPort::ReadGathered(std::string& text, int count, const cWakeup& wake, int gatherMs) {
  text.clear();
  if (count > kMaxTransfer) count = kMaxTransfer;
  if (count <= 0) return LineWait::Quiet;
  if (wake.Raised()) return LineWait::Woken;
  if (handle_ < 0 || wake.Fd() < 0) return ReadWaking(text, count, &wake);
  pollfd pfds[2] = {{handle_, POLLIN, 0}, {wake.Fd(), POLLIN, 0}};
  const timespec first{0, 600000000L};
  int ready;
  do {
    ready = ::ppoll(pfds, 2, &first, nullptr);
  } while (ready < 0 && errno == EINTR);
  if (wake.Raised()) return LineWait::Woken;
  if (ready == 0) return LineWait::Quiet;
  if (ready < 0) {
    LoseLine(SystemFault(errno));
    return LineWait::Quiet;
  }
  if (pfds[0].revents & POLLNVAL) {
    LoseLine(SystemFault(EBADF));
    return LineWait::Quiet;
  }
  if (!(pfds[0].revents & POLLIN)) {
    LoseLine(kHangUp);
    return LineWait::Quiet;
  }
  // The stream gathers; only the wake-up ends this wait.
  if (gatherMs > 0) {
    pollfd woken{wake.Fd(), POLLIN, 0};
    const timespec gather{static_cast<time_t>(gatherMs / 1000), static_cast<long>(gatherMs % 1000) * 1000000L};
    ::ppoll(&woken, 1, &gather, nullptr);
    if (wake.Raised()) return LineWait::Woken;
  }
  char buffer[kMaxTransfer];
  ssize_t got;
  do {
    got = ::read(handle_, buffer, static_cast<size_t>(count));
  } while (got < 0 && errno == EINTR);
  if (got > 0) {
    text.assign(buffer, static_cast<size_t>(got));
    return LineWait::Bytes;
  }
  // Readable and then nothing to read: the far end hung up.
  if (got == 0) LoseLine(kHangUp);
  else if (errno != EAGAIN && LineGone(errno)) LoseLine(SystemFault(errno));
  return LineWait::Quiet;
}

LineWait cPort::ReadWaking(std::string& text, int count, const cWakeup* wake) {
  using namespace std::chrono;
  text.clear();
  if (count > kMaxTransfer) count = kMaxTransfer;
  if (count <= 0) return LineWait::Quiet;
  if (wake && wake->Raised()) return LineWait::Woken;
  // Without a descriptor the wake-up is looked at every 5 ms.
  const bool wakeFd = wake && wake->Fd() >= 0;
  const auto slice = [&](nanoseconds wait) { return wake && !wakeFd ? std::min<nanoseconds>(wait, 5ms) : wait; };
  if (handle_ < 0) {
    // A port that is not open reads as a silent line: the echo waits and
    // answer deadlines above then pace themselves instead of spinning.
    const auto until = steady_clock::now() + milliseconds(count + 1);
    for (auto now = steady_clock::now(); now < until; now = steady_clock::now()) {
      if (wakeFd) {
        pollfd pfd{wake->Fd(), POLLIN, 0};
        const auto wait = duration_cast<nanoseconds>(until - now);
        const timespec ts{static_cast<time_t>(wait.count() / 1000000000), static_cast<long>(wait.count() % 1000000000)};
        ::ppoll(&pfd, 1, &ts, nullptr);
      } else {
        std::this_thread::sleep_for(slice(until - now));
      }
      if (wake && wake->Raised()) return LineWait::Woken;
    }
    return LineWait::Quiet;
  }

  const auto start = steady_clock::now();
  const auto totalDeadline = start + milliseconds(count + 1);
  steady_clock::time_point lastByte{};
  char buffer[kMaxTransfer];

  while (static_cast<int>(text.size()) < count) {
    auto limit = totalDeadline;
    // Once data has begun, more than 1 ms of quiet ends the read.
    if (!text.empty()) limit = std::min(limit, lastByte + milliseconds(1));
    const auto now = steady_clock::now();
    if (now >= limit) break;
    const auto wait = slice(duration_cast<nanoseconds>(limit - now));
    timespec ts{static_cast<time_t>(wait.count() / 1000000000),
                static_cast<long>(wait.count() % 1000000000)};
    pollfd pfds[2] = {{handle_, POLLIN, 0}, {wakeFd ? wake->Fd() : -1, POLLIN, 0}};
    pollfd& pfd = pfds[0];
    const int ready = ::ppoll(pfds, wakeFd ? 2 : 1, &ts, nullptr);
    if (ready < 0) {
      if (errno == EINTR) continue;
      LoseLine(SystemFault(errno));
      break;
    }
    if (wake && wake->Raised()) return LineWait::Woken;
    if (ready == 0) {
      if (wake && !wakeFd && steady_clock::now() < limit) continue;  // only a slice went by
      break;
    }
    // An error or a hang-up with nothing left to read: the adapter was
    // pulled out or the far end went away. Bytes still queued are read
    // first; the read that finds the line gone says why.
    if (pfd.revents & POLLNVAL) {
      LoseLine(SystemFault(EBADF));
      break;
    }
    if (!(pfd.revents & POLLIN)) {
      LoseLine(kHangUp);
      break;
    }
    const ssize_t got = ::read(handle_, buffer, static_cast<size_t>(count) - text.size());
    if (got > 0) {
      text.append(buffer, static_cast<size_t>(got));
      lastByte = steady_clock::now();
      continue;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // A terminal that reads end-of-file right after poll() found it
    // readable has been hung up.
    LoseLine(got < 0 ? SystemFault(errno) : kHangUp);
    break;
  }
  return text.empty() ? LineWait::Quiet : LineWait::Bytes;
}
