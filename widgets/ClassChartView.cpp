#include "ClassChartView.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QLocale>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "FormLook.h"

namespace {
// A weight as the bar's label gives it: one decimal below 100 kg, whole
// kilograms from there (a short label beside a long bar).
double Rounded(double kg) {
  return kg < 100 ? std::round(kg * 10) / 10 : std::round(kg);
}

QLocale Italian() {
  QLocale italian(QLocale::Italian, QLocale::Italy);
  italian.setNumberOptions(QLocale::OmitGroupSeparator);
  return italian;
}
}  // namespace

cClassChart::Look cClassChart::ScreenLook() {
  Look look;
  look.labelPx = formlook::Px(18);
  look.axisPx = formlook::Px(14);
  look.names = false;
  look.headroom = 2.2;
  return look;
}

cClassChart::Look cClassChart::NamedScreenLook() {
  Look look = ScreenLook();
  look.names = true;
  look.headroom = 1.4;
  return look;
}

cClassChart::Look cClassChart::PaperLook() {
  Look look;
  look.labelPx = 13;
  look.axisPx = 12;
  look.bar = QColor(0x70, 0x70, 0x70);
  look.frame = true;
  return look;
}

cClassChart::cClassChart(const Look& look) : look_(look), chart_(new QChart) {
  chart_->setAnimationOptions(QChart::NoAnimation);
  chart_->legend()->hide();
  chart_->setBackgroundRoundness(0);
  chart_->setMargins(QMargins(2, 2, 2, 2));
  chart_->layout()->setContentsMargins(0, 0, 0, 0);
  chart_->setLocalizeNumbers(true);
  chart_->setLocale(Italian());
  if (look.frame) {
    chart_->setPlotAreaBackgroundVisible(true);
    chart_->setPlotAreaBackgroundPen(QPen(Qt::black, 1));
    chart_->setPlotAreaBackgroundBrush(Qt::white);
  }

  series_ = new QHorizontalBarSeries;
  set_ = new QBarSet(QStringLiteral("Kg"));
  set_->setColor(look.bar);
  set_->setBorderColor(look.bar);
  set_->setLabelColor(look.text);
  set_->setLabelFont(formlook::Font(look.labelPx));
  series_->append(set_);
  series_->setBarWidth(0.7);
  series_->setLabelsVisible(true);
  series_->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
  series_->setLabelsFormat(QStringLiteral("@value"));
  series_->setLabelsPrecision(12);  // whole figures, never written with an exponent
  chart_->addSeries(series_);

  classes_ = new QBarCategoryAxis;
  classes_->setLabelsFont(formlook::Font(look.labelPx));
  classes_->setLabelsColor(look.text);
  classes_->setGridLineVisible(false);
  classes_->setLabelsVisible(look.names);
  classes_->setTruncateLabels(false);  // a name and share whole, never "..."
  chart_->addAxis(classes_, Qt::AlignLeft);
  series_->attachAxis(classes_);

  weights_ = new QValueAxis;
  weights_->setLabelsFont(formlook::Font(look.axisPx, false));
  weights_->setLabelsColor(look.text);
  weights_->setTitleText(QStringLiteral("Kg"));
  weights_->setTitleFont(formlook::Font(look.axisPx));
  weights_->setTitleBrush(look.text);
  weights_->setTickCount(3);
  chart_->addAxis(weights_, Qt::AlignBottom);
  series_->attachAxis(weights_);
  axisMax_ = AxisTop(0, look.headroom);
  weights_->setRange(0, axisMax_);
  weights_->setLabelFormat(QStringLiteral("%.1f"));
}

QString cClassChart::CategoryText(const ClassBar& bar) {
  return QString::fromStdString(bar.name) + QStringLiteral("  ") + Italian().toString(bar.share, 'f', 1) +
         QStringLiteral(" %");
}

double cClassChart::AxisTop(double heaviest, double headroom) {
  const double wanted = std::max(heaviest * headroom, 1.0);
  double step = std::pow(10.0, std::floor(std::log10(wanted)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * step >= wanted) return m * step;
  return 10 * step;
}

void cClassChart::Show(const ClassChartData& data) {
  // A horizontal chart counts its categories from the bottom: the classes
  // go in last to first, so that class 1 stands on top as in the table.
  QStringList categories;
  categories.reserve(static_cast<qsizetype>(data.bars.size()));
  double heaviest = 0;
  for (const ClassBar& bar : data.bars) {
    // The axis takes each category once: unnamed ones go by their place.
    QString text = look_.names ? CategoryText(bar) : QString::number(categories.size() + 1);
    while (categories.contains(text))
      text += QChar(0x200B);  // two classes of one name: a zero-width mark apart
    categories.push_back(text);
    heaviest = std::max(heaviest, Rounded(bar.kg));
  }
  std::reverse(categories.begin(), categories.end());
  if (categories != categories_) {
    categories_ = categories;
    classes_->setCategories(categories_);
  }
  const qsizetype n = static_cast<qsizetype>(data.bars.size());
  if (set_->count() > n) set_->remove(n, set_->count() - n);
  for (qsizetype i = 0; i < n; ++i) {
    const double kg = Rounded(data.bars[static_cast<size_t>(n - 1 - i)].kg);
    if (i < set_->count()) {
      if (set_->at(i) != kg) set_->replace(i, kg);
    } else {
      set_->append(kg);
    }
  }
  // The axis keeps its top while the heaviest bar fits and still fills a
  // good part of it: the bars do not jump at every reading.
  const double top = AxisTop(heaviest, look_.headroom);
  if (heaviest * look_.headroom > axisMax_ || top < axisMax_ / 4) {
    axisMax_ = top;
    weights_->setRange(0, axisMax_);
    // The middle tick of a small axis is a half kilogram.
    weights_->setLabelFormat(axisMax_ < 10 ? QStringLiteral("%.1f") : QStringLiteral("%.0f"));
  }
}

QStringList cClassChart::Categories() const {
  QStringList shown = categories_;
  std::reverse(shown.begin(), shown.end());
  return shown;
}

std::vector<double> cClassChart::Values() const {
  std::vector<double> values;
  for (qsizetype i = set_->count(); i-- > 0;) values.push_back(set_->at(i));
  return values;
}

TClassChart::TClassChart(QWidget* parent, const cClassChart::Look& look)
    : QChartView(parent), builder_(look) {
  setObjectName("ClassChart");
  setChart(builder_.Chart());
  setRenderHint(QPainter::Antialiasing, false);  // bars are rectangles: crisp and cheaper
  setFrameStyle(QFrame::NoFrame);
  // The width the exits frame leaves, however little: never wider.
  setMinimumSize(formlook::Px(QSize(110, 200)));
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void DrawClassChart(QPainter& painter, const QRectF& target, const ClassChartData& data) {
  if (target.width() < 1 || target.height() < 1) return;
  cClassChart builder(cClassChart::PaperLook());
  QGraphicsScene scene;
  scene.addItem(builder.Chart());  // the scene owns the chart from here
  // Laid out 600 wide, as tall as the target's shape asks, and scaled.
  const QRectF source(0, 0, 600, 600 * target.height() / target.width());
  builder.Show(data);
  builder.Chart()->setGeometry(source);
  // No view, no event loop: the axes are laid out for their labels now.
  builder.Chart()->layout()->activate();
  scene.setSceneRect(source);
  painter.save();
  scene.render(&painter, target, source, Qt::IgnoreAspectRatio);
  painter.restore();
}
