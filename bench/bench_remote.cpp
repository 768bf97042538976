// The remote server of the running supervisor (pv6, offscreen, against
// pv6sim), driven by plain POSIX clients:
// - the round trip of "status" beside a bare Qt TCP echo server on the
//   same machine (the same client, the same line);
// - 1000 connections opened, logged in and closed in a row: the program's
//   open descriptors and resident memory before and after;
// - 200 clients at once, each sending "status" ten times: how many
//   answers came and how long it took;
// - bad input: a 100 MB line without LF and a flood of 100 000 "print"
//   lines, with the memory and descriptors after each.
//
//   build/bench/bench_remote [round trips, default 2000] [rounds of 1000 connections, default 2]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Figures.h"
#include "sim_process.h"

namespace {

using benchfigures::Quantile;

using Clock = std::chrono::steady_clock;

// The line each session opens with. The supervisor answers it with a line ending in
// "autorizzato\r\n", and oneSession checks that line whole.
const std::string kLogin = "HX9 Geaikk yqbkgn b8.3\r\n";

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Binds loopback to port 0, reads back the port the kernel picked and closes the socket; pv6 is
// then started on that port.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Returns -1 when nothing listens yet, which the startup loop uses to wait for pv6. TCP_NODELAY
// sends each short line at once rather than holding it back to join later writes.
int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// Loops because send may take only part of the text. MSG_NOSIGNAL makes a closed peer an error
// return rather than a signal. A return of 0 or less gives false.
bool SendAll(int fd, const std::string& text) {
  size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Reads until the text received ends with `end`; false on EOF or error.
bool ReadUntil(int fd, const std::string& end, std::string& got) {
  got.clear();
  char buffer[4096];
  // Only the tail of what came is compared with `end`, so the answer must end exactly where a
  // receive ends.
  while (got.size() < end.size() || got.compare(got.size() - end.size(), end.size(), end) != 0) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    got.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

// Round trips of `line` answered by a text ending with `end`, in ms each.
std::vector<double> RoundTrips(int fd, const std::string& line, const std::string& end, int count) {
  std::vector<double> ms;
  std::string got;
  for (int i = 0; i < count; ++i) {
    const auto t0 = Clock::now();
    if (!SendAll(fd, line) || !ReadUntil(fd, end, got)) break;
    ms.push_back(Ms(Clock::now() - t0));
  }
  return ms;
}

// Counts the entries of the process's fd directory; an error stops the count, giving 0 when the
// directory cannot be opened.
int OpenFds(pid_t pid) {
  int n = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++n;
  return n;
}

// strtol skips the spaces after "VmRSS:" and stops before "kB". It returns -1 when no such line is
// read, as when the process is gone.
long RssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

pid_t StartPv6(const std::string& dir, const std::string& pty, int port) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    const std::string ini = dir + "/pv6.ini", com = "1=" + pty, p = std::to_string(port);
    execl(PV6_PATH, PV6_PATH, "--workdir", dir.c_str(), "--ini", ini.c_str(), "--com", com.c_str(),
          "--unattended", "--remote-port", p.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int trips = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
  // A write to a socket the supervisor has closed then returns an error instead of ending the
  // benchmark.
  std::signal(SIGPIPE, SIG_IGN);

  char tmpl[] = "/tmp/pv6benchXXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  // Turns the remote server on in the ini that pv6 is given.
  std::ofstream(dir + "/pv6.ini") << "[custom]\nserver-on=si\n";
  pv6sim::SimProcess sim;
  if (!sim.Start({"--no-pace"})) {
    std::fprintf(stderr, "pv6sim did not start\n");
    return 1;
  }
  const int port = FreePort();
  const pid_t pv6 = StartPv6(dir, sim.PtyPath(), port);
  int probe = -1;
  // Up to 400 tries 50 ms apart, about 20 s for pv6 to start listening.
  for (int i = 0; i < 400 && probe < 0; ++i) {
    probe = Connect(port);
    if (probe < 0) usleep(50000);
  }
  if (probe < 0) {
    std::fprintf(stderr, "pv6 did not listen on %d\n", port);
    kill(pv6, SIGTERM);
    waitpid(pv6, nullptr, 0);
    return 1;
  }
  ::close(probe);
  std::string got;

  // 1. Round trips.
  int fd = Connect(port);
  SendAll(fd, kLogin);
  ReadUntil(fd, "autorizzato\r\n", got);
  // The first 100 trips are thrown away.
  RoundTrips(fd, "status\r\n", "OK\r\n", 100);  // warm-up
  const auto status = RoundTrips(fd, "status\r\n", "OK\r\n", trips);
  ::close(fd);
  // The bare echo: a QTcpServer on a thread of its own that writes back
  // every byte it reads, as the supervisor's listener runs on its own.
  std::vector<double> echoed;
  {
    QThread worker;
    worker.start();
    QTcpServer* server = nullptr;
    int echoPort = 0;
    QObject anchor;
    // Moving the anchor makes the queued lambdas run on the worker thread, so the server and its
    // sockets live there. The blocking connection waits until listen is done and echoPort is set.
    anchor.moveToThread(&worker);
    QMetaObject::invokeMethod(
        &anchor,
        [&] {
          server = new QTcpServer();
          server->listen(QHostAddress::LocalHost, 0);
          echoPort = server->serverPort();
          // The server as context makes each connection handled on the worker thread.
          QObject::connect(server, &QTcpServer::newConnection, server, [server] {
            while (QTcpSocket* s = server->nextPendingConnection())
              QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->write(s->readAll()); });
          });
        },
        Qt::BlockingQueuedConnection);
    const int efd = Connect(echoPort);
    // The echo sends back the line itself, so the line is also the end to wait for.
    RoundTrips(efd, "status\r\n", "status\r\n", 100);
    echoed = RoundTrips(efd, "status\r\n", "status\r\n", trips);
    ::close(efd);
    // Deleted on its own thread; the accepted sockets are children of the server and go with it.
    QMetaObject::invokeMethod(
        &anchor, [&] { delete server; }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
  }
  const double echoMedian = Quantile(echoed, 0.5);
  const double statusMedian = Quantile(status, 0.5);
  std::printf("status round trip (%zu): median %.3f ms, p90 %.3f ms, p99 %.3f ms\n", status.size(),
              statusMedian, Quantile(status, 0.9), Quantile(status, 0.99));
  std::printf("bare QTcpServer echo (%zu): median %.3f ms, p90 %.3f ms, p99 %.3f ms\n", echoed.size(),
              echoMedian, Quantile(echoed, 0.9), Quantile(echoed, 0.99));
  // 0 stands for an echo median of 0.
  std::printf("status / echo (medians): %.2fx\n", echoMedian > 0 ? statusMedian / echoMedian : 0.0);

  // 2. 1000 connections in a row.
  auto oneSession = [&] {
    const int c = Connect(port);
    if (c < 0) return false;
    std::string g;
    const bool ok =
        SendAll(c, kLogin) && ReadUntil(c, "autorizzato\r\n", g) && g == "accesso da remoto autorizzato\r\n";
    ::close(c);
    return ok;
  };
  // 50 sessions to warm up before the memory and descriptors are measured.
  for (int i = 0; i < 50; ++i) oneSession();
  usleep(300000);  // the closes of the warm-up reach the supervisor
  // Two rounds: memory that grew in the first and not in the second is
  // the allocator's, not kept per connection.
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
  for (int round = 1; round <= rounds; ++round) {
    const int fdsBefore = OpenFds(pv6);
    const long rssBefore = RssKb(pv6);
    int logged = 0;
    const auto t1 = Clock::now();
    for (int i = 0; i < 1000; ++i) logged += oneSession() ? 1 : 0;
    const double inRow = Ms(Clock::now() - t1);
    // Half a second for the supervisor to handle the last closes before counting again.
    usleep(500000);
    std::printf(
        "1000 connections in a row (round %d): %d logged in, %.0f ms; fds %d -> %d, RSS %ld -> %ld kB\n",
        round, logged, inRow, fdsBefore, OpenFds(pv6), rssBefore, RssKb(pv6));
  }

  // 3. 200 clients at once, "status" ten times each.
  constexpr int kClients = 200, kEach = 10;
  std::vector<int> clients;
  // A failed Connect stays -1 in the list; poll ignores negative descriptors, and the loop skips
  // them.
  for (int i = 0; i < kClients; ++i) clients.push_back(Connect(port));
  const auto t2 = Clock::now();
  std::vector<std::string> in(kClients);
  std::vector<int> answered(kClients, 0);  // closing lines seen, the login's answer first
  std::vector<bool> loggedIn(kClients, false);
  for (int i = 0; i < kClients; ++i)
    if (clients[static_cast<size_t>(i)] >= 0) SendAll(clients[static_cast<size_t>(i)], kLogin);
  int statusAnswers = 0;
  for (;;) {
    std::vector<pollfd> fds;
    for (int c : clients) fds.push_back({c, POLLIN, 0});
    // Ten seconds with nothing to read ends the loop, with whatever has been answered so far.
    if (::poll(fds.data(), fds.size(), 10000) <= 0) break;
    bool open = false;
    for (size_t i = 0; i < fds.size(); ++i) {
      if (clients[i] < 0) continue;
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buffer[4096];
        const ssize_t n = ::recv(clients[i], buffer, sizeof buffer, 0);
        // End of file or an error closes the client and marks it -1.
        if (n <= 0) {
          ::close(clients[i]);
          clients[i] = -1;
          continue;
        }
        in[i].append(buffer, static_cast<size_t>(n));
        for (;;) {
          // The first closing line expected is the login's answer, then one "OK\r\n" per status.
          const std::string end = loggedIn[i] ? "OK\r\n" : "autorizzato\r\n";
          const size_t at = in[i].find(end);
          if (at == std::string::npos) break;
          in[i].erase(0, at + end.size());
          // The login's answer is not counted. It sets loggedIn and sends the first status; each
          // later OK sends the next one until the 10th, after which answered is 10 and nothing
          // more is sent.
          if (loggedIn[i]) {
            ++statusAnswers;
            ++answered[i];
          }
          loggedIn[i] = true;
          if (answered[i] < kEach) SendAll(clients[i], "status\r\n");
        }
      }
      // Closed clients are skipped above, so only live clients with fewer than ten answers keep
      // the loop going.
      if (answered[i] < kEach) open = true;
    }
    if (!open) break;
  }
  const double atOnce = Ms(Clock::now() - t2);
  int connected = 0;
  for (int c : clients) connected += c >= 0 ? 1 : 0;
  std::printf("200 clients at once x10 status: %d of %d answered, %d clients still connected, %.0f ms\n",
              statusAnswers, kClients * kEach, connected, atOnce);
  for (int c : clients)
    if (c >= 0) ::close(c);
  usleep(500000);
  std::printf("after them: fds %d, RSS %ld kB\n", OpenFds(pv6), RssKb(pv6));

  // 4. Bad input.
  {
    const int c = Connect(port);
    // 1600 chunks of 64 KiB make 100 MiB, all one line; a failed send ends the loop, and `sent`
    // keeps what was accepted.
    const std::string chunk(1 << 16, 'x');
    size_t sent = 0;
    for (size_t total = 0; total < 100u * (1 << 20); total += chunk.size()) {
      const ssize_t n = ::send(c, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    ::close(c);
    usleep(500000);
    std::printf("100 MB line without LF: closed after %zu bytes sent; fds %d, RSS %ld kB\n", sent,
                OpenFds(pv6), RssKb(pv6));
  }
  {
    const int c = Connect(port);
    SendAll(c, kLogin);
    ReadUntil(c, "autorizzato\r\n", got);
    std::string flood;
    // A batch of 1000 print lines; 100 batches give 100 000.
    for (int i = 0; i < 1000; ++i) flood += "print riga " + std::to_string(i) + "\r\n";
    const auto t3 = Clock::now();
    int oks = 0;
    std::string buffer;
    for (int round = 0; round < 100; ++round) {
      SendAll(c, flood);
      // Waits until this batch's 1000 answers have come, counting from the start, before sending
      // the next batch; end of file stops the wait.
      while (oks < (round + 1) * 1000) {
        char b[65536];
        const ssize_t n = ::recv(c, b, sizeof b, 0);
        if (n <= 0) break;
        buffer.append(b, static_cast<size_t>(n));
        // Each "OK\r\n" is counted and removed up to its end, so none is counted twice.
        for (size_t at = buffer.find("OK\r\n"); at != std::string::npos; at = buffer.find("OK\r\n")) {
          ++oks;
          buffer.erase(0, at + 4);
        }
      }
    }
    ::close(c);
    usleep(300000);
    std::printf("100 000 print lines: %d answered in %.0f ms; fds %d, RSS %ld kB\n", oks,
                Ms(Clock::now() - t3), OpenFds(pv6), RssKb(pv6));
  }

  // pv6 is stopped and waited for before the simulator stops and the directory goes.
  kill(pv6, SIGTERM);
  waitpid(pv6, nullptr, 0);
  sim.Stop();
  std::filesystem::remove_all(dir);
  return 0;
}
