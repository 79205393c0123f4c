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

// The price is divided by 2^20 first and the quotient times the octets is the cost. In the
// double range both orders give the same double (a power of two only moves the exponent), so
// they part only at its edges: a price near the top, whose product with the octets overflows
// before the division would have brought it back, and a price near the bottom, whose quotient
// underflows before the octets would have lifted it. The search below walks prices m * 2^e
// and octets 2^k over both edges and keeps the pairs where the two orders differ; the cost of
// each is worked out with ldexp, which rounds once: the quotient is m * 2^(e - 20) (0 once it
// falls below half the smallest double), and times 2^k it is exact unless it passes the top.
TEST(TrafficCostTest, ThePriceIsDividedBeforeItIsMultiplied) {
  int overflows = 0;
  int underflows = 0;
  for (const double mantissa : {1.0, 1.5, 1.75, 1.9999999999999998}) {
    for (const int e : {-1074, -1070, -1060, -1056, -1055, -1054, -1040, -1030, -1000, 990, 1000,
                        1010, 1015, 1020, 1023}) {
      for (const int k : {0, 1, 12, 20, 32, 40, 52, 63}) {
        const double price = std::ldexp(mantissa, e);
        if (price == 0.0 || std::isinf(price)) continue;
        const std::uint64_t octets = std::uint64_t{1} << k;
        const double multiplied_first = price * static_cast<double>(octets) / 1048576.0;
        const double per_octet = std::ldexp(price, -20);
        const double expected = std::ldexp(per_octet, k);
        if (expected == multiplied_first) continue;
        (std::isinf(multiplied_first) ? overflows : underflows) += 1;
        EXPECT_EQ(DirectionCost(octets, price), expected)
            << mantissa << " * 2^" << e << " a megabyte, 2^" << k << " octets";
        EXPECT_EQ(TrafficCost(octets, octets, {price, 0.0}), expected);
        EXPECT_EQ(TrafficCost(octets, octets, {0.0, price}), expected);
      }
    }
  }
  // Both edges were reached, each by several pairs.
  EXPECT_GE(overflows, 10);
  EXPECT_GE(underflows, 10);
}

TEST(TrafficCostTest, TheOrdersPartAtTheEdgesOfTheDoubleRange) {
  // 1e300 a megabyte and 2^32 octets: 1e300 * 2^12 = 4.096e303, well inside the range, while
  // 1e300 * 2^32 would have overflowed before the division.
  EXPECT_EQ(DirectionCost(std::uint64_t{1} << 32, 1e300), std::ldexp(1e300, 12));
  // Octets that are no power of two: 3e9 octets at 1e300 is about 2.861e303, finite.
  const double cost = DirectionCost(3000000000u, 1e300);
  EXPECT_TRUE(std::isfinite(cost));
  EXPECT_NEAR(cost / 2.861022949e303, 1.0, 1e-9);
  // 2^-1060 a megabyte is 2^-1080 an octet, below half the smallest double (2^-1074): zero,
  // whatever the octets, where the product first would have kept 2^-1060 for 2^20 octets.
  EXPECT_EQ(DirectionCost(std::uint64_t{1} << 20, std::ldexp(1.0, -1060)), 0.0);
  // 2^-1050 a megabyte is 2^-1070 an octet, a subnormal held exactly: 2^-1050 a megabyte.
  EXPECT_EQ(DirectionCost(std::uint64_t{1} << 20, std::ldexp(1.0, -1050)), std::ldexp(1.0, -1050));
  // 3 * 2^-1075 an octet is not a double: it rounds to 2 * 2^-1074 (the even neighbour of the
  // two nearest, 1 and 2 times 2^-1074), so 2^20 octets cost 2^-1053, not 3 * 2^-1055.
  EXPECT_EQ(DirectionCost(std::uint64_t{1} << 20, std::ldexp(3.0, -1055)), std::ldexp(1.0, -1053));
}

}  // namespace
}  // namespace ombrisk
