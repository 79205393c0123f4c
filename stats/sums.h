// Sums that never wrap or run to infinity, and a share of a count, for the figures that add
// octets and roubles up over days, periods and gaps: a sum past the top stays at the top, as a
// counter's total or an amount of money can grow no further in the figures shown.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace ombrisk {

// a + b, or the largest count where that would wrap.
inline std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

// octets * share / whole rounded down, share <= whole, whole > 0. Whole quotients first, then the
// remainder: it is below `whole`, so the product stays inside 64 bits wherever whole * share
// does (a day's seconds shared out of any gap between dates of the years 1 to 9999).
inline std::uint64_t ShareOf(std::uint64_t octets, std::uint64_t share, std::uint64_t whole) {
  return octets / whole * share + octets % whole * share / whole;
}

// Roubles add up to the largest finite amount at most: no figure of money is ever infinite.
inline double AddMoney(double a, double b) {
  const double sum = a + b;
  if (std::isfinite(sum)) return sum;
  return std::copysign(std::numeric_limits<double>::max(), sum);
}

}  // namespace ombrisk
