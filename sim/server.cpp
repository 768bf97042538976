#include "server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pv6sim {

namespace {

volatile sig_atomic_t gStop = 0;

void OnStopSignal(int) { gStop = 1; }

bool SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

Server::Server(const Options& options)
    : options_(options),
      line_(options.pace),
      unit_(options.unit, Clock::now()),
      control_(unit_, line_) {}

Server::~Server() {
  for (auto& c : clients_) close(c.fd);
  if (listen_ >= 0) {
    close(listen_);
    unlink(controlPath_.c_str());
  }
  if (linkMade_) unlink(options_.link.c_str());
}

bool Server::Start(std::string& error) {
  // SIGTERM and SIGINT are held back from here on and only get through
  // while the loop waits in ppoll: a stop request that comes early, even
  // before READY is printed, still ends the run cleanly, and none is lost
  // between the check of the flag and the wait.
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGINT);
  sigprocmask(SIG_BLOCK, &blocked, &waitMask_);
  sigdelset(&waitMask_, SIGTERM);
  sigdelset(&waitMask_, SIGINT);

  if (!pty_.Open(error)) return false;

  if (!options_.link.empty()) {
    if (symlink(pty_.SlavePath().c_str(), options_.link.c_str()) != 0) {
      struct stat st {};
      // A link left behind by an earlier run is replaced; anything else is
      // not ours to remove.
      if (errno != EEXIST || lstat(options_.link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) ||
          unlink(options_.link.c_str()) != 0 ||
          symlink(pty_.SlavePath().c_str(), options_.link.c_str()) != 0) {
        error = Errno("link " + options_.link);
        return false;
      }
    }
    linkMade_ = true;
  }

  controlPath_ = options_.control.empty()
                     ? "/tmp/pv6sim-" + std::to_string(getpid()) + ".ctl"
                     : options_.control;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (controlPath_.size() >= sizeof(addr.sun_path)) {
    error = "control path too long: " + controlPath_;
    return false;
  }
  std::memcpy(addr.sun_path, controlPath_.c_str(), controlPath_.size() + 1);
  listen_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_ < 0) {
    error = Errno("socket");
    return false;
  }
  struct stat st {};
  if (lstat(controlPath_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(controlPath_.c_str());
  if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    error = Errno("bind " + controlPath_);
    close(listen_);
    listen_ = -1;
    return false;
  }
  if (listen(listen_, 8) != 0 || !SetNonBlocking(listen_)) {
    error = Errno("listen " + controlPath_);
    return false;
  }
  return true;
}

int Server::Run() {
  std::vector<pollfd> fds;
  while (!gStop) {
    Process(Clock::now());
    for (auto& c : clients_) WriteClient(c);
    clients_.erase(std::remove_if(clients_.begin(), clients_.end(),
                                  [](const Client& c) {
                                    if (c.closed) close(c.fd);
                                    return c.closed;
                                  }),
                   clients_.end());
    if (control_.QuitRequested() &&
        std::all_of(clients_.begin(), clients_.end(), [](const Client& c) { return c.out.empty(); })) {
      break;
    }

    fds.clear();
    fds.push_back({pty_.Master(), static_cast<short>(POLLIN | (line_.HasBacklog() ? POLLOUT : 0)), 0});
    fds.push_back({listen_, POLLIN, 0});
    for (const auto& c : clients_) {
      fds.push_back({c.fd, static_cast<short>(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
    }

    std::optional<TimePoint> wake = line_.NextReceiveDue();
    for (const auto& t : {line_.NextSendDue(), unit_.NextWake(line_.Idle())}) {
      if (t && (!wake || *t < *wake)) wake = t;
    }
    timespec timeout{};
    timespec* timeoutPtr = nullptr;
    if (wake) {
      const auto left = std::max(std::chrono::nanoseconds(0), *wake - Clock::now());
      timeout.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
      timeout.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
      timeoutPtr = &timeout;
    }
    const int ready = ppoll(fds.data(), fds.size(), timeoutPtr, &waitMask_);
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::perror("pv6sim: ppoll");
      return 1;
    }
    const TimePoint now = Clock::now();
    if (fds[0].revents & POLLIN) ReadMaster(now);
    if (fds[1].revents & POLLIN) Accept();
    // Clients accepted just now are polled next time round.
    for (size_t i = 2; i < fds.size(); ++i) {
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) ReadClient(clients_[i - 2]);
    }
  }
  return 0;
}

void Server::Process(TimePoint now) {
  // Received bytes are handled in order, each at the end of its time on the
  // wire; the machine is brought up to date before each of them.
  while (const auto c = line_.TakeReceived(now)) {
    unit_.Advance(now, line_);
    unit_.Receive(*c, now, line_);
  }
  unit_.Advance(now, line_);
  line_.Release(now);
  line_.Outgoing(now);
  WriteMaster();
}

void Server::ReadMaster(TimePoint now) {
  char buf[4096];
  for (;;) {
    const ssize_t n = read(pty_.Master(), buf, sizeof(buf));
    if (n > 0) {
      line_.Arrived(std::string_view(buf, static_cast<size_t>(n)), now);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EAGAIN: all read
  }
}

void Server::WriteMaster() {
  while (line_.HasBacklog()) {
    const std::string& out = line_.Backlog();
    const ssize_t n = write(pty_.Master(), out.data(), out.size());
    if (n > 0) {
      line_.Written(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // the supervisor is not reading: try again when the pty has room
  }
}

void Server::Accept() {
  for (;;) {
    const int fd = accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    clients_.push_back({fd, {}, {}});
  }
}

void Server::ReadClient(Client& client) {
  char buf[4096];
  for (;;) {
    const ssize_t n = read(client.fd, buf, sizeof(buf));
    if (n > 0) {
      client.in.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
    client.closed = true;  // end of stream or error
    break;
  }
  size_t newline;
  while ((newline = client.in.find('\n')) != std::string::npos) {
    std::string command = client.in.substr(0, newline);
    client.in.erase(0, newline + 1);
    if (!command.empty() && command.back() == '\r') command.pop_back();
    const TimePoint now = Clock::now();
    unit_.Advance(now, line_);
    client.out += control_.Execute(command, now) + "\n";
    if (control_.QuitRequested()) break;
  }
  // A client that closed its end still gets what it asked for, if it can.
  if (client.closed) WriteClient(client);
}

void Server::WriteClient(Client& client) {
  while (!client.out.empty()) {
    const ssize_t n = send(client.fd, client.out.data(), client.out.size(), MSG_NOSIGNAL);
    if (n > 0) {
      client.out.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      client.out.clear();
      client.closed = true;
    }
    break;
  }
}

}  // namespace pv6sim
