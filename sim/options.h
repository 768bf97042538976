// Command line of pv6sim.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "unit.h"

namespace pv6sim {

struct Options {
  std::string link;     // symlink to the pty slave, empty for none
  std::string control;  // control socket path, empty for the default
  bool pace = true;
  bool help = false;
  UnitSettings unit;
};

// nullopt and a message in error when the arguments are not understood.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

std::string Usage();

}  // namespace pv6sim
