// Files that are replaced are written whole to a work file beside them,
// flushed to disk and renamed over the old one: a crash or a power cut
// leaves either the old file or the new one, never half of either.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// size bytes to the file at fd, whole: a write cut short by a signal or
// taking part of the bytes goes on with the rest. False with errno saying
// why when the file takes no more (ENOSPC when a write took nothing and gave
// no reason: the device is full).
bool WriteAll(int fd, const char* bytes, size_t size);
// The same at offset at of the file, leaving its position alone.
bool WriteAllAt(int fd, const char* bytes, size_t size, off_t at);

bool ReplaceFile(const std::string& path, const std::string& bytes, std::string& error);
// The two halves of ReplaceFile, for files that change together: write
// every work file first, then rename them, so a failure while writing
// leaves all of them as they were.
bool WriteWorkFile(const std::string& path, const std::string& bytes, std::string& error);
bool CommitWorkFile(const std::string& path, std::string& error);
void DropWorkFile(const std::string& path);

// Files that must change together (a record of one beside a record of the
// other). Every work file is written and flushed; then an intent file names
// them and is flushed; then the work files are renamed over their files one
// by one and the intent file goes. A crash before the intent file leaves
// every file as it was; a crash after it is finished by RollForward at the
// next start, so the files are never left half old, half new.
struct FileChange {
  std::string path;   // the file replaced
  std::string work;   // its work file beside it
  std::string bytes;  // its new content
};
bool ReplaceFilesTogether(const std::vector<FileChange>& changes, const std::string& intentPath, std::string& error);
// Finishes a change that a crash interrupted after its intent file was
// written: each work file still there is renamed over its file, then the
// intent file goes. True when there was nothing to finish or it was
// finished; false, with the reason, when a rename failed (the intent file is
// then kept, to be finished later).
bool RollForward(const std::string& intentPath, std::string& error);
// For crash tests: called after each rename of a change with the number of
// the file just renamed (0 first); a test process ends itself there.
extern void (*gAfterRenameForTests)(size_t renamed);

enum class ReadOutcome { Read, Missing, Failed };
// The whole file. Missing only when it does not exist: a file that is
// there but cannot be read is a failure, never taken for an empty one.
ReadOutcome ReadFile(const std::string& path, std::string& bytes, std::string* error = nullptr);
// The whole file, or nothing when it does not exist or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);
// A name beside path that no file has yet, with the date and time of now:
// "prgusc.dat" gives "prgusc-20261213-041502.dat" (then "-2", "-3" ...).
std::string DatedName(const std::string& path);
