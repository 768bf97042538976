// Records through which the control unit's answers reach the rest of the
// program. Every field is text holding the unit's characters as sent;
// callers convert to numbers where they need them.
#pragma once

#include <array>
#include <string>
#include <vector>

// Status answer of "A".
struct rcStateMachine {
  std::string state;      // machine state "0".."4"
  std::string text;       // not filled by any answer
  std::string program;    // program in work, 2 characters ("00" none)
  std::string rate;       // cups per second in tenths, 3 characters
  std::string auxChar;    // one character, stored as received
  std::string cupNumber;  // cup passing, 3 characters
  bool operator==(const rcStateMachine&) const = default;
};

// Load-cell readings; a cell query fills the first four (one per line).
struct rcTestCelle {
  std::array<std::string, 9> cells;  // cells[0] is cell 1
};

// Cup tare table: 4 lines x 512 cups.
struct rcTestTaraTazza {
  static constexpr int kLines = 4;
  static constexpr int kCups = 512;
  std::string firstCup;                   // 3 digits
  std::vector<std::string> tare = std::vector<std::string>(kLines * kCups);

  // Tare of cup c (1..512) on line k (1..4).
  static int Index(int line, int cup) { return (line - 1) * kCups + (cup - 1); }
};

// Totals answer of "V2".
struct rcRichiestaTotali {
  std::string state;
  std::array<std::string, 15> exitTotals;   // the query fills 12
  std::array<std::string, 9> groupTotals;   // the query fills 4
  std::array<std::string, 30> extraTotals;  // the query fills 30
};

// The records of the streaming modes hold numbers: a frame is accepted only
// when every digit field is a number (Rt61Codec.h), so nothing is left to
// convert and nothing can fail later.

// One oscilloscope trace frame: the cup, the lowest and highest sample and
// the signal of the cup as it crossed the load cell.
struct rcTracciaGrafica {
  static constexpr int kSamples = 101;
  int Tazza = 0;
  int Minimo = 0;
  int Massimo = 0;
  std::array<int, kSamples> campioni{};
  bool operator==(const rcTracciaGrafica&) const = default;
};

// One empty-cup reading: the line (1..4), the cup, and the value as the
// unit sent it: its first character (the sign, or the unit's mark) then
// its digits.
struct rcCOntrolloTazzeVuote {
  int line = 0;
  int NTazza = 0;
  std::string Valore;
  bool operator==(const rcCOntrolloTazzeVuote&) const = default;
};

// One line-calibration reading: passes made, the factor found, the weight.
struct rcCalibrazioneLinee {
  int line = 0;
  int NPass = 0;
  int Kappa = 0;
  int Peso = 0;
  bool operator==(const rcCalibrazioneLinee&) const = default;
};

// Latest stored-weight reading of one line (0 until its first frame).
struct rcTestMemorizzato {
  int line = 0;
  int Ntazza = 0;
  int Tara = 0;
  int Netto = 0;
  bool operator==(const rcTestMemorizzato&) const = default;
};

// Encoder test values: the turn, the value, and the last five errors,
// newest first (Errore[0] is the last error).
struct rcTestEncoder {
  int NGiro = 0;
  int Valore = 0;
  std::array<int, 5> Errore{};
  bool operator==(const rcTestEncoder&) const = default;
};
