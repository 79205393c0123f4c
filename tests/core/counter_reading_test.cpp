// The counters' rule on single readings: what a rise, a fall and a 32-bit fall may count at
// the link's bound of 10 Gbit/s (1,250,000 octets a millisecond), and which interfaces a run
// takes as new.
#include "stats/counter_reading.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ombrisk {
namespace {

constexpr std::uint64_t kPerMs = 1'250'000;  // 10^10 bits a second, 8 bits an octet

TEST(CounterReadingTest, TheLinksBound) {
  EXPECT_TRUE(CouldHaveCarried(0, 0));
  EXPECT_FALSE(CouldHaveCarried(1, 0));
  EXPECT_TRUE(CouldHaveCarried(kPerMs, 1));
  EXPECT_FALSE(CouldHaveCarried(kPerMs + 1, 1));
  EXPECT_TRUE(CouldHaveCarried(250'000'000, 200));
  EXPECT_FALSE(CouldHaveCarried(250'000'001, 200));
  // A clock that went back allows nothing; no product overflows at the ends.
  EXPECT_TRUE(CouldHaveCarried(0, -5));
  EXPECT_FALSE(CouldHaveCarried(1, -5));
  EXPECT_FALSE(CouldHaveCarried(UINT64_MAX, INT64_MAX / kPerMs));
  EXPECT_TRUE(CouldHaveCarried(UINT64_MAX, INT64_MAX));
}

struct Case {
  const char* what;
  std::uint64_t last;
  std::uint64_t reading;
  std::int64_t elapsed_ms;
  ReadingKind kind;
  std::uint64_t octets;
};

TEST(CounterReadingTest, SixtyFourBitReadings) {
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  const std::vector<Case> cases = {
      {"no change", 5 * kGiB, 5 * kGiB, 200, ReadingKind::kGrowth, 0},
      {"growth within the bound", 5 * kGiB, 5 * kGiB + 250'000'000, 200, ReadingKind::kGrowth,
       250'000'000},
      {"a rise an octet past the bound", 5 * kGiB, 5 * kGiB + 250'000'001, 200,
       ReadingKind::kUncounted, 0},
      // 68 GiB would need 58.4 s.
      {"68 GiB in 200 ms", kGiB, 69 * kGiB, 200, ReadingKind::kUncounted, 0},
      {"a restart: a fall to what could be carried since", 10 * kGiB, 4000, 200,
       ReadingKind::kRestart, 4000},
      {"a reading of zero", 10 * kGiB, 0, 200, ReadingKind::kRestart, 0},
      {"a fall to more than could be carried since", 10 * kGiB, 5 * kGiB, 200,
       ReadingKind::kUncounted, 0},
      {"a fall with no time passed", 10 * kGiB, 1, 0, ReadingKind::kUncounted, 0},
      {"a rise with the clock gone back", 100, 101, -1000, ReadingKind::kUncounted, 0},
      {"the top of the range", UINT64_MAX - 10, UINT64_MAX, 1, ReadingKind::kGrowth, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CountedReading counted = CountReading(c.last, c.reading, c.elapsed_ms);
    EXPECT_EQ(counted.kind, c.kind);
    EXPECT_EQ(counted.octets, c.octets);
  }
}

TEST(CounterReadingTest, ThirtyTwoBitReadings) {
  const std::vector<Case> cases = {
      {"growth", 1000, 5000, 200, ReadingKind::kGrowth, 4000},
      {"a rise past the bound", 0, 250'000'001, 200, ReadingKind::kUncounted, 0},
      // 296 octets to 2^32 and 500 past it, or a restart and 500: the smaller, 500.
      {"a wrap that a restart fits too", 4294967000, 500, 200, ReadingKind::kWrap, 500},
      // A wrap would be 4,194,972,296 octets (3356 ms at the bound): both fit after 3.5 s.
      {"a restart after 3.5 s", 100'000'000, 5000, 3500, ReadingKind::kWrap, 5000},
      {"a restart the wrap does not fit", 100'000'000, 5000, 3355, ReadingKind::kRestart, 5000},
      // 2^32 - 1 octets need 3435.97 ms.
      {"a whole turn less one in 3436 ms", 1000, 999, 3436, ReadingKind::kWrap, 999},
      {"a whole turn less one in 3435 ms", 1000, 999, 3435, ReadingKind::kRestart, 999},
      {"a fall to more than could be carried", 4'000'000'000, 300'000'000, 200,
       ReadingKind::kUncounted, 0},
      {"a fall with no time passed", 4294967000, 5, 0, ReadingKind::kUncounted, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CountedReading counted = CountReading32(
        static_cast<std::uint32_t>(c.last), static_cast<std::uint32_t>(c.reading), c.elapsed_ms);
    EXPECT_EQ(counted.kind, c.kind);
    EXPECT_EQ(counted.octets, c.octets);
  }
}

CInterfaces Table(const std::vector<std::pair<std::string, std::uint32_t>>& rows) {
  CInterfaces table;
  for (const auto& [name, index] : rows) {
    CInterfacePtr record = std::make_shared<CInterface>();
    record->SetInterfaceName(name);
    record->SetInterfaceIndex(index);
    table.Add(record);
  }
  return table;
}

TEST(CounterReadingTest, InterfacesThatAppearAreToldFromThoseThereAllAlong) {
  InterfaceSightings sightings;
  // Nothing read yet: nothing is new.
  EXPECT_EQ(sightings.Read(3).absent_at_ms, std::nullopt);
  sightings.Saw(Table({{"eth0", 2}, {"wlan0", 3}}), 1000);
  sightings.Saw(Table({{"eth0", 2}, {"wlan0", 3}}), 1200);
  sightings.Saw(Table({{"eth0", 2}, {"wlan0", 3}, {"ppp0", 9}}), 1400);   // a modem plugged in
  sightings.Saw(Table({{"wlan0", 2}, {"eth0", 3}, {"ppp0", 9}}), 1600);   // two names swapped
  sightings.Saw(Table({{"eth0", 2}, {"wlan0", 3}, {"ppp0", 10}}), 1800);  // the modem again
  EXPECT_EQ(sightings.Read(2).identity, 2U);
  EXPECT_EQ(sightings.Read(2).absent_at_ms, std::nullopt);  // in the first table
  EXPECT_EQ(sightings.Read(3).absent_at_ms, std::nullopt);
  EXPECT_EQ(sightings.Read(9).absent_at_ms, 1200);  // the last table it was not in
  // Once read, what it showed was counted: later readings continue it.
  EXPECT_EQ(sightings.Read(9).absent_at_ms, std::nullopt);
  EXPECT_EQ(sightings.Read(10).absent_at_ms, 1600);
  EXPECT_EQ(sightings.Read(11).absent_at_ms, std::nullopt);  // never seen: nothing known of it
}

TEST(CounterReadingTest, PastItsLimitNewIdentitiesCountAsThereFromTheStart) {
  InterfaceSightings sightings;
  sightings.Saw(Table({{"eth0", 1}}), 0);
  for (std::uint32_t index = 2; index <= InterfaceSightings::kMaxIdentities + 1; ++index) {
    sightings.Saw(Table({{"veth", index}}), index);
  }
  EXPECT_EQ(sightings.Read(InterfaceSightings::kMaxIdentities).absent_at_ms,
            std::int64_t{InterfaceSightings::kMaxIdentities - 1});
  EXPECT_EQ(sightings.Read(InterfaceSightings::kMaxIdentities + 1).absent_at_ms, std::nullopt);
}

}  // namespace
}  // namespace ombrisk
