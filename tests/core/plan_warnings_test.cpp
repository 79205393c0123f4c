// The plan's warnings, each once a period for its limit and remembered across restarts (each
// call of TakeAfterRestart builds its store and its memory anew over the same settings, as a
// restarted program would), a new period giving them again; remembered within a run when the
// settings cannot keep them; offered again, a minute on, when they could not be shown; and the
// texts: the tip's second line and the notifications, under both separators.
#include "ledger/plan_warnings.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ledger/plan_texts.h"
#include "tests/support/memory_settings.h"

namespace ombrisk {
namespace {

using testing::MemorySettingsBackend;

constexpr std::uint64_t kMb = 1048576;
constexpr LocalDate kDec14{2026, 12, 14};
const Period kDecember{{2026, 12, 1}, {2026, 12, 31}};
const std::string kPpp0 = "ppp0";

PeriodFigures Figures(const Period& period, double cost, std::uint64_t octets = 0) {
  PeriodFigures figures;
  figures.period = period;
  figures.cost = cost;
  figures.received = octets;
  return figures;
}

// The warnings due, each then shown and marked given.
std::vector<PlanWarning> Give(PlanWarnings& warnings, SettingsStore& store, const Plan& plan,
                              const PeriodFigures& figures, const LocalDate& today,
                              std::int64_t now_ms = 0) {
  const std::vector<PlanWarning> due = warnings.Due(store, plan, figures, kPpp0, today, now_ms);
  for (const PlanWarning& warning : due) {
    warnings.MarkGiven(store, figures.period, kPpp0, warning);
  }
  return due;
}

std::vector<PlanWarning> TakeAfterRestart(MemorySettingsBackend& backend, const Plan& plan,
                                          const PeriodFigures& figures, const LocalDate& today) {
  SettingsStore store(backend);
  PlanWarnings warnings;
  return Give(warnings, store, plan, figures, today);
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
      {"80 %",
       800.0,
       {{PlanLimit::kBudget, 80, 800.0, 1000.0, kDec14}},
       "2026-12-01=ppp0;budget80@1000"},
      {"80 % again", 812.5, {}, "2026-12-01=ppp0;budget80@1000"},
      {"100 %",
       1000.0,
       {{PlanLimit::kBudget, 100, 1000.0, 1000.0, kDec14}},
       "2026-12-01=ppp0;budget100@1000;budget80@1000"},
      {"beyond", 1500.0, {}, "2026-12-01=ppp0;budget100@1000;budget80@1000"},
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
  // November's warnings stay recorded beside December's, in case the clock goes back
  EXPECT_EQ(
      Warned(backend),
      "2026-12-01=ppp0;budget80@1000;included80@100|2026-11-01;budget100;budget80;included80");
  // a changed start day is another period too
  const Period from_the_14th{{2026, 12, 14}, {2027, 1, 13}};
  EXPECT_EQ(TakeAfterRestart(backend, plan, Figures(from_the_14th, 850.0), kDec14).size(), 1u);
  EXPECT_EQ(Warned(backend),
            "2026-12-14=ppp0;budget80@1000|2026-12-01=ppp0;budget80@1000;included80@100|"
            "2026-11-01;budget100;budget80;included80");
}

TEST(PlanWarningsTest, PassingBothMarksAtOnceGivesTheFullOneOnly) {
  MemorySettingsBackend backend;
  const Plan plan{1, 0, 1024, 1000};
  const std::vector<PlanWarning> due =
      TakeAfterRestart(backend, plan, Figures(kDecember, 1200.0, 2048 * kMb), kDec14);
  const std::vector<PlanWarning> expected{{PlanLimit::kBudget, 100, 1200.0, 1000.0, kDec14},
                                          {PlanLimit::kIncluded, 100, 2048.0, 1024.0, kDec14}};
  EXPECT_EQ(due, expected);
  EXPECT_EQ(Warned(backend),
            "2026-12-01=ppp0;budget100@1000;budget80@1000;included100@1024;included80@1024");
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
    EXPECT_EQ(Warned(backend), "2026-12-01=ppp0;budget80@100");
  }
}

// A settings store that keeps nothing: the run remembers what it gave, each warning comes once
// and its record is tried once.
TEST(PlanWarningsTest, SettingsThatCannotBeWrittenStillWarnOnce) {
  MemorySettingsBackend backend;
  backend.fail_writes = true;
  int failures = 0;
  SettingsStore store(backend, [&](const std::string&) { ++failures; });
  PlanWarnings warnings;
  const Plan plan{1, 0, 0, 1000};
  std::vector<PlanWarning> given;
  // Twenty ticks at 80 %, then twenty at 100 %, a fifth of a second apart.
  for (int tick = 0; tick < 40; ++tick) {
    const double cost = tick < 20 ? 850.0 : 1000.0;
    for (const PlanWarning& warning :
         Give(warnings, store, plan, Figures(kDecember, cost), kDec14, tick * 200)) {
      given.push_back(warning);
    }
  }
  const std::vector<PlanWarning> expected{{PlanLimit::kBudget, 80, 850.0, 1000.0, kDec14},
                                          {PlanLimit::kBudget, 100, 1000.0, 1000.0, kDec14}};
  EXPECT_EQ(given, expected);
  EXPECT_EQ(backend.writes.size(), 2u);
  EXPECT_EQ(failures, 2);
  EXPECT_EQ(Warned(backend), "(none)");
}

// A store whose write throws: the warning is remembered before the write, so it is not given
// again however the failure travels.
TEST(PlanWarningsTest, AWriteThatThrowsStillCountsTheWarningGiven) {
  MemorySettingsBackend backend;
  backend.fail_writes = true;
  SettingsStore store(backend,
                      [](const std::string& message) { throw std::runtime_error(message); });
  PlanWarnings warnings;
  const Plan plan{1, 0, 0, 1000};
  const std::vector<PlanWarning> due =
      warnings.Due(store, plan, Figures(kDecember, 850.0), kPpp0, kDec14, 0);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_THROW(warnings.MarkGiven(store, kDecember, kPpp0, due[0]), std::runtime_error);
  EXPECT_TRUE(warnings.Due(store, plan, Figures(kDecember, 860.0), kPpp0, kDec14, 120'000).empty());
}

TEST(PlanWarningsTest, TwoCopiesShareTheRecord) {
  MemorySettingsBackend backend;
  SettingsStore store(backend);
  PlanWarnings first;
  PlanWarnings second;
  const Plan plan{1, 0, 0, 1000};
  EXPECT_EQ(Give(first, store, plan, Figures(kDecember, 850.0), kDec14).size(), 1u);
  EXPECT_TRUE(Give(second, store, plan, Figures(kDecember, 850.0), kDec14).empty());
  // the second gives the 100 % one: the first's record keeps its own 80 % and gains it
  EXPECT_EQ(Give(second, store, plan, Figures(kDecember, 1000.0), kDec14).size(), 1u);
  EXPECT_TRUE(Give(first, store, plan, Figures(kDecember, 1000.0), kDec14).empty());
  EXPECT_EQ(Warned(backend), "2026-12-01=ppp0;budget100@1000;budget80@1000");
}

// Due alone, nothing marked: as when the notification could not be shown.
TEST(PlanWarningsTest, AWarningNotShownComesAgainAMinuteLater) {
  MemorySettingsBackend backend;
  SettingsStore store(backend);
  PlanWarnings warnings;
  const Plan plan{1, 0, 0, 1000};
  const PlanWarning eighty{PlanLimit::kBudget, 80, 850.0, 1000.0, kDec14};
  const auto due_at = [&](std::int64_t now_ms, double cost = 850.0) {
    return warnings.Due(store, plan, Figures(kDecember, cost), kPpp0, kDec14, now_ms);
  };
  EXPECT_EQ(due_at(1'000), std::vector<PlanWarning>{eighty});
  for (std::int64_t now = 1'200; now < 61'000; now += 200) {
    ASSERT_TRUE(due_at(now).empty()) << now;
  }
  EXPECT_EQ(due_at(61'000), std::vector<PlanWarning>{eighty});
  EXPECT_TRUE(due_at(61'200).empty());
  EXPECT_TRUE(backend.writes.empty());
  // a mark reached meanwhile is news of its own: it does not wait for the other's minute
  const std::vector<PlanWarning> full = due_at(61'400, 1000.0);
  ASSERT_EQ(full.size(), 1u);
  EXPECT_EQ(full[0].percent, 100);
  // once shown it is given: not offered again, however long after
  warnings.MarkGiven(store, kDecember, kPpp0, full[0]);
  EXPECT_TRUE(due_at(1'000'000, 1000.0).empty());
  EXPECT_EQ(Warned(backend), "2026-12-01=ppp0;budget100@1000;budget80@1000");
}

TEST(PlanWarningsTest, ARaisedLimitWarnsAgainAtItsOwnMarks) {
  MemorySettingsBackend backend;
  SettingsStore store(backend);
  PlanWarnings warnings;
  struct Step {
    const char* name;
    Plan plan;
    double cost;
    std::uint64_t octets;
    std::vector<PlanWarning> due;
  };
  // 5120 MB included, then 10240; a budget of 1000, then 2000.
  const std::vector<Step> steps{
      {"80 % of both",
       Plan{1, 0, 5120, 1000},
       800.0,
       4096 * kMb,
       {{PlanLimit::kBudget, 80, 800.0, 1000.0, kDec14},
        {PlanLimit::kIncluded, 80, 4096.0, 5120.0, kDec14}}},
      {"the budget raised: below its 80 %", Plan{1, 0, 5120, 2000}, 1500.0, 4096 * kMb, {}},
      {"80 % of the raised budget",
       Plan{1, 0, 5120, 2000},
       1600.0,
       4096 * kMb,
       {{PlanLimit::kBudget, 80, 1600.0, 2000.0, kDec14}}},
      {"100 % of the allowance",
       Plan{1, 0, 5120, 2000},
       1600.0,
       5120 * kMb,
       {{PlanLimit::kIncluded, 100, 5120.0, 5120.0, kDec14}}},
      {"the allowance raised: 80 % of it",
       Plan{1, 0, 10240, 2000},
       1600.0,
       8192 * kMb,
       {{PlanLimit::kIncluded, 80, 8192.0, 10240.0, kDec14}}},
      {"100 % of the raised budget",
       Plan{1, 0, 10240, 2000},
       2000.0,
       8192 * kMb,
       {{PlanLimit::kBudget, 100, 2000.0, 2000.0, kDec14}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(Give(warnings, store, step.plan, Figures(kDecember, step.cost, step.octets), kDec14),
              step.due);
  }
  EXPECT_EQ(Warned(backend),
            "2026-12-01=ppp0;budget100@2000;budget80@1000;budget80@2000;included100@5120;"
            "included80@10240;included80@5120");
  // and a restarted program, at the same limits, gives none of them again
  EXPECT_TRUE(TakeAfterRestart(backend, Plan{1, 0, 10240, 2000},
                               Figures(kDecember, 2500.0, 9000 * kMb), kDec14)
                  .empty());
}

// A record of an older version names no limit: its warnings count as given for the limits in
// force when it is first read, and the next record names them.
TEST(PlanWarningsTest, AnOlderRecordCountsForTheLimitsInForce) {
  MemorySettingsBackend backend;
  backend.Set("Vellicor", "Plan", "Warned", "2026-12-01;budget80;included100;included80");
  SettingsStore store(backend);
  PlanWarnings warnings;
  const Plan plan{1, 0, 1024, 1000};
  EXPECT_TRUE(Give(warnings, store, plan, Figures(kDecember, 850.0, 2000 * kMb), kDec14).empty());
  EXPECT_TRUE(backend.writes.empty());
  const std::vector<PlanWarning> full =
      Give(warnings, store, plan, Figures(kDecember, 1000.0, 2000 * kMb), kDec14);
  EXPECT_EQ(full, (std::vector<PlanWarning>{{PlanLimit::kBudget, 100, 1000.0, 1000.0, kDec14}}));
  EXPECT_EQ(Warned(backend),
            "2026-12-01=ppp0;budget100@1000;budget80@1000;included100@1024;included80@1024");
  // a raised budget is a new limit, whatever the old record said
  EXPECT_EQ(
      Give(warnings, store, Plan{1, 0, 1024, 2000}, Figures(kDecember, 1700.0, 2000 * kMb), kDec14)
          .size(),
      1u);
}

// The old record read by a raised limit straight away: the run that reads it first takes it
// for the limit in force then, and keeps to that once the limit is raised.
TEST(PlanWarningsTest, AnOlderRecordIsTakenOnceForTheLimitsOfItsFirstReading) {
  MemorySettingsBackend backend;
  backend.Set("Vellicor", "Plan", "Warned", "2026-12-01;budget80");
  SettingsStore store(backend);
  PlanWarnings warnings;
  EXPECT_TRUE(
      Give(warnings, store, Plan{1, 0, 0, 1000}, Figures(kDecember, 850.0), kDec14).empty());
  // nothing written yet: the settings still hold the old form
  EXPECT_EQ(Warned(backend), "2026-12-01;budget80");
  EXPECT_EQ(Give(warnings, store, Plan{1, 0, 0, 2000}, Figures(kDecember, 1700.0), kDec14),
            (std::vector<PlanWarning>{{PlanLimit::kBudget, 80, 1700.0, 2000.0, kDec14}}));
  EXPECT_EQ(Warned(backend), "2026-12-01=ppp0;budget80@1000;budget80@2000");
}

// Each interface has its own marks: the plan's figures follow the chosen interface, and one
// picked mid-period warns for itself although another was warned for already.
TEST(PlanWarningsTest, AnotherInterfacePickedMidPeriodWarnsAtItsOwnMarks) {
  MemorySettingsBackend backend;
  SettingsStore store(backend);
  PlanWarnings warnings;
  const Plan plan{1, 0, 0, 1000};
  const auto give = [&](const std::string& name, double cost) {
    std::vector<PlanWarning> due =
        warnings.Due(store, plan, Figures(kDecember, cost), name, kDec14, 0);
    for (const PlanWarning& warning : due) warnings.MarkGiven(store, kDecember, name, warning);
    return due;
  };
  const PlanWarning eighty{PlanLimit::kBudget, 80, 850.0, 1000.0, kDec14};
  EXPECT_EQ(give("ppp0", 850.0), std::vector<PlanWarning>{eighty});
  EXPECT_EQ(give("eth0", 850.0), std::vector<PlanWarning>{eighty});
  EXPECT_TRUE(give("ppp0", 850.0).empty());
  EXPECT_TRUE(give("eth0", 850.0).empty());
  EXPECT_EQ(Warned(backend), "2026-12-01=eth0;budget80@1000|2026-12-01=ppp0;budget80@1000");
  // and after a restart neither comes again
  for (const char* name : {"ppp0", "eth0"}) {
    SettingsStore again(backend);
    PlanWarnings restarted;
    EXPECT_TRUE(restarted.Due(again, plan, Figures(kDecember, 900.0), name, kDec14, 0).empty())
        << name;
  }
}

// Any byte may stand in a name: the record's own marks in it are written so that they read
// back as the same name, and as no other.
TEST(PlanWarningsTest, ANameWithTheRecordsMarksReadsBackAsItself) {
  const std::vector<std::string> names{"a;b",
                                       "x=y",
                                       "p|q",
                                       "50%",
                                       "two words",
                                       "tab\there",
                                       std::string("nul\0", 5),
                                       "\xD0\xBC\xD0\xBE\xD0\xB4"};
  MemorySettingsBackend backend;
  const Plan plan{1, 0, 0, 1000};
  for (const std::string& name : names) {
    SettingsStore store(backend);
    PlanWarnings warnings;
    const auto due = warnings.Due(store, plan, Figures(kDecember, 850.0), name, kDec14, 0);
    ASSERT_EQ(due.size(), 1u);
    warnings.MarkGiven(store, kDecember, name, due[0]);
  }
  const std::string record = Warned(backend);
  EXPECT_EQ(std::ranges::count(record, '|') + 1, static_cast<long>(names.size())) << record;
  for (const std::string& name : names) {
    SettingsStore store(backend);
    PlanWarnings warnings;
    EXPECT_TRUE(warnings.Due(store, plan, Figures(kDecember, 850.0), name, kDec14, 0).empty());
  }
  SettingsStore store(backend);
  PlanWarnings warnings;
  EXPECT_EQ(warnings.Due(store, plan, Figures(kDecember, 850.0), "a", kDec14, 0).size(), 1u);
}

// The clock set a month on and back again (a wrong date fixed, a laptop's battery): the
// earlier period's warnings are still given, in this run and after a restart.
TEST(PlanWarningsTest, AClockSetAMonthOnAndBackRepeatsNoWarning) {
  const Period january{{2027, 1, 1}, {2027, 1, 31}};
  const Period february{{2027, 2, 1}, {2027, 2, 28}};
  const Plan plan{1, 0, 0, 1000};
  MemorySettingsBackend backend;
  SettingsStore store(backend);
  PlanWarnings warnings;
  EXPECT_EQ(Give(warnings, store, plan, Figures(kDecember, 850.0), kDec14).size(), 1u);
  // January: its own 100 % warning
  EXPECT_EQ(Give(warnings, store, plan, Figures(january, 1200.0), {2027, 1, 14}).size(), 1u);
  // back in December, in the same run and after restarts
  EXPECT_TRUE(Give(warnings, store, plan, Figures(kDecember, 860.0), kDec14).empty());
  EXPECT_TRUE(TakeAfterRestart(backend, plan, Figures(kDecember, 870.0), kDec14).empty());
  EXPECT_TRUE(TakeAfterRestart(backend, plan, Figures(january, 1300.0), {2027, 1, 15}).empty());
  // a restart in February, then back to December and January
  EXPECT_EQ(TakeAfterRestart(backend, plan, Figures(february, 900.0), {2027, 2, 2}).size(), 1u);
  EXPECT_TRUE(TakeAfterRestart(backend, plan, Figures(kDecember, 880.0), kDec14).empty());
  EXPECT_TRUE(TakeAfterRestart(backend, plan, Figures(january, 1400.0), {2027, 1, 16}).empty());
  EXPECT_EQ(Warned(backend),
            "2027-02-01=ppp0;budget80@1000|2027-01-01=ppp0;budget100@1000;budget80@1000|"
            "2026-12-01=ppp0;budget80@1000");
  // a fourth period pushes the oldest out: only the newest three are kept
  const Period march{{2027, 3, 1}, {2027, 3, 31}};
  EXPECT_EQ(TakeAfterRestart(backend, plan, Figures(march, 900.0), {2027, 3, 2}).size(), 1u);
  EXPECT_EQ(Warned(backend),
            "2027-03-01=ppp0;budget80@1000|2027-02-01=ppp0;budget80@1000|"
            "2027-01-01=ppp0;budget100@1000;budget80@1000");
}

// A record of the version before names no interface: its warnings were given for the
// interface the plan was worked out for, the chosen one, and are not given again after the
// upgrade; another interface picked afterwards warns at its own marks.
TEST(PlanWarningsTest, ARecordNamingNoInterfaceIsTheChosenOnes) {
  MemorySettingsBackend backend;
  backend.Set("Vellicor", "Plan", "Warned", "2026-12-01;budget80@1000;included100@1024");
  const Plan plan{1, 0, 1024, 1000};
  SettingsStore store(backend);
  PlanWarnings warnings;
  const auto due_for = [&](const std::string& name, double cost) {
    std::vector<PlanWarning> due =
        warnings.Due(store, plan, Figures(kDecember, cost, 2000 * kMb), name, kDec14, 0);
    for (const PlanWarning& warning : due) warnings.MarkGiven(store, kDecember, name, warning);
    return due;
  };
  EXPECT_TRUE(due_for("ppp0", 850.0).empty());
  EXPECT_TRUE(backend.writes.empty());
  // the user picks eth0: its own warnings, both
  EXPECT_EQ(due_for("eth0", 850.0).size(), 2u);
  EXPECT_EQ(Warned(backend),
            "2026-12-01=eth0;budget80@1000;included100@1024;included80@1024|"
            "2026-12-01=ppp0;budget80@1000;included100@1024");
  // back on ppp0, after a restart: still given
  SettingsStore again(backend);
  PlanWarnings restarted;
  EXPECT_TRUE(
      restarted.Due(again, plan, Figures(kDecember, 900.0, 2000 * kMb), "ppp0", kDec14, 0).empty());
  // a restart before anything was written takes the older record for its own chosen one
  MemorySettingsBackend untouched;
  untouched.Set("Vellicor", "Plan", "Warned", "2026-12-01;budget80@1000");
  SettingsStore untouched_store(untouched);
  PlanWarnings on_eth0;
  EXPECT_TRUE(
      on_eth0.Due(untouched_store, plan, Figures(kDecember, 850.0), "eth0", kDec14, 0).empty());
}

// Generated runs over three periods and two interfaces: the clock going to and fro between the
// periods, the chosen interface changing, the costs rising, restarts, and notifications that
// could not be shown. Against a model that knows which marks each period and interface has
// passed and which warnings were shown: no warning is given twice, and each one due is offered.
TEST(PlanWarningsTest, GeneratedRunsGiveEachWarningOncePerPeriodAndInterface) {
  const std::vector<Period> periods{{{2026, 11, 1}, {2026, 11, 30}},
                                    {{2026, 12, 1}, {2026, 12, 31}},
                                    {{2027, 1, 1}, {2027, 1, 31}}};
  const std::vector<std::string> names{"ppp0", "eth0"};
  const Plan plan{1, 0, 0, 1000};
  std::mt19937 random(33);
  constexpr int kRuns = 500;
  int given_in_all = 0;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE(run);
    MemorySettingsBackend backend;
    auto store = std::make_unique<SettingsStore>(backend);
    auto warnings = std::make_unique<PlanWarnings>();
    std::map<std::pair<std::size_t, std::size_t>, double> cost;  // the figure, by period, name
    std::map<std::pair<std::size_t, std::size_t>, std::set<int>> shown;  // the model's
    std::int64_t now = 0;
    for (int step = 0; step < 60; ++step) {
      now += PlanWarnings::kRetryMs;  // each step past the minute a refused one waits
      if (random() % 10 == 0) {
        store = std::make_unique<SettingsStore>(backend);
        warnings = std::make_unique<PlanWarnings>();
      }
      const std::size_t p = random() % periods.size();
      const std::size_t n = random() % names.size();
      double& figure = cost[{p, n}];
      figure += static_cast<double>(random() % 300);
      std::set<int>& given = shown[{p, n}];
      std::vector<int> expected;
      if (figure >= 1000.0 && !given.contains(100)) {
        expected.push_back(100);
      } else if (figure >= 800.0 && figure < 1000.0 && !given.contains(80) &&
                 !given.contains(100)) {
        expected.push_back(80);
      }
      const std::vector<PlanWarning> due =
          warnings->Due(*store, plan, Figures(periods[p], figure), names[n], periods[p].first, now);
      std::vector<int> percents;
      for (const PlanWarning& warning : due) percents.push_back(warning.percent);
      ASSERT_EQ(percents, expected)
          << "step " << step << ", " << names[n] << " in period " << p << " at " << figure;
      if (due.empty() || random() % 4 == 0) continue;  // not shown
      warnings->MarkGiven(*store, periods[p], names[n], due[0]);
      given.insert(80);
      given.insert(due[0].percent);
      ++given_in_all;
    }
  }
  EXPECT_GT(given_in_all, kRuns);  // the runs do reach the marks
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
  // Money with two decimals, megabytes whole from ten up, both grouped; never the window's
  // bare separator.
  const std::string nbsp = "\xC2\xA0";
  const std::vector<Case> cases{
      {{PlanLimit::kBudget, 80, 812.5, 1000.0, kDec14},
       "Израсходовано 80 % бюджета: 812,50 из 1" + nbsp + "000,00 руб. (14.12.2026)",
       "Израсходовано 80 % бюджета: 812.50 из 1,000.00 руб. (12/14/2026)"},
      {{PlanLimit::kBudget, 100, 1000.004, 1000.0, {2027, 1, 5}},
       "Израсходовано 100 % бюджета: 1" + nbsp + "000,00 из 1" + nbsp + "000,00 руб. (05.01.2027)",
       "Израсходовано 100 % бюджета: 1,000.00 из 1,000.00 руб. (1/5/2027)"},
      {{PlanLimit::kBudget, 80, 8.0, 10.0, kDec14},
       "Израсходовано 80 % бюджета: 8,00 из 10,00 руб. (14.12.2026)",
       "Израсходовано 80 % бюджета: 8.00 из 10.00 руб. (12/14/2026)"},
      {{PlanLimit::kIncluded, 80, 820.25, 1024.0, kDec14},
       "Израсходовано 80 % включённого трафика: 820 из 1" + nbsp + "024 Мб (14.12.2026)",
       "Израсходовано 80 % включённого трафика: 820 из 1,024 Мб (12/14/2026)"},
      {{PlanLimit::kIncluded, 100, 1030.5, 1024.0, kDec14},
       "Израсходовано 100 % включённого трафика: 1" + nbsp + "031 из 1" + nbsp +
           "024 Мб (14.12.2026)",
       "Израсходовано 100 % включённого трафика: 1,031 из 1,024 Мб (12/14/2026)"},
      {{PlanLimit::kIncluded, 80, 4.0, 5.0, kDec14},
       "Израсходовано 80 % включённого трафика: 4,0 из 5,0 Мб (14.12.2026)",
       "Израсходовано 80 % включённого трафика: 4.0 из 5.0 Мб (12/14/2026)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.russian);
    EXPECT_EQ(WarningText(c.warning, Locale::Russian()), c.russian);
    EXPECT_EQ(WarningText(c.warning, Locale::English()), c.english);
  }
}

}  // namespace
}  // namespace ombrisk
