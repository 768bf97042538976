// Command-line options of the supervisor.
#pragma once

#include <map>
#include <string>
#include <vector>

struct Options {
  std::string workdir;                 // --workdir DIR: data files and the log
  std::string ini;                     // --ini FILE: the "pv6.ini" settings
  std::map<int, std::string> com;      // --com N=PATH: device of COMn
  bool unattended = false;             // --unattended[=yes|no]
  bool unattendedAnswer = true;        //   what confirmations answer
  std::string printToPdf;              // --print-to-pdf DIR: reports as PDF files there, no dialog
  std::string backupDir;               // --backup-dir DIR: backups there, in place of a USB stick
  int remotePort = -1;                 // --remote-port N: the remote server's port (-1: the telnet port)
  bool help = false;
};

// Parses argv (without argv[0]); on a bad option returns false and says why.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
// The station's data folder, absolute: --workdir (from the directory the
// program was started in), else that directory itself.
std::string DataFolder(const Options& options);
// A file named on the command line, taken from the data folder when it is
// not absolute (as --ini and --com have always been read).
std::string InDataFolder(const std::string& folder, const std::string& path);
// The device of COM<port>: the one --com gave it (from the data folder when
// not absolute), else the port's default /dev/ttyS<port-1>.
std::string ComDevice(const Options& options, const std::string& folder, int port);
std::string OptionsUsage();
