// The plan's dialog's chart as a display list, checked by its geometry: round scales for tiny
// and huge amounts; the period's cost, its projection and the budget in roubles on the upper
// plot, the days' traffic in megabytes as bars on the lower one (received below, sent above,
// what cost money hatched), every day with traffic seen; the budget's name always there, labels
// inside the chart, apart and over no line; the colours against light and dark backgrounds, by
// their contrast worked out here; the days' tips and the chart in words.
#include "window/period_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ledger/local_date.h"
#include "ledger/plan.h"
#include "ledger/plan_figures.h"
#include "tests/support/chart_ledger.h"
#include "text/locale.h"
#include "window/plan_dialog.h"

namespace ombrisk {
namespace {

constexpr double kMb = 1048576.0;
constexpr double kTolerance = 1e-6;

TEST(RoundScaleTest, StepsOfOneTwoOrFiveReachTheValueInFourAtMost) {
  struct Case {
    double value;
    double step;
    int intervals;
  };
  // The smallest step of 1, 2, 5 x 10^n (a kopeck at least) whose four steps reach the value,
  // then as many of them as it takes.
  const std::vector<Case> cases{
      {0.0, 0.5, 2},       // nothing: a rouble
      {-5.0, 0.5, 2},      // below zero: the same
      {NAN, 0.5, 2},       // not a number: the same
      {1.0, 0.5, 2},       // 0.2 x 4 = 0.8 falls short
      {0.003, 0.01, 1},    // below a kopeck: a kopeck
      {0.04, 0.01, 4},     // four kopecks exactly
      {0.05, 0.02, 3},     // 0.01 x 4 falls short; 0.02 x 3 = 0.06
      {4.0, 1.0, 4},       // exactly four steps
      {4.5, 2.0, 3},       // 1 x 4 falls short
      {740.56, 200.0, 4},  // 100 x 4 falls short; 200 x 4 = 800
      {1000.0, 500.0, 2},  // 200 x 4 = 800 falls short
      {2000.0, 500.0, 4}, {2967.19, 1000.0, 3}, {1e9, 5e8, 2},  // 2e8 x 4 falls short
      {1.8e7, 5e6, 4},                                          // 2e6 x 4 falls short
      {1.5e10, 5e9, 3},                                         // 2e9 x 4 falls short
  };
  for (const Case& c : cases) {
    const ChartScale scale = RoundScale(c.value, 4);
    EXPECT_DOUBLE_EQ(scale.step, c.step) << c.value;
    EXPECT_EQ(scale.intervals, c.intervals) << c.value;
  }
  // Fewer intervals allowed, a larger step: 150 in three steps of 50, in two of 100.
  EXPECT_DOUBLE_EQ(RoundScale(150.0, 3).step, 50.0);
  EXPECT_DOUBLE_EQ(RoundScale(150.0, 2).step, 100.0);
  EXPECT_EQ(RoundScale(150.0, 2).intervals, 2);
}

// A period's figures as CurrentPeriodFigures gives them, written out by hand: the rows with
// their day of the period (1 first), megabytes received and sent, the day's cost at its prices
// and what of it was charged beyond the included traffic.
struct Row {
  int day;
  double received_mb;
  double sent_mb;
  double cost;
  double charged;
};

PeriodFigures Figures(const LocalDate& first, const LocalDate& last, int elapsed, double fee,
                      const std::vector<Row>& rows, std::optional<double> projection) {
  PeriodFigures figures;
  figures.period = {first, last};
  figures.days = figures.period.Days();
  figures.elapsed_days = elapsed;
  figures.cost = fee;
  for (const Row& row : rows) {
    DayCharge day;
    day.date = AddDays(first, row.day - 1);
    day.received = static_cast<std::uint64_t>(row.received_mb * kMb);
    day.sent = static_cast<std::uint64_t>(row.sent_mb * kMb);
    day.cost = row.cost;
    day.charged = row.charged;
    figures.day_rows.push_back(day);
    figures.cost += row.charged;
  }
  if (projection) figures.projection = Projection{0.0, *projection};
  return figures;
}

// A day that cost what it took at a rouble a megabyte, all of it beyond the included traffic.
Row Paid(int day, double mb) { return {day, mb, 0.0, mb, mb}; }

bool RoundStep(double step) {
  const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double mantissa = step / power;
  return std::fabs(mantissa - 1.0) < 1e-9 || std::fabs(mantissa - 2.0) < 1e-9 ||
         std::fabs(mantissa - 5.0) < 1e-9;
}

bool Inside(const ChartBox& inner, const ChartBox& outer) {
  return inner.left >= outer.left - kTolerance && inner.top >= outer.top - kTolerance &&
         inner.Right() <= outer.Right() + kTolerance &&
         inner.Bottom() <= outer.Bottom() + kTolerance;
}

bool Overlap(const ChartBox& a, const ChartBox& b) {
  return a.left < b.Right() - kTolerance && b.left < a.Right() - kTolerance &&
         a.top < b.Bottom() - kTolerance && b.top < a.Bottom() - kTolerance;
}

// Whether a line passes through the box: points taken along each of its segments, finely
// enough for a text's box, any of them inside it (the edges not counted).
bool Cuts(const ChartLine& line, const ChartBox& box) {
  constexpr int kSamples = 2000;
  constexpr double kEdge = 1e-3;
  for (std::size_t i = 1; i < line.points.size(); ++i) {
    const ChartPoint a = line.points[i - 1];
    const ChartPoint b = line.points[i];
    for (int sample = 0; sample <= kSamples; ++sample) {
      const double t = sample / static_cast<double>(kSamples);
      const double x = a.x + (b.x - a.x) * t;
      const double y = a.y + (b.y - a.y) * t;
      if (x > box.left + kEdge && x < box.Right() - kEdge && y > box.top + kEdge &&
          y < box.Bottom() - kEdge) {
        return true;
      }
    }
  }
  return false;
}

const ChartLabel* LabelWith(const PeriodChart& chart, const std::string& text) {
  for (const ChartLabel& label : chart.labels) {
    if (label.text == text) return &label;
  }
  return nullptr;
}

std::vector<const ChartLine*> LinesOf(const PeriodChart& chart, ChartInk ink) {
  std::vector<const ChartLine*> lines;
  for (const ChartLine& line : chart.lines) {
    if (line.ink == ink) lines.push_back(&line);
  }
  return lines;
}

std::vector<const ChartBar*> BarsOf(const PeriodChart& chart, int day) {
  std::vector<const ChartBar*> bars;
  for (const ChartBar& bar : chart.bars) {
    if (bar.day == day) bars.push_back(&bar);
  }
  return bars;
}

// A day's bar whole: from the lowest bottom of its parts to the highest top.
struct Stack {
  double bottom = 0.0;
  double top = 1e9;
  double hatched = 0.0;  // the hatched parts' heights
};
Stack StackOf(const PeriodChart& chart, int day) {
  Stack stack;
  for (const ChartBar* bar : BarsOf(chart, day)) {
    stack.bottom = std::max(stack.bottom, bar->box.Bottom());
    stack.top = std::min(stack.top, bar->box.top);
    if (bar->fill == ChartFill::kHatched) stack.hatched += bar->box.height;
  }
  return stack;
}

// What every chart keeps to: the two plots inside the chart, one over the other across the same
// days; labels inside the chart, none on another, on a key or a bar, none cut by a line; round
// steps; bars on the days' plot standing on its bottom, lines in the cost's plot; keys inside
// the chart and clear of the plots.
void ExpectSound(const PeriodChart& chart) {
  const ChartBox whole{0.0, 0.0, kChartWidth, kChartHeight};
  EXPECT_TRUE(Inside(chart.plot, whole));
  EXPECT_TRUE(Inside(chart.day_plot, whole));
  EXPECT_GT(chart.plot.width, kChartWidth / 2.0);
  EXPECT_NEAR(chart.day_plot.left, chart.plot.left, kTolerance);
  EXPECT_NEAR(chart.day_plot.width, chart.plot.width, kTolerance);
  EXPECT_GT(chart.day_plot.top, chart.plot.Bottom());
  EXPECT_GT(chart.plot.height, 20.0);
  EXPECT_GT(chart.day_plot.height, 15.0);
  EXPECT_TRUE(RoundStep(chart.cost_scale.step)) << chart.cost_scale.step;
  EXPECT_TRUE(RoundStep(chart.traffic_scale.step)) << chart.traffic_scale.step;
  for (std::size_t i = 0; i < chart.labels.size(); ++i) {
    const ChartLabel& label = chart.labels[i];
    EXPECT_TRUE(Inside(label.box, whole)) << '"' << label.text << "\" outside the chart";
    for (std::size_t j = i + 1; j < chart.labels.size(); ++j) {
      EXPECT_FALSE(Overlap(label.box, chart.labels[j].box))
          << '"' << label.text << "\" over \"" << chart.labels[j].text << '"';
    }
    for (const ChartLine& line : chart.lines) {
      EXPECT_FALSE(Cuts(line, label.box)) << '"' << label.text << "\" cut by a line";
    }
    for (const ChartKey& key : chart.keys) {
      EXPECT_FALSE(Overlap(label.box, key.box)) << '"' << label.text << "\" over a key";
    }
    for (const ChartBar& bar : chart.bars) {
      EXPECT_FALSE(Overlap(label.box, bar.box)) << '"' << label.text << "\" over day " << bar.day;
    }
  }
  for (const ChartKey& key : chart.keys) {
    EXPECT_TRUE(Inside(key.box, whole));
    EXPECT_FALSE(Overlap(key.box, chart.plot));
    EXPECT_FALSE(Overlap(key.box, chart.day_plot));
  }
  // A day's mark at the foot of the cost's plot, a key's clear of both plots; none on a label
  // or on another mark.
  for (std::size_t i = 0; i < chart.marks.size(); ++i) {
    const ChartMark& mark = chart.marks[i];
    EXPECT_GT(mark.box.width, 0.0);
    if (mark.day >= 0) {
      EXPECT_TRUE(Inside(mark.box, chart.plot)) << mark.tip;
    } else {
      EXPECT_TRUE(Inside(mark.box, whole));
      EXPECT_FALSE(Overlap(mark.box, chart.plot));
      EXPECT_FALSE(Overlap(mark.box, chart.day_plot));
    }
    for (const ChartLabel& label : chart.labels) {
      EXPECT_FALSE(Overlap(label.box, mark.box)) << '"' << label.text << "\" over " << mark.tip;
    }
    for (std::size_t j = i + 1; j < chart.marks.size(); ++j) {
      EXPECT_FALSE(Overlap(mark.box, chart.marks[j].box)) << mark.tip;
    }
  }
  for (const ChartBar& bar : chart.bars) {
    EXPECT_TRUE(Inside(bar.box, chart.day_plot)) << "day " << bar.day;
    EXPECT_GT(bar.box.height, 0.0);
    EXPECT_TRUE(bar.ink == ChartInk::kReceived || bar.ink == ChartInk::kSent);
  }
  for (const ChartLine& line : chart.lines) {
    const ChartBox& plot =
        line.ink == ChartInk::kText && line.points.front().y > chart.plot.Bottom() ? chart.day_plot
                                                                                   : chart.plot;
    for (const ChartPoint& point : line.points) {
      EXPECT_TRUE(Inside({point.x, point.y, 0.0, 0.0}, plot));
    }
  }
}

// A day's bar as expected: in the middle 70 % of the day's slot, standing on the days' plot's
// bottom, as tall as its megabytes on that axis.
void ExpectBar(const PeriodChart& chart, int day, std::int64_t days, double mb) {
  SCOPED_TRACE("day " + std::to_string(day + 1));
  const double slot = chart.plot.width / static_cast<double>(days);
  const auto bars = BarsOf(chart, day);
  ASSERT_FALSE(bars.empty());
  for (const ChartBar* bar : bars) {
    EXPECT_NEAR(bar->box.left + bar->box.width / 2.0, chart.plot.left + (day + 0.5) * slot,
                kTolerance);
    EXPECT_NEAR(bar->box.width, 0.7 * slot, kTolerance);
  }
  const Stack stack = StackOf(chart, day);
  EXPECT_NEAR(stack.bottom, chart.day_plot.Bottom(), kTolerance);
  EXPECT_NEAR((stack.bottom - stack.top) / chart.day_plot.height, mb / chart.traffic_scale.Top(),
              kTolerance);
}

double YOf(const PeriodChart& chart, double roubles) {
  return chart.plot.Bottom() - roubles / chart.cost_scale.Top() * chart.plot.height;
}

const std::string kNbsp = "\xC2\xA0";

// December 2026 from the 1st, 300 roubles with 1024 MB in them, a budget of 1000, on the 20th:
// eight days of 120 MB within the allowance (960 MB), the 9th crosses it (64 of its 100 MB
// within, 36 roubles beyond), then days at a rouble a megabyte; none on the 12th. The period's
// cost: 300 + 36 + 950 = 1286, over the budget from the 17th (1016); projected 2000.
TEST(PeriodChartTest, AMonthOverItsBudget) {
  const Plan plan{1, 300.0, 1024.0, 1000.0};
  std::vector<Row> rows;
  for (int day = 1; day <= 8; ++day) rows.push_back({day, 120.0, 0.0, 120.0, 0.0});
  rows.push_back({9, 100.0, 0.0, 100.0, 36.0});
  const std::vector<std::pair<int, double>> paid{{10, 60.0},  {11, 80.0}, {13, 120.0}, {14, 150.0},
                                                 {15, 90.0},  {16, 70.0}, {17, 110.0}, {18, 40.0},
                                                 {19, 130.0}, {20, 100.0}};
  for (const auto& [day, roubles] : paid) rows.push_back(Paid(day, roubles));
  const PeriodFigures figures = Figures({2026, 12, 1}, {2026, 12, 31}, 20, 300.0, rows, 2000.0);
  ASSERT_DOUBLE_EQ(figures.cost, 1286.0);
  const PeriodChart chart = MakePeriodChart(figures, plan, Locale::Russian());
  ExpectSound(chart);

  // The period's axis to 2000 (the projection) in four steps of 500; the days' to 150 MB (the
  // 14th's, the busiest) in steps of 50.
  EXPECT_DOUBLE_EQ(chart.cost_scale.step, 500.0);
  EXPECT_EQ(chart.cost_scale.intervals, 4);
  EXPECT_DOUBLE_EQ(chart.traffic_scale.Top(), 150.0);
  EXPECT_DOUBLE_EQ(chart.traffic_scale.step, 50.0);

  // A bar for every day with traffic, the free ones too; none for the 12th or the days to come.
  // The free days solid, the 9th hatched over its top 36 %, the paid days hatched whole.
  for (int day = 0; day < 31; ++day) {
    SCOPED_TRACE(day + 1);
    const auto found =
        std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.day == day + 1; });
    if (found == rows.end()) {
      EXPECT_TRUE(BarsOf(chart, day).empty());
      continue;
    }
    ExpectBar(chart, day, 31, found->received_mb);
    const Stack stack = StackOf(chart, day);
    EXPECT_NEAR(stack.hatched, (stack.bottom - stack.top) * found->charged / found->cost,
                kTolerance);
    for (const ChartBar* bar : BarsOf(chart, day)) EXPECT_EQ(bar->ink, ChartInk::kReceived);
  }
  const auto ninth = BarsOf(chart, 8);
  ASSERT_EQ(ninth.size(), 2U);
  EXPECT_EQ(ninth[0]->fill, ChartFill::kSolid);
  EXPECT_EQ(ninth[1]->fill, ChartFill::kHatched);
  EXPECT_NEAR(ninth[1]->box.Bottom(), ninth[0]->box.top, kTolerance);  // the hatching on top

  // The budget at 1000 of 2000: halfway up, the room above it hatched.
  const auto budget = LinesOf(chart, ChartInk::kBudget);
  ASSERT_EQ(budget.size(), 1U);
  ASSERT_EQ(budget[0]->points.size(), 2U);
  const double half = chart.plot.top + chart.plot.height / 2.0;
  EXPECT_NEAR(budget[0]->points[0].y, half, kTolerance);
  EXPECT_NEAR(budget[0]->points[1].y, half, kTolerance);
  EXPECT_NEAR(budget[0]->points[0].x, chart.plot.left, kTolerance);
  EXPECT_NEAR(budget[0]->points[1].x, chart.plot.Right(), kTolerance);
  ASSERT_EQ(chart.bands.size(), 1U);
  EXPECT_EQ(chart.bands[0].fill, ChartFill::kHatched);
  EXPECT_NEAR(chart.bands[0].box.top, chart.plot.top, kTolerance);
  EXPECT_NEAR(chart.bands[0].box.Bottom(), half, kTolerance);

  // The cost: from the fee at the period's start to 1286 at the end of the 20th, through 1016
  // at the end of the 17th; dashed on to 2000 at the period's end.
  const auto cost = LinesOf(chart, ChartInk::kCost);
  ASSERT_EQ(cost.size(), 2U);
  const double slot = chart.plot.width / 31.0;
  const ChartLine& so_far = *cost[0];
  EXPECT_EQ(so_far.stroke, ChartStroke::kSolid);
  ASSERT_EQ(so_far.points.size(), 21U);
  EXPECT_NEAR(so_far.points.front().x, chart.plot.left, kTolerance);
  EXPECT_NEAR(so_far.points.front().y, YOf(chart, 300.0), kTolerance);
  EXPECT_NEAR(so_far.points[17].x, chart.plot.left + 17 * slot, kTolerance);
  EXPECT_NEAR(so_far.points[17].y, YOf(chart, 1016.0), kTolerance);
  EXPECT_NEAR(so_far.points.back().x, chart.plot.left + 20 * slot, kTolerance);
  EXPECT_NEAR(so_far.points.back().y, YOf(chart, 1286.0), kTolerance);
  const ChartLine& projection = *cost[1];
  EXPECT_EQ(projection.stroke, ChartStroke::kDashed);
  ASSERT_EQ(projection.points.size(), 2U);
  EXPECT_NEAR(projection.points[0].x, chart.plot.left + 20 * slot, kTolerance);
  EXPECT_NEAR(projection.points[0].y, YOf(chart, 1286.0), kTolerance);
  EXPECT_NEAR(projection.points[1].x, chart.plot.Right(), kTolerance);
  EXPECT_NEAR(projection.points[1].y, chart.plot.top, kTolerance);

  // The lines named in the natural format, the axes in roubles, megabytes and day numbers.
  for (const std::string& text :
       {"Бюджет 1" + kNbsp + "000,00 руб.", "За период 1" + kNbsp + "286,00 руб.",
        "Прогноз 2" + kNbsp + "000,00 руб.", std::string("За день:"), std::string("получено"),
        std::string("платно"), std::string("0"), std::string("500"), "2" + kNbsp + "000 руб.",
        std::string("150 Мб"), std::string("100"), std::string("1"), std::string("31")}) {
    EXPECT_NE(LabelWith(chart, text), nullptr) << text;
  }
  // The projection's name finds no room in the key: it stands in the plot by its line's end at
  // the period's end, as near as it cuts no line.
  const ChartLabel* projection_name = LabelWith(chart, "Прогноз 2" + kNbsp + "000,00 руб.");
  ASSERT_NE(projection_name, nullptr);
  EXPECT_TRUE(Inside(projection_name->box, chart.plot));
  EXPECT_NEAR(projection_name->box.Right(), chart.plot.Right() - 1.0, kTolerance);
  // The dashed line rises to the right, so the name stands under it where its left edge meets
  // it; the budget's line runs just under that, so the nearest free place is just under the
  // budget's line (places are tried a unit apart).
  const auto dashed_y = [&](double x) {
    const ChartPoint a = cost[1]->points[0];
    const ChartPoint b = cost[1]->points[1];
    return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
  };
  EXPECT_GE(projection_name->box.top, dashed_y(projection_name->box.left));
  EXPECT_GE(projection_name->box.top, half);
  EXPECT_LE(projection_name->box.top, half + 1.5);
  // Nothing was sent: no key for it.
  EXPECT_EQ(LabelWith(chart, "отправлено"), nullptr);
  // The budget's name over the plot, beside a sample of its line.
  const ChartLabel* budget_name = LabelWith(chart, "Бюджет 1" + kNbsp + "000,00 руб.");
  ASSERT_NE(budget_name, nullptr);
  EXPECT_LE(budget_name->box.Bottom(), chart.plot.top);
  EXPECT_TRUE(std::any_of(chart.keys.begin(), chart.keys.end(), [&](const ChartKey& key) {
    return key.ink == ChartInk::kBudget && key.line && key.box.Right() <= budget_name->box.left &&
           key.box.Right() > budget_name->box.left - 3.0;
  }));
  // The ticks' labels level with their grid lines, left of their plots: 1000 halfway up the
  // cost's plot, 100 MB two thirds up the days'.
  const ChartLabel* thousand = LabelWith(chart, "1" + kNbsp + "000");
  ASSERT_NE(thousand, nullptr);
  EXPECT_NEAR(thousand->box.top + thousand->box.height / 2.0, half, kTolerance);
  EXPECT_LE(thousand->box.Right(), chart.plot.left);
  const ChartLabel* hundred = LabelWith(chart, "100");
  ASSERT_NE(hundred, nullptr);
  EXPECT_NEAR(hundred->box.top + hundred->box.height / 2.0,
              chart.day_plot.Bottom() - chart.day_plot.height * 2.0 / 3.0, kTolerance);
  EXPECT_LE(hundred->box.Right(), chart.day_plot.left);
  // The first day's number under its day.
  const ChartLabel* first = LabelWith(chart, "1");
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->box.left + first->box.width / 2.0, chart.plot.left + slot / 2.0, kTolerance);
  EXPECT_GE(first->box.top, chart.day_plot.Bottom());
  EXPECT_EQ(chart.grid.size(), 4U + 3U);

  EXPECT_EQ(chart.description,
            "Расходы за период 01.12.2026 - 31.12.2026: 1" + kNbsp + "286,00 руб. из бюджета 1" +
                kNbsp + "000,00 руб., бюджет превышен на 286,00 руб.; прогноз до конца периода: 2" +
                kNbsp +
                "000,00 руб.; включённый трафик исчерпан 09.12.2026; день 20 из 31; больше всего "
                "за день: 150,00 руб. (14.12.2026).");
}

// Received and sent on one day: received below, sent above after a gap of the background, the
// half of the day's cost that was charged hatched from the top down. 30 MB in and 10 MB out,
// the busiest day: the axis to 40 MB, the bar the plot's height.
TEST(PeriodChartTest, ADaysReceivedBelowItsSentWithTheChargedPartHatched) {
  const Plan plan{1, 0.0, 100.0, 0.0};
  const std::vector<Row> rows{{3, 30.0, 10.0, 40.0, 20.0}, {4, 2.0, 2.0, 4.0, 0.0}};
  const PeriodFigures figures = Figures({2027, 2, 1}, {2027, 2, 28}, 4, 0.0, rows, 100.0);
  const PeriodChart chart = MakePeriodChart(figures, plan, Locale::Russian());
  ExpectSound(chart);
  EXPECT_DOUBLE_EQ(chart.traffic_scale.Top(), 40.0);
  const double bottom = chart.day_plot.Bottom();
  const double height = chart.day_plot.height;
  const auto bars = BarsOf(chart, 2);
  ASSERT_EQ(bars.size(), 3U);
  // Received: solid to half the height (20 MB of 40 not charged), hatched on to 30 MB of 40.
  EXPECT_EQ(bars[0]->ink, ChartInk::kReceived);
  EXPECT_EQ(bars[0]->fill, ChartFill::kSolid);
  EXPECT_NEAR(bars[0]->box.Bottom(), bottom, kTolerance);
  EXPECT_NEAR(bars[0]->box.top, bottom - height / 2.0, kTolerance);
  EXPECT_EQ(bars[1]->ink, ChartInk::kReceived);
  EXPECT_EQ(bars[1]->fill, ChartFill::kHatched);
  EXPECT_NEAR(bars[1]->box.Bottom(), bottom - height / 2.0, kTolerance);
  EXPECT_NEAR(bars[1]->box.top, bottom - height * 0.75, kTolerance);
  // Sent: hatched, from a little above the received part to the plot's top.
  EXPECT_EQ(bars[2]->ink, ChartInk::kSent);
  EXPECT_EQ(bars[2]->fill, ChartFill::kHatched);
  EXPECT_NEAR(bottom - height * 0.75 - bars[2]->box.Bottom(), 0.5, kTolerance);
  EXPECT_NEAR(bars[2]->box.top, chart.day_plot.top, kTolerance);
  // The 4th: nothing charged, nothing hatched.
  for (const ChartBar* bar : BarsOf(chart, 3)) EXPECT_EQ(bar->fill, ChartFill::kSolid);
  for (const char* key : {"получено", "отправлено", "платно"}) {
    EXPECT_NE(LabelWith(chart, key), nullptr) << key;
  }
  // The keys' samples as their bars are drawn.
  const auto has_key = [&](ChartInk ink, ChartFill fill) {
    return std::any_of(chart.keys.begin(), chart.keys.end(), [&](const ChartKey& key) {
      return !key.line && key.ink == ink && key.fill == fill;
    });
  };
  EXPECT_TRUE(has_key(ChartInk::kReceived, ChartFill::kSolid));
  EXPECT_TRUE(has_key(ChartInk::kSent, ChartFill::kSolid));
  EXPECT_TRUE(has_key(ChartInk::kReceived, ChartFill::kHatched));
  // Each day with traffic has its tip over its slot, with the day's figures.
  ASSERT_EQ(chart.days.size(), 2U);
  const double slot = chart.plot.width / 28.0;
  EXPECT_EQ(chart.days[0].day, 2);
  EXPECT_NEAR(chart.days[0].box.left, chart.plot.left + 2.0 * slot, kTolerance);
  EXPECT_NEAR(chart.days[0].box.width, slot, kTolerance);
  EXPECT_LE(chart.days[0].box.top, chart.plot.top);
  EXPECT_GE(chart.days[0].box.Bottom(), chart.day_plot.Bottom());
  EXPECT_EQ(chart.days[0].tip, "03.02.2027: получено 30 Мб, отправлено 10 Мб, 20,00 руб.");
  EXPECT_EQ(chart.days[1].tip, "04.02.2027: получено 2,0 Мб, отправлено 2,0 Мб, 0,00 руб.");
}

// Days within the included traffic show as bars however small beside the busiest: a kilobyte
// beside 5000 megabytes still stands a dialog unit tall.
TEST(PeriodChartTest, EveryDayWithTrafficShows) {
  const Plan plan{1, 500.0, 10000.0, 0.0};
  const std::vector<Row> rows{{1, 150.0, 20.0, 0.0, 0.0},
                              {2, 450.0, 0.0, 0.0, 0.0},
                              {3, 1.0 / 1024.0, 0.0, 0.0, 0.0},
                              {4, 5000.0, 0.0, 0.0, 0.0},
                              {5, 0.0, 0.5, 0.0, 0.0}};
  const PeriodFigures figures = Figures({2026, 12, 1}, {2026, 12, 31}, 5, 500.0, rows, 500.0);
  const PeriodChart chart = MakePeriodChart(figures, plan, Locale::Russian());
  ExpectSound(chart);
  EXPECT_DOUBLE_EQ(chart.traffic_scale.Top(), 6000.0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.day);
    const Stack stack = StackOf(chart, row.day - 1);
    ASSERT_FALSE(BarsOf(chart, row.day - 1).empty());
    const double expected =
        (row.received_mb + row.sent_mb) / chart.traffic_scale.Top() * chart.day_plot.height;
    EXPECT_GE(stack.bottom - stack.top, std::max(1.0, expected) - kTolerance);
    EXPECT_NEAR(stack.hatched, 0.0, kTolerance);
  }
  ExpectBar(chart, 1, 31, 450.0);
  ExpectBar(chart, 3, 31, 5000.0);
  // A day of sent traffic alone: its bar is the sent ink's.
  for (const ChartBar* bar : BarsOf(chart, 4)) EXPECT_EQ(bar->ink, ChartInk::kSent);
  EXPECT_EQ(chart.days.size(), rows.size());
}

// A budget below what the fee alone costs: the cost's line starts over the budget's, the
// budget's name still stands over the plot and the words say by how much it was passed.
TEST(PeriodChartTest, ABudgetBelowTheFirstDaysCost) {
  const Plan plan{1, 600.0, 1000.0, 100.0};
  const std::vector<Row> rows{{1, 400.0, 50.0, 450.0, 0.0}, {2, 700.0, 0.0, 700.0, 150.0}};
  const PeriodFigures figures = Figures({2026, 12, 1}, {2026, 12, 31}, 2, 600.0, rows, 3000.0);
  const PeriodChart chart = MakePeriodChart(figures, plan, Locale::Russian());
  ExpectSound(chart);
  const ChartLabel* name = LabelWith(chart, "Бюджет 100,00 руб.");
  ASSERT_NE(name, nullptr);
  EXPECT_LE(name->box.Bottom(), chart.plot.top);
  const auto cost = LinesOf(chart, ChartInk::kCost);
  ASSERT_FALSE(cost.empty());
  EXPECT_LT(cost[0]->points.front().y, YOf(chart, 100.0));
  ASSERT_EQ(chart.bands.size(), 1U);
  EXPECT_NEAR(chart.bands[0].box.Bottom(), YOf(chart, 100.0), kTolerance);
  EXPECT_NE(chart.description.find("бюджет превышен на 650,00 руб."), std::string::npos)
      << chart.description;
}

// February 2027 (28 days), no fee, a budget of 500 well above the 79.75 spent by the 10th: the
// period's axis to 600 in steps of 200.
TEST(PeriodChartTest, AShortMonthUnderItsBudget) {
  const Plan plan{1, 0.0, 0.0, 500.0};
  const std::vector<Row> rows{Paid(1, 12.5), Paid(3, 40.0), Paid(5, 7.25), Paid(10, 20.0)};
  const PeriodFigures figures = Figures({2027, 2, 1}, {2027, 2, 28}, 10, 0.0, rows, 223.3);
  const PeriodChart chart = MakePeriodChart(figures, plan, Locale::Russian());
  ExpectSound(chart);
  EXPECT_DOUBLE_EQ(chart.cost_scale.step, 200.0);
  EXPECT_EQ(chart.cost_scale.intervals, 3);
  for (const Row& row : rows) ExpectBar(chart, row.day - 1, 28, row.received_mb);
  // 500 of 600: five sixths up; the hatched room above it, a sixth of the plot.
  const auto budget = LinesOf(chart, ChartInk::kBudget);
  ASSERT_EQ(budget.size(), 1U);
  EXPECT_NEAR(budget[0]->points[0].y, chart.plot.Bottom() - chart.plot.height * 5.0 / 6.0,
              kTolerance);
  ASSERT_EQ(chart.bands.size(), 1U);
  EXPECT_NEAR(chart.bands[0].box.height, chart.plot.height / 6.0, kTolerance);
  // The day numbers stand under their days, the first day's among them, evenly spaced.
  const double slot = chart.plot.width / 28.0;
  std::vector<int> numbered;
  for (const ChartLabel& label : chart.labels) {
    if (label.box.top < chart.day_plot.Bottom()) continue;
    const int day = std::stoi(label.text);
    numbered.push_back(day);
    EXPECT_NEAR(label.box.left + label.box.width / 2.0, chart.plot.left + (day - 0.5) * slot,
                kTolerance)
        << day;
  }
  ASSERT_GE(numbered.size(), 3U);
  EXPECT_EQ(numbered.front(), 1);
  for (std::size_t i = 2; i < numbered.size(); ++i) {
    EXPECT_EQ(numbered[i] - numbered[i - 1], numbered[1] - numbered[0]);
  }
  EXPECT_EQ(chart.description,
            "Расходы за период 01.02.2027 - 28.02.2027: 79,75 руб. из бюджета 500,00 руб.; "
            "прогноз до конца периода: 223,30 руб.; день 10 из 28; больше всего за день: 40,00 "
            "руб. (03.02.2027).");
}

// No plan and no traffic, on the 5th of December: the month's days, no bars, no budget, the
// cost flat at zero and its projection too, the axes to a rouble and a megabyte.
TEST(PeriodChartTest, NoPlanAndNoTraffic) {
  const PeriodFigures figures = Figures({2026, 12, 1}, {2026, 12, 31}, 5, 0.0, {}, 0.0);
  const PeriodChart chart = MakePeriodChart(figures, Plan{}, Locale::Russian());
  ExpectSound(chart);
  EXPECT_TRUE(chart.bars.empty());
  EXPECT_TRUE(chart.bands.empty());
  EXPECT_TRUE(chart.days.empty());
  EXPECT_TRUE(LinesOf(chart, ChartInk::kBudget).empty());
  EXPECT_DOUBLE_EQ(chart.cost_scale.Top(), 1.0);
  EXPECT_DOUBLE_EQ(chart.traffic_scale.Top(), 1.0);
  const auto cost = LinesOf(chart, ChartInk::kCost);
  ASSERT_EQ(cost.size(), 2U);
  EXPECT_EQ(cost[0]->points.size(), 6U);
  for (const ChartLine* line : cost) {
    for (const ChartPoint& point : line->points) {
      EXPECT_NEAR(point.y, chart.plot.Bottom(), kTolerance);
    }
  }
  EXPECT_NE(LabelWith(chart, "0,0"), nullptr);
  EXPECT_NE(LabelWith(chart, "1,0 руб."), nullptr);
  EXPECT_NE(LabelWith(chart, "1,0 Мб"), nullptr);
  EXPECT_EQ(LabelWith(chart, "За день:"), nullptr);  // no bars, no key for them
  EXPECT_EQ(chart.description,
            "Расходы за период 01.12.2026 - 31.12.2026: 0,00 руб.; прогноз до конца периода: "
            "0,00 руб.; день 5 из 31.");
}

// Amounts below a kopeck: the axis in kopecks. On the period's first day there is no
// projection yet.
TEST(PeriodChartTest, TinyAmounts) {
  const std::vector<Row> rows{{1, 0.002, 0.0, 0.002, 0.002}};
  const PeriodFigures figures = Figures({2026, 12, 1}, {2026, 12, 31}, 1, 0.0, rows, std::nullopt);
  const PeriodChart chart = MakePeriodChart(figures, Plan{}, Locale::Russian());
  ExpectSound(chart);
  EXPECT_DOUBLE_EQ(chart.cost_scale.step, 0.01);
  EXPECT_EQ(chart.cost_scale.intervals, 1);
  EXPECT_NE(LabelWith(chart, "0,01 руб."), nullptr);
  EXPECT_EQ(LinesOf(chart, ChartInk::kCost).size(), 1U);  // no projection
  EXPECT_FALSE(BarsOf(chart, 0).empty());
}

// Amounts at the plan's limits: a budget of 10 000 000, 9 000 000 spent in two days of a
// 30-day November, 18 000 000 projected.
TEST(PeriodChartTest, HugeAmounts) {
  const Plan plan{1, 0.0, 0.0, 10'000'000.0};
  const std::vector<Row> rows{Paid(1, 5e6), Paid(2, 4e6)};
  const PeriodFigures figures = Figures({2026, 11, 1}, {2026, 11, 30}, 15, 0.0, rows, 1.8e7);
  const PeriodChart chart = MakePeriodChart(figures, plan, Locale::Russian());
  ExpectSound(chart);
  EXPECT_DOUBLE_EQ(chart.cost_scale.step, 5e6);
  EXPECT_EQ(chart.cost_scale.intervals, 4);
  ExpectBar(chart, 0, 30, 5e6);
  ExpectBar(chart, 1, 30, 4e6);
  EXPECT_NE(LabelWith(chart, "20" + kNbsp + "000" + kNbsp + "000 руб."), nullptr);
  EXPECT_NE(LabelWith(chart, "Бюджет 10" + kNbsp + "000" + kNbsp + "000,00 руб."), nullptr);
  const auto budget = LinesOf(chart, ChartInk::kBudget);
  ASSERT_EQ(budget.size(), 1U);
  EXPECT_NEAR(budget[0]->points[0].y, YOf(chart, 1e7), kTolerance);
  EXPECT_NEAR(budget[0]->points[0].y, chart.plot.top + chart.plot.height / 2.0, kTolerance);
}

// Under English settings the numbers group with commas and take the point.
TEST(PeriodChartTest, NumbersInTheUsersFormat) {
  const Plan plan{1, 0.0, 0.0, 1500.0};
  const std::vector<Row> rows{{1, 10.0, 0.0, 1234.5, 1234.5}};
  const PeriodFigures figures = Figures({2026, 12, 1}, {2026, 12, 31}, 2, 0.0, rows, 1800.0);
  const PeriodChart chart = MakePeriodChart(figures, plan, Locale::English());
  ExpectSound(chart);
  EXPECT_NE(LabelWith(chart, "Бюджет 1,500.00 руб."), nullptr);
  EXPECT_NE(LabelWith(chart, "За период 1,234.50 руб."), nullptr);
  EXPECT_NE(LabelWith(chart, "2,000 руб."), nullptr);  // the axis to 2000 in steps of 500
  ASSERT_EQ(chart.days.size(), 1U);
  EXPECT_EQ(chart.days[0].tip, "12/1/2026: получено 10 Мб, отправлено 0.0 Мб, 1,234.50 руб.");
}

// A period from the 15th: its days numbered by their dates, on across the month's end (November
// has 30 days: the 17th day of the period is the 1st of December).
TEST(PeriodChartTest, DayNumbersFollowTheDatesAcrossTheMonthsEnd) {
  const Plan plan{15, 0.0, 0.0, 0.0};
  const PeriodFigures figures =
      Figures({2026, 11, 15}, {2026, 12, 14}, 3, 0.0, {Paid(1, 5.0)}, 7.5);
  const PeriodChart chart = MakePeriodChart(figures, plan, Locale::Russian());
  ExpectSound(chart);
  const double slot = chart.plot.width / 30.0;
  std::vector<std::pair<int, std::string>> numbers;  // day of the period, its label
  for (const ChartLabel& label : chart.labels) {
    if (label.box.top < chart.day_plot.Bottom()) continue;
    const double centre = label.box.left + label.box.width / 2.0;
    numbers.emplace_back(static_cast<int>(std::lround((centre - chart.plot.left) / slot - 0.5)),
                         label.text);
  }
  ASSERT_GE(numbers.size(), 10U);
  for (const auto& [day, text] : numbers) {
    const int expected = day < 16 ? 15 + day : day - 15;
    EXPECT_EQ(text, std::to_string(expected)) << "day " << day << " of the period";
  }
  EXPECT_EQ(numbers.front(), (std::pair<int, std::string>{0, "15"}));
}

// The dialog's view carries the chart of its figures: every day of the fixed ledger with its
// megabytes, and its words.
TEST(PeriodChartTest, TheDialogsViewCarriesTheChart) {
  const PlanDialogView view =
      MakePlanDialogView(testing::ChartLedger(), "eth0", testing::kChartPlan, testing::kChartToday,
                         1.0, 1.0, Locale::Russian());
  ExpectSound(view.chart);
  // 2391.5 projected: the period's axis to 3000; the 14th's 150 MB the busiest day.
  EXPECT_DOUBLE_EQ(view.chart.cost_scale.Top(), 3000.0);
  EXPECT_DOUBLE_EQ(view.chart.traffic_scale.Top(), 150.0);
  for (int day = 1; day <= 8; ++day) ExpectBar(view.chart, day - 1, 31, 120.0);
  ExpectBar(view.chart, 8, 31, 100.0);
  for (const auto& [day, roubles] : testing::ChartPaidDays()) {
    if (day != 9) ExpectBar(view.chart, day - 1, 31, roubles);
  }
  EXPECT_TRUE(BarsOf(view.chart, 11).empty());
  EXPECT_NE(view.chart.description.find("прогноз до конца периода: 2\xC2\xA0"
                                        "391,50 руб."),
            std::string::npos)
      << view.chart.description;
}

// The projection runs from today's end to the period's: on the day before the last there is a
// day left to draw it over, on the last day none, and the figures' projection (were there one)
// neither draws a line nor lifts the scale.
TEST(PeriodChartTest, NoProjectionOnThePeriodsLastDay) {
  const Plan plan{1, 0.0, 0.0, 0.0};
  const std::vector<Row> rows{Paid(1, 10.0), Paid(27, 30.0)};
  for (const int elapsed : {27, 28}) {
    SCOPED_TRACE(elapsed);
    const PeriodFigures figures = Figures({2027, 2, 1}, {2027, 2, 28}, elapsed, 0.0, rows, 900.0);
    const PeriodChart chart = MakePeriodChart(figures, plan, Locale::Russian());
    ExpectSound(chart);
    const bool days_to_come = elapsed < 28;
    EXPECT_EQ(LinesOf(chart, ChartInk::kCost).size(), days_to_come ? 2U : 1U);
    // 900 needs an axis to 1000; the cost of 40 alone one to 40 (four steps of 10).
    EXPECT_DOUBLE_EQ(chart.cost_scale.Top(), days_to_come ? 1000.0 : 40.0);
    EXPECT_EQ(chart.description.find("900") != std::string::npos, days_to_come)
        << chart.description;
  }
}

// Many periods made up at random, each drawn and held to a model of what it shows: every day
// with traffic a bar on the days' plot as tall as its megabytes there (a unit at least), its
// hatching the charged share of it; the cost's line at the running cost on the cost's plot;
// both axes reaching what they carry; the budget's name always over the plot; and the chart
// sound (no label over another, cut by a line or outside the chart).
TEST(PeriodChartTest, RandomPeriodsHoldToTheModel) {
  std::mt19937 random(20261201);
  const auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  const auto chance = [&](double p) { return uniform(0.0, 1.0) < p; };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int month = 1 + round % 12;
    const LocalDate first{2026, month, 1};
    const LocalDate last = AddDays(AddDays(first, 40), -AddDays(first, 40).day);
    const auto days = static_cast<int>(DaysBetween(first, last) + 1);
    const int elapsed = 1 + static_cast<int>(uniform(0.0, days - 0.001));
    const double fee = chance(0.5) ? 0.0 : std::round(uniform(0.0, 2000.0));
    const double budget = chance(0.3) ? 0.0 : std::round(uniform(1.0, 8000.0));
    const double scale = std::pow(10.0, uniform(-3.0, 4.0));  // megabytes of a busy day
    std::vector<Row> rows;
    for (int day = 1; day <= elapsed; ++day) {
      if (chance(0.3)) continue;
      const double received = chance(0.1) ? 0.0 : uniform(0.0, 1.0) * scale;
      const double sent = chance(0.3) ? 0.0 : uniform(0.0, 0.3) * scale;
      if (received + sent <= 0.0) continue;
      const double price = uniform(0.1, 3.0);
      const double cost = (received + sent) * price;
      const double share = chance(0.4) ? 0.0 : (chance(0.5) ? 1.0 : uniform(0.0, 1.0));
      rows.push_back({day, received, sent, cost, cost * share});
    }
    const PeriodFigures bare = Figures(first, last, elapsed, fee, rows, std::nullopt);
    // From the second day on, at or above the cost so far.
    const double projected = bare.cost * uniform(1.0, 3.0);
    const PeriodFigures figures = Figures(first, last, elapsed, fee, rows,
                                          elapsed > 1 ? std::optional(projected) : std::nullopt);
    const Plan plan{1, fee, 100.0, budget};
    const PeriodChart chart = MakePeriodChart(figures, plan, Locale::Russian());
    ExpectSound(chart);
    if (::testing::Test::HasFailure()) return;

    // The scales reach what they carry.
    double highest = std::max({fee, figures.cost, budget});
    if (elapsed > 1 && elapsed < days) highest = std::max(highest, projected);
    EXPECT_GE(chart.cost_scale.Top(), highest * (1.0 - 1e-9));
    double running = fee;
    double busiest = 0.0;
    for (const Row& row : rows) {
      const double mb =
          std::floor(row.received_mb * kMb) / kMb + std::floor(row.sent_mb * kMb) / kMb;
      busiest = std::max(busiest, mb);
    }
    EXPECT_GE(chart.traffic_scale.Top(), busiest * (1.0 - 1e-9));

    // The bars, day by day, against the model; no bar for a day without traffic.
    const double slot = chart.plot.width / days;
    for (int day = 0; day < days; ++day) {
      const auto found = std::find_if(rows.begin(), rows.end(),
                                      [&](const Row& row) { return row.day == day + 1; });
      const auto received = found == rows.end() ? 0.0 : std::floor(found->received_mb * kMb);
      const auto sent = found == rows.end() ? 0.0 : std::floor(found->sent_mb * kMb);
      if (received + sent <= 0.0) {
        EXPECT_TRUE(BarsOf(chart, day).empty()) << "day " << day + 1;
        continue;
      }
      // As tall as its megabytes on the days' axis; a day too small for that stands a unit to a
      // unit and a half tall, enough to be seen and to hold both parts apart.
      const double scaled =
          (received + sent) / kMb / chart.traffic_scale.Top() * chart.day_plot.height;
      const Stack stack = StackOf(chart, day);
      const double height = stack.bottom - stack.top;
      EXPECT_NEAR(stack.bottom, chart.day_plot.Bottom(), kTolerance) << "day " << day + 1;
      if (scaled >= 1.5) {
        EXPECT_NEAR(height, scaled, kTolerance) << "day " << day + 1;
      } else {
        EXPECT_GE(height, 1.0) << "day " << day + 1;
        EXPECT_LE(height, 1.5 + kTolerance) << "day " << day + 1;
      }
      const double share = found->cost > 0.0 ? found->charged / found->cost : 0.0;
      EXPECT_NEAR(stack.hatched, share * height, 0.5 + kTolerance) << "day " << day + 1;
      for (const ChartBar* bar : BarsOf(chart, day)) {
        EXPECT_GE(bar->box.left, chart.plot.left + day * slot - kTolerance);
        EXPECT_LE(bar->box.Right(), chart.plot.left + (day + 1) * slot + kTolerance);
      }
      if (found->day <= elapsed) running += found->charged;
    }
    // The cost's line ends at the period's cost at today's end.
    const auto cost = LinesOf(chart, ChartInk::kCost);
    ASSERT_FALSE(cost.empty());
    EXPECT_NEAR(cost[0]->points.back().x, chart.plot.left + elapsed * slot, kTolerance);
    EXPECT_NEAR(cost[0]->points.back().y, YOf(chart, running), 1e-6 * chart.plot.height);
    EXPECT_NEAR(cost[0]->points.front().y, YOf(chart, fee), kTolerance);
    // The budget named over the plot whenever there is one.
    if (budget > 0.0) {
      const bool named =
          std::any_of(chart.labels.begin(), chart.labels.end(), [&](const ChartLabel& label) {
            return label.text.rfind("Бюджет ", 0) == 0 && label.box.Bottom() <= chart.plot.top;
          });
      EXPECT_TRUE(named);
    }
  }
}

// The colours' contrast as the accessibility guidelines work it out (WCAG 2.1): each sRGB channel
// made linear, the luminance their weighted sum, the ratio of the lighter plus 0.05 to the
// darker plus 0.05.
double Luminance(layout::Rgb colour) {
  const auto linear = [](int channel) {
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}
double Contrast(layout::Rgb a, layout::Rgb b) {
  const double high = std::max(Luminance(a), Luminance(b));
  const double low = std::min(Luminance(a), Luminance(b));
  return (high + 0.05) / (low + 0.05);
}

TEST(ChartColourTest, ContrastAsTheGuidelinesMeasureIt) {
  EXPECT_NEAR(Contrast({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
  EXPECT_NEAR(Contrast({119, 119, 119}, {255, 255, 255}), 4.48, 0.01);  // #777 on white
  const std::vector<std::pair<layout::Rgb, layout::Rgb>> pairs{{{0, 0, 0}, {255, 255, 255}},
                                                               {{119, 119, 119}, {255, 255, 255}},
                                                               {{0, 114, 178}, {53, 53, 53}},
                                                               {{230, 159, 0}, {240, 240, 240}},
                                                               {{10, 20, 30}, {10, 20, 30}}};
  for (const auto& [a, b] : pairs) {
    EXPECT_NEAR(RelativeLuminance(a), Luminance(a), 1e-12);
    EXPECT_NEAR(ContrastRatio(a, b), Contrast(a, b), 1e-12);
    EXPECT_NEAR(ContrastRatio(b, a), Contrast(a, b), 1e-12);
  }
}

// On light and dark palettes alike, the lines (whose names may be written in their ink) stand
// 4.5 : 1 from the background, the bars and the hatching 3 : 1 (the hatching of a bar is the
// background's colour across its ink, so the same 3 : 1); the received ink stays a blue and the
// sent an orange, the text the palette's own.
TEST(ChartColourTest, InksReadOnLightAndDarkBackgrounds) {
  const std::vector<std::pair<std::string, ChartPalette>> palettes{
      {"light", kLightChartPalette},
      {"white", {{255, 255, 255}, {0, 0, 0}}},
      {"Fusion dark", {{53, 53, 53}, {255, 255, 255}}},
      {"black", {{0, 0, 0}, {230, 230, 230}}},
      {"slate", {{30, 34, 42}, {220, 220, 220}}},
      {"grey", {{128, 128, 128}, {0, 0, 0}}},
  };
  for (const auto& [name, palette] : palettes) {
    SCOPED_TRACE(name);
    for (const ChartInk ink : {ChartInk::kCost, ChartInk::kBudget}) {
      EXPECT_GE(Contrast(InkColour(ink, palette), palette.background), 4.5);
    }
    for (const ChartInk ink : {ChartInk::kReceived, ChartInk::kSent, ChartInk::kOverBudget}) {
      EXPECT_GE(Contrast(InkColour(ink, palette), palette.background), 3.0);
    }
    const layout::Rgb received = InkColour(ChartInk::kReceived, palette);
    const layout::Rgb sent = InkColour(ChartInk::kSent, palette);
    EXPECT_GT(received.b, received.r);
    EXPECT_GT(sent.r, sent.b);
    const layout::Rgb text = InkColour(ChartInk::kText, palette);
    EXPECT_EQ(std::tie(text.r, text.g, text.b),
              std::tie(palette.text.r, palette.text.g, palette.text.b));
    // The grid lies between the background and the text, nearer the background.
    const layout::Rgb grid = InkColour(ChartInk::kGrid, palette);
    EXPECT_GT(Contrast(grid, palette.background), 1.0);
    EXPECT_LT(Contrast(grid, palette.background), Contrast(palette.text, palette.background));
  }
}

// Every label of a drawn chart, in whatever ink it is written, reads 4.5 : 1 on the dark
// palette's background.
TEST(ChartColourTest, EveryLabelReadsOnADarkBackground) {
  const ChartPalette dark{{53, 53, 53}, {255, 255, 255}};
  const PlanDialogView view =
      MakePlanDialogView(testing::ChartLedger(), "eth0", testing::kChartPlan, testing::kChartToday,
                         1.0, 1.0, Locale::Russian());
  ASSERT_FALSE(view.chart.labels.empty());
  for (const ChartLabel& label : view.chart.labels) {
    EXPECT_GE(Contrast(InkColour(label.ink, dark), dark.background), 4.5) << label.text;
  }
  for (const ChartKey& key : view.chart.keys) {
    EXPECT_GE(Contrast(InkColour(key.ink, dark), dark.background), 3.0);
  }
}

// ---- with a tariff ----

// A row of a day of the period (1 first): octets received and sent, its cost and charge.
DayCharge BandRow(const LocalDate& first, int day, int band, double received_mb, double sent_mb,
                  double cost, double charged, bool outside_package) {
  DayCharge row;
  row.date = AddDays(first, day - 1);
  row.band = band;
  row.received = static_cast<std::uint64_t>(received_mb * kMb);
  row.sent = static_cast<std::uint64_t>(sent_mb * kMb);
  row.billed_received = row.received;
  row.billed_sent = row.sent;
  row.cost = cost;
  row.charged = charged;
  row.outside_package = outside_package;
  return row;
}

// Figures of February 2027, on its 4th, from the rows given (their charges and the fee making
// the cost).
PeriodFigures TariffFigures(std::vector<DayCharge> rows, double fee) {
  PeriodFigures figures;
  figures.period = {{2027, 2, 1}, {2027, 2, 28}};
  figures.days = 28;
  figures.elapsed_days = 4;
  figures.cost = fee;
  figures.fee = fee;
  for (const DayCharge& row : rows) figures.cost += row.charged;
  figures.day_rows = std::move(rows);
  return figures;
}

Plan NightPlan() {
  Plan plan{1, 0.0, 100.0, 0.0};
  plan.tariff.bands[0] = TariffBand{60, 480, 0.0, 0.0, false};
  plan.tariff.bands[1] = TariffBand{20 * 60, 23 * 60, 0.5, 0.5, true};
  return plan;
}

// The 3rd: 30 MB received by day, costing 30 of which 15 beyond the package, and in the free
// night band, outside the package, 20 MB received and 10 sent. The busiest day: the axis to
// 60 MB, the bar the plot's height H. The night's 30 MB of 60 stand on top after a gap: the
// rest from 0 to H/2, half of it charged (hatched from H/4 up); the night from H/2 + 0.5 to H,
// received below sent in a part of H/2 - 0.5 parted at two thirds, crossed.
TEST(PeriodChartTariffTest, FreeHoursStandApartOnTopCrossed) {
  const LocalDate first{2027, 2, 1};
  const PeriodFigures figures =
      TariffFigures({BandRow(first, 3, kNoBand, 30.0, 0.0, 30.0, 15.0, false),
                     BandRow(first, 3, 0, 20.0, 10.0, 0.0, 0.0, true),
                     BandRow(first, 4, kNoBand, 2.0, 0.0, 2.0, 0.0, false)},
                    0.0);
  const PeriodChart chart = MakePeriodChart(figures, NightPlan(), Locale::Russian());
  ExpectSound(chart);
  ASSERT_DOUBLE_EQ(chart.traffic_scale.Top(), 60.0);
  const double bottom = chart.day_plot.Bottom();
  const double h = chart.day_plot.height;
  const auto bars = BarsOf(chart, 2);
  ASSERT_EQ(bars.size(), 4U);
  struct Expected {
    ChartInk ink;
    ChartFill fill;
    double from;  // up from the plot's bottom
    double to;
  };
  const double night = h / 2.0 + 0.5;
  const double parted = night + (h - night) * 2.0 / 3.0;
  const Expected expected[] = {{ChartInk::kReceived, ChartFill::kSolid, 0.0, h / 4.0},
                               {ChartInk::kReceived, ChartFill::kHatched, h / 4.0, h / 2.0},
                               {ChartInk::kReceived, ChartFill::kCrossed, night, parted},
                               {ChartInk::kSent, ChartFill::kCrossed, parted + 0.5, h}};
  for (std::size_t i = 0; i < bars.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bars[i]->ink, expected[i].ink);
    EXPECT_EQ(bars[i]->fill, expected[i].fill);
    EXPECT_NEAR(bars[i]->box.Bottom(), bottom - expected[i].from, kTolerance);
    EXPECT_NEAR(bars[i]->box.top, bottom - expected[i].to, kTolerance);
  }
  // The 4th has no night: nothing crossed.
  for (const ChartBar* bar : BarsOf(chart, 3)) EXPECT_EQ(bar->fill, ChartFill::kSolid);
  // The key names the crossing, by a sample drawn as the bars are.
  const ChartLabel* free_key = LabelWith(chart, "льготные часы");
  ASSERT_NE(free_key, nullptr);
  EXPECT_TRUE(std::any_of(chart.keys.begin(), chart.keys.end(), [&](const ChartKey& key) {
    return !key.line && key.fill == ChartFill::kCrossed && key.box.Right() <= free_key->box.left &&
           key.box.Right() > free_key->box.left - 3.0;
  }));
  // The day's tip, then each of its rows: the hours outside every band, the band's.
  ASSERT_EQ(chart.days.size(), 2U);
  EXPECT_EQ(chart.days[0].tip,
            "03.02.2027: получено 50 Мб, отправлено 10 Мб, 15,00 руб.; остальное время: получено "
            "30 Мб, отправлено 0,0 Мб, 15,00 руб.; часы 01:00-08:00 (вне пакета): получено 20 "
            "Мб, отправлено 10 Мб, 0,00 руб.");
  EXPECT_EQ(chart.days[1].tip, "04.02.2027: получено 2,0 Мб, отправлено 0,0 Мб, 0,00 руб.");
}

// Which rows are the free hours: a band's that cost nothing, or that left the package alone
// whatever they cost; never the hours outside every band, even when they cost nothing.
TEST(PeriodChartTariffTest, FreeHoursAreBandRowsThatCostNothingOrLeftThePackage) {
  struct Case {
    const char* name;
    int band;
    double cost;
    bool outside_package;
    bool crossed;
  };
  const Case cases[] = {
      {"a free band outside the package", 0, 0.0, true, true},
      {"a free band within the package", 0, 0.0, false, true},
      {"a cheaper band outside the package", 1, 5.0, true, true},
      {"a cheaper band within the package", 1, 5.0, false, false},
      {"outside every band, costing nothing", kNoBand, 0.0, false, false},
      {"outside every band, costing", kNoBand, 5.0, false, false},
      {"a band of a price that is no number", 1, NAN, false, true},
  };
  const LocalDate first{2027, 2, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PeriodFigures figures =
        TariffFigures({BandRow(first, 2, c.band, 10.0, 0.0, c.cost, 0.0, c.outside_package)}, 0.0);
    const PeriodChart chart = MakePeriodChart(figures, NightPlan(), Locale::Russian());
    ExpectSound(chart);
    const auto bars = BarsOf(chart, 1);
    ASSERT_EQ(bars.size(), 1U);
    EXPECT_EQ(bars[0]->fill, c.crossed ? ChartFill::kCrossed : ChartFill::kSolid);
    EXPECT_NEAR(bars[0]->box.height, chart.day_plot.height, kTolerance);
    EXPECT_EQ(LabelWith(chart, "льготные часы") != nullptr, c.crossed);
  }
}

// Two blocks bought on the 2nd and the operator's figure typed on the 3rd: a square for each
// block on its day, the second over the first, a diamond for the correction, each with its
// tip; the cost's line steps up by them on their days; the words say them.
TEST(PeriodChartTariffTest, BlocksAndCorrectionsAreMarkedOnTheirDays) {
  const LocalDate first{2027, 2, 1};
  PeriodFigures figures = TariffFigures({BandRow(first, 1, kNoBand, 100.0, 0.0, 100.0, 0.0, false),
                                         BandRow(first, 2, kNoBand, 900.0, 0.0, 900.0, 0.0, false)},
                                        300.0);
  figures.blocks = {{{2027, 2, 2}, 500.0, 150.0}, {{2027, 2, 2}, 500.0, 150.0}};
  figures.blocks_sum = 300.0;
  figures.corrections = {{{2027, 2, 3}, static_cast<std::int64_t>(112 * kMb), 12.5, 0},
                         {{2027, 2, 4}, -static_cast<std::int64_t>(kMb / 2), -0.75, 1}};
  figures.cost = 300.0 + 300.0 + 12.5 - 0.75;
  Plan plan = NightPlan();
  plan.fee = 300.0;
  const PeriodChart chart = MakePeriodChart(figures, plan, Locale::Russian());
  ExpectSound(chart);

  std::vector<const ChartMark*> marks;
  for (const ChartMark& mark : chart.marks) {
    if (mark.day >= 0) marks.push_back(&mark);
  }
  ASSERT_EQ(marks.size(), 4U);
  const double slot = chart.plot.width / 28.0;
  struct Expected {
    int day;
    ChartMarkShape shape;
    const char* tip;
    int above;  // marks of the same day under it
  };
  const Expected expected[] = {
      {1, ChartMarkShape::kSquare, "Блок 500 Мб: 150 руб", 0},
      {1, ChartMarkShape::kSquare, "Блок 500 Мб: 150 руб", 1},
      {2, ChartMarkShape::kDiamond, "Поправка по оператору: +112 Мб, +12,50 руб", 0},
      {3, ChartMarkShape::kDiamond, "Поправка по оператору: -0,5 Мб, -0,75 руб", 0},
  };
  for (std::size_t i = 0; i < marks.size(); ++i) {
    SCOPED_TRACE(i);
    const ChartMark& mark = *marks[i];
    EXPECT_EQ(mark.day, expected[i].day);
    EXPECT_EQ(mark.shape, expected[i].shape);
    EXPECT_EQ(mark.tip, expected[i].tip);
    EXPECT_NEAR(mark.box.left + mark.box.width / 2.0, chart.plot.left + (mark.day + 0.5) * slot,
                kTolerance);
    // At the foot of the cost's plot, clear of its bottom; a day's second mark over its first.
    EXPECT_LT(mark.box.Bottom(), chart.plot.Bottom());
    EXPECT_GT(mark.box.top, chart.plot.Bottom() - 5.0 - expected[i].above * 3.5);
  }
  EXPECT_LE(marks[1]->box.Bottom(), marks[0]->box.top);
  // The marks' keys in the days' key row, the square's and the diamond's.
  for (const auto& [shape, name] : {std::pair{ChartMarkShape::kSquare, "блок"},
                                    std::pair{ChartMarkShape::kDiamond, "поправка"}}) {
    const ChartLabel* label = LabelWith(chart, name);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_TRUE(std::any_of(chart.marks.begin(), chart.marks.end(), [&](const ChartMark& mark) {
      return mark.day < 0 && mark.shape == shape && mark.box.Right() <= label->box.left &&
             mark.box.Right() > label->box.left - 3.0 && mark.tip.empty();
    })) << name;
  }

  // The cost: the fee 300 at the start, 300 after the 1st, 600 after the 2nd (two blocks),
  // 612,50 after the 3rd, 611,75 after the 4th.
  const auto cost = LinesOf(chart, ChartInk::kCost);
  ASSERT_FALSE(cost.empty());
  const std::vector<double> running{300.0, 300.0, 600.0, 612.5, 611.75};
  ASSERT_EQ(cost[0]->points.size(), running.size());
  for (std::size_t i = 0; i < running.size(); ++i) {
    EXPECT_NEAR(cost[0]->points[i].y, YOf(chart, running[i]), kTolerance) << i;
  }
  EXPECT_NE(chart.description.find("; куплено блоков: 2 на 300,00 руб.; поправка по оператору: "
                                   "+112 Мб, +12,50 руб (03.02.2027); поправка по оператору: "
                                   "-0,5 Мб, -0,75 руб (04.02.2027)."),
            std::string::npos)
      << chart.description;
}

TEST(PeriodChartTariffTest, MarksTipsInWords) {
  const Locale russian = Locale::Russian();
  Tariff binary;
  Tariff decimal;
  decimal.decimal_megabyte = true;
  struct Case {
    std::int64_t octets;
    double roubles;
    const Tariff* tariff;
    std::string tip;
  };
  const Case cases[] = {
      {static_cast<std::int64_t>(112 * kMb), 12.5, &binary, "+112 Мб, +12,50 руб"},
      {112'000'000, 0.0, &decimal, "+112 Мб"},
      {static_cast<std::int64_t>(112 * kMb), 0.0, &decimal, "+117,4 Мб"},
      {0, 40.0, &binary, "+40 руб"},
      {-static_cast<std::int64_t>(3 * kMb), -1.25, &binary, "-3 Мб, -1,25 руб"},
      {0, 0.0, &binary, "0 Мб"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tip);
    EXPECT_EQ(CorrectionTip({{2027, 2, 3}, c.octets, c.roubles, 0}, *c.tariff, russian),
              "Поправка по оператору: " + c.tip);
  }
  EXPECT_EQ(BlockTip({{2027, 2, 2}, 500.0, 150.0}, russian), "Блок 500 Мб: 150 руб");
  EXPECT_EQ(BlockTip({{2027, 2, 2}, 1024.0, 99.9}, russian),
            "Блок 1" + kNbsp + "024 Мб: 99,90 руб");
  EXPECT_EQ(BlockTip({{2027, 2, 2}, 0.5, 10.0}, Locale::English()), "Блок 0.5 Мб: 10 руб");
}

// A fee on each calendar day: the cost's line starts at nothing and takes the fee each day;
// on each day with traffic: only on those days.
TEST(PeriodChartTariffTest, ADailyFeeGrowsTheCostDayByDay) {
  const LocalDate first{2027, 2, 1};
  for (const FeeRule rule : {FeeRule::kCalendarDay, FeeRule::kTrafficDay}) {
    SCOPED_TRACE(static_cast<int>(rule));
    Plan plan = NightPlan();
    plan.fee = 10.0;
    plan.tariff.fee_rule = rule;
    PeriodFigures figures =
        TariffFigures({BandRow(first, 2, kNoBand, 5.0, 0.0, 5.0, 5.0, false)}, 0.0);
    const bool calendar = rule == FeeRule::kCalendarDay;
    figures.fee = calendar ? 40.0 : 10.0;
    figures.cost = figures.fee + 5.0;
    const PeriodChart chart = MakePeriodChart(figures, plan, Locale::Russian());
    ExpectSound(chart);
    const auto cost = LinesOf(chart, ChartInk::kCost);
    ASSERT_FALSE(cost.empty());
    const std::vector<double> running = calendar ? std::vector<double>{0.0, 10.0, 25.0, 35.0, 45.0}
                                                 : std::vector<double>{0.0, 0.0, 15.0, 15.0, 15.0};
    ASSERT_EQ(cost[0]->points.size(), running.size());
    for (std::size_t i = 0; i < running.size(); ++i) {
      EXPECT_NEAR(cost[0]->points[i].y, YOf(chart, running[i]), kTolerance) << i;
    }
  }
}

// The crossed bars, the hatched ones and the marks of a tariff's chart all stand 3 : 1 from
// the background on light and dark palettes; the crossing is drawn in the bar's own ink.
TEST(ChartColourTest, FreeHoursAndMarksReadOnLightAndDarkBackgrounds) {
  const LocalDate first{2027, 2, 1};
  PeriodFigures figures = TariffFigures({BandRow(first, 1, kNoBand, 10.0, 5.0, 15.0, 5.0, false),
                                         BandRow(first, 1, 0, 10.0, 5.0, 0.0, 0.0, true)},
                                        0.0);
  figures.blocks = {{{2027, 2, 1}, 500.0, 150.0}};
  figures.corrections = {{{2027, 2, 2}, 1, 1.0, 0}};
  const PeriodChart chart = MakePeriodChart(figures, NightPlan(), Locale::Russian());
  ASSERT_TRUE(std::any_of(chart.bars.begin(), chart.bars.end(),
                          [](const ChartBar& bar) { return bar.fill == ChartFill::kCrossed; }));
  ASSERT_GE(chart.marks.size(), 2U);
  for (const ChartPalette& palette :
       {kLightChartPalette, ChartPalette{{53, 53, 53}, {255, 255, 255}},
        ChartPalette{{0, 0, 0}, {230, 230, 230}}}) {
    for (const ChartBar& bar : chart.bars) {
      EXPECT_TRUE(bar.ink == ChartInk::kReceived || bar.ink == ChartInk::kSent);
      EXPECT_GE(Contrast(InkColour(bar.ink, palette), palette.background), 3.0);
    }
    for (const ChartMark& mark : chart.marks) {
      EXPECT_GE(Contrast(InkColour(mark.ink, palette), palette.background), 4.5) << mark.tip;
    }
    for (const ChartLabel& label : chart.labels) {
      EXPECT_GE(Contrast(InkColour(label.ink, palette), palette.background), 4.5) << label.text;
    }
  }
}

// The dialog's view of a tariffed December from the ledger itself: the 1st took 600 MB by day
// and 200 MB in the free night outside the package, the 2nd 700 MB (a block of 500 MB bought
// for 150 holds the 300 past the package), and on the 10th the operator said 112 MB and 12,50
// roubles more. The night stands crossed on top of the 1st's bar, the block and the correction
// are marked on their days, and the cost's line ends at 300 + 150 + 12,50 = 462,50.
TEST(PeriodChartTariffTest, TheDialogsViewOfATariffedLedger) {
  LedgerContent ledger;
  constexpr std::uint64_t kOctetsPerMb = 1048576;
  ledger.days["ppp0"][{2026, 12, 1}] = {600 * kOctetsPerMb, 0, 1200.0};
  DayTraffic night{200 * kOctetsPerMb, 0, 0.0};
  night.outside_package = true;
  ledger.band_days["ppp0"][{{2026, 12, 1}, 0}] = night;
  ledger.days["ppp0"][{2026, 12, 2}] = {700 * kOctetsPerMb, 0, 1400.0};
  ledger.corrections["ppp0"] = {
      {{2026, 12, 10}, static_cast<std::int64_t>(112 * kOctetsPerMb), 12.5}};
  Plan plan{1, 300.0, 1000.0, 0.0};
  plan.tariff.bands[0] = TariffBand{60, 480, 0.0, 0.0, false};
  plan.tariff.after_package = AfterPackage::kBlocks;
  plan.tariff.blocks = Blocks{500.0, 150.0, 2, true};
  const PlanDialogView view =
      MakePlanDialogView(ledger, "ppp0", plan, {2026, 12, 16}, 2.0, 2.0, Locale::Russian());
  const PeriodChart& chart = view.chart;
  ExpectSound(chart);

  // The 1st: 800 MB, the night's 200 on top of the day's 600 after a gap, crossed.
  const double top = chart.traffic_scale.Top();
  const double h = 800.0 / top * chart.day_plot.height;
  const auto first = BarsOf(chart, 0);
  ASSERT_EQ(first.size(), 2U);
  EXPECT_EQ(first[0]->fill, ChartFill::kSolid);
  EXPECT_NEAR(first[0]->box.height, h * 0.75, kTolerance);
  EXPECT_EQ(first[1]->fill, ChartFill::kCrossed);
  EXPECT_NEAR(first[1]->box.top, chart.day_plot.Bottom() - h, kTolerance);
  EXPECT_NEAR(first[1]->box.height, h * 0.25 - 0.5, kTolerance);
  for (const ChartBar* bar : BarsOf(chart, 1)) EXPECT_EQ(bar->fill, ChartFill::kSolid);

  std::vector<std::pair<int, std::string>> marks;
  for (const ChartMark& mark : chart.marks) {
    if (mark.day >= 0) marks.emplace_back(mark.day, mark.tip);
  }
  EXPECT_EQ(marks,
            (std::vector<std::pair<int, std::string>>{
                {1, "Блок 500 Мб: 150 руб"}, {9, "Поправка по оператору: +112 Мб, +12,50 руб"}}));
  const auto cost = LinesOf(chart, ChartInk::kCost);
  ASSERT_FALSE(cost.empty());
  EXPECT_NEAR(cost[0]->points.front().y, YOf(chart, 300.0), kTolerance);
  EXPECT_NEAR(cost[0]->points[2].y, YOf(chart, 450.0), kTolerance);  // the block on the 2nd
  EXPECT_NEAR(cost[0]->points.back().y, YOf(chart, 462.5), kTolerance);
  EXPECT_NE(LabelWith(chart, "За период 462,50 руб."), nullptr);
  EXPECT_NE(chart.days[0].tip.find("; часы 01:00-08:00 (вне пакета): получено 200 Мб"),
            std::string::npos)
      << chart.days[0].tip;
}

}  // namespace
}  // namespace ombrisk
