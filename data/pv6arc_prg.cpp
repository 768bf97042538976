// The grading program store: "prgpes.dat" (weights, 126-byte records) and
// "prgusc.dat" (exits, 252-byte records), record n of one beside record n
// of the other. The program number is the 1-based record position.
#include <cstdio>
#include <ctime>
#include <filesystem>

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

// Records begun in bytes: a part of a record at the end counts as one.
size_t BegunRecords(size_t bytes, size_t size) { return (bytes + size - 1) / size; }

// Numeric fields are never cut: a limit of 1200 stored as 120 would grade
// the produce by another weight.
bool FitsNumber(const std::string& utf8, size_t width, const char* what, int k, std::string& error) {
  if (Utf8ToLatin1(utf8).size() <= width) return true;
  error = std::string(what) + " della classe " + std::to_string(k) + " troppo lungo: " + QuotedValue(utf8);
  return false;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::vector<std::string>& parts, const std::string& between) {
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : between) + part;
  return out;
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

bool cProgramStore::ReadBoth(Files& f, bool weightsMayBeMissing, std::string& error) {
  // A save that a crash interrupted between its renames is finished before
  // anything is read: never new exits beside old names and limits.
  if (rollForward_ && !RollForward(IntentPath(), error)) return false;
  const ReadOutcome read = ReadFile(WeightsPath(), f.weights, &error);
  if (read == ReadOutcome::Failed) return false;
  if (read == ReadOutcome::Missing && !weightsMayBeMissing) {
    error = WeightsPath() + ": file non trovato";
    return false;
  }
  // An exits file that is there and cannot be read is never taken for a
  // missing one and rewritten with blank records.
  const ReadOutcome exits = ReadFile(ExitsPath(), f.exits, &error);
  if (exits == ReadOutcome::Failed) return false;
  f.exitsMissing = exits == ReadOutcome::Missing;

  const size_t count = WholeRecords(f.weights, kWeightsRecordSize);
  const size_t weightsTail = f.weights.size() % kWeightsRecordSize;
  const size_t exitsTail = f.exits.size() % kExitsRecordSize;
  const size_t exitsRecords = BegunRecords(f.exits.size(), kExitsRecordSize);
  std::vector<std::string> faults;
  if (weightsTail != 0) {
    f.weightsDamaged = true;
    faults.push_back("prgpes.dat finisce con " + std::to_string(weightsTail) +
                     " byte che non formano un programma intero");
  }
  if (f.exitsMissing && count > 0) {
    faults.push_back("prgusc.dat non c'è: i " + std::to_string(count) + " programmi sono senza uscite né confezioni");
  } else if (exitsRecords < count) {
    f.exitsDamaged = true;
    faults.push_back("prgusc.dat ha le uscite di " + std::to_string(exitsRecords) + " programmi su " +
                     std::to_string(count) + ": i programmi dal " + std::to_string(exitsRecords + 1) +
                     " in poi sono senza uscite né confezioni");
  } else if (exitsRecords > count) {
    f.exitsDamaged = true;
    faults.push_back("prgusc.dat ha " + std::to_string(exitsRecords) + " record di uscite per " +
                     std::to_string(count) + " programmi: quelli in più non sono usati");
  }
  if (exitsTail != 0) {
    f.exitsDamaged = true;
    faults.push_back("l'ultimo record di prgusc.dat è incompleto (" + std::to_string(exitsTail) + " byte su " +
                     std::to_string(kExitsRecordSize) + "): il resto è letto vuoto");
  }
  if (!faults.empty()) {
    f.damage = "I file dei programmi non sono in ordine: " + Join(faults, "; ") + ".";
    f.state = std::to_string(f.weights.size()) + "/" + (f.exitsMissing ? "-" : std::to_string(f.exits.size()));
    if (f.weightsDamaged) f.weightsAsRead = f.weights;
    if (f.exitsDamaged) f.exitsAsRead = f.exits;
  }
  // In step in memory: the count of the weights file, every exits record
  // whole (what there is of a record is kept, the rest reads blank).
  f.weights.resize(count * kWeightsRecordSize);
  f.exits.resize(count * kExitsRecordSize, ' ');
  return true;
}

std::string cProgramStore::NoticeOnce(const Files& f) {
  if (f.damage.empty()) {
    reportedState_.clear();  // in step again: a later fault is news
    return {};
  }
  if (f.state == reportedState_) return {};
  reportedState_ = f.state;
  return f.damage +
         " I file non sono stati cambiati: saranno riscritti in ordine al prossimo salvataggio o cancellazione di "
         "un programma, dopo averne conservato una copia.";
}

bool cProgramStore::KeepAside(const Files& f, std::string& keptAs, std::string& error) {
  std::vector<std::string> names;
  auto keep = [&](const std::string& path, const std::string& bytes) {
    const std::string dated = DatedName(path);
    if (!ReplaceFile(dated, bytes, error)) return false;
    names.push_back(BaseName(dated));
    return true;
  };
  if (f.weightsDamaged && !keep(WeightsPath(), f.weightsAsRead)) return false;
  if (f.exitsDamaged && !keep(ExitsPath(), f.exitsAsRead)) return false;
  keptAs = Join(names, " e ");
  return true;
}

namespace {

// What the operator is told after the files were rewritten in step.
std::string Rewritten(const std::string& damage, const std::string& keptAs) {
  if (damage.empty()) return {};
  std::string text = damage + " I file dei programmi sono stati riscritti in ordine.";
  if (!keptAs.empty()) text += " La copia dei file danneggiati è conservata come " + keptAs + ".";
  return text;
}

}  // namespace

bool cProgramStore::LoadProgramList(std::string& error) {
  names_.clear();
  error.clear();
  std::string bytes;
  // A missing list is an empty one, and its file is created.
  if (ReadFile(WeightsPath(), bytes, &error) == ReadOutcome::Missing && !ReplaceFile(WeightsPath(), "", error))
    return false;
  Files f;
  if (!ReadBoth(f, false, error)) return false;
  const size_t count = WholeRecords(f.weights, kWeightsRecordSize);
  for (size_t i = 0; i < count; ++i) names_.push_back(Latin1ToUtf8(f.weights.substr(i * kWeightsRecordSize, 15)));
  error = NoticeOnce(f);
  return true;
}

bool cProgramStore::ReadProgram(int n, std::string& error) {
  error.clear();
  Files f;
  if (!ReadBoth(f, false, error)) return false;
  const size_t count = WholeRecords(f.weights, kWeightsRecordSize);
  if (n < 1 || count == 0) {
    error = "programma " + std::to_string(n) + " non presente";
    return false;
  }
  const size_t index = std::min(static_cast<size_t>(n), count) - 1;
  ParseRecords(f.weights.substr(index * kWeightsRecordSize, kWeightsRecordSize),
               f.exits.substr(index * kExitsRecordSize, kExitsRecordSize), current);
  error = NoticeOnce(f);
  return true;
}

bool cProgramStore::WriteProgram(int n, std::string& error) {
  error.clear();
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
  Files f;
  if (!ReadBoth(f, true, error)) return false;
  const size_t count = WholeRecords(f.weights, kWeightsRecordSize);
  const size_t index = std::min(static_cast<size_t>(n) - 1, count);  // beyond the end: append
  f.weights.replace(index * kWeightsRecordSize, kWeightsRecordSize, BuildWeightsRecord(current));
  f.exits.replace(index * kExitsRecordSize, kExitsRecordSize, BuildExitsRecord(current));
  // A damaged file is kept as it was before anything replaces it.
  std::string keptAs;
  if (!KeepAside(f, keptAs, error)) return false;
  // The two files change together or not at all.
  if (!ReplaceFilesTogether({{ExitsPath(), ExitsPath() + ".work", f.exits},
                             {WeightsPath(), WeightsPath() + ".work", f.weights}},
                            IntentPath(), error))
    return false;
  reportedState_.clear();
  error = Rewritten(f.damage, keptAs);
  return true;
}

bool cProgramStore::DeleteProgram(int n, std::string& error) {
  error.clear();
  Files f;
  if (!ReadBoth(f, false, error)) return false;
  const size_t count = WholeRecords(f.weights, kWeightsRecordSize);
  if (n >= 1 && static_cast<size_t>(n) <= count) {
    f.weights.erase((n - 1) * kWeightsRecordSize, kWeightsRecordSize);
    f.exits.erase((n - 1) * kExitsRecordSize, kExitsRecordSize);
  }
  std::string keptAs;
  if (!KeepAside(f, keptAs, error)) return false;
  const std::string weightsNew = dir_ + "/prgpes.new";
  const std::string exitsNew = dir_ + "/prgusc.new";
  if (f.weights.empty()) {
    for (const auto& path : {weightsNew, WeightsPath(), exitsNew, ExitsPath()}) std::remove(path.c_str());
  } else {
    // The work copies are written whole, then renamed over the data files,
    // together or not at all.
    if (!ReplaceFilesTogether({{ExitsPath(), exitsNew, f.exits}, {WeightsPath(), weightsNew, f.weights}},
                              IntentPath(), error))
      return false;
  }
  reportedState_.clear();
  error = Rewritten(f.damage, keptAs);
  return true;
}
