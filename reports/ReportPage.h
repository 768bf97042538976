// The printed pages: the lot report (also the sampling report, under its
// own title) and the program report. Each is drawn line by line on a
// QPainter in the device's own units, so the same code draws on a printer
// and on a PDF file. What a page prints comes in as finished texts; the
// page does no arithmetic beyond its geometry.
//
// Geometry, in device units: the page width P is the device's width in
// pixels; the left edge X = P / 10, the text width L = 16 * P / 20, and a
// column at p % lies at X + L * p / 100 (integer division throughout). The
// first line starts at y = 240 (260 on the program report); each printed
// line moves y down by the height of its text; a rule is drawn from X + 1
// to X + L with a 3-unit pen. The font is fixed-pitch and black: body size
// B = S0 * 14 / 10, the company heading B * 15 / 10 and the section titles
// B * 12 / 10, S0 being the printer font's size as found (8 points).
// The page never goes on to a second sheet: on a sheet too short for it
// (shorter than A4 or Letter) the whole page is drawn smaller to fit.
#pragma once

#include <QPainter>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "pv6arc.h"

// Totals and percentages as the lot editor (or the main window's exits
// frame) shows them: texts, printed as they stand.
struct LotFigures {
  // The editor's first unit label: "gr", or "Kg" (kilograms, or a
  // recalculation in whole kilograms).
  std::string unitLabel = "gr";
  std::array<std::string, 12> classTotals;
  std::array<std::string, 12> classShares;
  std::string worked, workedShare;  // "Lavorato"
  std::string waste1, waste1Share;  // "Scarto Banchi" (Pesato)
  std::string waste2, waste2Share;  // "Scarto Selezione" (NonPesato)
  std::string grand;                // "TOTALE"
};

// One class of a program as the program editor shows it.
struct ReportClass {
  std::string name;          // NomeCal
  std::string lower, upper;  // PesoCalMin, PesoCalMax, in grams
  std::array<std::string, 4> exits;
  std::string pconf, nconf;  // packing weight and count
  std::string mode;          // "Peso", "Numero" or "Alternato"
};

struct ReportProgram {
  std::string name;  // NomeProgramma
  std::array<ReportClass, 12> classes;
};

// The four cost texts run control sets at the end of a lot and for a
// sampling report; empty otherwise.
struct CostTexts {
  std::string caption;     // "Costo al Kg. "
  std::string lire;        // "L. " + lire per kilogram
  std::string euro;        // "€. " + euro per kilogram
  std::string production;  // "Produzione oraria = ..."
  bool operator==(const CostTexts&) const = default;
};

// Everything the lot report prints.
struct ReportInput {
  CompanyHeading heading;
  std::string title = "LAVORAZIONE";  // "LAVORAZIONE" or "CAMPIONATURA"
  // A warning printed under the title (figures not as of the date line's
  // moment); empty for none.
  std::string notice;
  int registration = 0;               // 0 or less prints "---"
  std::string date;                   // "dd/mm/yyyy"
  std::string time;                   // "hh:mm" of a lot, "hh:mm:ss" of a reading
  std::string numero;                 // delivery-note number
  std::string codProd, nomeProd, note;
  std::string programNumber;          // the lot's program number as a text
  ReportProgram program;
  LotFigures figures;
  CostTexts costs;
  bool stpGrammi = true;     // print the class weight ranges
  bool totaliGrammi = true;  // totals unit: grams
};

// Everything the program report prints.
struct ProgramReportInput {
  CompanyHeading heading;
  int number = 0;
  ReportProgram program;
  std::string date;  // "dd/mm/yyyy", now
  std::string time;  // "hh:mm:ss", now
};

namespace report {

// The stages of the lot report, told to the progress as they are drawn.
constexpr int kStages = 20;
// The printer font's size as found, in points.
constexpr int kPrinterFontSize = 8;
// "Stampa Bolla " + the progress of stage k (1..20) in 3 + " %".
std::string ProgressText(int stage);

// Draws the lot report on the painter's device; stage (1..20) is called as
// each part of the page is done.
void DrawLotReport(QPainter& painter, const ReportInput& in, const std::function<void(int stage)>& stage = {});
// Draws the program report.
void DrawProgramReport(QPainter& painter, const ProgramReportInput& in);
// Draws the installation sheet: its lines from y = 260 down, an empty line
// standing for a rule (5 units below it the next line starts).
void DrawInstallSheet(QPainter& painter, const std::vector<std::string>& lines);

// The lot's figures with no recalculation, as the lot editor shows a lot
// with neither "Partita" nor "Scarto" in effect: each total a whole number
// of grams right-aligned in 8, or kilograms 6 wide with 1 decimal; a total
// that is not a whole number counts as 0 (the waste totals then show their
// text as it is); percentages over class totals plus "Scarto Selezione",
// "0.00" for all when that is below 1, "Scarto Banchi" always "0.00" (it
// lies within the classes).
LotFigures PlainLotFigures(const rcBolla& lot, bool grams);

// A stored program as the program editor shows it: names and exits as
// stored (trailing blanks of the names dropped), limits in grams
// (scaled back by "xmoltiply" when it is above 1).
ReportProgram ReportProgramOf(const rcProgramma& program, int xmoltiply);

// "dd-mm-yy" of a lot record as "dd/mm/yyyy"; a text that is not such a
// date is given back with "-" turned into "/".
std::string LotDateText(const std::string& stored);
// "hh:mm" of a lot record as printed (a leading blank read as "0"): a lot
// keeps no seconds, and the page makes none up.
std::string LotTimeText(const std::string& stored);

}  // namespace report
