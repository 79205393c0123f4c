// Counting into the ledger: increments priced at the moment they are counted, counters that
// restart and counters that fall where no restart fits, days that follow the caller's dates,
// and what a new run picks up from the counters the file kept, spread over the days of the gap.
// Prices are roubles per 1048576 octets, so whole megabytes at simple prices give costs that
// are exact in binary and are compared exactly.
#include "ledger/ledger.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ledger/ledger_text.h"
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

// A restart is judged by the bound the meter's 32-bit carrying uses.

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
      // One direction falling may be the interface starting again, or that direction's
      // counter dipping: the fall counts from zero, the rise only its difference, the smaller
      // of what the two would mean.
      {"one direction falls: it counts from zero, the other its rise",
       {{100, 200, kMb, kMb, kDec14}, {50, 300, kMb, kMb, kDec14}},
       {{kDec14, {50, 100, 150.0}}}},
      {"zero prices count octets at no cost",
       {{0, 0, 0, 0, kDec14}, {kMb, kMb, 0, 0, kDec14}},
       {{kDec14, {kMb, kMb, 0.0}}}},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBootIdentity boot("boot-A");
    Ledger ledger({}, boot);
    std::int64_t now_ms = 0;
    for (const Reading& r : c.readings) {
      now_ms += 1000;  // a tick a second
      ledger.Count("eth0", r.received, r.sent, r.price_in, r.price_out, {r.date}, now_ms);
    }
    const auto& days = ledger.content().days;
    if (c.expected.empty()) {
      EXPECT_TRUE(days.empty());
    } else {
      ASSERT_EQ(days.count("eth0"), 1u);
      EXPECT_EQ(days.at("eth0"), c.expected);
    }
    const Reading& last = c.readings.back();
    const LastCounters& kept = ledger.content().last.at("eth0");
    EXPECT_EQ(kept.boot, "boot-A");
    EXPECT_EQ(kept.received, last.received);
    EXPECT_EQ(kept.sent, last.sent);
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
    ledger.Count("eth0", 0, 0, 1, 1, {kDec14}, 1000);
    ledger.Count("eth0", kMb, kMb, c.price_in, c.price_out, {kDec14}, 2000);
    ledger.Count("eth0", 2 * kMb, 2 * kMb, 1, 1, {kDec14}, 3000);  // sound prices: 2 roubles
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
  ledger.Count("eth0", 10 * kMb, 0, 1, 1, {kDec14}, 1000);
  ledger.Count(odd_name, 0, 3 * kMb, 1, 1, {kDec14}, 1000);
  ledger.Count("eth0", 11 * kMb, 0, 1, 1, {kDec14}, 2000);
  ledger.Count(odd_name, 0, 5 * kMb, 1, 1, {kDec14}, 2000);
  EXPECT_EQ(ledger.content().days.at("eth0").at(kDec14), (DayTraffic{kMb, 0, 1.0}));
  EXPECT_EQ(ledger.content().days.at(odd_name).at(kDec14), (DayTraffic{0, 2 * kMb, 2.0}));
}

TEST(LedgerTest, RevisionMovesOnlyWhenSomethingChanges) {
  FakeBootIdentity boot("boot-A");
  Ledger ledger({}, boot);
  const std::uint64_t start = ledger.revision();
  ledger.Count("eth0", 100, 100, 1, 1, {kDec14}, 1000);  // new last counters
  const std::uint64_t after_baseline = ledger.revision();
  EXPECT_NE(after_baseline, start);
  ledger.Count("eth0", 100, 100, 2, 2, {kDec15}, 2000);
  EXPECT_EQ(ledger.revision(), after_baseline);
  ledger.Count("eth0", 101, 100, 2, 2, {kDec15}, 3000);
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
  std::int64_t now_ms = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    now_ms += 1000;
    EXPECT_EQ(ledger.WouldCount(step.interface, step.received, step.sent, now_ms),
              step.would_count);
    const LedgerContent before = ledger.content();
    const std::uint64_t revision = ledger.revision();
    ledger.Count(step.interface, step.received, step.sent, 2, 4, {kDec14}, now_ms);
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
    ledger.Count("eth0", r.received, r.sent, r.price_in, r.price_out, {r.date}, 1000);
    EXPECT_EQ(ledger.content().days.at("eth0"), c.expected);
    EXPECT_EQ(ledger.content().last.at("eth0"),
              (LastCounters{"boot-A", r.received, r.sent, LocalMoment{r.date}}));
    // from here on an ordinary run: 1 MB more in at 2 roubles
    ledger.Count("eth0", r.received + kMb, r.sent, 2, 4, {r.date}, 2000);
    EXPECT_EQ(ledger.content().days.at("eth0").at(r.date).received,
              c.expected.contains(r.date) ? c.expected.at(r.date).received + kMb : kMb);
  }
}

// The file's counters are picked up only by the interface they were read from (a file of an
// earlier version knows no identity: the name and the boot serve), and only as far as a link
// could have carried them since they were last seen, a second's slack for the whole seconds.
TEST(LedgerTest, TheFirstReadingPicksUpOnlyWhatTheSameInterfaceCouldHaveCarried) {
  struct Case {
    const char* name;
    std::uint64_t file_identity;
    std::optional<LocalMoment> seen;
    std::uint64_t identity;  // of the first reading, at 12:00:09
    std::uint64_t rise;      // received since the file's counters
    bool recovered;
  };
  constexpr std::uint64_t kGiB = 1024 * kMb;
  const LocalMoment noon{kDec14, 12 * 3600};
  const LocalMoment later{kDec14, 12 * 3600 + 9};
  // Ten seconds at 1,250,000,000 octets a second.
  constexpr std::uint64_t kTenSeconds = 12'500'000'000;
  const std::vector<Case> cases{
      {"the same interface", 5, noon, 5, kMb, true},
      {"another interface under the name", 5, noon, 6, kMb, false},
      {"a file that knows no identity", 0, noon, 6, kMb, true},
      {"as much as the link carries in the time", 5, noon, 5, kTenSeconds, true},
      {"an octet more", 5, noon, 5, kTenSeconds + 1, false},
      {"68 GiB in nine seconds", 5, noon, 5, 68 * kGiB, false},
      {"no time kept: nothing bounds it", 5, std::nullopt, 5, 68 * kGiB, true},
      {"seen after now, the clock set back: nothing bounds it", 5, LocalMoment{kDec14, 13 * 3600},
       5, 68 * kGiB, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LedgerContent loaded;
    loaded.last["eth0"] = {"boot-A", 10 * kGiB, kGiB, c.seen, c.file_identity};
    FakeBootIdentity boot("boot-A");
    Ledger ledger(loaded, boot);
    ledger.Count("eth0", 10 * kGiB + c.rise, kGiB, 1, 1, later, 1000, {c.identity});
    const auto& days = ledger.content().days;
    if (c.recovered) {
      ASSERT_TRUE(days.contains("eth0"));
      EXPECT_EQ(days.at("eth0").at(kDec14),
                (DayTraffic{c.rise, 0, IncrementCost(c.rise, 0, 1, 1)}));
    } else {
      EXPECT_FALSE(days.contains("eth0"));
    }
    EXPECT_EQ(ledger.content().last.at("eth0").identity, c.identity);
  }
}

// A fall within a run is a restart only if the link, at 10 Gbit/s (1,250,000 octets a
// millisecond each way), could have carried the new reading since the last one. Any other
// fall becomes the new base: nothing is counted for it, and the day's row says it happened.
TEST(LedgerTest, AFallNoRestartExplainsIsANewBaseAndIsNoted) {
  constexpr std::uint64_t kGiB = 1024 * kMb;
  struct Timed {
    std::uint64_t received;
    std::uint64_t sent;
    std::int64_t ms;
    LocalDate date = kDec14;
  };
  struct Case {
    const char* name;
    std::vector<Timed> readings;  // of eth0, at 1 rouble a megabyte each way
    Days expected;
  };
  const std::vector<Case> cases{
      // Counted whole this would charge 50 GiB again.
      {"received dips by one octet",
       {{50 * kGiB, 0, 0}, {50 * kGiB - 1, 0, 1000}, {50 * kGiB + kMb, 0, 2000}},
       {{kDec14, {kMb + 1, 0, 1.0 + 1.0 / kMb, 1}}}},
      {"sent dips by one octet",
       {{0, 50 * kGiB, 0}, {0, 50 * kGiB - 1, 1000}, {0, 50 * kGiB + kMb, 2000}},
       {{kDec14, {0, kMb + 1, 1.0 + 1.0 / kMb, 1}}}},
      {"a dip of a megabyte and back",
       {{50 * kGiB, 7, 0}, {50 * kGiB - kMb, 7, 1000}, {50 * kGiB, 7, 2000}},
       {{kDec14, {kMb, 0, 1.0, 1}}}},
      // 1 MiB is far less than a second carries: the interface came back and counts afresh.
      {"a restart a second later counts from zero",
       {{5 * kMb, 0, 0}, {kMb, 0, 1000}},
       {{kDec14, {kMb, 0, 1.0, 0}}}},
      {"a restart in both directions",
       {{5 * kMb, 9 * kMb, 0}, {kMb, 2 * kMb, 1000}},
       {{kDec14, {kMb, 2 * kMb, 3.0, 0}}}},
      {"just what a millisecond carries is a restart",
       {{5 * kMb, 0, 0}, {1'250'000, 0, 1}},
       {{kDec14, {1'250'000, 0, 1'250'000.0 / kMb, 0}}}},
      {"one octet more than a millisecond carries is not",
       {{5 * kMb, 0, 0}, {1'250'001, 0, 1}},
       {{kDec14, {0, 0, 0.0, 1}}}},
      {"no time at all carries nothing", {{5 * kMb, 0, 7}, {1, 0, 7}}, {{kDec14, {0, 0, 0.0, 1}}}},
      {"a fall with a rise the other way counts neither",
       {{50 * kGiB, 0, 0}, {50 * kGiB - 1, kMb, 1000}, {50 * kGiB - 1, 2 * kMb, 2000}},
       {{kDec14, {0, kMb, 1.0, 1}}}},
      {"a restart must fit both directions",
       {{5 * kMb, 50 * kGiB, 0}, {kMb, 50 * kGiB - 1, 1000}},
       {{kDec14, {0, 0, 0.0, 1}}}},
      {"two falls on a day",
       {{50 * kGiB, 0, 0}, {50 * kGiB - 1, 0, 1000}, {50 * kGiB - 2, 0, 2000}},
       {{kDec14, {0, 0, 0.0, 2}}}},
      {"the fall is noted on the reading's day, in a row of its own",
       {{50 * kGiB, 0, 0, kDec14},
        {50 * kGiB + kMb, 0, 1000, kDec14},
        {50 * kGiB - 1, 0, 2000, kDec15}},
       {{kDec14, {kMb, 0, 1.0, 0}}, {kDec15, {0, 0, 0.0, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBootIdentity boot("boot-A");
    Ledger ledger({}, boot);
    for (const Timed& r : c.readings)
      ledger.Count("eth0", r.received, r.sent, 1, 1, {r.date}, r.ms);
    ASSERT_EQ(ledger.content().days.count("eth0"), 1u);
    EXPECT_EQ(ledger.content().days.at("eth0"), c.expected);
    const LastCounters& kept = ledger.content().last.at("eth0");
    EXPECT_EQ(kept.received, c.readings.back().received);
    EXPECT_EQ(kept.sent, c.readings.back().sent);
  }
}

// The form asks WouldCount every tick and calls Count only when the counters moved: the time
// a restart had is from the last reading, even one that changed nothing.
TEST(LedgerTest, AQuietSpellDoesNotWidenTheBound) {
  constexpr std::uint64_t kGiB = 1024 * kMb;
  FakeBootIdentity boot("boot-A");
  Ledger ledger({}, boot);
  ledger.Count("eth0", 10 * kGiB, 0, 1, 1, {kDec14}, 0);
  for (std::int64_t ms = 1000; ms <= 60'000; ms += 1000) {
    EXPECT_FALSE(ledger.WouldCount("eth0", 10 * kGiB, 0, ms));
  }
  // A minute carries 75 GB, a second 1.25 GB: 5 GiB a second after the last reading is no
  // restart.
  ASSERT_TRUE(ledger.WouldCount("eth0", 5 * kGiB, 0, 61'000));
  ledger.Count("eth0", 5 * kGiB, 0, 1, 1, {kDec14}, 61'000);
  EXPECT_EQ(ledger.content().days.at("eth0"), (Days{{kDec14, {0, 0, 0.0, 1}}}));
}

// The last counters keep the moment they were last read moving; a reading that changed
// nothing leaves them alone (the store need not save for it).
TEST(LedgerTest, TheLastCountersKeepWhenTheyWereSeen) {
  FakeBootIdentity boot("boot-A");
  Ledger ledger({}, boot);
  const LocalMoment morning{kDec14, 9 * 3600};
  const LocalMoment noon{kDec14, 12 * 3600};
  ledger.Count("eth0", 100, 200, 1, 1, morning, 1000);
  EXPECT_EQ(ledger.content().last.at("eth0"), (LastCounters{"boot-A", 100, 200, morning}));
  ledger.Count("eth0", 100, 200, 1, 1, noon, 2000);
  EXPECT_EQ(ledger.content().last.at("eth0").seen, morning);
  ledger.Count("eth0", 101, 200, 1, 1, noon, 3000);
  EXPECT_EQ(ledger.content().last.at("eth0"), (LastCounters{"boot-A", 101, 200, noon}));
}

// Traffic recovered at a run's first reading goes where the last-seen time puts it: on today
// when that was today, else over the days of the gap by the seconds each had in it, whole
// octets rounded down and the remainder on today.
TEST(LedgerTest, RecoveredTrafficIsSpreadOverTheDaysOfTheGap) {
  struct Case {
    const char* name;
    std::optional<LocalMoment> seen;  // of the loaded counters 10 MB, 20 MB
    LocalMoment now;                  // of the first reading, at 2 and 4 roubles
    std::uint64_t received;           // more than loaded
    std::uint64_t sent;
    Days expected;
  };
  const std::vector<Case> cases{
      {"seen earlier today",
       LocalMoment{kDec14, 10 * 3600},
       {kDec14, 18 * 3600},
       kMb,
       2 * kMb,
       {{kDec14, {kMb, 2 * kMb, 2.0 + 8.0}}}},
      // 6 hours of Dec 13 against 18 of Dec 14: a quarter and three quarters
      {"across two days",
       LocalMoment{kDec13, 18 * 3600},
       {kDec14, 18 * 3600},
       4 * kMb,
       8 * kMb + 3,
       {{kDec13, {kMb, 2 * kMb, 2.0 + 8.0}},
        {kDec14, {3 * kMb, 6 * kMb + 3, 6.0 + 24.0 + 12.0 / kMb}}}},
      // half of Nov 30, all of Dec 1, half of Dec 2: 1 to 2 to 1; the odd octets on today
      {"across a month end",
       LocalMoment{{2026, 11, 30}, 12 * 3600},
       {{2026, 12, 2}, 12 * 3600},
       4 * kMb + 3,
       0,
       {{{2026, 11, 30}, {kMb, 0, 2.0}},
        {{2026, 12, 1}, {2 * kMb + 1, 0, 4.0 + 2.0 / kMb}},
        {{2026, 12, 2}, {kMb + 2, 0, 2.0 + 4.0 / kMb}}}},
      {"across a year end",
       LocalMoment{{2026, 12, 31}, 23 * 3600},
       {{2027, 1, 1}, 3 * 3600},
       4 * kMb,
       0,
       {{{2026, 12, 31}, {kMb, 0, 2.0}}, {{2027, 1, 1}, {3 * kMb, 0, 6.0}}}},
      // today has had no time yet: everything but the remainder (none) falls on yesterday
      {"now is midnight",
       LocalMoment{kDec13, 12 * 3600},
       {kDec14, 0},
       kMb,
       0,
       {{kDec13, {kMb, 0, 2.0}}}},
      {"no time kept (a file of the version before)",
       std::nullopt,
       {kDec14, 18 * 3600},
       kMb,
       0,
       {{kDec14, {kMb, 0, 2.0}}}},
      {"seen after now (the clock was set back)",
       LocalMoment{kDec15, 10 * 3600},
       {kDec14, 18 * 3600},
       kMb,
       0,
       {{kDec14, {kMb, 0, 2.0}}}},
      {"seen later today than now",
       LocalMoment{kDec14, 20 * 3600},
       {kDec14, 18 * 3600},
       kMb,
       0,
       {{kDec14, {kMb, 0, 2.0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LedgerContent loaded;
    loaded.last["eth0"] = {"boot-A", 10 * kMb, 20 * kMb, c.seen};
    FakeBootIdentity boot("boot-A");
    Ledger ledger(loaded, boot);
    ledger.Count("eth0", 10 * kMb + c.received, 20 * kMb + c.sent, 2, 4, c.now, 1000);
    EXPECT_EQ(ledger.content().days.at("eth0"), c.expected);
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    for (const auto& [date, traffic] : c.expected) {
      received += traffic.received;
      sent += traffic.sent;
    }
    EXPECT_EQ(received, c.received);  // the table itself adds up
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(ledger.content().last.at("eth0"),
              (LastCounters{"boot-A", 10 * kMb + c.received, 20 * kMb + c.sent, c.now}));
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

// Within a run the counters under a name are compared with the last ones only while the same
// interface (by its identity) bears the name. Another interface taking the name, with counters
// a little above the last ones (a rise any link could carry), is an uncounted reading, and its
// counters are the base from then on.
TEST(LedgerTest, AnotherInterfaceUnderTheNameCountsNothingOfItsCounters) {
  struct Case {
    const char* name;
    std::uint64_t second_identity;
    std::uint64_t counted;  // received octets counted on the 14th
    std::uint32_t uncounted;
  };
  const std::vector<Case> cases{
      {"the same interface", 5, 2 * kMb + kMb, 0},
      {"another interface", 6, kMb, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBootIdentity boot("boot-A");
    Ledger ledger(LedgerContent{}, boot);
    ledger.Count("eth0", 10 * kMb, kMb, 1, 1, {kDec14, 100}, 0, {5});
    // A second on, 2 MB more under the name.
    ledger.Count("eth0", 12 * kMb, kMb, 1, 1, {kDec14, 101}, 1000, {c.second_identity});
    // Another second, 1 MB more from the same interface as the reading before.
    ledger.Count("eth0", 13 * kMb, kMb, 1, 1, {kDec14, 102}, 2000, {c.second_identity});
    const DayTraffic& day = ledger.content().days.at("eth0").at(kDec14);
    EXPECT_EQ(day.received, c.counted);
    EXPECT_EQ(day.sent, 0U);
    EXPECT_EQ(day.cost, static_cast<double>(c.counted) / static_cast<double>(kMb));
    EXPECT_EQ(day.uncounted_readings, c.uncounted);
    EXPECT_EQ(ledger.content().last.at("eth0").identity, c.second_identity);
  }
}

// A day's cost stays a number: an increment that would take it past the largest double leaves
// it as it was (the octets still count), so the file written holds the day and reads back
// whole instead of as a damaged row.
TEST(LedgerTest, ADaysCostNeverLeavesTheDoubleRange) {
  FakeBootIdentity boot("boot-A");
  Ledger ledger(LedgerContent{}, boot);
  // kMax a megabyte: a megabyte costs kMax, which only just stays finite.
  ledger.Count("eth0", 0, 0, kMax, 0, {kDec14, 100}, 0);
  ledger.Count("eth0", kMb, 0, kMax, 0, {kDec14, 101}, 1000);
  ledger.Count("eth0", 2 * kMb, 0, kMax, 0, {kDec14, 102}, 2000);
  const DayTraffic& day = ledger.content().days.at("eth0").at(kDec14);
  EXPECT_EQ(day.received, 2 * kMb);
  EXPECT_EQ(day.cost, kMax);

  const LedgerParse read = ParseLedgerText(LedgerText(ledger.content()));
  EXPECT_FALSE(read.damaged) << (read.damage.empty() ? "" : read.damage.front().reason);
  ASSERT_TRUE(read.content.days.contains("eth0"));
  EXPECT_EQ(read.content.days.at("eth0").at(kDec14), day);

  // Added directly: the octets and falls add, the cost that would be infinite does not.
  DayTraffic row{kMb, kMb, kMax, 1};
  EXPECT_FALSE(AddTraffic(row, {kMb, 0, kMax, 2}));
  EXPECT_EQ(row, (DayTraffic{2 * kMb, kMb, kMax, 3}));
  EXPECT_FALSE(AddTraffic(row, {0, 0, kInf, 0}));
  EXPECT_FALSE(AddTraffic(row, {0, 0, kNaN, 0}));
  EXPECT_EQ(row.cost, kMax);
  EXPECT_TRUE(AddTraffic(row, {0, 0, -kMax, 0}));
  EXPECT_EQ(row.cost, 0.0);
}

}  // namespace
}  // namespace ombrisk
