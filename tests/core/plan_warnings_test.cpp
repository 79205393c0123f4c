// The plan's warnings, each once a period and remembered across restarts (each call here
// builds its store anew over the same settings, as a restarted program would), a new period
// giving them again; and the texts: the tip's second line and the notifications, under both
// separators.
#include "ledger/plan_warnings.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

#include "ledger/plan_texts.h"
#include "tests/support/memory_settings.h"

namespace ombrisk {
namespace {

using testing::MemorySettingsBackend;

constexpr std::uint64_t kMb = 1048576;
constexpr LocalDate kDec14{2026, 12, 14};
const Period kDecember{{2026, 12, 1}, {2026, 12, 31}};

PeriodFigures Figures(const Period& period, double cost, std::uint64_t octets = 0) {
  PeriodFigures figures;
  figures.period = period;
  figures.cost = cost;
  figures.received = octets;
  return figures;
}

std::vector<PlanWarning> TakeAfterRestart(MemorySettingsBackend& backend, const Plan& plan,
                                          const PeriodFigures& figures, const LocalDate& today) {
  SettingsStore store(backend);
  return TakeDueWarnings(store, plan, figures, today);
}

std::string Warned(const MemorySettingsBackend& backend) {
  const auto found = backend.values.find({"Vellicor", "Plan", "Warned"});
  return found == backend.values.end() ? "(none)" : found->second;
}

TEST(PlanWarningsTest, EachWarningOncePerPeriodAcrossRestarts) {
  MemorySettingsBackend backend;
  const Plan plan{1, 0, 0, 1000};
  struct Step {
    const char* name;
    double cost;
    std::vector<PlanWarning> due;
    std::string warned;  // the record after it
  };
  const std::vector<Step> steps{
      {"below 80 %", 799.99, {}, "(none)"},
      {"80 %", 800.0, {{PlanLimit::kBudget, 80, 800.0, 1000.0, kDec14}}, "2026-12-01;budget80"},
      {"80 % again", 812.5, {}, "2026-12-01;budget80"},
      {"100 %",
       1000.0,
       {{PlanLimit::kBudget, 100, 1000.0, 1000.0, kDec14}},
       "2026-12-01;budget100;budget80"},
      {"beyond", 1500.0, {}, "2026-12-01;budget100;budget80"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(TakeAfterRestart(backend, plan, Figures(kDecember, step.cost), kDec14), step.due);
    EXPECT_EQ(Warned(backend), step.warned);
  }
}

TEST(PlanWarningsTest, ANewPeriodGivesThemAgain) {
  MemorySettingsBackend backend;
  backend.Set("Vellicor", "Plan", "Warned", "2026-11-01;budget100;budget80;included80");
  const Plan plan{1, 0, 100, 1000};
  const std::vector<PlanWarning> due =
      TakeAfterRestart(backend, plan, Figures(kDecember, 850.0, 90 * kMb), kDec14);
  const std::vector<PlanWarning> expected{{PlanLimit::kBudget, 80, 850.0, 1000.0, kDec14},
                                          {PlanLimit::kIncluded, 80, 90.0, 100.0, kDec14}};
  EXPECT_EQ(due, expected);
  EXPECT_EQ(Warned(backend), "2026-12-01;budget80;included80");
  // a changed start day is another period too
  const Period from_the_14th{{2026, 12, 14}, {2027, 1, 13}};
  EXPECT_EQ(TakeAfterRestart(backend, plan, Figures(from_the_14th, 850.0), kDec14).size(), 1u);
  EXPECT_EQ(Warned(backend), "2026-12-14;budget80");
}

TEST(PlanWarningsTest, PassingBothMarksAtOnceGivesTheFullOneOnly) {
  MemorySettingsBackend backend;
  const Plan plan{1, 0, 1024, 1000};
  const std::vector<PlanWarning> due =
      TakeAfterRestart(backend, plan, Figures(kDecember, 1200.0, 2048 * kMb), kDec14);
  const std::vector<PlanWarning> expected{{PlanLimit::kBudget, 100, 1200.0, 1000.0, kDec14},
                                          {PlanLimit::kIncluded, 100, 2048.0, 1024.0, kDec14}};
  EXPECT_EQ(due, expected);
  EXPECT_EQ(Warned(backend), "2026-12-01;budget100;budget80;included100;included80");
  EXPECT_TRUE(
      TakeAfterRestart(backend, plan, Figures(kDecember, 1300.0, 3000 * kMb), kDec14).empty());
}

TEST(PlanWarningsTest, TheMarksOfTheIncludedTraffic) {
  struct Case {
    std::uint64_t octets;
    int percent;  // 0: none due
  };
  // 80 % of 1024 MB is 819.2 MB
  const std::vector<Case> cases{
      {819 * kMb, 0},
      {819 * kMb + kMb / 5, 0},  // 819.2 MB less a fraction of an octet's worth of
                                 // rounding
      {820 * kMb, 80},
      {1024 * kMb - 1, 80},
      {1024 * kMb, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.octets);
    MemorySettingsBackend backend;
    const auto due =
        TakeAfterRestart(backend, Plan{1, 0, 1024, 0}, Figures(kDecember, 0.0, c.octets), kDec14);
    if (c.percent == 0) {
      EXPECT_TRUE(due.empty());
    } else {
      ASSERT_EQ(due.size(), 1u);
      EXPECT_EQ(due[0].limit, PlanLimit::kIncluded);
      EXPECT_EQ(due[0].percent, c.percent);
    }
  }
}

TEST(PlanWarningsTest, NoPlanOrNoMarkLeavesTheSettingsAlone) {
  MemorySettingsBackend backend;
  EXPECT_TRUE(
      TakeAfterRestart(backend, Plan{}, Figures(kDecember, 5000.0, 5000 * kMb), kDec14).empty());
  EXPECT_TRUE(
      TakeAfterRestart(backend, Plan{1, 300, 0, 0}, Figures(kDecember, 5000.0), kDec14).empty());
  EXPECT_TRUE(
      TakeAfterRestart(backend, Plan{1, 0, 100, 1000}, Figures(kDecember, 10.0, kMb), kDec14)
          .empty());
  EXPECT_EQ(backend.reads, 0);
  EXPECT_TRUE(backend.writes.empty());
}

TEST(PlanWarningsTest, AnUnreadableRecordIsNoWarningGiven) {
  for (const char* record : {"garbage", "", "2026-12-01", "2026-12-0;budget80", "budget80"}) {
    SCOPED_TRACE(record);
    MemorySettingsBackend backend;
    backend.Set("Vellicor", "Plan", "Warned", record);
    EXPECT_EQ(
        TakeAfterRestart(backend, Plan{1, 0, 0, 100}, Figures(kDecember, 90.0), kDec14).size(), 1u);
    EXPECT_EQ(Warned(backend), "2026-12-01;budget80");
  }
}

TEST(PlanTextsTest, TheTipsSecondLine) {
  struct Case {
    const char* name;
    double cost;
    Plan plan;
    std::string russian;
    std::string english;
  };
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases{
      {"no plan: no line", 12.5, Plan{}, "", ""},
      {"a fee", 812.5, Plan{1, 300, 0, 0}, "За период: 812,5 руб.", "За период: 812.5 руб."},
      {"a whole cost", 300.0, Plan{1, 300, 0, 0}, "За период: 300, руб.", "За период: 300. руб."},
      {"rounded to kopecks", 0.125, Plan{1, 0, 1, 0}, "За период: 0,13 руб.",
       "За период: 0.13 руб."},
      {"with a budget", 812.5, Plan{1, 300, 0, 1000}, "За период: 812,5 руб. из 1000,",
       "За период: 812.5 руб. из 1000."},
      {"a budget with kopecks", 0.0, Plan{1, 0, 0, 99.99}, "За период: 0, руб. из 99,99",
       "За период: 0. руб. из 99.99"},
      {"no number", kNaN, Plan{1, 0, 0, 10}, "За период: ? руб. из 10,",
       "За период: ? руб. из 10."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PeriodTipLine(c.cost, c.plan, Locale::Russian()), c.russian);
    EXPECT_EQ(PeriodTipLine(c.cost, c.plan, Locale::English()), c.english);
  }
}

TEST(PlanTextsTest, TheNotifications) {
  struct Case {
    PlanWarning warning;
    std::string russian;
    std::string english;
  };
  const std::vector<Case> cases{
      {{PlanLimit::kBudget, 80, 812.5, 1000.0, kDec14},
       "Израсходовано 80 % бюджета: 812,5 из 1000, руб. (14.12.2026)",
       "Израсходовано 80 % бюджета: 812.5 из 1000. руб. (12/14/2026)"},
      {{PlanLimit::kBudget, 100, 1000.004, 1000.0, {2027, 1, 5}},
       "Израсходовано 100 % бюджета: 1000, из 1000, руб. (05.01.2027)",
       "Израсходовано 100 % бюджета: 1000. из 1000. руб. (1/5/2027)"},
      {{PlanLimit::kIncluded, 80, 820.25, 1024.0, kDec14},
       "Израсходовано 80 % включённого трафика: 820,25 из 1024, Мб. (14.12.2026)",
       "Израсходовано 80 % включённого трафика: 820.25 из 1024. Мб. (12/14/2026)"},
      {{PlanLimit::kIncluded, 100, 1030.5, 1024.0, kDec14},
       "Израсходовано 100 % включённого трафика: 1030,5 из 1024, Мб. (14.12.2026)",
       "Израсходовано 100 % включённого трафика: 1030.5 из 1024. Мб. (12/14/2026)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.russian);
    EXPECT_EQ(WarningText(c.warning, Locale::Russian()), c.russian);
    EXPECT_EQ(WarningText(c.warning, Locale::English()), c.english);
  }
}

}  // namespace
}  // namespace ombrisk
