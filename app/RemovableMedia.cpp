/*
 * Finds where a backup can go. A folder named by hand is only checked with WhyNotAFolder.
 * Otherwise /proc/self/mountinfo is read, ParseMountInfo turns each well-formed line into a Mount,
 * and Sticks keeps the mounts that are visible, writable, below an automount root and not on the
 * working folder's disk. An unreadable mount table yields no media and an empty why.
 */
#include "RemovableMedia.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "AtomicFile.h"

namespace media {
namespace {
// mountinfo writes a space, a tab, a line feed and a backslash of a path
// as three octal digits after a backslash.
std::string Unescaped(const std::string& field) {
  // For example, "MY\040STICK" becomes "MY STICK", because 0*64 + 4*8 + 0 = 32 is a space. A
  // backslash that is not followed by three octal digits is copied as it is.
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    const auto octal = [&](size_t at) { return field[at] >= '0' && field[at] <= '7'; };
    if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

bool HasOption(const std::string& options, const std::string& option) {
  std::stringstream list(options);
  std::string one;
  // Whole comma-separated items are compared, so "rw" matches "rw,nosuid" but not an option that
  // only begins with "rw".
  while (std::getline(list, one, ','))
    if (one == option) return true;
  return false;
}

bool Below(const std::string& path, const std::string& root) {
  // Only strictly below counts: "/media/u/S" is below "/media", while "/media", "/media/" and
  // "/mediax/a" are not.
  return path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}
}  // namespace

std::vector<Mount> ParseMountInfo(const std::string& text) {
  std::vector<Mount> mounts;
  std::stringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // id parent major:minor root point options [optional fields] - type source super-options
    std::stringstream fields(line);
    std::vector<std::string> f;
    for (std::string one; fields >> one;) f.push_back(one);
    const auto dash = std::find(f.begin(), f.end(), "-");
    // The line needs at least six fields before the "-" separator and type, source and
    // super-options after it; any other line is skipped.
    if (f.size() < 6 || dash == f.end() || dash - f.begin() < 6 || f.end() - dash < 3) continue;
    Mount m;
    m.point = Unescaped(f[4]);
    m.type = *(dash + 1);
    // The mount options (f[5]) must list "rw" and the superblock options, the third field after
    // "-", must not list "ro".
    m.writable = HasOption(f[5], "rw") && !HasOption(*(dash + 3), "ro");
    mounts.push_back(m);
  }
  return mounts;
}

std::vector<std::string> Sticks(const std::string& mountinfo, const std::vector<std::string>& roots,
                                const std::string& workFolder) {
  const std::vector<Mount> mounts = ParseMountInfo(mountinfo);
  struct stat work {};
  // When the working folder cannot be stat'ed, the same-disk test at the device check is skipped.
  const bool workKnown = ::stat(workFolder.c_str(), &work) == 0;
  std::vector<std::string> sticks;
  for (size_t i = 0; i < mounts.size(); ++i) {
    const Mount& m = mounts[i];
    // A later mount on the same point hides this one.
    const bool hidden = std::any_of(mounts.begin() + static_cast<long>(i) + 1, mounts.end(),
                                    [&](const Mount& later) { return later.point == m.point; });
    if (hidden || !m.writable) continue;
    if (std::none_of(roots.begin(), roots.end(),
                     [&](const std::string& root) { return Below(m.point, root); }))
      continue;
    struct stat st {};
    if (::stat(m.point.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    if (workKnown && st.st_dev == work.st_dev) continue;  // the panel's own disk
    // access() tests write permission for this process as it runs now.
    if (::access(m.point.c_str(), W_OK) != 0) continue;
    // A point is kept once, in the order of the table.
    if (std::find(sticks.begin(), sticks.end(), m.point) == sticks.end()) sticks.push_back(m.point);
  }
  return sticks;
}

std::string WhyNotAFolder(const std::string& dir) {
  struct stat st {};
  // The text is the path followed by the reason from stat, for example "No such file or
  // directory".
  if (::stat(dir.c_str(), &st) != 0) return dir + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return dir + ": non è una cartella";
  if (::access(dir.c_str(), W_OK) != 0) return dir + ": " + std::strerror(errno);
  return {};
}

Found FindMedia(const std::string& backupDir, const std::string& workFolder) {
  Found found;
  // A non-empty backupDir replaces the search; media holds it only when why is empty.
  if (!backupDir.empty()) {
    found.why = WhyNotAFolder(backupDir);
    if (found.why.empty()) found.media.push_back(backupDir);
    return found;
  }
  std::string table;
  // An unreadable table leaves both media and why empty.
  if (ReadFile("/proc/self/mountinfo", table) != ReadOutcome::Read) return found;
  found.media = Sticks(table, kAutomountRoots, workFolder);
  return found;
}

}  // namespace media
