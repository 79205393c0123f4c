// The chart of the current period in the plan's dialog, worked out once for both front ends as
// a display list of two plots over one day axis, so that no value is read against an axis not
// its own. Above, in roubles for the period: the period's cost day by day as a line from the fee
// up, its projection to the period's end dashed, the budget as a horizontal line with the room
// above it hatched. Beneath, in megabytes a day: a bar a day with traffic, what was received
// below and what was sent above it, the part that cost money (beyond the included traffic)
// hatched; a day with any traffic at all shows, however little. With a tariff, the traffic of
// its free hours (a band's rows that cost nothing or left the package alone) stands apart on
// top of the day's bar, crossed; the blocks bought and the operator's corrections are marked
// on their days at the foot of the cost's plot, each with a tip naming it. Each plot names what it
// draws in a key over it (the budget's name always), the lines' names that find no room there
// beside their lines where they cut none; every day with traffic says its figures in a tip.
//
// Everything stands in the chart's own coordinates: dialog units from its top left corner, in a
// chart of kChartWidth x kChartHeight (the layout table gives the dialog's chart that size). A
// front end scales them to its pixels, across by the chart's width now over kChartWidth. A
// label is a box for its text, worked out from kChartCharWidth a character and kChartTextHeight
// a line (wide for the dialog's font at 8 points), so that no two labels meet; a front end
// draws each text inside its box, aligned as the label says, in its dialog font.
//
// Colours are roles (ChartInk) until the front end draws: InkColour works each out from the
// palette it passes (its window's background and text), dark or light, so that every line, bar
// and label stands apart from the background it is drawn on.
#pragma once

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

// What a part of the chart is drawn as; InkColour() gives its colour under a palette.
enum class ChartInk {
  kText,        // labels, keys' names and the axes: the palette's text colour
  kGrid,        // the grid: a faint tone between the text's colour and the background's
  kCost,        // the period's cost and its projection
  kBudget,      // the budget's line
  kOverBudget,  // the hatching of the room above the budget's line
  kReceived,    // a day's received megabytes
  kSent,        // a day's sent megabytes
};
// Hatched: stripes of the background's colour across the ink, so that they stand apart from
// the ink as much as the ink does from the background. A bar's hatching marks the traffic
// that cost money; the room over the budget is hatched in lines of its ink over the background.
// Crossed: a frame of the ink and lines of it both ways over the background, a lighter face
// than the solid and the hatched ones in the same ink, for the traffic of a tariff's free hours.
enum class ChartFill { kSolid, kHatched, kCrossed };
enum class ChartStroke { kSolid, kDashed, kDotted };
enum class ChartAlign { kLeft, kCentre, kRight };

// A part of a day's bar; a day's parts stand on each other, received below, sent above.
struct ChartBar {
  ChartBox box;
  ChartInk ink = ChartInk::kReceived;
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

// A key's sample before its name: a line across the box's middle drawn as `stroke`, or the box
// filled as a bar is.
struct ChartKey {
  ChartBox box;
  ChartInk ink = ChartInk::kText;
  bool line = false;
  ChartStroke stroke = ChartStroke::kSolid;
  ChartFill fill = ChartFill::kSolid;
  double width = 0.5;  // a line's
};

struct ChartLabel {
  ChartBox box;
  std::string text;
  ChartAlign align = ChartAlign::kLeft;
  ChartInk ink = ChartInk::kText;
  // Drawn on a box of the background's colour, over the hatching and the grid it stands on.
  bool backed = false;
};

// A mark on a day of the cost's plot: a square for a block bought, a diamond for a correction
// of the operator's figure; its tip names it ("Блок 500 Мб: 150 руб"). A key's sample is a
// mark too, with no day (-1) and no tip.
enum class ChartMarkShape { kSquare, kDiamond };
struct ChartMark {
  ChartBox box;
  ChartMarkShape shape = ChartMarkShape::kSquare;
  ChartInk ink = ChartInk::kText;
  int day = -1;  // in the period, its first day 0
  std::string tip;
};

// A day with traffic: its slot across both plots and what its tip says.
struct ChartDay {
  ChartBox box;
  std::string tip;
  int day = 0;  // in the period, its first day 0
};

// An axis from 0 to step x intervals.
struct ChartScale {
  double step = 1.0;
  int intervals = 1;
  double Top() const { return step * intervals; }
};

// The display list, drawn in the order of its members: bands, grid, bars, lines, marks, keys,
// labels. A point over a mark takes the mark's tip, else the day's there.
struct PeriodChart {
  ChartBox plot;             // the period's cost, the budget and the projection stand in it
  ChartBox day_plot;         // beneath it, the days' traffic: the same days across
  ChartScale cost_scale;     // roubles for the period
  ChartScale traffic_scale;  // megabytes a day
  std::vector<ChartBand> bands;
  std::vector<ChartLine> grid;
  std::vector<ChartBar> bars;
  std::vector<ChartLine> lines;
  std::vector<ChartMark> marks;
  std::vector<ChartKey> keys;
  std::vector<ChartLabel> labels;
  std::vector<ChartDay> days;
  // The chart in words, for screen readers: the cost, the budget and how far it was passed,
  // the projection and the days.
  std::string description;
};

// The smallest axis of steps 1, 2 or 5 times a power of ten, a kopeck at least, that reaches
// `value` in at most `max_intervals` steps; nothing to show (zero, below zero or not a number)
// is scaled as a rouble.
ChartScale RoundScale(double value, int max_intervals);

// The tips of the marks: "Блок 500 Мб: 150 руб", "Поправка по оператору: +112 Мб, +12,50 руб"
// (megabytes of the tariff's size; whole amounts without decimals, others with one for
// megabytes and two for roubles; a part that is 0 is left out, unless both are).
std::string BlockTip(const BlockBought& block, const Locale& locale);
std::string CorrectionTip(const CorrectionCharge& correction, const Tariff& tariff,
                          const Locale& locale);

// The chart of the period the figures give, with the plan they were worked out with.
PeriodChart MakePeriodChart(const PeriodFigures& figures, const Plan& plan, const Locale& locale);

// What the chart is drawn over and in: the window's background and its text colour.
struct ChartPalette {
  layout::Rgb background;
  layout::Rgb text;
};
inline constexpr ChartPalette kLightChartPalette{{240, 240, 240}, {0, 0, 0}};

// The relative luminance of an sRGB colour (0 black to 1 white) and the contrast ratio of two
// colours (1 to 21), as accessibility guidelines measure them.
double RelativeLuminance(layout::Rgb colour);
double ContrastRatio(layout::Rgb a, layout::Rgb b);

// The colour of an ink under a palette: a hue told apart by people who see red and green alike
// (blues against oranges), darkened on a light background and lightened on a dark one until it
// stands 4.5 : 1 from the background (lines, whose names may be written in their ink) or 3 : 1
// (bars and hatching); the palette's text for kText, and for kGrid a faint tone of it.
layout::Rgb InkColour(ChartInk ink, const ChartPalette& palette);

}  // namespace ombrisk
