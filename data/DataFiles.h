// The names of the data files a station keeps in its folder, in one place.
// Nothing opens a file by a bare name: every path is the station's
// absolute folder joined to one of these (InFolder), so that two stations
// in one process, or a program started from anywhere, never read or write
// each other's files. The program files and the lot archive build their
// own names from the folder they are given (cProgramStore, cLotArchive).
#pragma once

#include <string>

namespace datafiles {
constexpr const char* kEventLog = "pv6.log";
constexpr const char* kMachineConfig = "q52.cfg";
constexpr const char* kCompanyHeading = "pv6.az";
constexpr const char* kStaffCosts = "q52.cst";
// The lot in progress at the last stop.
constexpr const char* kTemporaryLot = "pv6.tmp";
// A lot archived whose zeroing in the unit is still to be done.
constexpr const char* kPendingZero = "pv6.fin";
// The names the backup copies keep on a USB stick: the settings (whose
// own place is the --ini file), the program pair and the lot archive.
constexpr const char* kSettings = "pv6.ini";
constexpr const char* kProgramWeights = "prgpes.dat";
constexpr const char* kProgramExits = "prgusc.dat";
constexpr const char* kLotArchive = "bolle.dat";
// The copies of the printed reports and the CSV exports.
constexpr const char* kReportsFolder = "reports";
// The customer's pictures on the exits frame ("<name>.jpg" or ".bmp").
constexpr const char* kCustomerLogo = "cliente";
constexpr const char* kCustomerPicture = "customer";
constexpr const char* kCustomerPictureCapital = "Customer";

// folder/name; folder is absolute (the station makes it so at start).
inline std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}
}  // namespace datafiles
