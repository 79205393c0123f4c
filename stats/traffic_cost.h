// What traffic costs. A price is roubles per megabyte of 1048576 octets, one for each
// direction; the window's session cost, the tip and the ledger's days all come from here.
#pragma once

#include <cstdint>

namespace ombrisk {

inline constexpr double kOctetsPerMegabyte = 1048576.0;

// The two prices of the window's boxes, read: roubles a megabyte received and sent.
struct Prices {
  double in = 0.0;
  double out = 0.0;
};

// The price divided by 1048576 (roubles per octet), times the octets; each step rounded to a
// double on its own. No guard: a negative price gives a negative cost, a price beyond the
// double range an infinity, as the user typed them.
double DirectionCost(std::uint64_t octets, double price_per_megabyte);

// The received direction's cost plus the sent one's.
double TrafficCost(std::uint64_t received, std::uint64_t sent, const Prices& prices);

}  // namespace ombrisk
