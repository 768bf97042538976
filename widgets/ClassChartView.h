// The class chart: one horizontal bar per class of the lot, its weight in
// kilograms at the bar's end and its share beside its name, class 1 on top
// as in the class table. One builder (cClassChart) makes and fills the
// chart for every place that shows it: the main window beside the exits
// frame, the lot editor, and the lot and sampling reports on paper.
// No animation: a reading redraws the bars where they now stand.
#pragma once

#include <QChartView>
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QStringList>

#include "ClassChart.h"

class QBarCategoryAxis;
class QBarSet;
class QChart;
class QHorizontalBarSeries;
class QValueAxis;

class cClassChart {
 public:
  struct Look {
    int labelPx = 20;  // class names, shares and the weights on the bars
    int axisPx = 16;   // the kilograms of the weight axis
    QColor bar = QColor(0x1f, 0x6f, 0xb4);
    QColor text = Qt::black;
    bool frame = false;  // a thin frame round the plot (paper)
    // The class axis with each class's name and share; off beside the
    // exits frame, whose rows give both at the same height and leave the
    // narrow chart its width for the bars.
    bool names = true;
    // The weight axis reaches this many times the heaviest bar at least:
    // room for the weight written at the bar's end.
    double headroom = 1.3;
  };
  // The look of the screens, sized for the panel's factor: read from two
  // metres; beside the exits frame (without names), or on a window of its
  // own with the names and shares. The look of the paper: grey bars,
  // black text.
  static Look ScreenLook();
  static Look NamedScreenLook();
  static Look PaperLook();

  explicit cClassChart(const Look& look);
  // The chart made; whoever shows it takes it over (a view, a scene).
  QChart* Chart() const { return chart_; }
  // The bars of data, changed in place: names and shares relabel the class
  // axis only when they changed, the weight axis moves only when the
  // heaviest bar outgrows it or shrinks well below it.
  void Show(const ClassChartData& data);

  // What the chart shows now, class 1 first: the class axis's texts and
  // the bars' weights.
  QStringList Categories() const;
  std::vector<double> Values() const;
  double AxisMax() const { return axisMax_; }

  // "EXTRA  75,5 %": a class and its share as the class axis shows them.
  static QString CategoryText(const ClassBar& bar);
  // The top of the weight axis for the heaviest bar: a round 1, 2 or 5
  // times a power of ten, headroom times it at least.
  static double AxisTop(double heaviest, double headroom);

 private:
  Look look_;
  QChart* chart_;
  QHorizontalBarSeries* series_;
  QBarSet* set_;
  QBarCategoryAxis* classes_;
  QValueAxis* weights_;
  QStringList categories_;
  double axisMax_ = 0;
};

// The chart on a screen: the main window, the lot editor.
class TClassChart : public QChartView {
  Q_OBJECT
 public:
  explicit TClassChart(QWidget* parent = nullptr, const cClassChart::Look& look = cClassChart::ScreenLook());
  void Show(const ClassChartData& data) { builder_.Show(data); }
  const cClassChart& Builder() const { return builder_; }

 private:
  cClassChart builder_;
};

// The chart drawn into target on a page (device units), with the paper
// look: laid out at a size of its own and scaled into target, so that it
// stays vector drawing in a PDF.
void DrawClassChart(QPainter& painter, const QRectF& target, const ClassChartData& data);
