// pv6sim: the grading machine's control unit on a pseudo-terminal.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "options.h"
#include "server.h"

int main(int argc, char** argv) {
  std::string error;
  // The program name is skipped. A parse failure exits with status 2 and prints the usage after
  // the message.
  const auto options = pv6sim::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "pv6sim: " << error << "\n" << pv6sim::Usage();
    return 2;
  }
  if (options->help) {
    std::cout << pv6sim::Usage();
    return 0;
  }
  pv6sim::Server server(*options);
  if (!server.Start(error)) {
    std::cerr << "pv6sim: " << error << "\n";
    return 1;
  }
  // The READY line is flushed at once, so a process reading stdout through a pipe gets both paths
  // before the loop starts.
  std::printf("READY %s %s\n", server.SlavePath().c_str(), server.ControlPath().c_str());
  std::fflush(stdout);
  return server.Run();
}
