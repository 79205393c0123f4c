#include "window/period_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ledger/local_date.h"
#include "ledger/plan_texts.h"
#include "ledger/tariff.h"
#include "ledger/tariff_rules.h"
#include "text/amount_text.h"
#include "text/number_format.h"
#include "text/utf.h"

namespace ombrisk {
namespace {

constexpr double kText = kChartTextHeight;
constexpr double kMb = 1048576.0;
constexpr int kMostIntervals = 4;
// From the top: the key of the cost's plot, the plot, the key of the days' plot, the days' plot,
// the day numbers. The plots share what is left between the keys in this proportion.
constexpr double kCostTop = kText + 1.0;
constexpr double kDayBottom = kChartHeight - kText - 2.0;
constexpr double kDayKeyAbove = 1.0;
constexpr double kDayKeyBelow = 1.5;
constexpr double kCostShare = 0.56;
constexpr double kTickPitch = kText + 0.25;  // the least room between two ticks' labels
constexpr double kLabelGap = 1.5;            // between a label and its axis or another label
constexpr double kRightMargin = 3.0;
constexpr double kBarShare = 0.7;    // of a day's width
constexpr double kLeastBar = 1.5;    // a day with any traffic stands at least this tall
constexpr double kSegmentGap = 0.5;  // between the received and the sent part of a bar
constexpr double kKeyWidth = 6.0;
constexpr double kKeyGap = 1.0;    // between a key and its name
constexpr double kEntryGap = 4.0;  // between one key's name and the next key
constexpr std::string_view kDaysKey = "За день:";
constexpr std::string_view kReceivedKey = "получено";
constexpr std::string_view kSentKey = "отправлено";
constexpr std::string_view kPaidKey = "платно";
constexpr std::string_view kFreeHoursKey = "льготные часы";
constexpr std::string_view kBlockKey = "блок";
constexpr std::string_view kCorrectionKey = "поправка";
constexpr std::string_view kMarkRoubles = "руб";
constexpr double kMarkSize = 3.0;     // a mark's side
constexpr double kMarkPitch = 3.5;    // between marks of one day, one over the other
constexpr double kMarkFooting = 1.0;  // between the lowest mark and the plot's bottom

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

// Whether any of the segment from a to b lies inside the box (its edges not counted): the
// segment clipped to the box's slabs, one axis after the other, leaves something.
bool Cuts(ChartPoint a, ChartPoint b, const ChartBox& box) {
  constexpr double kEdge = 1e-6;
  double from = 0.0;
  double to = 1.0;
  const auto clip = [&](double start, double delta, double low, double high) {
    if (std::fabs(delta) < 1e-12) return start > low + kEdge && start < high - kEdge;
    double enter = (low + kEdge - start) / delta;
    double leave = (high - kEdge - start) / delta;
    if (enter > leave) std::swap(enter, leave);
    from = std::max(from, enter);
    to = std::min(to, leave);
    return from < to;
  };
  return clip(a.x, b.x - a.x, box.left, box.Right()) &&
         clip(a.y, b.y - a.y, box.top, box.Bottom()) && from < to;
}

bool CutsAny(const std::vector<ChartLine>& lines, const ChartBox& box) {
  return std::any_of(lines.begin(), lines.end(), [&](const ChartLine& line) {
    for (std::size_t i = 1; i < line.points.size(); ++i) {
      if (Cuts(line.points[i - 1], line.points[i], box)) return true;
    }
    return false;
  });
}

// A box of a text's size, its anchor at (x, y): the box's left, centre or right edge at x as
// the alignment says, its top at y.
ChartBox BoxAt(std::string_view text, ChartAlign align, double x, double y) {
  const double width = TextWidth(text);
  double left = x;
  if (align == ChartAlign::kCentre) left = x - width / 2.0;
  if (align == ChartAlign::kRight) left = x - width;
  return {left, y, width, kText};
}

struct Candidate {
  ChartAlign align;
  double x;
  double y;
};

// Places for a name beside a point of its line: just under it and just over it, then a unit
// further each way, to the plot's edges.
std::vector<Candidate> Sliding(ChartAlign align, double x, double y, const ChartBox& plot) {
  std::vector<Candidate> places;
  for (double away = 0.0; away <= plot.height; away += 1.0) {
    places.push_back({align, x, y + 0.5 + away});
    places.push_back({align, x, y - kText - 0.5 - away});
  }
  return places;
}

// A line's name in the plot: at the first of its places that lies within the plot and meets no
// label placed and cuts no line; false when there is none.
bool PlaceInPlot(PeriodChart& chart, const std::string& text, ChartInk ink,
                 const std::vector<Candidate>& candidates) {
  for (const Candidate& candidate : candidates) {
    const ChartBox box = BoxAt(text, candidate.align, candidate.x, candidate.y);
    if (!Inside(box, chart.plot) || CutsAny(chart.lines, box)) continue;
    if (std::any_of(chart.marks.begin(), chart.marks.end(),
                    [&](const ChartMark& mark) { return Overlap(mark.box, box); })) {
      continue;
    }
    if (std::any_of(chart.labels.begin(), chart.labels.end(),
                    [&](const ChartLabel& label) { return Overlap(label.box, box); })) {
      continue;
    }
    chart.labels.push_back({box, text, candidate.align, ink, true});
    return true;
  }
  return false;
}

// A row of keys, each a sample and its name, left to right from where it starts.
class KeyRow {
 public:
  KeyRow(PeriodChart& chart, double left, double top) : chart_(chart), x_(left), top_(top) {}

  // A name with no sample.
  bool Title(std::string_view text) {
    const double width = TextWidth(text);
    if (x_ + width > kChartWidth) return false;
    chart_.labels.push_back({{x_, top_, width, kText}, std::string(text)});
    x_ += width + kKeyGap;
    return true;
  }

  // A mark's sample and its name, when the row has room left for them.
  bool AddMark(ChartMark mark, std::string_view text) {
    const double width = TextWidth(text);
    if (x_ + kMarkSize + kKeyGap + width > kChartWidth) return false;
    mark.box = {x_, top_ + (kText - kMarkSize) / 2.0, kMarkSize, kMarkSize};
    chart_.marks.push_back(std::move(mark));
    chart_.labels.push_back({{x_ + kMarkSize + kKeyGap, top_, width, kText}, std::string(text)});
    x_ += kMarkSize + kKeyGap + width + kEntryGap;
    return true;
  }

  // The key and its name, when the row has room left for them.
  bool Add(ChartKey key, std::string_view text) {
    const double width = TextWidth(text);
    if (x_ + kKeyWidth + kKeyGap + width > kChartWidth) return false;
    const double height = key.line ? kText : kText / 2.0;
    key.box = {x_, top_ + (kText - height) / 2.0, kKeyWidth, height};
    chart_.keys.push_back(key);
    chart_.labels.push_back({{x_ + kKeyWidth + kKeyGap, top_, width, kText}, std::string(text)});
    x_ += kKeyWidth + kKeyGap + width + kEntryGap;
    return true;
  }

 private:
  PeriodChart& chart_;
  double x_;
  double top_;
};

// One day of the period: its traffic, its cost at the prices of its time and what of it was
// charged beyond the included traffic; of them, what the tariff's free hours had; its rows.
struct DayTraffic {
  double received = 0.0;  // octets
  double sent = 0.0;
  double cost = 0.0;
  double charged = 0.0;
  double free_received = 0.0;
  double free_sent = 0.0;
  double free_cost = 0.0;
  double free_charged = 0.0;
  bool any = false;  // a row for it
  std::vector<const DayCharge*> rows;
  double Octets() const { return received + sent; }
  double FreeOctets() const { return free_received + free_sent; }
  // The share of its traffic outside the free hours that cost money.
  double PaidShare() const {
    const double priced_cost = cost - free_cost;
    const double priced_charged = charged - free_charged;
    if (priced_cost > 0.0) return std::clamp(priced_charged / priced_cost, 0.0, 1.0);
    return priced_charged > 0.0 ? 1.0 : 0.0;
  }
};

// A band's row that cost nothing or left the package alone: the traffic of free hours.
bool FreeHours(const DayCharge& row) {
  return row.band != kNoBand && (!(Sane(row.cost) > 0.0) || row.outside_package);
}

// The days, the period's cost at each day's end, and the day the included traffic ran out.
struct Tally {
  std::vector<DayTraffic> days;
  std::vector<double> cumulative;
  std::optional<std::size_t> allowance_day;
};

// What the chart is drawn from, worked out once from the figures and the plan.
struct Inputs {
  Inputs(const PeriodFigures& period_figures, const Plan& plan);

  const PeriodFigures& figures;
  const Tariff& tariff;
  std::size_t days = 1;
  std::size_t elapsed = 0;
  double fee = 0.0;
  double budget = 0.0;
  double cost = 0.0;
  double start = 0.0;  // the cost on the period's first morning: the fee, when once a period
  std::optional<double> projected;  // while there are days to come
  Tally tally;
};

Tally TallyDays(const PeriodFigures& figures, const Plan& plan, std::size_t days,
                std::size_t elapsed, double fee) {
  Tally tally{std::vector<DayTraffic>(days), std::vector<double>(days, fee), std::nullopt};
  const double included = plan.IncludedOctets();
  double octets = 0.0;
  for (const DayCharge& row : figures.day_rows) {
    const std::int64_t index = DaysBetween(figures.period.first, row.date);
    if (index < 0 || index >= static_cast<std::int64_t>(days)) continue;
    DayTraffic& day = tally.days[static_cast<std::size_t>(index)];
    day.received += static_cast<double>(row.received);
    day.sent += static_cast<double>(row.sent);
    day.cost += std::max(0.0, Sane(row.cost));
    day.charged += std::max(0.0, Sane(row.charged));
    day.any = true;
    day.rows.push_back(&row);
    if (FreeHours(row)) {
      day.free_received += static_cast<double>(row.received);
      day.free_sent += static_cast<double>(row.sent);
      day.free_cost += std::max(0.0, Sane(row.cost));
      day.free_charged += std::max(0.0, Sane(row.charged));
    }
    octets += static_cast<double>(row.received) + static_cast<double>(row.sent);
    if (included > 0.0 && !tally.allowance_day && octets > included) {
      tally.allowance_day = static_cast<std::size_t>(index);
    }
  }
  // What else moved the cost on a day: the blocks bought on it, the corrections typed on it
  // and, by the tariff's rule, its fee.
  std::vector<double> added(days, 0.0);
  const auto add_on = [&](const LocalDate& date, double roubles) {
    const std::int64_t index = DaysBetween(figures.period.first, date);
    if (index >= 0 && index < static_cast<std::int64_t>(days)) {
      added[static_cast<std::size_t>(index)] += Sane(roubles);
    }
  };
  for (const BlockBought& block : figures.blocks) add_on(block.date, block.price);
  for (const CorrectionCharge& correction : figures.corrections) {
    add_on(correction.date, correction.roubles);
  }
  const FeeRule fee_rule = plan.tariff.fee_rule;
  double sum = fee_rule == FeeRule::kPeriod ? fee : 0.0;
  for (std::size_t day = 0; day < days; ++day) {
    if (day < elapsed) {
      sum += tally.days[day].charged + added[day];
      if (fee_rule == FeeRule::kCalendarDay ||
          (fee_rule == FeeRule::kTrafficDay && tally.days[day].any)) {
        sum += fee;
      }
    }
    tally.cumulative[day] = sum;
  }
  return tally;
}

Inputs::Inputs(const PeriodFigures& period_figures, const Plan& plan)
    : figures(period_figures),
      tariff(plan.tariff),
      days(static_cast<std::size_t>(std::max<std::int64_t>(1, figures.days))),
      elapsed(static_cast<std::size_t>(
          std::clamp<std::int64_t>(figures.elapsed_days, 0, static_cast<std::int64_t>(days)))),
      fee(std::max(0.0, Sane(plan.fee))),
      budget(std::max(0.0, Sane(plan.budget))),
      cost(std::max(0.0, Sane(figures.cost))),
      start(plan.tariff.fee_rule == FeeRule::kPeriod ? fee : 0.0),
      tally(TallyDays(figures, plan, days, elapsed, fee)) {
  // Drawn up to the period's end while there are days to come.
  if (figures.projection && elapsed < days) {
    projected = std::max(cost, Sane(figures.projection->cost));
  }
}

// The ticks' texts of an axis, its unit after the top one.
std::vector<std::string> TickTexts(const ChartScale& scale, std::string_view unit,
                                   const Locale& locale) {
  std::vector<std::string> texts;
  for (int tick = 0; tick <= scale.intervals; ++tick) {
    texts.push_back(FormatGrouped(tick * scale.step, DecimalsOf(scale.step), locale));
  }
  texts.back() += ' ';
  texts.back() += unit;
  return texts;
}

double WidestOf(const std::vector<std::string>& texts) {
  double widest = 0.0;
  for (const std::string& text : texts) widest = std::max(widest, TextWidth(text));
  return widest;
}

int IntervalsFor(double height) {
  return std::clamp(static_cast<int>(height / kTickPitch), 1, kMostIntervals);
}

// The ticks' texts of both axes.
struct Ticks {
  std::vector<std::string> cost;
  std::vector<std::string> traffic;
};

// The two plots, one over the other, and their scales: as many steps as their labels have room
// for, the left margin as wide as the widest tick's label.
Ticks FramePlots(PeriodChart& chart, const Inputs& in, const Locale& locale) {
  const double shared = kDayBottom - kCostTop - (kDayKeyAbove + kText + kDayKeyBelow);
  const double cost_height = shared * kCostShare;
  const double day_top = kCostTop + cost_height + kDayKeyAbove + kText + kDayKeyBelow;

  double highest = std::max({in.fee, in.cost, in.budget, in.tally.cumulative.back()});
  if (in.projected) highest = std::max(highest, *in.projected);
  double busiest = 0.0;
  for (const DayTraffic& day : in.tally.days) busiest = std::max(busiest, day.Octets() / kMb);
  chart.cost_scale = RoundScale(highest, IntervalsFor(cost_height));
  chart.traffic_scale = RoundScale(busiest, IntervalsFor(kDayBottom - day_top));

  Ticks ticks{TickTexts(chart.cost_scale, kRoublesWord, locale),
              TickTexts(chart.traffic_scale, kMegabytesWord, locale)};
  const double left = std::max(WidestOf(ticks.cost), WidestOf(ticks.traffic)) + kLabelGap;
  const double width = kChartWidth - left - kRightMargin;
  chart.plot = {left, kCostTop, width, cost_height};
  chart.day_plot = {left, day_top, width, kDayBottom - day_top};
  return ticks;
}

double DayWidth(const PeriodChart& chart, const Inputs& in) {
  return chart.plot.width / static_cast<double>(in.days);
}
double DayX(const PeriodChart& chart, const Inputs& in, std::size_t day) {
  return chart.plot.left + static_cast<double>(day) * DayWidth(chart, in);
}
double CostY(const PeriodChart& chart, double roubles) {
  return chart.plot.Bottom() - roubles / chart.cost_scale.Top() * chart.plot.height;
}

// An axis' grid lines over its plot and its ticks' labels to the left of it, level with them.
void AddAxis(PeriodChart& chart, const ChartBox& plot, const ChartScale& scale,
             const std::vector<std::string>& ticks) {
  for (int tick = 0; tick <= scale.intervals; ++tick) {
    const double y = plot.Bottom() - tick * scale.step / scale.Top() * plot.height;
    if (tick > 0) chart.grid.push_back({{{plot.left, y}, {plot.Right(), y}}, ChartInk::kGrid});
    const std::string& text = ticks[static_cast<std::size_t>(tick)];
    chart.labels.push_back({BoxAt(text, ChartAlign::kRight, plot.left - kLabelGap, y - kText / 2.0),
                            text, ChartAlign::kRight});
  }
  chart.lines.push_back({{{plot.left, plot.Bottom()}, {plot.Right(), plot.Bottom()}}});
}

// The day numbers under the days' plot, every day's where they fit, else every second, fifth...
void AddDayNumbers(PeriodChart& chart, const Inputs& in) {
  const double day_width = DayWidth(chart, in);
  const double number_width = TextWidth("31") + kLabelGap;
  std::size_t every = 1;
  for (const std::size_t step : {1, 2, 5, 7, 10, 15}) {
    every = step;
    if (static_cast<double>(step) * day_width >= number_width) break;
  }
  for (std::size_t day = 0; day < in.days; day += every) {
    const LocalDate date = AddDays(in.figures.period.first, static_cast<std::int64_t>(day));
    const std::string number = std::to_string(date.day);
    chart.labels.push_back(
        {BoxAt(number, ChartAlign::kCentre, DayX(chart, in, day) + day_width / 2.0,
               chart.day_plot.Bottom() + kLabelGap),
         number, ChartAlign::kCentre});
  }
}

// The room over the budget hatched, the budget's line, the cost to the end of today and the
// projection on from there.
void AddCostLines(PeriodChart& chart, const Inputs& in) {
  const ChartBox& plot = chart.plot;
  if (in.budget > 0.0) {
    const double y = CostY(chart, in.budget);
    if (in.budget < chart.cost_scale.Top()) {
      chart.bands.push_back({{plot.left, plot.top, plot.width, y - plot.top}});
    }
    chart.lines.push_back(
        {{{plot.left, y}, {plot.Right(), y}}, ChartInk::kBudget, ChartStroke::kSolid, 0.75});
  }
  if (in.elapsed > 0) {
    ChartLine line{
        {{plot.left, CostY(chart, in.start)}}, ChartInk::kCost, ChartStroke::kSolid, 1.0};
    for (std::size_t day = 0; day < in.elapsed; ++day) {
      line.points.push_back({DayX(chart, in, day + 1), CostY(chart, in.tally.cumulative[day])});
    }
    chart.lines.push_back(std::move(line));
  }
  if (in.projected) {
    chart.lines.push_back({{{DayX(chart, in, in.elapsed), CostY(chart, in.cost)},
                            {plot.Right(), CostY(chart, *in.projected)}},
                           ChartInk::kCost,
                           ChartStroke::kDashed,
                           1.0});
  }
}

// Where a stretch from `from` to `to` parts into a lower share and the rest above it, a gap
// between them taken from the part above: each part a gap's height at least.
struct Parting {
  double boundary;  // the lower part's top
  double upper;     // the upper part's bottom
};
Parting Part(double from, double to, double lower_share) {
  const double length = to - from;
  const double gap = std::min(kSegmentGap, length / 3.0);
  const double boundary = from + std::clamp(length * lower_share, gap, length - 2.0 * gap);
  return {boundary, boundary + gap};
}

// A day's bar: its received part below its sent part with a gap between them, the share that
// cost money hatched at the top; at least kLeastBar tall, room for both parts and their gap.
// The traffic of a tariff's free hours stands on top of the rest after a gap of its own, its
// received below its sent as well, crossed.
void AddDayBar(PeriodChart& chart, const Inputs& in, std::size_t index) {
  const DayTraffic& day = in.tally.days[index];
  const ChartBox& plot = chart.day_plot;
  const double total = day.Octets();
  const double height = std::max(kLeastBar, total / kMb / chart.traffic_scale.Top() * plot.height);
  const double slot = DayWidth(chart, in);
  const double left = DayX(chart, in, index) + slot * (1.0 - kBarShare) / 2.0;
  const auto bar = [&](ChartInk ink, ChartFill fill, double low, double high) {
    if (high - low <= 1e-9) return;
    chart.bars.push_back({{left, plot.Bottom() - high, slot * kBarShare, high - low},
                          ink,
                          fill,
                          static_cast<int>(index)});
  };
  // Received below sent over the stretch, each direction's part drawn by `draw`.
  const auto directions = [&](double received, double sent, double from, double to,
                              const auto& draw) {
    if (received <= 0.0) {
      draw(ChartInk::kSent, from, to);
    } else if (sent <= 0.0) {
      draw(ChartInk::kReceived, from, to);
    } else {
      const Parting parting = Part(from, to, received / (received + sent));
      draw(ChartInk::kReceived, from, parting.boundary);
      draw(ChartInk::kSent, parting.upper, to);
    }
  };

  const double free = day.FreeOctets();
  const double priced = total - free;
  double priced_top = height;
  double free_from = 0.0;
  if (free > 0.0 && priced > 0.0) {
    const Parting parting = Part(0.0, height, priced / total);
    priced_top = parting.boundary;
    free_from = parting.upper;
  }
  if (priced > 0.0) {
    const double share = day.PaidShare();
    // up from the bottom
    const double paid_from = share > 0.0 ? priced_top * (1.0 - share) : priced_top;
    // A part's solid stretch below where the paid share begins, hatched above.
    directions(day.received - day.free_received, day.sent - day.free_sent, 0.0, priced_top,
               [&](ChartInk ink, double from, double to) {
                 bar(ink, ChartFill::kSolid, from, std::min(to, paid_from));
                 bar(ink, ChartFill::kHatched, std::max(from, paid_from), to);
               });
  }
  if (free > 0.0) {
    directions(
        day.free_received, day.free_sent, free_from, height,
        [&](ChartInk ink, double from, double to) { bar(ink, ChartFill::kCrossed, from, to); });
  }
}

void AddDayBars(PeriodChart& chart, const Inputs& in) {
  for (std::size_t day = 0; day < in.days; ++day) {
    if (in.tally.days[day].Octets() > 0.0) AddDayBar(chart, in, day);
  }
}

// The cost's plot's key over it: the budget's first, so that it always has its room, then the
// cost so far and the projection; a name with no room there goes beside its line.
void AddCostKeys(PeriodChart& chart, const Inputs& in, const Locale& locale) {
  KeyRow row(chart, chart.plot.left, 0.0);
  if (in.budget > 0.0) {
    row.Add({{}, ChartInk::kBudget, true, ChartStroke::kSolid, ChartFill::kSolid, 0.75},
            "Бюджет " + MoneyText(in.budget, locale));
  }
  const ChartKey cost_key{{}, ChartInk::kCost, true, ChartStroke::kSolid, ChartFill::kSolid, 1.0};
  const ChartPoint today{DayX(chart, in, in.elapsed), CostY(chart, in.cost)};
  if (in.elapsed > 0) {
    const std::string name = "За период " + MoneyText(in.cost, locale);
    if (!row.Add(cost_key, name)) {
      // Beside today's end, before it or after it, as near as it is free.
      const std::vector<Candidate> before =
          Sliding(ChartAlign::kRight, today.x - 1.0, today.y, chart.plot);
      const std::vector<Candidate> after =
          Sliding(ChartAlign::kLeft, today.x + 1.0, today.y, chart.plot);
      std::vector<Candidate> places;
      for (std::size_t i = 0; i < before.size(); ++i) {
        places.push_back(before[i]);
        places.push_back(after[i]);
      }
      PlaceInPlot(chart, name, ChartInk::kCost, places);
    }
  }
  if (in.projected) {
    ChartKey projection_key = cost_key;
    projection_key.stroke = ChartStroke::kDashed;
    const std::string name = "Прогноз " + MoneyText(*in.projected, locale);
    if (!row.Add(projection_key, name)) {
      // At the period's end, as near its line's end as it is free.
      PlaceInPlot(chart, name, ChartInk::kCost,
                  Sliding(ChartAlign::kRight, chart.plot.Right() - 1.0, CostY(chart, *in.projected),
                          chart.plot));
    }
  }
}

// The days' plot's key between the plots: what its bars' parts are, those that show.
void AddDayKeys(PeriodChart& chart) {
  if (chart.bars.empty()) return;
  const auto any = [&](auto&& holds) {
    return std::any_of(chart.bars.begin(), chart.bars.end(), holds);
  };
  KeyRow row(chart, chart.plot.left, chart.plot.Bottom() + kDayKeyAbove);
  row.Title(kDaysKey);
  if (any([](const ChartBar& bar) { return bar.ink == ChartInk::kReceived; })) {
    row.Add({{}, ChartInk::kReceived}, kReceivedKey);
  }
  if (any([](const ChartBar& bar) { return bar.ink == ChartInk::kSent; })) {
    row.Add({{}, ChartInk::kSent}, kSentKey);
  }
  if (any([](const ChartBar& bar) { return bar.fill == ChartFill::kHatched; })) {
    row.Add({{}, ChartInk::kReceived, false, ChartStroke::kSolid, ChartFill::kHatched}, kPaidKey);
  }
  if (any([](const ChartBar& bar) { return bar.fill == ChartFill::kCrossed; })) {
    row.Add({{}, ChartInk::kReceived, false, ChartStroke::kSolid, ChartFill::kCrossed},
            kFreeHoursKey);
  }
  // The marks' samples where the row has room left; their tips say what they are anyway.
  const auto marked = [&](ChartMarkShape shape) {
    return std::any_of(chart.marks.begin(), chart.marks.end(),
                       [&](const ChartMark& mark) { return mark.day >= 0 && mark.shape == shape; });
  };
  const bool blocks = marked(ChartMarkShape::kSquare);
  const bool corrections = marked(ChartMarkShape::kDiamond);
  if (blocks) row.AddMark({{}, ChartMarkShape::kSquare, ChartInk::kText, -1, {}}, kBlockKey);
  if (corrections) {
    row.AddMark({{}, ChartMarkShape::kDiamond, ChartInk::kText, -1, {}}, kCorrectionKey);
  }
}

// "получено 100 Мб, отправлено 0 Мб, 36,00 руб."
std::string TrafficTip(double received, double sent, double charged, const Locale& locale) {
  std::string tip = "получено ";
  tip += MegabytesText(received / kMb, locale);
  tip += ", отправлено ";
  tip += MegabytesText(sent / kMb, locale);
  tip += ", ";
  tip += MoneyText(charged, locale);
  return tip;
}

// A band's hours as the tariff has them now, "01:00-08:00"; empty when it has no such band.
std::string BandHours(const Tariff& tariff, int band) {
  if (band < 0 || band >= kMaxTariffBands) return {};
  const std::optional<TariffBand>& hours = tariff.bands[static_cast<std::size_t>(band)];
  if (!hours) return {};
  return MinuteText(hours->start_minute) + "-" + MinuteText(hours->end_minute);
}

// "09.12.2026: получено 100 Мб, отправлено 0 Мб, 36,00 руб."; a day with a tariff's bands goes
// on with each of its rows: "; часы 01:00-08:00 (вне пакета): получено ...", "; остальное
// время: получено ..." for the hours outside every band.
std::string DayTip(const LocalDate& date, const DayTraffic& day, const Tariff& tariff,
                   const Locale& locale) {
  std::string tip = ShortDateText(date, locale);
  tip += ": ";
  tip += TrafficTip(day.received, day.sent, day.charged, locale);
  const bool banded = std::any_of(day.rows.begin(), day.rows.end(),
                                  [](const DayCharge* row) { return row->band != kNoBand; });
  if (!banded) return tip;
  for (const DayCharge* row : day.rows) {
    tip += "; ";
    if (row->band == kNoBand) {
      tip += "остальное время";
    } else {
      const std::string hours = BandHours(tariff, row->band);
      tip += "часы ";
      tip += hours.empty() ? std::to_string(row->band + 1) : hours;
    }
    if (row->outside_package) tip += " (вне пакета)";
    tip += ": ";
    tip += TrafficTip(static_cast<double>(row->received), static_cast<double>(row->sent),
                      std::max(0.0, Sane(row->charged)), locale);
  }
  return tip;
}

// An amount of a mark's tip: whole without decimals, else with as many as it takes.
std::string MarkAmount(double value, int decimals, const Locale& locale) {
  const bool whole = std::fabs(value - std::round(value)) < 1e-9;
  return FormatGrouped(value, whole ? 0 : decimals, locale);
}

std::string Signed(double value, const std::string& text) {
  return value > 0.0 ? "+" + text : text;
}

// "+112 Мб, +12,50 руб"
std::string CorrectionAmounts(const CorrectionCharge& correction, const Tariff& tariff,
                              const Locale& locale) {
  const double megabytes = static_cast<double>(correction.octets) / tariff.OctetsPerMegabyte();
  const double roubles = std::isfinite(correction.roubles) ? correction.roubles : 0.0;
  const bool has_octets = correction.octets != 0;
  const bool has_roubles = std::round(roubles * 100.0) != 0.0;
  std::string text;
  if (has_octets || !has_roubles) {
    text += Signed(megabytes, MarkAmount(megabytes, 1, locale) + " " + std::string(kMegabytesWord));
  }
  if (has_octets && has_roubles) text += ", ";
  if (has_roubles)
    text += Signed(roubles, MarkAmount(roubles, 2, locale) + " " + std::string(kMarkRoubles));
  return text;
}

// The blocks and the corrections of the period marked at the foot of the cost's plot on their
// days, one over the other on a day that has several, each with its tip.
void AddMarks(PeriodChart& chart, const Inputs& in, const Tariff& tariff, const Locale& locale) {
  std::vector<int> on_day(in.days, 0);
  const auto mark = [&](const LocalDate& date, ChartMarkShape shape, std::string tip) {
    const std::int64_t index = DaysBetween(in.figures.period.first, date);
    if (index < 0 || index >= static_cast<std::int64_t>(in.days)) return;
    const auto day = static_cast<std::size_t>(index);
    const double centre = DayX(chart, in, day) + DayWidth(chart, in) / 2.0;
    const double size = std::min(kMarkSize, DayWidth(chart, in));
    const double bottom = chart.plot.Bottom() - kMarkFooting - on_day[day] * kMarkPitch;
    ++on_day[day];
    if (bottom - size < chart.plot.top) return;  // no room left over the day
    chart.marks.push_back({{centre - size / 2.0, bottom - size, size, size},
                           shape,
                           ChartInk::kText,
                           static_cast<int>(day),
                           std::move(tip)});
  };
  for (const BlockBought& block : in.figures.blocks) {
    mark(block.date, ChartMarkShape::kSquare, BlockTip(block, locale));
  }
  for (const CorrectionCharge& correction : in.figures.corrections) {
    mark(correction.date, ChartMarkShape::kDiamond, CorrectionTip(correction, tariff, locale));
  }
}

void AddDayTips(PeriodChart& chart, const Inputs& in, const Locale& locale) {
  for (std::size_t index = 0; index < in.days; ++index) {
    const DayTraffic& day = in.tally.days[index];
    if (!day.any) continue;
    const LocalDate date = AddDays(in.figures.period.first, static_cast<std::int64_t>(index));
    chart.days.push_back({{DayX(chart, in, index), chart.plot.top, DayWidth(chart, in),
                           chart.day_plot.Bottom() - chart.plot.top},
                          DayTip(date, day, in.tariff, locale),
                          static_cast<int>(index)});
  }
}

// The chart in words: the cost against the budget, the projection, the allowance's day, how far
// into the period, and the costliest day.
std::string Words(const Inputs& in, const Locale& locale) {
  const PeriodFigures& figures = in.figures;
  std::string words = "Расходы за период ";
  words += ShortDateText(figures.period.first, locale);
  words += " - ";
  words += ShortDateText(figures.period.last, locale);
  words += ": ";
  words += MoneyText(in.cost, locale);
  if (in.budget > 0.0) {
    words += " из бюджета ";
    words += MoneyText(in.budget, locale);
    if (in.cost > in.budget) {
      words += ", бюджет превышен на ";
      words += MoneyText(in.cost - in.budget, locale);
    }
  }
  if (in.projected) {
    words += "; прогноз до конца периода: ";
    words += MoneyText(*in.projected, locale);
  }
  if (in.tally.allowance_day) {
    words += "; включённый трафик исчерпан ";
    words += ShortDateText(
        AddDays(figures.period.first, static_cast<std::int64_t>(*in.tally.allowance_day)), locale);
  }
  words += "; день ";
  words += std::to_string(in.elapsed);
  words += " из ";
  words += std::to_string(in.days);
  const auto busiest = std::max_element(
      in.tally.days.begin(), in.tally.days.end(),
      [](const DayTraffic& a, const DayTraffic& b) { return a.charged < b.charged; });
  if (busiest->charged > 0.0) {
    words += "; больше всего за день: ";
    words += MoneyText(busiest->charged, locale);
    words += " (";
    words += ShortDateText(
        AddDays(figures.period.first, std::distance(in.tally.days.begin(), busiest)), locale);
    words += ")";
  }
  if (!figures.blocks.empty()) {
    words += "; куплено блоков: ";
    words += std::to_string(figures.blocks.size());
    words += " на ";
    words += MoneyText(figures.blocks_sum, locale);
  }
  for (const CorrectionCharge& correction : figures.corrections) {
    words += "; поправка по оператору: ";
    words += CorrectionAmounts(correction, in.tariff, locale);
    words += " (";
    words += ShortDateText(correction.date, locale);
    words += ")";
  }
  if (figures.speed_cut) {
    words += "; ";
    words += SpeedCutText();
  }
  words += ".";
  return words;
}

layout::Rgb Toward(layout::Rgb from, layout::Rgb to, double share) {
  const auto mix = [share](std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(std::lround(a + (b - a) * share));
  };
  return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)};
}

// The hue taken toward black or white, whichever stands further from the background, in steps
// of a twentieth until it stands `ratio` from it.
layout::Rgb Readable(layout::Rgb hue, layout::Rgb background, double ratio) {
  constexpr layout::Rgb kBlack{0, 0, 0};
  constexpr layout::Rgb kWhite{255, 255, 255};
  const layout::Rgb extreme =
      ContrastRatio(kBlack, background) >= ContrastRatio(kWhite, background) ? kBlack : kWhite;
  constexpr int kSteps = 20;
  for (int step = 0; step < kSteps; ++step) {
    const layout::Rgb colour = Toward(hue, extreme, step / static_cast<double>(kSteps));
    if (ContrastRatio(colour, background) >= ratio) return colour;
  }
  return extreme;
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

std::string BlockTip(const BlockBought& block, const Locale& locale) {
  return "Блок " + MarkAmount(block.megabytes, 1, locale) + " " + std::string(kMegabytesWord) +
         ": " + MarkAmount(Sane(block.price), 2, locale) + " " + std::string(kMarkRoubles);
}

std::string CorrectionTip(const CorrectionCharge& correction, const Tariff& tariff,
                          const Locale& locale) {
  return "Поправка по оператору: " + CorrectionAmounts(correction, tariff, locale);
}

PeriodChart MakePeriodChart(const PeriodFigures& figures, const Plan& plan, const Locale& locale) {
  const Inputs in(figures, plan);
  PeriodChart chart;
  const Ticks ticks = FramePlots(chart, in, locale);
  AddAxis(chart, chart.plot, chart.cost_scale, ticks.cost);
  AddAxis(chart, chart.day_plot, chart.traffic_scale, ticks.traffic);
  AddDayNumbers(chart, in);
  AddCostLines(chart, in);
  AddDayBars(chart, in);
  AddMarks(chart, in, in.tariff, locale);
  AddCostKeys(chart, in, locale);
  AddDayKeys(chart);
  AddDayTips(chart, in, locale);
  chart.description = Words(in, locale);
  return chart;
}

double RelativeLuminance(layout::Rgb colour) {
  const auto linear = [](std::uint8_t channel) {
    const double value = channel / 255.0;
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

double ContrastRatio(layout::Rgb a, layout::Rgb b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

layout::Rgb InkColour(ChartInk ink, const ChartPalette& palette) {
  // Lines and the names written in their ink as text is; bars and hatching as graphics are.
  constexpr double kTextRatio = 4.5;
  constexpr double kGraphicsRatio = 3.0;
  // The Okabe-Ito colours, told apart by people who see red and green alike.
  switch (ink) {
    case ChartInk::kCost:
      return Readable({0, 114, 178}, palette.background, kTextRatio);  // blue
    case ChartInk::kBudget:
      return Readable({213, 94, 0}, palette.background, kTextRatio);  // vermillion
    case ChartInk::kOverBudget:
      return Readable({213, 94, 0}, palette.background, kGraphicsRatio);
    case ChartInk::kReceived:
      return Readable({86, 180, 233}, palette.background, kGraphicsRatio);  // sky blue
    case ChartInk::kSent:
      return Readable({230, 159, 0}, palette.background, kGraphicsRatio);  // orange
    case ChartInk::kGrid:
      return Toward(palette.background, palette.text, 0.3);
    case ChartInk::kText:
      break;
  }
  return palette.text;
}

}  // namespace ombrisk
