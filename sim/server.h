// The simulator's one event loop: the pty master, the control socket and
// its clients, and the timers of the line and the machine, all in a single
// thread around ppoll().
#pragma once

#include <signal.h>

#include <string>
#include <vector>

#include "control.h"
#include "line.h"
#include "options.h"
#include "pty.h"
#include "unit.h"

namespace pv6sim {

class Server {
 public:
  explicit Server(const Options& options);
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  ~Server();  // removes the link and the socket

  bool Start(std::string& error);
  // Runs until "quit" or SIGTERM/SIGINT; returns the exit status.
  int Run();

  const std::string& SlavePath() const { return pty_.SlavePath(); }
  const std::string& ControlPath() const { return controlPath_; }

 private:
  struct Client {
    int fd;
    std::string in;
    std::string out;
    bool closed = false;
  };

  void Process(TimePoint now);
  void ReadMaster(TimePoint now);
  void WriteMaster();
  void Accept();
  void ReadClient(Client& client);
  void WriteClient(Client& client);

  Options options_;
  Pty pty_;
  Line line_;
  Unit unit_;
  Control control_;
  std::string controlPath_;
  sigset_t waitMask_{};  // the signal mask while waiting: stop signals let through
  int listen_ = -1;
  bool linkMade_ = false;
  std::vector<Client> clients_;
};

}  // namespace pv6sim
