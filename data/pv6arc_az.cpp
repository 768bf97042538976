// Company heading "pv6.az" and staff costs "q52.cst".
#include "AtomicFile.h"
#include "FixedWidth.h"
#include "Latin1.h"
#include "pv6arc.h"

// Reads four heading lines of kHeadingLine bytes each, converting them from Latin-1; if the file
// is missing, or a line is cut short by the file's end, that line keeps its default.
CompanyHeading LoadCompanyHeading(const std::string& path) {
  CompanyHeading heading;
  const auto bytes = ReadWholeFile(path);
  if (!bytes) return heading;
  for (size_t i = 0; i < 4; ++i) {
    // Field positions start at 1, so line i begins at byte 1 + i * kHeadingLine.
    const std::string line = Field(*bytes, 1 + i * kHeadingLine, kHeadingLine);
    if (line.size() == kHeadingLine) heading.Azienda[i] = Latin1ToUtf8(line);
  }
  return heading;
}

bool WriteCompanyHeading(const std::string& path, const CompanyHeading& heading, std::string& error) {
  std::string record;
  for (const auto& line : heading.Azienda) record += FixLeft(Utf8ToLatin1(line), kHeadingLine);
  return ReplaceFile(path, record, error);
}

StaffCosts LoadStaffCosts(const std::string& path) {
  StaffCosts costs;
  const auto bytes = ReadWholeFile(path);
  if (!bytes) return costs;
  // Each category takes 8 bytes: 2 for persons, then 6 for lire. For k = 1, persons are bytes 9–10
  // and lire bytes 11–16.
  for (size_t k = 0; k < 3; ++k) {
    const std::string persons = Field(*bytes, 1 + 8 * k, 2);
    const std::string lire = Field(*bytes, 3 + 8 * k, 6);
    if (persons.size() == 2) costs.NPers[k] = persons;
    if (lire.size() == 6) costs.CostoL[k] = lire;
  }
  return costs;
}

bool WriteStaffCosts(const std::string& path, const StaffCosts& costs, std::string& error) {
  std::string record;
  for (size_t k = 0; k < 3; ++k) {
    // A value that is too long is refused, not cut short, so later categories cannot shift. In
    // that case nothing is written.
    if (costs.NPers[k].size() > 2 || costs.CostoL[k].size() > 6) {
      error = "Categoria " + std::to_string(k + 1) + ": valore troppo lungo per q52.cst";
      return false;
    }
    record += FixRight(costs.NPers[k], 2) + FixRight(costs.CostoL[k], 6);
  }
  return ReplaceFile(path, record, error);
}
