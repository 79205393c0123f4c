// Each interface its own network, and which interfaces are tunnels by their kind.
#include "stats/network_source.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace ombrisk {

namespace {

// A name made of one of the prefixes and a number, nothing else: "tun0" but not "tunnel" or
// "wlp2s0".
bool NumberedName(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
  return std::ranges::all_of(name.substr(prefix.size()),
                             [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool IsTunnelKind(const TableInterface& row) {
  if (row.type == kIfTypePpp || row.type == kIfTypeTunnel) return true;
  constexpr std::array<std::string_view, 3> kPrefixes{"tun", "wg", "ppp"};
  return std::ranges::any_of(
      kPrefixes, [&](std::string_view prefix) { return NumberedName(row.name, prefix); });
}

Network OwnNetwork(const TableInterface& row) {
  return Network{row.name, row.shown_name.empty() ? row.name : row.shown_name, Metered::kUnknown,
                 IsTunnelKind(row)};
}

}  // namespace ombrisk
