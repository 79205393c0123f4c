// The plan's dialog's chart on Qt: draws the core's display list (window/period_chart.h) with
// QPainter, scaled from the chart's dialog units to the widget's pixels, in the dialog's font
// and the palette's text colour, and tells screen readers the chart's figures (its accessible
// name and description, and its tooltip).
#pragma once

#include <QWidget>

#include "window/period_chart.h"

namespace ombrisk {

class PeriodChartWidget : public QWidget {
 public:
  explicit PeriodChartWidget(QWidget* parent = nullptr);

  // Shows this chart from now on.
  void SetChart(const PeriodChart& chart);
  const PeriodChart& Chart() const { return chart_; }

  // A point of the chart's coordinates in the widget's pixels, as the chart is drawn now.
  QPointF ToPixels(const ChartPoint& point) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PeriodChart chart_;
};

}  // namespace ombrisk
