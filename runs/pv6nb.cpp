/*
 * Edits one archived lot on one form. A header bar holds the program number and picker, the chart
 * switch and "Salva"/"Annulla". Below it are the twelve class rows, the worked and waste totals,
 * and the lot's data. Lot holds the record; the fields show its texts trimmed. A total the
 * operator types is flagged in changed_ and reaches Lot only through EditCommit, after which
 * Refresh recomputes every shown total and share from Lot through ComputeLotTotals. While
 * "Partita" or "Scarto" is ticked, the totals are locked and show the recalculated view. filling_
 * keeps programmatic fills from counting as edits. LoadLotIntoEditor fills the form from a record;
 * SaveLotFromEditor writes Edited() back.
 */
#include "pv6nb.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ClassChart.h"
#include "ClassChartView.h"
#include "FixedWidth.h"
#include "FormLook.h"
#include "ListLook.h"
#include "LotFields.h"
#include "Numbers.h"
#include "WeightScale.h"
#include "pv6slprg.h"

namespace {

// The one row height shared with the lot fields, used for combo, spin boxes, labels and
// checkboxes.
constexpr int kRow = lotfields::kRow;
// The 14 totals a little smaller than the other fields: two columns of
// eight digits leave the form narrower than the panel.
constexpr int kTotalFontPx = 18;
// The widest share: a hundred per cent.
const QString kShareSample = QStringLiteral("100,00");
// The date picker's value while the stored date could not be read.
const QDate kUnreadDate(1999, 12, 31);

QString Trimmed(const std::string& text) { return QString::fromStdString(text).trimmed(); }

// A stored left-aligned text without the blanks that pad it to its field:
// with them the field would be full and the keypad could add nothing.
QString WithoutTrailingBlanks(const std::string& text) {
  QString s = QString::fromStdString(text);
  while (s.endsWith(' ')) s.chop(1);
  return s;
}

// Every carriage-return/line-feed pair taken out; a lone one stays.
QString OneLine(QString text) { return text.remove(QStringLiteral("\r\n")); }

// A focus loss counts as leaving the field only when the focus did not just go to another window,
// a popup or the menu bar. Only then does a FocusOut on a total commit it.
bool LeavesTheField(const QEvent* event) {
  const auto reason = static_cast<const QFocusEvent*>(event)->reason();
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
         reason != Qt::MenuBarFocusReason;
}

// A plain 17 px label for the form's captions; left and vertically centred unless told otherwise.
QLabel* Caption(const QString& text, QWidget* parent, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(align);
  label->setFont(formlook::Font(17));
  return label;
}

}  // namespace

TNewBolla::TNewBolla(TModifica& modifica, ModalSeam& modal, OperatorDialogs& dialogs, QWidget* parent)
    : QDialog(parent), modifica_(modifica), modal_(modal), dialogs_(dialogs) {
  setObjectName("NewBolla");
  setModal(true);
  formlook::Apply(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(formlook::Px(6), formlook::Px(6), formlook::Px(6), formlook::Px(8));
  layout->setSpacing(formlook::Px(6));

  // Caption, program and the two buttons on one bar.
  auto* bar = new QHBoxLayout;
  bar->setSpacing(formlook::Px(10));
  Titolo = formlook::NewTitle(this, 20, false);
  // The title takes the bar's spare width, so the controls after it are pushed to the right.
  bar->addWidget(Titolo, 1);
  bar->addWidget(Caption("Programma", this));
  NProgramma = new QLabel(this);
  NProgramma->setObjectName("NProgramma");
  NProgramma->setFont(formlook::FixedFont(20));
  NProgramma->setMinimumWidth(formlook::Px(34));
  bar->addWidget(NProgramma);
  Programma = new QComboBox(this);
  Programma->setObjectName("Programma");
  // Its list shows each program's number beside the name.
  listlook::Apply(Programma, true);
  Programma->setFont(formlook::Font(18));
  Programma->setFixedHeight(formlook::Px(kRow));
  Programma->setMinimumWidth(formlook::Px(250));
  // A drop-down arrow wide enough for a finger.
  Programma->setStyleSheet(QString("QComboBox::drop-down { width: %1px; }").arg(formlook::Px(48)));
  bar->addWidget(Programma);
  bar->addSpacing(formlook::Px(10));
  Grafico = new QPushButton("Grafico", this);
  Grafico->setObjectName("Grafico");
  // A checkable button whose toggled signal flips ClassPages between the fields and the chart. It
  // stays hidden until OfferChart shows it.
  Grafico->setCheckable(true);
  Grafico->setFont(formlook::Font(18));
  Grafico->setFixedHeight(formlook::Px(kRow + 4));
  Grafico->setMinimumWidth(formlook::Px(110));
  Grafico->setVisible(false);
  bar->addWidget(Grafico);
  // AddSaveCancel creates "Salva" and "Annulla" on the bar; the connects further down rely on both
  // being set.
  formlook::AddSaveCancel(this, bar, Salva, Annulla, kRow + 4);
  layout->addLayout(bar);

  // The 12 classes in two columns of six: number, name, range, total,
  // unit, percentage.
  ClassPages = new QStackedWidget(this);
  auto* fields = new QWidget(ClassPages);
  auto* classes = new QGridLayout(fields);
  classes->setContentsMargins(0, 0, 0, 0);
  classes->setHorizontalSpacing(formlook::Px(4));
  classes->setVerticalSpacing(formlook::Px(4));
  for (int column = 0; column < 2; ++column) {
    // Each half of the class grid takes seven columns: number, name, range, total, unit and share,
    // then a gap. c is 0 for the left half and 7 for the right.
    const int c = column * 7;
    classes->addWidget(Caption("Calibro", this, Qt::AlignLeft | Qt::AlignBottom), 0, c + 1);
    classes->addWidget(Caption("Peso", this, Qt::AlignHCenter | Qt::AlignBottom), 0, c + 2);
    classes->addWidget(Caption("Totale", this, Qt::AlignRight | Qt::AlignBottom), 0, c + 3);
    classes->addWidget(Caption("%", this, Qt::AlignRight | Qt::AlignBottom), 0, c + 5);
  }
  // Column 6 is the gap between the two halves.
  classes->setColumnMinimumWidth(6, 8);
  for (int k = 0; k < kClasses; ++k) {
    const QString n = QString::number(k + 1);
    // Row 0 holds the captions, so class k lands in row k % 6 + 1 of block k / 6. For example k =
    // 7, class 8, goes to row 2, starting at column 7.
    const int row = k % 6 + 1, c = (k / 6) * 7;
    auto* number = Caption(n, this, Qt::AlignRight | Qt::AlignVCenter);
    number->setMinimumWidth(formlook::Px(24));
    NomeCal[k] = NewValue("NomeCal" + n, "000000");
    NomeCal[k]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PesoCal[k] = NewValue("PesoCal" + n, "000-000");
    PesoCal[k]->setAlignment(Qt::AlignCenter);
    // Each class total is as wide as its own field in the lot record, taken at kLotClass1 + k.
    TotC[k] = NewField("TotC" + n, lotfields::FieldWidth(kLotClass1 + static_cast<size_t>(k)), true, kTotalFontPx);
    Unita[k] = Caption("gr", this);
    Unita[k]->setObjectName("Unita" + n);
    TotP[k] = NewValue("TotP" + n, kShareSample);
    classes->addWidget(number, row, c);
    classes->addWidget(NomeCal[k], row, c + 1);
    classes->addWidget(PesoCal[k], row, c + 2);
    classes->addWidget(TotC[k], row, c + 3);
    classes->addWidget(Unita[k], row, c + 4);
    classes->addWidget(TotP[k], row, c + 5);
  }
  ClassPages->addWidget(fields);
  // The chart is page 1 of ClassPages; the class fields are page 0.
  ClassChart = new TClassChart(ClassPages, cClassChart::NamedScreenLook());
  ClassPages->addWidget(ClassChart);
  layout->addWidget(ClassPages);
  connect(Grafico, &QPushButton::toggled, this, [this](bool on) { ClassPages->setCurrentIndex(on ? 1 : 0); });

  // Worked, the two wastes and the total.
  auto* totals = new QGridLayout;
  totals->setHorizontalSpacing(formlook::Px(6));
  totals->setVerticalSpacing(formlook::Px(4));
  Lavorato = NewValue("Lavorato", "000000000");
  Pesato = NewField("Pesato", lotfields::FieldWidth(kLotPesato), true, kTotalFontPx);
  NonPesato = NewField("NonPesato", lotfields::FieldWidth(kLotNonPesato), true, kTotalFontPx);
  Totale = NewValue("Totale", "000000000");
  LavoratoP = NewValue("LavoratoP", kShareSample);
  PesatoP = NewValue("PesatoP", kShareSample);
  NonPesatoP = NewValue("NonPesatoP", kShareSample);
  for (QLabel* v : {Lavorato, Totale}) {
    v->setFixedHeight(formlook::Px(kRow));
    v->setMinimumWidth(TotC[0]->width());
  }
  const char* unitNames[] = {"UnitaLavorato", "UnitaPesato", "UnitaNonPesato", "UnitaTotale"};
  for (int i = 0; i < 4; ++i) {
    // Unita slots 12 to 15 follow the twelve class units and belong, in order, to worked, the two
    // wastes and the total.
    Unita[static_cast<size_t>(kClasses + i)] = Caption("gr", this);
    Unita[static_cast<size_t>(kClasses + i)]->setObjectName(unitNames[i]);
  }
  struct Line {
    const char* caption;
    QWidget* value;
    QLabel* unit;
    QLabel* share;
  };
  // Each line pairs a caption with its value, its unit from Unita[12..15] and its share. Only the
  // total has no share.
  const Line lines[] = {{"Lavorato", Lavorato, Unita[12], LavoratoP},
                        {"Scarto Banchi", Pesato, Unita[13], PesatoP},
                        {"Scarto Selezione", NonPesato, Unita[14], NonPesatoP},
                        {"Totale", Totale, Unita[15], nullptr}};
  for (int i = 0; i < 4; ++i) {
    // Four lines in two rows of two, five columns each (caption, value, unit, share, gap). For
    // example i = 3, "Totale", goes to row 1 starting at column 5.
    const int row = i / 2, c = (i % 2) * 5;
    totals->addWidget(Caption(lines[i].caption, this, Qt::AlignRight | Qt::AlignVCenter), row, c);
    totals->addWidget(lines[i].value, row, c + 1);
    totals->addWidget(lines[i].unit, row, c + 2);
    if (lines[i].share) totals->addWidget(lines[i].share, row, c + 3);
  }
  totals->setColumnMinimumWidth(4, 18);
  // The stretch after the last column keeps the totals packed to the left.
  totals->setColumnStretch(9, 1);
  layout->addLayout(totals);

  // The lot's data: grower, delivery note, date, declared weight, the
  // recalculation options and the note.
  auto* data = new QGridLayout;
  data->setHorizontalSpacing(formlook::Px(8));
  data->setVerticalSpacing(formlook::Px(6));
  CodProd = NewField("CodProd", lotfields::FieldWidth(kLotCode), false);
  NomeProd = NewField("NomeProd", lotfields::FieldWidth(kLotName), false);
  Numero = NewField("Numero", lotfields::FieldWidth(kLotNumero), false);
  TotalePart = NewField("TotalePart", lotfields::FieldWidth(kLotDeclared), true);
  Note = NewField("Note", lotfields::FieldWidth(kLotNote), false);
  // Note's maximum length is set again after styling, so it ends up at 31 whatever the styling
  // gave it.
  Note->setMaxLength(31);

  DataBolla = new QDateEdit(this);
  DataBolla->setObjectName("DataBolla");
  DataBolla->setDisplayFormat("dd/MM/yyyy");
  // QDateEdit shows its special value text when the date equals the minimum. A date that could not
  // be read is set to kUnreadDate and so shows as "--/--/----".
  DataBolla->setMinimumDate(kUnreadDate);
  DataBolla->setSpecialValueText("--/--/----");
  DataBolla->setCalendarPopup(true);
  {
    // The calendar in Italian whatever the system's language (months,
    // days, Monday first), with arrows to the month before and after a
    // finger wide: Qt's own are 14 px.
    QCalendarWidget* calendar = DataBolla->calendarWidget();
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    DataBolla->setLocale(italian);
    calendar->setLocale(italian);
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setMinimumSize(formlook::Px(520), formlook::Px(400));
    calendar->setFont(formlook::Font(20));
    for (const char* name : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"}) {
      // The arrows are found by Qt's own child names; when one is not found it keeps its default
      // size.
      if (auto* arrow = calendar->findChild<QToolButton*>(name)) {
        arrow->setIconSize(formlook::Px(QSize(36, 36)));
        arrow->setMinimumSize(formlook::Px(56), formlook::Px(56));
      }
    }
  }
  TimeBolla = new QTimeEdit(this);
  TimeBolla->setObjectName("TimeBolla");
  TimeBolla->setDisplayFormat("HH:mm");
  // Arrows half a finger high are no use on the panel: a tap on the time
  // types it on the keypad.
  TimeBolla->setButtonSymbols(QAbstractSpinBox::NoButtons);
  // The filter goes on the spin box's inner line edit. eventFilter recognises it by its parent
  // being TimeBolla.
  if (auto* line = TimeBolla->findChild<QLineEdit*>()) line->installEventFilter(this);
  // The explicit initializer_list is needed because the two boxes have different types.
  for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{DataBolla, TimeBolla}) {
    box->setFont(formlook::Font(formlook::kFieldFontPx));
    box->setFixedHeight(formlook::Px(kRow));
    box->setStyleSheet(QString("QAbstractSpinBox { background: white; color: black; }"
                               "QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { width: %1px; }"
                               "QDateEdit::drop-down { width: %2px; }")
                           .arg(formlook::Px(44))
                           .arg(formlook::Px(48)));
  }
  DataBolla->setMinimumWidth(formlook::Px(230));
  TimeBolla->setMinimumWidth(formlook::Px(110));

  Corr = new QCheckBox("Partita", this);
  Corr->setObjectName("Corr");
  Pes = new QCheckBox("Scarto", this);
  Pes->setObjectName("Pes");
  for (QCheckBox* b : {Corr, Pes}) {
    b->setMinimumHeight(formlook::Px(kRow));
    b->setFont(formlook::Font(18));
    // Ticked reads from across the line: a filled orange box.
    b->setStyleSheet(QString("QCheckBox { color: white; spacing: %1px; }"
                             "QCheckBox::indicator { width: %2px; height: %2px; background: white;"
                             " border: 2px solid #004848; }"
                             "QCheckBox::indicator:checked { background: #ff8c00; border: 4px solid white; }")
                         .arg(formlook::Px(8))
                         .arg(formlook::Px(36)));
  }

  auto* produttore = new QHBoxLayout;
  produttore->setSpacing(formlook::Px(8));
  produttore->addWidget(Caption("Produttore", this));
  produttore->addSpacing(6);
  produttore->addWidget(Caption("Codice :", this));
  produttore->addWidget(CodProd);
  produttore->addWidget(NomeProd);
  produttore->addSpacing(formlook::Px(16));
  produttore->addWidget(Caption("Numero :", this));
  produttore->addWidget(Numero);
  produttore->addStretch(1);
  data->addLayout(produttore, 0, 0);

  auto* when = new QHBoxLayout;
  when->setSpacing(formlook::Px(8));
  when->addWidget(Caption("Data Bolla", this));
  when->addWidget(DataBolla);
  when->addWidget(TimeBolla);
  when->addSpacing(formlook::Px(16));
  when->addWidget(Caption("Tot Partita", this));
  when->addWidget(TotalePart);
  when->addWidget(Caption("Kg", this));
  when->addStretch(1);
  data->addLayout(when, 1, 0);

  auto* note = new QHBoxLayout;
  note->setSpacing(formlook::Px(8));
  note->addWidget(Caption("Note", this));
  note->addWidget(Note);
  note->addStretch(1);
  note->addWidget(Caption("Ricalcolo", this));
  note->addWidget(Corr);
  note->addWidget(Pes);
  data->addLayout(note, 2, 0);
  layout->addLayout(data);
  layout->addStretch(1);

  // Setting the title fills Titolo through changeEvent.
  setWindowTitle(kDefaultCaption);
  // The whole form on the 1024 x 768 panel with the main window in sight
  // round it and room for a window frame.
  resize(formlook::Px(930), formlook::Px(700));

  connect(Programma, &QComboBox::activated, this, &TNewBolla::ProgrammaChange);
  connect(Corr, &QCheckBox::clicked, this, &TNewBolla::CorrClick);
  connect(Pes, &QCheckBox::clicked, this, &TNewBolla::PesClick);
  connect(Salva, &QPushButton::clicked, this, &TNewBolla::SalvaClick);
  connect(Annulla, &QPushButton::clicked, this, &TNewBolla::AnnullaClick);
  // A date changed by the operator drops the kept unreadable text, so DateText then writes the
  // picker's date. Changes made while filling keep it.
  connect(DataBolla, &QDateEdit::dateChanged, this, [this] {
    if (!filling_) keptDate_.clear();
  });
  connect(TimeBolla, &QTimeEdit::timeChanged, this, [this] {
    if (!filling_) keptTime_.clear();
  });

  // The totals start in grams with their validators set, then Reset shows a blank lot with no
  // program.
  SetTotalsInGrams(true);
  Reset(nullptr);
}

QLineEdit* TNewBolla::NewField(const QString& name, int width, bool number, int fontPx) {
  auto* field = new QLineEdit(this);
  field->setObjectName(name);
  lotfields::Style(field, width, number ? lotfields::Kind::Number : lotfields::Kind::Text, fontPx);
  field->installEventFilter(this);
  // Every text change, typed or set, passes through FieldChange, which cuts back long texts and
  // flags typed totals.
  connect(field, &QLineEdit::textChanged, this, [this, field] { FieldChange(field); });
  return field;
}

QLabel* TNewBolla::NewValue(const QString& name, const QString& sample) {
  auto* label = new QLabel(this);
  label->setObjectName(name);
  label->setFont(formlook::Font(18));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The label is as wide as its sample text in its own font plus 8 px. The widest value therefore
  // fits without the layout shifting.
  label->setMinimumWidth(QFontMetrics(label->font()).horizontalAdvance(sample) + formlook::Px(8));
  label->setMinimumHeight(formlook::Px(kRow));
  return label;
}

// The fourteen editable totals in a fixed order: classes 1 to 12 at 0..11, Pesato at 12, NonPesato
// at 13. changed_ and EditCommit's targets use the same indexes.
std::array<QLineEdit*, 14> TNewBolla::TotalFields() const {
  std::array<QLineEdit*, 14> all{};
  std::copy(TotC.begin(), TotC.end(), all.begin());
  all[12] = Pesato;
  all[13] = NonPesato;
  return all;
}

bool TNewBolla::IsTotal(const QObject* o) const {
  const auto all = TotalFields();
  return std::find(all.begin(), all.end(), o) != all.end();
}

bool TNewBolla::Changed(const QLineEdit* field) const {
  const auto all = TotalFields();
  const auto it = std::find(all.begin(), all.end(), field);
  // A field outside the fourteen totals never reads as changed.
  return it != all.end() && changed_[static_cast<size_t>(it - all.begin())];
}

// ----------------------------------------------------------------- state

void TNewBolla::SetTotalsInGrams(bool grams) {
  grams_ = grams;
  // Grams are whole; kilograms take a decimal point (or the Italian comma).
  const QRegularExpression allowed(grams ? "[0-9 ]*" : "[0-9 .,]*");
  for (QLineEdit* f : TotalFields()) f->setValidator(new QRegularExpressionValidator(allowed, f));
}

void TNewBolla::SetProgramNames(const std::vector<std::string>& names) {
  // Signals are blocked while the list is rebuilt. With index -1 no program is selected until
  // Reset or the loader picks one.
  const QSignalBlocker block(Programma);
  Programma->clear();
  for (const auto& name : names) Programma->addItem(QString::fromStdString(name).trimmed());
  Programma->setCurrentIndex(-1);
}

// Without a program, the names and ranges are cleared and only the number shows. Otherwise class k
// shows its name and the range from limit k to limit k + 1, each scaled by factor_.
void TNewBolla::ShowProgram(const QString& number, const rcProgramma* p) {
  NProgramma->setText(number);
  for (int k = 0; k < kClasses; ++k) {
    if (!p) {
      NomeCal[k]->clear();
      PesoCal[k]->clear();
      continue;
    }
    NomeCal[k]->setText(WithoutTrailingBlanks(p->NomeCal[k]));
    const QString low = Trimmed(ShownLimit(p->LimiteCal[k], factor_));
    const QString high = Trimmed(ShownLimit(p->LimiteCal[k + 1], factor_));
    PesoCal[k]->setText(low + "-" + high);
  }
}

void TNewBolla::Reset(const rcProgramma* first) {
  // filling_ stays on for the whole reset, so the texts set here are not taken as the operator's.
  filling_ = true;
  Lot = rcBolla{};
  // A blank lot is program "01" with every total "0".
  Lot.NProgramma = "01";
  for (auto& t : Lot.TotC) t = "0";
  Lot.Pesato = Lot.NonPesato = "0";
  if (Programma->count() > 0) {
    const QSignalBlocker block(Programma);
    Programma->setCurrentIndex(0);
  }
  ShowProgram("01", first);
  for (int k = 0; k < kClasses; ++k) {
    TotC[k]->setText("0");
    TotP[k]->clear();
  }
  for (QLineEdit* f : {Pesato, NonPesato}) f->setText("0");
  for (QLabel* l : {Lavorato, Totale, LavoratoP, PesatoP, NonPesatoP}) l->setText("0");
  for (QLineEdit* f : {Numero, NomeProd, Note, TotalePart, CodProd}) f->clear();
  const QDateTime now = QDateTime::currentDateTime();
  DataBolla->setDate(now.date());
  TimeBolla->setTime(now.time());
  keptDate_.clear();
  keptTime_.clear();
  Corr->setChecked(false);
  Pes->setChecked(false);
  // The units follow the current grams setting.
  for (QLabel* u : Unita) u->setText(grams_ ? "gr" : "Kg");
  changed_.fill(false);
  filling_ = false;
  // Both recalculations are off now, so the totals become editable again. MarkUnchanged then takes
  // the blank lot as the unchanged state.
  SetTotalsEditable();
  MarkUnchanged();
}

void TNewBolla::ShowLotTexts(const rcBolla& lot) {
  filling_ = true;
  for (int k = 0; k < kClasses; ++k) TotC[k]->setText(Trimmed(lot.TotC[static_cast<size_t>(k)]));
  Pesato->setText(Trimmed(lot.Pesato));
  NonPesato->setText(Trimmed(lot.NonPesato));
  Numero->setText(WithoutTrailingBlanks(lot.Numero));

  // The stored date "dd-mm-yy" of this century, the time "hh:mm".
  static const QRegularExpression dateForm(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{2})\s*$)");
  // The stored '-' separators become '/' before matching, and a two-digit year is read as 2000
  // plus it. Anything that does not match gives an invalid date.
  const auto d = dateForm.match(QString::fromStdString(lot.DataBolla).replace('-', '/'));
  const QDate date = d.hasMatch() ? QDate(2000 + d.captured(3).toInt(), d.captured(2).toInt(), d.captured(1).toInt())
                                  : QDate();
  // A stored date that cannot be read is kept verbatim for DateText, and the picker shows the
  // unread value. The record keeps its text unless the operator sets a new date.
  keptDate_ = date.isValid() ? std::string() : lot.DataBolla;
  DataBolla->setDate(date.isValid() ? date : kUnreadDate);
  QString time = QString::fromStdString(lot.TimeBolla);
  // A blank in front of the hour becomes a zero, and ":00" is added so "hh:mm" parses as a full
  // time. A stored time that cannot be read is kept verbatim, like the date.
  if (time.startsWith(' ')) time[0] = '0';
  const QTime t = QTime::fromString(time + ":00", "hh:mm:ss");
  keptTime_ = t.isValid() ? std::string() : lot.TimeBolla;
  TimeBolla->setTime(t.isValid() ? t : QTime(0, 0));

  // Carriage-return/line-feed pairs come out before trailing blanks are trimmed, so the note shows
  // on one line.
  Note->setText(WithoutTrailingBlanks(OneLine(QString::fromStdString(lot.Note)).toStdString()));
  NomeProd->setText(WithoutTrailingBlanks(lot.NomeProd));
  CodProd->setText(WithoutTrailingBlanks(lot.CodProd));
  TotalePart->setText(Trimmed(lot.TotalePart));
  // The fields now show the lot as stored, so no total counts as typed.
  changed_.fill(false);
  filling_ = false;
}

std::string TNewBolla::DateText() const {
  // A kept unreadable text wins; otherwise the picker's date is written as "dd-MM-yy".
  return keptDate_.empty() ? DataBolla->date().toString("dd-MM-yy").toStdString() : keptDate_;
}

std::string TNewBolla::TimeText() const {
  return keptTime_.empty() ? TimeBolla->time().toString("hh:mm").toStdString() : keptTime_;
}

// --------------------------------------------------------------- totals

void TNewBolla::SetShown(QLineEdit* field, const std::string& text) { field->setText(Trimmed(text)); }

// The fields, shares and units all come from the computed view. Because it is written under
// filling_, none of it counts as typed.
void TNewBolla::ShowView(const LotTotalsView& v) {
  filling_ = true;
  for (size_t k = 0; k < kClasses; ++k) {
    SetShown(TotC[k], v.TotC[k]);
    TotP[k]->setText(Trimmed(v.TotP[k]));
  }
  SetShown(Pesato, v.Pesato);
  SetShown(NonPesato, v.NonPesato);
  Lavorato->setText(Trimmed(v.Lavorato));
  Totale->setText(Trimmed(v.Totale));
  LavoratoP->setText(Trimmed(v.LavoratoP));
  PesatoP->setText(Trimmed(v.PesatoP));
  NonPesatoP->setText(Trimmed(v.NonPesatoP));
  for (QLabel* u : Unita) u->setText(QString::fromStdString(v.Unit));
  changed_.fill(false);
  filling_ = false;
  std::array<std::string, 12> names;
  for (size_t k = 0; k < kClasses; ++k) names[k] = NomeCal[k]->text().toStdString();
  // The chart takes the class names as shown and the view's totals and shares. It plots in
  // kilograms whenever the unit is not "gr".
  ClassChart->Show(ClassChartOf(names, v.TotC, v.TotP, v.Unit != "gr"));
}

void TNewBolla::OfferChart(bool offered) {
  // Unchecking first returns the page to the class fields, so a chart page never stays up with its
  // button hidden.
  Grafico->setChecked(false);
  Grafico->setVisible(offered);
}

// Only a copy of Lot gets the declared weight as typed. Lot itself is not touched, and the view
// follows the grams setting and both recalculation boxes.
void TNewBolla::Refresh() {
  rcBolla lot = Lot;
  lot.TotalePart = TotalePart->text().toStdString();
  ShowView(ComputeLotTotals(lot, grams_, Corr->isChecked(), Pes->isChecked()));
}

void TNewBolla::EditCommit() {
  // A call made while one is running returns at once.
  if (committing_) return;
  committing_ = true;
  // While a recalculation holds the fields show its view, never the lot.
  if (!Corr->isChecked() && !Pes->isChecked()) {
    filling_ = true;
    // Empty class fields read "0". Setting them under filling_ keeps this from flagging them.
    for (QLineEdit* f : TotC)
      if (f->text().isEmpty()) f->setText("0");
    filling_ = false;
    const auto all = TotalFields();
    std::array<std::string*, 14> into{};
    for (size_t k = 0; k < 12; ++k) into[k] = &Lot.TotC[k];
    into[12] = &Lot.Pesato;
    into[13] = &Lot.NonPesato;
    // Only what the operator changed goes in: a total shown in kilograms
    // with one decimal would lose its last grams if taken back as shown.
    for (size_t i = 0; i < all.size(); ++i) {
      // Unflagged fields are skipped, so a kilogram total shown rounded never overwrites the grams
      // in Lot.
      if (!changed_[i]) continue;
      const QString text = all[i]->text().trimmed();
      const std::string refused = Refusal(all[i], text);
      if (!refused.empty()) {
        // Typed on a keyboard: the box names the field, the lot's value
        // comes back with the refresh below.
        dialogs_.Error(refused);
        // A refused total leaves Lot's value unchanged, and Refresh below puts that value back in
        // the field.
        continue;
      }
      if (grams_) {
        *into[i] = text.isEmpty() ? std::string("0") : text.toStdString();
      } else {
        // Kilograms typed, whole grams kept.
        const std::string typed = text.toStdString();
        std::int64_t grams = 0;
        // Kilograms go through KilogramsToGrams first, then as a whole number of kilograms times
        // 1000. If neither reads the text, 0 is stored. The grams are padded to 8 characters.
        if (const auto g = KilogramsToGrams(typed))
          grams = *g;
        else if (const auto kg = ParseInteger(typed))
          grams = *kg * 1000;
        *into[i] = PadLeft(std::to_string(grams), 8);
      }
    }
  }
  // Refresh runs whether or not anything was taken, so the fields always end up showing the view
  // computed from Lot.
  Refresh();
  committing_ = false;
}

void TNewBolla::SetTotalsEditable() {
  // Totals can be typed only while neither recalculation is ticked.
  const bool editable = !Corr->isChecked() && !Pes->isChecked();
  for (QLineEdit* f : TotalFields()) f->setEnabled(editable);
}

void TNewBolla::CorrClick() {
  // "Partita" cannot stay ticked when the declared weight gives 0 grams; it unticks itself.
  if (Corr->isChecked() && LotGrams(TotalePart->text().toStdString()) == 0) Corr->setChecked(false);
  SetTotalsEditable();
  Refresh();
}

void TNewBolla::PesClick() {
  // "Scarto" needs a non-zero bench waste in the lot; otherwise it unticks itself.
  if (Pes->isChecked() && LotGrams(Lot.Pesato) == 0) Pes->setChecked(false);
  SetTotalsEditable();
  Refresh();
}

void TNewBolla::ProgrammaChange(int index) {
  // Program n sits at index n - 1 and is shown zero-filled to two digits, so index 2 shows "03".
  // Without a ReadProgram, or when the read fails, the program's names and ranges are cleared.
  if (index < 0 || index >= Programma->count()) return;
  const int n = index + 1;
  ShowProgram(QString::fromStdString(ZeroFill(n, 2)), ReadProgram ? ReadProgram(n) : nullptr);
}

// --------------------------------------------------------- fields, taps

void TNewBolla::FieldChange(QLineEdit* field) {
  // Removing the line breaks calls setText, which comes back through this handler. The first pass
  // therefore stops here.
  if (field == Note && field->text().contains(QStringLiteral("\r\n"))) {
    field->setText(OneLine(field->text()));
    return;
  }
  // A text cut back comes back through textChanged too, so this pass ends here and the next one
  // does the flagging.
  if (field->text().size() > Width(field)) {
    lotfields::CutBack(field, Width(field));
    return;
  }
  if (filling_) return;
  const auto all = TotalFields();
  const auto it = std::find(all.begin(), all.end(), field);
  if (it != all.end()) changed_[static_cast<size_t>(it - all.begin())] = true;
}

void TNewBolla::FieldClick(QLineEdit* field) {
  // A total locked by a recalculation ignores taps.
  if (!field || !field->isEnabled()) return;
  const bool total = IsTotal(field);
  // The totals, the number and the declared weight get the number keypad; the other fields get
  // letters.
  const bool number = total || field == Numero || field == TotalePart;
  // A tap opens the field for a new value: its whole text selected, so that
  // the first key replaces it (a total of 500 typed over with 700 is 700,
  // never 700500); the dialog's arrows change the text in place.
  modifica_.Setup(field->text(), Width(field), number);
  // The dialog's text is checked with Accepts, which shows the refusal and returns false. The
  // field's own value is never the one checked.
  modifica_.Check = [this, field](const QString& text) { return Accepts(field, text); };
  if (modal_.Exec(&modifica_) != QDialog::Accepted) return;
  QString text = modifica_.Text();
  // The declared weight is taken untrimmed; the totals and the number are trimmed.
  if (total || field == Numero) {
    // Numbers lose the blanks around them and read "0" when nothing is left.
    text = text.trimmed();
    if (text.isEmpty()) text = "0";
  }
  if (text == field->text()) return;  // nothing changed: a kilogram total keeps its grams
  field->setText(text);
  if (total) {
    const auto all = TotalFields();
    // A total changed through the keypad is flagged and committed at once, without waiting for a
    // focus loss.
    changed_[static_cast<size_t>(std::find(all.begin(), all.end(), field) - all.begin())] = true;
    EditCommit();
    return;
  }
  // A new declared weight is checked again by CorrClick while "Partita" is ticked. Otherwise it
  // only refreshes the shares.
  if (field == TotalePart) {
    // A declared weight of 0 ends "Partita".
    if (Corr->isChecked()) CorrClick();
    else Refresh();
  }
}

// The names used in refusal messages; a field not listed falls back to its object name.
QString TNewBolla::FieldName(const QLineEdit* field) const {
  for (int k = 0; k < kClasses; ++k)
    if (field == TotC[k]) return "Totale calibro " + QString::number(k + 1);
  if (field == Pesato) return "Scarto Banchi";
  if (field == NonPesato) return "Scarto Selezione";
  if (field == TotalePart) return "Tot Partita";
  if (field == Numero) return "Numero";
  if (field == CodProd) return "Codice";
  if (field == NomeProd) return "Produttore";
  if (field == Note) return "Note";
  return field->objectName();
}

// An empty text is always accepted. The declared weight must be whole kilograms in digits, and
// other non-total fields accept anything. A total in grams must be digits only. In kilograms it
// must read as kilograms, or as a whole number times 1000, and stay within 99999999 grams.
std::string TNewBolla::Refusal(const QLineEdit* field, const QString& text) const {
  const std::string typed = text.trimmed().toStdString();
  if (typed.empty()) return {};  // an empty total reads 0, an empty declared weight is none
  const QString quoted = FieldName(field) + ": '" + text + "' ";
  if (field == TotalePart) {
    if (IsWholeNumber(typed)) return {};
    return (quoted + "non è un peso valido: scrivere i Kg interi con sole cifre.").toStdString();
  }
  if (!IsTotal(field)) return {};
  // The lot keeps at most 8 digits of grams.
  constexpr std::int64_t kMostGrams = 99999999;
  if (grams_) {
    if (!IsWholeNumber(typed))
      return (quoted + "non è un peso valido: scrivere i grammi con sole cifre.").toStdString();
    return {};
  }
  std::optional<std::int64_t> grams;
  if (const auto g = KilogramsToGrams(typed))
    grams = *g;
  else if (IsWholeNumber(typed))
    grams = ParseInteger(typed).value_or(kMostGrams + 1) * 1000;
  if (!grams)
    return (quoted + "non è un peso valido: scrivere i Kg in cifre, con al più una virgola (es. 12,5).")
        .toStdString();
  if (*grams > kMostGrams) return (quoted + "è troppo grande: al più 99999,999 Kg.").toStdString();
  return {};
}

bool TNewBolla::Accepts(const QLineEdit* field, const QString& text) {
  const std::string refused = Refusal(field, text);
  if (refused.empty()) return true;
  dialogs_.Error(refused);
  return false;
}

void TNewBolla::SalvaClick() {
  // Typed totals are committed before the form closes, unless a recalculation holds the fields,
  // whose view must not go into Lot.
  if (!Corr->isChecked() && !Pes->isChecked()) EditCommit();
  accept();
}

void TNewBolla::TimeBollaClick() {
  // Four digits, hours and minutes, the whole of them selected.
  const QString digits = TimeBolla->time().toString("HHmm");
  modifica_.Setup(digits, 4, true);
  auto read = [](const QString& typed) {
    // Short input is padded with leading zeros, so "930" reads 09:30 and "7" reads 00:07. Empty
    // input reads as 0000. More than four characters does not parse and is refused.
    const QString four = typed.trimmed().rightJustified(4, '0');
    bool digitsOnly = !four.isEmpty();
    for (QChar c : four) digitsOnly = digitsOnly && c >= '0' && c <= '9';
    return digitsOnly ? QTime::fromString(four, "HHmm") : QTime();
  };
  modifica_.Check = [this, read](const QString& typed) {
    if (read(typed).isValid()) return true;
    dialogs_.Error(("Ora: '" + typed +
                    "' non è un'ora valida: scrivere ore e minuti in quattro cifre, da 0000 a 2359.")
                       .toStdString());
    return false;
  };
  if (modal_.Exec(&modifica_) != QDialog::Accepted) return;
  const QTime t = read(modifica_.Text());
  // Setting the time fires timeChanged outside filling_, which drops any kept unreadable time.
  if (t.isValid()) TimeBolla->setTime(t);
}

void TNewBolla::reject() {
  // When something is unsaved, the operator is asked first; declining keeps the form open.
  if (Unsaved() && !dialogs_.Confirm(kDropChanges)) return;
  QDialog::reject();
}

void TNewBolla::MarkUnchanged() {
  // The record as the fields now stand becomes the unchanged state that Unsaved compares against.
  filled_ = Edited();
  changed_.fill(false);
}

bool TNewBolla::Unsaved() const {
  // Unsaved is true when a typed total is still uncommitted, or when the record built from the
  // fields differs from the last unchanged state.
  return std::find(changed_.begin(), changed_.end(), true) != changed_.end() || Edited() != filled_;
}

bool TNewBolla::eventFilter(QObject* watched, QEvent* event) {
  // A tap on the time opens the keypad dialog, and the event still goes on to the spin box.
  if (watched->parent() == TimeBolla) {
    if (event->type() == QEvent::MouseButtonRelease) TimeBollaClick();
    return QDialog::eventFilter(watched, event);
  }
  auto* field = qobject_cast<QLineEdit*>(watched);
  if (field) {
    switch (event->type()) {
      case QEvent::MouseButtonRelease:
        FieldClick(field);
        break;
      case QEvent::FocusOut:
        // Leaving a total for another field commits what was typed in it.
        if (IsTotal(field) && LeavesTheField(event)) EditCommit();
        break;
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in a total commits it and is consumed, so it goes no further.
        if (IsTotal(field) && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
          EditCommit();
          return true;
        }
        break;
      }
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TNewBolla::changeEvent(QEvent* event) {
  // Titolo follows the window title, trimmed.
  if (event->type() == QEvent::WindowTitleChange) Titolo->setText(windowTitle().trimmed());
  QDialog::changeEvent(event);
}

// ------------------------------------------------- archive and editor

void LoadLotIntoEditor(const rcBolla& lot, cProgramStore& programs, TNewBolla& form, TListaProgrammi& picker,
                       ModalSeam& modal, OperatorDialogs& dialogs) {
  // A failure while loading the program list is shown, and the form is filled all the same.
  std::string error;
  programs.LoadProgramList(error);
  if (!error.empty()) dialogs.Error(error);
  form.SetProgramNames(programs.Names());
  // ReadProgram refers to programs and dialogs by reference, so both must outlive the form's use
  // of it. The pointer it returns is programs.current, which the next read replaces.
  form.ReadProgram = [&programs, &dialogs](int n) -> const rcProgramma* {
    std::string why;
    const bool read = programs.ReadProgram(n, why);
    if (!why.empty()) dialogs.Error(why);
    return read ? &programs.current : nullptr;
  };
  form.Lot = lot;

  QString number = QString::fromStdString(lot.NProgramma);
  const rcProgramma* program = nullptr;
  // A program number that does not parse shows no program, with the number as stored.
  if (const auto n = ParseInteger(lot.NProgramma)) {
    long chosen = *n;
    if (chosen > programs.Count()) {
      if (programs.Count() == 0) {
        dialogs.Information("Archivio Programmi Vuoto, Rilavorazione impossibile.");
        chosen = 0;
      } else {
        // The lot's program is gone: the operator picks the one to show it
        // with. "Annulla" shows the lot without a program, its number as
        // stored (no way out of the picker would trap the operator).
        const QString caption = picker.Caption(), prompt = picker.Prompt(), count = picker.CountLabel();
        picker.SetCaption(" Caricamento Programma ");
        picker.SetPrompt("Programma dell'archivio INESISTENTE, selezionarne uno dalla lista.");
        picker.SetCountLabel("Numero Programmi");
        picker.SetNames(programs.Names());
        // Only an accepted choice within the stored programs counts. Anything else leaves chosen
        // at 0 and the lot's own number.
        const bool picked = modal.Exec(&picker) == QDialog::Accepted && picker.Chosen() >= 1 &&
                            picker.Chosen() <= programs.Count();
        chosen = picked ? picker.Chosen() : 0;
        picker.SetCaption(caption);
        picker.SetPrompt(prompt);
        picker.SetCountLabel(count);
        if (picked) {
          form.Lot.NProgramma = ZeroFill(chosen, 2);
          number = QString::fromStdString(form.Lot.NProgramma);
        }
      }
    }
    // A usable program is read and selected in the combo without firing activated, so
    // ProgrammaChange does not run again.
    if (chosen >= 1 && chosen <= programs.Count()) {
      program = form.ReadProgram(static_cast<int>(chosen));
      const QSignalBlocker block(form.Programma);
      form.Programma->setCurrentIndex(static_cast<int>(chosen) - 1);
    }
  }
  // The program goes in first, because Refresh's chart reads the class names. The baseline is
  // taken last, so the lot just loaded counts as unchanged.
  form.ShowProgram(number, program);
  form.ShowLotTexts(form.Lot);
  form.Refresh();
  form.MarkUnchanged();
}

rcBolla TNewBolla::Edited() const {
  // The totals come from Lot; every text comes from the fields, and the date and time come through
  // DateText and TimeText.
  rcBolla saved = Lot;  // the measured totals, whatever the fields show
  saved.NProgramma = NProgramma->text().toStdString();
  saved.Numero = Numero->text().toStdString();
  saved.DataBolla = DateText();
  saved.TimeBolla = TimeText();
  // The note is written back without carriage-return/line-feed pairs.
  saved.Note = OneLine(Note->text()).toStdString();
  saved.CodProd = CodProd->text().toStdString();
  saved.NomeProd = NomeProd->text().toStdString();
  saved.TotalePart = TotalePart->text().toStdString();
  return saved;
}

void SaveLotFromEditor(TNewBolla& form, rcBolla& lot) {
  // The form's Lot becomes the edited record and the new unchanged state before it is copied out.
  form.Lot = form.Edited();
  form.MarkUnchanged();
  lot = form.Lot;
}
