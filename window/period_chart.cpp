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

PeriodChart MakePeriodChart(const PeriodFigures& figures, const Plan& plan, const Locale& locale) {
  PeriodChart chart;
  const auto days = static_cast<std::size_t>(std::max<std::int64_t>(1, figures.days));
  const auto elapsed = static_cast<std::size_t>(
      std::clamp<std::int64_t>(figures.elapsed_days, 0, static_cast<std::int64_t>(days)));

  const double fee = std::max(0.0, Sane(plan.fee));
  const double budget = std::max(0.0, Sane(plan.budget));
  const Tally tally = TallyDays(figures, plan, days, elapsed, fee);
  const std::vector<double>& charged = tally.charged;
  const std::vector<double>& cumulative = tally.cumulative;
  const std::optional<std::size_t>& allowance_day = tally.allowance_day;
  const double sum = cumulative.back();
  const double cost = std::max(0.0, Sane(figures.cost));
  // Drawn up to the period's end while there are days to come.
  const bool projects = figures.projection && elapsed < days;
  const double projected = projects ? std::max(cost, Sane(figures.projection->cost)) : 0.0;

  // The scales: the period's on the left, a day's on the right over the same grid lines.
  const double highest = std::max({fee, cost, projected, budget, sum});
  chart.cost_scale = RoundScale(highest, kMaxIntervals);
  const double busiest = *std::max_element(charged.begin(), charged.end());
  chart.day_scale = RoundScale(busiest, chart.cost_scale.intervals);
  chart.day_scale.intervals = chart.cost_scale.intervals;

  std::vector<std::string> cost_ticks;
  std::vector<std::string> day_ticks;
  double left_width = TextWidth(kCostTitle) / 2.0;
  double right_width = TextWidth(kDayTitle) / 2.0;
  for (int tick = 0; tick <= chart.cost_scale.intervals; ++tick) {
    cost_ticks.push_back(
        FormatGrouped(tick * chart.cost_scale.step, DecimalsOf(chart.cost_scale.step), locale));
    day_ticks.push_back(
        FormatGrouped(tick * chart.day_scale.step, DecimalsOf(chart.day_scale.step), locale));
    left_width = std::max(left_width, TextWidth(cost_ticks.back()));
    right_width = std::max(right_width, TextWidth(day_ticks.back()));
  }
  chart.plot = {left_width + kLabelGap, kPlotTop,
                kChartWidth - left_width - right_width - 2.0 * kLabelGap, kPlotBottom - kPlotTop};
  const ChartBox& plot = chart.plot;
  const double day_width = plot.width / static_cast<double>(days);
  const auto cost_y = [&](double value) {
    return plot.Bottom() - value / chart.cost_scale.Top() * plot.height;
  };
  const auto day_x = [&](std::size_t day) {
    return plot.left + static_cast<double>(day) * day_width;
  };

  // The room over the budget, hatched.
  if (budget > 0.0 && budget < chart.cost_scale.Top()) {
    chart.bands.push_back({{plot.left, plot.top, plot.width, cost_y(budget) - plot.top}});
  }

  // The grid at the ticks, their labels on both sides, the axis' titles over them.
  std::vector<ChartLabel>& labels = chart.labels;
  labels.push_back(
      {BoxAt(kCostTitle, ChartAlign::kLeft, 0.0, 0.0), std::string(kCostTitle), ChartAlign::kLeft});
  labels.push_back({BoxAt(kDayTitle, ChartAlign::kRight, kChartWidth, 0.0), std::string(kDayTitle),
                    ChartAlign::kRight});
  for (int tick = 0; tick <= chart.cost_scale.intervals; ++tick) {
    const double y = cost_y(tick * chart.cost_scale.step);
    if (tick > 0) {
      chart.grid.push_back({{{plot.left, y}, {plot.Right(), y}}, ChartInk::kGrid});
    }
    const double top = y - kChartTextHeight / 2.0;
    const auto index = static_cast<std::size_t>(tick);
    labels.push_back({BoxAt(cost_ticks[index], ChartAlign::kRight, plot.left - kLabelGap, top),
                      cost_ticks[index], ChartAlign::kRight});
    labels.push_back({BoxAt(day_ticks[index], ChartAlign::kLeft, plot.Right() + kLabelGap, top),
                      day_ticks[index], ChartAlign::kLeft});
  }
  // The day numbers under the days, every day's where they fit, else every second, fifth...
  const double number_width = TextWidth("31") + kLabelGap;
  std::size_t every = 1;
  for (const std::size_t step : {1, 2, 5, 7, 10, 15}) {
    every = step;
    if (static_cast<double>(step) * day_width >= number_width) break;
  }
  for (std::size_t day = 0; day < days; day += every) {
    const LocalDate date = AddDays(figures.period.first, static_cast<std::int64_t>(day));
    const std::string number = std::to_string(date.day);
    labels.push_back({BoxAt(number, ChartAlign::kCentre, day_x(day) + day_width / 2.0,
                            plot.Bottom() + kLabelGap),
                      number, ChartAlign::kCentre});
  }

  // A bar a day that added to the cost, up to today; hatched once the cost is over the budget.
  for (std::size_t day = 0; day < elapsed; ++day) {
    if (charged[day] <= 0.0) continue;
    const double height = charged[day] / chart.day_scale.Top() * plot.height;
    const bool over = budget > 0.0 && cumulative[day] > budget;
    chart.bars.push_back({{day_x(day) + day_width * (1.0 - kBarShare) / 2.0, plot.Bottom() - height,
                           day_width * kBarShare, height},
                          over ? ChartInk::kDayOver : ChartInk::kDay,
                          over ? ChartFill::kHatched : ChartFill::kSolid,
                          static_cast<int>(day)});
  }

  // The axis, the budget, the cost to the end of today and the projection on from there.
  chart.lines.push_back({{{plot.left, plot.Bottom()}, {plot.Right(), plot.Bottom()}}});
  if (budget > 0.0) {
    chart.lines.push_back({{{plot.left, cost_y(budget)}, {plot.Right(), cost_y(budget)}},
                           ChartInk::kBudget,
                           ChartStroke::kSolid,
                           0.75});
  }
  const ChartPoint today{day_x(elapsed), cost_y(cost)};
  if (elapsed > 0) {
    ChartLine line{{{plot.left, cost_y(fee)}}, ChartInk::kCost, ChartStroke::kSolid, 1.0};
    for (std::size_t day = 0; day < elapsed; ++day) {
      line.points.push_back({day_x(day + 1), cost_y(cumulative[day])});
    }
    chart.lines.push_back(std::move(line));
  }
  if (projects) {
    chart.lines.push_back(
        {{today, {plot.Right(), cost_y(projected)}}, ChartInk::kCost, ChartStroke::kDashed, 1.0});
  }
  if (allowance_day) {
    const double x = day_x(*allowance_day) + day_width / 2.0;
    chart.lines.push_back(
        {{{x, plot.top}, {x, plot.Bottom()}}, ChartInk::kAllowance, ChartStroke::kDotted, 0.75});
    chart.marks.push_back({{x, plot.top}});
  }

  // What the lines stand for, where there is room in the plot, in this order: the budget's
  // under its line first, clear of the hatching; the day the allowance ran out at the top over
  // its mark; the projection at the period's end; the cost so far beside today's end.
  Labels placed(labels, chart.bars);
  const double text = kChartTextHeight;
  const double top = plot.top + 0.5;
  const double second_row = plot.top + text + 1.0;
  if (budget > 0.0) {
    const double y = cost_y(budget);
    std::string name = "Бюджет ";
    name += MoneyText(budget, locale);
    placed.Place(name, ChartInk::kBudget, plot,
                 {{ChartAlign::kLeft, plot.left + 1.0, y + 0.5},
                  {ChartAlign::kLeft, plot.left + 1.0, y - text - 0.5},
                  {ChartAlign::kRight, plot.Right() - 1.0, y + 0.5},
                  {ChartAlign::kRight, plot.Right() - 1.0, y - text - 0.5}});
  }
  if (allowance_day) {
    const double x = day_x(*allowance_day) + day_width / 2.0;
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
  if (projects) {
    const double y = cost_y(projected);
    std::string name = "Прогноз ";
    name += MoneyText(projected, locale);
    placed.Place(name, ChartInk::kCost, plot,
                 {{ChartAlign::kRight, plot.Right() - 1.0, y - text - 0.5},
                  {ChartAlign::kRight, plot.Right() - 1.0, y + 0.5},
                  {ChartAlign::kRight, plot.Right() - 1.0, top},
                  {ChartAlign::kRight, plot.Right() - 1.0, second_row},
                  {ChartAlign::kRight, plot.Right() - 1.0, plot.Bottom() - text - 0.5}});
  }
  if (elapsed > 0) {
    // Beside the end of its line; where there is no room there, named, in a corner.
    const bool beside =
        placed.Place(MoneyText(cost, locale), ChartInk::kCost, plot,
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
      name += MoneyText(cost, locale);
      placed.Place(name, ChartInk::kCost, plot,
                   {{ChartAlign::kLeft, plot.left + 1.0, top},
                    {ChartAlign::kLeft, plot.left + 1.0, second_row}});
    }
  }

  // The same in words.
  chart.description =
      Words(figures, tally, cost, budget,
            projects ? std::optional<double>(projected) : std::nullopt, elapsed, locale);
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
