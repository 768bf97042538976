// The control channel: one text command per line from a test or a demo
// script, one reply line per command, "OK ..." or "ERR ...".
#pragma once

#include <string>
#include <string_view>

#include "line.h"
#include "unit.h"

namespace pv6sim {

class Control {
 public:
  Control(Unit& unit, Line& line) : unit_(unit), line_(line) {}

  // Runs one command (without its newline) and returns the reply line.
  std::string Execute(std::string_view command, TimePoint now);
  bool QuitRequested() const { return quit_; }

  // The command list, as shown by --help.
  static const char* Help();

 private:
  Unit& unit_;
  Line& line_;
  bool quit_ = false;
};

}  // namespace pv6sim
