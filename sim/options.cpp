/*
 * Turns the argument list into Options one flag at a time, and builds the usage text, which ends
 * with the control commands' help. Each flag that takes a value consumes the next argument through
 * one of two local helpers. A helper that fails sets the error message, and the parse stops at the
 * first bad item. A flag given twice keeps its later value.
 */
#include "options.h"

#include "control.h"
#include "text.h"

namespace pv6sim {

std::string Usage() {
  return std::string(
             "Usage: pv6sim [--link PATH] [--control PATH] [--no-pace] [--seed N]\n"
             "              [--rate TENTHS] [--step-ms MS] [--stream-ms MS] [--help]\n"
             "\n"
             "Simulates the grading machine's control unit on a pseudo-terminal.\n"
             "Prints one line, READY <pty slave path> <control socket path>, once ready.\n"
             "\n"
             "  --link PATH      also make PATH a symlink to the pty slave (removed at exit)\n"
             "  --control PATH   control socket (default /tmp/pv6sim-<pid>.ctl)\n"
             "  --no-pace        no line-speed pacing: bytes handled and sent at once\n"
             "                   (default: 19200 baud, about 0.52 ms a byte each way)\n"
             "  --seed N         seed of the weights and readings (default 1)\n"
             "  --rate TENTHS    cups per second in tenths while grading (default 100)\n"
             "  --step-ms MS     duration of each start-up step after the configuration\n"
             "                   \"C\": stand-by, encoder wait, initial tare (default 1500)\n"
             "  --stream-ms MS   fixed time between frames of a streaming mode (default 0:\n"
             "                   the frames follow the cups passing at the rate)\n"
             "  --help           this text\n"
             "\n") +
         Control::Help();
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options options;
  // Reads the argument after flag i as digits and moves i past it. A missing value, anything
  // ParseDigits refuses, or a value above max fails: "--rate 1000" fails because 1000 > 999.
  const auto number = [&](size_t& i, long long max) -> std::optional<long long> {
    if (i + 1 >= args.size()) {
      error = args[i] + " needs a value";
      return std::nullopt;
    }
    const auto value = ParseDigits(args[++i]);
    if (!value || *value > max) {
      error = "bad value for " + args[i - 1] + ": " + args[i];
      return std::nullopt;
    }
    return value;
  };
  // Unlike number, this also refuses an empty next argument, so "--link ''" cannot set an empty
  // path, which Options reads as none.
  const auto text = [&](size_t& i) -> std::optional<std::string> {
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      error = args[i] + " needs a value";
      return std::nullopt;
    }
    return args[++i];
  };

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // --help only sets a flag and parsing goes on, so an unknown argument after it still makes the
    // parse fail.
    if (a == "--help" || a == "-h") {
      options.help = true;
    } else if (a == "--no-pace") {
      options.pace = false;
    } else if (a == "--link") {
      const auto v = text(i);
      if (!v) return std::nullopt;
      options.link = *v;
    } else if (a == "--control") {
      const auto v = text(i);
      if (!v) return std::nullopt;
      options.control = *v;
    } else if (a == "--seed") {
      // The bound is 10^18 - 1, which fits in long long before the cast to uint64_t.
      const auto v = number(i, 999999999999999999LL);
      if (!v) return std::nullopt;
      options.unit.seed = static_cast<uint64_t>(*v);
    } else if (a == "--rate") {
      const auto v = number(i, 999);
      if (!v) return std::nullopt;
      options.unit.rateTenths = static_cast<int>(*v);
    } else if (a == "--step-ms") {
      // An hour at most for either duration.
      const auto v = number(i, 3600000);
      if (!v) return std::nullopt;
      options.unit.step = Ms(*v);
    } else if (a == "--stream-ms") {
      const auto v = number(i, 3600000);
      if (!v) return std::nullopt;
      options.unit.streamPeriod = Ms(*v);
    } else {
      error = "unknown argument: " + a;
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace pv6sim
