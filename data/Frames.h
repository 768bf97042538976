// The frames of a download: a grading program becomes 25 command frames
// (F, G1..G12, H1..H12) and a lot's class totals 12 more ("8C01".."8C12").
// Plain C++ over the data files' records: the engine, the fuzz targets and
// the tests build them alike.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "FixedWidth.h"
#include "Numbers.h"
#include "pv6arc.h"

// The program in work as the editor shows it: limits in grams (or in the
// operator's units), exits, packing rules.
struct ProgramTexts {
  std::array<std::string, 13> limits;   // PesoCalMin1..12, PesoCalMax12
  std::array<std::string, 48> exits;    // Uscita1a..Uscita12d
  std::array<std::string, 12> pconf;
  std::array<std::string, 12> nconf;
  std::array<std::string, 12> mode;     // "Peso", "Numero", "Alternato"
};

// The editor's texts of a stored program: limits times the scale factor
// (zero-padded to 4) when it is 2 or more, as stored otherwise.
ProgramTexts ProgramTextsOf(const rcProgramma& p, int xmoltiply);

// 25 frames: F, G1..G12, H1..H12. Class limits and, with the "Peso" rule,
// package weights are weights: scaled by a factor above 1, a blank one
// sent as zeros. No value, and `why` names the program, the class and the
// field, when a field does not give the digits the unit expects (a weight
// that is not a number, a CR or any other character in a stored field):
// nothing half-built is ever sent.
std::optional<std::array<std::string, 25>> BuildProgramFrames(const ProgramTexts& program, int number,
                                                              int xmoltiply, std::string* why = nullptr);
// 12 frames "8C01".. with the class totals padded to 8.
std::optional<std::array<std::string, 12>> BuildTotalsFrames(const std::array<std::string, 12>& classTotals,
                                                             int xmoltiply, bool alwaysScale = false);

