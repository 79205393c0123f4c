// The chart of the current period in the plan's dialog, worked out once for both front ends as
// a display list: a bar a day for what the day added to the period's cost (the days still to
// come empty), the period's cost day by day as a line from the fee up, the budget as a
// horizontal line with the room above it hatched, the projection to the period's end as a
// dashed line, and the day the included traffic ran out marked; the axes in roubles (the
// period's cost on the left, a day's on the right, both scaled in steps of 1, 2 or 5 times a
// power of ten and sharing their grid lines) and day numbers. Without a plan it is the month's
// days with their cost, as the figures give them.
//
// Everything stands in the chart's own coordinates: dialog units from its top left corner, in a
// chart of kChartWidth x kChartHeight (the layout table gives the dialog's chart that size). A
// front end scales them to its pixels, across by the chart's width now over kChartWidth. A
// label is a box for its text, worked out from kChartCharWidth a character and kChartTextHeight
// a line (wide for the dialog's font at 8 points), so that no two labels meet; a front end
// draws each text inside its box, aligned as the label says, in its dialog font.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/plan.h"
#include "ledger/plan_figures.h"
#include "text/locale.h"
#include "window/layout.h"

namespace ombrisk {

inline constexpr int kChartWidth = 248;  // dialog units
inline constexpr int kChartHeight = 80;
inline constexpr double kChartTextHeight = 7.0;
inline constexpr double kChartCharWidth = 3.2;
// What a screen reader calls the chart; its description says the figures (PeriodChart).
inline constexpr std::string_view kChartName = "График расходов за период";

struct ChartPoint {
  double x = 0.0;
  double y = 0.0;
};

struct ChartBox {
  double left = 0.0;
  double top = 0.0;
  double width = 0.0;
  double height = 0.0;
  double Right() const { return left + width; }
  double Bottom() const { return top + height; }
};

// What a part of the chart is drawn as; InkColour() gives its colour.
enum class ChartInk {
  kText,        // labels and the axis: the theme's text colour
  kGrid,        // the grid: a mid tone of the theme's
  kDay,         // a day's bar
  kDayOver,     // a day's bar once the period's cost is over the budget (hatched too)
  kCost,        // the period's cost and its projection
  kBudget,      // the budget's line
  kOverBudget,  // the hatched room above the budget's line
  kAllowance,   // the day the included traffic ran out
};
enum class ChartFill { kSolid, kHatched };  // hatched: lines across as well as the colour
enum class ChartStroke { kSolid, kDashed, kDotted };
enum class ChartAlign { kLeft, kCentre, kRight };

struct ChartBar {
  ChartBox box;
  ChartInk ink = ChartInk::kDay;
  ChartFill fill = ChartFill::kSolid;
  int day = 0;  // in the period, its first day 0
};

struct ChartBand {
  ChartBox box;
  ChartInk ink = ChartInk::kOverBudget;
  ChartFill fill = ChartFill::kHatched;
};

struct ChartLine {
  std::vector<ChartPoint> points;  // a polyline
  ChartInk ink = ChartInk::kText;
  ChartStroke stroke = ChartStroke::kSolid;
  double width = 0.5;  // dialog units
};

// A small triangle pointing down at `at`, `size` units wide and tall.
struct ChartMark {
  ChartPoint at;
  double size = 3.0;
  ChartInk ink = ChartInk::kAllowance;
};

struct ChartLabel {
  ChartBox box;
  std::string text;
  ChartAlign align = ChartAlign::kLeft;
  ChartInk ink = ChartInk::kText;
  // Drawn on a box of the background's colour, over the hatching and the lines it stands on.
  bool backed = false;
};

// An axis from 0 to step x intervals.
struct ChartScale {
  double step = 1.0;
  int intervals = 1;
  double Top() const { return step * intervals; }
};

// The display list, drawn in the order of its members: bands, grid, bars, lines, marks, labels.
struct PeriodChart {
  ChartBox plot;          // the area the days stand in, between the axes' labels
  ChartScale cost_scale;  // the left axis: the period's cost, the budget, the projection
  ChartScale day_scale;   // the right axis: a day's cost
  std::vector<ChartBand> bands;
  std::vector<ChartLine> grid;
  std::vector<ChartBar> bars;
  std::vector<ChartLine> lines;
  std::vector<ChartMark> marks;
  std::vector<ChartLabel> labels;
  // The chart in words, for screen readers: the cost, the budget, the projection and the days.
  std::string description;
};

// The smallest axis of steps 1, 2 or 5 times a power of ten, a kopeck at least, that reaches
// `value` in at most `max_intervals` steps; nothing to show (zero, below zero or not a number)
// is scaled as a rouble.
ChartScale RoundScale(double value, int max_intervals);

// The chart of the period the figures give, with the plan they were worked out with.
PeriodChart MakePeriodChart(const PeriodFigures& figures, const Plan& plan, const Locale& locale);

// The colour of an ink, which reads on light and dark backgrounds and apart from the others
// without telling red from green (blues against oranges); none for the theme's own text colour
// (kText) and a mid tone of it (kGrid).
std::optional<layout::Rgb> InkColour(ChartInk ink);

}  // namespace ombrisk
