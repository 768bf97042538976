// Runs the control-unit simulator (pv6sim) as a child process for a test:
// starts it, learns its pty and control socket from the READY line, talks
// to its control channel and stops it. Plain C++ and POSIX.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace pv6sim {

class SimProcess {
 public:
#ifdef PV6SIM_PATH
  explicit SimProcess(std::string executable = PV6SIM_PATH);
#else
  explicit SimProcess(std::string executable);
#endif
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;
  ~SimProcess();

  // Spawns the simulator with these extra arguments and waits (a few
  // seconds at most) for its READY line. False when it did not come.
  bool Start(const std::vector<std::string>& extraArgs = {});
  // SIGTERM, then wait for the exit (SIGKILL if it takes too long).
  void Stop();
  bool Running() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  std::string PtyPath() const { return ptyPath_; }
  std::string ControlPath() const { return controlPath_; }

  // Sends one control command and returns the whole reply line without its
  // newline ("OK ..." or "ERR ..."); empty when the simulator did not reply.
  std::string Control(const std::string& line);

  // Every byte the simulator received from the supervisor side since start
  // or the last Clear, as raw bytes.
  std::string Received();
  void Clear();
  size_t Count();
  // Waits until at least n bytes were received; false after timeoutMs.
  bool WaitForCount(size_t n, int timeoutMs);

  // The control channel's escaping undone: \r \n \\ \xHH.
  static std::string Unescape(const std::string& text);

 private:
  bool Connect();
  void Disconnect();

  std::string executable_;
  pid_t pid_ = -1;
  std::string ptyPath_;
  std::string controlPath_;
  int control_ = -1;
  std::string pending_;  // bytes read past the last reply
};

}  // namespace pv6sim
