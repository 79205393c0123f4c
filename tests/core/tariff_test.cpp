// The tariff: its settings read, refused and written; and its pricing rules against figures
// worked out by hand (a free night band outside the package, a band across midnight, rounding
// per session and per hour, the larger direction, blocks, the speed cut, a daily fee, decimal
// megabytes, traffic recovered across a band's edge), then against a minute-by-minute model
// of the bands and against the plain plan for the default tariff.
#include "ledger/tariff.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/plan.h"
#include "ledger/plan_figures.h"
#include "ledger/tariff_rules.h"
#include "tests/support/fake_ledger_file.h"
#include "tests/support/memory_settings.h"

namespace ombrisk {
namespace {

using testing::FakeBootIdentity;
using testing::MemorySettingsBackend;

constexpr std::uint64_t kMb = 1048576;
constexpr double kMbD = 1048576.0;

int Minute(int hours, int minutes) { return hours * 60 + minutes; }
int Second(int hours, int minutes, int seconds = 0) {
  return hours * 3600 + minutes * 60 + seconds;
}

TariffBand Band(int start, int end, double in, double out, bool package) {
  return {start, end, in, out, package};
}

// ---- settings ----

TEST(TariffTest, NoTariffStoredIsTheDefaultAndNotSet) {
  MemorySettingsBackend backend;
  const SettingsStore store(backend);
  const Tariff tariff = ReadTariff(store);
  EXPECT_EQ(tariff, Tariff{});
  EXPECT_FALSE(tariff.IsSet());
  EXPECT_EQ(tariff.OctetsPerMegabyte(), 1048576.0);
  EXPECT_TRUE(backend.writes.empty());
}

TEST(TariffTest, EachRuleAloneMakesTheTariffSet) {
  std::vector<std::pair<const char*, Tariff>> cases;
  Tariff t;
  t.bands[2] = Band(Minute(1, 0), Minute(8, 0), 0, 0, false);
  cases.emplace_back("a band", t);
  t = {};
  t.rounding.unit_kb = 100;
  cases.emplace_back("rounding", t);
  t = {};
  t.counting = Counting::kLarger;
  cases.emplace_back("counting", t);
  t = {};
  t.decimal_megabyte = true;
  cases.emplace_back("decimal megabyte", t);
  t = {};
  t.after_package = AfterPackage::kThrottled;
  cases.emplace_back("throttled", t);
  t = {};
  t.fee_rule = FeeRule::kCalendarDay;
  cases.emplace_back("daily fee", t);
  for (const auto& [name, tariff] : cases) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(tariff.IsSet());
  }
}

TEST(TariffTest, ATariffWrittenReadsBackTheSameWithTheTextsAsStored) {
  Tariff tariff;
  tariff.bands[0] = Band(Minute(1, 0), Minute(8, 0), 0, 0, false);
  tariff.bands[1] = Band(Minute(23, 30), Minute(6, 5), 0.5, 1.25, true);
  tariff.rounding = {100, RoundingScope::kHour, true, 1024};
  tariff.counting = Counting::kReceived;
  tariff.decimal_megabyte = true;
  tariff.after_package = AfterPackage::kBlocks;
  tariff.blocks = {500, 150.5, 5, false};
  tariff.fee_rule = FeeRule::kTrafficDay;
  MemorySettingsBackend backend;
  SettingsStore store(backend);
  WriteTariff(store, tariff);
  EXPECT_EQ(ReadTariff(store), tariff);
  const auto value = [&backend](const std::string& key) {
    return backend.values.at({"Vellicor", "Tariff", key});
  };
  EXPECT_EQ(value("Band1Start"), "01:00");
  EXPECT_EQ(value("Band1End"), "08:00");
  EXPECT_EQ(value("Band1Package"), "0");
  EXPECT_EQ(value("Band2Start"), "23:30");
  EXPECT_EQ(value("Band2End"), "06:05");
  EXPECT_EQ(value("Band2In"), "0.5");
  EXPECT_EQ(value("Band2Out"), "1.25");
  EXPECT_EQ(value("Band2Package"), "1");
  EXPECT_EQ(value("Band3Start"), "");  // no band: written empty, an older band 3 is gone
  EXPECT_EQ(value("RoundKB"), "100");
  EXPECT_EQ(value("RoundPer"), "hour");
  EXPECT_EQ(value("RoundEach"), "1");
  EXPECT_EQ(value("FirstRoundKB"), "1024");
  EXPECT_EQ(value("Count"), "received");
  EXPECT_EQ(value("Megabyte"), "1000000");
  EXPECT_EQ(value("AfterPackage"), "blocks");
  EXPECT_EQ(value("BlockMB"), "500");
  EXPECT_EQ(value("BlockPrice"), "150.5");
  EXPECT_EQ(value("BlockMax"), "5");
  EXPECT_EQ(value("AfterBlocks"), "nothing");
  EXPECT_EQ(value("FeeRule"), "trafficday");

  // Over the stored tariff, the default one written again is the default read.
  WriteTariff(store, Tariff{});
  EXPECT_EQ(ReadTariff(store), Tariff{});
}

struct RefusalCase {
  const char* name;
  std::map<std::string, std::string> stored;
  Tariff expected;
};

Tariff WithBand(const TariffBand& band) {
  Tariff t;
  t.bands[0] = band;
  return t;
}

TEST(TariffTest, EveryFieldIsCheckedAndAFieldNotUnderstoodIsItsDefault) {
  const std::map<std::string, std::string> night{{"Band1Start", "01:00"},
                                                 {"Band1End", "08:00"},
                                                 {"Band1In", "0"},
                                                 {"Band1Out", "0,5"},
                                                 {"Band1Package", "0"}};
  const auto night_with = [&night](const std::string& key, const std::string& value) {
    auto stored = night;
    stored[key] = value;
    return stored;
  };
  Tariff blocks;
  blocks.after_package = AfterPackage::kBlocks;
  blocks.blocks = {500, 150, 5, true};
  const std::map<std::string, std::string> block_keys{
      {"AfterPackage", "blocks"}, {"BlockMB", "500"}, {"BlockPrice", "150"}, {"BlockMax", "5"}};
  const auto blocks_with = [&block_keys](const std::string& key, const std::string& value) {
    auto stored = block_keys;
    stored[key] = value;
    return stored;
  };
  Tariff rounding;
  rounding.rounding.unit_kb = 250;
  Tariff each_day;
  each_day.fee_rule = FeeRule::kCalendarDay;
  const std::vector<RefusalCase> cases{
      {"a night band, a comma taken for the point", night, WithBand(Band(60, 480, 0, 0.5, false))},
      {"blanks around the fields", night_with("Band1Start", " 01:00 "),
       WithBand(Band(60, 480, 0, 0.5, false))},
      {"no package flag stored: the package is used",
       {{"Band1Start", "01:00"}, {"Band1End", "08:00"}, {"Band1In", "0"}, {"Band1Out", "1"}},
       WithBand(Band(60, 480, 0, 1, true))},
      {"an empty package flag", night_with("Band1Package", ""), Tariff{}},
      {"an hour past 23", night_with("Band1End", "24:00"), Tariff{}},
      {"a minute past 59", night_with("Band1Start", "01:60"), Tariff{}},
      {"one digit of hour", night_with("Band1Start", "1:00"), Tariff{}},
      {"start equal to end", night_with("Band1End", "01:00"), Tariff{}},
      {"a price below zero", night_with("Band1In", "-1"), Tariff{}},
      {"a price not a number", night_with("Band1Out", "free"), Tariff{}},
      {"a price past the limit", night_with("Band1In", "10000001"), Tariff{}},
      {"a package flag not 0 or 1", night_with("Band1Package", "yes"), Tariff{}},
      {"blocks", block_keys, blocks},
      {"blocks of no size are no blocks", blocks_with("BlockMB", "0"), Tariff{}},
      {"blocks without a count", blocks_with("BlockMax", ""), Tariff{}},
      {"no block at all allowed", blocks_with("BlockMax", "0"), Tariff{}},
      {"a fraction of a block allowed", blocks_with("BlockMax", "2.5"), Tariff{}},
      {"more blocks than the limit", blocks_with("BlockMax", "1001"), Tariff{}},
      {"a block's price not a number", blocks_with("BlockPrice", "x"), Tariff{}},
      {"an unknown word after the blocks", blocks_with("AfterBlocks", "stop"), blocks},
      {"a unit", {{"RoundKB", "250"}}, rounding},
      {"a unit not a number", {{"RoundKB", "250 KB"}}, Tariff{}},
      {"a unit past a gigabyte", {{"RoundKB", "1048577"}}, Tariff{}},
      {"an unknown scope", {{"RoundKB", "250"}, {"RoundPer", "week"}}, rounding},
      {"an unknown counting", {{"Count", "both"}}, Tariff{}},
      {"a megabyte of another size", {{"Megabyte", "1000"}}, Tariff{}},
      {"an unknown rule after the package", {{"AfterPackage", "stop"}}, Tariff{}},
      {"a fee each day", {{"FeeRule", "day"}}, each_day},
      {"an unknown fee rule", {{"FeeRule", "month"}}, Tariff{}},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySettingsBackend backend;
    for (const auto& [key, value] : c.stored) backend.Set("Vellicor", "Tariff", key, value);
    const SettingsStore store(backend);
    EXPECT_EQ(ReadTariff(store), c.expected);
  }
}

TEST(TariffTest, MinutesAsHoursAndMinutes) {
  EXPECT_EQ(MinuteText(0), "00:00");
  EXPECT_EQ(MinuteText(Minute(7, 59)), "07:59");
  EXPECT_EQ(MinuteText(Minute(23, 59)), "23:59");
  EXPECT_EQ(ParseMinute("00:00"), 0);
  EXPECT_EQ(ParseMinute("23:59"), 1439);
  EXPECT_EQ(ParseMinute("12:05"), 725);
  for (const char* bad : {"", "12", "12:5", "12.05", "-1:00", "24:00", "ab:cd", "12:05:00"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ParseMinute(bad), std::nullopt);
  }
}

// ---- bands ----

TEST(TariffTest, BandsHoldTheirStartNotTheirEndAndMayCrossMidnight) {
  Tariff tariff;
  tariff.bands[0] = Band(Minute(1, 0), Minute(8, 0), 0, 0, false);       // the night, free
  tariff.bands[1] = Band(Minute(23, 0), Minute(0, 30), 0.5, 0.5, true);  // across midnight
  tariff.bands[3] = Band(Minute(7, 0), Minute(9, 0), 1, 1, true);        // 07:00-08:00 is band 0's
  const std::vector<std::pair<int, int>> cases{
      {Second(0, 0), 1},        {Second(0, 29, 59), 1},
      {Second(0, 30), kNoBand}, {Second(0, 59, 59), kNoBand},
      {Second(1, 0), 0},        {Second(7, 59, 59), 0},
      {Second(8, 0), 3},        {Second(8, 59, 59), 3},
      {Second(9, 0), kNoBand},  {Second(22, 59, 59), kNoBand},
      {Second(23, 0), 1},       {Second(23, 59, 59), 1},
  };
  for (const auto& [second, band] : cases) {
    SCOPED_TRACE(second);
    EXPECT_EQ(BandAt(tariff, second), band);
  }
  const Prices window{2, 3};
  const MomentPrices night = PricesAt(tariff, window, Second(3, 0));
  EXPECT_EQ(night.band, 0);
  EXPECT_EQ(night.prices.in, 0.0);
  EXPECT_FALSE(night.uses_package);
  const MomentPrices late = PricesAt(tariff, window, Second(23, 30));
  EXPECT_EQ(late.prices.in, 0.5);
  EXPECT_TRUE(late.uses_package);
  const MomentPrices day = PricesAt(tariff, window, Second(12, 0));
  EXPECT_EQ(day.band, kNoBand);
  EXPECT_EQ(day.prices.in, 2.0);
  EXPECT_EQ(day.prices.out, 3.0);
  EXPECT_TRUE(day.uses_package);
}

// Fee 300, 1000 MB included, the window's prices 2 roubles a MB both ways, the night 01:00-08:00
// free and outside the package. Jan 10: 600 MB received and 100 MB sent by day (1400 roubles
// at the prices, all within the package), 2000 MB received at night (0 roubles, no package).
// Jan 11: 400 MB received by day (800 roubles): 300 MB fill the package, 100 MB are past it:
// 800 x 100 / 400 = 200 roubles. Period: 300 + 200 = 500 roubles; the package holds 1100 MB
// of day traffic, the 2000 MB of the night never reach it.
TEST(TariffTest, AFreeNightOutsideThePackage) {
  Tariff tariff;
  tariff.bands[0] = Band(Minute(1, 0), Minute(8, 0), 0, 0, false);
  const Plan plan{1, 300, 1000, 0};
  const Prices window{2, 2};
  const auto row = [&](LocalDate date, int second, OctetPair octets) {
    const MomentPrices at = PricesAt(tariff, window, second);
    return TariffRow{date, at.band, octets, TariffCost(tariff, octets, at.prices), at.uses_package};
  };
  const std::vector<TariffRow> rows{
      row({2027, 1, 10}, Second(14, 0), {600 * kMb, 100 * kMb}),
      row({2027, 1, 10}, Second(3, 0), {2000 * kMb, 0}),
      row({2027, 1, 11}, Second(15, 0), {400 * kMb, 0}),
  };
  EXPECT_EQ(rows[0].cost, 1400.0);
  EXPECT_EQ(rows[1].cost, 0.0);
  EXPECT_EQ(rows[1].band, 0);
  const TariffCharge charge =
      ChargePeriod(plan, tariff, rows, PeriodContaining({2027, 1, 11}, 1), {2027, 1, 11});
  EXPECT_EQ(charge.traffic_cost, 2200.0);
  EXPECT_EQ(charge.package_octets, 1100.0 * kMbD);
  EXPECT_EQ(charge.beyond_octets, 100.0 * kMbD);
  EXPECT_EQ(charge.outside_package, 0.0);
  EXPECT_EQ(charge.fee, 300.0);
  EXPECT_EQ(charge.cost, 500.0);
  EXPECT_FALSE(charge.speed_cut);
}

// A cheaper band 23:00-07:00 (0.5 a MB, inside the package), the window at 2: 10 MB at 23:30
// cost 5, 10 MB at 06:30 cost 5, 10 MB at 07:00 cost 20. No package: 30 roubles in all.
TEST(TariffTest, ACheaperBandAcrossMidnight) {
  Tariff tariff;
  tariff.bands[0] = Band(Minute(23, 0), Minute(7, 0), 0.5, 0.5, true);
  const Prices window{2, 2};
  double total = 0.0;
  const std::vector<std::pair<int, double>> moments{
      {Second(23, 30), 5.0}, {Second(6, 30), 5.0}, {Second(7, 0), 20.0}};
  for (const auto& [second, cost] : moments) {
    SCOPED_TRACE(second);
    const double priced =
        TariffCost(tariff, {10 * kMb, 0}, PricesAt(tariff, window, second).prices);
    EXPECT_EQ(priced, cost);
    total += priced;
  }
  const std::vector<TariffRow> rows{{{2027, 1, 5}, 0, {20 * kMb, 0}, 10.0, true},
                                    {{2027, 1, 5}, kNoBand, {10 * kMb, 0}, 20.0, true}};
  EXPECT_EQ(
      ChargePeriod(Plan{}, tariff, rows, PeriodContaining({2027, 1, 5}, 1), {2027, 1, 5}).cost,
      total);
}

// ---- rounding ----

Tariff Rounded(double unit_kb, bool each, double first_kb = 0.0) {
  Tariff t;
  t.rounding = {unit_kb, RoundingScope::kSession, each, first_kb};
  return t;
}

// Four sessions of one day, a unit of 100 KB = 102400 octets:
//   1 octet received                    -> 1 unit:  102400 received
//   51200 + 51200                       -> 1 unit exactly, unchanged
//   102401 received                     -> 2 units: 204800
//   150000 received + 100000 sent       -> 250000: 3 units = 307200, 57200 more, shared
//                                          57200 x 150000 / 250000 = 34320 received, 22880 sent
// The day: 454802 octets counted, 716800 billed (7 units, 700 KB). Each direction on its own,
// the second session is 2 units (51200 each way) and the fourth 2 + 1.
TEST(TariffTest, SessionsRoundedTo100KbSeveralADay) {
  const std::vector<OctetPair> sessions{{1, 0}, {51200, 51200}, {102401, 0}, {150000, 100000}};
  const std::vector<OctetPair> together = RoundedUnits(Rounded(100, false), sessions);
  EXPECT_EQ(together,
            (std::vector<OctetPair>{{102400, 0}, {51200, 51200}, {204800, 0}, {184320, 122880}}));
  std::uint64_t billed = 0;
  for (const OctetPair& s : together) billed += s.Total();
  EXPECT_EQ(billed, 716800u);
  EXPECT_EQ(RoundedUnits(Rounded(100, true), sessions),
            (std::vector<OctetPair>{{102400, 0}, {102400, 102400}, {204800, 0}, {204800, 102400}}));
  // No unit: as counted. No octets: no unit.
  EXPECT_EQ(RoundedUnits(Tariff{}, sessions), sessions);
  EXPECT_EQ(RoundedUnits(Rounded(100, false), {{0, 0}}), (std::vector<OctetPair>{{0, 0}}));
}

// The period's first hour rounded to 1024 KB, every other hour to 250 KB (256000 octets):
//   300 KB (307200) first  -> 1048576
//   300 KB                 -> 2 units: 512000
//   nothing                -> nothing
//   250 KB exactly         -> 256000
//   1 octet                -> 256000
// An hour that does not begin the period takes the plain unit: 300 KB -> 512000.
TEST(TariffTest, HoursRoundedWithALargerFirstUnit) {
  Tariff tariff = Rounded(250, false, 1024);
  tariff.rounding.scope = RoundingScope::kHour;
  const std::vector<OctetPair> hours{{307200, 0}, {300000, 7200}, {0, 0}, {256000, 0}, {0, 1}};
  const std::vector<OctetPair> rounded = RoundedUnits(tariff, hours);
  ASSERT_EQ(rounded.size(), 5u);
  EXPECT_EQ(rounded[0], (OctetPair{1048576, 0}));
  EXPECT_EQ(rounded[1].Total(), 512000u);
  // 204800 more: 204800 x 300000 / 307200 = 200000 received, 4800 sent
  EXPECT_EQ(rounded[1], (OctetPair{500000, 12000}));
  EXPECT_EQ(rounded[2], (OctetPair{0, 0}));
  EXPECT_EQ(rounded[3], (OctetPair{256000, 0}));
  EXPECT_EQ(rounded[4], (OctetPair{0, 256000}));
  EXPECT_EQ(RoundedUnits(tariff, {{307200, 0}}, false), (std::vector<OctetPair>{{512000, 0}}));
}

// ---- counting and megabytes ----

// In 1 rouble a MB, out 3: 10 MB received and 30 MB sent cost 10 + 90 = 100 together, 10 for
// received only, and 90 for the larger (sent); 5 MB each way, the larger is received: 5.
TEST(TariffTest, TheLargerDirectionOrReceivedOnly) {
  const Prices prices{1, 3};
  struct Case {
    Counting counting;
    OctetPair octets;
    OctetPair counted;
    double cost;
  };
  const std::vector<Case> cases{
      {Counting::kTogether, {10 * kMb, 30 * kMb}, {10 * kMb, 30 * kMb}, 100.0},
      {Counting::kReceived, {10 * kMb, 30 * kMb}, {10 * kMb, 0}, 10.0},
      {Counting::kLarger, {10 * kMb, 30 * kMb}, {0, 30 * kMb}, 90.0},
      {Counting::kLarger, {30 * kMb, 10 * kMb}, {30 * kMb, 0}, 30.0},
      {Counting::kLarger, {5 * kMb, 5 * kMb}, {5 * kMb, 0}, 5.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.counting));
    Tariff tariff;
    tariff.counting = c.counting;
    EXPECT_EQ(Counted(c.counting, c.octets), c.counted);
    EXPECT_EQ(TariffCost(tariff, c.octets, prices), c.cost);
  }
}

// A megabyte of 10^6 octets: 10^6 octets at 2 roubles cost 2, 1048576 octets 2.097152. A
// package of 1000 MB is 10^9 octets: a day of 1.5 x 10^9 octets at 1 rouble (1500 roubles)
// is charged 1500 x 0.5 / 1.5 = 500. A unit of 100 KB is 100000 octets.
TEST(TariffTest, DecimalMegabytes) {
  Tariff tariff;
  tariff.decimal_megabyte = true;
  EXPECT_DOUBLE_EQ(TariffCost(tariff, {1'000'000, 0}, {2, 2}), 2.0);
  EXPECT_DOUBLE_EQ(TariffCost(tariff, {0, kMb}, {2, 2}), 2.097152);
  const OctetPair day{1'500'000'000, 0};
  const double cost = TariffCost(tariff, day, {1, 1});
  EXPECT_DOUBLE_EQ(cost, 1500.0);
  const TariffCharge charge =
      ChargePeriod(Plan{1, 0, 1000, 0}, tariff, {{{2027, 1, 3}, kNoBand, day, cost, true}},
                   PeriodContaining({2027, 1, 3}, 1), {2027, 1, 3});
  EXPECT_DOUBLE_EQ(charge.cost, 500.0);
  EXPECT_EQ(charge.beyond_octets, 500'000'000.0);
  tariff.rounding.unit_kb = 100;
  EXPECT_EQ(RoundedUnits(tariff, {{100'001, 0}}), (std::vector<OctetPair>{{200'000, 0}}));
}

// ---- after the package ----

// 1000 MB included, then blocks of 500 MB for 150 roubles, two at most, then each MB at 2.
// Jan 1: 1000 MB (2000 roubles): the package. Jan 2: 1300 MB (2600 roubles), all past it:
// 3 blocks needed, 2 bought (300 roubles), 1300 - 1000 = 300 MB past them:
// 2600 x 300 / 1300 = 600 roubles. Period: 300 + 600 = 900 (2600 each MB at its price).
TEST(TariffTest, BlocksBoughtTwiceThenEachMegabyte) {
  Tariff tariff;
  tariff.after_package = AfterPackage::kBlocks;
  tariff.blocks = {500, 150, 2, true};
  const Plan plan{1, 0, 1000, 0};
  const std::vector<TariffRow> rows{{{2027, 1, 1}, kNoBand, {1000 * kMb, 0}, 2000, true},
                                    {{2027, 1, 2}, kNoBand, {1300 * kMb, 0}, 2600, true}};
  const Period january = PeriodContaining({2027, 1, 2}, 1);
  const TariffCharge charge = ChargePeriod(plan, tariff, rows, january, {2027, 1, 2});
  EXPECT_EQ(charge.beyond_octets, 1300.0 * kMbD);
  EXPECT_EQ(charge.beyond.blocks, 2);
  EXPECT_EQ(charge.beyond.blocks_sum, 300.0);
  EXPECT_DOUBLE_EQ(charge.beyond.per_megabyte, 600.0);
  EXPECT_DOUBLE_EQ(charge.cost, 900.0);
  // Then nothing: the two blocks alone.
  tariff.blocks.then_per_megabyte = false;
  EXPECT_EQ(ChargePeriod(plan, tariff, rows, january, {2027, 1, 2}).cost, 300.0);
  // Each megabyte, as ever: 2600.
  EXPECT_EQ(ChargePeriod(plan, Tariff{}, rows, january, {2027, 1, 2}).cost, 2600.0);
  // One octet past the package buys a block; exactly 1000 MB past it buys two and no more.
  tariff.blocks.then_per_megabyte = true;
  EXPECT_EQ(ChargeBeyond(tariff, 1.0, 2.0 / kMbD), (BeyondCharge{1, 150.0, 0.0}));
  EXPECT_EQ(ChargeBeyond(tariff, 1000.0 * kMbD, 2000.0), (BeyondCharge{2, 300.0, 0.0}));
  EXPECT_EQ(ChargeBeyond(tariff, 0.0, 0.0), (BeyondCharge{}));
}

// 1000 MB included, then the speed is cut and nothing more is charged. 999 MB: not yet;
// 1000 MB: cut. A period of 1200 MB at 2 roubles with a fee of 300 costs 300.
TEST(TariffTest, ThrottledAtTheFullPackage) {
  Tariff tariff;
  tariff.after_package = AfterPackage::kThrottled;
  EXPECT_FALSE(SpeedCut(tariff, 999.0 * kMbD, 1000.0 * kMbD));
  EXPECT_TRUE(SpeedCut(tariff, 1000.0 * kMbD, 1000.0 * kMbD));
  EXPECT_FALSE(SpeedCut(tariff, 5.0, 0.0));          // no package: nothing to run out
  EXPECT_FALSE(SpeedCut(Tariff{}, 2000.0, 1000.0));  // each megabyte billed: no cut
  EXPECT_EQ(SpeedCutText(), "Пакет израсходован: скорость снижена");
  const std::vector<TariffRow> rows{{{2027, 1, 7}, kNoBand, {1200 * kMb, 0}, 2400, true}};
  const TariffCharge charge = ChargePeriod(Plan{1, 300, 1000, 0}, tariff, rows,
                                           PeriodContaining({2027, 1, 7}, 1), {2027, 1, 7});
  EXPECT_EQ(charge.cost, 300.0);
  EXPECT_EQ(charge.beyond, BeyondCharge{});
  EXPECT_TRUE(charge.speed_cut);
  // A night band outside the package at 0.5 a MB still costs its price once the speed is
  // cut: 100 MB at night, 50 roubles; 350 in all.
  std::vector<TariffRow> with_night = rows;
  with_night.push_back({{2027, 1, 7}, 0, {100 * kMb, 0}, 50, false});
  const TariffCharge night = ChargePeriod(Plan{1, 300, 1000, 0}, tariff, with_night,
                                          PeriodContaining({2027, 1, 7}, 1), {2027, 1, 7});
  EXPECT_EQ(night.outside_package, 50.0);
  EXPECT_EQ(night.cost, 350.0);
}

// ---- the fee ----

// 10 roubles a day, the period Jan 1-31, today Jan 10. Traffic on Jan 2, on Jan 5 (two bands),
// Dec 31 (the period before) and Jan 20 (not yet: a clock set back). Each day with traffic:
// Jan 2 and Jan 5, 20 roubles; each calendar day: Jan 1-10, 100; once: 10. Once the period is
// past (Feb 3), each calendar day is all 31: 310, and the days with traffic are Jan 2, 5, 20.
TEST(TariffTest, ADailyFee) {
  const Period january = PeriodContaining({2027, 1, 10}, 1);
  const std::set<LocalDate> days{{2026, 12, 31}, {2027, 1, 2}, {2027, 1, 5}, {2027, 1, 20}};
  const LocalDate today{2027, 1, 10};
  EXPECT_EQ(PeriodFee(10, FeeRule::kTrafficDay, january, today, days), 20.0);
  EXPECT_EQ(PeriodFee(10, FeeRule::kCalendarDay, january, today, days), 100.0);
  EXPECT_EQ(PeriodFee(10, FeeRule::kPeriod, january, today, days), 10.0);
  EXPECT_EQ(PeriodFee(10, FeeRule::kCalendarDay, january, {2027, 2, 3}, days), 310.0);
  EXPECT_EQ(PeriodFee(10, FeeRule::kTrafficDay, january, {2027, 2, 3}, days), 30.0);

  // Through the period's rows: a row of no octets is no day with traffic.
  Tariff tariff;
  tariff.fee_rule = FeeRule::kTrafficDay;
  const std::vector<TariffRow> rows{{{2027, 1, 2}, kNoBand, {kMb, 0}, 0, true},
                                    {{2027, 1, 3}, kNoBand, {0, 0}, 0, true},
                                    {{2027, 1, 5}, 0, {kMb, 0}, 0, false},
                                    {{2027, 1, 5}, kNoBand, {0, kMb}, 0, true}};
  EXPECT_EQ(ChargePeriod(Plan{1, 10, 0, 0}, tariff, rows, january, today).cost, 20.0);
}

// ---- traffic recovered over a gap ----

// The night 01:00-08:00. The program closed Jan 10 at 00:00, the traffic found at 02:00: an
// hour outside the band, an hour in it. 1000 octets received: 500 and 500. 7 sent: 3 and 3,
// the octet left where the traffic was found (02:00, the band): 3 and 4.
// From Jan 10 23:00 to Jan 11 02:00: three hours, Jan 10 outside, Jan 11 outside (00-01) and
// Jan 11 in the band: 900 received is 300 each; 10 sent is 3, 3 and 4.
TEST(TariffTest, RecoveredTrafficSplitAcrossABandsEdge) {
  Tariff tariff;
  tariff.bands[0] = Band(Minute(1, 0), Minute(8, 0), 0, 0, false);
  EXPECT_EQ(
      SplitGap(tariff, {{2027, 1, 10}, 0}, {{2027, 1, 10}, Second(2, 0)}, {1000, 7}),
      (std::vector<GapShare>{{{2027, 1, 10}, kNoBand, {500, 3}}, {{2027, 1, 10}, 0, {500, 4}}}));
  EXPECT_EQ(
      SplitGap(tariff, {{2027, 1, 10}, Second(23, 0)}, {{2027, 1, 11}, Second(2, 0)}, {900, 10}),
      (std::vector<GapShare>{{{2027, 1, 10}, kNoBand, {300, 3}},
                             {{2027, 1, 11}, kNoBand, {300, 3}},
                             {{2027, 1, 11}, 0, {300, 4}}}));
  // 00:30 to 08:00, found at 08:00 (no band): 1800 s outside, 25200 s in the band, of 27000.
  // 10 received: 10 x 1800 / 27000 = 0.67 -> 0, 10 x 25200 / 27000 = 9.33 -> 9, the octet left
  // outside the band where it was found: 1 and 9. 16 sent: 1.07 -> 1, 14.93 -> 14: 2 and 14.
  EXPECT_EQ(
      SplitGap(tariff, {{2027, 1, 10}, Second(0, 30)}, {{2027, 1, 10}, Second(8, 0)}, {10, 16}),
      (std::vector<GapShare>{{{2027, 1, 10}, kNoBand, {1, 2}}, {{2027, 1, 10}, 0, {9, 14}}}));
  // 22:00 to midnight, found at 00:00 the next day: 7 over 7200 s, all on Jan 10 (no band),
  // and no share for Jan 11 with nothing left over.
  EXPECT_EQ(SplitGap(tariff, {{2027, 1, 10}, Second(22, 0)}, {{2027, 1, 11}, 0}, {7, 0}),
            (std::vector<GapShare>{{{2027, 1, 10}, kNoBand, {7, 0}}}));
  // A clock set back: all on now's date and band (12:00, no band).
  EXPECT_EQ(
      SplitGap(tariff, {{2027, 1, 10}, Second(13, 0)}, {{2027, 1, 10}, Second(12, 0)}, {5, 5}),
      (std::vector<GapShare>{{{2027, 1, 10}, kNoBand, {5, 5}}}));
}

// ---- generated ----

// The band of a minute as the rule reads: the first band whose hours hold it.
int ModelBand(const Tariff& tariff, int minute) {
  for (int i = 0; i < kMaxTariffBands; ++i) {
    const auto& b = tariff.bands[static_cast<std::size_t>(i)];
    if (!b) continue;
    const bool in = b->start_minute < b->end_minute
                        ? b->start_minute <= minute && minute < b->end_minute
                        : minute >= b->start_minute || minute < b->end_minute;
    if (in) return i;
  }
  return kNoBand;
}

Tariff RandomBands(std::mt19937_64& random) {
  Tariff tariff;
  std::uniform_int_distribution<int> minute(0, kMinutesPerDay - 1);
  std::uniform_int_distribution<int> count(0, kMaxTariffBands);
  const int bands = count(random);
  for (int i = 0; i < bands; ++i) {
    const int start = minute(random);
    int end = minute(random);
    if (end == start) end = (start + 1) % kMinutesPerDay;
    tariff.bands[static_cast<std::size_t>(i)] = Band(start, end, i, i + 0.5, i % 2 == 0);
  }
  return tariff;
}

// Random bands and a random gap of whole minutes up to three days, walked a minute at a time:
// each minute's 60 seconds go to its date and band; the shares are octets x time / gap rounded
// down, the rest on the date and band of the minute the gap ends at (a third of the gaps end
// on a band's edge or at midnight). SplitGap gives the same; and every moment's prices are its
// model band's.
TEST(TariffTest, GapsSplitAsAMinuteByMinuteWalkShowsAndMomentsPricedByTheirBand) {
  std::mt19937_64 random(20270104);
  std::uniform_int_distribution<int> start_minute(0, kMinutesPerDay - 1);
  std::uniform_int_distribution<int> length(1, 3 * kMinutesPerDay);
  std::uniform_int_distribution<std::uint64_t> octets(0, std::uint64_t{1} << 40);
  std::uniform_int_distribution<int> second(0, kSecondsPerDay - 1);
  for (int round = 0; round < 300; ++round) {
    const Tariff tariff = RandomBands(random);
    const LocalDate first_day{2027, 2, 27};
    const int from_minute = start_minute(random);
    int minutes = length(random);
    const OctetPair traffic{octets(random), octets(random)};
    if (round % 3 == 0) {
      // End the gap on an edge: a band's start or end, or midnight, on a later day.
      std::vector<int> edges{0};
      for (const auto& b : tariff.bands) {
        if (b) edges.insert(edges.end(), {b->start_minute, b->end_minute});
      }
      const int edge = edges[static_cast<std::size_t>(round) % edges.size()];
      minutes = kMinutesPerDay * (1 + round % 2) + edge - from_minute;
    }
    std::map<std::pair<LocalDate, int>, std::uint64_t> time;
    for (int m = from_minute; m < from_minute + minutes; ++m) {
      time[{AddDays(first_day, m / kMinutesPerDay), ModelBand(tariff, m % kMinutesPerDay)}] += 60;
    }
    const int to_minute = from_minute + minutes;
    const std::pair<LocalDate, int> found{AddDays(first_day, to_minute / kMinutesPerDay),
                                          ModelBand(tariff, to_minute % kMinutesPerDay)};
    const std::uint64_t gap = static_cast<std::uint64_t>(minutes) * 60;
    std::map<std::pair<LocalDate, int>, OctetPair> shares;  // date order, kNoBand first
    OctetPair left = traffic;
    for (const auto& [key, seconds] : time) {
      const OctetPair share{traffic.received * seconds / gap, traffic.sent * seconds / gap};
      shares[key] = share;
      left.received -= share.received;
      left.sent -= share.sent;
    }
    if (left != OctetPair{}) {
      shares[found].received += left.received;
      shares[found].sent += left.sent;
    }
    std::vector<GapShare> expected;
    for (const auto& [key, share] : shares) expected.push_back({key.first, key.second, share});
    const LocalMoment from{first_day, from_minute * 60};
    const LocalMoment to{AddDays(first_day, to_minute / kMinutesPerDay),
                         (to_minute % kMinutesPerDay) * 60};
    SCOPED_TRACE(round);
    ASSERT_EQ(SplitGap(tariff, from, to, traffic), expected);

    const int at = second(random);
    const int band = ModelBand(tariff, at / 60);
    const MomentPrices prices = PricesAt(tariff, {7, 8}, at);
    EXPECT_EQ(prices.band, band);
    EXPECT_EQ(prices.prices.in, band == kNoBand ? 7.0 : band);
    EXPECT_EQ(prices.uses_package, band == kNoBand || band % 2 == 0);
  }
}

// The default tariff over generated periods gives the plain plan's figures to the last bit:
// the increments' costs are the ledger's, and the period's cost the plan's.
TEST(TariffTest, TheDefaultTariffPricesAsThePlainPlan) {
  std::mt19937_64 random(38);
  std::uniform_int_distribution<std::uint64_t> octets(0, std::uint64_t{5} << 30);
  std::uniform_real_distribution<double> price(0.0, 5.0);
  std::uniform_int_distribution<int> day(0, 40);
  std::uniform_int_distribution<int> pick(0, 3);
  const Tariff tariff;
  const std::vector<double> odd_prices{-1.0, std::nan(""), std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::max()};
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const OctetPair pair{octets(random), octets(random)};
    double in = price(random);
    const double out = price(random);
    if (pick(random) == 0) in = odd_prices[static_cast<std::size_t>(pick(random))];
    EXPECT_EQ(TariffCost(tariff, pair, {in, out}),
              IncrementCost(pair.received, pair.sent, in, out));

    const Plan plan{1 + pick(random) * 7, price(random) * 100, price(random) * 2000, 0};
    const LocalDate today{2027, 3, 15};
    LedgerContent ledger;
    auto& rows = ledger.days["ppp0"];
    for (int i = 0; i < 25; ++i) {
      const OctetPair traffic{octets(random), octets(random)};
      rows[AddDays({2027, 2, 10}, day(random))] = {
          traffic.received, traffic.sent,
          IncrementCost(traffic.received, traffic.sent, price(random), price(random)), 0};
    }
    std::vector<TariffRow> tariff_rows;
    for (const auto& [date, traffic] : rows) {
      tariff_rows.push_back({date, kNoBand, {traffic.received, traffic.sent}, traffic.cost, true});
    }
    const PeriodFigures figures = CurrentPeriodFigures(ledger, "ppp0", plan, today, in, out);
    const TariffCharge charge = ChargePeriod(plan, tariff, tariff_rows, figures.period, today);
    EXPECT_EQ(charge.cost, figures.cost);
    EXPECT_EQ(charge.traffic_cost, figures.traffic_cost);
    EXPECT_EQ(RoundedUnits(tariff, {pair}), std::vector<OctetPair>{pair});
    EXPECT_EQ(Counted(tariff.counting, pair), pair);
  }
}

// Without bands a gap's traffic falls over its days as the ledger has always spread what it
// recovers: the ledger loaded with counters seen at a random moment, read again a random time
// later with more on them, holds per day what SplitGap gives.
TEST(TariffTest, TheDefaultTariffSplitsAGapAsTheLedgerSpreadsIt) {
  std::mt19937_64 random(1048576);
  std::uniform_int_distribution<int> second(0, kSecondsPerDay - 1);
  std::uniform_int_distribution<int> length(60, 3 * kSecondsPerDay);
  std::uniform_int_distribution<std::uint64_t> octets(0, 64 * kMb);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const LocalMoment seen{{2027, 2, 27}, second(random)};
    // A quarter of the gaps end at midnight: the ledger's today then had no time of the gap.
    const int gap = round % 4 == 0 ? kSecondsPerDay - seen.seconds + (round % 3) * kSecondsPerDay
                                   : length(random);
    const LocalMoment now{AddDays(seen.date, (seen.seconds + gap) / kSecondsPerDay),
                          (seen.seconds + gap) % kSecondsPerDay};
    const OctetPair traffic{octets(random), octets(random)};
    LedgerContent loaded;
    loaded.last["eth0"] = {"boot-A", kMb, kMb, seen, 0};
    FakeBootIdentity boot("boot-A");
    Ledger ledger(loaded, boot);
    ledger.Count("eth0", kMb + traffic.received, kMb + traffic.sent, 0, 0, now, 1000);
    std::map<LocalDate, OctetPair> spread;
    for (const auto& [date, row] : ledger.content().days.at("eth0")) {
      spread[date] = {row.received, row.sent};
    }
    std::map<LocalDate, OctetPair> split;
    for (const GapShare& share : SplitGap(Tariff{}, seen, now, traffic)) {
      EXPECT_EQ(share.band, kNoBand);
      if (share.octets != OctetPair{}) split[share.date] = share.octets;  // the ledger keeps none
    }
    if (round % 4 == 0) {
      EXPECT_EQ(now.seconds, 0);
    }
    EXPECT_EQ(split, spread);
  }
}

}  // namespace
}  // namespace ombrisk
