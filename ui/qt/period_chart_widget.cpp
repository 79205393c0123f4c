#include "ui/qt/period_chart_widget.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPen>
#include <QPolygonF>
#include <QRectF>

#include "ui/qt/qt_text.h"

namespace ombrisk {
namespace {

Qt::PenStyle StyleOf(ChartStroke stroke) {
  switch (stroke) {
    case ChartStroke::kDashed:
      return Qt::DashLine;
    case ChartStroke::kDotted:
      return Qt::DotLine;
    case ChartStroke::kSolid:
      break;
  }
  return Qt::SolidLine;
}

Qt::Alignment AlignmentOf(ChartAlign align) {
  switch (align) {
    case ChartAlign::kCentre:
      return Qt::AlignHCenter;
    case ChartAlign::kRight:
      return Qt::AlignRight;
    case ChartAlign::kLeft:
      break;
  }
  return Qt::AlignLeft;
}

}  // namespace

PeriodChartWidget::PeriodChartWidget(QWidget* parent) : QWidget(parent) {
  setAccessibleName(ToQString(kChartName));
}

void PeriodChartWidget::SetChart(const PeriodChart& chart) {
  chart_ = chart;
  const QString description = ToQString(chart_.description);
  if (accessibleDescription() != description) {
    setAccessibleDescription(description);
    setToolTip(description);
  }
  update();
}

QPointF PeriodChartWidget::ToPixels(const ChartPoint& point) const {
  return {point.x * width() / kChartWidth, point.y * height() / kChartHeight};
}

void PeriodChartWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const double across = width() / static_cast<double>(kChartWidth);
  const double down = height() / static_cast<double>(kChartHeight);
  const auto box = [&](const ChartBox& b) {
    return QRectF(b.left * across, b.top * down, b.width * across, b.height * down);
  };
  const auto colour = [this](ChartInk ink) {
    if (const auto rgb = InkColour(ink)) return QColor(rgb->r, rgb->g, rgb->b);
    return palette().color(ink == ChartInk::kGrid ? QPalette::Mid : QPalette::WindowText);
  };
  // Lines up to the right across a rectangle, 4 dialog units apart, 0.5 wide.
  const auto hatch = [&](const QRectF& rect, QColor ink) {
    painter.save();
    painter.setClipRect(rect);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(ink, 0.5 * down, Qt::SolidLine, Qt::FlatCap));
    const double spacing = 4.0 * down;
    for (double x = rect.left() - rect.height(); x < rect.right(); x += spacing) {
      painter.drawLine(QPointF(x, rect.bottom()), QPointF(x + rect.height(), rect.top()));
    }
    painter.restore();
  };
  const auto draw_lines = [&](const std::vector<ChartLine>& lines) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    for (const ChartLine& line : lines) {
      QPen pen(colour(line.ink), line.width * down, StyleOf(line.stroke), Qt::FlatCap,
               Qt::RoundJoin);
      painter.setPen(pen);
      QPolygonF points;
      for (const ChartPoint& point : line.points) points << ToPixels(point);
      painter.drawPolyline(points);
    }
  };

  for (const ChartBand& band : chart_.bands) {
    // Light, so that what stands over it reads.
    QColor ink = colour(band.ink);
    ink.setAlpha(110);
    if (band.fill == ChartFill::kHatched) {
      hatch(box(band.box), ink);
    } else {
      painter.fillRect(box(band.box), ink);
    }
  }
  draw_lines(chart_.grid);
  // The bars unsmoothed, so that their edges fall on whole pixels.
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const ChartBar& bar : chart_.bars) {
    const QRectF rect = box(bar.box);
    painter.fillRect(rect, colour(bar.ink));
    if (bar.fill == ChartFill::kHatched) hatch(rect, colour(ChartInk::kOverBudget));
  }
  draw_lines(chart_.lines);
  painter.setPen(Qt::NoPen);
  for (const ChartMark& mark : chart_.marks) {
    painter.setBrush(colour(mark.ink));
    const QPointF at = ToPixels(mark.at);
    const double half = mark.size * down / 2.0;
    painter.drawPolygon(
        QPolygonF{{at.x() - half, at.y() - 2.0 * half}, {at.x() + half, at.y() - 2.0 * half}, at});
  }
  painter.setFont(font());
  QColor backing = palette().color(QPalette::Window);
  backing.setAlpha(200);
  for (const ChartLabel& label : chart_.labels) {
    if (label.backed) painter.fillRect(box(label.box), backing);
    painter.setPen(colour(label.ink));
    painter.drawText(
        box(label.box),
        static_cast<int>(AlignmentOf(label.align) | Qt::AlignVCenter | Qt::TextDontClip),
        ToQString(label.text));
  }
}

}  // namespace ombrisk
