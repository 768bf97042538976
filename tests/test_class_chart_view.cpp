// The class chart as the window and the paper draw it.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ClassChartView.h"

namespace {
ClassChartData Bars(std::initializer_list<ClassBar> bars) {
  return ClassChartData{bars};
}
}  // namespace

TEST(ClassChartView, BarsGoInClassOrderAndFollowEachReadingInPlace) {
  for (const bool names : {true, false}) {
    cClassChart::Look look = cClassChart::PaperLook();
    look.names = names;
    cClassChart chart(look);
    chart.Show(Bars({{"EXTRA", 12.34, 61.7}, {"AA", 7.66, 38.3}, {"A", 0, 0}}));
    EXPECT_EQ(chart.Values(), (std::vector<double>{12.3, 7.7, 0}));
    EXPECT_EQ(chart.Categories(), names ? QStringList({"EXTRA  61,7 %", "AA  38,3 %", "A  0,0 %"})
                                        : QStringList({"1", "2", "3"}));
    EXPECT_EQ(chart.AxisMax(), 20);  // 12.3 kg with room for its label
    // A heavier reading: the axis grows; a whole kilogram from 100 kg.
    chart.Show(Bars({{"EXTRA", 150.44, 75}, {"AA", 50.2, 25}}));
    EXPECT_EQ(chart.Values(), (std::vector<double>{150, 50.2}));
    EXPECT_EQ(chart.AxisMax(), 200);
    // A lighter one keeps the axis while it still fills a good part of it.
    chart.Show(Bars({{"EXTRA", 90, 75}, {"AA", 30, 25}}));
    EXPECT_EQ(chart.AxisMax(), 200);
    chart.Show(Bars({{"EXTRA", 9, 75}, {"AA", 3, 25}}));
    EXPECT_EQ(chart.AxisMax(), 20);
    chart.Show({});
    EXPECT_TRUE(chart.Values().empty());
    EXPECT_TRUE(chart.Categories().isEmpty());
  }
}

TEST(ClassChartView, TwoClassesOfOneNameAndShareKeepTheirOwnBars) {
  cClassChart chart(cClassChart::PaperLook());
  chart.Show(Bars({{"A", 5, 50}, {"A", 5, 50}}));
  EXPECT_EQ(chart.Values(), (std::vector<double>{5, 5}));
  ASSERT_EQ(chart.Categories().size(), 2);
  EXPECT_NE(chart.Categories()[0], chart.Categories()[1]);
}

TEST(ClassChartView, OnPaperTheBarsStandInProportionToTheirWeights) {
  QImage page(800, 400, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    QPainter painter(&page);
    DrawClassChart(painter, QRectF(0, 0, 800, 400), Bars({{"EXTRA", 100, 66.7}, {"AA", 50, 33.3}}));
  }
  // Each bar's length in grey pixels along the middle of its row: the
  // first class in the upper half, the second in the lower.
  const QColor bar = cClassChart::PaperLook().bar;
  auto longest = [&](int from, int to) {
    int best = 0;
    for (int y = from; y < to; ++y) {
      int run = 0;
      for (int x = 0; x < page.width(); ++x)
        if (page.pixelColor(x, y) == bar) ++run;
      best = std::max(best, run);
    }
    return best;
  };
  const int first = longest(0, 200), second = longest(200, 400);
  ASSERT_GT(second, 20);
  EXPECT_NEAR(static_cast<double>(first) / second, 2.0, 0.05);
}
