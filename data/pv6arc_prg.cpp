// The grading program store: "prgpes.dat" (weights, 126-byte records) and
// "prgusc.dat" (exits, 252-byte records), record n of one beside record n
// of the other. The program number is the 1-based record position.
#include <cstdio>

#include "AtomicFile.h"
#include "FixedWidth.h"
#include "Latin1.h"
#include "pv6arc.h"

namespace {

std::string Stored(const std::string& utf8, size_t width, bool right) {
  const std::string latin1 = Utf8ToLatin1(utf8);
  return right ? FixRight(latin1, width) : FixLeft(latin1, width);
}

std::string Text(const std::string& record, size_t pos, size_t width) {
  return Latin1ToUtf8(Field(record, pos, width));
}

std::string ModeWord(char letter, const std::string& previous) {
  switch (letter) {
    case 'A': return "Alternato";
    case 'N': return "Numero";
    case 'P': return "Peso";
    default: return previous;
  }
}

size_t WholeRecords(const std::string& bytes, size_t size) { return bytes.size() / size; }

// The exits file: missing is an empty file (it is padded to step), but one
// that is there and cannot be read must never be taken for empty and
// overwritten with blank records.
bool ReadExits(const std::string& path, std::string& exits, std::string& error) {
  return ReadFile(path, exits, &error) != ReadOutcome::Failed;
}

// Numeric fields are never cut: a limit of 1200 stored as 120 would grade
// the produce by another weight.
bool FitsNumber(const std::string& utf8, size_t width, const char* what, int k, std::string& error) {
  if (Utf8ToLatin1(utf8).size() <= width) return true;
  error = std::string(what) + " della classe " + std::to_string(k) + " troppo lungo: '" + utf8 + "'";
  return false;
}

}  // namespace

cProgramStore::cProgramStore(std::string dir) : dir_(std::move(dir)) {}

std::string cProgramStore::BuildWeightsRecord(const rcProgramma& p) {
  std::string r = Stored(p.NomeProgramma, 15, false);
  for (size_t k = 0; k < 12; ++k) r += Stored(p.NomeCal[k], 6, false);
  for (size_t k = 0; k < 13; ++k) r += Stored(p.LimiteCal[k], 3, true);
  return r;
}

std::string cProgramStore::BuildExitsRecord(const rcProgramma& p) {
  std::string r;
  for (size_t i = 0; i < 48; ++i) r += Stored(p.Uscita[i], 2, true);
  for (size_t k = 0; k < 12; ++k) r += Stored(p.Pconf[k], 6, true);
  for (size_t k = 0; k < 12; ++k) r += Stored(p.Nconf[k], 6, true);
  for (size_t k = 0; k < 12; ++k) r += p.Modo[k].empty() ? ' ' : p.Modo[k][0];
  return r;
}

void cProgramStore::ParseRecords(const std::string& weights, const std::string& exits, rcProgramma& p) {
  p.NomeProgramma = Text(weights, 1, 15);
  for (size_t k = 0; k < 12; ++k) p.NomeCal[k] = Text(weights, 16 + 6 * k, 6);
  for (size_t k = 0; k < 13; ++k) p.LimiteCal[k] = Text(weights, 88 + 3 * k, 3);
  for (size_t i = 0; i < 48; ++i) p.Uscita[i] = Text(exits, 1 + 2 * i, 2);
  for (size_t k = 0; k < 12; ++k) {
    p.Pconf[k] = Text(exits, 97 + 6 * k, 6);
    p.Nconf[k] = Text(exits, 169 + 6 * k, 6);
    if (exits.size() >= 241 + k) p.Modo[k] = ModeWord(exits[240 + k], p.Modo[k]);
  }
  // Classes 13 to 15 are never stored.
  for (size_t k = 12; k < 15; ++k) {
    p.NomeCal[k].clear();
    p.Pconf[k].clear();
    p.Nconf[k].clear();
    p.Modo[k] = "Alternato";
    for (size_t j = 0; j < 4; ++j) p.Uscita[k * 4 + j].clear();
  }
  for (size_t k = 13; k < 16; ++k) p.LimiteCal[k].clear();
}

// Both files cut to whole records, the exits file padded with blank
// records up to the weights file's count. True when the exits changed.
bool cProgramStore::KeepInStep(std::string& weights, std::string& exits, std::string&) {
  const size_t count = WholeRecords(weights, kWeightsRecordSize);
  weights.resize(count * kWeightsRecordSize);
  const size_t before = exits.size();
  exits.resize(WholeRecords(exits, kExitsRecordSize) * kExitsRecordSize);
  if (exits.size() < count * kExitsRecordSize) exits.resize(count * kExitsRecordSize, ' ');
  return exits.size() != before;
}

// Both files, brought in step; the weights file may be missing only when
// the caller is about to create it.
bool cProgramStore::ReadBoth(std::string& weights, std::string& exits, bool weightsMayBeMissing,
                             std::string& error) {
  const ReadOutcome read = ReadFile(WeightsPath(), weights, &error);
  if (read == ReadOutcome::Failed) return false;
  if (read == ReadOutcome::Missing && !weightsMayBeMissing) {
    error = WeightsPath() + ": file non trovato";
    return false;
  }
  if (!ReadExits(ExitsPath(), exits, error)) return false;
  KeepInStep(weights, exits, error);
  return true;
}

bool cProgramStore::LoadProgramList(std::string& error) {
  names_.clear();
  std::string weights, exits;
  switch (ReadFile(WeightsPath(), weights, &error)) {
    case ReadOutcome::Missing: return ReplaceFile(WeightsPath(), "", error);
    case ReadOutcome::Failed: return false;
    case ReadOutcome::Read: break;
  }
  if (!ReadExits(ExitsPath(), exits, error)) return false;
  const size_t count = WholeRecords(weights, kWeightsRecordSize);
  for (size_t i = 0; i < count; ++i)
    names_.push_back(Latin1ToUtf8(weights.substr(i * kWeightsRecordSize, 15)));
  if (KeepInStep(weights, exits, error)) return ReplaceFile(ExitsPath(), exits, error);
  return true;
}

bool cProgramStore::ReadProgram(int n, std::string& error) {
  std::string weights, exits;
  if (!ReadBoth(weights, exits, false, error)) return false;
  const size_t count = WholeRecords(weights, kWeightsRecordSize);
  if (n < 1 || count == 0) {
    error = "programma " + std::to_string(n) + " non presente";
    return false;
  }
  const size_t index = std::min(static_cast<size_t>(n), count) - 1;
  ParseRecords(weights.substr(index * kWeightsRecordSize, kWeightsRecordSize),
               exits.substr(index * kExitsRecordSize, kExitsRecordSize), current);
  return true;
}

bool cProgramStore::WriteProgram(int n, std::string& error) {
  if (n < 1) {
    error = "numero di programma non valido: " + std::to_string(n);
    return false;
  }
  for (size_t k = 0; k < 13; ++k)
    if (!FitsNumber(current.LimiteCal[k], 3, "Limite", static_cast<int>(k + 1), error)) return false;
  for (size_t k = 0; k < 12; ++k) {
    for (size_t j = 0; j < 4; ++j)
      if (!FitsNumber(current.Uscita[k * 4 + j], 2, "Uscita", static_cast<int>(k + 1), error)) return false;
    if (!FitsNumber(current.Pconf[k], 6, "Peso confezione", static_cast<int>(k + 1), error) ||
        !FitsNumber(current.Nconf[k], 6, "Numero confezione", static_cast<int>(k + 1), error))
      return false;
  }
  std::string weights, exits;
  if (!ReadBoth(weights, exits, true, error)) return false;
  const size_t count = WholeRecords(weights, kWeightsRecordSize);
  const size_t index = std::min(static_cast<size_t>(n) - 1, count);  // beyond the end: append
  weights.replace(index * kWeightsRecordSize, kWeightsRecordSize, BuildWeightsRecord(current));
  exits.replace(index * kExitsRecordSize, kExitsRecordSize, BuildExitsRecord(current));
  // Both work files are written whole before either replaces its file.
  if (!WriteWorkFile(ExitsPath(), exits, error)) return false;
  if (!WriteWorkFile(WeightsPath(), weights, error)) {
    DropWorkFile(ExitsPath());
    return false;
  }
  return CommitWorkFile(ExitsPath(), error) && CommitWorkFile(WeightsPath(), error);
}

bool cProgramStore::DeleteProgram(int n, std::string& error) {
  std::string weights, exits;
  if (!ReadBoth(weights, exits, false, error)) return false;
  const size_t count = WholeRecords(weights, kWeightsRecordSize);
  if (n >= 1 && static_cast<size_t>(n) <= count) {
    weights.erase((n - 1) * kWeightsRecordSize, kWeightsRecordSize);
    exits.erase((n - 1) * kExitsRecordSize, kExitsRecordSize);
  }
  const std::string weightsNew = dir_ + "/prgpes.new";
  const std::string exitsNew = dir_ + "/prgusc.new";
  if (weights.empty()) {
    for (const auto& path : {weightsNew, WeightsPath(), exitsNew, ExitsPath()}) std::remove(path.c_str());
    return true;
  }
  // The work copies are written whole, then renamed over the data files.
  if (!ReplaceFile(weightsNew, weights, error) || !ReplaceFile(exitsNew, exits, error)) return false;
  if (std::rename(exitsNew.c_str(), ExitsPath().c_str()) != 0 ||
      std::rename(weightsNew.c_str(), WeightsPath().c_str()) != 0) {
    error = "prgpes/prgusc: rinomina non riuscita";
    return false;
  }
  return true;
}
