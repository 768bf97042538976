/*
 * Reads the event log backward in blocks with pread, cuts it into lines newest first and keeps
 * only the offset and size of each line that passes a filter. Open takes the size and the device
 * and inode. ScanBack walks back from back_, carrying the start of an unfinished line in pending_.
 * Follow reads from tail_, the start of the last line, up to the new size and cuts that part on
 * its own without disturbing the backward state. Text reads a line's bytes again. Case-insensitive
 * matching goes through a Latin-1 folding table built at compile time.
 */
#include "Journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace {

// Small letters of Latin-1: A-Z and the accented capitals (not the
// multiplication sign 0xD7).
constexpr std::array<unsigned char, 256> kFold = [] {
  std::array<unsigned char, 256> fold{};
  for (int c = 0; c < 256; ++c) {
    const bool capital = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
    fold[c] = static_cast<unsigned char>(capital ? c + 32 : c);
  }
  return fold;
}();

void FoldInto(std::string_view text, std::string& out) {
  out.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    out[i] = static_cast<char>(kFold[static_cast<unsigned char>(text[i])]);
}

bool Digit(char c) {
  return c >= '0' && c <= '9';
}
int Two(std::string_view s, size_t at) {
  return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

}  // namespace

int JournalDay(std::string_view line) {
  if (line.size() < 10 || line[2] != '/' || line[5] != '/') return 0;
  for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (!Digit(line[i])) return 0;
  // Packs the date as yyyymmdd so numeric order matches calendar order for the range check. Only
  // the field ranges are checked, so a day 31 passes in any month.
  const int day = Two(line, 0), month = Two(line, 3), year = Two(line, 6) * 100 + Two(line, 8);
  if (day < 1 || day > 31 || month < 1 || month > 12) return 0;
  return year * 10000 + month * 100 + day;
}

cJournalFilter::cJournalFilter(int fromDay, int toDay, std::string_view textLatin1)
    : fromDay_(fromDay), toDay_(toDay) {
  FoldInto(textLatin1, text_);
}

bool cJournalFilter::Matches(std::string_view line) const {
  // A zero bound is open. When both bounds are zero the date is not read at all, so lines without
  // a date also pass.
  if (fromDay_ != 0 || toDay_ != 0) {
    const int day = JournalDay(line);
    if (day == 0 || (fromDay_ != 0 && day < fromDay_) || (toDay_ != 0 && day > toDay_)) return false;
  }
  if (text_.empty()) return true;
  // A line shorter than the text cannot contain it, so it is rejected without folding. The
  // thread_local buffer keeps its storage between calls, and each thread has its own.
  if (line.size() < text_.size()) return false;
  thread_local std::string folded;
  FoldInto(line, folded);
  return folded.find(text_) != std::string::npos;
}

cJournalReader::cJournalReader(std::string path, std::size_t block)
    : path_(std::move(path)), blockSize_(std::max<std::size_t>(block, 1)) {}

cJournalReader::~cJournalReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool cJournalReader::Open(std::string& error) {
  // Open resets every position, so it can start over after Follow answers Replaced. A missing file
  // leaves fd_ at -1 and the journal empty.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  end_ = back_ = tail_ = 0;
  tailKnown_ = true;
  pending_.clear();
  pendingHasEnd_ = true;
  device_ = inode_ = 0;
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;  // nothing logged yet
    error = path_ + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = path_ + ": " + (S_ISREG(st.st_mode) ? std::strerror(errno) : "non è un file");
    ::close(fd);
    return false;
  }
  fd_ = fd;
  device_ = st.st_dev;
  inode_ = st.st_ino;
  end_ = back_ = static_cast<std::uint64_t>(st.st_size);
  // An empty log has its last line at 0. Otherwise ScanBack finds it in the first block that holds
  // a line end.
  tailKnown_ = end_ == 0;
  return true;
}

bool cJournalReader::ReadAt(std::uint64_t from, std::uint64_t to, std::string& buffer) const {
  buffer.resize(to - from);
  size_t got = 0;
  while (got < buffer.size()) {
    const ssize_t n = ::pread(fd_, buffer.data() + got, buffer.size() - got, static_cast<off_t>(from + got));
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 bytes (the file was cut) or an error returns false, with buffer holding only
    // what was read.
    if (n <= 0) {
      buffer.resize(got);
      return false;
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

void cJournalReader::Emit(std::uint64_t offset, std::string_view bytes, const cJournalFilter& filter,
                          std::vector<JournalLine>& out) {
  while (!bytes.empty()) {
    // Pieces are taken from the line's end: a 10000-byte line gives pieces of 4096 bytes at 5904,
    // 4096 bytes at 1808 and 1808 bytes at 0. Empty bytes give nothing, which is how empty lines
    // are left out.
    const size_t n = std::min(bytes.size(), kMaxLine);
    const std::string_view piece = bytes.substr(bytes.size() - n);
    if (filter.Matches(piece)) out.push_back({offset + (bytes.size() - n), static_cast<std::uint32_t>(n)});
    bytes.remove_suffix(n);
  }
}

void cJournalReader::Cut(std::string_view data, std::uint64_t offset, bool atStart,
                         const cJournalFilter& filter, std::vector<JournalLine>& out) {
  // The end of the line being cut, and whether it is the line's own end
  // (where its CR goes) or a piece of it was given out already.
  size_t end = data.size();
  bool hasEnd = pendingHasEnd_;
  auto lineOf = [&](size_t from) {
    std::string_view line = data.substr(from, end - from);
    // The CR is removed only at the line's own end. Once a piece of the line has been given out,
    // its last byte is mid-line.
    if (hasEnd && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  };
  // memrchr searches only before end, so each turn finds the previous line end, and the bytes
  // after it form the newest line not yet cut.
  while (const void* found = end == 0 ? nullptr : ::memrchr(data.data(), '\n', end)) {
    const size_t at = static_cast<size_t>(static_cast<const char*>(found) - data.data());
    Emit(offset + at + 1, lineOf(at + 1), filter, out);
    end = at;
    hasEnd = true;
  }
  if (atStart) {
    Emit(offset, lineOf(0), filter, out);
    pending_.clear();
    pendingHasEnd_ = true;
    return;
  }
  // The start of this line is further back: kept, but never more than one
  // piece of it.
  std::string_view head = lineOf(0);
  // Pieces are given out here so that pending_ never holds more than kMaxLine bytes.
  while (head.size() > kMaxLine) {
    Emit(offset + head.size() - kMaxLine, head.substr(head.size() - kMaxLine), filter, out);
    head.remove_suffix(kMaxLine);
    hasEnd = false;
  }
  pending_.assign(head);
  pendingHasEnd_ = hasEnd;
}

bool cJournalReader::ScanBack(const cJournalFilter& filter, std::size_t budget,
                              std::vector<JournalLine>& out) {
  if (fd_ < 0) return false;
  std::size_t done = 0;
  while (back_ > 0 && done < budget) {
    const std::uint64_t from = back_ - std::min<std::uint64_t>(blockSize_, back_);
    if (!ReadAt(from, back_, block_)) {
      // The log was cut under the journal: what is left before stays unread.
      back_ = 0;
      pending_.clear();
      return false;
    }
    const size_t read = block_.size();
    if (!tailKnown_) {
      if (const void* nl = ::memrchr(block_.data(), '\n', read)) {
        tail_ = from + static_cast<std::uint64_t>(static_cast<const char*>(nl) - block_.data()) + 1;
        tailKnown_ = true;
      } else if (from == 0) {
        tail_ = 0;
        tailKnown_ = true;
      }
    }
    // pending_ holds the later bytes of a line whose start lies in this block, so it is joined
    // after the block.
    block_ += pending_;
    back_ = from;
    Cut(block_, from, from == 0, filter, out);
    done += read;
  }
  return back_ > 0;
}

cJournalReader::Growth cJournalReader::Follow(const cJournalFilter& filter,
                                              std::vector<JournalLine>& newestFirst,
                                              std::uint64_t& dropFrom) {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return fd_ < 0 ? Growth::None : Growth::Replaced;
  if (fd_ < 0 || st.st_dev != device_ || st.st_ino != inode_) return Growth::Replaced;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size < end_) return Growth::Replaced;
  if (size == end_) return Growth::None;
  // Follow rereads from tail_, so a half-written last line is taken whole. Growth beyond
  // kMaxFollow leads to a full reload instead.
  if (!tailKnown_ || size - tail_ > kMaxFollow) return Growth::Replaced;
  std::string added;
  if (!ReadAt(tail_, size, added)) return Growth::Replaced;
  // The lines from the last line of before on, cut on their own: the
  // backward reading keeps its place.
  std::string pending = std::move(pending_);
  const bool pendingHasEnd = pendingHasEnd_;
  pendingHasEnd_ = true;
  Cut(added, tail_, true, filter, newestFirst);
  pending_ = std::move(pending);
  pendingHasEnd_ = pendingHasEnd;
  // Lines at the old tail and after were cut again, so the caller drops them by this offset.
  dropFrom = tail_;
  if (const void* nl = ::memrchr(added.data(), '\n', added.size()))
    tail_ += static_cast<std::uint64_t>(static_cast<const char*>(nl) - added.data()) + 1;
  end_ = size;
  return Growth::Appended;
}

std::string cJournalReader::Text(const JournalLine& line) const {
  std::string text;
  if (fd_ < 0 || line.size > kMaxLine) return text;
  if (!ReadAt(line.offset, line.offset + line.size, text)) text.clear();
  return text;
}
