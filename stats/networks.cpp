// The networks' watch, the tunnel rule and the interfaces a plan records.
#include "stats/networks.h"

#include <algorithm>
#include <set>

namespace ombrisk {

// Having a network on one side only counts as a move. With both present only the ids are compared,
// so a renamed network has not moved; with neither, nothing has.
bool NetworkChange::NetworkMoved() const {
  if (before.has_value() != after.has_value()) return true;
  return before.has_value() && before->id != after->id;
}

// Works in two passes: the first notes the old answers and stores the new ones, the second
// compares old with final. An interface on A that is answered B and then A again in one call
// therefore reports no change.
std::vector<NetworkChange> NetworkWatch::Update(std::span<const InterfaceNetwork> answers) {
  // Each interface's answer before this update, taken the first time it is answered here.
  std::vector<NetworkChange> touched;
  for (const InterfaceNetwork& answer : answers) {
    auto seen = std::find_if(touched.begin(), touched.end(), [&](const NetworkChange& change) {
      return change.interface_name == answer.interface_name;
    });
    if (seen == touched.end()) {
      // The old answer has to be read before insert_or_assign below overwrites it.
      NetworkChange change{answer.interface_name, NetworkOf(answer.interface_name), std::nullopt};
      touched.push_back(std::move(change));
    }
    current_.insert_or_assign(answer.interface_name, answer.network);
  }
  std::vector<NetworkChange> changes;
  for (NetworkChange& change : touched) {
    change.after = NetworkOf(change.interface_name);
    // The whole Network is compared, so a new name or metered flag is reported as well, even where
    // NetworkMoved is false.
    if (change.before != change.after) changes.push_back(std::move(change));
  }
  return changes;
}

std::optional<NetworkChange> NetworkWatch::Remove(std::string_view interface_name) {
  const auto found = current_.find(interface_name);
  if (found == current_.end()) return std::nullopt;
  NetworkChange change{found->first, found->second, std::nullopt};
  current_.erase(found);
  return change;
}

// Changes from the answers come first, then the interfaces that are gone, in name order. Empty
// answers remove every interface.
std::vector<NetworkChange> NetworkWatch::Replace(std::span<const InterfaceNetwork> answers) {
  std::vector<NetworkChange> changes = Update(answers);
  std::set<std::string_view> answered;
  for (const InterfaceNetwork& answer : answers) answered.insert(answer.interface_name);
  // The names are copied out first, because Remove erases from the map this loop walks and the
  // views passed to it must outlive the erased keys.
  std::vector<std::string> gone;
  for (const auto& [interface_name, network] : current_) {
    if (!answered.contains(interface_name)) gone.push_back(interface_name);
  }
  for (const std::string& interface_name : gone) {
    if (auto change = Remove(interface_name)) changes.push_back(std::move(*change));
  }
  return changes;
}

std::optional<Network> NetworkWatch::NetworkOf(std::string_view interface_name) const {
  const auto found = current_.find(interface_name);
  if (found == current_.end()) return std::nullopt;
  return found->second;
}

// With eth0 up, eth0 and tun0 give eth0 alone; with eth0 down they give both. An interface that is
// no tunnel is listed whether it is up or not, loopback included.
std::vector<std::string> CountedInterfaces(std::span<const InterfaceLink> links) {
  const bool carrier_up = std::any_of(links.begin(), links.end(), [](const InterfaceLink& link) {
    return link.up && !link.loopback && !link.network.tunnel;
  });
  std::vector<std::string> counted;
  for (const InterfaceLink& link : links) {
    if (link.network.tunnel && carrier_up) continue;
    counted.push_back(link.interface_name);
  }
  return counted;
}

// For a plan naming A, with eth0 on A, wlan0 on B and ppp0 chosen but unanswered, the result is
// eth0, ppp0.
std::vector<std::string> RecordedInterfaces(std::span<const InterfaceNetwork> current,
                                            std::span<const std::string> plan_networks,
                                            std::string_view chosen) {
  std::vector<std::string> recorded;
  bool chosen_seen = false;
  for (const InterfaceNetwork& answer : current) {
    const bool is_chosen = !chosen.empty() && answer.interface_name == chosen;
    const bool covered = std::find(plan_networks.begin(), plan_networks.end(), answer.network.id) !=
                         plan_networks.end();
    if (!is_chosen && !covered) continue;
    // An interface answered twice is recorded once, at its first place.
    if (std::find(recorded.begin(), recorded.end(), answer.interface_name) != recorded.end())
      continue;
    chosen_seen = chosen_seen || is_chosen;
    recorded.push_back(answer.interface_name);
  }
  if (!chosen.empty() && !chosen_seen) recorded.emplace_back(chosen);
  return recorded;
}

}  // namespace ombrisk
