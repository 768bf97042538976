// Files that are replaced are written whole to a work file beside them,
// flushed to disk and renamed over the old one: a crash or a power cut
// leaves either the old file or the new one, never half of either.
#pragma once

#include <optional>
#include <string>

bool ReplaceFile(const std::string& path, const std::string& bytes, std::string& error);
// The whole file, or nothing when it does not exist or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);
