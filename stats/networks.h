// What the program makes of the network source's answers (stats/network_source.h): which
// network each interface is on now, kept from one change to the next; which interfaces are
// counted, a tunnel's traffic being counted once, on the link it travels over; and which
// interfaces a plan that names networks records.
//
// The tunnel rule. A VPN or tunnel interface (tun, wg, ppp; NetworkManager's vpn, wireguard
// and tun connections) carries traffic that also crosses the link beneath it: the bytes the
// tunnel counts are counted again, wrapped, on that link. The system does not say which link
// a tunnel travels over, so the rule is: a tunnel is not counted while a link that is no tunnel
// and no loopback is up, since its traffic then travels inside a counted link. While no such
// link is up every tunnel is counted: it is then the only way out the program can see (a
// modem's PPP link is one).
//
// What a plan records. A plan that names networks covers them wherever they are reached: every
// interface whose current network is one of the plan's (by id) is recorded, and so is the
// interface chosen in the window, always. A plan that names none covers the chosen interface
// only, as before plans knew networks.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stats/network_source.h"

namespace ombrisk {

// One interface's network, as the source answered it.
struct InterfaceNetwork {
  std::string interface_name;
  Network network;
};

// What changed for one interface: the network it was on before (none: it was not seen) and the
// one it is on now (none: it is gone).
struct NetworkChange {
  std::string interface_name;
  std::optional<Network> before;
  std::optional<Network> after;
  friend bool operator==(const NetworkChange&, const NetworkChange&) = default;
  // The interface is on another network (or on one where it was on none, or the other way
  // round), not the same network with another name or metered flag.
  bool NetworkMoved() const;
};

// The last answer for each interface, folded from the answers given after each change.
class NetworkWatch {
 public:
  // Answers for some interfaces; the others keep theirs. What changed, in the answers' order,
  // once per interface (an interface answered twice changes by its last answer).
  std::vector<NetworkChange> Update(std::span<const InterfaceNetwork> answers);
  // The interface is no longer in the table: its answer is dropped.
  std::optional<NetworkChange> Remove(std::string_view interface_name);
  // The answers for the whole table: an interface not among them is gone.
  std::vector<NetworkChange> Replace(std::span<const InterfaceNetwork> answers);

  std::optional<Network> NetworkOf(std::string_view interface_name) const;
  // Every interface's network, by the interface's name.
  const std::map<std::string, Network, std::less<>>& Current() const { return current_; }

 private:
  std::map<std::string, Network, std::less<>> current_;
};

// One interface of the table for the tunnel rule.
struct InterfaceLink {
  std::string interface_name;
  Network network;
  bool up = false;
  bool loopback = false;
};

// The interfaces whose traffic is counted, in the order given: all but the tunnels whose
// traffic travels inside another counted link (the rule above).
std::vector<std::string> CountedInterfaces(std::span<const InterfaceLink> links);

// The interfaces a plan records (the rule above), in the order of `current`, the chosen one
// last when it has no answer there; none chosen (an empty name) adds none.
std::vector<std::string> RecordedInterfaces(std::span<const InterfaceNetwork> current,
                                            std::span<const std::string> plan_networks,
                                            std::string_view chosen);

}  // namespace ombrisk
