// A network source whose answers a test sets: an interface given a network is on it, any other
// is its own network (the fallback's answer). Setting or clearing an answer calls the callback,
// as a system's notification would; Reread counts the times the program asked.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>

#include "stats/network_source.h"

namespace ombrisk {

// How a failing check shows a network.
inline void PrintTo(const Network& network, std::ostream* out) {
  static constexpr const char* kMetered[] = {"unknown", "no", "yes"};
  *out << "{" << network.id << ", \"" << network.name << "\", metered "
       << kMetered[static_cast<int>(network.metered)] << (network.tunnel ? ", tunnel}" : "}");
}

}  // namespace ombrisk

namespace ombrisk::testing {

class FakeNetworkSource final : public NetworkSource {
 public:
  Network NetworkOf(const TableInterface& interface) override {
    ++queries;
    const auto found = networks_.find(interface.name);
    return found == networks_.end() ? OwnNetwork(interface) : found->second;
  }
  void SetChanged(std::function<void()> changed) override { changed_ = std::move(changed); }
  void Reread() override { ++rereads; }

  // The interface is on `network` from now on.
  void Join(const std::string& interface, Network network) {
    networks_.insert_or_assign(interface, std::move(network));
    Notify();
  }
  // The interface is on no network the system knows: its own again.
  void Leave(const std::string& interface) {
    networks_.erase(interface);
    Notify();
  }
  void Notify() const {
    if (changed_) changed_();
  }

  int queries = 0;
  int rereads = 0;

 private:
  std::map<std::string, Network> networks_;
  std::function<void()> changed_;
};

}  // namespace ombrisk::testing
