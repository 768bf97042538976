// The reports rendered to PDF and read back with pdftotext -layout: every
// line in its order and column; the report commands with their pickers,
// the cost texts, the output folders; the CSV export of the lot archive.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>

#include "FixedWidth.h"
#include "TotalsText.h"
#include "LotCsv.h"
#include "LotTotals.h"
#include "ModalSeam.h"
#include "OperatorDialogs.h"
#include "ReportCommands.h"
#include "ReportOutput.h"
#include "ReportPage.h"
#include "TempDir.h"
#include "Totals.h"
#include "pv6arc.h"
#include "pv6slprg.h"

namespace {

std::string Shell(const std::string& command) {
  std::string out;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

std::string PdfText(const std::string& path) { return Shell("pdftotext -layout '" + path + "' - 2>&1"); }
int PdfPages(const std::string& path) {
  std::smatch m;
  const std::string info = Shell("pdfinfo '" + path + "' 2>&1");
  return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

std::string RenderLot(const TempDir& dir, const ReportInput& in, const std::string& name = "lot.pdf") {
  cReportOutput::Job job;
  job.docName = cReportCommands::kLotJob;
  job.draw = [&](QPainter& p) { report::DrawLotReport(p, in); };
  const std::string path = dir / name;
  std::ofstream(path).close();
  QString error;
  EXPECT_TRUE(cReportOutput::WritePdf(QString::fromStdString(path), job, error)) << error.toStdString();
  return path;
}

rcBolla SampleLot() {
  rcBolla lot;
  lot.NProgramma = " 1";
  lot.DataBolla = "13-12-26";
  lot.TimeBolla = " 8:05";
  lot.TotalePart = "      10";
  lot.Numero = "B0042";
  lot.CodProd = "R12";
  lot.NomeProd = "ROSSI MARIO";
  lot.Note = "PRIMA RACCOLTA";
  lot.TotC.fill("       0");
  lot.TotC[0] = "    3000";
  lot.TotC[1] = "    1000";
  lot.Pesato = "       0";
  lot.NonPesato = "    1000";
  return lot;
}

rcProgramma SampleProgram() {
  rcProgramma p;
  p.NomeProgramma = "MELE GOLDEN";
  const char* names[] = {"EXTRA", "PRIMA", "SECOND", "TERZA", "QUARTA", "QUINTA"};
  for (size_t k = 0; k < 6; ++k) p.NomeCal[k] = names[k];
  const char* limits[] = {"100", "120", "140", "160", "180", "200", "250"};
  for (size_t k = 0; k < 7; ++k) p.LimiteCal[k] = limits[k];
  for (size_t k = 0; k < 6; ++k)
    for (size_t j = 0; j < 4; ++j) p.Uscita[k * 4 + j] = FixRight(std::to_string(k * 4 + j + 1), 2);
  return p;
}

}  // namespace

namespace {

// The lines of pdftotext -layout with the runs of blanks between words
// made one blank: the words of each line in their order.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word, joined;
    while (words >> word) joined += (joined.empty() ? "" : " ") + word;
    if (!joined.empty()) lines.push_back(joined);
  }
  return lines;
}

std::vector<std::string> Split(const std::string& fixture) {
  std::vector<std::string> lines;
  std::istringstream in(fixture);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// One word of the page with its box, in points.
struct Word {
  double xMin, yMin, xMax;
  std::string text;
};
std::vector<Word> Words(const std::string& path) {
  const std::string html = Shell("pdftotext -bbox '" + path + "' - 2>&1");
  const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>");
  std::vector<Word> words;
  for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it)
    words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), (*it)[4]});
  return words;
}
// The first word with this text at or after the index `from`.
const Word* Find(const std::vector<Word>& words, const std::string& text, size_t from = 0) {
  for (size_t i = from; i < words.size(); ++i)
    if (words[i].text == text) return &words[i];
  return nullptr;
}
// The word found points into words: a list that ends with the statement
// would leave it pointing at freed memory.
const Word* Find(std::vector<Word>&& words, const std::string& text, size_t from = 0) = delete;

// The PDF page: A4 at 300 dots per inch, 2480 units wide; a column at p %
// of the text width, in points.
constexpr int kP = 2480, kX = kP / 10, kL = 16 * kP / 20;
double ColumnPt(int percent) { return (kX + kL * percent / 100) * 72.0 / 300.0; }
double UnitsPt(int units) { return units * 72.0 / 300.0; }
// Where pdftotext puts a word may differ from where it was drawn by the
// glyph's side bearing (two or three units); a character is 27 units wide.
constexpr double kTolerance = 0.7;

ReportInput LotInput(const rcBolla& lot, bool grams = true) {
  ReportInput in;
  in.numero = lot.Numero;
  in.codProd = lot.CodProd;
  in.nomeProd = lot.NomeProd;
  in.note = lot.Note;
  in.programNumber = lot.NProgramma;
  in.registration = 7;
  in.date = report::LotDateText(lot.DataBolla);
  in.time = report::LotTimeText(lot.TimeBolla);
  in.program = report::ReportProgramOf(SampleProgram(), 0);
  in.figures = report::PlainLotFigures(lot, grams);
  in.totaliGrammi = grams;
  return in;
}

const char* kHeadLines = R"(KWO elettronica snc
Via dell'Industria 12
47521 Cesena (FC)
Fax 0547 000000
13/12/2026 08:05
-> LAVORAZIONE <-
* DATI di LAVORAZIONE * Bolla Ritiro n. : B0042
Registrazione n. : 7
Produttore
Codice : R12
Descrizione : ROSSI MARIO
Note : PRIMA RACCOLTA
-> RIPARTIZIONE CALIBRI <-
PROGRAMMA N. : 1 - MELE GOLDEN
)";

// Lines of a report from the first line that starts with `from`, count of them.
std::vector<std::string> Slice(const std::vector<std::string>& lines, const std::string& from, size_t count) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(from, 0) == 0) return {lines.begin() + i, lines.begin() + std::min(lines.size(), i + count)};
  return {};
}

}  // namespace

// ------------------------------------------------------------ the lot page

// A lot with no recalculation, totals in grams, printed at the end of a lot
// with its cost: every line of the page in its order.
TEST(LotReport, PlainLotInGramsWithCostsPrintsEveryLineInOrder) {
  TempDir dir;
  ReportInput in = LotInput(SampleLot());
  in.costs = {"Costo al Kg. ", "L.     20", "€.      0.010", "Produzione oraria =   30 ql/h"};
  const std::string path = RenderLot(dir, in);
  EXPECT_EQ(PdfPages(path), 1);
  const std::string expected = std::string(kHeadLines) + R"(Descr. Peso Uscite Totali Perc.
1 EXTRA 100-120 1 2 3 4 3000 gr 60,00 %
2 PRIMA 120-140 5 6 7 8 1000 gr 20,00 %
3 SECOND 140-160 9 10 11 12 0 gr 0,00 %
4 TERZA 160-180 13 14 15 16 0 gr 0,00 %
5 QUARTA 180-200 17 18 19 20 0 gr 0,00 %
6 QUINTA 200-250 21 22 23 24 0 gr 0,00 %
7 250- 0 gr 0,00 %
8 - 0 gr 0,00 %
9 - 0 gr 0,00 %
10 - 0 gr 0,00 %
11 - 0 gr 0,00 %
12 - 0 gr 0,00 %
EXTRA 60,0 % 3
PRIMA 20,0 % 1
SECOND 0,0 %
TERZA 0,0 %
QUARTA 0,0 %
QUINTA 0,0 %
0,0 2,5 5,0
Kg
-> TOTALI FINALI <-
Lavorato : 4000 gr 80,00 %
Scarto Banchi : 0 gr 0,00 %
Scarto Selezione: 1000 gr 20,00 %
TOTALE : 5000 gr
-> COSTI <-
Produzione oraria = 30 ql/h
Costo al Kg. L. 20
€. 0,010
)";
  EXPECT_EQ(Lines(PdfText(path)), Split(expected));
}

// Where the words stand on the page: the columns at their percentage of
// the text width, the first line at y = 240, the date line right-aligned
// to the right edge, the titles centred.
TEST(LotReport, ColumnsStandWhereTheGeometryPutsThem) {
  TempDir dir;
  const std::string path = RenderLot(dir, LotInput(SampleLot()));
  const std::vector<Word> words = Words(path);
  ASSERT_FALSE(words.empty());
  const Word* first = Find(words, "KWO");
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->yMin, UnitsPt(240), 0.5);
  const Word* produttore = Find(words, "Produttore");
  ASSERT_NE(produttore, nullptr);
  EXPECT_NEAR(produttore->xMin, UnitsPt(kX + 10), kTolerance);
  // Column headings.
  struct Column {
    const char* word;
    int percent;
  };
  for (const Column c : {Column{"Descr.", 11}, {"Peso", 26}, {"Uscite", 45}, {"Totali", 70}, {"Perc.", 86}}) {
    const Word* w = Find(words, c.word);
    ASSERT_NE(w, nullptr) << c.word;
    EXPECT_NEAR(w->xMin, ColumnPt(c.percent), kTolerance) << c.word;
  }
  // Class 1: the name at 11 %, the range at 25 %; the total's "gr" and the
  // "%" of every class line end in one column.
  const Word* extra = Find(words, "EXTRA");
  ASSERT_NE(extra, nullptr);
  EXPECT_NEAR(extra->xMin, ColumnPt(11), kTolerance);
  const Word* range = Find(words, "100-120");
  ASSERT_NE(range, nullptr);
  EXPECT_NEAR(range->xMin, ColumnPt(25), kTolerance);
  std::vector<double> gr, percent;
  for (const Word& w : words) {
    if (w.text == "gr") gr.push_back(w.xMin);
    // The chart's shares stand at its left, beside their bars.
    if (w.text == "%" && w.xMin > ColumnPt(80)) percent.push_back(w.xMin);
  }
  ASSERT_EQ(gr.size(), 12u + 4u);
  ASSERT_EQ(percent.size(), 12u + 3u);
  for (double x : gr) EXPECT_NEAR(x, gr[0], kTolerance);
  for (double x : percent) EXPECT_NEAR(x, percent[0], kTolerance);
  // "Lavorato" at 38 %; the date line ends one blank short of the right edge.
  const Word* lavorato = Find(words, "Lavorato");
  ASSERT_NE(lavorato, nullptr);
  EXPECT_NEAR(lavorato->xMin, ColumnPt(38), kTolerance);
  const Word* time = Find(words, "08:05");
  ASSERT_NE(time, nullptr);
  const double blank = (time->xMax - time->xMin) / 5;  // fixed pitch
  EXPECT_NEAR(time->xMax + blank, UnitsPt(kX + kL), kTolerance);
  // "-> TOTALI FINALI <-" centred on the text width.
  const Word* open = Find(words, "TOTALI");
  ASSERT_NE(open, nullptr);
  const Word* arrow = &*(open - 1);
  const Word* close = &*(open + 2);
  EXPECT_NEAR((arrow->xMin + close->xMax) / 2, UnitsPt(kX + kL / 2), 1.0);
  // The cost section is printed only with a cost: here it is not.
  EXPECT_EQ(Find(words, "COSTI"), nullptr);
}

// No rule touches the line above it: between every rule and the ink over
// it there is white paper (the rule over "-> COSTI <-" sat on the "g" of
// the TOTALE line's "gr"; the sampling report's warning has one too).
TEST(LotReport, EveryRuleHasPaperBetweenItAndTheLineAbove) {
  TempDir dir;
  ReportInput in = LotInput(SampleLot());
  in.title = "CAMPIONATURA";
  in.notice = "ATTENZIONE: totali letti il 13/12/2026 alle 09:12:40, non aggiornati";
  in.costs = {"Costo al Kg. ", "L.     20", "€.      0.010", "Produzione oraria =   30 ql/h"};
  const std::string pdf = RenderLot(dir, in);
  Shell("pdftoppm -r 150 -gray -png -singlefile '" + pdf + "' '" + (dir / "page") + "'");
  const QImage page(QString::fromStdString(dir / "page.png"));
  ASSERT_FALSE(page.isNull());
  // The text width at 150 dots per inch.
  const int left = kX / 2, right = (kX + kL) / 2;
  auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
  auto isRule = [&](int y) {
    int n = 0;
    for (int x = left; x < right; ++x) n += dark(x, y);
    return n > (right - left) * 9 / 10;
  };
  auto inked = [&](int y) {
    for (int x = left; x < right; ++x)
      if (dark(x, y)) return true;
    return false;
  };
  int rules = 0;
  for (int y = 1; y < page.height(); ++y) {
    if (!isRule(y) || isRule(y - 1)) continue;
    ++rules;
    int gap = 0;
    while (y - 1 - gap > 0 && !inked(y - 1 - gap)) ++gap;
    // Half a millimetre at least: 3 dots at 150 per inch.
    EXPECT_GE(gap, 3) << "rule " << rules << " at row " << y;
  }
  EXPECT_EQ(rules, 8);
}

// A reprint from the archive, whose texts are padded with blanks to their
// fields, stands every text where the first print (with the texts as
// typed) put it: the delivery number, the grower and the note right-aligned
// on their words, not on the blanks after them.
TEST(LotReport, AReprintAlignsTheLotsTextsAsTheFirstPrint) {
  TempDir dir;
  ReportInput typed = LotInput(SampleLot());
  ReportInput stored = typed;
  stored.numero = "B0042 ";
  stored.nomeProd = "ROSSI MARIO         ";
  stored.codProd = "R12 ";
  stored.note = "PRIMA RACCOLTA                ";
  const auto first = Words(RenderLot(dir, typed, "first.pdf"));
  const auto again = Words(RenderLot(dir, stored, "again.pdf"));
  for (const char* word : {"B0042", "ROSSI", "MARIO", "R12", "PRIMA", "RACCOLTA"}) {
    const Word* a = Find(first, word);
    const Word* b = Find(again, word);
    ASSERT_NE(a, nullptr) << word;
    ASSERT_NE(b, nullptr) << word;
    EXPECT_NEAR(b->xMin, a->xMin, 0.01) << word;
  }
}

// The four ways a total is printed: the editor's text + " gr", or
// right-aligned in 8 + " kg" (kilograms, or a recalculation shown in "Kg"
// while the unit is grams); "StpGrammi" off drops the ranges and "Peso".
TEST(LotReport, TotalsFollowTheUnitRuleAndStpGrammi) {
  struct Case {
    const char* name;
    bool grams;
    bool recalculated;
    bool stpGrammi;
    std::vector<std::string> lines;  // from the headings to TOTALE
  };
  LotFigures partita;  // declared 10 kg spread: what the lot editor shows
  partita.unitLabel = "Kg";
  partita.classTotals.fill("       0");
  partita.classTotals[0] = "       7";
  partita.classTotals[1] = "       2";
  partita.classShares.fill("0.00");
  partita.classShares[0] = "60.00";
  partita.classShares[1] = "20.00";
  partita.worked = "       8";
  partita.workedShare = "80.00";
  partita.waste1 = "       0";
  partita.waste1Share = "0.00";
  partita.waste2 = "       2";
  partita.waste2Share = "20.00";
  partita.grand = "      10";
  const std::vector<Case> cases = {
      {"kilograms", false, false, true,
       {"Descr. Peso Uscite Totali Perc.", "1 EXTRA 100-120 1 2 3 4 3,0 kg 60,00 %",
        "2 PRIMA 120-140 5 6 7 8 1,0 kg 20,00 %", "3 SECOND 140-160 9 10 11 12 0,0 kg 0,00 %"}},
      {"recalculated", true, true, true,
       {"Descr. Peso Uscite Totali Perc.", "1 EXTRA 100-120 1 2 3 4 7 kg 60,00 %",
        "2 PRIMA 120-140 5 6 7 8 2 kg 20,00 %", "3 SECOND 140-160 9 10 11 12 0 kg 0,00 %"}},
      {"StpGrammi off", true, false, false,
       {"Descr. Uscite Totali Perc.", "1 EXTRA 1 2 3 4 3000 gr 60,00 %", "2 PRIMA 5 6 7 8 1000 gr 20,00 %",
        "3 SECOND 9 10 11 12 0 gr 0,00 %"}},
  };
  const std::map<std::string, std::vector<std::string>> totals = {
      {"kilograms",
       {"Lavorato : 4,0 kg 80,00 %", "Scarto Banchi : 0,0 kg 0,00 %", "Scarto Selezione: 1,0 kg 20,00 %",
        "TOTALE : 5,0 kg"}},
      {"recalculated",
       {"Lavorato : 8 kg 80,00 %", "Scarto Banchi : 0 kg 0,00 %", "Scarto Selezione: 2 kg 20,00 %",
        "TOTALE : 10 kg"}},
      {"StpGrammi off",
       {"Lavorato : 4000 gr 80,00 %", "Scarto Banchi : 0 gr 0,00 %", "Scarto Selezione: 1000 gr 20,00 %",
        "TOTALE : 5000 gr"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ReportInput in = LotInput(SampleLot(), c.grams);
    if (c.recalculated) in.figures = partita;
    in.stpGrammi = c.stpGrammi;
    const std::string path = RenderLot(dir, in);
    EXPECT_EQ(PdfPages(path), 1);
    const auto lines = Lines(PdfText(path));
    EXPECT_EQ(Slice(lines, "Descr.", 4), c.lines);
    EXPECT_EQ(Slice(lines, "Lavorato", 4), totals.at(c.name));
    if (!c.stpGrammi) {
      // No range anywhere, "Uscite" still at its column.
      for (const auto& w : Words(path)) EXPECT_EQ(w.text.find("-1"), std::string::npos) << w.text;
      const auto words = Words(path);
      const Word* uscite = Find(words, "Uscite");
      ASSERT_NE(uscite, nullptr);
      EXPECT_NEAR(uscite->xMin, ColumnPt(45), kTolerance);
    }
    if (!c.grams || c.recalculated) {
      // Right-aligned in 8 then " kg": every "kg" in one column.
      std::vector<double> kg;
      for (const auto& w : Words(path))
        if (w.text == "kg") kg.push_back(w.xMin);
      ASSERT_EQ(kg.size(), 16u);
      for (double x : kg) EXPECT_NEAR(x, kg[0], kTolerance);
    }
  }
}

// Bad input on the page: empty fields, a 25-letter grower name cut to 20,
// a note with accented letters, a control byte, no registration number.
TEST(LotReport, OddFieldsPrintAsDefined) {
  TempDir dir;
  rcBolla lot = SampleLot();
  lot.Numero.clear();
  lot.CodProd = "ABCDEFG";                       // first 4
  lot.NomeProd = "ABCDEFGHIJKLMNOPQRSTUVWXY";    // 25 letters: first 20
  lot.Note = "Però è già così\x01";              // UTF-8 in memory
  ReportInput in = LotInput(lot);
  in.registration = 0;
  in.program = ReportProgram{};  // the lot's program no longer stored
  const std::string path = RenderLot(dir, in);
  EXPECT_EQ(PdfPages(path), 1);
  const auto lines = Lines(PdfText(path));
  EXPECT_EQ(Slice(lines, "* DATI", 9),
            (std::vector<std::string>{"* DATI di LAVORAZIONE * Bolla Ritiro n. :", "Registrazione n. : ---",
                                      "Produttore", "Codice : ABCD", "Descrizione : ABCDEFGHIJKLMNOPQRST",
                                      "Note : Però è già così?", "-> RIPARTIZIONE CALIBRI <-", "PROGRAMMA N. : 1 -",
                                      "Descr. Peso Uscite Totali Perc."}));
  EXPECT_EQ(Slice(lines, "1 ", 1), std::vector<std::string>{"1 - 3000 gr 60,00 %"});
}

// The progress in panel 2: twenty stages, 5 % each, 3 wide.
TEST(LotReport, ProgressGoesThroughTwentyStages) {
  TempDir dir;
  std::vector<std::string> shown;
  cReportOutput::Job job;
  const ReportInput in = LotInput(SampleLot());
  job.draw = [&](QPainter& p) {
    report::DrawLotReport(p, in, [&](int stage) { shown.push_back(report::ProgressText(stage)); });
  };
  std::ofstream(dir / "p.pdf").close();
  QString error;
  ASSERT_TRUE(cReportOutput::WritePdf(QString::fromStdString(dir / "p.pdf"), job, error));
  ASSERT_EQ(shown.size(), 20u);
  EXPECT_EQ(shown.front(), "Stampa Bolla   5 %");
  EXPECT_EQ(shown[9], "Stampa Bolla  50 %");
  EXPECT_EQ(shown.back(), "Stampa Bolla 100 %");
}

// ------------------------------------------------------------ figures

// The plain figures of an archived lot, as the lot editor shows them.
TEST(LotFigures, PlainFiguresOfALot) {
  struct Case {
    const char* name;
    std::array<const char*, 3> classes;  // classes 1 to 3, the rest "0"
    const char* pesato;
    const char* nonPesato;
    bool grams;
    std::array<const char*, 3> totals, shares;
    const char *worked, *workedShare, *waste1, *waste1Share, *waste2, *waste2Share, *grand;
  };
  const Case cases[] = {
      {"grams", {"3000", "1000", "0"}, "0", "1000", true, {"    3000", "    1000", "       0"},
       {"60.00", "20.00", "0.00"}, "    4000", "80.00", "       0", "0.00", "    1000", "20.00", "    5000"},
      // Weighed waste counts within the classes: its share stays 0.00.
      {"weighed waste", {"3000", "1000", "0"}, "1000", "1000", true, {"    3000", "    1000", "       0"},
       {"60.00", "20.00", "0.00"}, "    4000", "80.00", "    1000", "0.00", "    1000", "20.00", "    5000"},
      {"kilograms", {"12345", "  50", "0"}, "0", "0", false, {"  12.3", "   0.1", "   0.0"},
       {"99.60", "0.40", "0.00"}, "  12.4", "100.00", "   0.0", "0.00", "   0.0", "0.00", "  12.4"},
      // Texts that are not numbers: a class counts 0, a waste total shows its text.
      {"not numbers", {"abc", "1000", "1.5"}, "x", "y", true, {"       0", "    1000", "       0"},
       {"0.00", "100.00", "0.00"}, "    1000", "100.00", "x", "0.00", "y", "0.00", "    1000"},
      {"empty lot", {"", "", ""}, "", "", true, {"       0", "       0", "       0"},
       {"0.00", "0.00", "0.00"}, "       0", "0.00", "", "0.00", "", "0.00", "       0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rcBolla lot;
    lot.TotC.fill("0");
    for (size_t k = 0; k < 3; ++k) lot.TotC[k] = c.classes[k];
    lot.Pesato = c.pesato;
    lot.NonPesato = c.nonPesato;
    const LotFigures f = report::PlainLotFigures(lot, c.grams);
    EXPECT_EQ(f.unitLabel, c.grams ? "gr" : "Kg");
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(f.classTotals[k], c.totals[k]) << k;
      EXPECT_EQ(f.classShares[k], c.shares[k]) << k;
    }
    EXPECT_EQ(f.worked, c.worked);
    EXPECT_EQ(f.workedShare, c.workedShare);
    EXPECT_EQ(f.waste1, c.waste1);
    EXPECT_EQ(f.waste1Share, c.waste1Share);
    EXPECT_EQ(f.waste2, c.waste2);
    EXPECT_EQ(f.waste2Share, c.waste2Share);
    EXPECT_EQ(f.grand, c.grand);
  }
}

// One total as the main window's exits frame, the lot editor and the report
// of a stored lot show it: the same digits in the same width, rounded alike
// (the editor with the decimal comma the operator reads), at the edges of
// the rounding and of the width.
TEST(LotFigures, OneTotalIsShownAlikeByTheExitsFrameTheEditorAndTheReport) {
  struct Case {
    std::int32_t first, second;  // grams of classes 1 and 2
    const char *grams, *kilograms, *share;  // class 1 as shown
  };
  const Case cases[] = {
      {0, 1, "       0", "   0.0", "0.00"},
      {49, 951, "      49", "   0.0", "4.90"},
      {50, 950, "      50", "   0.1", "5.00"},
      {150, 850, "     150", "   0.1", "15.00"},  // 0.15 lies below its decimal
      {250, 750, "     250", "   0.2", "25.00"},  // a tie goes to the even digit
      {1, 2, "       1", "   0.0", "33.33"},
      {2, 1, "       2", "   0.0", "66.67"},
      {1, 7, "       1", "   0.0", "12.50"},
      {1, 799, "       1", "   0.0", "0.12"},
      {3, 797, "       3", "   0.0", "0.38"},
      {99950, 50, "   99950", " 100.0", "99.95"},
      {999949, 1, "  999949", " 999.9", "100.00"},
      {99999999, 1, "99999999", "100000.0", "100.00"},
      {100000000, 0, "100000000", "100000.0", "100.00"},  // wider than 8: whole, never cut
      {123456789, 0, "123456789", "123456.8", "100.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " + " + std::to_string(c.second));
    rcBolla lot;
    lot.TotC.fill("0");
    lot.TotC[0] = std::to_string(c.first);
    lot.TotC[1] = std::to_string(c.second);
    lot.Pesato = lot.NonPesato = "0";
    rcRichiestaTotali answer;
    answer.exitTotals.fill("00000000");
    answer.exitTotals[0] = ZeroFill(c.first, 8);
    answer.exitTotals[1] = ZeroFill(c.second, 8);
    cTotals unit;
    unit.Take(answer);
    for (const bool grams : {true, false}) {
      const std::string total = grams ? c.grams : c.kilograms;
      const TotalsDisplay frame = TotalsDisplayOf(unit, grams, 0);
      const LotFigures report = report::PlainLotFigures(lot, grams);
      const LotTotalsView editor = ComputeLotTotals(lot, grams, false, false);
      EXPECT_EQ(frame.classTotals[0], total) << grams;
      EXPECT_EQ(report.classTotals[0], total) << grams;
      EXPECT_EQ(editor.TotC[0], DecimalComma(total)) << grams;
      EXPECT_EQ(frame.classShares[0], c.share) << grams;
      EXPECT_EQ(report.classShares[0], c.share) << grams;
      EXPECT_EQ(editor.TotP[0], DecimalComma(c.share)) << grams;
      EXPECT_EQ(report.grand, frame.grand) << grams;
      EXPECT_EQ(editor.Totale, DecimalComma(frame.grand)) << grams;
      EXPECT_EQ(report.worked, frame.worked) << grams;
      EXPECT_EQ(editor.Lavorato, DecimalComma(frame.worked)) << grams;
    }
  }
}

// A stored total with blanks or a tab around its digits is the same number
// for the report, its recalculation options and the lot editor.
TEST(LotFigures, TheReportReadsATotalAsTheEditorDoes) {
  for (const std::string text : {"123 ", "\t123", " 123\t"}) {
    SCOPED_TRACE("'" + text + "'");
    rcBolla lot;
    lot.TotC.fill("0");
    lot.TotC[0] = text;
    lot.Pesato = text;
    lot.NonPesato = "0";
    lot.TotalePart = text;
    const LotFigures report = report::PlainLotFigures(lot, true);
    const LotTotalsView editor = ComputeLotTotals(lot, true, false, false);
    EXPECT_EQ(editor.TotC[0], "     123");
    EXPECT_EQ(report.classTotals[0], "     123");
    EXPECT_EQ(editor.Pesato, "     123");
    EXPECT_EQ(report.waste1, "     123");
    EXPECT_TRUE(PartitaInEffect(lot, true));
    EXPECT_TRUE(cReportCommands::PartitaApplies(lot));
    EXPECT_TRUE(cReportCommands::ScartoApplies(lot));
  }
}

TEST(LotFigures, DateAndTimeOfARecord) {
  EXPECT_EQ(report::LotDateText("13-12-26"), "13/12/2026");
  EXPECT_EQ(report::LotDateText("01-02-03"), "01/02/2003");
  EXPECT_EQ(report::LotDateText(""), "");
  EXPECT_EQ(report::LotDateText("1x-12-26"), "1x/12/26");
  // A lot keeps hours and minutes: no seconds are made up (":00").
  EXPECT_EQ(report::LotTimeText(" 8:05"), "08:05");
  EXPECT_EQ(report::LotTimeText("17:45"), "17:45");
}

// ------------------------------------------------------------ the program page

// A program with "Numero" packing in class 1, an empty packing field and
// empty classes: the two heading lines and the twelve class lines.
TEST(ProgramReport, EveryLineWithThePackingRule) {
  TempDir dir;
  rcProgramma p = SampleProgram();
  p.Modo[0] = "Numero";
  p.Modo[1] = "Peso";
  p.Pconf[0] = "  5000";
  p.Nconf[0] = "    12";
  p.Pconf[1] = "  2500";  // count left empty: nothing in its column
  ProgramReportInput in;
  in.number = 3;
  in.program = report::ReportProgramOf(p, 0);
  in.date = "13/12/2026";
  in.time = "04:30:15";
  cReportOutput::Job job;
  job.draw = [&](QPainter& painter) { report::DrawProgramReport(painter, in); };
  const std::string path = dir / "prog.pdf";
  std::ofstream(path).close();
  QString error;
  ASSERT_TRUE(cReportOutput::WritePdf(QString::fromStdString(path), job, error));
  EXPECT_EQ(PdfPages(path), 1);
  const std::string expected = R"(KWO elettronica snc
Via dell'Industria 12
47521 Cesena (FC)
Fax 0547 000000
13/12/2026 04:30:15
PROGRAMMA N. : 3 - MELE GOLDEN
Cal Descr. Pesi Uscite Confezione
N. 1 2 3 4 Peso Numero F
1 EXTRA 100-120 1 2 3 4 5000 12 N
2 PRIMA 120-140 5 6 7 8 2500 P
3 SECOND 140-160 9 10 11 12 A
4 TERZA 160-180 13 14 15 16 A
5 QUARTA 180-200 17 18 19 20 A
6 QUINTA 200-250 21 22 23 24 A
7 250- A
8 - A
9 - A
10 - A
11 - A
12 - A
)";
  EXPECT_EQ(Lines(PdfText(path)), Split(expected));
  const auto words = Words(path);
  const Word* first = Find(words, "KWO");
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->yMin, UnitsPt(260), 0.5);
  const Word* n = Find(words, "N");
  ASSERT_NE(n, nullptr);
  EXPECT_NEAR(n->xMin, ColumnPt(90), kTolerance);
  const Word* twelve = Find(words, "12", static_cast<size_t>(Find(words, "5000") - words.data()));
  ASSERT_NE(twelve, nullptr);
  // The count right-aligned in its 6 characters from 77 %.
  EXPECT_NEAR(twelve->xMax, ColumnPt(77) + 6 * (twelve->xMax - twelve->xMin) / 2, kTolerance);
}

// ------------------------------------------------------------ the commands

namespace {

// A working folder with programs and lots, the report commands over it,
// the PDFs going to dir/pdf and their copies to dir/reports.
struct Commands {
  TempDir dir;
  cConfiguration config{dir / "pv6.ini", dir / "q52.cfg"};
  cProgramStore programs{dir.path};
  cLotArchive lots{dir.path};
  ScriptedDialogs dialogs;
  ScriptedModal modal;
  TListaProgrammi picker;
  cReportOutput output{dialogs, modal, QString::fromStdString(dir / "pdf"), QString::fromStdString(dir / "reports")};
  RunState run;
  rcBolla lotData;
  int totalsRead = 0;
  std::vector<std::string> progress;
  std::unique_ptr<cReportCommands> commands;

  Commands() {
    std::filesystem::create_directory(dir / "pdf");
    programs.current = SampleProgram();
    std::string error;
    EXPECT_TRUE(programs.WriteProgram(1, error)) << error;
    cReportCommands::Sources s;
    s.state = [this] { return run; };
    s.readTotals = [this](std::function<void()> then) {
      ++totalsRead;
      run.Totals.ReadAt = commands->Now().toSecsSinceEpoch();  // the unit answered
      then();
    };
    s.heading = [] { return CompanyHeading{}; };
    s.lotData = [this] { return lotData; };
    s.progress = [this](const std::string& text) { progress.push_back(text); };
    commands = std::make_unique<cReportCommands>(config, programs, dialogs, modal,
                                                 [this]() -> TListaProgrammi& { return picker; }, output, s, lots);
    commands->Now = [] { return QDateTime(QDate(2026, 12, 13), QTime(9, 30, 5)); };
    output.Now = commands->Now;
  }
  void Archive(int n, const rcBolla& lot) {
    cLotArchive archive(dir.path);
    std::string error;
    ASSERT_TRUE(archive.LoadLotList(error)) << error;
    ASSERT_TRUE(archive.WriteLot(n, lot, error)) << error;
  }
  std::vector<std::string> PdfFiles(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir / folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace

// "&Stampa" of "&Bolle": the picker with its texts and both boxes ticked,
// then everything put back; the report of the chosen lot with its number,
// no cost section even after an end of lot set the costs.
TEST(ReportCommands, ArchivedLotIsPrintedFromThePickerWithoutCosts) {
  Commands c;
  c.Archive(1, SampleLot());
  rcBolla second = SampleLot();
  second.Numero = "B0043";
  second.Note = "Però è già così";
  c.Archive(2, second);
  c.picker.SetCaption("Lista Programmi");
  c.picker.SetPrompt("Selezionare il programma");
  c.run.Totals.LirePerKg = 20;
  c.commands->PrintEndOfLot(SampleLot(), 1, "LAVORAZIONE");  // sets the cost texts
  ASSERT_FALSE(c.commands->Costs().caption.empty());
  c.modal.Push([](QDialog* d) {
    auto* list = static_cast<TListaProgrammi*>(d);
    EXPECT_EQ(list->Caption(), " Stampa Bolla ");
    EXPECT_EQ(list->Prompt(), "selezionare la bolla");
    EXPECT_EQ(list->CountLabel(), "Numero Bolle");
    EXPECT_FALSE(list->Part->isHidden());
    EXPECT_FALSE(list->Scart->isHidden());
    EXPECT_TRUE(list->Part->isChecked());
    EXPECT_TRUE(list->Scart->isChecked());
    EXPECT_EQ(list->ListaBox->count(), 2);
    list->ListaBoxClick(1);
    return list->result();
  });
  c.commands->Stampa2Click();
  EXPECT_EQ(c.modal.Shown(), 1);
  EXPECT_EQ(c.picker.Caption(), "Lista Programmi");
  EXPECT_EQ(c.picker.Prompt(), "Selezionare il programma");
  EXPECT_TRUE(c.picker.Part->isHidden());
  EXPECT_TRUE(c.picker.Scart->isHidden());
  EXPECT_EQ(c.commands->Costs(), CostTexts{});
  const QString pdf = c.commands->LastOutcome().pdf;
  ASSERT_FALSE(pdf.isEmpty());
  EXPECT_EQ(QFileInfo(pdf).fileName(), "bolla-2-20261213-093005.pdf");
  const auto lines = Lines(PdfText(pdf.toStdString()));
  EXPECT_EQ(Slice(lines, "* DATI", 6),
            (std::vector<std::string>{"* DATI di LAVORAZIONE * Bolla Ritiro n. : B0043", "Registrazione n. : 2",
                                      "Produttore", "Codice : R12", "Descrizione : ROSSI MARIO",
                                      "Note : Però è già così"}));
  EXPECT_EQ(Slice(lines, "PROGRAMMA", 1), std::vector<std::string>{"PROGRAMMA N. : 1 - MELE GOLDEN"});
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("COSTI") != l.npos; }), 0);
  EXPECT_EQ(Slice(lines, "Produzione", 1), std::vector<std::string>{});
  EXPECT_TRUE(c.dialogs.Entries().empty());
  // The copy kept beside the folder's file.
  EXPECT_EQ(c.PdfFiles("reports"),
            (std::vector<std::string>{"bolla-1-20261213-093005.pdf", "bolla-2-20261213-093005.pdf"}));
}

// The options of the picker go to the recalculation with the lot editor's
// rule (an option whose value is 0 is unticked); what it gives is printed.
TEST(ReportCommands, RecalculatedFiguresComeThroughTheirSeam) {
  struct Case {
    const char* name;
    bool part, scart;
    const char* pesato;
    bool called, partita, scarto;
  };
  const Case cases[] = {
      {"both ticked, no weighed waste", true, true, "       0", true, true, false},
      {"both ticked, weighed waste", true, true, "     500", true, true, true},
      {"Partita unticked by the operator", false, true, "       0", false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Commands c;
    rcBolla lot = SampleLot();
    lot.Pesato = k.pesato;
    c.Archive(1, lot);
    int calls = 0;
    bool partita = false, scarto = false;
    c.commands->SetRecalculation([&](const rcBolla&, bool p, bool s, bool) -> std::optional<LotFigures> {
      ++calls;
      partita = p;
      scarto = s;
      LotFigures f = report::PlainLotFigures(SampleLot(), true);
      f.unitLabel = "Kg";
      f.classTotals[0] = "       7";
      return f;
    });
    c.modal.Push([&](QDialog* d) {
      auto* list = static_cast<TListaProgrammi*>(d);
      list->Part->setChecked(k.part);
      list->Scart->setChecked(k.scart);
      list->ListaBoxClick(0);
      return list->result();
    });
    c.commands->Stampa2Click();
    EXPECT_EQ(calls, k.called ? 1 : 0);
    EXPECT_EQ(partita, k.partita);
    EXPECT_EQ(scarto, k.scarto);
    const auto lines = Lines(PdfText(c.commands->LastOutcome().pdf.toStdString()));
    EXPECT_EQ(Slice(lines, "1 EXTRA", 1)[0],
              k.called ? "1 EXTRA 100-120 1 2 3 4 7 kg 60,00 %" : "1 EXTRA 100-120 1 2 3 4 3000 gr 60,00 %");
  }
}

// A lot whose program is no longer stored: the program is chosen again, or
// the lot printed without one when the picker is cancelled; with no
// program stored at all the operator is told.
TEST(ReportCommands, LotWhoseProgramIsGone) {
  struct Case {
    const char* name;
    bool storeNone;
    bool choose;
    const char* programLine;
  };
  const Case cases[] = {{"chosen again", false, true, "PROGRAMMA N. : 01 - MELE GOLDEN"},
                        {"picker cancelled", false, false, "PROGRAMMA N. : 5 -"},
                        {"no program stored", true, false, "PROGRAMMA N. : 5 -"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Commands c;
    if (k.storeNone) {
      std::string error;
      ASSERT_TRUE(c.programs.DeleteProgram(1, error)) << error;
    }
    rcBolla lot = SampleLot();
    lot.NProgramma = " 5";
    c.Archive(1, lot);
    c.modal.Push([](QDialog* d) {
      static_cast<TListaProgrammi*>(d)->ListaBoxClick(0);
      return d->result();
    });
    c.modal.Push([&](QDialog* d) {
      auto* list = static_cast<TListaProgrammi*>(d);
      EXPECT_EQ(list->Caption(), " Caricamento Programma ");
      EXPECT_EQ(list->Prompt(), cReportCommands::kMissingProgram);
      if (!k.choose) return int(QDialog::Rejected);
      list->ListaBoxClick(0);
      return list->result();
    });
    c.commands->Stampa2Click();
    EXPECT_EQ(c.modal.Shown(), k.storeNone ? 1 : 2);
    EXPECT_EQ(c.dialogs.Texts(ScriptedDialogs::Kind::Information),
              k.storeNone ? std::vector<std::string>{cReportCommands::kNoProgramsStored} : std::vector<std::string>{});
    const auto lines = Lines(PdfText(c.commands->LastOutcome().pdf.toStdString()));
    EXPECT_EQ(Slice(lines, "PROGRAMMA", 1), std::vector<std::string>{k.programLine});
    EXPECT_EQ(Slice(lines, "1 ", 1)[0],
              k.choose ? "1 EXTRA 100-120 1 2 3 4 3000 gr 60,00 %" : "1 - 3000 gr 60,00 %");
  }
}

// "&Stampa" of "&Lavorazione": the totals read now, the lot data of "Dati
// Bolla", "CAMPIONATURA" with no registration number and its costs; the
// cost texts but production emptied afterwards; nothing archived.
TEST(ReportCommands, SamplingReportOfTheLotInWork) {
  Commands c;
  c.Archive(1, SampleLot());
  const std::string archiveBefore = c.dir.Read("bolle.dat");
  c.run.CurrentProgram = 1;
  c.run.Totals.classTotals[0] = 3000;
  c.run.Totals.classTotals[1] = 1000;
  c.run.Totals.worked = 4000;
  c.run.Totals.grand = 4000;
  c.run.Totals.LirePerKg = 20;
  c.run.Totals.EuroPerKg = 20 / 1936.27;
  c.run.Totals.StartTotal = 0;
  c.run.Totals.CurrentTotal = 1500000;
  c.run.Totals.StartMinutes = 0;
  c.run.Totals.NowMinutes = 30;
  c.lotData.Numero = "B0099";
  c.lotData.CodProd = "V07";
  c.lotData.NomeProd = "VERDI ANNA";
  c.lotData.Note = "CAMPIONE";
  c.commands->Stampa3Click();
  EXPECT_EQ(c.totalsRead, 1);
  const QString pdf = c.commands->LastOutcome().pdf;
  EXPECT_EQ(QFileInfo(pdf).fileName(), "campionatura-2-20261213-093005.pdf");
  EXPECT_EQ(PdfPages(pdf.toStdString()), 1);
  const std::string expected = R"(KWO elettronica snc
Via dell'Industria 12
47521 Cesena (FC)
Fax 0547 000000
13/12/2026 09:30:05
-> CAMPIONATURA <-
* DATI di LAVORAZIONE * Bolla Ritiro n. : B0099
Registrazione n. : ---
Produttore
Codice : V07
Descrizione : VERDI ANNA
Note : CAMPIONE
-> RIPARTIZIONE CALIBRI <-
PROGRAMMA N. : 1 - MELE GOLDEN
Descr. Peso Uscite Totali Perc.
1 EXTRA 100-120 1 2 3 4 3000 gr 75,00 %
2 PRIMA 120-140 5 6 7 8 1000 gr 25,00 %
3 SECOND 140-160 9 10 11 12 0 gr 0,00 %
4 TERZA 160-180 13 14 15 16 0 gr 0,00 %
5 QUARTA 180-200 17 18 19 20 0 gr 0,00 %
6 QUINTA 200-250 21 22 23 24 0 gr 0,00 %
7 250- 0 gr 0,00 %
8 - 0 gr 0,00 %
9 - 0 gr 0,00 %
10 - 0 gr 0,00 %
11 - 0 gr 0,00 %
12 - 0 gr 0,00 %
EXTRA 75,0 % 3
PRIMA 25,0 % 1
SECOND 0,0 %
TERZA 0,0 %
QUARTA 0,0 %
QUINTA 0,0 %
0,0 2,5 5,0
Kg
-> TOTALI FINALI <-
Lavorato : 4000 gr 100,00 %
Scarto Banchi : 0 gr 0,00 %
Scarto Selezione: 0 gr 0,00 %
TOTALE : 4000 gr
-> COSTI <-
Produzione oraria = 30 ql/h
Costo al Kg. L. 20
€. 0,010
)";
  EXPECT_EQ(Lines(PdfText(pdf.toStdString())), Split(expected));
  EXPECT_EQ(c.commands->Costs(), (CostTexts{"", "", "", "Produzione oraria =   30 ql/h"}));
  EXPECT_EQ(c.dir.Read("bolle.dat"), archiveBefore);
  // The progress runs to 100 % and is taken away when the page is done:
  // "Stampa Bolla 100 %" used to stay in the status bar for the session.
  ASSERT_GE(c.progress.size(), 2u);
  EXPECT_EQ(c.progress[c.progress.size() - 2], "Stampa Bolla 100 %");
  EXPECT_EQ(c.progress.back(), "");
  // Twice in a row, in the same second: a file of its own.
  c.commands->Stampa3Click();
  EXPECT_EQ(QFileInfo(c.commands->LastOutcome().pdf).fileName(), "campionatura-2-20261213-093005-2.pdf");
  EXPECT_EQ(c.dir.Read("bolle.dat"), archiveBefore);
}

// The sampling report carries the time the totals were read, not the time
// it is printed: a reading that failed (the unit off) prints the figures
// last read, with the time of that reading and a warning under the title;
// totals never read say so.
TEST(ReportCommands, SamplingReportTellsWhenItsTotalsWereRead) {
  const QDateTime asked(QDate(2026, 12, 13), QTime(9, 30, 5));
  struct Case {
    const char* name;
    QDateTime readAt;  // after the reading; invalid: never read
    const char* dateLine;
    const char* warning;  // empty: none
  };
  const Case cases[] = {
      {"read now", asked.addSecs(1), "13/12/2026 09:30:06", ""},
      {"unit off: the last reading", QDateTime(QDate(2026, 12, 13), QTime(9, 12, 40)), "13/12/2026 09:12:40",
       "ATTENZIONE: totali letti il 13/12/2026 alle 09:12:40, non aggiornati"},
      {"unit off since the start", QDateTime(), "13/12/2026 09:30:05",
       "ATTENZIONE: totali non letti dalla centralina"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Commands c;
    c.run.CurrentProgram = 1;
    c.run.Totals.classTotals[0] = 3000;
    c.run.Totals.worked = c.run.Totals.grand = 3000;
    c.commands->Now = [asked] { return asked; };
    const std::int64_t readAt = k.readAt.isValid() ? k.readAt.toSecsSinceEpoch() : 0;
    c.commands.reset(new cReportCommands(c.config, c.programs, c.dialogs, c.modal,
                                         [&c]() -> TListaProgrammi& { return c.picker; }, c.output,
                                         [&] {
                                           cReportCommands::Sources s;
                                           s.state = [&c] { return c.run; };
                                           s.readTotals = [&c, readAt](std::function<void()> then) {
                                             c.run.Totals.ReadAt = readAt;
                                             then();
                                           };
                                           return s;
                                         }(),
                                         c.lots));
    c.commands->Now = [asked] { return asked; };
    c.commands->Stampa3Click();
    const auto lines = Lines(PdfText(c.commands->LastOutcome().pdf.toStdString()));
    std::vector<std::string> head{k.dateLine, "-> CAMPIONATURA <-"};
    if (*k.warning) head.push_back(k.warning);
    head.push_back("* DATI di LAVORAZIONE * Bolla Ritiro n. :");
    EXPECT_EQ(Slice(lines, "13/12/2026", head.size()), head);
    EXPECT_EQ(Slice(lines, "1 EXTRA", 1),
              std::vector<std::string>{"1 EXTRA 100-120 1 2 3 4 3000 gr 100,00 %"});
  }
}

// "&Stampa" of "&Programmi": the picker under its caption, put back; the
// report of the chosen program.
TEST(ReportCommands, ProgramReportFromThePicker) {
  Commands c;
  c.picker.SetCaption("Lista Programmi");
  c.modal.Push([](QDialog* d) {
    auto* list = static_cast<TListaProgrammi*>(d);
    EXPECT_EQ(list->Caption(), " Stampa Programma ");
    list->ListaBoxClick(0);
    return list->result();
  });
  c.commands->Stampa1Click();
  EXPECT_EQ(c.picker.Caption(), "Lista Programmi");
  const QString pdf = c.commands->LastOutcome().pdf;
  EXPECT_EQ(QFileInfo(pdf).fileName(), "programma-1-20261213-093005.pdf");
  const auto lines = Lines(PdfText(pdf.toStdString()));
  EXPECT_EQ(Slice(lines, "13/12", 2),
            (std::vector<std::string>{"13/12/2026 09:30:05", "PROGRAMMA N. : 1 - MELE GOLDEN"}));
  EXPECT_TRUE(Shell("pdfinfo '" + pdf.toStdString() + "'").find("Stampa Prog. da PV6") != std::string::npos);
  // Cancel: nothing printed.
  c.commands->Stampa1Click();
  EXPECT_EQ(c.PdfFiles("pdf").size(), 1u);
}

// ------------------------------------------------------------ the output

namespace {
cReportOutput::Job LotJob() {
  cReportOutput::Job job;
  job.kind = "bolla";
  job.number = 4;
  job.docName = cReportCommands::kLotJob;
  job.draw = [](QPainter& p) { report::DrawLotReport(p, LotInput(SampleLot())); };
  return job;
}
}  // namespace

// Folders that are missing or cannot be written: a clear message, no file
// counted as printed.
TEST(ReportOutput, BadFoldersAreToldPlainly) {
  struct Case {
    const char* name;
    std::string pdfDir;
    const char* message;
  };
  TempDir dir;
  dir.Write("afile", "x");
  const Case cases[] = {
      {"missing", dir / "nowhere", "La cartella dei rapporti non esiste: "},
      {"a file", dir / "afile", "Non è una cartella: "},
      {"not writable", "/proc/self", "Impossibile scrivere nella cartella dei rapporti /proc/self"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptedDialogs dialogs;
    ScriptedModal modal;
    cReportOutput output(dialogs, modal, QString::fromStdString(k.pdfDir), QString::fromStdString(dir / "reports"));
    const auto out = output.Print(LotJob());
    EXPECT_FALSE(out.printed);
    EXPECT_TRUE(out.pdf.isEmpty());
    const auto errors = dialogs.Texts(ScriptedDialogs::Kind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(k.message, 0), 0u) << errors[0];
    EXPECT_EQ(modal.Shown(), 0);
  }
}

// A report on a full disk: the file and the system's reason, never
// "Unknown error"; the device the path led to is left alone.
TEST(ReportOutput, AFullDiskNamesTheFileAndTheReason) {
  TempDir dir;
  const std::string full = dir / "full.pdf";
  std::filesystem::create_symlink("/dev/full", full);
  QString error;
  EXPECT_FALSE(cReportOutput::WritePdf(QString::fromStdString(full), LotJob(), error));
  EXPECT_EQ(error.toStdString(), "Impossibile scrivere il rapporto " + full + ": " + std::strerror(ENOSPC));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

// With a PDF folder the page is drawn once: the folder's file and the copy
// in the reports folder are the same bytes.
TEST(ReportOutput, DrawnOnceForTheFolderAndTheCopy) {
  TempDir dir;
  std::filesystem::create_directory(dir / "pdf");
  ScriptedDialogs dialogs;
  ScriptedModal modal;
  cReportOutput output(dialogs, modal, QString::fromStdString(dir / "pdf"), QString::fromStdString(dir / "reports"));
  int drawn = 0;
  cReportOutput::Job job = LotJob();
  const auto draw = job.draw;
  job.draw = [&](QPainter& p) {
    ++drawn;
    draw(p);
  };
  const auto out = output.Print(job);
  EXPECT_TRUE(out.printed);
  EXPECT_EQ(drawn, 1);
  ASSERT_FALSE(out.pdf.isEmpty());
  ASSERT_FALSE(out.copy.isEmpty());
  EXPECT_NE(QFileInfo(out.pdf).absolutePath(), QFileInfo(out.copy).absolutePath());
  QFile a(out.pdf), b(out.copy);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  const QByteArray bytes = a.readAll();
  EXPECT_EQ(bytes, b.readAll());
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_EQ(PdfPages(out.copy.toStdString()), 1);
  EXPECT_TRUE(dialogs.Entries().empty());
}

// No printer: the copy is kept and the operator told where; a cancelled
// dialog prints nothing and keeps nothing; an accepted one prints to the
// printer chosen (here a file) with its job title, and keeps the copy.
TEST(ReportOutput, PrinterPaths) {
  TempDir dir;
  const QString copies = QString::fromStdString(dir / "reports");
  {
    ScriptedDialogs dialogs;
    ScriptedModal modal;
    cReportOutput output(dialogs, modal, QString(), copies);
    output.PrinterInstalled = [] { return false; };
    const auto out = output.Print(LotJob());
    EXPECT_FALSE(out.printed);
    ASSERT_FALSE(out.copy.isEmpty());
    EXPECT_EQ(PdfPages(out.copy.toStdString()), 1);
    EXPECT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Information),
              std::vector<std::string>{cReportOutput::kNoPrinter + out.copy.toStdString()});
    EXPECT_EQ(modal.Shown(), 0);
    QFile::remove(out.copy);
  }
  {
    ScriptedDialogs dialogs;
    ScriptedModal modal;
    cReportOutput output(dialogs, modal, QString(), copies);
    output.PrinterInstalled = [] { return true; };
    modal.Push([](QDialog*) { return int(QDialog::Rejected); });
    const auto out = output.Print(LotJob());
    EXPECT_EQ(modal.Shown(), 1);
    EXPECT_FALSE(out.printed);
    EXPECT_TRUE(out.copy.isEmpty());
    EXPECT_TRUE(QDir(copies).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(dialogs.Entries().empty());
  }
  {
    ScriptedDialogs dialogs;
    ScriptedModal modal;
    cReportOutput output(dialogs, modal, QString(), copies);
    output.PrinterInstalled = [] { return true; };
    const std::string printed = dir / "printer.pdf";
    modal.Push([&](QDialog* d) {
      auto* dialog = qobject_cast<QPrintDialog*>(d);
      EXPECT_NE(dialog, nullptr);
      if (!dialog) return int(QDialog::Rejected);
      dialog->printer()->setOutputFileName(QString::fromStdString(printed));
      return int(QDialog::Accepted);
    });
    const auto out = output.Print(LotJob());
    EXPECT_TRUE(out.printed);
    EXPECT_EQ(PdfPages(printed), 1);
    EXPECT_NE(Shell("pdfinfo '" + printed + "'").find("stampa da Pv6"), std::string::npos);
    EXPECT_NE(PdfText(printed).find("RIPARTIZIONE CALIBRI"), std::string::npos);
    EXPECT_FALSE(out.copy.isEmpty());
    EXPECT_TRUE(dialogs.Entries().empty());
  }
}

// The lists of the print dialog (printers, paper sizes, ...) drop down in
// rows a finger can hit.
TEST(ReportOutput, PrintDialogListsDropDownInFingerHighRows) {
  TempDir dir;
  ScriptedDialogs dialogs;
  ScriptedModal modal;
  cReportOutput output(dialogs, modal, QString(), QString::fromStdString(dir / "reports"));
  output.PrinterInstalled = [] { return true; };
  int lists = 0;
  modal.Push([&lists](QDialog* d) {
    d->show();
    QApplication::processEvents();
    for (QComboBox* box : d->findChildren<QComboBox*>()) {
      if (box->count() == 0 || !box->isVisible()) continue;
      ++lists;
      SCOPED_TRACE(box->objectName().toStdString());
      box->showPopup();
      QApplication::processEvents();
      QAbstractItemView* view = box->view();
      EXPECT_TRUE(view->isVisible());
      for (int row = 0; row < box->count(); ++row) {
        const QModelIndex index = box->model()->index(row, 0);
        EXPECT_GE(view->visualRect(index).height(), 48) << box->itemText(row).toStdString();
      }
      box->hidePopup();
    }
    d->hide();
    return int(QDialog::Rejected);
  });
  output.Print(LotJob());
  EXPECT_EQ(modal.Shown(), 1);
  EXPECT_GT(lists, 0);
}

// ------------------------------------------------------------ CSV export

namespace {
// One CSV line into its cells (quotes as the export writes them).
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (quoted) {
      if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') cells.back() += '"', ++i;
      else if (ch == '"') quoted = false;
      else cells.back() += ch;
    } else if (ch == '"') {
      quoted = true;
    } else if (ch == ';') {
      cells.emplace_back();
    } else {
      cells.back() += ch;
    }
  }
  return cells;
}
}  // namespace

// The archive as the spreadsheet gets it: BOM, header, one row per lot
// with its values, kilograms with a comma; odd values have defined cells.
TEST(LotCsv, OneRowPerLotWithTheArchivesValues) {
  Commands c;
  c.Archive(1, SampleLot());
  rcBolla odd = SampleLot();
  odd.NProgramma = " 3";
  odd.Numero = "";
  odd.NomeProd = "CAFFÈ \"BUONO\";SRL";  // quote and separator
  odd.Note = "Però è già così";
  odd.TotalePart = "12.5";
  odd.TotC[0] = "12.5";    // kilograms: stored as 12500 grams
  odd.TotC[1] = "abc";     // not a number: stored as it is, an empty cell
  odd.TotC[2] = "999";     // below a kilogram
  odd.TotC[3] = "-0";
  odd.Pesato = "     -50";
  odd.NonPesato = "00012500";  // leading zeros
  c.Archive(2, odd);
  // A program and a date as typed by hand, and a date that is no date.
  rcBolla typed = SampleLot();
  typed.NProgramma = "12";
  typed.DataBolla = "1-02-27";
  rcBolla damaged = SampleLot();
  damaged.NProgramma = "A";
  damaged.DataBolla = "ieri";
  c.Archive(3, typed);
  c.Archive(4, damaged);
  c.commands->EsportaCSV1Click();
  const auto infos = c.dialogs.Texts(ScriptedDialogs::Kind::Information);
  ASSERT_EQ(infos.size(), 1u);
  const std::string path = c.dir / "pdf/bolle-20261213-093005.csv";
  EXPECT_EQ(infos[0], cReportCommands::kExported + path + " (4 bolle)");
  const std::string csv = c.dir.Read("pdf/bolle-20261213-093005.csv");
  ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  std::vector<std::string> lines;
  for (size_t at = 3, end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(csv.substr(at, end - at));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], lotcsv::Header());
  EXPECT_EQ(Cells(lines[0]).size(), 23u);
  EXPECT_EQ(Cells(lines[1]),
            (std::vector<std::string>{"1", "13/12/2026", "8:05", "01", "B0042", "R12", "ROSSI MARIO", "PRIMA RACCOLTA", "10",
                                      "3,000", "1,000", "0,000", "0,000", "0,000", "0,000", "0,000", "0,000", "0,000",
                                      "0,000", "0,000", "0,000", "0,000", "1,000"}));
  EXPECT_EQ(Cells(lines[2]),
            (std::vector<std::string>{"2", "13/12/2026", "8:05", "03", "", "R12", "CAFFÈ \"BUONO\";SRL", "Però è già così",
                                      "12,5", "12,500", "", "0,999", "0,000", "0,000", "0,000", "0,000", "0,000", "0,000",
                                      "0,000", "0,000", "0,000", "-0,050", "12,500"}));
  // Date, time and program of each row.
  const auto when = [&](size_t row) {
    const auto cells = Cells(lines[row]);
    return std::vector<std::string>{cells[1], cells[2], cells[3]};
  };
  EXPECT_EQ(when(3), (std::vector<std::string>{"01/02/2027", "8:05", "12"}));
  EXPECT_EQ(when(4), (std::vector<std::string>{"ieri", "8:05", "A"}));
}

// Every field of the record, each filling its whole width with a value of
// its own, lands in its own cell: the export reads each field where the
// archive writes it.
TEST(LotCsv, EveryFieldOfARecordGoesToItsOwnCell) {
  rcBolla lot;
  lot.NProgramma = "42";
  lot.DataBolla = "05-11-26";
  lot.TimeBolla = "07:45";
  lot.TotalePart = "123456.5";
  lot.Numero = "N12345";
  lot.CodProd = "C987";
  lot.NomeProd = "AZIENDA AGRICOLA ROS";
  lot.Note = "CONSEGNA DEL MATTINO, CASSE 40";
  for (size_t k = 0; k < 12; ++k) lot.TotC[k] = std::to_string(10000000 + 1111 * (k + 1));
  lot.Pesato = "98765432";
  lot.NonPesato = "87654321";
  const std::string record = cLotArchive::BuildRecord(lot);
  ASSERT_EQ(record.size(), kLotRecordSize);
  ASSERT_EQ(cLotArchive::ParseRecord(record), lot);
  int rows = 0;
  const std::string csv = lotcsv::FromArchive(record + record, &rows);
  EXPECT_EQ(rows, 2);
  const size_t from = csv.find("\r\n") + 2;
  const auto cells = Cells(csv.substr(from, csv.find("\r\n", from) - from));
  EXPECT_EQ(cells, (std::vector<std::string>{"1", "05/11/2026", "07:45", "42", "N12345", "C987", "AZIENDA AGRICOLA ROS",
                                             "CONSEGNA DEL MATTINO, CASSE 40", "123456,5", "10001,111", "10002,222",
                                             "10003,333", "10004,444", "10005,555", "10006,666", "10007,777",
                                             "10008,888", "10009,999", "10011,110", "10012,221", "10013,332",
                                             "98765,432", "87654,321"}));
}

// A CSV file that cannot be written, from its first byte on: the file and
// the system's reason are named; the device the path led to is left alone.
TEST(LotCsv, AWriteThatFailsNamesTheFileAndTheReason) {
  TempDir dir;
  const std::string full = dir / "full.csv";
  std::filesystem::create_symlink("/dev/full", full);
  struct Case {
    const char* name;
    int lots;
  };
  for (const Case& k : {Case{"empty archive: the header", 0}, Case{"one lot", 1}, Case{"many lots", 5000}}) {
    SCOPED_TRACE(k.name);
    std::string archive;
    for (int n = 0; n < k.lots; ++n) archive += cLotArchive::BuildRecord(SampleLot());
    dir.Write("bolle.dat", archive);
    int rows = -1;
    std::string error;
    EXPECT_FALSE(lotcsv::Export(dir / "bolle.dat", full, rows, error));
    EXPECT_EQ(error, full + ": " + std::strerror(ENOSPC));
    EXPECT_EQ(rows, 0);
  }
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

// "&Esporta CSV" into a folder that cannot be written: the folder and the
// reason are told, nothing is counted as exported.
TEST(LotCsv, AFolderThatCannotBeWrittenIsToldWithTheReason) {
  TempDir dir;
  ScriptedDialogs dialogs;
  ScriptedModal modal;
  cReportOutput output(dialogs, modal, QStringLiteral("/proc/self"), QString::fromStdString(dir / "reports"));
  cConfiguration config(dir / "pv6.ini", dir / "q52.cfg");
  cProgramStore programs(dir.path);
  cLotArchive lots(dir.path);
  TListaProgrammi picker;
  cReportCommands commands(config, programs, dialogs, modal, [&]() -> TListaProgrammi& { return picker; }, output, {},
                           lots);
  commands.EsportaCSV1Click();
  const auto errors = dialogs.Texts(ScriptedDialogs::Kind::Error);
  ASSERT_EQ(errors.size(), 1u);
  const std::string told = "Impossibile scrivere nella cartella dei rapporti /proc/self: ";
  ASSERT_EQ(errors[0].rfind(told, 0), 0u) << errors[0];
  EXPECT_GT(errors[0].size(), told.size()) << "no reason given";
  EXPECT_TRUE(dialogs.Texts(ScriptedDialogs::Kind::Information).empty());
}

// No PDF folder: the export goes to the reports folder, made if needed; an
// empty archive gives the header alone.
TEST(LotCsv, IntoTheReportsFolderWhenNoPdfFolder) {
  TempDir dir;
  ScriptedDialogs dialogs;
  ScriptedModal modal;
  cReportOutput output(dialogs, modal, QString(), QString::fromStdString(dir / "reports"));
  cConfiguration config(dir / "pv6.ini", dir / "q52.cfg");
  cProgramStore programs(dir.path);
  cLotArchive lots(dir.path);
  TListaProgrammi picker;
  cReportCommands commands(config, programs, dialogs, modal, [&]() -> TListaProgrammi& { return picker; }, output, {},
                           lots);
  commands.EsportaCSV1Click();
  ASSERT_EQ(dialogs.Texts(ScriptedDialogs::Kind::Information).size(), 1u) << dialogs.Entries()[0].text;
  const auto files = QDir(QString::fromStdString(dir / "reports")).entryList(QDir::Files);
  ASSERT_EQ(files.size(), 1);
  const std::string csv = dir.Read("reports/" + files[0].toStdString());
  EXPECT_EQ(csv, "\xEF\xBB\xBF" + lotcsv::Header() + "\r\n");
}

// A sheet too short for the page (A6): all of it still on one sheet,
// drawn smaller, nothing below the bottom edge.
TEST(LotReport, AShortSheetGetsThePageSmallerNeverASecondSheet) {
  TempDir dir;
  const ReportInput in = LotInput(SampleLot());
  const std::string path = dir / "a6.pdf";
  {
    QPdfWriter writer(QString::fromStdString(path));
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A6));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    report::DrawLotReport(painter, in);
  }
  EXPECT_EQ(PdfPages(path), 1);
  const auto lines = Lines(PdfText(path));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "KWO elettronica snc");
  EXPECT_EQ(lines.back(), "TOTALE : 5000 gr");
  const double bottom = QPageSize(QPageSize::A6).size(QPageSize::Point).height();
  for (const Word& w : Words(path)) EXPECT_LT(w.yMin, bottom) << w.text;
  // The columns keep their places across the width of the sheet.
  const auto words = Words(path);
  const Word* totali = Find(words, "Totali");
  ASSERT_NE(totali, nullptr);
  const double width = QPageSize(QPageSize::A6).size(QPageSize::Point).width();
  EXPECT_NEAR(totali->xMin, (width / 10 + 0.8 * width * 0.70), 2.0);
}

// The class chart under the class table, on the one page: a bar for each
// named class, its length in proportion to the class's weight, above the
// final totals.
TEST(LotReport, TheClassChartStandsUnderTheClassTableWithBarsInProportion) {
  TempDir dir;
  const ReportInput in = LotInput(SampleLot());
  const std::string pdf = RenderLot(dir, in);
  EXPECT_EQ(PdfPages(pdf), 1);
  Shell("pdftoppm -r 150 -png -singlefile '" + pdf + "' '" + (dir / "page") + "'");
  const QImage page(QString::fromStdString(dir / "page.png"));
  ASSERT_FALSE(page.isNull());
  // The bars are the only grey of the page: for each row of pixels, the
  // length of the grey run.
  auto grey = [&](int x, int y) {
    const QColor c = page.pixelColor(x, y);
    return std::abs(c.red() - 0x70) < 12 && std::abs(c.green() - 0x70) < 12 && std::abs(c.blue() - 0x70) < 12;
  };
  std::vector<std::pair<int, int>> bars;  // top row, length of each bar
  int previous = 0;
  for (int y = 0; y < page.height(); ++y) {
    int run = 0, longest = 0;  // grey pixels side by side: a bar, not letters
    for (int x = 0; x < page.width(); ++x) longest = std::max(longest, run = grey(x, y) ? run + 1 : 0);
    if (longest > 20 && previous <= 20) bars.push_back({y, longest});
    if (longest > 20) bars.back().second = std::max(bars.back().second, longest);
    previous = longest;
  }
  // EXTRA 3000 g and PRIMA 1000 g; the four other named classes weigh
  // nothing and show no bar.
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_NEAR(static_cast<double>(bars[0].second) / bars[1].second, 3.0, 0.1);
  // Under the class table, above the final totals.
  const auto words = Words(pdf);
  const Word* lastClass = nullptr;
  const Word* totals = Find(words, "TOTALI");
  for (const Word& w : words)
    if (w.text == "12") lastClass = &w;
  ASSERT_NE(lastClass, nullptr);
  ASSERT_NE(totals, nullptr);
  const double dotsPerPoint = 150.0 / 72.0;
  EXPECT_GT(bars[0].first, lastClass->yMin * dotsPerPoint);
  EXPECT_LT(bars[1].first, totals->yMin * dotsPerPoint);
}
