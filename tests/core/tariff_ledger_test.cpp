// The tariff in the ledger and the period's figures: readings counted at the band of their
// moment, rounded in sessions, hours or days as they come, the larger direction, blocks, the
// speed cut, daily fees, decimal megabytes, traffic recovered across a band's edge, corrections
// typed and taken back, a tariff changed within a period; then the file's round trip, and the
// rounding against a model of pieces over many generated reading sequences.
//
// Prices are roubles a megabyte; whole megabytes and binary fractions of them keep every cost
// exact, so most figures are compared exactly. Each expected figure is worked out in the
// comment beside it.
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/ledger_store.h"
#include "ledger/ledger_text.h"
#include "ledger/plan.h"
#include "ledger/plan_figures.h"
#include "ledger/plan_texts.h"
#include "ledger/plan_warnings.h"
#include "ledger/tariff.h"
#include "ledger/tariff_rules.h"
#include "tests/support/fake_ledger_file.h"
#include "tests/support/memory_settings.h"

namespace ombrisk {
namespace {

using testing::FakeBootIdentity;
using testing::FakeLedgerFile;
using testing::MemorySettingsBackend;

constexpr std::uint64_t kKb = 1024;
constexpr std::uint64_t kMb = 1048576;
constexpr double kMbD = 1048576.0;
constexpr LocalDate kDec1{2026, 12, 1};
constexpr LocalDate kDec2{2026, 12, 2};
constexpr LocalDate kDec3{2026, 12, 3};
constexpr LocalDate kDec4{2026, 12, 4};
constexpr LocalDate kDec5{2026, 12, 5};
constexpr LocalDate kDec6{2026, 12, 6};
const std::string kEth = "eth0";

LocalMoment At(const LocalDate& date, int hours, int minutes = 0, int seconds = 0) {
  return {date, hours * 3600 + minutes * 60 + seconds};
}

TariffBand Band(int start_hour, int end_hour, double in, double out, bool package) {
  return {start_hour * 60, end_hour * 60, in, out, package};
}

// One interface's counters as they grow, read into a ledger under one boot. The monotonic
// clock follows the local moments, so the link's bound never refuses a reading.
class Readings {
 public:
  Readings(const Plan& plan, const LocalMoment& start, LedgerContent loaded = {},
           std::uint64_t received = 0, std::uint64_t sent = 0)
      : boot_("boot"), ledger_(std::move(loaded), boot_), received_(received), sent_(sent) {
    ledger_.SetPlan(plan);
    Read(start, true);
  }

  // Traffic of `received` and `sent` octets more, read at `at`; `up` false: the interface is
  // down at that reading.
  void Add(std::uint64_t received, std::uint64_t sent, const LocalMoment& at, bool up = true,
           double price_in = 1.0, double price_out = 1.0) {
    received_ += received;
    sent_ += sent;
    Read(at, up, price_in, price_out);
  }

  Ledger& ledger() { return ledger_; }
  const LedgerContent& content() const { return ledger_.content(); }

 private:
  void Read(const LocalMoment& at, bool up, double price_in = 1.0, double price_out = 1.0) {
    const std::int64_t ms =
        (DaysBetween(kDec1, at.date) * kSecondsPerDay + at.seconds) * 1000 + 1'000'000;
    ReadingSource source;
    source.up = up;
    if (ledger_.WouldCount(kEth, received_, sent_, ms, source)) {
      ledger_.Count(kEth, received_, sent_, price_in, price_out, at, ms, source);
    }
  }

  FakeBootIdentity boot_;
  Ledger ledger_;
  std::uint64_t received_;
  std::uint64_t sent_;
};

const DayTraffic* Row(const LedgerContent& content, const LocalDate& date, int band = kNoBand) {
  if (band == kNoBand) {
    const auto days = content.days.find(kEth);
    if (days == content.days.end()) return nullptr;
    const auto row = days->second.find(date);
    return row == days->second.end() ? nullptr : &row->second;
  }
  const auto bands = content.band_days.find(kEth);
  if (bands == content.band_days.end()) return nullptr;
  const auto row = bands->second.find(BandDay{date, band});
  return row == bands->second.end() ? nullptr : &row->second;
}

// ---- bands ----

TEST(TariffLedgerTest, AFreeNightBandOutsideThePackageCostsNothingAndLeavesThePackage) {
  Plan plan{1, 300.0, 1024.0, 0.0};
  plan.tariff.bands[0] = Band(1, 8, 0.0, 0.0, false);
  Readings eth(plan, At(kDec5, 0, 0, 10));
  eth.Add(100 * kMb, 0, At(kDec5, 3), true, 2.0, 2.0);
  eth.Add(1000 * kMb, 0, At(kDec5, 12), true, 2.0, 2.0);
  eth.Add(100 * kMb, 0, At(kDec5, 13), true, 2.0, 2.0);

  const DayTraffic* night = Row(eth.content(), kDec5, 0);
  ASSERT_NE(night, nullptr);
  EXPECT_EQ(night->received, 100 * kMb);
  EXPECT_EQ(night->cost, 0.0);
  EXPECT_TRUE(night->outside_package);
  const DayTraffic* day = Row(eth.content(), kDec5);
  ASSERT_NE(day, nullptr);
  EXPECT_EQ(day->received, 1100 * kMb);
  EXPECT_EQ(day->cost, 2200.0);  // 1100 MB at 2
  EXPECT_FALSE(day->outside_package);

  const PeriodFigures figures = CurrentPeriodFigures(eth.content(), kEth, plan, kDec5, 2.0, 2.0);
  // The package takes the day's 1100 MB: 76 MB past 1024 cost 76/1100 of 2200 = 152.
  EXPECT_DOUBLE_EQ(figures.cost, 300.0 + 152.0);
  EXPECT_EQ(figures.used_octets, 1100 * kMbD);
  EXPECT_EQ(figures.billed_octets, 1200 * kMbD);
  EXPECT_EQ(figures.outside_package_octets, 100 * kMbD);
  EXPECT_EQ(figures.free_octets, 100 * kMbD);
  EXPECT_EQ(figures.received, 1200 * kMb);
  ASSERT_EQ(figures.day_rows.size(), 2U);
  EXPECT_EQ(figures.day_rows[0].band, kNoBand);
  EXPECT_EQ(figures.day_rows[1].band, 0);
  EXPECT_TRUE(figures.day_rows[1].outside_package);
  EXPECT_EQ(figures.included_left_mb, 0.0);
}

TEST(TariffLedgerTest, ABandAcrossMidnightHoldsBothEndsOfTheNight) {
  Plan plan{1, 100.0, 0.0, 0.0};
  plan.tariff.bands[0] = Band(23, 7, 1.0, 1.0, true);
  Readings eth(plan, At(kDec5, 22));
  eth.Add(kMb, 0, At(kDec5, 23, 30), true, 2.0, 2.0);
  eth.Add(kMb, 0, At(kDec6, 6, 59, 59), true, 2.0, 2.0);
  eth.Add(kMb, 0, At(kDec6, 7), true, 2.0, 2.0);

  ASSERT_NE(Row(eth.content(), kDec5, 0), nullptr);
  EXPECT_EQ(Row(eth.content(), kDec5, 0)->cost, 1.0);
  ASSERT_NE(Row(eth.content(), kDec6, 0), nullptr);
  EXPECT_EQ(Row(eth.content(), kDec6, 0)->cost, 1.0);
  ASSERT_NE(Row(eth.content(), kDec6), nullptr);  // 07:00 is past the band: the window's 2
  EXPECT_EQ(Row(eth.content(), kDec6)->cost, 2.0);
  EXPECT_EQ(Row(eth.content(), kDec5), nullptr);
}

TEST(TariffLedgerTest, TrafficRecoveredAcrossABandEdgeIsSplitByTheTimeOfEach) {
  Plan plan{1, 100.0, 0.0, 0.0};
  plan.tariff.bands[0] = Band(1, 8, 0.0, 0.0, false);
  LedgerContent loaded;
  loaded.last[kEth] = {"boot", 0, 0, At(kDec5, 0, 30), 0};
  // Closed from 00:30 to 02:30: half an hour outside the band, an hour and a half in it.
  Readings eth(plan, At(kDec5, 2, 30), loaded, 120 * kMb, 0);
  ASSERT_NE(Row(eth.content(), kDec5), nullptr);
  EXPECT_EQ(Row(eth.content(), kDec5)->received, 30 * kMb);  // 1800 of 7200 s
  ASSERT_NE(Row(eth.content(), kDec5, 0), nullptr);
  EXPECT_EQ(Row(eth.content(), kDec5, 0)->received, 90 * kMb);
  EXPECT_EQ(Row(eth.content(), kDec5, 0)->cost, 0.0);
  EXPECT_TRUE(Row(eth.content(), kDec5, 0)->outside_package);
}

TEST(TariffLedgerTest, WhatWasCountedKeepsItsPriceWhenTheTariffChanges) {
  Plan plan{1, 0.0, 0.0, 100.0};
  plan.tariff.bands[0] = Band(10, 20, 1.0, 1.0, true);
  Readings eth(plan, At(kDec1, 9));
  eth.Add(10 * kMb, 0, At(kDec1, 12));
  plan.tariff.bands[0]->price_in = 3.0;
  eth.ledger().SetPlan(plan);
  eth.Add(10 * kMb, 0, At(kDec2, 12));
  EXPECT_EQ(Row(eth.content(), kDec1, 0)->cost, 10.0);
  EXPECT_EQ(Row(eth.content(), kDec2, 0)->cost, 30.0);
  const PeriodFigures figures = CurrentPeriodFigures(eth.content(), kEth, plan, kDec2, 1.0, 1.0);
  EXPECT_EQ(figures.traffic_cost, 40.0);
  EXPECT_EQ(figures.cost, 40.0);
}

// ---- rounding ----

TEST(TariffLedgerTest, EachSessionIsRoundedToStartedUnitsAndARestartDoesNotCutIt) {
  Plan plan{1, 100.0, 0.0, 0.0};
  plan.tariff.rounding = {100.0, RoundingScope::kSession, false, 0.0};
  Readings eth(plan, At(kDec5, 10));
  eth.Add(150 * kKb, 0, At(kDec5, 10, 1));  // 200 KB billed
  eth.Add(0, 0, At(kDec5, 10, 2), false);   // down: the session ends
  eth.Add(10 * kKb, 0, At(kDec5, 10, 3));   // a new session: 100 KB
  eth.Add(0, 0, At(kDec5, 10, 4), false);   // ends
  eth.Add(120 * kKb, 0, At(kDec5, 10, 5));  // 200 KB
  eth.Add(0, 130 * kKb, At(kDec5, 10, 6));  // 250 KB in it: 300, 100 KB more, sent
  const DayTraffic* row = Row(eth.content(), kDec5);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->received, 280 * kKb);
  EXPECT_EQ(row->sent, 130 * kKb);
  EXPECT_EQ(row->BilledReceived(), 500 * kKb);
  EXPECT_EQ(row->BilledSent(), 100 * kKb);
  EXPECT_EQ(row->cost, 600.0 / 1024.0);
  const auto& piece = eth.content().last.at(kEth).piece;
  ASSERT_TRUE(piece.has_value());
  EXPECT_EQ(*piece, (RoundingPiece{At(kDec5, 10, 5), 120 * kKb, 130 * kKb, false}));

  // The program restarts within the same boot: the session goes on, 20 KB more stay within
  // its third unit, and nothing more is billed.
  const LedgerParse saved = ParseLedgerText(LedgerText(eth.content()));
  ASSERT_FALSE(saved.damaged);
  FakeBootIdentity boot("boot");
  Ledger again(saved.content, boot);
  again.SetPlan(plan);
  again.Count(kEth, 280 * kKb, 150 * kKb, 1.0, 1.0, At(kDec5, 10, 7), 5'000'000, {});
  EXPECT_EQ(again.content().days.at(kEth).at(kDec5).sent, 150 * kKb);
  EXPECT_EQ(again.content().days.at(kEth).at(kDec5).BilledSent(), 100 * kKb);
}

TEST(TariffLedgerTest, HourlyRoundingTakesTheLargerFirstUnitInThePeriodsFirstHour) {
  Plan plan{1, 100.0, 0.0, 0.0};
  plan.tariff.rounding = {250.0, RoundingScope::kHour, false, 1024.0};
  Readings eth(plan, At(kDec5, 10));
  eth.Add(100 * kKb, 0, At(kDec5, 10, 30));  // the period's first hour: 1024 KB
  eth.Add(300 * kKb, 0, At(kDec5, 11, 10));  // 500 KB
  eth.Add(100 * kKb, 0, At(kDec5, 11, 50));  // 400 KB in the hour: still 500
  eth.Add(kKb, 0, At(kDec5, 12));            // 250 KB
  const DayTraffic* row = Row(eth.content(), kDec5);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->received, 501 * kKb);
  EXPECT_EQ(row->BilledReceived(), 1774 * kKb);
  EXPECT_EQ(row->cost, 1774.0 / 1024.0);
}

TEST(TariffLedgerTest, RoundingEachDirectionOnItsOwn) {
  Plan plan{1, 100.0, 0.0, 0.0};
  plan.tariff.rounding = {100.0, RoundingScope::kDay, true, 0.0};
  Readings eth(plan, At(kDec5, 10));
  eth.Add(150 * kKb, 10 * kKb, At(kDec5, 11));  // 200 and 100
  eth.Add(60 * kKb, 0, At(kDec5, 12));          // 210 received: 300
  eth.Add(kKb, 0, At(kDec6, 1));                // another day: 100
  EXPECT_EQ(Row(eth.content(), kDec5)->BilledReceived(), 300 * kKb);
  EXPECT_EQ(Row(eth.content(), kDec5)->BilledSent(), 100 * kKb);
  EXPECT_EQ(Row(eth.content(), kDec6)->BilledReceived(), 100 * kKb);
}

// ---- counting ----

TEST(TariffLedgerTest, TheLargerDirectionAloneIsBilled) {
  Plan plan{1, 0.0, 100.0, 0.0};
  plan.tariff.counting = Counting::kLarger;
  Readings eth(plan, At(kDec5, 10));
  eth.Add(30 * kMb, 50 * kMb, At(kDec5, 11));  // the larger is sent: 50
  eth.Add(30 * kMb, 0, At(kDec5, 12));         // now received, 60: 10 more
  EXPECT_EQ(Row(eth.content(), kDec5)->cost, 60.0);
  const PeriodFigures figures = CurrentPeriodFigures(eth.content(), kEth, plan, kDec5, 1.0, 1.0);
  EXPECT_EQ(figures.used_octets, 60 * kMbD);
  EXPECT_EQ(figures.received, 60 * kMb);
  EXPECT_EQ(figures.sent, 50 * kMb);
}

TEST(TariffLedgerTest, ReceivedOnlyBillsNoSentOctets) {
  Plan plan{1, 0.0, 0.0, 100.0};
  plan.tariff.counting = Counting::kReceived;
  Readings eth(plan, At(kDec5, 10));
  eth.Add(3 * kMb, 5 * kMb, At(kDec5, 11));
  const DayTraffic* row = Row(eth.content(), kDec5);
  EXPECT_EQ(row->sent, 5 * kMb);
  EXPECT_EQ(row->BilledSent(), 0U);
  EXPECT_EQ(row->cost, 3.0);
}

TEST(TariffLedgerTest, DecimalMegabytesPriceAndIncludeTenToTheSixOctets) {
  Plan plan{1, 0.0, 1.0, 0.0};
  plan.tariff.decimal_megabyte = true;
  Readings eth(plan, At(kDec5, 10));
  eth.Add(1'500'000, 0, At(kDec5, 11), true, 2.0, 2.0);
  EXPECT_EQ(Row(eth.content(), kDec5)->cost, 3.0);
  const PeriodFigures figures = CurrentPeriodFigures(eth.content(), kEth, plan, kDec5, 2.0, 2.0);
  EXPECT_EQ(figures.cost, 1.0);  // 0.5 of the 1.5 MB past the one included, at 2
}

// ---- after the package, the fee ----

struct DayLoad {
  LocalDate date;
  std::uint64_t megabytes;
};

LedgerContent Loads(const std::vector<DayLoad>& loads) {
  LedgerContent content;
  for (const DayLoad& load : loads) {
    content.days[kEth][load.date] = {load.megabytes * kMb, 0, static_cast<double>(load.megabytes)};
  }
  return content;
}

TEST(TariffLedgerTest, BlocksAreBoughtTwiceThenEachMegabyteCosts) {
  Plan plan{1, 200.0, 100.0, 0.0};
  plan.tariff.after_package = AfterPackage::kBlocks;
  plan.tariff.blocks = {50.0, 30.0, 2, true};
  const LedgerContent content = Loads({{kDec1, 90}, {kDec2, 60}, {kDec3, 100}});
  const PeriodFigures figures = CurrentPeriodFigures(content, kEth, plan, kDec3, 1.0, 1.0);
  // 150 MB past the package: the first block on Dec 2 (50 past), the second on Dec 3; the last
  // 50 MB at 1 each.
  ASSERT_EQ(figures.blocks.size(), 2U);
  EXPECT_EQ(figures.blocks[0].date, kDec2);
  EXPECT_EQ(figures.blocks[1].date, kDec3);
  EXPECT_EQ(figures.blocks_sum, 60.0);
  EXPECT_DOUBLE_EQ(figures.cost, 200.0 + 60.0 + 50.0);
  double rows = 0.0;
  for (const DayCharge& row : figures.day_rows) rows += row.charged;
  EXPECT_DOUBLE_EQ(rows, 50.0);  // the rows carry what is charged past the blocks
  const std::vector<PeriodTotals> periods = RecentPeriods(content, kEth, plan, kDec3);
  ASSERT_FALSE(periods.empty());
  EXPECT_EQ(periods[0].blocks, 2);
  EXPECT_DOUBLE_EQ(periods[0].cost, 310.0);
}

TEST(TariffLedgerTest, PastTheBlocksEachMegabyteCostsItsOwnDaysPrice) {
  Plan plan{1, 0.0, 0.0, 100.0};
  plan.tariff.after_package = AfterPackage::kBlocks;
  plan.tariff.blocks = {50.0, 10.0, 1, true};
  LedgerContent content;
  content.days[kEth][kDec1] = {50 * kMb, 0, 50.0};  // a rouble a MB: the one block
  content.days[kEth][kDec2] = {10 * kMb, 0, 30.0};  // three roubles a MB, all past it
  const PeriodFigures figures = CurrentPeriodFigures(content, kEth, plan, kDec2, 1.0, 1.0);
  EXPECT_EQ(figures.blocks_sum, 10.0);
  EXPECT_EQ(figures.cost, 10.0 + 30.0);
  ASSERT_EQ(figures.day_rows.size(), 2U);
  EXPECT_EQ(figures.day_rows[0].charged, 0.0);
  EXPECT_EQ(figures.day_rows[1].charged, 30.0);
}

TEST(TariffLedgerTest, ThrottledChargesNothingPastThePackageAndSaysTheSpeedIsCut) {
  Plan plan{1, 200.0, 100.0, 0.0};
  plan.tariff.after_package = AfterPackage::kThrottled;
  const PeriodFigures within =
      CurrentPeriodFigures(Loads({{kDec1, 99}}), kEth, plan, kDec2, 1.0, 1.0);
  EXPECT_FALSE(within.speed_cut);
  const PeriodFigures past =
      CurrentPeriodFigures(Loads({{kDec1, 99}, {kDec2, 51}}), kEth, plan, kDec2, 1.0, 1.0);
  EXPECT_TRUE(past.speed_cut);
  EXPECT_EQ(past.cost, 200.0);
  ASSERT_TRUE(past.projection.has_value());
  EXPECT_EQ(past.projection->cost, 200.0);  // nothing more is charged, however fast
}

TEST(TariffLedgerTest, ADailyFeeIsChargedOnTrafficDaysOrOnEveryDaySoFar) {
  Plan plan{1, 10.0, 100.0, 0.0};  // the traffic within the package
  const LedgerContent content = Loads({{kDec1, 1}, {kDec3, 1}, {kDec4, 1}});
  plan.tariff.fee_rule = FeeRule::kTrafficDay;
  EXPECT_EQ(CurrentPeriodFigures(content, kEth, plan, kDec5, 0.0, 0.0).cost, 30.0);
  plan.tariff.fee_rule = FeeRule::kCalendarDay;
  EXPECT_EQ(CurrentPeriodFigures(content, kEth, plan, kDec5, 0.0, 0.0).cost, 50.0);
}

TEST(TariffLedgerTest, TheFullPackagesWarningSaysTheSpeedIsCutAndFollowsTheCorrections) {
  MemorySettingsBackend backend;
  SettingsStore store(backend);
  Plan plan{1, 200.0, 100.0, 0.0};
  plan.tariff.after_package = AfterPackage::kThrottled;
  FakeBootIdentity boot("boot");
  Ledger ledger(Loads({{kDec1, 60}}), boot);
  PlanWarnings warnings;
  // 60 of 100 MB: nothing; the operator says 100: the package is used up.
  EXPECT_TRUE(warnings
                  .Due(store, plan, CurrentPeriodFigures(ledger.content(), kEth, plan, kDec2, 1, 1),
                       kEth, kDec2, 0)
                  .empty());
  ledger.AddCorrection(kEth, {kDec2, static_cast<std::int64_t>(40 * kMb), 0.0});
  const std::vector<PlanWarning> due = warnings.Due(
      store, plan, CurrentPeriodFigures(ledger.content(), kEth, plan, kDec2, 1, 1), kEth, kDec2, 0);
  ASSERT_EQ(due.size(), 1U);
  EXPECT_EQ(due[0].percent, 100);
  EXPECT_TRUE(due[0].speed_cut);
  EXPECT_EQ(WarningText(due[0], Locale::Russian()),
            "Пакет израсходован: скорость снижена: 100 из 100 Мб (02.12.2026)");

  // Each megabyte past the package: the warning as ever.
  plan.tariff.after_package = AfterPackage::kPerMegabyte;
  PlanWarnings plain;
  const std::vector<PlanWarning> per_megabyte = plain.Due(
      store, plan, CurrentPeriodFigures(ledger.content(), kEth, plan, kDec2, 1, 1), kEth, kDec2, 0);
  ASSERT_EQ(per_megabyte.size(), 1U);
  EXPECT_FALSE(per_megabyte[0].speed_cut);
  EXPECT_TRUE(WarningText(per_megabyte[0], Locale::Russian()).starts_with("Израсходовано 100 %"));
}

// ---- corrections ----

TEST(TariffLedgerTest, CorrectionsMoveThePackageAndTheCostAndCanBeTakenBack) {
  const Plan plan{1, 100.0, 200.0, 0.0};  // no tariff: the corrections alone
  FakeBootIdentity boot("boot");
  Ledger ledger(Loads({{kDec1, 100}, {kDec2, 10}, {kDec3, 30}}), boot);
  const auto cost = [&] { return CurrentPeriodFigures(ledger.content(), kEth, plan, kDec3, 1, 1); };
  EXPECT_EQ(cost().cost, 100.0);  // 140 MB of 200

  // The operator says 250 MB on Dec 1: Dec 2's 10 MB are past the package, Dec 3's 30 too.
  ledger.AddCorrection(kEth, {kDec1, static_cast<std::int64_t>(150 * kMb), 0.0});
  EXPECT_EQ(cost().cost, 140.0);
  EXPECT_EQ(cost().used_octets, 290 * kMbD);
  EXPECT_EQ(cost().billed_octets, 140 * kMbD);

  // And 100 MB fewer on Dec 2: 160 used, Dec 3 stays within.
  ledger.AddCorrection(kEth, {kDec2, -static_cast<std::int64_t>(100 * kMb), 0.0});
  EXPECT_EQ(cost().cost, 110.0);
  EXPECT_EQ(cost().used_octets, 190 * kMbD);
  ASSERT_EQ(cost().corrections.size(), 2U);
  EXPECT_EQ(cost().corrections[1].index, 1U);

  // Roubles: the operator's sum so far.
  ledger.AddCorrection(kEth, {kDec3, 0, 12.5});
  EXPECT_EQ(cost().cost, 122.5);
  EXPECT_EQ(cost().uncorrected_cost, 110.0);
  EXPECT_EQ(cost().corrected_roubles, 12.5);
  EXPECT_EQ(ShownFigures(cost(), plan).cost, 122.5);
  EXPECT_EQ(ShownFigures(cost(), plan).uncorrected_cost, 110.0);

  ASSERT_TRUE(ledger.TakeBackCorrection(kEth, 1));
  EXPECT_EQ(cost().cost, 152.5);
  EXPECT_FALSE(ledger.TakeBackCorrection(kEth, 5));
  ASSERT_TRUE(ledger.TakeBackCorrection(kEth, 0));
  ASSERT_TRUE(ledger.TakeBackCorrection(kEth, 0));
  EXPECT_FALSE(ledger.content().corrections.contains(kEth));
  EXPECT_EQ(cost().cost, 100.0);
}

// A month of a real-looking tariff: a fee of 300 roubles with 3000 MB, a free night from 01:00
// to 08:00 outside the package, each session rounded up to a whole megabyte, blocks of 100 MB
// for 60 roubles (two at most) and then each megabyte at the window's 2 roubles. Each day of
// December a night session of 50 MB and an octet received, and a day session of 100 MB and an
// octet received with 5 MB sent.
TEST(TariffLedgerTest, AMonthOfARealLookingTariffComesToTheHandWorkedBill) {
  Plan plan{1, 300.0, 3000.0, 600.0};
  plan.tariff.bands[0] = Band(1, 8, 0.0, 0.0, false);
  plan.tariff.rounding = {1024.0, RoundingScope::kSession, false, 0.0};
  plan.tariff.after_package = AfterPackage::kBlocks;
  plan.tariff.blocks = {100.0, 60.0, 2, true};
  Readings eth(plan, At(kDec1, 0, 0, 1));
  for (LocalDate day = kDec1; day <= LocalDate{2026, 12, 31}; day = AddDays(day, 1)) {
    eth.Add(50 * kMb + 1, 0, At(day, 2), true, 2.0, 2.0);
    eth.Add(0, 0, At(day, 2, 30), false, 2.0, 2.0);
    eth.Add(100 * kMb + 1, 5 * kMb, At(day, 22), true, 2.0, 2.0);
    eth.Add(0, 0, At(day, 22, 1), false, 2.0, 2.0);
  }
  const LocalDate last{2026, 12, 31};
  const PeriodFigures figures = CurrentPeriodFigures(eth.content(), kEth, plan, last, 2.0, 2.0);
  // A night: 51 MB billed, free, outside the package. A day: 105 MB and an octet counted, 106 MB
  // billed, 212 roubles at the prices. The package's 3000 MB run out on the 29th (28 x 106 =
  // 2968, then 3074): 74 MB past it, the first block; the 30th, 180 past, the second; the 31st,
  // 286 past, 86 past both blocks. Charged at the prices past the package: 212 x 74 / 106 = 148,
  // 212, 212: 572. Past both blocks, 86 MB of the 31st at 2 roubles: 172. The bill: 300 + 2 x 60
  // + 172 = 592.
  EXPECT_EQ(figures.billed_octets, 31 * 157 * kMbD);
  EXPECT_EQ(figures.used_octets, 31 * 106 * kMbD);
  EXPECT_EQ(figures.outside_package_octets, 31 * 51 * kMbD);
  EXPECT_EQ(figures.free_octets, 31 * 51 * kMbD);
  EXPECT_EQ(figures.received, 31 * (150 * kMb + 2));
  EXPECT_EQ(figures.sent, 31 * 5 * kMb);
  ASSERT_EQ(figures.blocks.size(), 2U);
  EXPECT_EQ(figures.blocks[0].date, (LocalDate{2026, 12, 29}));
  EXPECT_EQ(figures.blocks[1].date, (LocalDate{2026, 12, 30}));
  EXPECT_EQ(figures.blocks_sum, 120.0);
  EXPECT_NEAR(figures.traffic_cost, 31 * 212.0, 1e-9);
  EXPECT_NEAR(figures.cost, 592.0, 1e-9);
  EXPECT_EQ(figures.fee, 300.0);
  ASSERT_TRUE(figures.budget_left.has_value());
  EXPECT_NEAR(*figures.budget_left, 8.0, 1e-9);
  // What is charged past the blocks is the 31st's: 86 MB at 2 roubles.
  EXPECT_EQ(figures.day_rows[56].charged, 0.0);  // the 29th, within the first block
  EXPECT_EQ(figures.day_rows[58].charged, 0.0);  // the 30th, within the second
  EXPECT_NEAR(figures.day_rows[60].charged, 172.0, 1e-9);
  // Shown in kopecks, as the dialog and the report show it, the bill keeps its blocks.
  const PeriodFigures shown = ShownFigures(figures, plan);
  EXPECT_EQ(shown.cost, 592.0);
  EXPECT_EQ(shown.budget_left, 8.0);
  ASSERT_EQ(figures.day_rows.size(), 62U);
  EXPECT_EQ(figures.day_rows[0].band, kNoBand);
  EXPECT_EQ(figures.day_rows[0].billed_received + figures.day_rows[0].billed_sent, 106 * kMb);
  EXPECT_EQ(figures.day_rows[1].band, 0);
  EXPECT_EQ(figures.day_rows[1].billed_received, 51 * kMb);
}

// ---- the file ----

TEST(TariffLedgerTest, BandsBilledOctetsCorrectionsAndPiecesSurviveTheFile) {
  LedgerContent content;
  content.days[kEth][kDec1] = {10 * kMb, kMb, 11.0};
  DayTraffic rounded{150 * kKb, 10, 0.25};
  rounded.billed_received = 200 * kKb;
  content.days[kEth][kDec2] = rounded;
  DayTraffic night{90 * kMb, 2 * kMb, 0.0};
  night.outside_package = true;
  content.band_days[kEth][BandDay{kDec1, 0}] = night;
  content.band_days[kEth][BandDay{kDec1, 3}] = {kMb, 0, 0.5};
  content.band_days["wlan,0"][BandDay{kDec2, 1}] = {kMb, kMb, 2.0};
  content.days["wlan,0"];  // a reader gives every interface of a row its days, empty or not
  content.band_days["wlan,0"][BandDay{kDec2, kNoBand, "5f0c-uuid"}] = {3 * kMb, kMb, 0.0};
  content.band_days["usb0"][BandDay{kDec2, 0, "5f0c-uuid"}] = {kMb, 0, 0.0};
  content.days["usb0"];
  content.network_names["5f0c-uuid"] = "Телефон, точка доступа";
  content.corrections[kEth] = {{kDec1, 150 * static_cast<std::int64_t>(kMb), 0.0},
                               {kDec2, -42, -12.25}};
  content.last[kEth] = {"boot", 5, 6, At(kDec2, 10), 3, RoundingPiece{At(kDec2, 9), 7, 8, true}};
  content.last["wlan,0"] = {"boot", 1, 2, std::nullopt, 0};
  content.shown["wlan,0"] = "Беспроводная сеть";

  const std::string text = LedgerText(content);
  EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF" + std::string(kTariffLedgerHeader) + "\r\n"));
  const LedgerParse parse = ParseLedgerText(text);
  EXPECT_FALSE(parse.damaged) << (parse.damage.empty() ? "" : parse.damage[0].reason);
  EXPECT_EQ(parse.content.days, content.days);
  EXPECT_EQ(parse.content.band_days, content.band_days);
  EXPECT_EQ(parse.content.corrections, content.corrections);
  EXPECT_EQ(parse.content.last, content.last);
  EXPECT_EQ(parse.content.shown, content.shown);
  EXPECT_EQ(parse.content.network_names, content.network_names);
  EXPECT_EQ(LedgerText(parse.content), text) << text;
}

TEST(TariffLedgerTest, ALedgerWithoutATariffsRowsIsWrittenAsBefore) {
  LedgerContent content;
  content.days[kEth][kDec1] = {10 * kMb, kMb, 11.0};
  content.last[kEth] = {"boot", 5, 6, At(kDec2, 10), 3};
  const std::string text = LedgerText(content);
  EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF" + std::string(kLedgerHeader) + "\r\n"));
  EXPECT_EQ(text.find("band"), std::string::npos);
  EXPECT_EQ(ParseLedgerText(text).content, content);
}

TEST(TariffLedgerTest, UnsoundTariffColumnsAreSkippedWithTheirLine) {
  const std::string head = "\xEF\xBB\xBF" + std::string(kTariffLedgerHeader) + "\r\n";
  const std::string end = "end" + std::string(24, ',') + "\r\n";
  const std::string good = "2026-12-01,eth0,1,0,1,,,,,,,,2,,,1,,,,,,,,,\r\n";
  struct Case {
    const char* name;
    std::string row;
  };
  const std::vector<Case> cases{
      {"a band past four", "2026-12-01,eth0,1,0,1,,,,,,,,5,,,,,,,,,,,,\r\n"},
      {"band zero", "2026-12-01,eth0,1,0,1,,,,,,,,0,,,,,,,,,,,,\r\n"},
      {"billed octets as written", "2026-12-01,eth0,1,0,1,,,,,,,,,1,,,,,,,,,,,\r\n"},
      {"outside the package outside every band", "2026-12-01,eth0,1,0,1,,,,,,,,,,,1,,,,,,,,,\r\n"},
      {"a kind no version writes", "2026-12-01,eth0,1,0,1,,,,,,,,,,,,block,,,,,,,,\r\n"},
      {"a correction with traffic", "2026-12-01,eth0,1,0,0,,,,,,,,,,,,correction,5,,,,,,,\r\n"},
      {"a correction of no number", "2026-12-01,eth0,0,0,0,,,,,,,,,,,,correction,x,,,,,,,\r\n"},
      {"a piece in a day row",
       "2026-12-01,eth0,1,0,1,,,,,,,,,,,,,,,2026-12-01T00:00:00,1,1,,,\r\n"},
      {"a network's name without its id", "2026-12-01,eth0,1,0,1,,,,,,,,,,,,,,,,,,,,Дом\r\n"},
      {"a network in a counters row", "last,eth0,,,,b,1,1,,,,,,,,,,,,,,,,home,\r\n"},
      {"a piece without its counts", "last,eth0,,,,b,1,1,,,,,,,,,,,,2026-12-01T00:00:00,,,,,\r\n"},
  };
  for (const Case& c : cases) {
    const LedgerParse parse = ParseLedgerText(head + good + c.row + end);
    EXPECT_TRUE(parse.damaged) << c.name;
    ASSERT_EQ(parse.damage.size(), 1U) << c.name;
    EXPECT_EQ(parse.damage[0].line, 3U) << c.name;
    EXPECT_EQ(parse.damage[0].reason.find("columns"), std::string::npos)
        << c.name << ": " << parse.damage[0].reason;
    // The sound row around it is kept.
    EXPECT_EQ(parse.content.band_days.at(kEth).at(BandDay{kDec1, 1}).received, 1U) << c.name;
  }
}

TEST(TariffLedgerTest, TheSavedFileTakesTheTariffsHeaderWithEveryRowAndLeavesItWhenDone) {
  constexpr std::int64_t kMinute = 60'000;
  FakeLedgerFile file;
  FakeBootIdentity boot("boot");
  LedgerStore store(file, boot, 0, LedgerSaving::kInline);
  const auto saved = [&file] {
    EXPECT_TRUE(file.content.has_value());
    const LedgerParse parse = ParseLedgerText(file.content.value_or(""));
    EXPECT_FALSE(parse.damaged);
    return parse.content;
  };
  // Without a tariff: the plain header.
  store.Count(kEth, 0, 0, 1, 1, At(kDec1, 9), 1000);
  store.Count(kEth, kMb, 0, 1, 1, At(kDec1, 10), 2000);
  store.Tick(kMinute);
  ASSERT_TRUE(file.content.has_value());
  EXPECT_TRUE(file.content->starts_with("\xEF\xBB\xBF" + std::string(kLedgerHeader) + "\r\n"));

  // A band's row, a day later: every row again under the tariff's header.
  Plan plan{1, 100.0, 0.0, 0.0};
  plan.tariff.bands[0] = Band(20, 23, 0.0, 0.0, true);
  store.SetPlan(plan);
  store.Count(kEth, 3 * kMb, 0, 1, 1, At(kDec2, 21), 90'000);
  store.Tick(2 * kMinute);
  EXPECT_TRUE(
      file.content->starts_with("\xEF\xBB\xBF" + std::string(kTariffLedgerHeader) + "\r\n"));
  EXPECT_EQ(saved(), store.content());
  EXPECT_EQ(saved().days.at(kEth).at(kDec1).received, kMb);
  EXPECT_EQ(saved().band_days.at(kEth).at(BandDay{kDec2, 0}).received, 2 * kMb);

  // A correction, written and taken back.
  ASSERT_TRUE(store.AddCorrection(kEth, {kDec2, 5, 1.5}));
  store.Tick(3 * kMinute);
  EXPECT_EQ(saved().corrections.at(kEth), (std::vector<Correction>{{kDec2, 5, 1.5}}));
  ASSERT_TRUE(store.TakeBackCorrection(kEth, 0));
  store.Tick(4 * kMinute);
  EXPECT_EQ(saved(), store.content());
  EXPECT_FALSE(saved().corrections.contains(kEth));
}

// ---- the rounding against a model of pieces ----

// The billed octets a sequence of readings should come to: each piece (a session between
// downs, a clock hour, a day) rounded whole, the period's first piece with the first unit.
struct PieceModel {
  Rounding rounding;
  std::map<std::tuple<int, std::int64_t, int>, std::pair<std::uint64_t, std::uint64_t>> pieces;
  std::optional<std::tuple<int, std::int64_t, int>> first;
  int session = 0;

  void Add(const LocalMoment& at, std::uint64_t received, std::uint64_t sent, bool up) {
    std::tuple<int, std::int64_t, int> key{0, 0, 0};
    if (rounding.scope == RoundingScope::kSession) key = {session, 0, 0};
    if (rounding.scope == RoundingScope::kHour) {
      key = {0, DaysBetween(kDec1, at.date), at.seconds / 3600};
    }
    if (rounding.scope == RoundingScope::kDay) key = {0, DaysBetween(kDec1, at.date), 0};
    if (received + sent != 0) {
      auto& piece = pieces[key];
      piece.first += received;
      piece.second += sent;
      if (!first) first = key;
    }
    if (!up) ++session;
  }

  std::uint64_t Rounded(std::uint64_t octets, bool first_piece) const {
    const double kb =
        first_piece && rounding.first_unit_kb > 0 ? rounding.first_unit_kb : rounding.unit_kb;
    const auto unit = static_cast<std::uint64_t>(kb * 1024);
    return (octets + unit - 1) / unit * unit;
  }

  std::uint64_t Billed() const {
    std::uint64_t billed = 0;
    for (const auto& [key, octets] : pieces) {
      const bool first_piece = first && key == *first;
      if (rounding.each_direction) {
        billed += Rounded(octets.first, first_piece) + Rounded(octets.second, first_piece);
      } else {
        billed += Rounded(octets.first + octets.second, first_piece);
      }
    }
    return billed;
  }
};

TEST(TariffLedgerTest, RoundingAsReadingsComeMatchesEachPieceRoundedWhole) {
  std::mt19937_64 random(20270104);
  for (int run = 0; run < 400; ++run) {
    Plan plan{1, 100.0, 0.0, 0.0};
    Rounding& rounding = plan.tariff.rounding;
    rounding.unit_kb = static_cast<double>(1 + random() % 300);
    rounding.scope = static_cast<RoundingScope>(random() % 3);
    rounding.each_direction = random() % 2 == 0;
    rounding.first_unit_kb = random() % 2 == 0 ? 0.0 : static_cast<double>(1 + random() % 2000);
    PieceModel model;
    model.rounding = rounding;
    LocalMoment at = At(kDec1, 0, 0, 1);
    Readings eth(plan, at);
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    for (int reading = 0; reading < 60 && at.date < LocalDate{2026, 12, 28}; ++reading) {
      at.seconds += static_cast<int>(1 + random() % 5400);
      while (at.seconds >= kSecondsPerDay) {
        at.seconds -= kSecondsPerDay;
        at.date = AddDays(at.date, 1);
      }
      const std::uint64_t in = random() % 3 == 0 ? 0 : random() % (600 * kKb);
      const std::uint64_t out = random() % 3 == 0 ? 0 : random() % (200 * kKb);
      const bool up = random() % 8 != 0;
      eth.Add(in, out, at, up);
      model.Add(at, in, out, up);
      received += in;
      sent += out;
    }
    std::uint64_t billed = 0;
    std::uint64_t counted = 0;
    double cost = 0.0;
    for (const auto& [date, row] : eth.content().days.at(kEth)) {
      billed += row.BilledReceived() + row.BilledSent();
      counted += row.received + row.sent;
      cost += row.cost;
    }
    ASSERT_EQ(counted, received + sent) << "run " << run;
    ASSERT_EQ(billed, model.Billed())
        << "run " << run << " unit " << rounding.unit_kb << " scope "
        << static_cast<int>(rounding.scope) << " each " << rounding.each_direction << " first "
        << rounding.first_unit_kb;
    // At a rouble a megabyte both ways, the cost is the billed megabytes.
    ASSERT_NEAR(cost, static_cast<double>(billed) / kMbD, 1e-9 * (1.0 + cost)) << "run " << run;
  }
}

}  // namespace
}  // namespace ombrisk
