/*
 * Turns octet counts into money: each direction is priced separately, then the two costs are
 * added, never the octets themselves.
 */
#include "stats/traffic_cost.h"

namespace ombrisk {

double DirectionCost(std::uint64_t octets, double price_per_megabyte) {
  const double price_per_octet = price_per_megabyte / kOctetsPerMegabyte;
  return price_per_octet * static_cast<double>(octets);
}

double TrafficCost(std::uint64_t received, std::uint64_t sent, const Prices& prices) {
  return DirectionCost(received, prices.in) + DirectionCost(sent, prices.out);
}

}  // namespace ombrisk
