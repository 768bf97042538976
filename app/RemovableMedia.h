// Where a backup goes: a USB stick the system mounted (udisks2 of a desktop
// session, or the usual automount points under /media and /run/media), or a
// folder the operator's installer named with --backup-dir.
//
// A stick counts only when it is there: a mount point listed in the
// kernel's table of mounts, mounted writable, on another filesystem than
// the working folder's, and writable now. An empty mount point (a folder
// with nothing mounted on it) is a folder of the panel's own disk, and a
// copy there would be no backup. A folder given by hand must exist, be a
// folder and be writable.
#pragma once

#include <string>
#include <vector>

namespace media {

// The usual automount points: /media/<user>/<label>, /run/media/<user>/<label>.
inline const std::vector<std::string> kAutomountRoots = {"/media", "/run/media"};

struct Mount {
  std::string point;      // where it is mounted, unescaped
  bool writable = false;  // rw for the mount and for its filesystem
  std::string type;       // filesystem type
};

// The lines of /proc/self/mountinfo; a line not of its shape is passed over.
std::vector<Mount> ParseMountInfo(const std::string& text);

// The sticks among the mounts of mountinfo: below one of roots, mounted
// writable, on another filesystem than workFolder's, writable now; the
// last mount on a point is the one seen there. In the order of the table.
std::vector<std::string> Sticks(const std::string& mountinfo, const std::vector<std::string>& roots,
                                const std::string& workFolder);

// Why dir cannot take a backup (not there, not a folder, not writable);
// empty when it can.
std::string WhyNotAFolder(const std::string& dir);

struct Found {
  std::vector<std::string> media;
  std::string why;  // when there is none: what is wrong with the folder given
};
// The folder given by hand when there is one; else the sticks mounted now.
Found FindMedia(const std::string& backupDir, const std::string& workFolder);

}  // namespace media
