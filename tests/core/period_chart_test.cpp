// The plan's dialog's chart as a display list, checked by its geometry: round scales for tiny
// and huge amounts, a bar a day inside the plot as tall as its cost on the day's axis, none for
// the days to come, the cost day by day and its projection, the budget's line at its height
// with the room above it hatched (and the days past it hatched too), the day the included
// traffic ran out, labels inside the chart and apart; and the chart in words.
#include "window/period_chart.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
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
// their day of the period (1 first), megabytes and charged roubles.
struct Row {
  int day;
  double mb;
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
    day.received = static_cast<std::uint64_t>(row.mb * kMb);
    day.cost = row.charged;
    day.charged = row.charged;
    figures.day_rows.push_back(day);
    figures.cost += row.charged;
  }
  if (projection) figures.projection = Projection{0.0, *projection};
  return figures;
}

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

// What every chart keeps to: the plot inside the chart, labels inside it and none on another,
// round steps, bars inside the plot standing on its bottom.
void ExpectSound(const PeriodChart& chart) {
  const ChartBox whole{0.0, 0.0, kChartWidth, kChartHeight};
  EXPECT_TRUE(Inside(chart.plot, whole));
  EXPECT_GT(chart.plot.width, kChartWidth / 2.0);
  EXPECT_TRUE(RoundStep(chart.cost_scale.step)) << chart.cost_scale.step;
  EXPECT_TRUE(RoundStep(chart.day_scale.step)) << chart.day_scale.step;
  EXPECT_EQ(chart.cost_scale.intervals, chart.day_scale.intervals);
  for (std::size_t i = 0; i < chart.labels.size(); ++i) {
    const ChartLabel& label = chart.labels[i];
    EXPECT_TRUE(Inside(label.box, whole)) << '"' << label.text << "\" outside the chart";
    for (std::size_t j = i + 1; j < chart.labels.size(); ++j) {
      EXPECT_FALSE(Overlap(label.box, chart.labels[j].box))
          << '"' << label.text << "\" over \"" << chart.labels[j].text << '"';
    }
  }
  for (const ChartBar& bar : chart.bars) {
    for (const ChartLabel& label : chart.labels) {
      EXPECT_FALSE(Overlap(label.box, bar.box)) << '"' << label.text << "\" over day " << bar.day;
    }
    EXPECT_TRUE(Inside(bar.box, chart.plot)) << "day " << bar.day;
    EXPECT_NEAR(bar.box.Bottom(), chart.plot.Bottom(), kTolerance) << "day " << bar.day;
    EXPECT_GT(bar.box.height, 0.0);
  }
  for (const ChartLine& line : chart.lines) {
    for (const ChartPoint& point : line.points) {
      EXPECT_TRUE(Inside({point.x, point.y, 0.0, 0.0}, chart.plot));
    }
  }
}

// A bar's expected box: the day's slot of the plot, 70 % of it wide in its middle, its cost
// over the day axis' top of the plot's height.
void ExpectBar(const PeriodChart& chart, const ChartBar& bar, std::int64_t days, double charged) {
  const double slot = chart.plot.width / static_cast<double>(days);
  EXPECT_NEAR(bar.box.left + bar.box.width / 2.0, chart.plot.left + (bar.day + 0.5) * slot,
              kTolerance)
      << "day " << bar.day;
  EXPECT_NEAR(bar.box.width, 0.7 * slot, kTolerance) << "day " << bar.day;
  EXPECT_NEAR(bar.box.height / chart.plot.height, charged / chart.day_scale.Top(), kTolerance)
      << "day " << bar.day;
}

double YOf(const PeriodChart& chart, double roubles) {
  return chart.plot.Bottom() - roubles / chart.cost_scale.Top() * chart.plot.height;
}

// December 2026 from the 1st, 300 roubles with 1024 MB in them, a budget of 1000, on the 20th:
// eight days of 120 MB within the allowance (960 MB), the 9th crosses it (64 of its 100 MB
// within, 36 roubles beyond), then days at their cost; none on the 12th. The period's cost:
// 300 + 36 + 950 = 1286, over the budget from the 17th (1016); projected 2000.
TEST(PeriodChartTest, AMonthOverItsBudget) {
  const Plan plan{1, 300.0, 1024.0, 1000.0};
  std::vector<Row> rows;
  for (int day = 1; day <= 8; ++day) rows.push_back({day, 120.0, 0.0});
  const std::vector<std::pair<int, double>> paid{{9, 36.0},   {10, 60.0},  {11, 80.0}, {13, 120.0},
                                                 {14, 150.0}, {15, 90.0},  {16, 70.0}, {17, 110.0},
                                                 {18, 40.0},  {19, 130.0}, {20, 100.0}};
  for (const auto& [day, roubles] : paid) rows.push_back({day, day == 9 ? 100.0 : 50.0, roubles});
  const PeriodFigures figures = Figures({2026, 12, 1}, {2026, 12, 31}, 20, 300.0, rows, 2000.0);
  ASSERT_DOUBLE_EQ(figures.cost, 1286.0);
  const PeriodChart chart = MakePeriodChart(figures, plan, Locale::Russian());
  ExpectSound(chart);

  // The period's axis to 2000 (the projection) in steps of 500; the day's to 200 in the same
  // four steps (150 the busiest day).
  EXPECT_DOUBLE_EQ(chart.cost_scale.step, 500.0);
  EXPECT_EQ(chart.cost_scale.intervals, 4);
  EXPECT_DOUBLE_EQ(chart.day_scale.step, 50.0);

  // A bar for each paid day, none for the free ones, the 12th or the days to come; hatched and
  // orange from the 17th, when the cost passed the budget.
  ASSERT_EQ(chart.bars.size(), paid.size());
  for (std::size_t i = 0; i < paid.size(); ++i) {
    const ChartBar& bar = chart.bars[i];
    EXPECT_EQ(bar.day, paid[i].first - 1);
    ExpectBar(chart, bar, 31, paid[i].second);
    const bool over = paid[i].first >= 17;
    EXPECT_EQ(bar.fill, over ? ChartFill::kHatched : ChartFill::kSolid) << paid[i].first;
    EXPECT_EQ(bar.ink, over ? ChartInk::kDayOver : ChartInk::kDay) << paid[i].first;
  }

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

  // The allowance ran out on the 9th: a mark over its middle and a dotted line down it.
  ASSERT_EQ(chart.marks.size(), 1U);
  EXPECT_NEAR(chart.marks[0].at.x, chart.plot.left + 8.5 * slot, kTolerance);
  EXPECT_NEAR(chart.marks[0].at.y, chart.plot.top, kTolerance);
  const auto allowance = LinesOf(chart, ChartInk::kAllowance);
  ASSERT_EQ(allowance.size(), 1U);
  EXPECT_EQ(allowance[0]->stroke, ChartStroke::kDotted);
  EXPECT_NEAR(allowance[0]->points[0].x, chart.plot.left + 8.5 * slot, kTolerance);

  // The lines named in the natural format, the axes in roubles and day numbers.
  const std::string nbsp = "\xC2\xA0";
  for (const std::string& text :
       {"Бюджет 1" + nbsp + "000,00 руб.", "1" + nbsp + "286,00 руб.",
        "Прогноз 2" + nbsp + "000,00 руб.", std::string("Включённый трафик исчерпан"),
        std::string("руб. за период"), std::string("руб. за день"), std::string("0"),
        std::string("500"), "2" + nbsp + "000", std::string("200"), std::string("1"),
        std::string("31")}) {
    EXPECT_NE(LabelWith(chart, text), nullptr) << text;
  }
  // The ticks' labels level with their grid lines: 1000 halfway up on the left, 100 on the right.
  const ChartLabel* thousand = LabelWith(chart, "1" + nbsp + "000");
  ASSERT_NE(thousand, nullptr);
  EXPECT_NEAR(thousand->box.top + thousand->box.height / 2.0, half, kTolerance);
  EXPECT_LE(thousand->box.Right(), chart.plot.left);
  const ChartLabel* hundred = LabelWith(chart, "100");
  ASSERT_NE(hundred, nullptr);
  EXPECT_NEAR(hundred->box.top + hundred->box.height / 2.0, half, kTolerance);
  EXPECT_GE(hundred->box.left, chart.plot.Right());
  // The first day's number under its day.
  const ChartLabel* first = LabelWith(chart, "1");
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->box.left + first->box.width / 2.0, chart.plot.left + slot / 2.0, kTolerance);
  EXPECT_GE(first->box.top, chart.plot.Bottom());
  EXPECT_EQ(chart.grid.size(), 4U);

  EXPECT_EQ(chart.description,
            "Расходы за период 01.12.2026 - 31.12.2026: 1" + nbsp + "286,00 руб. из бюджета 1" +
                nbsp + "000,00 руб., бюджет превышен на 286,00 руб.; прогноз до конца периода: 2" +
                nbsp +
                "000,00 руб.; включённый трафик исчерпан 09.12.2026; день 20 из 31; больше всего "
                "за день: 150,00 руб. (14.12.2026).");
}

// February 2027 (28 days), no fee, a budget of 500 well above the 79.75 spent by the 10th: the
// period's axis to 600 in steps of 200, the day's (40 the busiest) to 60 in steps of 20.
TEST(PeriodChartTest, AShortMonthUnderItsBudget) {
  const Plan plan{1, 0.0, 0.0, 500.0};
  const std::vector<Row> rows{{1, 12.5, 12.5}, {3, 40.0, 40.0}, {5, 7.25, 7.25}, {10, 20.0, 20.0}};
  const PeriodFigures figures = Figures({2027, 2, 1}, {2027, 2, 28}, 10, 0.0, rows, 223.3);
  const PeriodChart chart = MakePeriodChart(figures, plan, Locale::Russian());
  ExpectSound(chart);
  EXPECT_DOUBLE_EQ(chart.cost_scale.step, 200.0);
  EXPECT_EQ(chart.cost_scale.intervals, 3);
  EXPECT_DOUBLE_EQ(chart.day_scale.step, 20.0);
  ASSERT_EQ(chart.bars.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(chart.bars[i].day, rows[i].day - 1);
    ExpectBar(chart, chart.bars[i], 28, rows[i].charged);
    EXPECT_EQ(chart.bars[i].fill, ChartFill::kSolid);
    EXPECT_EQ(chart.bars[i].ink, ChartInk::kDay);
  }
  // 500 of 600: five sixths up; the hatched room above it, a sixth of the plot.
  const auto budget = LinesOf(chart, ChartInk::kBudget);
  ASSERT_EQ(budget.size(), 1U);
  EXPECT_NEAR(budget[0]->points[0].y, chart.plot.Bottom() - chart.plot.height * 5.0 / 6.0,
              kTolerance);
  ASSERT_EQ(chart.bands.size(), 1U);
  EXPECT_NEAR(chart.bands[0].box.height, chart.plot.height / 6.0, kTolerance);
  // No allowance in the plan: nothing ran out.
  EXPECT_TRUE(chart.marks.empty());
  EXPECT_TRUE(LinesOf(chart, ChartInk::kAllowance).empty());
  // The day numbers stand under their days, the first day's among them, evenly spaced.
  const double slot = chart.plot.width / 28.0;
  std::vector<int> numbered;
  for (const ChartLabel& label : chart.labels) {
    if (label.box.top < chart.plot.Bottom()) continue;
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
// cost flat at zero and its projection too, the axis to a rouble.
TEST(PeriodChartTest, NoPlanAndNoTraffic) {
  const PeriodFigures figures = Figures({2026, 12, 1}, {2026, 12, 31}, 5, 0.0, {}, 0.0);
  const PeriodChart chart = MakePeriodChart(figures, Plan{}, Locale::Russian());
  ExpectSound(chart);
  EXPECT_TRUE(chart.bars.empty());
  EXPECT_TRUE(chart.bands.empty());
  EXPECT_TRUE(chart.marks.empty());
  EXPECT_TRUE(LinesOf(chart, ChartInk::kBudget).empty());
  EXPECT_DOUBLE_EQ(chart.cost_scale.Top(), 1.0);
  const auto cost = LinesOf(chart, ChartInk::kCost);
  ASSERT_EQ(cost.size(), 2U);
  EXPECT_EQ(cost[0]->points.size(), 6U);
  for (const ChartLine* line : cost) {
    for (const ChartPoint& point : line->points) {
      EXPECT_NEAR(point.y, chart.plot.Bottom(), kTolerance);
    }
  }
  EXPECT_NE(LabelWith(chart, "0,0"), nullptr);
  EXPECT_NE(LabelWith(chart, "1,0"), nullptr);
  EXPECT_EQ(chart.description,
            "Расходы за период 01.12.2026 - 31.12.2026: 0,00 руб.; прогноз до конца периода: "
            "0,00 руб.; день 5 из 31.");
}

// Amounts below a kopeck: the axes in kopecks, the bars as tall as their share of one. On the
// period's first day there is no projection yet.
TEST(PeriodChartTest, TinyAmounts) {
  const std::vector<Row> rows{{1, 0.002, 0.002}};
  const PeriodFigures figures = Figures({2026, 12, 1}, {2026, 12, 31}, 1, 0.0, rows, std::nullopt);
  const PeriodChart chart = MakePeriodChart(figures, Plan{}, Locale::Russian());
  ExpectSound(chart);
  EXPECT_DOUBLE_EQ(chart.cost_scale.step, 0.01);
  EXPECT_EQ(chart.cost_scale.intervals, 1);
  EXPECT_DOUBLE_EQ(chart.day_scale.step, 0.01);
  ASSERT_EQ(chart.bars.size(), 1U);
  ExpectBar(chart, chart.bars[0], 31, 0.002);
  EXPECT_NEAR(chart.bars[0].box.height, chart.plot.height * 0.2, kTolerance);
  EXPECT_NE(LabelWith(chart, "0,01"), nullptr);
  EXPECT_EQ(LinesOf(chart, ChartInk::kCost).size(), 1U);  // no projection
}

// Amounts at the plan's limits: a budget of 10 000 000, 9 000 000 spent in two days of a
// 30-day November, 18 000 000 projected.
TEST(PeriodChartTest, HugeAmounts) {
  const Plan plan{1, 0.0, 0.0, 10'000'000.0};
  const std::vector<Row> rows{{1, 5e6, 5e6}, {2, 4e6, 4e6}};
  const PeriodFigures figures = Figures({2026, 11, 1}, {2026, 11, 30}, 15, 0.0, rows, 1.8e7);
  const PeriodChart chart = MakePeriodChart(figures, plan, Locale::Russian());
  ExpectSound(chart);
  EXPECT_DOUBLE_EQ(chart.cost_scale.step, 5e6);
  EXPECT_EQ(chart.cost_scale.intervals, 4);
  EXPECT_DOUBLE_EQ(chart.day_scale.step, 2e6);
  ASSERT_EQ(chart.bars.size(), 2U);
  ExpectBar(chart, chart.bars[0], 30, 5e6);
  ExpectBar(chart, chart.bars[1], 30, 4e6);
  // 9 000 000 is still within the budget: no day hatched.
  EXPECT_EQ(chart.bars[1].fill, ChartFill::kSolid);
  const std::string nbsp = "\xC2\xA0";
  EXPECT_NE(LabelWith(chart, "20" + nbsp + "000" + nbsp + "000"), nullptr);
  EXPECT_NE(LabelWith(chart, "8" + nbsp + "000" + nbsp + "000"), nullptr);
  const auto budget = LinesOf(chart, ChartInk::kBudget);
  ASSERT_EQ(budget.size(), 1U);
  EXPECT_NEAR(budget[0]->points[0].y, YOf(chart, 1e7), kTolerance);
  EXPECT_NEAR(budget[0]->points[0].y, chart.plot.top + chart.plot.height / 2.0, kTolerance);
}

// Under English settings the numbers group with commas and take the point.
TEST(PeriodChartTest, NumbersInTheUsersFormat) {
  const Plan plan{1, 0.0, 0.0, 1500.0};
  const std::vector<Row> rows{{1, 10.0, 1234.5}};
  const PeriodFigures figures = Figures({2026, 12, 1}, {2026, 12, 31}, 2, 0.0, rows, 1800.0);
  const PeriodChart chart = MakePeriodChart(figures, plan, Locale::English());
  ExpectSound(chart);
  EXPECT_NE(LabelWith(chart, "Бюджет 1,500.00 руб."), nullptr);
  EXPECT_NE(LabelWith(chart, "1,234.50 руб."), nullptr);
  EXPECT_NE(LabelWith(chart, "2,000"), nullptr);  // the axis to 2000 in steps of 500
}

// A period from the 15th: its days numbered by their dates, on across the month's end (November
// has 30 days: the 17th day of the period is the 1st of December).
TEST(PeriodChartTest, DayNumbersFollowTheDatesAcrossTheMonthsEnd) {
  const Plan plan{15, 0.0, 0.0, 0.0};
  const PeriodFigures figures =
      Figures({2026, 11, 15}, {2026, 12, 14}, 3, 0.0, {{1, 5.0, 5.0}}, 7.5);
  const PeriodChart chart = MakePeriodChart(figures, plan, Locale::Russian());
  ExpectSound(chart);
  const double slot = chart.plot.width / 30.0;
  std::vector<std::pair<int, std::string>> numbers;  // day of the period, its label
  for (const ChartLabel& label : chart.labels) {
    if (label.box.top < chart.plot.Bottom()) continue;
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

// The dialog's view carries the chart of its figures: the fixed ledger's paid days as bars, and
// its words.
TEST(PeriodChartTest, TheDialogsViewCarriesTheChart) {
  const PlanDialogView view =
      MakePlanDialogView(testing::ChartLedger(), "eth0", testing::kChartPlan, testing::kChartToday,
                         1.0, 1.0, Locale::Russian());
  const std::vector<std::pair<int, double>> paid = testing::ChartPaidDays();
  ASSERT_EQ(view.chart.bars.size(), paid.size());
  // 2391.5 projected: the period's axis to 3000, the day's to 150 in three steps.
  EXPECT_DOUBLE_EQ(view.chart.cost_scale.Top(), 3000.0);
  EXPECT_DOUBLE_EQ(view.chart.day_scale.Top(), 150.0);
  for (std::size_t i = 0; i < paid.size(); ++i) {
    EXPECT_EQ(view.chart.bars[i].day, paid[i].first - 1);
    ExpectBar(view.chart, view.chart.bars[i], 31, paid[i].second);
  }
  EXPECT_NE(view.chart.description.find("прогноз до конца периода: 2\xC2\xA0"
                                        "391,50 руб."),
            std::string::npos)
      << view.chart.description;
}

TEST(PeriodChartTest, ColoursAreApartAndNoneIsPureRedOrGreen) {
  const std::vector<ChartInk> coloured{ChartInk::kDay, ChartInk::kDayOver, ChartInk::kCost,
                                       ChartInk::kBudget, ChartInk::kAllowance};
  for (std::size_t i = 0; i < coloured.size(); ++i) {
    const auto a = InkColour(coloured[i]);
    ASSERT_TRUE(a);
    for (std::size_t j = i + 1; j < coloured.size(); ++j) {
      const auto b = InkColour(coloured[j]);
      ASSERT_TRUE(b);
      const int distance = std::abs(a->r - b->r) + std::abs(a->g - b->g) + std::abs(a->b - b->b);
      EXPECT_GT(distance, 80) << i << " and " << j;
    }
  }
  // The day's bars and the over-budget ones: a blue and an orange.
  EXPECT_GT(InkColour(ChartInk::kDay)->b, InkColour(ChartInk::kDay)->r);
  EXPECT_GT(InkColour(ChartInk::kDayOver)->r, InkColour(ChartInk::kDayOver)->b);
  EXPECT_FALSE(InkColour(ChartInk::kText));
  EXPECT_FALSE(InkColour(ChartInk::kGrid));
}

// The projection runs from today's end to the period's: on the day before the last there is a
// day left to draw it over, on the last day none, and the figures' projection (were there one)
// neither draws a line nor lifts the scale.
TEST(PeriodChartTest, NoProjectionOnThePeriodsLastDay) {
  const Plan plan{1, 0.0, 0.0, 0.0};
  const std::vector<Row> rows{{1, 10.0, 10.0}, {27, 30.0, 30.0}};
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

}  // namespace
}  // namespace ombrisk
