// The pseudo-terminal that stands for the serial cable: the unit holds the
// master side, the supervisor opens the slave path as its serial port.
#pragma once

#include <string>

namespace pv6sim {

class Pty {
 public:
  Pty() = default;
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  ~Pty();

  // Opens the pair, both sides raw (no CR/LF translation, no echo by the
  // line discipline). The unit keeps one slave descriptor open for its
  // whole life so the settings stay and the line never hangs up when the
  // supervisor closes the port.
  bool Open(std::string& error);

  int Master() const { return master_; }
  const std::string& SlavePath() const { return slavePath_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

}  // namespace pv6sim
