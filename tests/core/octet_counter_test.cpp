// A 32-bit octet counter made whole across readings: a fall that a wrap and a restart both
// explain goes on past 2^32 by the smaller count, one only a restart explains starts the count
// again, and a reading nothing explains is the new base.
#include "stats/octet_counter.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace ombrisk {
namespace {

struct Reading {
  std::uint32_t counter;
  std::int64_t ms;
  std::uint64_t full;  // worked out by hand
};

struct Case {
  const char* what;
  std::vector<Reading> readings;
};

TEST(OctetCounterTest, ReadingsMadeWhole) {
  const std::vector<Case> cases = {
      {"the first reading is the count", {{123, 0, 123}}},
      {"growth adds", {{100, 0, 100}, {4000, 200, 4000}, {4000, 400, 4000}}},
      // 296 octets to 2^32, then 500: a wrap of 796 in 200 ms, well within 10 Gbit/s, or a
      // restart and 500 since; the smaller, 500, goes on past 2^32.
      {"a wrap counts on past 2^32 by the smaller count",
       {{4294967000, 0, 4294967000}, {500, 200, 4294967500}}},
      // 2^32 - 1 octets needs 3435.97 ms at 1.25 million octets a millisecond.
      {"a whole turn in 3436 ms fits a wrap as well as a restart",
       {{1000, 0, 1000}, {999, 3436, 1999}}},
      {"a whole turn in 3435 ms is a restart", {{1000, 0, 1000}, {999, 3435, 999}}},
      // A wrap would be 4,194,972,296 octets, which 3.5 s at 10 Gbit/s could carry; a restart
      // counts 5,000, the smaller.
      {"a restart after 3.5 s counts what it shows",
       {{100000000, 0, 100000000}, {5000, 3500, 100005000}}},
      // 300,000,000 octets need 240 ms.
      {"a rise faster than the link is the new base",
       {{0, 0, 0}, {300000000, 200, 300000000}, {300000100, 400, 300000100}}},
      {"a drop the link could not carry is a restart",
       {{3000000, 0, 3000000}, {5, 200, 5}, {10, 400, 10}}},
      {"without time passing a drop is the new base", {{4294967000, 7, 4294967000}, {5, 7, 5}}},
      {"a clock that went back allows nothing", {{4294967000, 500, 4294967000}, {5, 100, 5}}},
      // 1 GiB steps, a tick each second: at the turn only the 123 octets past 2^32 count (a
      // restart could show them as well), then the steps again.
      {"many turns",
       {{123, 0, 123},
        {1073741947, 1000, 1073741947},
        {2147483771, 2000, 2147483771},
        {3221225595, 3000, 3221225595},
        {123, 4000, 3221225718},
        {1073741947, 5000, 4294967542},
        {2147483771, 6000, 5368709366}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OctetCounter counter;
    for (const Reading& r : c.readings) {
      EXPECT_EQ(counter.Extend(r.counter, r.ms), r.full) << r.counter << " at " << r.ms;
    }
  }
}

TEST(OctetCounterTest, AResetStartsTheCountAgain) {
  OctetCounter counter;
  counter.Extend(4294967000, 0);
  EXPECT_EQ(counter.Extend(500, 200), 4294967500U);
  counter.Reset();
  EXPECT_EQ(counter.Extend(700, 400), 700U);
  EXPECT_EQ(counter.Extend(900, 600), 900U);
}

TEST(OctetCounterTest, A32BitReadingGoesOnFromASeededFullCount) {
  struct SeedCase {
    const char* what;
    std::uint32_t reading;
    std::int64_t ms;
    std::uint64_t full;  // worked out by hand from a seed of 6 GiB + 100 at 0 ms
  };
  constexpr std::uint64_t kSeed = (std::uint64_t{6} << 30) + 100;  // low half: 2 GiB + 100
  const std::vector<SeedCase> cases = {
      {"growth of the low half", (1U << 31) + 1100, 200, kSeed + 1000},
      {"no change", (1U << 31) + 100, 200, kSeed},
      // From 2 GiB + 100 through 2^32 to 50: 2 GiB - 50 octets, 1718 ms at 10 Gbit/s; a
      // restart would count 50, the smaller.
      {"a wrap the link could carry", 50, 2000, kSeed + 50},
      {"a fall it could not carry: a restart", 50, 200, 50},
  };
  for (const SeedCase& c : cases) {
    SCOPED_TRACE(c.what);
    OctetCounter counter;
    counter.Extend(7, 0);  // an earlier count of its own is replaced by the seed
    counter.Seed(kSeed, 0);
    EXPECT_EQ(counter.Extend(c.reading, c.ms), c.full);
  }
}

}  // namespace
}  // namespace ombrisk
