/*
 * Turns typed prices and octet counts into roubles: ReadPrices parses both boxes through PriceOf,
 * and TrafficCost prices each direction by itself and adds the two.
 */
#include "stats/traffic_cost.h"

#include <cstdint>
#include <string>

#include "text/locale.h"
#include "text/price_parse.h"

namespace ombrisk {

double DirectionCost(std::uint64_t octets, double price_per_megabyte) {
  // Dividing first is part of the result: another order of steps could round to a different last
  // digit.
  const double price_per_octet = price_per_megabyte / kOctetsPerMegabyte;
  return price_per_octet * static_cast<double>(octets);
}

double TrafficCost(std::uint64_t received, std::uint64_t sent, const Prices& prices) {
  return DirectionCost(received, prices.in) + DirectionCost(sent, prices.out);
}

std::string SeparatorOf(const Locale& locale) {
  // A locale without a separator reads the point alone, as the point's own locale does.
  return locale.decimal_separator.empty() ? std::string(".") : locale.decimal_separator;
}

double PriceOf(const TypedPrice& price) {
  Locale typed_under;
  // Only the stored separator is set, so the present settings do not enter.
  typed_under.decimal_separator = price.separator;
  return ParsePrice(price.text, typed_under);
}

Prices ReadPrices(const TypedPrice& incoming, const TypedPrice& outgoing) {
  return Prices{PriceOf(incoming), PriceOf(outgoing)};
}

}  // namespace ombrisk
