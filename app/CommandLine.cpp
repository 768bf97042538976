/*
 * Turns the supervisor's argument list into an Options value and resolves the file and device
 * paths it names. Each option is taken either as "--name=value" or as "--name value" through
 * TakeValue, and a later repeat of an option overwrites the earlier one. ParseOptions stops at the
 * first bad argument and gives its reason. DataFolder, InDataFolder and ComDevice are meant to run
 * after parsing: relative --ini and --com paths are read from the data folder, while
 * --print-to-pdf and --backup-dir are read from the starting directory.
 */
#include "CommandLine.h"

#include <filesystem>

#include "FixedWidth.h"
#include "clPort.h"

namespace {
// When the split form is used, this consumes the next argument and moves i past it, whatever that
// argument looks like. Both an empty inline value ("--ini=") and a missing next argument fail with
// the same message.
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& name,
               std::string& value, std::string& error) {
  const std::string& a = args[i];
  if (a.size() > name.size() && a.compare(0, name.size() + 1, name + "=") == 0) {
    value = a.substr(name.size() + 1);
  } else if (i + 1 < args.size()) {
    value = args[++i];
  } else {
    error = name + " needs a value";
    return false;
  }
  if (value.empty()) {
    error = name + " needs a value";
    return false;
  }
  return true;
}

// The "=" in the prefix test keeps a longer option such as "--workdirs" from matching "--workdir".
bool Is(const std::string& arg, const std::string& name) {
  return arg == name || arg.compare(0, name.size() + 1, name + "=") == 0;
}
}  // namespace

std::string OptionsUsage() {
  return "Usage: pv6 [options]\n"
         "  --workdir DIR      data folder: data files and pv6.log (default: the current directory)\n"
         "  --ini FILE         settings file (default: pv6.ini in the user's configuration directory)\n"
         "  --com N=PATH       device of COMn (default /dev/ttyS<N-1>); repeatable\n"
         "  --unattended[=no]  answer every box by itself (OK/Yes, or No) and write it to stderr\n"
         "  --print-to-pdf DIR every report as a PDF file in DIR, no print dialog\n"
         "  --backup-dir DIR   backups to and from DIR in place of a USB stick\n"
         "  --remote-port N    port of the remote server (default 23; 0: any free port)\n"
         "  --help             this text\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string value;
    // Help only sets a flag, so the arguments after it are still parsed and can still fail.
    if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (Is(a, "--workdir")) {
      if (!TakeValue(args, i, "--workdir", out.workdir, error)) return false;
    } else if (Is(a, "--ini")) {
      if (!TakeValue(args, i, "--ini", out.ini, error)) return false;
    } else if (Is(a, "--print-to-pdf")) {
      if (!TakeValue(args, i, "--print-to-pdf", out.printToPdf, error)) return false;
      // Named from where the program was started, not from --workdir.
      std::error_code ec;
      const std::filesystem::path absolute = std::filesystem::absolute(out.printToPdf, ec);
      if (!ec) out.printToPdf = absolute.string();
    } else if (Is(a, "--backup-dir")) {
      if (!TakeValue(args, i, "--backup-dir", out.backupDir, error)) return false;
      // Named from where the program was started, as --print-to-pdf.
      std::error_code ec;
      const std::filesystem::path absolute = std::filesystem::absolute(out.backupDir, ec);
      if (!ec) out.backupDir = absolute.lexically_normal().string();
    } else if (Is(a, "--remote-port")) {
      // The digits-only test rejects a sign such as "+80" or "-1" even when ParseStrictInteger
      // would accept it. "70000" passes that test and then fails the range check.
      if (!TakeValue(args, i, "--remote-port", value, error)) return false;
      const auto port = ParseStrictInteger(value);
      if (!port || *port < 0 || *port > 65535 || value.find_first_not_of("0123456789") != std::string::npos) {
        error = "--remote-port takes a port from 0 to 65535, not '" + value + "'";
        return false;
      }
      out.remotePort = static_cast<int>(*port);
    } else if (Is(a, "--com")) {
      // N is a single digit before the "=". "2=/dev/ttyUSB0" sets com[2]; "10=x" (the "=" at index
      // 2) and "1=" (no path) are both refused.
      if (!TakeValue(args, i, "--com", value, error)) return false;
      const auto eq = value.find('=');
      int n = -1;
      if (eq == 1 && value[0] >= '1' && value[0] <= '9') n = value[0] - '0';
      if (n < 0 || eq + 1 >= value.size()) {
        error = "--com takes N=PATH with N from 1 to 9, not '" + value + "'";
        return false;
      }
      out.com[n] = value.substr(eq + 1);
    } else if (a == "--unattended" || a == "--unattended=yes") {
      out.unattended = true;
      out.unattendedAnswer = true;
    } else if (a == "--unattended=no") {
      out.unattended = true;
      out.unattendedAnswer = false;
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
  }
  return true;
}

// When the path cannot be resolved, this falls back to "/" with no --workdir, and to the --workdir
// text unchanged with one. Started in /home/op with "--workdir data/", it gives "/home/op/data".
// The loop strips the trailing "/" that normalizing keeps, but it never shortens "/" itself.
std::string DataFolder(const Options& options) {
  std::error_code ec;
  std::filesystem::path folder = options.workdir.empty() ? std::filesystem::current_path(ec)
                                                         : std::filesystem::absolute(options.workdir, ec);
  if (ec) folder = options.workdir.empty() ? std::filesystem::path("/") : std::filesystem::path(options.workdir);
  std::string text = folder.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// An empty or absolute path comes back as it is. With folder "/srv/pv6", "../dev/x" becomes
// "/srv/dev/x".
std::string InDataFolder(const std::string& folder, const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  return (std::filesystem::path(folder) / path).lexically_normal().string();
}

// Only a port given with --com uses the data folder; any other port uses cPort's default device.
std::string ComDevice(const Options& options, const std::string& folder, int port) {
  const auto given = options.com.find(port);
  if (given != options.com.end()) return InDataFolder(folder, given->second);
  return cPort::DefaultDevicePath(port);
}
