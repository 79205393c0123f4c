#include "ui/qt/period_chart_widget.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <QBrush>
#include <QColor>
#include <QHelpEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QToolTip>

#include "ui/qt/qt_text.h"

namespace ombrisk {
namespace {

// A bar's hatching: stripes of the background across it, this far apart and this wide, whole
// pixels (smoothed, thin stripes would blend with the ink into a pale tone of it); the room over
// the budget: thin smoothed lines of its ink, further apart, over the background.
constexpr double kBarHatchSpacing = 2.5;  // dialog units
constexpr double kBarHatchWidth = 0.6;
constexpr double kBandHatchSpacing = 6.0;
constexpr double kBandHatchWidth = 0.35;
// The free hours' crossing: lines of the ink both ways over the background, inside a frame.
constexpr double kCrossSpacing = 2.0;
constexpr double kCrossWidth = 0.4;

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

layout::Rgb RgbOf(const QColor& colour) {
  return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
          static_cast<std::uint8_t>(colour.blue())};
}

// Draws the display list in the widget's pixels.
class Drawing {
 public:
  Drawing(QPainter& painter, const QSize& size, const ChartPalette& palette)
      : painter_(painter),
        across_(size.width() / static_cast<double>(kChartWidth)),
        down_(size.height() / static_cast<double>(kChartHeight)),
        palette_(palette) {}

  QColor Colour(ChartInk ink) const {
    const layout::Rgb rgb = InkColour(ink, palette_);
    return {rgb.r, rgb.g, rgb.b};
  }
  QColor Background() const {
    return {palette_.background.r, palette_.background.g, palette_.background.b};
  }
  QRectF Box(const ChartBox& box) const {
    return {box.left * across_, box.top * down_, box.width * across_, box.height * down_};
  }
  QPointF Point(const ChartPoint& point) const { return {point.x * across_, point.y * down_}; }

  // Lines up to the right across a rectangle, and with `both` down to the right as well.
  void Hatch(const QRectF& rect, const QColor& ink, double spacing, double width, bool smooth,
             bool both = false) {
    painter_.save();
    painter_.setClipRect(rect);
    painter_.setRenderHint(QPainter::Antialiasing, smooth);
    painter_.setPen(QPen(ink, std::max(1.0, width * down_), Qt::SolidLine, Qt::FlatCap));
    const double step = spacing * down_;
    for (double x = rect.left() - rect.height(); x < rect.right(); x += step) {
      painter_.drawLine(QPointF(x, rect.bottom()), QPointF(x + rect.height(), rect.top()));
      if (both)
        painter_.drawLine(QPointF(x, rect.top()), QPointF(x + rect.height(), rect.bottom()));
    }
    painter_.restore();
  }

  void Fill(const ChartBox& box, ChartInk ink, ChartFill fill) {
    const QRectF rect = Box(box);
    painter_.setRenderHint(QPainter::Antialiasing, false);
    if (fill == ChartFill::kCrossed) {
      // The background inside a frame of the ink, crossed by lines of it.
      painter_.fillRect(rect, Background());
      Hatch(rect, Colour(ink), kCrossSpacing, kCrossWidth, false, true);
      painter_.save();
      painter_.setPen(QPen(Colour(ink), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      painter_.setBrush(Qt::NoBrush);
      painter_.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
      painter_.restore();
      return;
    }
    painter_.fillRect(rect, Colour(ink));
    if (fill == ChartFill::kHatched) {
      Hatch(rect, Background(), kBarHatchSpacing, kBarHatchWidth, false);
    }
  }

  // A square filled with the ink, or a diamond inside the mark's box.
  void Mark(const ChartMark& mark) {
    const QRectF rect = Box(mark.box);
    painter_.save();
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(Colour(mark.ink));
    if (mark.shape == ChartMarkShape::kSquare) {
      painter_.setRenderHint(QPainter::Antialiasing, false);
      painter_.drawRect(rect);
    } else {
      painter_.setRenderHint(QPainter::Antialiasing, true);
      const QPointF centre = rect.center();
      painter_.drawPolygon(
          QPolygonF({QPointF(centre.x(), rect.top()), QPointF(rect.right(), centre.y()),
                     QPointF(centre.x(), rect.bottom()), QPointF(rect.left(), centre.y())}));
    }
    painter_.restore();
  }

  // Smoothed where it slants; level and upright lines on whole pixels, so that they stay sharp
  // and of their ink.
  void Line(const std::vector<ChartPoint>& points, ChartInk ink, ChartStroke stroke, double width) {
    bool slants = false;
    for (std::size_t i = 1; i < points.size(); ++i) {
      slants = slants || (points[i].x != points[i - 1].x && points[i].y != points[i - 1].y);
    }
    painter_.setRenderHint(QPainter::Antialiasing, slants);
    painter_.setBrush(Qt::NoBrush);
    painter_.setPen(QPen(Colour(ink), width * down_, StyleOf(stroke), Qt::FlatCap, Qt::RoundJoin));
    QPolygonF polygon;
    for (const ChartPoint& point : points) polygon << Point(point);
    painter_.drawPolyline(polygon);
  }

  void Draw(const PeriodChart& chart) {
    painter_.fillRect(QRectF(0.0, 0.0, kChartWidth * across_, kChartHeight * down_), Background());
    for (const ChartBand& band : chart.bands) {
      if (band.fill == ChartFill::kHatched) {
        Hatch(Box(band.box), Colour(band.ink), kBandHatchSpacing, kBandHatchWidth, true);
      } else {
        painter_.fillRect(Box(band.box), Colour(band.ink));
      }
    }
    for (const ChartLine& line : chart.grid) Line(line.points, line.ink, line.stroke, line.width);
    for (const ChartBar& bar : chart.bars) Fill(bar.box, bar.ink, bar.fill);
    for (const ChartLine& line : chart.lines) Line(line.points, line.ink, line.stroke, line.width);
    for (const ChartMark& mark : chart.marks) Mark(mark);
    for (const ChartKey& key : chart.keys) {
      if (key.line) {
        const double middle = key.box.top + key.box.height / 2.0;
        Line({{key.box.left, middle}, {key.box.Right(), middle}}, key.ink, key.stroke, key.width);
      } else {
        Fill(key.box, key.ink, key.fill);
      }
    }
    for (const ChartLabel& label : chart.labels) {
      if (label.backed) painter_.fillRect(Box(label.box), Background());
      painter_.setPen(Colour(label.ink));
      painter_.drawText(
          Box(label.box),
          static_cast<int>(AlignmentOf(label.align) | Qt::AlignVCenter | Qt::TextDontClip),
          ToQString(label.text));
    }
  }

 private:
  QPainter& painter_;
  double across_;
  double down_;
  ChartPalette palette_;
};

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

ChartPalette PeriodChartWidget::Palette() const {
  return {RgbOf(palette().color(QPalette::Window)), RgbOf(palette().color(QPalette::WindowText))};
}

QString PeriodChartWidget::TipAt(const QPoint& pixel) const {
  const double x = pixel.x() * static_cast<double>(kChartWidth) / std::max(1, width());
  const double y = pixel.y() * static_cast<double>(kChartHeight) / std::max(1, height());
  const auto holds = [x, y](const ChartBox& box) {
    return x >= box.left && x < box.Right() && y >= box.top && y < box.Bottom();
  };
  // A mark is small: a unit around it still takes its tip.
  for (const ChartMark& mark : chart_.marks) {
    const ChartBox around{mark.box.left - 1.0, mark.box.top - 1.0, mark.box.width + 2.0,
                          mark.box.height + 2.0};
    if (!mark.tip.empty() && holds(around)) return ToQString(mark.tip);
  }
  for (const ChartDay& day : chart_.days) {
    if (x >= day.box.left && x < day.box.Right() && y >= day.box.top && y < day.box.Bottom()) {
      return ToQString(day.tip);
    }
  }
  return toolTip();
}

bool PeriodChartWidget::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    if (const auto* help = dynamic_cast<QHelpEvent*>(event)) {
      QToolTip::showText(help->globalPos(), TipAt(help->pos()), this);
      return true;
    }
  }
  return QWidget::event(event);
}

void PeriodChartWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setFont(font());
  Drawing(painter, size(), Palette()).Draw(chart_);
}

}  // namespace ombrisk
