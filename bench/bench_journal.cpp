// The event log as a journal at 1 000 000 lines (about 100 MB): the first
// screen (open, the last block cut into lines, the 30 lines of a screen
// read again) and a text filter over the whole log, beside reading the
// file whole with nothing else done. Targets: first screen under 300 ms,
// the whole filter under 1 s.
//
//   build/bench/bench_journal [runs] [lines] [folder]
//
// Writes the log in a fresh folder (under the system's temporary folder
// unless one is given) and times each step a few times with the file in
// the page cache; prints the medians.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Journal.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Time(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A log as a working station writes it: days of records of the usual
// lengths, now and then a long one.
void WriteLog(const std::string& path, long lines) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::exit(1);
  }
  const char* texts[] = {
      "start PV6",
      "Stop PV6",
      "Reload program",
      "init PV7 board",
      "Porta COM1 non aperta: /dev/ttyS0: No such file or directory",
      "Configurazione (pannello): Delay tara 12 -> 14; Tipo magneti 0 -> 1; Numero linee 2 -> 3",
      "Il comando Lettura totali non ha ricevuto una risposta corretta dalla centralina",
  };
  char record[256];
  for (long i = 0; i < lines; ++i) {
    const long day = 1 + (i / 20000) % 28, month = 1 + (i / 20000 / 28) % 12;
    const long second = i % 86400;
    const int n =
        std::snprintf(record, sizeof record,
                      "%02ld/%02ld/2026 %02ld:%02ld:%02ld | %s (evento %ld della stazione di prova)\r\n", day,
                      month, second / 3600, second / 60 % 60, second % 60, texts[i % 7], i);
    std::fwrite(record, 1, static_cast<size_t>(n), f);
  }
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const long lines = argc > 2 ? std::max(1L, std::atol(argv[2])) : 1'000'000;
  std::string folder = argc > 3 ? argv[3] : "";
  bool made = false;
  if (folder.empty()) {
    char tmpl[] = "/tmp/pv6journalXXXXXX";
    folder = ::mkdtemp(tmpl);
    made = true;
  }
  const std::string path = folder + "/pv6.log";
  WriteLog(path, lines);
  const auto size = std::filesystem::file_size(path);
  std::printf("log: %ld lines, %.1f MB (%s)\n", lines, size / 1e6, path.c_str());

  std::vector<double> whole, first, filter, all;
  size_t shown = 0, matched = 0, listed = 0;
  std::string sink;
  for (int r = 0; r < runs; ++r) {
    whole.push_back(Time([&] {
      const int fd = ::open(path.c_str(), O_RDONLY);
      std::string buffer(1 << 20, '\0');
      ssize_t n;
      size_t total = 0;
      while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) total += static_cast<size_t>(n);
      ::close(fd);
      if (total != size) std::exit(1);
    }));
    first.push_back(Time([&] {
      cJournalReader reader(path);
      std::string error;
      if (!reader.Open(error)) std::exit(1);
      std::vector<JournalLine> out;
      reader.ScanBack({}, cJournalReader::kBlock, out);
      shown = std::min<size_t>(out.size(), 30);
      for (size_t i = 0; i < shown; ++i) sink = reader.Text(out[i]);
    }));
    filter.push_back(Time([&] {
      cJournalReader reader(path);
      std::string error;
      if (!reader.Open(error)) std::exit(1);
      std::vector<JournalLine> out;
      const cJournalFilter byText(0, 0, "RISPOSTA CORRETTA");
      while (reader.ScanBack(byText, 8 << 20, out)) {
      }
      matched = out.size();
    }));
    all.push_back(Time([&] {
      cJournalReader reader(path);
      std::string error;
      if (!reader.Open(error)) std::exit(1);
      std::vector<JournalLine> out;
      const cJournalFilter days(20260201, 20260214, "");
      while (reader.ScanBack(days, 8 << 20, out)) {
      }
      listed = out.size();
    }));
  }
  std::printf("reading the file whole, nothing else:        %8.1f ms\n", Median(whole));
  std::printf("first screen (open, last block, %zu lines):   %8.1f ms   target 300 ms\n", shown,
              Median(first));
  std::printf("text filter over the whole log (%zu found): %8.1f ms   target 1000 ms   %.1fx reading\n",
              matched, Median(filter), Median(filter) / Median(whole));
  std::printf("day range over the whole log (%zu found):   %8.1f ms\n", listed, Median(all));
  if (made) std::filesystem::remove_all(folder);
  return 0;
}
