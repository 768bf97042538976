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

// One oscilloscope trace frame.
struct rcTracciaGrafica {
  std::string Tazza;
  std::string Minimo;
  std::string Massimo;
  std::array<std::string, 102> campioni;
  int sampleCount = 0;  // how many of campioni the frame filled
};

// One empty-cup reading.
struct rcCOntrolloTazzeVuote {
  std::string line;
  std::string NTazza;
  std::string NTazzaCopy;
  std::string Valore;
};

// One line-calibration reading.
struct rcCalibrazioneLinee {
  std::string line;
  std::string NPass;
  std::string Kappa;
  std::string Peso;
};

// Latest stored-weight reading of one line.
struct rcTestMemorizzato {
  std::string line;
  std::string Ntazza;
  std::string Tara;
  std::string Netto;
};

// Encoder test values: turn, value, and the last five errors, newest first.
struct rcTestEncoder {
  std::string NGiro;
  std::string Valore;
  std::string Errore1;
  std::string Errore2;
  std::string Errore3;
  std::string Errore4;
  std::string Errore5;
};
