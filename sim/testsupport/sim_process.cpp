/*
 * Spawns the simulator with its stdout on a pipe and reads one READY line that names a pty path
 * and a control socket path. Control commands then go over one Unix stream socket, which Connect
 * opens on demand and Control reuses. pending_ holds bytes read past a reply, so the next ReadLine
 * starts from them. Received, Clear and Count each send one command through Control. Stop closes
 * the socket and then reaps the child, and the destructor calls Stop.
 */
#include "sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace pv6sim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kReadyTimeoutMs = 5000;
constexpr int kReplyTimeoutMs = 5000;

// Clamped at 0 because poll treats a negative timeout as waiting forever, while 0 makes a passed
// deadline return at once.
int MsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Reads from fd until a newline arrives or the deadline passes; the line
// (without newline) goes to line, anything after it stays in pending.
bool ReadLine(int fd, std::string& pending, std::string& line, Clock::time_point deadline) {
  for (;;) {
    const auto newline = pending.find('\n');
    if (newline != std::string::npos) {
      line = pending.substr(0, newline);
      pending.erase(0, newline + 1);
      return true;
    }
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, MsLeft(deadline));
    // EINTR retries with the time still left; a timeout (0) or any other poll error gives false
    // and leaves pending untouched.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buf[65536];
    const ssize_t n = read(fd, buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 is end of file: the writer closed its side, so no further line can arrive.
    if (n <= 0) return false;
    pending.append(buf, static_cast<size_t>(n));
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string ReplyText(const std::string& reply) {
  // "OK" alone, or "OK " and the text
  if (reply.rfind("OK", 0) != 0) return {};
  // substr(3) drops "OK" and one separator character, so "OK abc" gives "abc" and "OK" gives an
  // empty text.
  return reply.size() > 3 ? reply.substr(3) : std::string();
}

}  // namespace

SimProcess::SimProcess(std::string executable) : executable_(std::move(executable)) {}

SimProcess::~SimProcess() { Stop(); }

bool SimProcess::Start(const std::vector<std::string>& extraArgs) {
  if (Running()) return false;
  int out[2];
  // Both ends close on exec; the dup2 action below puts a copy on stdout without that flag, so the
  // child keeps only its stdout.
  if (pipe2(out, O_CLOEXEC) != 0) return false;

  std::vector<std::string> args{executable_};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  // argv points into the strings of args, so args must outlive the posix_spawn call.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // A test runner may have blocked or ignored signals; the simulator
  // starts with the defaults so that SIGTERM stops it.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, executable_.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // With the parent's write end closed, the child exiting or closing stdout makes read return 0
  // instead of running to the deadline.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return false;
  }
  // Set before the READY wait so that a failed wait can still let Stop terminate and reap this
  // child.
  pid_ = pid;

  std::string pending, line;
  const bool got = ReadLine(out[0], pending, line, Clock::now() + std::chrono::milliseconds(kReadyTimeoutMs));
  close(out[0]);
  std::istringstream words(line);
  std::string ready;
  // Expects "READY", the pty path and the control path, separated by whitespace; a missing word
  // fails the check below.
  words >> ready >> ptyPath_ >> controlPath_;
  if (!got || ready != "READY" || ptyPath_.empty() || controlPath_.empty()) {
    Stop();
    ptyPath_.clear();
    controlPath_.clear();
    return false;
  }
  return true;
}

void SimProcess::Stop() {
  Disconnect();
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(3);
  int status = 0;
  // Polls every 2 ms for up to 3 seconds; a waitpid error returns -1, which also ends the loop.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      // SIGKILL cannot be caught, so the blocking waitpid that follows returns once the child is
      // gone.
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  pid_ = -1;
}

bool SimProcess::Connect() {
  if (control_ >= 0) return true;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path plus its terminating NUL must fit in sun_path; a longer path fails rather than being
  // cut.
  if (controlPath_.empty() || controlPath_.size() >= sizeof(addr.sun_path)) return false;
  std::memcpy(addr.sun_path, controlPath_.c_str(), controlPath_.size() + 1);
  control_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (control_ < 0) return false;
  if (connect(control_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    Disconnect();
    return false;
  }
  // A fresh connection must not begin with bytes left over from an earlier one.
  pending_.clear();
  return true;
}

void SimProcess::Disconnect() {
  if (control_ >= 0) close(control_);
  control_ = -1;
  pending_.clear();
}

std::string SimProcess::Control(const std::string& line) {
  // One connection is kept; if the simulator dropped it, one fresh try.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!Connect()) return {};
    const std::string out = line + "\n";
    size_t sent = 0;
    while (sent < out.size()) {
      // MSG_NOSIGNAL makes a closed peer return EPIPE instead of raising SIGPIPE in the test
      // process.
      const ssize_t n = send(control_, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    std::string reply;
    if (sent == out.size() &&
        ReadLine(control_, pending_, reply, Clock::now() + std::chrono::milliseconds(kReplyTimeoutMs))) {
      return reply;
    }
    Disconnect();
    if (sent == out.size()) return {};  // sent but no reply: do not send it twice
  }
  return {};
}

std::string SimProcess::Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash as the last character is kept as is.
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char kind = text[++i];
    if (kind == 'r') out += '\r';
    else if (kind == 'n') out += '\n';
    else if (kind == 'x' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
             HexValue(text[i + 2]) >= 0) {
      // For example "\x4f" gives 4*16+15 = 79; i then moves past both digits.
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += kind;  // "\\" and anything unexpected
    }
  }
  return out;
}

std::string SimProcess::Received() { return Unescape(ReplyText(Control("received"))); }

void SimProcess::Clear() { Control("clear"); }

size_t SimProcess::Count() {
  const std::string reply = Control("count");
  // No reply or an ERR reply reads as 0; strtoull stops at the first non-digit.
  if (reply.rfind("OK ", 0) != 0) return 0;
  return static_cast<size_t>(std::strtoull(reply.c_str() + 3, nullptr, 10));
}

bool SimProcess::WaitForCount(size_t n, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (Count() >= n) return true;
    // Checked after the count, so a timeout of 0 still polls once.
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace pv6sim
