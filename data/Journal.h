// The event log "pv6.log" read as a journal: its lines newest first, read
// from the end in blocks, so a log of any size shows its last lines at once
// and is never held whole in memory. The journal keeps where each line is
// (offset and size, twelve bytes a line) and reads its text again when it
// is shown or exported.
//
// The log is whatever is on the disk: records "dd/mm/yyyy hh:mm:ss | text"
// ended by CR LF, but also a record cut to 255 bytes that lost its line
// end (the next record follows on the same line), bytes that are no text
// at all, a last line still without its end. Each line is shown as it is;
// a line longer than kMaxLine bytes is shown in pieces of at most kMaxLine
// bytes, counted from its end, so that no line, however long, makes a
// reading larger than a block. Empty lines are left out.
//
// The log grows while the journal is open: Follow takes what was added,
// the last line of before again with it (it may have been half written).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct JournalLine {
  std::uint64_t offset = 0;  // of its first byte in the log
  std::uint32_t size = 0;    // its bytes, without the line end
  bool operator==(const JournalLine&) const = default;
};

// The day of a record, yyyymmdd, from the date it starts with
// ("dd/mm/yyyy "); 0 when the line does not start with a valid date.
int JournalDay(std::string_view line);

// Which lines are listed: a day range (both ends included, 0 open) and a
// text found anywhere in the line, capitals and small letters alike
// (Latin-1 letters too).
class cJournalFilter {
 public:
  cJournalFilter() = default;
  cJournalFilter(int fromDay, int toDay, std::string_view textLatin1);
  bool Matches(std::string_view line) const;
  bool Everything() const { return fromDay_ == 0 && toDay_ == 0 && text_.empty(); }

 private:
  int fromDay_ = 0, toDay_ = 0;
  std::string text_;  // folded to small letters
};

class cJournalReader {
 public:
  static constexpr std::size_t kMaxLine = 4096;
  static constexpr std::size_t kBlock = 256 * 1024;
  // What Follow reads at most: a log that grew more than this at once (or
  // that never had a line end) is read again from its end.
  static constexpr std::uint64_t kMaxFollow = 16 * 1024 * 1024;

  // block: the bytes read at a time (small ones only to test the cuts).
  explicit cJournalReader(std::string path, std::size_t block = kBlock);
  ~cJournalReader();
  cJournalReader(const cJournalReader&) = delete;
  cJournalReader& operator=(const cJournalReader&) = delete;

  // Opens the log and takes its present end. A log not yet written is an
  // empty journal; false with the system's reason when it cannot be read.
  bool Open(std::string& error);
  bool IsOpen() const { return fd_ >= 0; }

  // Goes back through about budget bytes of the log from where the last
  // call stopped, appending to out the lines that pass filter, newest
  // first. True while older lines remain. A filter that changes means a
  // new reader (or Open again).
  bool ScanBack(const cJournalFilter& filter, std::size_t budget, std::vector<JournalLine>& out);
  bool AtStart() const { return back_ == 0 && pending_.empty(); }

  enum class Growth { None, Appended, Replaced };
  // What was written since the last look. Appended: the lines at
  // dropFrom and after (the last line of before, read again) are to be
  // taken away and newestFirst put before the rest. Replaced: the file was
  // cut, replaced or grew too much to follow; the journal is to be read
  // again from its end (Open again).
  Growth Follow(const cJournalFilter& filter, std::vector<JournalLine>& newestFirst, std::uint64_t& dropFrom);

  // The bytes of line, read again from the log; empty when they cannot be.
  std::string Text(const JournalLine& line) const;
  // The log's size when it was last looked at.
  std::uint64_t End() const { return end_; }
  const std::string& Path() const { return path_; }

 private:
  // Reads [from, to) of the log into buffer; false on a read error.
  bool ReadAt(std::uint64_t from, std::uint64_t to, std::string& buffer) const;
  // Cuts data, which starts at offset, into lines from its end, handing
  // them to out newest first; the bytes before its first line end are
  // left in pending_ unless atStart.
  void Cut(std::string_view data, std::uint64_t offset, bool atStart, const cJournalFilter& filter,
           std::vector<JournalLine>& out);
  // One line (or what is known of its end) into pieces of kMaxLine.
  void Emit(std::uint64_t offset, std::string_view bytes, const cJournalFilter& filter,
            std::vector<JournalLine>& out);

  std::string path_;
  std::size_t blockSize_;
  int fd_ = -1;
  std::uint64_t device_ = 0, inode_ = 0;
  std::uint64_t end_ = 0;   // the log's size at the last look
  std::uint64_t back_ = 0;  // lines before this offset are still to be read
  std::uint64_t tail_ = 0;  // where the last line starts (after the last line end)
  bool tailKnown_ = false;
  std::string pending_;  // the start of a line (its end is at back_ + size) whose beginning is before back_
  bool pendingHasEnd_ = true;  // pending_ still holds the line's end (no piece of it given out)
  std::string block_;
};
