// The oscilloscope's trace file: "ondal" + the traced line (1..4) + ".osc"
// in the station's folder, one record per trace, appended, never cut. A
// record is two lines ending in CR LF: "T=" and the cup number, then the
// first 100 samples separated by commas. The unit's figures are four
// digits; they are written as the unit sent them.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace tracefile {

// "ondal2.osc" for line 2; nullopt for a line that is not 1 to 4.
std::optional<std::string> FileName(int line);
// The record of one trace: samples beyond the first 100 are not written.
std::string Record(int cup, std::span<const int> samples);

// Appends record to the file at path, whole or not at all: a write the
// disk cuts short (full, gone) is taken back, so the file never holds a
// torn record. False with the system's reason in error.
bool Append(const std::string& path, const std::string& record, std::string& error);

}  // namespace tracefile
