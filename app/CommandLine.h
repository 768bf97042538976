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
  bool help = false;
};

// Parses argv (without argv[0]); on a bad option returns false and says why.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
std::string OptionsUsage();
