// Files that are replaced are written whole to a work file beside them,
// flushed to disk and renamed over the old one: a crash or a power cut
// leaves either the old file or the new one, never half of either.
#pragma once

#include <optional>
#include <string>

bool ReplaceFile(const std::string& path, const std::string& bytes, std::string& error);
// The two halves of ReplaceFile, for files that change together: write
// every work file first, then rename them, so a failure while writing
// leaves all of them as they were.
bool WriteWorkFile(const std::string& path, const std::string& bytes, std::string& error);
bool CommitWorkFile(const std::string& path, std::string& error);
void DropWorkFile(const std::string& path);

enum class ReadOutcome { Read, Missing, Failed };
// The whole file. Missing only when it does not exist: a file that is
// there but cannot be read is a failure, never taken for an empty one.
ReadOutcome ReadFile(const std::string& path, std::string& bytes, std::string* error = nullptr);
// The whole file, or nothing when it does not exist or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);
