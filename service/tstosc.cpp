/*
 * Builds the oscilloscope dialog. It draws one trace's samples as three series, before, inside and
 * after the weighing window of the traced line. Controls set the line, trigger threshold and zero
 * phase, plus each line's window start and end. "Cattura" builds a trigger from the line and
 * threshold and asks start_ to begin. While running, ShowTrace may append each rcTracciaGrafica to
 * a file, then updates coverage and figures and redraws. A one-second timer warns after three
 * quiet seconds. "Ferma" or any close stops the stream through stop_, and "Aggiorna" accepts the
 * dialog.
 */
#include "tstosc.h"

#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineSeries>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QValueAxis>
#include <algorithm>

#include "DataFiles.h"
#include "FixedWidth.h"
#include "ServiceLook.h"
#include "TraceFile.h"

namespace {

QString Right4(int value) { return QString::fromStdString(PadLeft(std::to_string(value), 4)); }

QLineSeries* NewCurve(QChart* chart, const QColor& colour) {
  auto* series = new QLineSeries(chart);
  QPen pen(colour);
  pen.setWidthF(formlook::Px(3));
  series->setPen(pen);
  chart->addSeries(series);
  return series;
}

// Each pair becomes a point (sample position, value), and replace swaps the whole series in one
// call.
void Fill(QLineSeries* series, const std::vector<std::pair<int, int>>& run) {
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(run.size()));
  for (auto [point, value] : run) points.append(QPointF(point, value));
  series->replace(points);
}

// How many one-second looks without a trace before the window says so.
constexpr int kQuietSeconds = 3;

}  // namespace

// windowStart_ and windowEnd_ hold one window per line, indexed by line - 1. They start as copies
// of the setup's windows, which this dialog then edits.
TTestOscilloscopio::TTestOscilloscopio(const Setup& setup, OperatorDialogs& dialogs, Start start, Stop stop,
                                       QWidget* parent)
    : QDialog(parent),
      dialogs_(dialogs),
      start_(std::move(start)),
      stop_(std::move(stop)),
      folder_(setup.folder),
      referencePhase_(setup.phase),
      windowStart_(setup.windowStart),
      windowEnd_(setup.windowEnd),
      coverage_(setup.cups),
      cups_(setup.cups) {
  setObjectName("TestOscilloscopio");
  setWindowTitle("Funzione Oscilloscopio");
  formlook::Apply(this);
  setModal(true);

  // The chart: the value axis 0..1023, the hundred points along the bottom
  // numbered every five; green inside the weighing window, red outside.
  chart_ = new QChart;
  chart_->setAnimationOptions(QChart::NoAnimation);
  chart_->legend()->hide();
  chart_->setMargins(QMargins(formlook::Px(4), formlook::Px(4), formlook::Px(8), formlook::Px(4)));
  chart_->setBackgroundRoundness(0);
  const QColor red(255, 0, 0);
  before_ = NewCurve(chart_, red);
  inside_ = NewCurve(chart_, QColor(0, 128, 0));
  after_ = NewCurve(chart_, red);
  axisX_ = new QValueAxis(chart_);
  axisX_->setRange(0, 100);
  // Numbered every ten points, a line at every five: twenty-one numbers do
  // not fit under the chart of a 1024 x 768 panel.
  axisX_->setTickCount(11);
  axisX_->setMinorTickCount(1);
  axisX_->setLabelFormat("%d");
  axisY_ = new QValueAxis(chart_);
  axisY_->setLabelFormat("%d");
  // Dynamic ticks anchored at 0 fall on multiples of the interval SetAxis sets, not on fractions
  // of the range.
  axisY_->setTickType(QValueAxis::TicksDynamic);
  axisY_->setTickAnchor(0);
  for (QValueAxis* axis : {axisX_, axisY_}) axis->setLabelsFont(formlook::Font(14, false));
  chart_->addAxis(axisX_, Qt::AlignBottom);
  chart_->addAxis(axisY_, Qt::AlignLeft);
  for (QLineSeries* s : {before_, inside_, after_}) {
    s->attachAxis(axisX_);
    s->attachAxis(axisY_);
  }
  // This needs axisY_ to exist already, so it comes after the axes are built.
  SetAxis(0, 1023);
  Chartfx1 = new QChartView(chart_, this);
  Chartfx1->setObjectName("Chartfx1");
  Chartfx1->setRenderHint(QPainter::Antialiasing, false);
  Chartfx1->setMinimumSize(formlook::Px(420), formlook::Px(300));

  // The controls on the right of the chart.
  auto* controls = new QGridLayout;
  controls->setVerticalSpacing(formlook::Px(6));
  int row = 0;
  auto add = [&](const QString& caption, QWidget* widget) {
    controls->addWidget(servicelook::NewLabel(this, caption, 18), row, 0);
    controls->addWidget(widget, row, 1);
    ++row;
  };
  auto number = [](int p) { return QString::number(p); };
  // The line runs from 1 to 4 and starts at 1.
  UpDown1 = new TUpDown("UpDown1", 1, 4, 1, number, this);
  add("Linea in esame", UpDown1);
  // The trigger threshold runs from 100 to 1000, starts at 300, and is shown zero-padded to 3
  // digits.
  UpDown2 = new TUpDown("UpDown2", 100, 1000, 300,
                        [](int p) { return QString::fromStdString(ZeroPad(std::to_string(p), 3)); }, this);
  add("Soglia lnnesco", UpDown2);
  // The phase is clamped into 0..99, so an out-of-range setup phase still opens the dialog.
  UpDown3 = new TUpDown("UpDown3", 0, 99, std::clamp(setup.phase, 0, 99), number, this);
  add("Fase Zero", UpDown3);
  Update = servicelook::NewKey(this, "Update", "Aggiorna");
  controls->addWidget(Update, row++, 1);
  Inizio = new TUpDown("Inizio", 1, 100, std::clamp(windowStart_[0], 1, 100), number, this);
  add("Inizio", Inizio);
  Fine = new TUpDown("Fine", 1, 100, std::clamp(windowEnd_[0], 1, 100), number, this);
  add("Fine", Fine);
  saveflag = new QCheckBox("Salva su File", this);
  saveflag->setObjectName("saveflag");
  saveflag->setFont(formlook::Font(18));
  saveflag->setStyleSheet(QString("QCheckBox::indicator { width: %1px; height: %1px; }").arg(formlook::Px(32)));
  saveflag->setChecked(false);
  controls->addWidget(saveflag, row++, 0, 1, 2);
  copertura = servicelook::NewValue(this, "copertura", QString::fromStdString(coverage_.Text()), 24);
  add("Copertura", copertura);

  // Cup, minimum and maximum of the last trace, side by side.
  auto* figures = new QGridLayout;
  const char* captions[] = {"Tazza", "minimo", "massimo"};
  // Pointers to the three members let the loop assign Tazza, Minimo and Massimo. Each field's
  // object name is its caption.
  QLabel** values[] = {&Tazza, &Minimo, &Massimo};
  for (int k = 0; k < 3; ++k) {
    figures->addWidget(servicelook::NewLabel(this, captions[k], 16), 0, k, Qt::AlignCenter);
    *values[k] = servicelook::NewValue(this, captions[k], "", 24);
    (*values[k])->setMinimumSize(formlook::Px(90), formlook::Px(44));
    figures->addWidget(*values[k], 1, k);
  }
  controls->addLayout(figures, row++, 0, 1, 2);
  controls->setRowStretch(row, 1);

  Stato = servicelook::NewState(this);
  auto* left = new QVBoxLayout;
  left->addWidget(Chartfx1, 1);
  left->addWidget(Stato);
  auto* content = new QHBoxLayout;
  content->addLayout(left, 1);
  content->addLayout(controls);

  Button1 = servicelook::NewKey(this, "Button1", "Zoom");
  Button2 = servicelook::NewKey(this, "Button2", "Globale");
  Capture = servicelook::NewKey(this, "Capture", "Cattura");
  // Capture stays off until SetLineReady is called.
  Capture->setEnabled(false);
  BitBtn1 = servicelook::NewKey(this, "BitBtn1", "Chiudi");
  servicelook::Arrange(this, content, {Button1, Button2, Capture, BitBtn1});
  // The whole panel: the chart takes what the controls leave.
  QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  if (screen) resize(screen->availableGeometry().size());

  connect(UpDown1, &TUpDown::Changed, this, &TTestOscilloscopio::LineChosen);
  connect(UpDown3, &TUpDown::Changed, this, [this] { Redraw(); });
  connect(Inizio, &TUpDown::Changed, this, &TTestOscilloscopio::WindowMoved);
  connect(Fine, &TUpDown::Changed, this, &TTestOscilloscopio::WindowMoved);
  // "Aggiorna" closes the dialog as accepted, and done below then stops any running trace.
  connect(Update, &QPushButton::clicked, this, &QDialog::accept);
  connect(Capture, &QPushButton::clicked, this, &TTestOscilloscopio::CaptureClick);
  connect(Button1, &QPushButton::clicked, this, &TTestOscilloscopio::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TTestOscilloscopio::Button2Click);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  quiet_.setInterval(1000);
  connect(&quiet_, &QTimer::timeout, this, &TTestOscilloscopio::WatchTraces);
}

void TTestOscilloscopio::SetAxis(int lower, int upper) {
  // About eight steps of a round size (1, 2 or 5 times a power of ten; 128
  // on the whole scale, the unit's own steps).
  const int span = upper - lower;
  // For example, a span of 1023 gives 128. A span of 300 gives 300 / 8 = 37.5, so unit becomes 10,
  // and since 37.5 is under 50 but at least 20, the step is 20. A span of 0 gives 1.
  double step = 128;
  if (span < 1000) {
    double unit = 1;
    while (unit * 10 <= span / 8.0) unit *= 10;
    step = span / 8.0 >= 5 * unit ? 5 * unit : span / 8.0 >= 2 * unit ? 2 * unit : unit;
  }
  axisY_->setTickInterval(step);
  axisY_->setRange(lower, upper);
}

std::pair<double, double> TTestOscilloscopio::Axis() const { return {axisY_->min(), axisY_->max()}; }

void TTestOscilloscopio::LineChosen(int line) {
  // The coverage counts the cups of the line chosen.
  coverage_ = service::cTraceCoverage(cups_);
  copertura->setText(QString::fromStdString(coverage_.Text()));
  const size_t k = static_cast<size_t>(line - 1);
  // The blockers keep WindowMoved from firing while Inizio has moved and Fine has not. Otherwise
  // it would write the new line's start together with the previous line's end into the new line's
  // window.
  const QSignalBlocker a(Inizio), b(Fine);
  Inizio->SetPosition(windowStart_[k]);
  Fine->SetPosition(windowEnd_[k]);
}

void TTestOscilloscopio::WindowMoved() {
  // Both ends are stored for the line shown in UpDown1, which may differ from the traced line.
  const size_t k = static_cast<size_t>(UpDown1->Position() - 1);
  windowStart_[k] = Inizio->Position();
  windowEnd_[k] = Fine->Position();
  // The colours follow the window of the line traced.
  if (UpDown1->Position() == tracedLine_) Redraw();
}

void TTestOscilloscopio::ClearChart() {
  haveTrace_ = false;
  // drawn_ is emptied together with the series, so no runs of the previous trace remain.
  drawn_ = {};
  for (QLineSeries* s : {before_, inside_, after_}) s->clear();
  for (QLabel* l : {Tazza, Minimo, Massimo}) l->clear();
}

void TTestOscilloscopio::Redraw() {
  // With no trace there is nothing to split, and phase or window changes only update the stored
  // values.
  if (!haveTrace_) return;
  const size_t k = static_cast<size_t>(tracedLine_ - 1);
  // The shift is CurrentPhase() less the phase the dialog opened with. For example, opening at 20
  // with the chosen phase at 25 shifts by 5.
  const int shift = CurrentPhase() - referencePhase_;
  // The curves are built with the traced line's window and then split into the before, inside and
  // after runs of that same window.
  drawn_ = service::RunsOf(service::CurvesOf(samples_, shift, windowStart_[k], windowEnd_[k]), windowStart_[k],
                           windowEnd_[k]);
  Fill(before_, drawn_.before);
  Fill(inside_, drawn_.inside);
  Fill(after_, drawn_.after);
}

void TTestOscilloscopio::SetLineReady() {
  lineReady_ = true;
  // While a start is pending, Capture stays off even once the line is ready.
  Capture->setEnabled(!starting_);
}

void TTestOscilloscopio::CaptureClick() {
  // Presses are ignored during a pending start or before the line is ready.
  if (starting_ || !lineReady_) return;
  // While running, the same key reads "Ferma" and stops the trace.
  if (running_) {
    StopTrace();
    return;
  }
  // The old chart is cleared before the new line is fixed, so nothing of the previous trace is
  // drawn against the new window.
  ClearChart();
  tracedLine_ = UpDown1->Position();
  const auto trigger = service::TraceTrigger(tracedLine_, UpDown2->Position());
  if (!trigger) return;  // the up-downs hold their ranges: never here
  // The line is fixed from now until "Ferma".
  starting_ = true;
  Capture->setEnabled(false);
  UpDown1->setEnabled(false);
  servicelook::SetState(Stato, QString(), false);
  QPointer<TTestOscilloscopio> self(this);
  // The lambda captures only the guard. On failure, the line can be chosen again and the key reads
  // "Cattura".
  start_(*trigger, [self](bool started) {
    if (!self) return;
    self->starting_ = false;
    self->Capture->setEnabled(true);
    self->running_ = started;
    self->UpDown1->setEnabled(!started);
    self->Capture->setText(started ? "Ferma" : "Cattura");
    // The quiet count restarts with each start, so the three seconds run from this point.
    self->quietChecks_ = 0;
    if (started) self->quiet_.start();
  });
}

void TTestOscilloscopio::StopTrace() {
  // running_ drops first, so ShowTrace ignores any trace that arrives after the stop.
  running_ = false;
  quiet_.stop();
  Capture->setText("Cattura");
  UpDown1->setEnabled(true);
  servicelook::SetState(Stato, QString(), false);
  // The answer lambda captures the dialogs object, not the window.
  OperatorDialogs* dialogs = &dialogs_;
  stop_([dialogs](bool stopped) {
    if (!stopped) dialogs->Information(kStopFailed);
  });
}

void TTestOscilloscopio::done(int result) {
  // done is reached by "Chiudi", "Aggiorna" and every other close, so a running trace is always
  // stopped first.
  if (running_) StopTrace();
  QDialog::done(result);
}

void TTestOscilloscopio::ShowTrace(const rcTracciaGrafica& record) {
  // Traces that arrive while not running are dropped whole, neither saved nor counted.
  if (!running_) return;
  // Saving comes before display, so a failed save still lets this trace be drawn.
  SaveTrace(record);
  coverage_.Saw(record.Tazza);
  copertura->setText(QString::fromStdString(coverage_.Text()));
  Tazza->setText(Right4(record.Tazza));
  Minimo->setText(Right4(record.Minimo));
  Massimo->setText(Right4(record.Massimo));
  // record.campioni must hold at least samples_.size() values, since exactly that many are copied.
  std::copy_n(record.campioni.begin(), samples_.size(), samples_.begin());
  minimum_ = record.Minimo;
  maximum_ = record.Massimo;
  haveTrace_ = true;
  // The status is cleared only if the quiet warning was shown.
  if (quietChecks_ >= kQuietSeconds) servicelook::SetState(Stato, QString(), false);
  quietChecks_ = 0;
  Redraw();
  ++tracesDrawn_;
}

void TTestOscilloscopio::SaveTrace(const rcTracciaGrafica& record) {
  // Traces are saved only while the checkbox is ticked.
  if (!saveflag->isChecked()) return;
  const auto name = tracefile::FileName(tracedLine_);
  // When there is no file name for the line, the trace is simply not saved.
  if (!name) return;
  std::string error;
  const std::string trace = tracefile::Record(record.Tazza, record.campioni);
  // On success there is nothing more to do.
  if (tracefile::Append(datafiles::InFolder(folder_, *name), trace, error)) return;
  // Said once: the saving stops, the trace goes on.
  saveflag->setChecked(false);
  const std::string text = "Le tracce non vengono salvate su " + *name + ": " + error;
  servicelook::SetState(Stato, QString::fromStdString(text), true);
  dialogs_.Error(text);
}

void TTestOscilloscopio::WatchTraces() {
  if (!running_) return;
  // The warning fires on exactly the third quiet second. Later ticks keep counting without
  // repeating it, until ShowTrace resets the count.
  if (++quietChecks_ == kQuietSeconds) servicelook::SetState(Stato, kNoTraces, true);
}

void TTestOscilloscopio::Button1Click() {
  // With a trace, Zoom fits the axis that ZoomAxis derives from the trace's minimum and maximum;
  // without one, it falls back to the whole axis.
  const auto [lower, upper] = haveTrace_ ? service::ZoomAxis(minimum_, maximum_) : service::kWholeAxis;
  SetAxis(lower, upper);
}

// "Globale" always returns the axis to the whole scale.
void TTestOscilloscopio::Button2Click() { SetAxis(service::kWholeAxis.first, service::kWholeAxis.second); }
