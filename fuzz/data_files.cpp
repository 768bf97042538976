// Fuzz target: the readers of the data files fed arbitrary bytes in a
// scratch working directory: the program store ("prgpes.dat",
// "prgusc.dat"), the settings and machine configuration ("pv6.ini",
// "q52.cfg"), the company heading ("pv6.az") and the staff costs
// ("q52.cst"). Nothing may crash; every program read is either turned
// into frames of digits only or refused with a reason; what is read keeps
// the fixed widths it will be written with.
//
// Input: for each file in the order above, two bytes of length (little
// end first) and that many bytes of content; a length of 0xffff leaves the
// file out. Whatever is left over goes to the last file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Latin1.h"
#include "Frames.h"
#include "pv6arc.h"

namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"prgpes.dat", "prgusc.dat", "pv6.ini", "q52.cfg", "pv6.az", "q52.cst"};

// Made once per process and removed at its end; kept on the heap so it
// outlives the exit handler that removes it.
const std::string& ScratchDir() {
  static const std::string* const dir = [] {
    char tmpl[] = "/tmp/pv6fuzzXXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    auto* path = new std::string(tmpl);
    std::atexit([] { fs::remove_all(ScratchDir()); });
    return path;
  }();
  return *dir;
}

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

void CheckFrames(const rcProgramma& p, int n) {
  for (const int factor : {0, 1, 2, 10}) {
    std::string why;
    const auto frames = BuildProgramFrames(ProgramTextsOf(p, factor), n, factor, &why);
    if (!frames) {
      if (why.rfind("Il programma " + std::to_string(n) + " ", 0) != 0) Fault("refused without a reason: " + why);
      continue;
    }
    for (const auto& frame : *frames)
      if (frame.find_first_not_of("0123456789") != std::string::npos) Fault("frame with more than digits: " + frame);
  }
}

void Programs(const std::string& dir) {
  cProgramStore store(dir);
  std::string error;
  if (!store.LoadProgramList(error)) return;
  const int count = store.Count();
  for (int n = 1; n <= std::min(count, 4) + 1; ++n) {
    if (!store.ReadProgram(n, error)) continue;
    if (cProgramStore::BuildWeightsRecord(store.current).size() != kWeightsRecordSize ||
        cProgramStore::BuildExitsRecord(store.current).size() != kExitsRecordSize)
      Fault("program " + std::to_string(n) + " read back does not make whole records");
    CheckFrames(store.current, n);
  }
}

void Configuration(const std::string& dir) {
  cConfiguration config(dir + "/pv6.ini", dir + "/q52.cfg");
  config.LoadConfiguration();
  std::string whyNot;
  const std::string record = BuildConfigRecord(config.machine, &whyNot);
  if (!record.empty() && record.size() != kConfigRecordSize) Fault("configuration record of the wrong size");
  if (record.empty() && whyNot.empty()) Fault("configuration record refused without a reason");
  (void)BuildConfigString(config.machine);
}

void CompanyAndCosts(const std::string& dir) {
  const CompanyHeading heading = LoadCompanyHeading(dir + "/pv6.az");
  for (const auto& line : heading.Azienda)
    if (Utf8ToLatin1(line).size() != kHeadingLine) Fault("heading line not " + std::to_string(kHeadingLine) + " wide");
  const StaffCosts costs = LoadStaffCosts(dir + "/q52.cst");
  for (size_t k = 0; k < 3; ++k)
    if (costs.NPers[k].size() != 2 || costs.CostoL[k].size() != 6) Fault("staff cost field of the wrong width");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const std::string& dir = ScratchDir();
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
  size_t at = 0;
  const size_t files = std::size(kFiles);
  for (size_t i = 0; i < files; ++i) {
    if (at + 2 > size) break;
    const size_t length = data[at] | (static_cast<size_t>(data[at + 1]) << 8);
    at += 2;
    if (length == 0xffff) continue;
    const size_t take = i + 1 == files ? size - at : std::min(length, size - at);
    std::ofstream(dir + "/" + kFiles[i], std::ios::binary).write(reinterpret_cast<const char*>(data + at),
                                                                 static_cast<std::streamsize>(take));
    at += take;
  }
  Programs(dir);
  Configuration(dir);
  CompanyAndCosts(dir);
  return 0;
}
