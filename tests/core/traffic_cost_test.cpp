// What traffic costs: a price in roubles per megabyte of 2^20 octets, each direction at its
// own price, the two added. Whole and half megabytes at simple prices are exact in binary and
// are compared exactly.
#include "stats/traffic_cost.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace ombrisk {
namespace {

constexpr std::uint64_t kMb = 1048576;

TEST(TrafficCostTest, EachDirectionAtItsOwnPrice) {
  struct Case {
    std::uint64_t received;
    std::uint64_t sent;
    Prices prices;
    double cost;
  };
  const std::vector<Case> cases{
      {kMb, 0, {1.5, 9}, 1.5},
      {0, kMb, {9, 1.5}, 1.5},
      {3 * kMb, kMb / 2, {2.5, 1}, 7.5 + 0.5},
      {131072, 0, {1, 0}, 0.125},                  // an eighth of a megabyte
      {3, 0, {static_cast<double>(kMb), 0}, 3.0},  // a rouble an octet
      {0, 0, {5, 5}, 0.0},
      // what was typed, with no guard: a negative price gives a negative cost
      {2 * kMb, kMb, {-1, 2}, -2.0 + 2.0},
      {kMb, kMb, {1.5, -2}, -0.5},
      // 2^32 octets at a rouble: 4096 megabytes
      {4294967296u, 0, {1, 0}, 4096.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrafficCost(c.received, c.sent, c.prices), c.cost)
        << c.received << " " << c.sent << " at " << c.prices.in << " " << c.prices.out;
  }
}

TEST(TrafficCostTest, ADirectionIsThePricePerOctetTimesTheOctets) {
  EXPECT_EQ(DirectionCost(kMb, 2.0), 2.0);
  EXPECT_EQ(DirectionCost(kMb / 4, 2.0), 0.5);
  EXPECT_EQ(DirectionCost(0, 1e300), 0.0);
  // 0.3 / 2^20 is rounded before it is multiplied: the product of the rounded price per octet.
  EXPECT_EQ(DirectionCost(10 * kMb, 0.3), (0.3 / 1048576.0) * 10485760.0);
}

TEST(TrafficCostTest, AbsurdPricesLeaveTheDoubleRange) {
  const double huge = 1e305;
  EXPECT_TRUE(std::isinf(TrafficCost(4294967295u, 0, {huge, 0})));
  // +inf and -inf added: no number at all
  EXPECT_TRUE(std::isnan(TrafficCost(4294967295u, 4294967295u, {huge, -huge})));
  EXPECT_TRUE(std::isnan(TrafficCost(kMb, 0, {std::numeric_limits<double>::quiet_NaN(), 0})));
}

}  // namespace
}  // namespace ombrisk
