// The plan: its settings, its periods across month ends, short months, leap years and year
// ends, and the figures of a period worked out by hand: the allowance running out part way
// through a day, the projection from the pace so far at the prices in force, what is left, and
// the periods before.
#include "ledger/plan.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ledger/plan_figures.h"
#include "tests/support/memory_settings.h"

namespace ombrisk {
namespace {

using testing::MemorySettingsBackend;

constexpr std::uint64_t kMb = 1048576;

struct PeriodCase {
  LocalDate day;
  int start_day;
  LocalDate first;
  LocalDate last;
  std::int64_t days;
};

TEST(PlanTest, PeriodsAcrossMonthEndsShortMonthsAndYears) {
  const std::vector<PeriodCase> cases{
      {{2026, 12, 14}, 1, {2026, 12, 1}, {2026, 12, 31}, 31},
      {{2027, 1, 1}, 1, {2027, 1, 1}, {2027, 1, 31}, 31},
      {{2026, 12, 14}, 15, {2026, 11, 15}, {2026, 12, 14}, 30},
      {{2026, 12, 15}, 15, {2026, 12, 15}, {2027, 1, 14}, 31},
      {{2027, 1, 5}, 15, {2026, 12, 15}, {2027, 1, 14}, 31},  // across the new year
      // start day 31: Jan 31, Feb 28 (or 29), Mar 31, Apr 30, May 31
      {{2027, 2, 10}, 31, {2027, 1, 31}, {2027, 2, 27}, 28},
      {{2027, 2, 28}, 31, {2027, 2, 28}, {2027, 3, 30}, 31},
      {{2027, 3, 1}, 31, {2027, 2, 28}, {2027, 3, 30}, 31},
      {{2027, 3, 31}, 31, {2027, 3, 31}, {2027, 4, 29}, 30},
      {{2027, 4, 30}, 31, {2027, 4, 30}, {2027, 5, 30}, 31},
      {{2026, 4, 29}, 31, {2026, 3, 31}, {2026, 4, 29}, 30},
      {{2027, 1, 1}, 31, {2026, 12, 31}, {2027, 1, 30}, 31},
      {{2028, 2, 28}, 31, {2028, 1, 31}, {2028, 2, 28}, 29},  // leap year
      {{2028, 2, 29}, 31, {2028, 2, 29}, {2028, 3, 30}, 31},
      // start days 29 and 30 in February
      {{2027, 2, 27}, 30, {2027, 1, 30}, {2027, 2, 27}, 29},
      {{2027, 2, 28}, 30, {2027, 2, 28}, {2027, 3, 29}, 30},
      {{2028, 2, 28}, 30, {2028, 1, 30}, {2028, 2, 28}, 30},
      {{2028, 2, 29}, 30, {2028, 2, 29}, {2028, 3, 29}, 30},
      {{2027, 2, 15}, 29, {2027, 1, 29}, {2027, 2, 27}, 30},
      {{2027, 3, 1}, 29, {2027, 2, 28}, {2027, 3, 28}, 29},
      {{2028, 2, 28}, 29, {2028, 1, 29}, {2028, 2, 28}, 31},
      {{2028, 2, 29}, 29, {2028, 2, 29}, {2028, 3, 28}, 29},
      // start days 30 and 31 in 30-day months
      {{2026, 6, 30}, 31, {2026, 6, 30}, {2026, 7, 30}, 31},
      {{2026, 7, 30}, 31, {2026, 6, 30}, {2026, 7, 30}, 31},
      {{2026, 9, 30}, 30, {2026, 9, 30}, {2026, 10, 29}, 30},
  };
  for (const PeriodCase& c : cases) {
    SCOPED_TRACE(IsoText(c.day) + " from day " + std::to_string(c.start_day));
    const Period period = PeriodContaining(c.day, c.start_day);
    EXPECT_EQ(IsoText(period.first), IsoText(c.first));
    EXPECT_EQ(IsoText(period.last), IsoText(c.last));
    EXPECT_EQ(period.Days(), c.days);
  }
}

TEST(PlanTest, PeriodsFollowOneAnotherWithoutGapOrOverlap) {
  for (int start_day = 1; start_day <= 31; ++start_day) {
    SCOPED_TRACE(start_day);
    const LocalDate end{2030, 1, 1};
    Period period = PeriodContaining({2026, 1, 1}, start_day);
    for (LocalDate day{2026, 1, 1}; day < end; day = AddDays(day, 1)) {
      if (!period.Contains(day)) {
        ASSERT_EQ(day, AddDays(period.last, 1));
        const Period next = PeriodContaining(day, start_day);
        ASSERT_EQ(next.first, day);
        ASSERT_EQ(PreviousPeriod(next, start_day), period);
        period = next;
      }
      ASSERT_EQ(PeriodContaining(day, start_day), period) << IsoText(day);
      // a period begins on the start day, or on the last day of a shorter month
      const int expected_day =
          std::min(start_day, DaysInMonth(period.first.year, period.first.month));
      ASSERT_EQ(period.first.day, expected_day) << IsoText(period.first);
    }
  }
}

TEST(PlanTest, ASummerTimeChangeIsJustAnotherDay) {
  // 2026-10-25 has 25 hours in Europe, 2027-03-28 has 23: by date they are days like others.
  const Period october = PeriodContaining({2026, 10, 25}, 1);
  EXPECT_EQ(october.Days(), 31);
  const Period march = PeriodContaining({2027, 3, 28}, 1);
  EXPECT_EQ(march.Days(), 31);
  LedgerContent ledger;
  ledger.days["eth0"][{2026, 10, 24}] = {kMb, 0, 1.0};
  ledger.days["eth0"][{2026, 10, 25}] = {kMb, 0, 1.0};
  ledger.days["eth0"][{2026, 10, 26}] = {kMb, 0, 1.0};
  const PeriodFigures figures =
      CurrentPeriodFigures(ledger, "eth0", Plan{1, 0, 0, 0}, {2026, 10, 26}, 1.0, 1.0);
  EXPECT_EQ(figures.elapsed_days, 26);
  EXPECT_EQ(figures.day_rows.size(), 3u);
  EXPECT_EQ(figures.received, 3 * kMb);
}

struct SettingsCase {
  const char* name;
  std::map<std::string, std::string> stored;  // key in section Plan -> text
  Plan expected;
  bool set;
};

TEST(PlanTest, ThePlanReadFromTheSettings) {
  const std::vector<SettingsCase> cases{
      {"nothing stored: no plan", {}, {1, 0, 0, 0}, false},
      {"a full plan",
       {{"StartDay", "15"}, {"Fee", "300"}, {"IncludedMB", "1024"}, {"Budget", "1000"}},
       {15, 300, 1024, 1000},
       true},
      {"a budget alone", {{"Budget", "500.5"}}, {1, 0, 0, 500.5}, true},
      {"included megabytes alone", {{"IncludedMB", "0.5"}}, {1, 0, 0.5, 0}, true},
      {"a start day alone is no plan", {{"StartDay", "20"}}, {20, 0, 0, 0}, false},
      {"start day 31", {{"StartDay", " 31 "}, {"Fee", "1"}}, {31, 1, 0, 0}, true},
      {"start day 0", {{"StartDay", "0"}}, {1, 0, 0, 0}, false},
      {"start day 32", {{"StartDay", "32"}}, {1, 0, 0, 0}, false},
      {"start day in words", {{"StartDay", "first"}}, {1, 0, 0, 0}, false},
      {"start day with decimals", {{"StartDay", "15.5"}}, {1, 0, 0, 0}, false},
      {"start day empty", {{"StartDay", ""}}, {1, 0, 0, 0}, false},
      {"a comma for the point", {{"Fee", "1,5"}}, {1, 1.5, 0, 0}, true},
      {"negative amounts", {{"Fee", "-5"}, {"Budget", "-1"}}, {1, 0, 0, 0}, false},
      {"no numbers",
       {{"Fee", "nan"}, {"IncludedMB", "inf"}, {"Budget", "1e400"}},
       {1, 0, 0, 0},
       false},
      {"at the limits",
       {{"Fee", "10000000"}, {"IncludedMB", "1000000000"}, {"Budget", "10000000"}},
       {1, 1e7, 1e9, 1e7},
       true},
      {"beyond the limits",
       {{"Fee", "10000000.01"}, {"IncludedMB", "1e303"}, {"Budget", "10000001"}},
       {1, 0, 0, 0},
       false},
      {"a unit after the number", {{"Fee", "12 руб"}}, {1, 0, 0, 0}, false},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySettingsBackend backend;
    for (const auto& [key, value] : c.stored) backend.Set("Vellicor", "Plan", key, value);
    const SettingsStore store(backend);
    const Plan plan = ReadPlan(store);
    EXPECT_EQ(plan, c.expected);
    EXPECT_EQ(plan.IsSet(), c.set);
    EXPECT_TRUE(backend.writes.empty());
  }
}

TEST(PlanTest, ThePlanWrittenWithThePoint) {
  MemorySettingsBackend backend;
  SettingsStore store(backend);
  const Plan plan{31, 299.9, 0.5, 1000};
  WritePlan(store, plan);
  using Address = MemorySettingsBackend::Address;
  EXPECT_EQ(backend.values, (std::map<Address, std::string>{
                                {{"Vellicor", "Plan", "StartDay"}, "31"},
                                {{"Vellicor", "Plan", "Fee"}, "299.9"},
                                {{"Vellicor", "Plan", "IncludedMB"}, "0.5"},
                                {{"Vellicor", "Plan", "Budget"}, "1000"},
                            }));
  EXPECT_EQ(ReadPlan(store), plan);
  EXPECT_EQ(PlanNumberText(0.1 + 0.2), "0.30000000000000004");  // read back to the same double
  EXPECT_EQ(ParsePlanNumber(PlanNumberText(0.1 + 0.2)), 0.1 + 0.2);
}

// eth0's rows for December 2026; wlan0's rows must never show in eth0's figures.
LedgerContent December(std::initializer_list<std::pair<int, DayTraffic>> rows) {
  LedgerContent ledger;
  for (const auto& [day, traffic] : rows) ledger.days["eth0"][{2026, 12, day}] = traffic;
  ledger.days["wlan0"][{2026, 12, 2}] = {999 * kMb, 999 * kMb, 999.0};
  return ledger;
}

TEST(PlanTest, TheDayTheAllowanceRunsOutIsChargedOnlyBeyondIt) {
  // 100 MB included, a fee of 200. Dec 1: 60 MB for 30 roubles, within. Dec 2: 60 MB for 60
  // roubles, the allowance ends 40 MB in: the other 20 MB are charged, 60 x 20 / 60 = 20.
  // Dec 3: 10 MB for 10 roubles, all beyond. Cost: 200 + 0 + 20 + 10 = 230.
  const LedgerContent ledger = December(
      {{1, {40 * kMb, 20 * kMb, 30.0}}, {2, {50 * kMb, 10 * kMb, 60.0}}, {3, {10 * kMb, 0, 10.0}}});
  const Plan plan{1, 200, 100, 0};
  // Today's prices: 1 rouble a megabyte received, 0.5 sent.
  const PeriodFigures figures = CurrentPeriodFigures(ledger, "eth0", plan, {2026, 12, 3}, 1.0, 0.5);
  EXPECT_EQ(figures.period, (Period{{2026, 12, 1}, {2026, 12, 31}}));
  EXPECT_EQ(figures.days, 31);
  EXPECT_EQ(figures.elapsed_days, 3);
  EXPECT_EQ(figures.received, 100 * kMb);
  EXPECT_EQ(figures.sent, 30 * kMb);
  EXPECT_DOUBLE_EQ(figures.traffic_cost, 100.0);
  EXPECT_DOUBLE_EQ(figures.cost, 230.0);
  ASSERT_EQ(figures.day_rows.size(), 3u);
  EXPECT_DOUBLE_EQ(figures.day_rows[0].charged, 0.0);
  EXPECT_DOUBLE_EQ(figures.day_rows[1].charged, 20.0);
  EXPECT_DOUBLE_EQ(figures.day_rows[1].cost, 60.0);
  EXPECT_DOUBLE_EQ(figures.day_rows[2].charged, 10.0);
  EXPECT_EQ(figures.day_rows[1].date, (LocalDate{2026, 12, 2}));
  EXPECT_EQ(figures.included_left_mb, 0.0);  // spent: shown as nothing left
  EXPECT_EQ(figures.budget_left, std::nullopt);
  // 130 MB in 3 days of 31: 130 x 31 / 3 = 4030/3 MB; still to come 4030/3 - 130 = 3640/3 MB,
  // all of it beyond the spent allowance; 100 of every 130 received: 2800/3 MB at 1 rouble and
  // 840/3 = 280 MB at 0.5, 140. The cost so far, 230, and 2800/3 + 140.
  ASSERT_TRUE(figures.projection.has_value());
  EXPECT_DOUBLE_EQ(figures.projection->octets, 4030.0 / 3.0 * kMb);
  EXPECT_NEAR(figures.projection->cost, 230.0 + 2800.0 / 3.0 + 140.0, 1e-9);
}

struct FiguresCase {
  const char* name;
  LedgerContent ledger;
  Plan plan;
  LocalDate today;
  double price_in;  // today's, roubles a megabyte
  double price_out;
  double cost;
  std::optional<double> projected_octets;
  std::optional<double> projected_cost;
  std::optional<double> included_left_mb;
  std::optional<double> budget_left;
};

TEST(PlanTest, CostProjectionAndWhatIsLeft) {
  const std::vector<FiguresCase> cases{
      // 100 MB for 50 roubles by Dec 10: 310 MB by Dec 31, 210 still to come; 110 of them
      // beyond the 100 left of the 200 included, 66 received at 2 and 44 sent at 3 roubles
      // today: 132 + 132, with the cost so far (the fee) 564.
      {"the projection worked by hand",
       December({{2, {60 * kMb, 40 * kMb, 50.0}}}),
       Plan{1, 300, 200, 1000},
       {2026, 12, 10},
       2.0,
       3.0,
       300.0,
       310.0 * kMb,
       564.0,
       100.0,
       700.0},
      // The allowance spent at no price on the first day, then 15 MB for 150 roubles on the
      // period's last: the cost so far is all the projection can be.
      {"the last day: the cost so far",
       [] {
         LedgerContent ledger = December({{1, {1000 * kMb, 0, 0.0}}});
         ledger.days["eth0"][{2026, 12, 31}] = {15 * kMb, 0, 150.0};
         return ledger;
       }(),
       Plan{1, 0, 1000, 0},
       {2026, 12, 31},
       10.0,
       10.0,
       150.0,
       1015.0 * kMb,
       150.0,
       0.0,
       std::nullopt},
      // 110 MB by Dec 11, 88 received and 22 sent: 310 by Dec 31, 200 to come, 160 of them
      // beyond the 40 left of 150 included: 128 received at 2 and 32 sent at 5 today, 256 +
      // 160, and the fee. The rows' own prices, 0.1 a megabyte, do not count.
      {"the traffic to come at today's prices",
       December({{1, {88 * kMb, 22 * kMb, 11.0}}}),
       Plan{1, 100, 150, 0},
       {2026, 12, 11},
       2.0,
       5.0,
       100.0,
       310.0 * kMb,
       516.0,
       40.0,
       std::nullopt},
      {"within the allowance to the end: the cost so far",
       December({{1, {88 * kMb, 22 * kMb, 11.0}}}),
       Plan{1, 100, 310, 0},
       {2026, 12, 11},
       2.0,
       5.0,
       100.0,
       310.0 * kMb,
       100.0,
       200.0,
       std::nullopt},
      {"prices below zero take nothing off",
       December({{1, {88 * kMb, 22 * kMb, 11.0}}}),
       Plan{1, 100, 0, 0},
       {2026, 12, 11},
       -2.0,
       -5.0,
       111.0,
       310.0 * kMb,
       111.0,
       std::nullopt,
       std::nullopt},
      {"no projection on the first day",
       December({{1, {60 * kMb, 40 * kMb, 50.0}}}),
       Plan{1, 300, 200, 1000},
       {2026, 12, 1},
       2.0,
       3.0,
       300.0,
       std::nullopt,
       std::nullopt,
       100.0,
       700.0},
      {"no traffic: the fee alone",
       December({}),
       Plan{1, 300, 200, 1000},
       {2026, 12, 5},
       2.0,
       3.0,
       300.0,
       0.0,
       300.0,
       200.0,
       700.0},
      // 3 MB by Dec 4, 23.25 by Dec 31: 20.25 to come, two thirds received at 2 (13.5 MB,
      // 27) and one sent at 4 (6.75 MB, 27).
      {"nothing included: every row charged, no allowance shown",
       December({{2, {kMb, kMb, 4.0}}, {3, {kMb, 0, 3.0}}}),
       Plan{1, 0, 0, 5},
       {2026, 12, 4},
       2.0,
       4.0,
       7.0,
       3.0 * 31 / 4 * kMb,
       7.0 + 27.0 + 27.0,
       std::nullopt,
       0.0},  // over budget: nothing left
      // 2 MB by Dec 2, 31 by Dec 31: 29 to come, half at 2 and half at 4.
      {"no plan: the traffic's cost",
       December({{2, {kMb, kMb, 4.0}}}),
       Plan{},
       {2026, 12, 2},
       2.0,
       4.0,
       4.0,
       2.0 * 31 / 2 * kMb,
       4.0 + 29.0 + 58.0,
       std::nullopt,
       std::nullopt},
      {"rows of the period before do not count",
       [] {
         LedgerContent ledger = December({{14, {kMb, 0, 1.0}}});
         ledger.days["eth0"][{2026, 11, 30}] = {kMb, 0, 1.0};
         ledger.days["eth0"][{2026, 12, 15}] = {kMb, 0, 1.0};  // after the period
         return ledger;
       }(),
       Plan{15, 0, 0, 0},
       {2026, 12, 14},
       5.0,
       5.0,
       2.0,
       2.0 * kMb,
       2.0,
       std::nullopt,
       std::nullopt},
  };
  for (const FiguresCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PeriodFigures figures =
        CurrentPeriodFigures(c.ledger, "eth0", c.plan, c.today, c.price_in, c.price_out);
    EXPECT_DOUBLE_EQ(figures.cost, c.cost);
    EXPECT_EQ(figures.projection.has_value(), c.projected_octets.has_value());
    if (figures.projection && c.projected_octets) {
      EXPECT_DOUBLE_EQ(figures.projection->octets, *c.projected_octets);
      EXPECT_DOUBLE_EQ(figures.projection->cost, *c.projected_cost);
      EXPECT_GE(figures.projection->cost, figures.cost);
    }
    EXPECT_EQ(figures.included_left_mb, c.included_left_mb);
    EXPECT_EQ(figures.budget_left, c.budget_left);
  }
}

// Money stays a finite number of roubles: costs near the double's largest add up to it at
// most, and a price the ledger would not bill (infinite) or a projection beyond the double range
// adds nothing to the cost so far.
TEST(PlanTest, SumsOfMoneyStayFinite) {
  constexpr double kMost = std::numeric_limits<double>::max();
  LedgerContent ledger;
  auto& days = ledger.days["eth0"];
  days[{2026, 12, 1}] = {2 * kMb, 0, 1.5e308};
  days[{2026, 12, 2}] = {kMb, kMb, 1.5e308};
  const Plan plan{1, 10.0, 1.0, 0.0};  // 1 MB included: half the first day is charged
  const PeriodFigures figures = CurrentPeriodFigures(ledger, "eth0", plan, {2026, 12, 3}, 1.0, 1.0);
  EXPECT_EQ(figures.traffic_cost, kMost);
  EXPECT_EQ(figures.cost, kMost);
  ASSERT_TRUE(figures.projection.has_value());
  EXPECT_EQ(figures.projection->cost, kMost);
  const std::vector<PeriodTotals> periods = RecentPeriods(ledger, "eth0", plan, {2026, 12, 3});
  ASSERT_EQ(periods.size(), 1u);
  EXPECT_EQ(periods[0].cost, kMost);

  // 3 MB in 2 days of 31 for 6 roubles, 1 MB included: 4 roubles charged and the fee; 46.5 MB
  // by the 31st, 43.5 MB to come, two thirds of it received.
  LedgerContent small;
  small.days["eth0"][{2026, 12, 1}] = {2 * kMb, kMb, 6.0};
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double price_in;
    double price_out;
    double projected_cost;
  };
  const Case cases[] = {
      {"an infinite price received", infinity, 1.0, 14.0 + 43.5 / 3.0},
      {"an infinite price sent", 1.0, infinity, 14.0 + 43.5 * 2.0 / 3.0},
      {"a product past the double's range", 1e308, 1e308, 14.0},
      {"prices it bills", 1.0, 1.0, 14.0 + 43.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PeriodFigures f =
        CurrentPeriodFigures(small, "eth0", plan, {2026, 12, 2}, c.price_in, c.price_out);
    EXPECT_EQ(f.cost, 14.0);
    ASSERT_TRUE(f.projection.has_value());
    EXPECT_DOUBLE_EQ(f.projection->cost, c.projected_cost);
  }
}

TEST(PlanTest, TheRecentPeriodsNewestFirst) {
  LedgerContent ledger;
  auto& eth0 = ledger.days["eth0"];
  eth0[{2026, 9, 20}] = {kMb, 0, 1.0};
  eth0[{2026, 10, 14}] = {2 * kMb, 0, 2.0};
  eth0[{2026, 12, 16}] = {4 * kMb, kMb, 5.0};
  const Plan plan{15, 10, 1, 0};  // 1 MB included, a fee of 10
  const std::vector<PeriodTotals> periods = RecentPeriods(ledger, "eth0", plan, {2026, 12, 20});
  struct Expected {
    LocalDate first;
    LocalDate last;
    std::uint64_t received;
    double cost;
  };
  // Each period: the fee and what lies beyond its first megabyte. Sep 15 - Oct 14: Sep 20's
  // megabyte is the one included, Oct 14's 2 MB for 2 roubles lie wholly beyond it: 2.
  // Dec 15 - Jan 14: 5 MB for 5 roubles, the last 4 of them beyond: 5 x 4 / 5 = 4.
  const std::vector<Expected> expected{
      {{2026, 12, 15}, {2027, 1, 14}, 4 * kMb, 14.0},
      {{2026, 11, 15}, {2026, 12, 14}, 0, 10.0},
      {{2026, 10, 15}, {2026, 11, 14}, 0, 10.0},
      {{2026, 9, 15}, {2026, 10, 14}, 3 * kMb, 12.0},
  };
  ASSERT_EQ(periods.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(periods[i].period, (Period{expected[i].first, expected[i].last}));
    EXPECT_EQ(periods[i].received, expected[i].received);
    EXPECT_DOUBLE_EQ(periods[i].cost, expected[i].cost);
  }
  EXPECT_EQ(periods[0].sent, kMb);

  // twelve at most, however old the ledger; the current one alone for an unknown interface
  eth0[{2020, 1, 1}] = {1, 0, 0.0};
  const std::vector<PeriodTotals> twelve = RecentPeriods(ledger, "eth0", plan, {2026, 12, 20});
  ASSERT_EQ(twelve.size(), 12u);
  EXPECT_EQ(twelve.back().period.first, (LocalDate{2026, 1, 15}));
  EXPECT_EQ(RecentPeriods(ledger, "ppp0", plan, {2026, 12, 20}).size(), 1u);
}

}  // namespace
}  // namespace ombrisk
