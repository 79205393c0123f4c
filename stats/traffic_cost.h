// What traffic costs. A price is roubles per megabyte of 1048576 octets, one for each
// direction; the window's session cost, the tip and the ledger's days all come from here.
//
// A price box's text is read with the decimal separator of the settings it was typed under,
// kept beside the text: "1,5" typed under Russian settings is one and a half roubles to the
// window started under C, to the report run from cron and to the Windows program alike, and
// "1,5" typed where the point is the separator is 1 everywhere.
#pragma once

#include <cstdint>
#include <string>

#include "text/locale.h"

namespace ombrisk {

inline constexpr double kOctetsPerMegabyte = 1048576.0;

// The two prices of the window's boxes, read: roubles a megabyte received and sent.
struct Prices {
  double in = 0.0;
  double out = 0.0;
};

// A price box's text and the decimal separator it was typed with: what the price is depends on
// these two alone.
struct TypedPrice {
  std::string text;
  std::string separator;  // never empty: the point where the locale has no separator of its own

  bool operator==(const TypedPrice&) const = default;
};

// The separator a text typed under `locale` is read with.
std::string SeparatorOf(const Locale& locale);

// The lenient parse (ParsePrice) with the price's own separator, and the point.
double PriceOf(const TypedPrice& price);
Prices ReadPrices(const TypedPrice& incoming, const TypedPrice& outgoing);

// The price divided by 1048576 (roubles per octet), times the octets; each step rounded to a
// double on its own. No guard: a negative price gives a negative cost, a price beyond the
// double range an infinity, as the user typed them.
double DirectionCost(std::uint64_t octets, double price_per_megabyte);

// The received direction's cost plus the sent one's.
double TrafficCost(std::uint64_t received, std::uint64_t sent, const Prices& prices);

}  // namespace ombrisk
