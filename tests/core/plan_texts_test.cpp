// The words of a period's figures: sizes in megabytes or gigabytes, the short date and its ISO
// form where the user's format cannot be read, the overspend, and the money in kopecks that
// adds up.
#include "ledger/plan_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/amount_text.h"

namespace ombrisk {
namespace {

const std::string kNbsp = "\xC2\xA0";

// "_" for the no-break space Russian settings group digits with.
std::string Ru(std::string text) {
  for (auto at = text.find('_'); at != std::string::npos; at = text.find('_', at)) {
    text.replace(at, 1, kNbsp);
  }
  return text;
}

TEST(SizeText, MegabytesBelowTenGigabytesAndGigabytesWithOneDecimalFromThere) {
  struct Case {
    double megabytes;
    const char* russian;
  };
  const std::vector<Case> cases = {
      {0.3, "0,3 Мб"},
      {84.5, "85 Мб"},
      {5410, "5_410 Мб"},       // 5,3 Гб, but below ten: still megabytes
      {10239.4, "10_239 Мб"},   // the last size megabytes write
      {10239.5, "10,0 Гб"},     // megabytes would write it 10 240: ten gigabytes
      {10240, "10,0 Гб"},       // 10 x 1024
      {12800, "12,5 Гб"},       // 12.5 x 1024
      {54067.2, "52,8 Гб"},     // 52.8 x 1024
      {1048576, "1_024,0 Гб"},  // a terabyte, still in gigabytes
      {1048576.0 * 1024, "1_048_576,0 Гб"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SizeText(c.megabytes, Locale::Russian()), Ru(c.russian)) << c.megabytes;
  }
  EXPECT_EQ(SizeText(12800, Locale::English()), "12.5 Гб");
  // Octets: ten gibibytes and 5 410 mebibytes.
  EXPECT_EQ(TrafficText(10737418240ULL, Locale::Russian()), "10,0 Гб");
  EXPECT_EQ(TrafficText(5410ULL * 1048576, Locale::Russian()), Ru("5_410 Мб"));
}

TEST(SizeText, TwoSizesOfASentenceShareTheUnitOfTheLarger) {
  EXPECT_EQ(SizePairText(1031, 1024, Locale::Russian()), Ru("1_031 из 1_024 Мб"));
  EXPECT_EQ(SizePairText(10035.2, 10240, Locale::Russian()), "9,8 из 10,0 Гб");
  EXPECT_EQ(SizePairText(20582.4, 20480, Locale::Russian()), "20,1 из 20,0 Гб");
  EXPECT_EQ(SizePairText(10240, 5120, Locale::English()), "10.0 из 5.0 Гб");
}

TEST(WarningText, IncludedTrafficFromTenGigabytesInGigabytes) {
  const LocalDate day{2026, 12, 14};
  EXPECT_EQ(WarningText({PlanLimit::kIncluded, 100, 20582.4, 20480, day}, Locale::Russian()),
            "Израсходовано 100 % включённого трафика: 20,1 из 20,0 Гб (14.12.2026)");
  EXPECT_EQ(WarningText({PlanLimit::kIncluded, 100, 1031, 1024, day}, Locale::Russian()),
            Ru("Израсходовано 100 % включённого трафика: 1_031 из 1_024 Мб (14.12.2026)"));
  EXPECT_EQ(WarningText({PlanLimit::kBudget, 80, 812.5, 1000, day}, Locale::Russian()),
            Ru("Израсходовано 80 % бюджета: 812,50 из 1_000,00 руб. (14.12.2026)"));
}

TEST(ShortDateText, TheUsersFormatWhereItReadsAndTheIsoFormElsewhere) {
  struct Case {
    const char* format;
    const char* december_15;
    const char* january_5;
  };
  const std::vector<Case> cases = {
      {"dd.MM.yyyy", "15.12.2026", "05.01.2027"},
      {"d.M.yyyy", "15.12.2026", "5.1.2027"},
      {"M/d/yyyy", "12/15/2026", "1/5/2027"},
      {"dd.MM.yy", "15.12.26", "05.01.27"},
      {"yyyy-MM-dd", "2026-12-15", "2027-01-05"},
      {"yyyy. MM. dd.", "2026. 12. 15.", "2027. 01. 05."},
      // not to be read: month names, blanks alone between numbers, run together, a field
      // missing or twice, a year of odd width, nothing at all
      {"d MMM yyyy", "2026-12-15", "2027-01-05"},  // Qt's C locale
      {"dd MM yyyy", "2026-12-15", "2027-01-05"},
      {"dd\xC2\xA0MM\xC2\xA0yyyy", "2026-12-15", "2027-01-05"},
      {"ddMMyyyy", "2026-12-15", "2027-01-05"},
      {"dddd, d MMMM yyyy", "2026-12-15", "2027-01-05"},
      {"dd.MM", "2026-12-15", "2027-01-05"},
      {"dd.MM.yyyy dd", "2026-12-15", "2027-01-05"},
      {"dd.MM.yyy", "2026-12-15", "2027-01-05"},
      {"", "2026-12-15", "2027-01-05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Locale locale = Locale::Russian();
    locale.short_date_format = c.format;
    EXPECT_EQ(ShortDateText({2026, 12, 15}, locale), c.december_15);
    EXPECT_EQ(ShortDateText({2027, 1, 5}, locale), c.january_5);
  }
}

// A period's figures with days charged what `charged` says, each of them wholly beyond the
// allowance unless `costs` says what they cost.
PeriodFigures FiguresOf(const std::vector<double>& charged, const Plan& plan,
                        std::vector<double> costs = {}) {
  if (costs.empty()) costs = charged;
  PeriodFigures figures;
  figures.period = {{2026, 12, 1}, {2026, 12, 31}};
  figures.cost = plan.fee;
  for (std::size_t i = 0; i < charged.size(); ++i) {
    figures.day_rows.push_back(
        {{2026, 12, static_cast<int>(i) + 1}, 1048576, 0, costs[i], charged[i]});
    figures.received += 1048576;
    figures.cost += charged[i];
    figures.traffic_cost += costs[i];
  }
  if (plan.budget > 0.0) {
    figures.budget_left = std::max(0.0, plan.budget - figures.cost);
    figures.budget_over = std::max(0.0, figures.cost - plan.budget);
  }
  return figures;
}

std::int64_t KopecksOf(double roubles) { return std::llround(roubles * 100.0); }

TEST(ShownFigures, DaysShareTheTotalRoundedOnceAndAddUpToIt) {
  struct Case {
    const char* name;
    std::vector<double> charged;
    Plan plan;
    std::vector<std::int64_t> days;  // kopecks
    std::int64_t cost;
    std::optional<std::int64_t> left;
    std::optional<std::int64_t> over;
  };
  const std::vector<Case> cases = {
      // 1,002 in all: 1,00. Each rounded alone would be 0,33, 0,99 in all; the kopeck left
      // goes to the first of equal fractions.
      {"thirds", {0.334, 0.334, 0.334}, Plan{}, {34, 33, 33}, 100, {}, {}},
      // 0,67 in all; each rounded alone would be 0,34, 0,68 in all.
      {"halves", {0.335, 0.335}, Plan{}, {34, 33}, 67, {}, {}},
      // 3,010 in all: 301 kopecks, 300 rounded down; the largest fraction is 1,005's.
      {"largest fraction", {2.004, 1.005, 0.001}, Plan{}, {200, 101, 0}, 301, {}, {}},
      // The fee on its own: 0,285 is 29 kopecks, as the money texts round it.
      {"fee", {}, Plan{1, 0.285, 0, 0}, {}, 29, {}, {}},
      {"within the budget",
       {0.334, 0.334, 0.334},
       Plan{1, 300, 0, 400},
       {34, 33, 33},
       30100,
       9900,
       0},
      {"over the budget",
       {0.334, 0.334, 0.334},
       Plan{1, 300, 0, 250},
       {34, 33, 33},
       30100,
       0,
       5100},
      {"the budget reached", {}, Plan{1, 300, 0, 300}, {}, 30000, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PeriodFigures shown = ShownFigures(FiguresOf(c.charged, c.plan), c.plan);
    ASSERT_EQ(shown.day_rows.size(), c.days.size());
    for (std::size_t i = 0; i < c.days.size(); ++i) {
      EXPECT_EQ(KopecksOf(shown.day_rows[i].charged), c.days[i]) << i;
      EXPECT_EQ(KopecksOf(shown.day_rows[i].cost), c.days[i]) << i;
    }
    EXPECT_EQ(KopecksOf(shown.cost), c.cost);
    EXPECT_EQ(KopecksOf(shown.traffic_cost),
              std::accumulate(c.days.begin(), c.days.end(), std::int64_t{0}));
    ASSERT_EQ(shown.budget_left.has_value(), c.left.has_value());
    if (c.left) {
      EXPECT_EQ(KopecksOf(*shown.budget_left), *c.left);
      EXPECT_EQ(KopecksOf(*shown.budget_over), *c.over);
    }
  }
}

TEST(ShownFigures, AChargeNeverShowsAboveItsDaysCost) {
  // Three days of 0,334, the first within the allowance. Charged: 0,668, 67 kopecks, the kopeck
  // left to the second day; what the allowance paid, 0,334, is the first day's 33. Sharing the
  // costs alone (1,002: 34, 33, 33) would show the second day charged 34 of a cost of 33.
  const PeriodFigures shown =
      ShownFigures(FiguresOf({0, 0.334, 0.334}, Plan{}, {0.334, 0.334, 0.334}), Plan{});
  std::vector<std::pair<std::int64_t, std::int64_t>> days;  // charged, cost
  for (const DayCharge& day : shown.day_rows) {
    days.emplace_back(KopecksOf(day.charged), KopecksOf(day.cost));
  }
  const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {{0, 33}, {34, 34}, {33, 33}};
  EXPECT_EQ(days, expected);
  EXPECT_EQ(KopecksOf(shown.cost), 67);
  EXPECT_EQ(KopecksOf(shown.traffic_cost), 100);
}

TEST(ShownFigures, AmountsThatAreNoNumberOrPastKopecksAreLeftAsTheyWere) {
  const std::vector<double> awkward = {std::numeric_limits<double>::quiet_NaN(), 2e13};
  for (const double roubles : awkward) {
    const PeriodFigures figures = FiguresOf({0.334, roubles}, Plan{});
    const PeriodFigures shown = ShownFigures(figures, Plan{});
    EXPECT_EQ(shown.day_rows[0].charged, 0.334) << roubles;
  }
}

PeriodFigures OverspentFigures() {
  // Two days costing 1 000,004 and 489,906 against a budget of 1 000: 1 489,91 in all, the
  // budget passed by 489,91.
  return ShownFigures(FiguresOf({1000.004, 489.906}, Plan{1, 0, 0, 1000}), Plan{1, 0, 0, 1000});
}

TEST(PeriodFigureRows, SayByHowMuchTheBudgetWasPassedInPlaceOfNothingLeft) {
  const auto rows = PeriodFigureRows(OverspentFigures(), "eth0", Locale::Russian());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Интерфейс:", "eth0"},
      {"Принято:", "2,0 Мб"},
      {"Отправлено:", "0,0 Мб"},
      {"Стоимость за период:", Ru("1_489,91 руб.")},
      {"Бюджет превышен на:", "489,91 руб."},
  };
  EXPECT_EQ(rows, expected);

  // Within the budget: what is left, and no word of passing it.
  const Plan plan{1, 0, 0, 2000};
  const auto within = PeriodFigureRows(ShownFigures(FiguresOf({1000.004, 489.906}, plan), plan),
                                       "eth0", Locale::Russian());
  ASSERT_EQ(within.size(), 5U);
  EXPECT_EQ(within.back(),
            (std::pair<std::string, std::string>{"Осталось бюджета:", "510,09 руб."}));
}

}  // namespace
}  // namespace ombrisk
