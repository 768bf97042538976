#include "ReportPage.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPen>

#include "ClassChart.h"
#include "ClassChartView.h"
#include "FixedWidth.h"
#include "LotTotals.h"
#include "Numbers.h"
#include "WeightScale.h"

namespace report {

namespace {

// A text of the lot or the program as printed: UTF-8 in memory; a control
// character (a damaged record) prints as "?" so that a line never breaks.
QString Shown(const std::string& utf8) {
  QString text = QString::fromStdString(utf8);
  for (QChar& c : text)
    if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) c = QLatin1Char('?');
  return text;
}

// A text of the lot without the blanks round it: the archive pads its
// texts to their fields, the window hands them over as typed, and either
// must stand in the same place on the page.
QString Bare(const std::string& utf8) { return Shown(utf8).trimmed(); }

// Right-aligned in width characters, never cut.
QString RightIn(const QString& text, int width) { return text.rightJustified(width, QLatin1Char(' ')); }
QString RightIn(const std::string& utf8, int width) { return RightIn(Shown(utf8), width); }

// Draws the page line by line from the top: the printer canvas of the
// report with its pen position y, on a page `width` units wide. A dry page
// draws nothing and only finds where the lines end.
class Page {
 public:
  Page(QPainter& painter, int firstY, int width, bool dry) : p_(painter), y_(firstY), dry_(dry) {
    P_ = width;
    X_ = P_ / 10;
    L_ = 16 * P_ / 20;
    font_ = QFont(QStringLiteral("DejaVu Sans Mono"));
    font_.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    font_.setFixedPitch(true);
    p_.setPen(QPen(Qt::black));
    SetSize(Body());
    fixed_ = QFontInfo(font_).fixedPitch() && Width(QStringLiteral("i")) == Width(QStringLiteral("W"));
  }

  static int Body() { return kPrinterFontSize * 14 / 10; }
  static int Heading() { return Body() * 15 / 10; }
  static int Title() { return Body() * 12 / 10; }

  void SetSize(int points) {
    font_.setPointSize(points);
    p_.setFont(font_);
    metrics_ = p_.fontMetrics();
  }
  int Col(int percent) const { return X_ + L_ * percent / 100; }
  int Left() const { return X_; }
  int Width(const QString& text) const { return metrics_.horizontalAdvance(text); }
  int LineHeight() const { return metrics_.height(); }
  // Every character as wide as the next: the font found is fixed-pitch.
  bool FixedPitch() const { return fixed_; }

  // A text with its top-left corner at (x, y); y stays.
  void At(int x, const QString& text) {
    if (!dry_ && !text.isEmpty()) p_.drawText(x, y_ + metrics_.ascent(), text);
  }
  void RightAligned(const QString& text) { At(X_ + L_ - Width(text), text); }
  void Centred(const QString& text) { At(X_ + L_ / 2 - Width(text) / 2, text); }
  // One line down, by the height of the text just printed.
  void NewLine() { y_ += LineHeight(); }
  void Down(int units) { y_ += units; }
  // The class chart across the text width, height units tall (of the
  // line height: a sheet drawn smaller keeps it in its measure); y below it.
  void Chart(const ClassChartData& data, int height) {
    if (!dry_) DrawClassChart(p_, QRectF(X_, y_, L_, height), data);
    y_ += height;
  }
  int Y() const { return y_; }
  bool Dry() const { return dry_; }
  void Rule() {
    if (dry_) return;
    const QPen pen = p_.pen();
    p_.setPen(QPen(Qt::black, 3));
    p_.drawLine(X_ + 1, y_, X_ + L_, y_);
    p_.setPen(pen);
  }
  // A section title, centred, at the title size; back to the body size.
  void SectionTitle(const QString& text) {
    SetSize(Title());
    Centred(text);
    NewLine();
    SetSize(Body());
  }
  // The four lines of the company heading at their size; back to the body.
  void CompanyLines(const CompanyHeading& heading) {
    SetSize(Heading());
    for (const std::string& line : heading.Azienda) {
      At(X_ + 10, Shown(line));
      NewLine();
    }
    SetSize(Body());
  }

 private:
  QPainter& p_;
  int y_;
  bool dry_;
  int P_ = 0, X_ = 0, L_ = 0;
  QFont font_;
  QFontMetrics metrics_{QFont()};
  bool fixed_ = false;
};

// The four exits of a class, each followed by a space, the k-th at the
// exits column plus k times its own printed width. Four texts of one
// length in a fixed-pitch font fall exactly where one text of the four
// would: they are drawn in one go (a quarter of the PDF's text runs).
void Exits(Page& page, const std::array<std::string, 4>& exits) {
  std::array<QString, 4> texts;
  for (size_t k = 0; k < 4; ++k) texts[k] = Shown(exits[k]) + QLatin1Char(' ');
  const bool even = texts[1].size() == texts[0].size() && texts[2].size() == texts[0].size() &&
                    texts[3].size() == texts[0].size();
  if (even && page.FixedPitch()) {
    page.At(page.Col(42), texts[0] + texts[1] + texts[2] + texts[3]);
    return;
  }
  for (int k = 0; k < 4; ++k) {
    const QString& text = texts[static_cast<size_t>(k)];
    page.At(page.Col(42) + k * page.Width(text), text);
  }
}

// A total as printed: the editor's text + " gr" when the totals unit is
// grams and the editor shows grams; otherwise right-aligned in 8 + " kg".
// Figures print with the Italian decimal comma, whatever mark they came
// with (the exits frame's totals carry points).
QString Total(const ReportInput& in, const std::string& text) {
  if (in.totaliGrammi && in.figures.unitLabel == "gr")
    return Shown(DecimalComma(text)) + QStringLiteral(" gr");
  return RightIn(DecimalComma(text), 8) + QStringLiteral(" kg");
}

QString Share(const std::string& text) { return RightIn(DecimalComma(text), 6) + QStringLiteral(" %"); }

}  // namespace

std::string ProgressText(int stage) {
  return "Stampa Bolla " + FixRight(std::to_string(stage * 100 / kStages), 3) + " %";
}

// The page as it should be on a sheet tall enough: on a shorter one it is
// drawn smaller, all of it, rather than cut at the bottom or carried over
// to a second sheet. On A4 and Letter it fits as it is.
template <typename Content>
void OnOnePage(QPainter& painter, int firstY, const Content& content) {
  const int width = painter.device() ? painter.device()->width() : 0;
  const int height = painter.device() ? painter.device()->height() : 0;
  Page measure(painter, firstY, width, true);
  content(measure);
  painter.save();
  int pageWidth = width;
  if (height > 0 && measure.Y() > height) {
    const double scale = static_cast<double>(height) / measure.Y();
    painter.scale(scale, scale);
    pageWidth = static_cast<int>(width / scale);
  }
  Page page(painter, firstY, pageWidth, false);
  content(page);
  painter.restore();
}

void LotPage(Page& page, const ReportInput& in, const std::function<void(int)>& stage) {
  auto done = [&](int k) {
    if (stage) stage(k);
  };

  // Company heading, a gap, the lot's date and time on the right.
  page.CompanyLines(in.heading);
  page.Down(60);
  page.RightAligned(Shown(" " + in.date + "  " + " " + in.time + " "));
  page.NewLine();
  page.Rule();
  page.Down(5);
  done(1);

  page.SectionTitle(Shown("-> " + in.title + " <-"));
  if (!in.notice.empty()) {
    page.Centred(Shown(in.notice));
    page.NewLine();
    page.Down(page.LineHeight() / 3);  // paper between its descenders and the rule
  }
  page.Rule();
  page.NewLine();
  done(2);

  // The lot's numbers.
  page.At(page.Left() + 10, QStringLiteral("* DATI di LAVORAZIONE  *"));
  page.RightAligned(QStringLiteral("Bolla Ritiro n. : ") + RightIn(Bare(in.numero), 6));
  page.NewLine();
  page.RightAligned(QStringLiteral("Registrazione n. : ") +
                    (in.registration > 0 ? RightIn(QString::number(in.registration), 6) : QStringLiteral("---")));
  page.NewLine();
  page.NewLine();
  done(3);

  // The grower.
  const int left = page.Left() + 10;
  page.At(left, QStringLiteral("Produttore"));
  page.NewLine();
  page.At(left,
          QStringLiteral("Codice      : ") + Bare(in.codProd).left(4).leftJustified(20, QLatin1Char(' ')));
  page.NewLine();
  page.At(left, QStringLiteral("Descrizione : ") + RightIn(Bare(in.nomeProd).left(20), 20));
  page.NewLine();
  page.At(left, QStringLiteral("Note        : ") + RightIn(Bare(in.note), 30));
  page.NewLine();
  page.NewLine();
  done(4);

  // The program and its column headings.
  page.Rule();
  page.Down(5);
  page.SectionTitle(QStringLiteral("-> RIPARTIZIONE CALIBRI <-"));
  page.Rule();
  page.NewLine();
  page.Centred(QStringLiteral("PROGRAMMA N. : ") + Shown(in.programNumber) + QStringLiteral(" - ") +
               Shown(in.program.name));
  page.NewLine();
  page.NewLine();
  page.At(page.Col(11), QStringLiteral("Descr."));
  page.At(page.Col(26), in.stpGrammi ? QStringLiteral("Peso") : QStringLiteral("    "));
  page.At(page.Col(45), QStringLiteral("Uscite"));
  page.At(page.Col(70), QStringLiteral("Totali"));
  page.At(page.Col(86), QStringLiteral("Perc."));
  page.NewLine();
  done(5);

  // The twelve classes.
  for (size_t i = 0; i < 12; ++i) {
    const ReportClass& c = in.program.classes[i];
    page.At(page.Col(5), RightIn(QString::number(i + 1), 2));
    page.At(page.Col(11), Shown(c.name));
    if (in.stpGrammi) page.At(page.Col(25), Shown(c.lower + "-" + c.upper));
    Exits(page, c.exits);
    page.At(page.Col(65), Total(in, in.figures.classTotals[i]));
    page.At(page.Col(85), Share(in.figures.classShares[i]));
    page.NewLine();
    done(6 + static_cast<int>(i));
  }

  // The same classes as bars: weight and share, from the texts above; ten
  // lines tall.
  std::array<std::string, 12> names;
  for (size_t i = 0; i < 12; ++i) names[i] = in.program.classes[i].name;
  page.NewLine();
  page.Chart(ClassChartOf(names, in.figures.classTotals, in.figures.classShares, in.figures.unitLabel != "gr"),
             page.LineHeight() * 10);

  // The totals.
  page.NewLine();
  page.Rule();
  page.Down(5);
  page.SectionTitle(QStringLiteral("-> TOTALI FINALI <-"));
  page.Rule();
  page.NewLine();
  page.NewLine();
  done(18);
  struct Row {
    const char* label;
    const std::string& value;
    const std::string* share;
  };
  const Row rows[] = {{"Lavorato        : ", in.figures.worked, &in.figures.workedShare},
                      {"Scarto Banchi   : ", in.figures.waste1, &in.figures.waste1Share},
                      {"Scarto Selezione: ", in.figures.waste2, &in.figures.waste2Share},
                      {"TOTALE          : ", in.figures.grand, nullptr}};
  for (const Row& row : rows) {
    page.At(page.Col(38), QString::fromLatin1(row.label));
    page.At(page.Col(65), Total(in, row.value));
    if (row.share) page.At(page.Col(85), Share(*row.share));
    page.NewLine();
  }
  done(19);

  // Production and cost, with their section only when a cost is known.
  if (!in.costs.caption.empty() || !in.costs.lire.empty()) {
    // The rule keeps off the "g" of the TOTALE line's "gr".
    page.Down(page.LineHeight() / 3);
    page.Rule();
    page.Down(5);
    page.SectionTitle(QStringLiteral("-> COSTI <-"));
    page.Rule();
    page.NewLine();
  }
  page.At(left, Shown(DecimalComma(in.costs.production)));
  page.NewLine();
  page.At(left, Shown(in.costs.caption));
  page.At(page.Col(20), Shown(DecimalComma(in.costs.lire)));
  page.NewLine();
  page.At(page.Col(20), Shown(DecimalComma(in.costs.euro)));
  page.NewLine();
  done(20);
}

void ProgramPage(Page& page, const ProgramReportInput& in) {
  page.CompanyLines(in.heading);
  page.RightAligned(Shown(" " + in.date + "  " + in.time + " "));
  page.NewLine();
  page.Rule();
  page.Down(5);

  page.Centred(QStringLiteral("PROGRAMMA N. : ") + RightIn(QString::number(in.number), 2) + QStringLiteral(" - ") +
               Shown(in.program.name));
  page.NewLine();
  page.Rule();
  page.NewLine();

  page.At(page.Col(5), QStringLiteral("Cal"));
  page.At(page.Col(16), QStringLiteral("Descr."));
  page.At(page.Col(26), QStringLiteral("Pesi"));
  page.At(page.Col(45), QStringLiteral("Uscite"));
  page.At(page.Col(70), QStringLiteral("Confezione"));
  page.NewLine();
  page.At(page.Col(5), QStringLiteral("N."));
  Exits(page, {" 1", " 2", " 3", " 4"});
  page.At(page.Col(64), QStringLiteral("Peso"));
  page.At(page.Col(77), QStringLiteral("Numero"));
  page.At(page.Col(90), QStringLiteral("F"));
  page.NewLine();

  for (size_t i = 0; i < 12; ++i) {
    const ReportClass& c = in.program.classes[i];
    page.At(page.Col(5), RightIn(QString::number(i + 1), 2));
    page.At(page.Col(16), Shown(c.name));
    page.At(page.Col(25), Shown(c.lower + "-" + c.upper));
    Exits(page, c.exits);
    page.At(page.Col(65), Shown(c.pconf));
    page.At(page.Col(77), Shown(c.nconf));
    page.At(page.Col(90), Shown(c.mode).left(1));
    page.NewLine();
  }
  page.NewLine();
  page.Rule();
}

void DrawLotReport(QPainter& painter, const ReportInput& in, const std::function<void(int)>& stage) {
  OnOnePage(painter, 240, [&](Page& page) { LotPage(page, in, page.Dry() ? std::function<void(int)>() : stage); });
}

void DrawProgramReport(QPainter& painter, const ProgramReportInput& in) {
  OnOnePage(painter, 260, [&](Page& page) { ProgramPage(page, in); });
}

void DrawInstallSheet(QPainter& painter, const std::vector<std::string>& lines) {
  OnOnePage(painter, 260, [&](Page& page) {
    for (const std::string& line : lines) {
      if (line.empty()) {
        page.Rule();
        page.Down(5);
      } else {
        page.At(page.Left(), Shown(line));
        page.NewLine();
      }
    }
  });
}

// ------------------------------------------------------------ figures

LotFigures PlainLotFigures(const rcBolla& lot, bool grams) {
  const LotAmounts amounts = LotAmountsOf(lot);
  auto amount = [grams](std::int64_t value) { return TotalText(value, grams); };

  LotFigures f;
  f.unitLabel = grams ? "gr" : "Kg";
  for (size_t i = 0; i < 12; ++i) f.classTotals[i] = amount(amounts.classes[i]);
  const std::int64_t worked = amounts.Worked();
  f.worked = amount(worked);
  f.waste1 = amounts.pesato ? amount(*amounts.pesato) : lot.Pesato;
  f.waste2 = amounts.nonPesato ? amount(*amounts.nonPesato) : lot.NonPesato;
  // The weighed waste lies within the worked total: the grand total adds
  // only the waste that was never weighed.
  const std::int64_t total = worked + amounts.nonPesato.value_or(0);
  f.grand = amount(total);
  if (total < 1) {
    for (auto& s : f.classShares) s = "0.00";
    f.workedShare = f.waste1Share = f.waste2Share = "0.00";
    return f;
  }
  for (size_t i = 0; i < 12; ++i) f.classShares[i] = ShareText(amounts.classes[i], total);
  f.workedShare = ShareText(worked, total);
  f.waste2Share = ShareText(amounts.nonPesato.value_or(0), total);
  f.waste1Share = "0.00";
  return f;
}

ReportProgram ReportProgramOf(const rcProgramma& p, int xmoltiply) {
  auto trimmed = [](std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  };
  ReportProgram t;
  t.name = trimmed(p.NomeProgramma);
  for (size_t k = 0; k < 12; ++k) {
    ReportClass& c = t.classes[k];
    c.name = trimmed(p.NomeCal[k]);
    c.lower = ShownLimit(p.LimiteCal[k], xmoltiply);
    c.upper = ShownLimit(p.LimiteCal[k + 1], xmoltiply);
    for (size_t j = 0; j < 4; ++j) c.exits[j] = p.Uscita[k * 4 + j];
    c.pconf = p.Pconf[k];
    c.nconf = p.Nconf[k];
    c.mode = p.Modo[k];
  }
  return t;
}

std::string LotDateText(const std::string& stored) {
  std::string date = stored;
  for (char& c : date)
    if (c == '-') c = '/';
  const std::string d = Field(stored, 1, 2), m = Field(stored, 4, 2), y = Field(stored, 7, 2);
  const auto digits = [](const std::string& s) {
    return s.size() == 2 && s[0] >= '0' && s[0] <= '9' && s[1] >= '0' && s[1] <= '9';
  };
  if (stored.size() != 8 || stored[2] != '-' || stored[5] != '-' || !digits(d) || !digits(m) || !digits(y))
    return date;
  return d + "/" + m + "/20" + y;
}

std::string LotTimeText(const std::string& stored) {
  std::string time = stored;
  if (!time.empty() && time[0] == ' ') time[0] = '0';
  return time;
}

}  // namespace report
