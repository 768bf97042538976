#include "SampleProgram.h"

#include <algorithm>
#include <array>
#include <sys/stat.h>

#include "FixedWidth.h"
#include "WeightScale.h"

namespace {

// Apples by weight: seven classes from 70 to 300 grams; below the first
// and above the last limit the fruit is not graded.
constexpr std::array<long, 8> kLimitsGrams{70, 90, 110, 130, 160, 190, 230, 300};
constexpr std::array<const char*, 7> kClassNames{"XS", "S", "M", "L", "XL", "XXL", "EXTRA"};

// Bytes in the file at path; 0 when it is missing.
long long FileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return static_cast<long long>(st.st_size);
}

}  // namespace

rcProgramma cSampleProgram::Build(int factor, int exits) {
  rcProgramma p;  // every mode "Alternato"
  p.NomeProgramma = kName;
  // Each limit as the editor leaves a weight field (three digits, or four
  // digits of grams on a multiple of the factor) and then stores it.
  const int width = factor > 1 ? 4 : 3;
  long previous = -1;  // stored units of the limit before
  for (size_t k = 0; k < kLimitsGrams.size(); ++k) {
    std::string shown = NormalisedWeight(ZeroFill(kLimitsGrams[k], static_cast<size_t>(width)), width, factor)
                            .value_or(ZeroFill(kLimitsGrams[k], static_cast<size_t>(width)));
    std::string stored = StoredLimit(shown, factor).value_or(shown);
    // A large factor could round two limits onto one: the later one then
    // goes one unit higher, so the classes still rise.
    const long units = std::stol(stored);
    if (units <= previous) {
      const long next = previous + 1;
      shown = factor > 1 ? ZeroFill(next * factor, 4) : ZeroFill(next, 3);
      stored = StoredLimit(shown, factor).value_or(shown);
    }
    previous = std::stol(stored);
    p.LimiteCal[k] = stored;
  }
  const int outlets = std::clamp(exits, 1, 30);
  for (size_t k = 0; k < 12; ++k) {
    for (size_t j = 0; j < 4; ++j) p.Uscita[k * 4 + j] = "00";
    p.Pconf[k] = "000000";
    p.Nconf[k] = "000000";
  }
  for (size_t k = 0; k < kClassNames.size(); ++k) {
    p.NomeCal[k] = kClassNames[k];
    p.Uscita[k * 4] = ZeroFill(static_cast<long>(k) % outlets + 1, 2);
  }
  return p;
}

bool cSampleProgram::NoProgramFiles(const cProgramStore& store) {
  return FileSize(store.WeightsPath()) == 0 && FileSize(store.ExitsPath()) == 0;
}

cSampleProgram::Outcome cSampleProgram::Offer(cProgramStore& store, OperatorDialogs& dialogs, int factor,
                                              int exits) {
  if (!NoProgramFiles(store)) return Outcome::NotOffered;
  if (!dialogs.Confirm(kQuestion)) return Outcome::Declined;
  // The operator may have taken a while: a program made meanwhile (by
  // another station on the same folder) is never written over.
  if (!NoProgramFiles(store)) return Outcome::NotOffered;
  store.current = Build(factor, exits);
  std::string error;
  if (!store.WriteProgram(1, error)) {
    dialogs.Error(error);
    return Outcome::Failed;
  }
  if (!error.empty()) dialogs.Information(error);
  return Outcome::Created;
}
