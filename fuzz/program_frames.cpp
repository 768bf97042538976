// Fuzz target: the program frame builder fed arbitrary stored records. The
// first byte picks the scale factor; the next 126 bytes are a record of
// "prgpes.dat" and the 252 after them one of "prgusc.dat" (short input
// leaves the rest blank). Whatever the bytes, the frames are either all
// digits, and the right size, or refused with a reason that names the
// program.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Frames.h"
#include "pv6arc.h"

namespace {
[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const int kFactors[] = {0, 1, 2, 3, 5, 10, 100, 1000, -1, 7};
  const int factor = kFactors[data[0] % std::size(kFactors)];
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  bytes.resize(kWeightsRecordSize + kExitsRecordSize, ' ');
  rcProgramma p;
  cProgramStore::ParseRecords(bytes.substr(0, kWeightsRecordSize), bytes.substr(kWeightsRecordSize), p);
  const int number = 1 + data[0] % 99;
  std::string why;
  const auto frames = BuildProgramFrames(ProgramTextsOf(p, factor), number, factor, &why);
  if (!frames) {
    if (why.rfind("Il programma " + std::to_string(number) + " ", 0) != 0) Fault("refused without a reason: " + why);
    return 0;
  }
  for (const auto& frame : *frames)
    if (frame.find_first_not_of("0123456789") != std::string::npos) Fault("frame with more than digits: " + frame);
  if ((*frames)[0].size() != 41) Fault("frame F of " + std::to_string((*frames)[0].size()) + " characters");
  for (size_t c = 1; c <= 12; ++c)
    if ((*frames)[c].size() != 10) Fault("frame G of the wrong size: " + (*frames)[c]);
  return 0;
}
