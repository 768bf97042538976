// The lot archive as a CSV file for an Italian spreadsheet: ";" between
// values, "," as the decimal mark, UTF-8 with a byte-order mark, CR LF line
// ends, a header row, then one row per whole record of "bolle.dat" in
// archive order: lot number, date (dd/mm/yyyy), time, program (two digits,
// "01"), delivery note, grower
// code and name, note, declared weight, the 12 class totals and the two
// waste totals, the weights in kilograms with three decimals (the archive
// keeps whole grams). Texts lose the blanks that pad them in the record;
// a weight that is not a number leaves its cell empty; a control byte
// shows as "?"; a value holding ";" or a quote is quoted.
#pragma once

#include <string>
#include <vector>

namespace lotcsv {

// The header row, without its line end.
std::string Header();
// The CSV text of the archive's bytes; rows gets the number of lots.
std::string FromArchive(const std::string& archiveBytes, int* rows = nullptr);
// The CSV text of some lots of the archive's bytes, in the order given:
// lots holds their numbers (from 1), each row as FromArchive writes it; a
// number with no whole record is left out. rows gets the rows written.
std::string FromLots(const std::string& archiveBytes, const std::vector<int>& lots, int* rows = nullptr);
// Reads the archive at archivePath (a missing one is an empty archive) and
// writes its CSV into csvPath, an existing empty file. False with the
// file and the system's reason when the archive cannot be read or the file
// written; a file left half written is the caller's to remove (it made it).
bool Export(const std::string& archivePath, const std::string& csvPath, int& rows, std::string& error);

}  // namespace lotcsv
