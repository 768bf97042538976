// What the installation form and the line calibration take, as plain
// rules over the texts of their fields: every number is checked against
// what "q52.cfg", "pv6.ini" and the control unit take before anything is
// written or sent, and a refusal names the field and says why.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Global.h"
#include "pv6arc.h"

namespace install {

// ------------------------------------------------------- installation form

// The ports the form offers: "non abilitata" then COM1 to COM9 ("q52.cfg"
// keeps one digit per port); the item index is the port number.
std::vector<std::string> PortItems();

// The magnet drive list: "variabile", "100%", and on boards above 1 (PV7,
// PV7-1) "60% /3 Passi" and "100% /3 Passi". Built afresh for each opening.
std::vector<std::string> MagnetItems(int boardType);
// The item showing TipoAttivMagn and the "3 step" flag; -1 when the list of
// that board has no such item (a three-step setting on an older board).
int MagnetItem(int tipoAttivMagn, int treStep, int boardType);
// TipoAttivMagn (1 variable, 2 100%) and the "3 step" flag of an item.
struct MagnetDrive {
  int tipoAttivMagn = 2;
  int treStep = 0;
};
std::optional<MagnetDrive> MagnetOf(int item);

// The tare list: "TARA/LINEA", "TARA/TAZZA", "TARA INC.(1gr)" .. "(6gr)".
std::vector<std::string> TareItems();

// The most exits and cups a machine has: the exits of the configuration
// string, the cups the cup-tare table holds.
inline constexpr int kMostExits = 30;
inline constexpr int kMostCups = 512;
// Distances of exits 1..24 are always shown; those of 25..30 only when the
// machine has more than 24 exits.
inline constexpr int kExitsAlwaysShown = 24;

// One numeric field of the form: its name, the words it is refused with,
// the characters the field takes and the values the files and the unit take.
struct FieldRule {
  const char* name;     // the field, "Kappa2", "Dist17"
  std::string caption;  // for the operator: "K-peso Linea 2"
  int maxLength;        // characters the edit takes
  long min, max;
  const char* why;      // why this range, for a refusal
};
// Every numeric field of the form, in the order they are taken back.
const std::vector<FieldRule>& FieldRules();
const FieldRule* RuleOf(const std::string& name);

// The texts of the form as they stand.
struct InstallTexts {
  int comCentralina = 1;  // item of "Seriale Centralina" (0 "non abilitata")
  int comAusiliaria = 0;
  int numLinee = 4;       // 1..4
  int numUscite = 15;     // 1..30
  int magnetItem = -1;    // -1: no item selected
  int tipTara = 0;        // item of "Tipo Tara"
  int rotation = 0;       // 0 left, 1 right
  std::string numTazze, durataMagn, ritTara, faseZero, apertura;
  std::array<std::string, 4> kappa, ini, fin;
  std::array<std::string, 30> dist;
};

// The texts as the form shows the settings: numbers right-aligned with
// blanks to their width.
InstallTexts TextsOf(const cConfiguration& config, int boardType);

struct Refusal {
  std::string field;  // the rule's name
  std::string text;   // "K-peso Linea 2: '' non è un numero"
};

// The values of the form, or why they cannot be saved. Nothing is taken
// when one field is refused: the configuration in force stays whole.
struct Taken {
  rcConfigMacchina machine;
  Pv6Settings settings;
  std::vector<Refusal> refused;
  bool Ok() const { return refused.empty(); }
};
// The fields of hidden exits (beyond the exit count, from 25 on) keep
// their values; so do the magnet settings when no item is selected.
Taken TakeTexts(const InstallTexts& texts, const rcConfigMacchina& machine, const Pv6Settings& settings);

// The installation sheet: its lines in order, "" standing for a rule. The
// values are the texts of the form as they stand, saved or not; when is the
// date and time as dd/mm/yyyy hh:nn:ss. Exits 1 to 24 are always listed,
// 25 to 30 when the machine has them.
std::vector<std::string> SheetLines(const InstallTexts& texts, int boardType, const std::string& when);

// A number as an operator field holds it: blanks around, digits only. 
std::optional<long> FieldNumber(const std::string& text);

// --------------------------------------------------------- line calibration

// "Peso Campione": the weight as typed, divided by the weight factor when it
// is above 1. The field then shows the weight the unit will use, and "P" is
// sent with the three digits. A weight out of 150..999 (after the division)
// or not a number starts nothing: why says so.
struct SampleStart {
  std::string shown;      // the field afterwards: quotient x factor, right-aligned in 4
  std::string parameter;  // "P" + this: three digits
  std::string why;        // empty when the start may go
};
SampleStart SampleWeight(const std::string& text, int factor);

// The nudges of "Correzione errori": +50 and +20 below 1100, -20 and -50
// above 700; a text that is not a number counts 0. The result right-aligned
// in 4.
enum class Nudge { Plus5, Plus1, Minus1, Minus5 };
std::string Nudged(const std::string& factorText, Nudge nudge);

// The factors of the four edits, refused one by one (not a number, more
// than four digits, 0): a factor the unit weighs with and "q52.cfg" holds.
inline constexpr long kLeastFactor = 1;
inline constexpr long kMostFactor = 9999;
struct FactorsTaken {
  std::array<int, 4> kappa{};
  std::vector<Refusal> refused;
};
FactorsTaken TakeFactors(const std::array<std::string, 4>& texts, const std::array<int, 4>& stored);

// The "(" text of board 3: the four stored factors, four digits each.
std::string CalibrationText(const std::array<int, 4>& kappa);

// A calibration record for the form: nothing when its line is not 1..4.
struct CalibrationRow {
  int line = 0;
  std::string passes, factor, weight;
};
std::optional<CalibrationRow> RowOf(const rcCalibrazioneLinee& record, bool scaled);

}  // namespace install
