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
  Network NetworkOf(const TableInterface& row) override {
    ++queries;
    const auto found = networks_.find(row.name);
    return found == networks_.end() ? OwnNetwork(row) : found->second;
  }
  void SetChanged(std::function<void()> changed) override { changed_ = std::move(changed); }
  void Reread() override { ++rereads; }

  // The interface is on `network` from now on.
  void Join(const std::string& row, Network network) {
    networks_.insert_or_assign(row, std::move(network));
    Notify();
  }
  // The interface is on no network the system knows: its own again.
  void Leave(const std::string& row) {
    networks_.erase(row);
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
