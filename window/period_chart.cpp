#include "window/period_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ledger/local_date.h"
#include "ledger/plan_texts.h"
#include "text/amount_text.h"
#include "text/conversions.h"
#include "text/number_format.h"
#include "text/utf.h"

namespace ombrisk {
namespace {

constexpr int kMaxIntervals = 4;
constexpr double kTitleBottom = kChartTextHeight;
// The plot's top leaves room for half the top tick's label under the titles, its bottom for the
// day numbers.
constexpr double kPlotTop = kTitleBottom + kChartTextHeight / 2.0 + 1.0;
constexpr double kPlotBottom = kChartHeight - kChartTextHeight - 2.0;
constexpr double kLabelGap = 1.5;  // between a label and its axis or another label
constexpr double kBarShare = 0.7;  // of a day's width
constexpr std::string_view kCostTitle = "руб. за период";
constexpr std::string_view kDayTitle = "руб. за день";
constexpr std::string_view kAllowanceText = "Включённый трафик исчерпан";

double Sane(double value) { return std::isfinite(value) ? value : 0.0; }

// The width a text's label takes.
double TextWidth(std::string_view text) {
  return static_cast<double>(Utf8ToUtf16(text).size()) * kChartCharWidth + 2.0;
}

int DecimalsOf(double step) {
  if (step >= 1.0) return 0;
  return step >= 0.1 ? 1 : 2;
}

bool Overlap(const ChartBox& a, const ChartBox& b) {
  return a.left < b.Right() && b.left < a.Right() && a.top < b.Bottom() && b.top < a.Bottom();
}

bool Inside(const ChartBox& inner, const ChartBox& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.Right() <= outer.Right() &&
         inner.Bottom() <= outer.Bottom();
}

// A box of a text's size, its anchor at (x, y): the box's left, centre or right edge at x as
// the alignment says, its top at y.
ChartBox BoxAt(std::string_view text, ChartAlign align, double x, double y) {
  const double width = TextWidth(text);
  double left = x;
  if (align == ChartAlign::kCentre) left = x - width / 2.0;
  if (align == ChartAlign::kRight) left = x - width;
  return {left, y, width, kChartTextHeight};
}

struct Candidate {
  ChartAlign align;
  double x;
  double y;
};

// The labels placed so far; a new one goes to the first of its places that lies within its
// area and meets none of them nor any bar, or nowhere.
class Labels {
 public:
  Labels(std::vector<ChartLabel>& labels, const std::vector<ChartBar>& bars)
      : labels_(labels), bars_(bars) {}

  bool Place(const std::string& text, ChartInk ink, const ChartBox& within,
             const std::vector<Candidate>& candidates) {
    for (const Candidate& candidate : candidates) {
      const ChartBox box = BoxAt(text, candidate.align, candidate.x, candidate.y);
      if (!Inside(box, within)) continue;
      const bool free =
          std::none_of(labels_.begin(), labels_.end(),
                       [&](const ChartLabel& label) { return Overlap(label.box, box); }) &&
          std::none_of(bars_.begin(), bars_.end(),
                       [&](const ChartBar& bar) { return Overlap(bar.box, box); });
      if (!free) continue;
      labels_.push_back({box, text, candidate.align, ink, true});
      return true;
    }
    return false;
  }

 private:
  std::vector<ChartLabel>& labels_;
  const std::vector<ChartBar>& bars_;
};

// What each day added, the period's cost at each day's end, and the day the included traffic
// ran out.
struct Tally {
  std::vector<double> charged;
  std::vector<double> cumulative;
  std::optional<std::size_t> allowance_day;
};

Tally TallyDays(const PeriodFigures& figures, const Plan& plan, std::size_t days,
                std::size_t elapsed, double fee) {
  Tally tally{std::vector<double>(days, 0.0), std::vector<double>(days, fee), std::nullopt};
  const double included = plan.IncludedOctets();
  double octets = 0.0;
  for (const DayCharge& row : figures.day_rows) {
    const std::int64_t index = DaysBetween(figures.period.first, row.date);
    if (index < 0 || index >= static_cast<std::int64_t>(days)) continue;
    tally.charged[static_cast<std::size_t>(index)] += std::max(0.0, Sane(row.charged));
    octets += static_cast<double>(row.received) + static_cast<double>(row.sent);
    if (included > 0.0 && !tally.allowance_day && octets > included) {
      tally.allowance_day = static_cast<std::size_t>(index);
    }
  }
  double sum = fee;
  for (std::size_t day = 0; day < days; ++day) {
    if (day < elapsed) sum += tally.charged[day];
    tally.cumulative[day] = sum;
  }
  return tally;
}

// The chart in words: the cost against the budget, the projection, the allowance's day, how far
// into the period, and the costliest day.
std::string Words(const PeriodFigures& figures, const Tally& tally, double cost, double budget,
                  std::optional<double> projected, std::size_t elapsed, const Locale& locale) {
  std::string words = "Расходы за период ";
  words += ShortDateText(figures.period.first, locale);
  words += " - ";
  words += ShortDateText(figures.period.last, locale);
  words += ": ";
  words += MoneyText(cost, locale);
  if (budget > 0.0) {
    words += " из бюджета ";
    words += MoneyText(budget, locale);
    if (cost > budget) {
      words += ", бюджет превышен на ";
      words += MoneyText(cost - budget, locale);
    }
  }
  if (projected) {
    words += "; прогноз до конца периода: ";
    words += MoneyText(*projected, locale);
  }
  if (tally.allowance_day) {
    words += "; включённый трафик исчерпан ";
    words += ShortDateText(
        AddDays(figures.period.first, static_cast<std::int64_t>(*tally.allowance_day)), locale);
  }
  words += "; день ";
  words += std::to_string(elapsed);
  words += " из ";
  words += std::to_string(tally.charged.size());
  const auto busiest = std::max_element(tally.charged.begin(), tally.charged.end());
  if (*busiest > 0.0) {
    words += "; больше всего за день: ";
    words += MoneyText(*busiest, locale);
    words += " (";
    words += ShortDateText(
        AddDays(figures.period.first, std::distance(tally.charged.begin(), busiest)), locale);
    words += ")";
  }
  words += ".";
  return words;
}

}  // namespace

ChartScale RoundScale(double value, int max_intervals) {
  value = Sane(value);
  if (value <= 0.0) value = 1.0;
  max_intervals = std::max(1, max_intervals);
  constexpr std::array kMantissas{1.0, 2.0, 5.0};
  // From a kopeck up to beyond any double a plan gives (10^308 is the last power there is).
  for (int exponent = -2; exponent <= 307; ++exponent) {
    for (const double mantissa : kMantissas) {
      const double step = mantissa * std::pow(10.0, exponent);
      // A value a rounding error above a whole number of steps is that number of steps.
      const double steps = std::ceil(value / step * (1.0 - 1e-12));
      if (steps <= max_intervals) return {step, std::max(1, static_cast<int>(steps))};
    }
  }
  return {value, 1};
}

namespace {

// What the chart draws, worked out from the figures and the plan, sane whatever they hold.
struct Drawn {
  std::size_t days = 1;
  std::size_t elapsed = 0;  // days of the period over, today's included
  double fee = 0.0;
  double budget = 0.0;
  Tally tally;
  double cost = 0.0;
  bool projects = false;  // drawn up to the period's end while there are days to come
  double projected = 0.0;
};

Drawn DrawnFigures(const PeriodFigures& figures, const Plan& plan) {
  Drawn drawn;
  drawn.days = static_cast<std::size_t>(std::max<std::int64_t>(1, figures.days));
  drawn.elapsed = static_cast<std::size_t>(
      std::clamp<std::int64_t>(figures.elapsed_days, 0, static_cast<std::int64_t>(drawn.days)));
  drawn.fee = std::max(0.0, Sane(plan.fee));
  drawn.budget = std::max(0.0, Sane(plan.budget));
  drawn.tally = TallyDays(figures, plan, drawn.days, drawn.elapsed, drawn.fee);
  drawn.cost = std::max(0.0, Sane(figures.cost));
  drawn.projects = figures.projection && drawn.elapsed < drawn.days;
  drawn.projected = drawn.projects ? std::max(drawn.cost, Sane(figures.projection->cost)) : 0.0;
  return drawn;
}

// Where a cost and a day are in the plot.
struct Frame {
  ChartBox plot;
  double cost_top = 1.0;  // the cost scale's top
  double day_width = 0.0;

  double CostY(double value) const { return plot.Bottom() - value / cost_top * plot.height; }
  double DayX(std::size_t day) const { return plot.left + static_cast<double>(day) * day_width; }
};

// The scales: the period's on the left, a day's on the right over the same grid lines.
void SetScales(PeriodChart& chart, const Drawn& drawn) {
  const double highest = std::max(
      {drawn.fee, drawn.cost, drawn.projected, drawn.budget, drawn.tally.cumulative.back()});
  chart.cost_scale = RoundScale(highest, kMaxIntervals);
  const std::vector<double>& charged = drawn.tally.charged;
  const double busiest = *std::max_element(charged.begin(), charged.end());
  chart.day_scale = RoundScale(busiest, chart.cost_scale.intervals);
  chart.day_scale.intervals = chart.cost_scale.intervals;
}

// The ticks' texts on both sides.
struct Ticks {
  std::vector<std::string> cost;
  std::vector<std::string> day;
};

// The ticks' texts, and the plot between them as wide as their labels and the titles leave it.
Ticks PlaceThePlot(PeriodChart& chart, const Locale& locale) {
  Ticks ticks;
  double left_width = TextWidth(kCostTitle) / 2.0;
  double right_width = TextWidth(kDayTitle) / 2.0;
  for (int tick = 0; tick <= chart.cost_scale.intervals; ++tick) {
    ticks.cost.push_back(
        FormatGrouped(tick * chart.cost_scale.step, DecimalsOf(chart.cost_scale.step), locale));
    ticks.day.push_back(
        FormatGrouped(tick * chart.day_scale.step, DecimalsOf(chart.day_scale.step), locale));
    left_width = std::max(left_width, TextWidth(ticks.cost.back()));
    right_width = std::max(right_width, TextWidth(ticks.day.back()));
  }
  chart.plot = {left_width + kLabelGap, kPlotTop,
                kChartWidth - left_width - right_width - 2.0 * kLabelGap, kPlotBottom - kPlotTop};
  return ticks;
}

// The room over the budget, hatched.
void HatchOverBudget(PeriodChart& chart, const Drawn& drawn, const Frame& frame) {
  const ChartBox& plot = frame.plot;
  if (drawn.budget > 0.0 && drawn.budget < chart.cost_scale.Top()) {
    chart.bands.push_back(
        {{plot.left, plot.top, plot.width, frame.CostY(drawn.budget) - plot.top}});
  }
}

// The grid at the ticks, their labels on both sides, the axis' titles over them.
void DrawGrid(PeriodChart& chart, const Ticks& ticks, const Frame& frame) {
  const ChartBox& plot = frame.plot;
  std::vector<ChartLabel>& labels = chart.labels;
  labels.push_back(
      {BoxAt(kCostTitle, ChartAlign::kLeft, 0.0, 0.0), std::string(kCostTitle), ChartAlign::kLeft});
  labels.push_back({BoxAt(kDayTitle, ChartAlign::kRight, kChartWidth, 0.0), std::string(kDayTitle),
                    ChartAlign::kRight});
  for (int tick = 0; tick <= chart.cost_scale.intervals; ++tick) {
    const double y = frame.CostY(tick * chart.cost_scale.step);
    if (tick > 0) {
      chart.grid.push_back({{{plot.left, y}, {plot.Right(), y}}, ChartInk::kGrid});
    }
    const double top = y - kChartTextHeight / 2.0;
    const auto index = static_cast<std::size_t>(tick);
    labels.push_back({BoxAt(ticks.cost[index], ChartAlign::kRight, plot.left - kLabelGap, top),
                      ticks.cost[index], ChartAlign::kRight});
    labels.push_back({BoxAt(ticks.day[index], ChartAlign::kLeft, plot.Right() + kLabelGap, top),
                      ticks.day[index], ChartAlign::kLeft});
  }
}

// The day numbers under the days, every day's where they fit, else every second, fifth...
void NumberTheDays(PeriodChart& chart, const PeriodFigures& figures, const Drawn& drawn,
                   const Frame& frame) {
  const double number_width = TextWidth("31") + kLabelGap;
  std::size_t every = 1;
  for (const std::size_t step : {1, 2, 5, 7, 10, 15}) {
    every = step;
    if (static_cast<double>(step) * frame.day_width >= number_width) break;
  }
  for (std::size_t day = 0; day < drawn.days; day += every) {
    const LocalDate date = AddDays(figures.period.first, static_cast<std::int64_t>(day));
    const std::string number = std::to_string(date.day);
    chart.labels.push_back(
        {BoxAt(number, ChartAlign::kCentre, frame.DayX(day) + frame.day_width / 2.0,
               frame.plot.Bottom() + kLabelGap),
         number, ChartAlign::kCentre});
  }
}

// A bar a day that added to the cost, up to today; hatched once the cost is over the budget.
void DrawBars(PeriodChart& chart, const Drawn& drawn, const Frame& frame) {
  const ChartBox& plot = frame.plot;
  const std::vector<double>& charged = drawn.tally.charged;
  for (std::size_t day = 0; day < drawn.elapsed; ++day) {
    if (charged[day] <= 0.0) continue;
    const double height = charged[day] / chart.day_scale.Top() * plot.height;
    const bool over = drawn.budget > 0.0 && drawn.tally.cumulative[day] > drawn.budget;
    chart.bars.push_back({{frame.DayX(day) + frame.day_width * (1.0 - kBarShare) / 2.0,
                           plot.Bottom() - height, frame.day_width * kBarShare, height},
                          over ? ChartInk::kDayOver : ChartInk::kDay,
                          over ? ChartFill::kHatched : ChartFill::kSolid,
                          static_cast<int>(day)});
  }
}

// The axis, the budget, the cost to the end of today and the projection on from there.
void DrawLines(PeriodChart& chart, const Drawn& drawn, const Frame& frame) {
  const ChartBox& plot = frame.plot;
  chart.lines.push_back({{{plot.left, plot.Bottom()}, {plot.Right(), plot.Bottom()}}});
  if (drawn.budget > 0.0) {
    chart.lines.push_back(
        {{{plot.left, frame.CostY(drawn.budget)}, {plot.Right(), frame.CostY(drawn.budget)}},
         ChartInk::kBudget,
         ChartStroke::kSolid,
         0.75});
  }
  if (drawn.elapsed > 0) {
    ChartLine line{
        {{plot.left, frame.CostY(drawn.fee)}}, ChartInk::kCost, ChartStroke::kSolid, 1.0};
    for (std::size_t day = 0; day < drawn.elapsed; ++day) {
      line.points.push_back({frame.DayX(day + 1), frame.CostY(drawn.tally.cumulative[day])});
    }
    chart.lines.push_back(std::move(line));
  }
  if (drawn.projects) {
    const ChartPoint today{frame.DayX(drawn.elapsed), frame.CostY(drawn.cost)};
    chart.lines.push_back({{today, {plot.Right(), frame.CostY(drawn.projected)}},
                           ChartInk::kCost,
                           ChartStroke::kDashed,
                           1.0});
  }
  if (drawn.tally.allowance_day) {
    const double x = frame.DayX(*drawn.tally.allowance_day) + frame.day_width / 2.0;
    chart.lines.push_back(
        {{{x, plot.top}, {x, plot.Bottom()}}, ChartInk::kAllowance, ChartStroke::kDotted, 0.75});
    chart.marks.push_back({{x, plot.top}});
  }
}

// What the lines stand for, where there is room in the plot, in this order: the budget's
// under its line first, clear of the hatching; the day the allowance ran out at the top over
// its mark; the projection at the period's end; the cost so far beside today's end.
void NameTheLines(PeriodChart& chart, const Drawn& drawn, const Frame& frame,
                  const Locale& locale) {
  const ChartBox& plot = frame.plot;
  Labels placed(chart.labels, chart.bars);
  const double text = kChartTextHeight;
  const double top = plot.top + 0.5;
  const double second_row = plot.top + text + 1.0;
  if (drawn.budget > 0.0) {
    const double y = frame.CostY(drawn.budget);
    std::string name = "Бюджет ";
    name += MoneyText(drawn.budget, locale);
    placed.Place(name, ChartInk::kBudget, plot,
                 {{ChartAlign::kLeft, plot.left + 1.0, y + 0.5},
                  {ChartAlign::kLeft, plot.left + 1.0, y - text - 0.5},
                  {ChartAlign::kRight, plot.Right() - 1.0, y + 0.5},
                  {ChartAlign::kRight, plot.Right() - 1.0, y - text - 0.5}});
  }
  if (drawn.tally.allowance_day) {
    const double x = frame.DayX(*drawn.tally.allowance_day) + frame.day_width / 2.0;
    const std::string name(kAllowanceText);
    // Over its mark between the axes' titles, or beside it in the plot.
    const ChartBox title_row{0.0, 0.0, kChartWidth, kTitleBottom};
    if (!placed.Place(name, ChartInk::kAllowance, title_row,
                      {{ChartAlign::kCentre, x, 0.0},
                       {ChartAlign::kLeft, x - 2.0, 0.0},
                       {ChartAlign::kRight, x + 2.0, 0.0}})) {
      placed.Place(name, ChartInk::kAllowance, plot,
                   {{ChartAlign::kLeft, x + 2.0, top},
                    {ChartAlign::kRight, x - 2.0, top},
                    {ChartAlign::kLeft, x + 2.0, second_row},
                    {ChartAlign::kRight, x - 2.0, second_row},
                    {ChartAlign::kLeft, x + 2.0, plot.Bottom() - text - 0.5},
                    {ChartAlign::kRight, x - 2.0, plot.Bottom() - text - 0.5}});
    }
  }
  if (drawn.projects) {
    const double y = frame.CostY(drawn.projected);
    std::string name = "Прогноз ";
    name += MoneyText(drawn.projected, locale);
    placed.Place(name, ChartInk::kCost, plot,
                 {{ChartAlign::kRight, plot.Right() - 1.0, y - text - 0.5},
                  {ChartAlign::kRight, plot.Right() - 1.0, y + 0.5},
                  {ChartAlign::kRight, plot.Right() - 1.0, top},
                  {ChartAlign::kRight, plot.Right() - 1.0, second_row},
                  {ChartAlign::kRight, plot.Right() - 1.0, plot.Bottom() - text - 0.5}});
  }
  if (drawn.elapsed > 0) {
    const ChartPoint today{frame.DayX(drawn.elapsed), frame.CostY(drawn.cost)};
    // Beside the end of its line; where there is no room there, named, in a corner.
    const bool beside =
        placed.Place(MoneyText(drawn.cost, locale), ChartInk::kCost, plot,
                     {{ChartAlign::kRight, today.x - 1.0, today.y - text - 0.5},
                      {ChartAlign::kLeft, today.x + 1.0, today.y - text - 0.5},
                      {ChartAlign::kLeft, today.x + 1.0, today.y + 0.5},
                      {ChartAlign::kRight, today.x - 1.0, today.y + 0.5},
                      {ChartAlign::kLeft, today.x + 1.0, today.y - 2.0 * text - 1.5},
                      {ChartAlign::kLeft, today.x + 1.0, today.y + text + 1.5},
                      {ChartAlign::kRight, today.x - 1.0, today.y - 2.0 * text - 1.5},
                      {ChartAlign::kRight, today.x - 1.0, today.y + text + 1.5}});
    if (!beside) {
      std::string name = "За период ";
      name += MoneyText(drawn.cost, locale);
      placed.Place(name, ChartInk::kCost, plot,
                   {{ChartAlign::kLeft, plot.left + 1.0, top},
                    {ChartAlign::kLeft, plot.left + 1.0, second_row}});
    }
  }
}

}  // namespace

PeriodChart MakePeriodChart(const PeriodFigures& figures, const Plan& plan, const Locale& locale) {
  PeriodChart chart;
  const Drawn drawn = DrawnFigures(figures, plan);
  SetScales(chart, drawn);
  const Ticks ticks = PlaceThePlot(chart, locale);
  const Frame frame{chart.plot, chart.cost_scale.Top(),
                    chart.plot.width / static_cast<double>(drawn.days)};
  HatchOverBudget(chart, drawn, frame);
  DrawGrid(chart, ticks, frame);
  NumberTheDays(chart, figures, drawn, frame);
  DrawBars(chart, drawn, frame);
  DrawLines(chart, drawn, frame);
  NameTheLines(chart, drawn, frame, locale);
  // The same in words.
  chart.description = Words(figures, drawn.tally, drawn.cost, drawn.budget,
                            drawn.projects ? std::optional<double>(drawn.projected) : std::nullopt,
                            drawn.elapsed, locale);
  return chart;
}

std::optional<layout::Rgb> InkColour(ChartInk ink) {
  // The Okabe-Ito colours, told apart by people who see red and green alike.
  switch (ink) {
    case ChartInk::kDay:
      return layout::Rgb{86, 180, 233};  // sky blue
    case ChartInk::kDayOver:
      return layout::Rgb{230, 159, 0};  // orange
    case ChartInk::kCost:
      return layout::Rgb{0, 114, 178};  // blue
    case ChartInk::kBudget:
    case ChartInk::kOverBudget:
      return layout::Rgb{213, 94, 0};  // vermillion
    case ChartInk::kAllowance:
      return layout::Rgb{204, 121, 167};  // reddish purple
    case ChartInk::kText:
    case ChartInk::kGrid:
      break;
  }
  return std::nullopt;
}

}  // namespace ombrisk
