// The lot archive "bolle.dat" (195-byte records, the lot number being the
// 1-based record position) and the lot in progress "pv6.tmp" (21 lines
// ended by CR LF).
//
// Nothing stored is lost on a power cut: a record is written in place with
// one positioned write of its own 195 bytes, so its neighbours are never
// touched; a delete writes the whole remaining archive to "Bolle.new" and
// renames it over the archive, so there is always either the old archive or
// the new one; "pv6.tmp" is written to a work file and renamed. A part of a
// record left at the end by a crash is not a lot: the list leaves it out,
// reading never changes the file, and the next append writes over it.
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "FixedWidth.h"
#include "Latin1.h"
#include "Numbers.h"
#include "pv6arc.h"

namespace {

constexpr size_t kRecord = kLotRecordSize;
constexpr const char* kArchiveName = "bolle.dat";
constexpr const char* kWorkCopyName = "Bolle.new";
// The longest line of "pv6.tmp" the lot in progress is read from: lines are
// read in chunks of 200 bytes, CR LF included.
constexpr size_t kLongestTmpLine = 198;

std::string SystemError(const std::string& path) { return path + ": " + std::strerror(errno); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string WithoutBlanks(const std::string& text) {
  size_t from = 0, to = text.size();
  while (from < to && IsBlank(text[from])) ++from;
  while (to > from && IsBlank(text[to - 1])) --to;
  return text.substr(from, to - from);
}

std::string WithoutLineBreaks(std::string text) {
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
  return text;
}

// Left-aligned texts: Latin-1, padded or cut to their width in bytes.
std::string Left(const std::string& utf8, size_t width) { return FixLeft(Utf8ToLatin1(utf8), width); }

// Right-aligned values: the blanks around a value too wide for its field
// are padding, never content, and go before it is cut (a program number
// "   5" keeps its 5 in a field of 2).
std::string Right(const std::string& utf8, size_t width) {
  std::string latin1 = Utf8ToLatin1(utf8);
  if (latin1.size() > width) latin1 = WithoutBlanks(latin1);
  return FixRight(latin1, width);
}

// Each weight of the record (the class totals and the two wastes) has the
// width of the first class total, which is also the width of a weight's
// line in "pv6.tmp".
constexpr size_t kWeightWidth = LotClassField(0).width;
static_assert([] {
  for (size_t id = kLotClass1; id <= kLotNonPesato; ++id)
    if (kLotFields[id].width != kWeightWidth) return false;
  return true;
}(), "every weight of a lot is stored in one width");

// A weight: a text with a decimal mark is kilograms, stored as whole grams
// (0 when it is not a number); any other text is stored as it is.
std::string Weight(const std::string& utf8) {
  if (utf8.find_first_of(".,") == std::string::npos) return Right(utf8, kWeightWidth);
  return FixRight(std::to_string(KilogramsToGrams(utf8).value_or(0)), kWeightWidth);
}

constexpr size_t Width(LotFieldId field) { return kLotFields[field].width; }

// A number right-aligned in width, never cut: a wider number is written whole.
std::string Number(long value, size_t width) {
  const std::string digits = std::to_string(value);
  return digits.size() >= width ? digits : FixRight(digits, width);
}

// Stored bytes as they show in the fixed-pitch list: one character per
// byte, so the columns line up; a high byte is its Latin-1 character, a
// control byte (which has no glyph and could break the row) shows as "?".
void AppendShown(std::string& out, const char* bytes, size_t size) {
  // Plain ASCII, by far the usual case, is copied as it is.
  size_t plain = 0;
  while (plain < size && bytes[plain] >= 0x20 && bytes[plain] < 0x7F) ++plain;
  out.append(bytes, plain);
  for (size_t i = plain; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
      out += '?';
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

// The lot number right-aligned in 4, or whole when it is wider.
void AppendNumber(std::string& out, int n) {
  char digits[16];
  int used = 0;
  unsigned value = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  do {
    digits[used++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (n < 0) digits[used++] = '-';
  for (int pad = used; pad < 4; ++pad) out += ' ';
  while (used > 0) out += digits[--used];
}

// The fields a line of the lot list shows after the lot number, in order.
constexpr std::array<LotFieldId, 6> kListed{kLotDate, kLotTime, kLotProgram, kLotNumero, kLotCode, kLotName};

// The list line of the stored record at bytes: number, date, time,
// program, note number, grower code and name, each as stored.
void AppendListLine(std::string& out, int n, const char* record) {
  AppendNumber(out, n);
  for (const LotFieldId id : kListed) {
    out += ' ';
    AppendShown(out, record + kLotFields[id].at, kLotFields[id].width);
  }
}

// Length of a list line of plain ASCII with a number of up to 4 digits.
constexpr size_t kListLineSize = [] {
  size_t size = 4;
  for (const LotFieldId id : kListed) size += 1 + kLotFields[id].width;
  return size;
}();
// The listed fields all lie in the first kListedBytes of a record.
constexpr size_t kListedBytes = [] {
  size_t end = 0;
  for (const LotFieldId id : kListed) end = std::max(end, kLotFields[id].at + kLotFields[id].width);
  return end;
}();

// The list line of a record whose listed bytes are all printable ASCII,
// the usual case, put together with whole copies; the same line as
// AppendListLine makes.
void AppendPlainListLine(std::string& out, int n, const char* record) {
  char line[kListLineSize + 16];
  char* p = line;
  char digits[16];
  int used = 0;
  unsigned value = static_cast<unsigned>(n);
  do {
    digits[used++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int pad = used; pad < 4; ++pad) *p++ = ' ';
  while (used > 0) *p++ = digits[--used];
  for (const LotFieldId id : kListed) {
    *p++ = ' ';
    std::memcpy(p, record + kLotFields[id].at, kLotFields[id].width);
    p += kLotFields[id].width;
  }
  out.append(line, static_cast<size_t>(p - line));
}

bool IsPlain(const char* bytes, size_t size) {
  bool plain = true;
  for (size_t i = 0; i < size; ++i) plain &= bytes[i] >= 0x20 && bytes[i] < 0x7F;
  return plain;
}

// Up to size bytes at offset; the count read, or -1.
ssize_t ReadAt(int fd, char* bytes, size_t size, off_t at) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, bytes + done, size - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// size bytes of from at offset, appended to to: in the kernel where the
// file system allows it, through a buffer otherwise.
bool CopyRange(int from, size_t offset, size_t size, int to) {
  off_t at = static_cast<off_t>(offset);
  while (size > 0) {
    const ssize_t n = ::copy_file_range(from, &at, to, nullptr, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // not supported here, or the file shrank: the buffer says which
    size -= static_cast<size_t>(n);
  }
  std::string buffer(std::min<size_t>(size, 1 << 20), '\0');
  while (size > 0) {
    const ssize_t got = ReadAt(from, buffer.data(), std::min(size, buffer.size()), at);
    if (got <= 0) {
      if (got == 0) errno = EIO;  // shorter than its size a moment ago
      return false;
    }
    if (!WriteAll(to, buffer.data(), static_cast<size_t>(got))) return false;
    at += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

void SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Size of the regular file at an open descriptor; false for anything else.
bool RegularFileSize(int fd, const std::string& path, size_t& size, std::string& error) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = SystemError(path);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = path + ": non è un file";
    return false;
  }
  size = static_cast<size_t>(st.st_size);
  return true;
}

}  // namespace

cLotArchive::cLotArchive(std::string dir) : dir_(std::move(dir)) {}

std::string cLotArchive::Path() const {
  const std::string exact = dir_ + "/" + kArchiveName;
  if (FileExists(exact)) return exact;
  // An archive spelt in another case ("Bolle.dat", "BOLLE.DAT") is the same
  // archive; of several, the first by name, so the choice never changes.
  std::error_code ec;
  std::string found;
  for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower != kArchiveName || !FileExists(dir_ + "/" + name)) continue;
    if (found.empty() || name < found) found = name;
  }
  return found.empty() ? exact : dir_ + "/" + found;
}

std::string cLotArchive::BuildRecord(const rcBolla& lot) {
  std::string r;
  r.reserve(kRecord);
  // Field by field in the record's order: each ends where the next begins.
  r += Right(lot.NProgramma, Width(kLotProgram));
  r += Right(lot.DataBolla, Width(kLotDate));
  r += Right(lot.TimeBolla, Width(kLotTime));
  r += Right(lot.TotalePart, Width(kLotDeclared));
  r += Left(lot.Numero, Width(kLotNumero));
  r += Left(lot.CodProd, Width(kLotCode));
  r += Left(lot.NomeProd, Width(kLotName));
  r += Left(WithoutLineBreaks(lot.Note), Width(kLotNote));
  for (const auto& total : lot.TotC) r += Weight(total);
  r += Weight(lot.Pesato);
  r += Weight(lot.NonPesato);
  return r;
}

rcBolla cLotArchive::ParseRecord(const std::string& record) {
  auto text = [&](size_t id) { return Latin1ToUtf8(Field(record, kLotFields[id].at + 1, kLotFields[id].width)); };
  rcBolla lot;
  lot.NProgramma = text(kLotProgram);
  lot.DataBolla = text(kLotDate);
  lot.TimeBolla = text(kLotTime);
  lot.TotalePart = text(kLotDeclared);
  lot.Numero = text(kLotNumero);
  lot.CodProd = text(kLotCode);
  lot.NomeProd = text(kLotName);
  lot.Note = text(kLotNote);
  for (size_t k = 0; k < 12; ++k) lot.TotC[k] = text(kLotClass1 + k);
  lot.Pesato = text(kLotPesato);
  lot.NonPesato = text(kLotNonPesato);
  return lot;
}

std::string cLotArchive::ListHeading() {
  std::string heading = "   N";
  for (const LotFieldId id : kListed) {
    std::string_view name = id == kLotDate      ? "Data"
                            : id == kLotTime    ? "Ora"
                            : id == kLotProgram ? "Pr"
                            : id == kLotNumero  ? "Ritiro"
                            : id == kLotCode    ? "Cod."
                                                : "Produttore";
    name = name.substr(0, kLotFields[id].width);
    heading += ' ';
    heading += name;
    heading.append(kLotFields[id].width - name.size(), ' ');
  }
  while (heading.back() == ' ') heading.pop_back();
  return heading;
}

std::string cLotArchive::ListLine(int n, const rcBolla& lot) {
  // The line of the record these texts make, so that it is the line the
  // list shows for the stored record.
  const std::string record = BuildRecord(lot);
  std::string line;
  AppendListLine(line, n, record.data());
  return line;
}

bool cLotArchive::LoadLotList(std::string& error) {
  // A list handed out before (to the picker) stays as it was.
  list_ = std::make_shared<const cTextLines>();
  error.clear();
  const std::string path = Path();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) {
      error = SystemError(path);
      return false;
    }
    // No archive yet: an empty one.
    return ReplaceFile(path, "", error);
  }
  size_t size = 0;
  if (!RegularFileSize(fd, path, size, error)) {
    ::close(fd);
    return false;
  }
  const size_t count = size / kRecord;  // a short tail is not a lot
  if (size % kRecord == 0) {
    reportedSize_ = 0;
  } else if (size != reportedSize_) {
    reportedSize_ = size;
    error = path + " è danneggiato: " + std::to_string(size) + " byte non sono un numero intero di bolle da " +
            std::to_string(kRecord) + " (" + std::to_string(count) + " bolle intere e " +
            std::to_string(size % kRecord) +
            " byte in più in fondo). Sono elencate solo le bolle intere; i byte in più saranno sostituiti dalla "
            "prossima bolla archiviata.";
  }
  auto list = std::make_shared<cTextLines>();
  list->Reserve(count, count * (kListLineSize + 1));
  // Read in blocks of whole records; only the listed fields are looked at.
  constexpr size_t kBlockRecords = 4096;
  std::string block(kBlockRecords * kRecord, '\0');
  size_t n = 0;
  while (n < count) {
    const size_t want = std::min(kBlockRecords, count - n);
    const ssize_t got = ReadAt(fd, block.data(), want * kRecord, static_cast<off_t>(n * kRecord));
    if (got < 0) {
      error = SystemError(path);
      ::close(fd);
      return false;
    }
    const size_t records = static_cast<size_t>(got) / kRecord;
    for (size_t i = 0; i < records; ++i) {
      const char* record = block.data() + i * kRecord;
      const int number = static_cast<int>(n + i + 1);
      if (IsPlain(record, kListedBytes))
        AppendPlainListLine(list->Text(), number, record);
      else
        AppendListLine(list->Text(), number, record);
      list->EndLine();
    }
    n += records;
    if (records < want) break;  // the file shrank while it was read
  }
  ::close(fd);
  list_ = std::move(list);
  return true;
}

bool cLotArchive::CountLots(int& count, std::string& error) const {
  count = 0;
  error.clear();
  const std::string path = Path();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    error = SystemError(path);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = path + ": non è un file";
    return false;
  }
  count = static_cast<int>(static_cast<size_t>(st.st_size) / kRecord);
  return true;
}

bool cLotArchive::Holds(int n, const std::string& record) const {
  if (n < 1 || record.size() != kRecord) return false;
  const int fd = ::open(Path().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string stored(kRecord, '\0');
  const ssize_t got = ReadAt(fd, stored.data(), kRecord, static_cast<off_t>(n - 1) * static_cast<off_t>(kRecord));
  ::close(fd);
  return got == static_cast<ssize_t>(kRecord) && stored == record;
}

bool cLotArchive::ReadLot(int n, rcBolla& lot, std::string& error) const {
  error.clear();
  if (n < 1) {
    error = "bolla " + std::to_string(n) + " non presente";
    return false;
  }
  const std::string path = Path();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno == ENOENT ? "bolla " + std::to_string(n) + " non presente" : SystemError(path);
    return false;
  }
  std::string record(kRecord, '\0');
  const ssize_t got = ReadAt(fd, record.data(), kRecord, static_cast<off_t>(n - 1) * static_cast<off_t>(kRecord));
  const int readErrno = errno;
  ::close(fd);
  if (got < 0) {
    errno = readErrno;
    error = SystemError(path);
    return false;
  }
  // A part of a record at the end is not a lot.
  if (static_cast<size_t>(got) < kRecord) {
    error = "bolla " + std::to_string(n) + " non presente";
    return false;
  }
  lot = ParseRecord(record);
  return true;
}

bool cLotArchive::WriteLot(int n, const rcBolla& lot, std::string& error) {
  error.clear();
  if (n < 1) {
    error = "numero di bolla non valido: " + std::to_string(n);
    return false;
  }
  const std::string record = BuildRecord(lot);
  const std::string path = Path();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = SystemError(path);
    return false;
  }
  size_t size = 0;
  if (!RegularFileSize(fd, path, size, error)) {
    ::close(fd);
    return false;
  }
  // Beyond the last whole record: appended, over a part of a record a
  // crash may have left there.
  const size_t index = std::min(static_cast<size_t>(n) - 1, size / kRecord);
  if (!WriteAllAt(fd, record.data(), record.size(), static_cast<off_t>(index * kRecord)) || ::fsync(fd) != 0) {
    error = SystemError(path);
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) {
    error = SystemError(path);
    return false;
  }
  if (index * kRecord >= size) SyncDirectory(dir_);  // a new file's name is on disk too
  return true;
}

bool cLotArchive::DeleteLot(int n, std::string& error) {
  error.clear();
  const std::string path = Path();
  const int from = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) {
    error = errno == ENOENT ? "bolla " + std::to_string(n) + " non presente" : SystemError(path);
    return false;
  }
  size_t size = 0;
  if (!RegularFileSize(from, path, size, error)) {
    ::close(from);
    return false;
  }
  const size_t count = size / kRecord;
  if (n < 1 || static_cast<size_t>(n) > count) {
    ::close(from);
    error = "bolla " + std::to_string(n) + " non presente";
    return false;
  }
  // The work copy: the records before n and the whole records after it.
  // When no lot remains the archive becomes an empty file, never goes:
  // there is no moment with no archive, and the next list finds it empty
  // as it would find one created anew.
  const std::string work = dir_ + "/" + kWorkCopyName;
  const int to = ::open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (to < 0) {
    error = SystemError(work);
    ::close(from);
    return false;
  }
  const size_t before = static_cast<size_t>(n - 1) * kRecord;
  const size_t after = static_cast<size_t>(n) * kRecord;
  bool copied = CopyRange(from, 0, before, to) && CopyRange(from, after, count * kRecord - after, to);
  const std::string failedOn = copied ? work : path;
  ::close(from);
  copied = copied && ::fsync(to) == 0;
  if (!copied || ::close(to) != 0) {
    error = SystemError(failedOn);
    if (!copied) ::close(to);
    ::unlink(work.c_str());
    return false;
  }
  if (::rename(work.c_str(), path.c_str()) != 0) {
    error = SystemError(path);
    ::unlink(work.c_str());
    return false;
  }
  SyncDirectory(dir_);
  return true;
}

// ------------------------------------------------------- the lot in progress

bool SaveCurrentLot(const std::string& path, const TemporaryLot& current, std::string& error) {
  const rcBolla& lot = current.lot;
  // Texts as they are, but each on its own line: a line break inside one
  // would move every later line, and a line the reading refuses would lose
  // the whole lot.
  auto text = [](const std::string& utf8) {
    return Utf8ToLatin1(WithoutLineBreaks(utf8)).substr(0, kLongestTmpLine);
  };
  const int program = current.program >= 0 && current.program <= 99 ? current.program : 0;
  std::string bytes;
  auto line = [&bytes](const std::string& latin1) { bytes += latin1 + "\r\n"; };
  line(Number(current.resumedLot, 4));
  line(Number(program, 4));
  line(text(lot.CodProd));
  line(text(lot.NomeProd));
  line(text(lot.Numero));
  line(text(lot.Note));
  line(text(lot.TotalePart));
  line(Weight(lot.NonPesato));
  line(Weight(lot.Pesato));
  for (const auto& total : lot.TotC) line(Weight(total));
  return ReplaceFile(path, bytes, error);
}

bool LoadCurrentLot(const std::string& path, TemporaryLot& current) {
  std::string why;
  return LoadCurrentLot(path, current, why) == CurrentLotOutcome::Read;
}

CurrentLotOutcome LoadCurrentLot(const std::string& path, TemporaryLot& current, std::string& why) {
  why.clear();
  std::string bytes;
  switch (ReadFile(path, bytes, &why)) {
    case ReadOutcome::Missing: return CurrentLotOutcome::Missing;
    case ReadOutcome::Failed: return CurrentLotOutcome::Damaged;
    case ReadOutcome::Read: break;
  }
  std::vector<std::string> lines;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find('\n', start);
    const size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) end = bytes.size();
    size_t length = end - start;
    if (length > 0 && bytes[end - 1] == '\r') --length;
    if (length > kLongestTmpLine) {
      why = path + ": la riga " + std::to_string(lines.size() + 1) + " è lunga " + std::to_string(length) +
            " caratteri (al massimo " + std::to_string(kLongestTmpLine) + ")";
      return CurrentLotOutcome::Damaged;
    }
    // The text is what precedes the carriage return; lines after the 21st
    // are read (a long one still fails the reading) and not used.
    if (lines.size() < 21) {
      const std::string raw = bytes.substr(start, length);
      lines.push_back(Latin1ToUtf8(raw.substr(0, raw.find('\r'))));
    }
    start = next;
  }
  // A file of fewer lines is not a whole lot in progress: nothing is taken
  // from it.
  if (lines.size() < 21) {
    why = path + ": " + std::to_string(lines.size()) + " righe invece di 21";
    return CurrentLotOutcome::Damaged;
  }
  TemporaryLot read;
  read.resumedLot = static_cast<int>(std::clamp(ParseInteger(lines[0]).value_or(0), -1000000L, 1000000L));
  read.program = static_cast<int>(std::clamp(ParseInteger(lines[1]).value_or(0), -1000000L, 1000000L));
  rcBolla& lot = read.lot;
  lot = current.lot;  // date and time are not in the file
  lot.NProgramma = lines[1];
  lot.CodProd = lines[2];
  lot.NomeProd = lines[3];
  lot.Numero = lines[4];
  lot.Note = lines[5];
  lot.TotalePart = lines[6];
  lot.NonPesato = lines[7];
  lot.Pesato = lines[8];
  for (size_t k = 0; k < 12; ++k) lot.TotC[k] = lines[9 + k];
  current = read;
  return CurrentLotOutcome::Read;
}

// ------------------------------------------------------ the pending zeroing

namespace {
constexpr size_t kPendingNumber = 8, kPendingTotal = 12;
constexpr size_t kPendingSize = kPendingNumber + 2 + 13 * kPendingTotal + 2 + kRecord + 2;
}  // namespace

bool PendingZero::StillInUnit(const std::array<std::int32_t, 12>& classTotals, std::int64_t unitGrand) const {
  if (unitGrand < grand) return false;
  for (size_t k = 0; k < 12; ++k)
    if (classTotals[k] < classes[k]) return false;
  return true;
}

bool SavePendingZero(const std::string& path, const PendingZero& pending, std::string& error) {
  if (pending.record.size() != kRecord) {
    error = path + ": record della bolla di " + std::to_string(pending.record.size()) + " byte";
    return false;
  }
  std::string bytes = FixRight(std::to_string(pending.lot), kPendingNumber) + "\r\n";
  for (const auto total : pending.classes) bytes += FixRight(std::to_string(total), kPendingTotal);
  bytes += FixRight(std::to_string(pending.grand), kPendingTotal) + "\r\n";
  bytes += pending.record + "\r\n";
  return ReplaceFile(path, bytes, error);
}

PendingZeroOutcome LoadPendingZero(const std::string& path, PendingZero& pending) {
  std::string bytes;
  const ReadOutcome read = ReadFile(path, bytes);
  if (read == ReadOutcome::Missing) return PendingZeroOutcome::None;
  if (read == ReadOutcome::Failed || bytes.size() != kPendingSize) return PendingZeroOutcome::Damaged;
  PendingZero got;
  auto number = [&](size_t at, size_t width) { return ParseStrictInteger(WithoutBlanks(bytes.substr(at, width))); };
  const auto lot = number(0, kPendingNumber);
  if (!lot || *lot < 1 || *lot > 100000000) return PendingZeroOutcome::Damaged;
  got.lot = static_cast<int>(*lot);
  size_t at = kPendingNumber + 2;
  for (size_t k = 0; k < 13; ++k, at += kPendingTotal) {
    const auto total = number(at, kPendingTotal);
    if (!total) return PendingZeroOutcome::Damaged;
    if (k < 12) got.classes[k] = *total;
    else got.grand = *total;
  }
  got.record = bytes.substr(at + 2, kRecord);
  pending = got;
  return PendingZeroOutcome::Read;
}

std::optional<PendingZero> ArchivedPendingZero(const std::string& path, const cLotArchive& archive) {
  PendingZero pending;
  if (LoadPendingZero(path, pending) != PendingZeroOutcome::Read) return std::nullopt;
  if (!archive.Holds(pending.lot, pending.record)) return std::nullopt;
  return pending;
}

bool ClearPendingZero(const std::string& path, std::string& error) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    error = SystemError(path);
    return false;
  }
  const size_t slash = path.rfind('/');
  SyncDirectory(slash == std::string::npos ? "." : path.substr(0, slash));
  return true;
}
