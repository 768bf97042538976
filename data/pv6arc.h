// The supervisor's data files: settings "pv6.ini", machine configuration
// "q52.cfg" and the configuration string sent to the control unit, and the
// grading program store "prgpes.dat"/"prgusc.dat". Fixed-width Latin-1
// records, byte-exact; texts in memory are UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DataFiles.h"
#include "TextLines.h"

// ---------------------------------------------------------------- settings

// The "pv6.ini" values the program uses.
struct Pv6Settings {
  bool ProdOraria = true;                // custom/prod-oraria
  std::string Installazione = "318604927";  // password/installazione
  std::string Copyrigth = "Copyright (C) 2026 Arvo Sizer";  // custom/copyrigth
  int RotationDirection = 0;             // encoder/rotation direction: 0 left, 1 right
  int DelayTara = 0;                     // encoder/delay tara
  int TreStep = 0;                       // encoder/3 step
  int DurataMagneti = 50;                // encoder/durata magneti
  bool ServerOn = false;                 // custom/server-on
  int Xmoltiply = 0;                     // custom/xmoltiply
  int LevDtara = 1;                      // custom/lev_dtara, 1..6
  bool TaraTazza = false;                // custom/taratazza
  bool TaraInc = false;                  // custom/tarainc
  std::string NomeServer = "Server";
  std::string PortServer = "7";
  std::string NomeClient = "Client";
  std::string DesClient = "calibratrice";
  int TotaliAuto = 30;                   // custom/totali-auto: seconds, 0 off

  // Item of the tare-mode list: 0 "TARA/LINEA", 1 "TARA/TAZZA", n+1 "TARA INC.(ngr)".
  int TipTara() const;
  // Character the tare mode adds to the configuration string.
  char TareModeChar() const;
};

// ------------------------------------------------------ machine configuration

struct rcConfigMacchina {
  int ComCentralina = 1;   // 0 "non abilitata", n = COMn
  int ComAusiliaria = 0;
  int NumLinee = 4;
  int NumUscite = 15;
  int NumTazze = 100;
  int TipoAttivMagn = 2;   // 1 variable, 2 100%
  int TotaliGrammi = 1;
  int StpGrammi = 1;
  int Archiviazione = 1;
  int StampaBolla = 1;
  int TxRemoto = 1;
  int FaseZero = 0;
  std::array<int, 4> Ini{20, 20, 20, 20};
  std::array<int, 4> Fin{60, 60, 60, 60};
  std::array<int, 4> Kappa{1000, 1000, 1000, 1000};
  int Apertura = 10;
  std::array<int, 30> Dist{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
                           2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};

  bool operator==(const rcConfigMacchina&) const = default;
};

constexpr size_t kConfigRecordSize = 151;

// The 151-byte record; empty with a reason when a value does not fit its
// field (the file must keep every field at its place).
std::string BuildConfigRecord(const rcConfigMacchina& c, std::string* whyNot = nullptr);
// Parses what there is of a record into c: a numeric field that does not
// parse, or lies beyond the end of a short record, keeps its value. bad
// gets each field that did not parse, named, with its text quoted.
void ParseConfigRecord(const std::string& record, rcConfigMacchina& c, std::vector<std::string>* bad = nullptr);
// Positions 1 to 103 of the configuration string.
std::string BuildConfigString(const rcConfigMacchina& c);

// Quoted for a message: at most the first 40 characters of a value, so
// that a damaged file never fills a message box (or the memory) with it.
std::string QuotedValue(const std::string& value);

class cConfiguration {
 public:
  cConfiguration(std::string iniPath, std::string cfgPath);

  // Reads "pv6.ini" and "q52.cfg" and rebuilds StringaConfig. Returns the
  // errors met, each quoting at most the first 40 characters of a bad
  // value: a strict key that is not a number ends the reading of the keys
  // after it (the machine configuration is read all the same so the
  // control unit always gets a whole configuration); a line of "pv6.ini"
  // longer than 4096 characters is skipped; a "pv6.ini" or "q52.cfg" that
  // is there but is not a regular file gives the defaults.
  std::vector<std::string> LoadConfiguration();
  // "q52.cfg" into machine; the errors met (a file that is not a regular
  // file, a short record, fields that do not parse).
  std::vector<std::string> ReadMachineConfiguration();
  bool WriteMachineConfiguration(std::string& error);
  bool WriteSettings(std::string& error);

  const std::string& IniPath() const { return iniPath_; }
  const std::string& CfgPath() const { return cfgPath_; }

  Pv6Settings settings;
  rcConfigMacchina machine;
  std::string StringaConfig;

 private:
  void AppendIniPart();
  std::string iniPath_;
  std::string cfgPath_;
};

// ------------------------------------------------------------ program store

constexpr size_t kWeightsRecordSize = 126;  // "prgpes.dat"
constexpr size_t kExitsRecordSize = 252;    // "prgusc.dat"

struct rcProgramma {
  std::string NomeProgramma;
  std::array<std::string, 15> NomeCal;
  std::array<std::string, 16> LimiteCal;
  std::array<std::string, 60> Uscita;  // class k slot j at (k-1)*4 + (j-1)
  std::array<std::string, 15> Pconf;
  std::array<std::string, 15> Nconf;
  std::array<std::string, 15> Modo;    // "Alternato", "Numero", "Peso"

  rcProgramma() { Modo.fill("Alternato"); }
  bool operator==(const rcProgramma&) const = default;
};

class cProgramStore {
 public:
  // dir: the station's folder, absolute.
  explicit cProgramStore(std::string dir);

  // Reading never writes the data files (except that a missing
  // "prgpes.dat" is created empty). Two files out of step, or with a part
  // of a record at their end, are evened out in memory: the program count
  // is that of "prgpes.dat", a missing or short exits record reads blank.
  // The first read that meets such a state returns true with error set to
  // a notice for the operator; later reads of the same state leave error
  // empty, until the files change again.

  // Names (first 15 characters of each record, trailing spaces kept) and
  // the count.
  bool LoadProgramList(std::string& error);
  const std::vector<std::string>& Names() const { return names_; }
  int Count() const { return static_cast<int>(names_.size()); }

  // Fills current from record n (the last record when n is beyond it).
  bool ReadProgram(int n, std::string& error);
  // Writes current as record n; beyond the end it is appended. Files out
  // of step are first kept aside under a dated name, then both are
  // rewritten in step; error then says where the damaged copy went.
  bool WriteProgram(int n, std::string& error);
  // Removes record n from both files, with the same keeping aside.
  bool DeleteProgram(int n, std::string& error);

  static std::string BuildWeightsRecord(const rcProgramma& p);
  static std::string BuildExitsRecord(const rcProgramma& p);
  static void ParseRecords(const std::string& weights, const std::string& exits, rcProgramma& p);

  std::string WeightsPath() const { return dir_ + "/prgpes.dat"; }
  std::string ExitsPath() const { return dir_ + "/prgusc.dat"; }
  // The intent file of a save or delete under way (see ReplaceFilesTogether).
  std::string IntentPath() const { return dir_ + "/prgpes.chg"; }
  // A store that only reads, beside the one that writes (the engine's
  // beside the window's), leaves an interrupted save to the writer.
  void SetReadOnly(bool readOnly) { rollForward_ = !readOnly; }

  rcProgramma current;

 private:
  // The two files as read, and what is wrong with them.
  struct Files {
    std::string weights, exits;
    bool exitsMissing = false;
    bool weightsDamaged = false, exitsDamaged = false;
    std::string damage;  // in words; empty when the files are in step
    std::string state;   // the sizes that make this damaged state
    std::string weightsAsRead, exitsAsRead;  // of a damaged file, to keep aside
  };
  bool ReadBoth(Files& files, bool weightsMayBeMissing, std::string& error);
  // The notice for files read in this state, once per state.
  std::string NoticeOnce(const Files& files);
  // Keeps the damaged files aside; the names they were kept under.
  bool KeepAside(const Files& files, std::string& keptAs, std::string& error);
  std::string dir_;
  std::vector<std::string> names_;
  std::string reportedState_;  // the damaged state last reported; empty: none
  bool rollForward_ = true;
};

// ------------------------------------------------- company heading and costs

// "pv6.az": four lines of 24 characters, the heading of every report.
struct CompanyHeading {
  std::array<std::string, 4> Azienda{"  KWO elettronica snc   ", "  Via dell'Industria 12 ",
                                     "  47521 Cesena (FC)     ", "  Fax 0547 000000       "};
};
constexpr size_t kHeadingLine = 24;
// The defaults when the file is missing; what it holds otherwise (a short
// file keeps the default lines it does not reach).
CompanyHeading LoadCompanyHeading(const std::string& path);
bool WriteCompanyHeading(const std::string& path, const CompanyHeading& heading, std::string& error);

// "q52.cst": persons and hourly cost in lire of three categories of staff.
struct StaffCosts {
  std::array<std::string, 3> NPers{"00", "00", "00"};
  std::array<std::string, 3> CostoL{"000000", "000000", "000000"};
};
constexpr size_t kCostsRecordSize = 24;
StaffCosts LoadStaffCosts(const std::string& path);
// Refuses values wider than their fields: the record keeps its layout.
bool WriteStaffCosts(const std::string& path, const StaffCosts& costs, std::string& error);

// ------------------------------------------------------------- lot archive
// "bolle.dat": one 195-byte record per finished lot, the lot number being
// the record's 1-based position; "pv6.tmp": the lot in progress at the last
// stop, 21 lines ended by CR LF.

// The fields of a lot's record, in their order in it.
enum LotFieldId : size_t {
  kLotProgram,   // NProgramma
  kLotDate,      // DataBolla
  kLotTime,      // TimeBolla
  kLotDeclared,  // TotalePart
  kLotNumero,    // Numero
  kLotCode,      // CodProd
  kLotName,      // NomeProd
  kLotNote,      // Note
  kLotClass1,    // TotC1, the other eleven class totals after it
  kLotPesato = kLotClass1 + 12,
  kLotNonPesato,
  kLotFieldCount
};

// A field of the record: its name, where it begins (from 0) and its width
// in bytes.
struct LotField {
  std::string_view name;
  size_t at;
  size_t width;
};

// The layout of the record, the one place that says where each field lies:
// the record's reader and writer, the lot list and the CSV export all take
// their positions and widths from here. Each field begins where the one
// before it ends.
inline constexpr std::array<LotField, kLotFieldCount> kLotFields = [] {
  constexpr std::array<std::pair<std::string_view, size_t>, kLotFieldCount> layout{{
      {"NProgramma", 2}, {"DataBolla", 8}, {"TimeBolla", 5}, {"TotalePart", 8}, {"Numero", 6}, {"CodProd", 4},
      {"NomeProd", 20},  {"Note", 30},     {"TotC1", 8},     {"TotC2", 8},      {"TotC3", 8},  {"TotC4", 8},
      {"TotC5", 8},      {"TotC6", 8},     {"TotC7", 8},     {"TotC8", 8},      {"TotC9", 8},  {"TotC10", 8},
      {"TotC11", 8},     {"TotC12", 8},    {"Pesato", 8},    {"NonPesato", 8},
  }};
  std::array<LotField, kLotFieldCount> fields{};
  size_t at = 0;
  for (size_t i = 0; i < kLotFieldCount; ++i) {
    fields[i] = {layout[i].first, at, layout[i].second};
    at += layout[i].second;
  }
  return fields;
}();

// The field of class total k (0 to 11).
constexpr const LotField& LotClassField(size_t k) { return kLotFields[kLotClass1 + k]; }

constexpr size_t kLotRecordSize = kLotFields[kLotNonPesato].at + kLotFields[kLotNonPesato].width;

// One lot ("bolla"). Texts as the lot editor shows them; weights are
// texts of whole grams, or kilograms with a decimal point that become whole
// grams when written. Each is stored in its field of kLotFields.
struct rcBolla {
  std::string NProgramma;  // right-aligned
  std::string DataBolla;   // "dd-mm-yy"
  std::string TimeBolla;   // "hh:mm"
  std::string TotalePart;  // declared weight of the delivery (kilograms)
  std::string Numero;      // delivery-note number
  std::string CodProd;     // grower code
  std::string NomeProd;    // grower name
  std::string Note;        // one line
  std::array<std::string, 12> TotC;  // class totals
  std::string Pesato;      // "Scarto Banchi"
  std::string NonPesato;   // "Scarto Selezione"
  bool operator==(const rcBolla&) const = default;
};

// What "pv6.tmp" holds besides the lot: the archive number of a resumed lot
// (0 for none) and the program in work (0 for none).
struct TemporaryLot {
  rcBolla lot;
  int resumedLot = 0;
  int program = 0;
};

class cLotArchive {
 public:
  // dir: the station's folder, absolute.
  explicit cLotArchive(std::string dir);

  // The display lines of every whole record and their count; creates an
  // empty archive when there is none. A short tail (a record cut by a power
  // failure) is not listed, and the file is left as it is. A line is the
  // lot number right-aligned in 4 (a wider number is written whole), then
  // date, time, program, note number, grower code and name as stored, one
  // space between: one character per stored byte, a high byte shown as its
  // Latin-1 character in UTF-8, a control byte (below 0x20, 0x7F to 0x9F)
  // as "?", so that the columns line up and no row breaks.
  //
  // An archive whose size is not a whole number of records (a torn tail,
  // records of another kind) is still listed, whole records only, and
  // true comes back with error naming the file and what is wrong with it:
  // said once for each damaged size.
  bool LoadLotList(std::string& error);
  // The number of whole lots stored, from the archive's size alone (0 when
  // there is none yet). False, with the reason, when it cannot be looked at.
  bool CountLots(int& count, std::string& error) const;
  // Whether record n is there and is, byte for byte, record.
  bool Holds(int n, const std::string& record) const;
  int Count() const { return static_cast<int>(list_->size()); }
  // The lines, kept in one block and shared: what the lot pickers show
  // without a copy.
  std::shared_ptr<const cTextLines> List() const { return list_; }
  // The same lines, one string each: a copy made at every call, kept
  // nowhere.
  std::vector<std::string> Lines() const { return list_->ToVector(); }

  // Record n into lot; false (lot unchanged) when there is no whole record n.
  bool ReadLot(int n, rcBolla& lot, std::string& error) const;
  // lot as record n, in place, touching no other record; beyond the last
  // whole record it is appended (over a short tail).
  bool WriteLot(int n, const rcBolla& lot, std::string& error);
  // Removes record n through the work copy "Bolle.new" and an atomic
  // rename; the later lots move up by one and a short tail is dropped.
  // Deleting the only lot leaves an empty archive, never none. False, with
  // the archive as it was, when there is no record n or a write fails.
  bool DeleteLot(int n, std::string& error);

  static std::string BuildRecord(const rcBolla& lot);
  static rcBolla ParseRecord(const std::string& record);
  // One line of the lot list for record n.
  static std::string ListLine(int n, const rcBolla& lot);
  // The column headings over the lot list's lines, each over its column.
  static std::string ListHeading();
  // The archive's path: "bolle.dat", or an existing one spelt in another case.
  std::string Path() const;

 private:
  std::string dir_;
  size_t reportedSize_ = 0;  // the damaged size last said; 0: none
  std::shared_ptr<const cTextLines> list_ = std::make_shared<const cTextLines>();
};

// "pv6.tmp" written through a work file and a rename. Each text loses its
// line breaks and is cut to 198 bytes, so that the file always reads back;
// a program outside 0 to 99 is written as 0.
bool SaveCurrentLot(const std::string& path, const TemporaryLot& current, std::string& error);
// true when the file was read to its end; a line longer than 198
// characters ends the reading with false, and so does a file of fewer than
// 21 lines (it is not a whole lot). current is changed only on true; the
// date and time of its lot, not in the file, are kept.
bool LoadCurrentLot(const std::string& path, TemporaryLot& current);
// The same, telling a missing file from a damaged one: why says what is
// wrong with a damaged file.
enum class CurrentLotOutcome { Read, Missing, Damaged };
CurrentLotOutcome LoadCurrentLot(const std::string& path, TemporaryLot& current, std::string& why);

// "pv6.fin": a lot that was archived and whose totals are still to be
// zeroed in the unit. It is written before the lot's record, so that a
// crash at any moment of an end of lot leaves one of: no mark and no new
// record (the lot is still open), a mark and the record (archived, the
// zeroing pending), or a mark beside a record that is not the one it names
// (the record was never written: the mark is void).
struct PendingZero {
  int lot = 0;                          // archive number
  std::array<std::int64_t, 12> classes{};  // the unit's class totals when archived, its own units
  std::int64_t grand = 0;               // and its grand total
  std::string record;                   // the 195 bytes of the lot's record
  // Whether totals read from the unit may still be this lot's: totals only
  // grow until the unit is zeroed, so a class below the archived one means
  // the unit was zeroed since.
  bool StillInUnit(const std::array<std::int32_t, 12>& classTotals, std::int64_t unitGrand) const;
};
bool SavePendingZero(const std::string& path, const PendingZero& pending, std::string& error);
// None when there is no mark; Damaged when the file is not one.
enum class PendingZeroOutcome { None, Read, Damaged };
PendingZeroOutcome LoadPendingZero(const std::string& path, PendingZero& pending);
bool ClearPendingZero(const std::string& path, std::string& error);
// The mark at path when its record is in the archive, byte for byte: a lot
// archived and still to be zeroed. A mark beside a record that is not the
// one it names was left by a crash before the record was written: the lot
// was never archived, and nothing is pending.
std::optional<PendingZero> ArchivedPendingZero(const std::string& path, const cLotArchive& archive);
