// Counting into the ledger: increments priced at the moment they are counted, counters that
// restart, days that follow the caller's dates, and what a new run picks up from the counters
// the file kept. Prices are roubles per 1048576 octets, so whole megabytes at simple prices give
// costs that are exact in binary and are compared exactly.
#include "ledger/ledger.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "tests/support/fake_ledger_file.h"

namespace ombrisk {
namespace {

using namespace std::string_literals;
using testing::FakeBootIdentity;

constexpr std::uint64_t kMb = 1048576;
constexpr LocalDate kDec13{2026, 12, 13};
constexpr LocalDate kDec14{2026, 12, 14};
constexpr LocalDate kDec15{2026, 12, 15};
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kMax = std::numeric_limits<double>::max();

struct Reading {
  std::uint64_t received;
  std::uint64_t sent;
  double price_in;
  double price_out;
  LocalDate date;
};

using Days = std::map<LocalDate, DayTraffic>;

struct CountCase {
  const char* name;
  std::vector<Reading> readings;  // of eth0, in order
  Days expected;
};

TEST(LedgerTest, IncrementsArePricedWhenTheyAreCounted) {
  const std::vector<CountCase> cases{
      {"the first reading is a baseline", {{5 * kMb, 7 * kMb, 2, 4, kDec14}}, {}},
      {"an increase after the baseline",
       {{1000, 500, 2, 4, kDec14}, {1000 + kMb, 500 + kMb / 2, 2, 4, kDec14}},
       {{kDec14, {kMb, kMb / 2, 2.0 + 2.0}}}},
      {"readings without traffic make no row",
       {{1000, 500, 2, 4, kDec14}, {1000, 500, 2, 4, kDec14}, {1000, 500, 3, 3, kDec15}},
       {}},
      {"a price changed today counts from now on",
       {{0, 0, 1, 1, kDec14},
        {kMb, 0, 1, 1, kDec14},         // 1 MB at 1
        {kMb, 0, 3, 1, kDec14},         // the price changes, nothing moved
        {2 * kMb, kMb, 3, 5, kDec14}},  // 1 MB in at 3, 1 MB out at 5
       {{kDec14, {2 * kMb, kMb, 1.0 + 3.0 + 5.0}}}},
      {"each date has its own row",
       {{0, 0, 1, 1, kDec14}, {kMb, 0, 1, 1, kDec14}, {3 * kMb, 0, 1, 1, kDec15}},
       {{kDec14, {kMb, 0, 1.0}}, {kDec15, {2 * kMb, 0, 2.0}}}},
      // The clock's date goes back (a time zone to the west): the traffic belongs to the date
      // the user sees, and the earlier day's row grows.
      {"a date that goes back adds to that day",
       {{0, 0, 1, 1, kDec14}, {kMb, 0, 1, 1, kDec15}, {2 * kMb, 0, 1, 1, kDec14}},
       {{kDec14, {kMb, 0, 1.0}}, {kDec15, {kMb, 0, 1.0}}}},
      {"full counters past 2^32",
       {{4294967295u, 0, kMb, 0, kDec14}, {4294967296u + 99, 0, kMb, 0, kDec14}},
       {{kDec14, {100, 0, 100.0}}}},  // a rouble an octet
      {"a counter that falls counts from zero",
       {{5 * kMb, 0, 1, 1, kDec14},
        {6 * kMb, 0, 1, 1, kDec14},  // +1 MB
        {kMb / 2, 0, 1, 1, kDec14},  // restarted: the half megabyte since
        {kMb, 0, 1, 1, kDec14}},     // +0.5 MB
       {{kDec14, {2 * kMb, 0, 2.0}}}},
      // One direction falling is the interface starting again: the other one's reading is
      // also all it carried since, not the difference to the old count.
      {"one direction falls: both count from zero",
       {{100, 200, kMb, kMb, kDec14}, {50, 300, kMb, kMb, kDec14}},
       {{kDec14, {50, 300, 350.0}}}},
      {"zero prices count octets at no cost",
       {{0, 0, 0, 0, kDec14}, {kMb, kMb, 0, 0, kDec14}},
       {{kDec14, {kMb, kMb, 0.0}}}},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBootIdentity boot("boot-A");
    Ledger ledger({}, boot);
    for (const Reading& r : c.readings) {
      ledger.Count("eth0", r.received, r.sent, r.price_in, r.price_out, r.date);
    }
    const auto& days = ledger.content().days;
    if (c.expected.empty()) {
      EXPECT_TRUE(days.empty());
    } else {
      ASSERT_EQ(days.count("eth0"), 1u);
      EXPECT_EQ(days.at("eth0"), c.expected);
    }
    const Reading& last = c.readings.back();
    EXPECT_EQ(ledger.content().last.at("eth0"), (LastCounters{"boot-A", last.received, last.sent}));
  }
}

TEST(LedgerTest, PricesThatAreNoNumberChargeNothingButTheOctetsCount) {
  struct Case {
    const char* name;
    double price_in;
    double price_out;
    double cost;  // of 1 MB each way
  };
  const std::vector<Case> cases{
      {"NaN in", kNaN, 2, 2.0},
      {"infinite out", 3, kInf, 3.0},
      {"minus infinity", -kInf, 1, 1.0},
      {"negative", -1, 2, 2.0},
      {"both unusable", kNaN, -5, 0.0},
      // each direction's cost is finite, their sum is not
      {"the sum overflows", kMax, kMax, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBootIdentity boot("boot-A");
    Ledger ledger({}, boot);
    ledger.Count("eth0", 0, 0, 1, 1, kDec14);
    ledger.Count("eth0", kMb, kMb, c.price_in, c.price_out, kDec14);
    ledger.Count("eth0", 2 * kMb, 2 * kMb, 1, 1, kDec14);  // sound prices again: 2 roubles
    const DayTraffic& row = ledger.content().days.at("eth0").at(kDec14);
    EXPECT_EQ(row.received, 2 * kMb);
    EXPECT_EQ(row.sent, 2 * kMb);
    EXPECT_EQ(row.cost, c.cost + 2.0);
  }
}

TEST(LedgerTest, AnIncrementsCost) {
  EXPECT_EQ(IncrementCost(kMb, 2 * kMb, 1.5, 0.25), 1.5 + 0.5);
  EXPECT_EQ(IncrementCost(3, 0, kMb, 7), 3.0);  // a rouble an octet
  // a megabyte at the largest price is still that price; two are beyond the double range
  EXPECT_EQ(IncrementCost(kMb, 0, kMax, 0), kMax);
  EXPECT_EQ(IncrementCost(2 * kMb, kMb, kMax, 3), 3.0);
  EXPECT_EQ(IncrementCost(0, 0, kNaN, kInf), 0.0);
}

TEST(LedgerTest, InterfacesAreCountedApart) {
  FakeBootIdentity boot("boot-A");
  Ledger ledger({}, boot);
  const std::string odd_name = "Wi-Fi, \"2\"\n\0x"s;
  ledger.Count("eth0", 10 * kMb, 0, 1, 1, kDec14);
  ledger.Count(odd_name, 0, 3 * kMb, 1, 1, kDec14);
  ledger.Count("eth0", 11 * kMb, 0, 1, 1, kDec14);
  ledger.Count(odd_name, 0, 5 * kMb, 1, 1, kDec14);
  EXPECT_EQ(ledger.content().days.at("eth0").at(kDec14), (DayTraffic{kMb, 0, 1.0}));
  EXPECT_EQ(ledger.content().days.at(odd_name).at(kDec14), (DayTraffic{0, 2 * kMb, 2.0}));
}

TEST(LedgerTest, RevisionMovesOnlyWhenSomethingChanges) {
  FakeBootIdentity boot("boot-A");
  Ledger ledger({}, boot);
  const std::uint64_t start = ledger.revision();
  ledger.Count("eth0", 100, 100, 1, 1, kDec14);  // new last counters
  const std::uint64_t after_baseline = ledger.revision();
  EXPECT_NE(after_baseline, start);
  ledger.Count("eth0", 100, 100, 2, 2, kDec15);
  EXPECT_EQ(ledger.revision(), after_baseline);
  ledger.Count("eth0", 101, 100, 2, 2, kDec15);
  EXPECT_NE(ledger.revision(), after_baseline);
}

// The form skips working out prices and the date when the ledger says a count would change
// nothing: that answer must never hide a change.
TEST(LedgerTest, WouldCountIsFalseOnlyWhenCountChangesNothing) {
  FakeBootIdentity boot("boot-A");
  LedgerContent loaded;
  loaded.last["eth0"] = {"boot-A", 100, 100};  // kept by an earlier run of this boot
  loaded.last["wlan0"] = {"boot-B", 7, 7};
  Ledger ledger(loaded, boot);
  struct Step {
    const char* name;
    std::string interface;
    std::uint64_t received;
    std::uint64_t sent;
    bool would_count;
  };
  const std::vector<Step> steps{
      {"first reading in this run, same as kept", "eth0", 100, 100, true},
      {"the same again", "eth0", 100, 100, false},
      {"received moved", "eth0", 101, 100, true},
      {"sent moved", "eth0", 101, 102, true},
      {"unchanged", "eth0", 101, 102, false},
      {"a counter restarted", "eth0", 0, 0, true},
      {"unchanged after the restart", "eth0", 0, 0, false},
      {"another interface, kept under another boot", "wlan0", 7, 7, true},
      {"that interface unchanged", "wlan0", 7, 7, false},
      {"an interface never seen", "ifb0", 0, 0, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(ledger.WouldCount(step.interface, step.received, step.sent), step.would_count);
    const LedgerContent before = ledger.content();
    const std::uint64_t revision = ledger.revision();
    ledger.Count(step.interface, step.received, step.sent, 2, 4, kDec14);
    if (!step.would_count) {
      EXPECT_EQ(ledger.revision(), revision);
      EXPECT_EQ(ledger.content(), before);
    }
  }
}

// What the file held when the program started, and what the first reading makes of it.
struct RecoveryCase {
  const char* name;
  LedgerContent loaded;
  Reading first;  // the run's first reading of eth0, at 2 and 4 roubles
  Days expected;  // eth0's rows after it
};

LedgerContent Loaded(const std::string& boot, std::uint64_t received, std::uint64_t sent) {
  LedgerContent content;
  content.days["eth0"][kDec13] = {kMb, kMb, 3.0};
  content.last["eth0"] = {boot, received, sent};
  return content;
}

TEST(LedgerTest, TheFirstReadingPicksUpFromTheCountersOfTheSameBoot) {
  const Days before{{kDec13, {kMb, kMb, 3.0}}};
  const std::vector<RecoveryCase> cases{
      {"same boot, both grew: recorded on today",
       Loaded("boot-A", 10 * kMb, 20 * kMb),
       {11 * kMb, 22 * kMb, 2, 4, kDec14},
       {{kDec13, {kMb, kMb, 3.0}}, {kDec14, {kMb, 2 * kMb, 2.0 + 8.0}}}},
      {"same boot, the last day is today: added to it",
       Loaded("boot-A", 10 * kMb, 20 * kMb),
       {11 * kMb, 20 * kMb, 2, 4, kDec13},
       {{kDec13, {2 * kMb, kMb, 5.0}}}},
      {"same boot, unchanged: nothing",
       Loaded("boot-A", 10 * kMb, 20 * kMb),
       {10 * kMb, 20 * kMb, 2, 4, kDec14},
       before},
      {"same boot, one fell: nothing invented",
       Loaded("boot-A", 10 * kMb, 20 * kMb),
       {11 * kMb, 19 * kMb, 2, 4, kDec14},
       before},
      {"another boot, counters higher: nothing invented",
       Loaded("boot-B", 10 * kMb, 20 * kMb),
       {11 * kMb, 22 * kMb, 2, 4, kDec14},
       before},
      {"no counters kept: a baseline",
       [] {
         LedgerContent content = Loaded("boot-A", 0, 0);
         content.last.clear();
         return content;
       }(),
       {11 * kMb, 22 * kMb, 2, 4, kDec14},
       before},
  };
  for (const RecoveryCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBootIdentity boot("boot-A");
    Ledger ledger(c.loaded, boot);
    const Reading& r = c.first;
    ledger.Count("eth0", r.received, r.sent, r.price_in, r.price_out, r.date);
    EXPECT_EQ(ledger.content().days.at("eth0"), c.expected);
    EXPECT_EQ(ledger.content().last.at("eth0"), (LastCounters{"boot-A", r.received, r.sent}));
    // from here on an ordinary run: 1 MB more in at 2 roubles
    ledger.Count("eth0", r.received + kMb, r.sent, 2, 4, r.date);
    EXPECT_EQ(ledger.content().days.at("eth0").at(r.date).received,
              c.expected.contains(r.date) ? c.expected.at(r.date).received + kMb : kMb);
  }
}

TEST(LedgerTest, CountersOfAnotherBootAreDroppedAtLoad) {
  LedgerContent loaded;
  loaded.last["eth0"] = {"boot-A", 5, 5};
  loaded.last["wlan0"] = {"boot-B", 5, 5};
  FakeBootIdentity boot("boot-B");
  Ledger ledger(loaded, boot);
  EXPECT_EQ(ledger.content().last,
            (std::map<std::string, LastCounters>{{"wlan0", {"boot-B", 5, 5}}}));
}

}  // namespace
}  // namespace ombrisk
