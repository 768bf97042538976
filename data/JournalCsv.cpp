/*
 * Turns log lines into CSV rows and writes them to a file. Row splits a line into date, time and
 * event when JournalDay accepts it and the fixed time layout follows, and PutValue turns the event
 * from Latin-1 into quoted UTF-8. Export writes Header, then each line's Row in the given order,
 * flushing in large blocks and syncing before close.
 */
#include "JournalCsv.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "AtomicFile.h"

namespace journalcsv {

namespace {

bool Digit(char c) {
  return c >= '0' && c <= '9';
}

// "hh:mm:ss | " right after the date and its blank.
bool HasTime(std::string_view line) {
  // Positions: date 0-9, blank 10, hh 11-12, ':' 13, mm 14-15, ':' 16, ss 17-18, " | " 19-21,
  // event from 22; the size check keeps every index below in range.
  if (line.size() < 22 || line[10] != ' ' || line[13] != ':' || line[16] != ':' ||
      line.substr(19, 3) != " | ")
    return false;
  for (size_t i : {11, 12, 14, 15, 17, 18})
    if (!Digit(line[i])) return false;
  return true;
}

void PutValue(std::string& out, std::string_view latin1) {
  const bool quote = latin1.find_first_of(";\"") != std::string_view::npos;
  if (quote) out += '"';
  for (const char ch : latin1) {
    const auto b = static_cast<unsigned char>(ch);
    // C0 controls, DEL and 0x80-0x9F become '?'; bytes 0xA0-0xFF become two UTF-8 bytes, e.g. 0xE8
    // gives 0xC3 0xA8.
    if (b < 0x20 || b == 0x7F || (b >= 0x80 && b < 0xA0)) {
      out += '?';
    } else if (b == '"') {
      out += "\"\"";
    } else if (b < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  if (quote) out += '"';
}

}  // namespace

std::string Header() {
  return "\xEF\xBB\xBF"
         "Data;Ora;Evento\r\n";
}

std::string Row(std::string_view line) {
  std::string row;
  row.reserve(line.size() + 8);
  if (JournalDay(line) != 0 && HasTime(line)) {
    row.append(line.substr(0, 10));
    row += ';';
    row.append(line.substr(11, 8));
    row += ';';
    PutValue(row, line.substr(22));
  } else {
    row += ";;";
    PutValue(row, line);
  }
  row += "\r\n";
  return row;
}

bool Export(const cJournalReader& reader, const std::deque<JournalLine>& lines, const std::string& csvPath,
            std::string& error) {
  const int fd = ::open(csvPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = csvPath + ": " + std::strerror(errno);
    return false;
  }
  std::string buffer = Header();
  bool ok = true;
  for (const JournalLine& line : lines) {
    buffer += Row(reader.Text(line));
    // Flushes once the buffer reaches 1 << 20 bytes, so memory stays bounded however many lines
    // there are.
    if (buffer.size() >= 1 << 20) {
      ok = WriteAll(fd, buffer.data(), buffer.size());
      buffer.clear();
      if (!ok) break;
    }
  }
  if (ok) ok = WriteAll(fd, buffer.data(), buffer.size());
  if (ok && ::fsync(fd) != 0) ok = false;
  // Saved before close, which may change errno.
  const int why = errno;
  if (::close(fd) != 0 && ok) ok = false;
  if (!ok) error = csvPath + ": " + std::strerror(ok ? errno : why);
  return ok;
}

}  // namespace journalcsv
