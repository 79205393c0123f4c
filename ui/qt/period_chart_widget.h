// The plan's dialog's chart on Qt: draws the core's display list (window/period_chart.h) with
// QPainter, scaled from the chart's dialog units to the widget's pixels, in the dialog's font
// and in the inks the core works out from the widget's palette (its window and text colours),
// so that a dark theme draws it as readably as a light one. It tells screen readers the chart's
// figures (its accessible name and description, and its tooltip); over a day with traffic the
// tooltip says that day's figures instead, and over a block's or a correction's mark what it is.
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
  // What the chart is drawn over and in: the palette's window and text colours.
  ChartPalette Palette() const;
  // The tip for a point of the widget: a block's or a correction's mark's there, else the day's
  // there, else the chart's description.
  QString TipAt(const QPoint& pixel) const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  PeriodChart chart_;
};

}  // namespace ombrisk
