// What the program makes of the networks the source names: the last answer per interface
// folded from changes, a tunnel's traffic counted once, and the interfaces a plan that names
// networks records, through a day of a laptop that meets the phone's hotspot and the home
// Wi-Fi on one adapter, and one SIM reached over two.
#include "stats/networks.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/fake_network_source.h"

namespace ombrisk {
namespace {

const Network kHotspot{"5f1c9a2e-hotspot", "Pixel 7", Metered::kYes, false};
const Network kHome{"0b7e44d1-home", "HomeNet", Metered::kNo, false};
const Network kOffice{"77aa0c3e-office", "Office LAN", Metered::kNo, false};
const Network kVpn{"c0ffee00-vpn", "Work VPN", Metered::kUnknown, true};

Network Own(const std::string& name) { return OwnNetwork({name, name, 1}); }

// ---- the watch ----

TEST(NetworkWatchTest, SaysWhatChangedAndKeepsTheRest) {
  NetworkWatch watch;
  EXPECT_EQ(watch.Update(std::vector<InterfaceNetwork>{{"wlan0", kHotspot}, {"eth0", kOffice}}),
            (std::vector<NetworkChange>{{"wlan0", std::nullopt, kHotspot},
                                        {"eth0", std::nullopt, kOffice}}));
  // the same answer again changes nothing
  EXPECT_TRUE(watch.Update(std::vector<InterfaceNetwork>{{"wlan0", kHotspot}}).empty());
  // home in the evening: wlan0 moves, eth0 keeps its answer
  const auto moved = watch.Update(std::vector<InterfaceNetwork>{{"wlan0", kHome}});
  ASSERT_EQ(moved, (std::vector<NetworkChange>{{"wlan0", kHotspot, kHome}}));
  EXPECT_TRUE(moved[0].NetworkMoved());
  EXPECT_EQ(watch.NetworkOf("eth0"), kOffice);
  // the same network marked metered: a change, but no move
  Network metered_home = kHome;
  metered_home.metered = Metered::kYes;
  const auto remarked = watch.Update(std::vector<InterfaceNetwork>{{"wlan0", metered_home}});
  ASSERT_EQ(remarked.size(), 1U);
  EXPECT_FALSE(remarked[0].NetworkMoved());
  // an interface answered twice in one update changes by its last answer, from its first state
  EXPECT_EQ(watch.Update(std::vector<InterfaceNetwork>{{"wlan0", kHotspot}, {"wlan0", kOffice}}),
            (std::vector<NetworkChange>{{"wlan0", metered_home, kOffice}}));
  // one that returns to where it was within one update has not changed
  EXPECT_TRUE(
      watch.Update(std::vector<InterfaceNetwork>{{"eth0", kHome}, {"eth0", kOffice}}).empty());
  const auto gone = watch.Remove("eth0");
  ASSERT_TRUE(gone.has_value());
  EXPECT_EQ(*gone, (NetworkChange{"eth0", kOffice, std::nullopt}));
  EXPECT_TRUE(gone->NetworkMoved());
  EXPECT_FALSE(watch.Remove("eth0").has_value());
  EXPECT_EQ(watch.NetworkOf("eth0"), std::nullopt);
}

TEST(NetworkWatchTest, AWholeTablesAnswerDropsTheInterfacesItLacks) {
  NetworkWatch watch;
  watch.Update(std::vector<InterfaceNetwork>{{"wlan0", kHome}, {"usb0", kHotspot}});
  EXPECT_EQ(watch.Replace(std::vector<InterfaceNetwork>{{"wlan0", kHome}}),
            (std::vector<NetworkChange>{{"usb0", kHotspot, std::nullopt}}));
  EXPECT_EQ(watch.Current().size(), 1U);
}

// The model of the truth: after any sequence, each interface's network is its last answer, and
// an interface that was removed or left out of a whole table's answer has none.
TEST(NetworkWatchTest, GeneratedSequencesAgainstTheLastAnswerOfEachInterface) {
  const std::vector<std::string> interfaces{"wlan0", "eth0", "usb0", "wg0"};
  const std::vector<Network> networks{kHotspot, kHome, kOffice, kVpn, Own("wlan0"), Own("usb0")};
  std::mt19937 random(20270104);
  auto pick = [&random](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  for (int sequence = 0; sequence < 300; ++sequence) {
    NetworkWatch watch;
    std::map<std::string, Network> model;
    for (int step = 0; step < 25; ++step) {
      const std::map<std::string, Network> before = model;
      std::vector<InterfaceNetwork> answers;
      const std::size_t count = pick(5);
      for (std::size_t i = 0; i < count; ++i) {
        answers.push_back({interfaces[pick(interfaces.size())], networks[pick(networks.size())]});
      }
      std::vector<NetworkChange> changes;
      const std::size_t action = pick(4);
      std::set<std::string> removed;
      if (action == 0) {
        const std::string& interface_name = interfaces[pick(interfaces.size())];
        if (auto change = watch.Remove(interface_name)) changes.push_back(*change);
        model.erase(interface_name);
      } else if (action == 1) {
        changes = watch.Replace(answers);
        model.clear();
        for (const InterfaceNetwork& answer : answers)
          model[answer.interface_name] = answer.network;
      } else {
        changes = watch.Update(answers);
        for (const InterfaceNetwork& answer : answers)
          model[answer.interface_name] = answer.network;
      }
      ASSERT_EQ(watch.Current().size(), model.size()) << "sequence " << sequence;
      for (const auto& [interface_name, network] : model) {
        ASSERT_EQ(watch.NetworkOf(interface_name), network)
            << interface_name << " sequence " << sequence;
      }
      // the changes: exactly the interfaces whose answer differs, each once, from its answer
      // before the step to its answer after it
      std::map<std::string, NetworkChange> expected;
      for (const std::string& interface_name : interfaces) {
        std::optional<Network> was;
        std::optional<Network> is;
        if (before.contains(interface_name)) was = before.at(interface_name);
        if (model.contains(interface_name)) is = model.at(interface_name);
        if (was != is) expected.emplace(interface_name, NetworkChange{interface_name, was, is});
      }
      std::map<std::string, NetworkChange> reported;
      for (const NetworkChange& change : changes) {
        ASSERT_TRUE(reported.emplace(change.interface_name, change).second)
            << change.interface_name << " reported twice, sequence " << sequence;
      }
      ASSERT_EQ(reported, expected) << "sequence " << sequence << " step " << step;
    }
  }
}

TEST(NetworkWatchTest, FoldsTheSourcesNotificationsForTheTable) {
  testing::FakeNetworkSource source;
  NetworkWatch watch;
  const std::vector<TableInterface> table{{"wlan0", "wlan0", 71}, {"eth0", "eth0", 6}};
  std::vector<NetworkChange> seen;
  source.SetChanged([&] {
    std::vector<InterfaceNetwork> answers;
    for (const TableInterface& row : table) {
      answers.push_back({row.name, source.NetworkOf(row)});
    }
    for (NetworkChange& change : watch.Replace(answers)) seen.push_back(std::move(change));
  });
  source.Notify();  // the first reading: each interface its own network
  EXPECT_EQ(seen.size(), 2U);
  seen.clear();
  source.Join("wlan0", kHotspot);
  EXPECT_EQ(seen, (std::vector<NetworkChange>{{"wlan0", Own("wlan0"), kHotspot}}));
  seen.clear();
  source.Join("wlan0", kHome);
  EXPECT_EQ(seen, (std::vector<NetworkChange>{{"wlan0", kHotspot, kHome}}));
  seen.clear();
  source.Leave("wlan0");
  EXPECT_EQ(seen, (std::vector<NetworkChange>{{"wlan0", kHome, Own("wlan0")}}));
  EXPECT_EQ(watch.NetworkOf("eth0"), Own("eth0"));
}

// ---- the tunnel rule ----

std::vector<std::string> Counted(const std::vector<InterfaceLink>& links) {
  return CountedInterfaces(links);
}

TEST(TunnelRuleTest, ATunnelIsCountedOnlyWhileNoOtherLinkIsUp) {
  const InterfaceLink lo{"lo", Own("lo"), true, true};
  const InterfaceLink wlan_up{"wlan0", kHome, true, false};
  const InterfaceLink wlan_down{"wlan0", kHome, false, false};
  const InterfaceLink eth_up{"eth0", kOffice, true, false};
  const InterfaceLink tun{"tun0", Own("tun0"), true, false};
  const InterfaceLink wg{"wg0", Own("wg0"), true, false};
  const InterfaceLink ppp{"ppp0", Own("ppp0"), true, false};
  // NetworkManager's VPN on a link whose name says nothing
  const InterfaceLink vpn{"vpn-work", kVpn, true, false};
  struct Case {
    const char* what;
    std::vector<InterfaceLink> links;
    std::vector<std::string> counted;
  };
  const std::vector<Case> cases{
      {"a VPN over the Wi-Fi", {lo, wlan_up, tun}, {"lo", "wlan0"}},
      {"WireGuard and a VPN over the Ethernet", {eth_up, wg, vpn}, {"eth0"}},
      {"a VPN named only by NetworkManager", {wlan_up, vpn}, {"wlan0"}},
      {"two links, one tunnel", {wlan_up, eth_up, tun}, {"wlan0", "eth0"}},
      {"the modem's PPP link alone, loopback up", {lo, ppp}, {"lo", "ppp0"}},
      {"the Wi-Fi down: the tunnel is the only way out seen", {wlan_down, wg}, {"wlan0", "wg0"}},
      {"a tunnel over PPP, no other link", {ppp, tun}, {"ppp0", "tun0"}},
      {"no tunnel", {lo, wlan_up, eth_up}, {"lo", "wlan0", "eth0"}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Counted(c.links), c.counted) << c.what;
}

// The truth: each tunnel travels over one of the links that are up (or, with none up, over a
// link the program does not see), and each octet on the wire is counted once. Counting the
// interfaces the rule keeps must give the octets the links carry.
TEST(TunnelRuleTest, GeneratedLinksCountEachOctetOnce) {
  std::mt19937 random(7331);
  auto number = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int trial = 0; trial < 2000; ++trial) {
    std::vector<InterfaceLink> links;
    std::map<std::string, std::uint64_t> octets;
    std::vector<std::string> carriers_up;
    const int carrier_count = number(0, 3);
    for (int i = 0; i < carrier_count; ++i) {
      const std::string name = "eth" + std::to_string(i);
      const bool up = number(0, 2) != 0;
      links.push_back({name, Own(name), up, false});
      octets[name] = up ? static_cast<std::uint64_t>(number(0, 1000)) : 0;
      if (up) carriers_up.push_back(name);
    }
    if (number(0, 1) == 1) {
      links.push_back({"lo", Own("lo"), true, true});
      octets["lo"] = static_cast<std::uint64_t>(number(0, 1000));
    }
    std::uint64_t on_the_wire = 0;
    for (const auto& [name, own] : octets) on_the_wire += own;
    const int tunnel_count = number(0, 3);
    for (int i = 0; i < tunnel_count; ++i) {
      const std::string name = "tun" + std::to_string(i);
      Network network = number(0, 1) == 1 ? Own(name) : kVpn;
      const auto inner = static_cast<std::uint64_t>(number(1, 1000));
      links.push_back({name, network, true, false});
      octets[name] = inner;
      if (carriers_up.empty()) {
        on_the_wire += inner;  // over a link the program does not see: counted once, here
      } else {
        octets[carriers_up[static_cast<std::size_t>(
            number(0, static_cast<int>(carriers_up.size()) - 1))]] += inner;
        on_the_wire += inner;
      }
    }
    std::uint64_t counted = 0;
    for (const std::string& name : CountedInterfaces(links)) counted += octets[name];
    ASSERT_EQ(counted, on_the_wire) << "trial " << trial;
  }
}

// ---- what a plan records ----

std::vector<std::string> Recorded(const std::vector<InterfaceNetwork>& current,
                                  const std::vector<std::string>& plan, const std::string& chosen) {
  return RecordedInterfaces(current, plan, chosen);
}

TEST(PlanCoverageTest, TheHotspotAndTheHomeWifiOnOneAdapterThroughADay) {
  const std::vector<std::string> plan{kHotspot.id};
  // morning, on the phone's hotspot; the Ethernet at the office
  EXPECT_EQ(Recorded({{"wlan0", kHotspot}, {"eth0", kOffice}}, plan, "eth0"),
            (std::vector<std::string>{"wlan0", "eth0"}));
  // evening, wlan0 at home: no longer the plan's, and eth0 chosen stays recorded
  EXPECT_EQ(Recorded({{"wlan0", kHome}, {"eth0", kOffice}}, plan, "eth0"),
            (std::vector<std::string>{"eth0"}));
  // chosen in the window, wlan0 is recorded on any network
  EXPECT_EQ(Recorded({{"wlan0", kHome}}, plan, "wlan0"), (std::vector<std::string>{"wlan0"}));
}

TEST(PlanCoverageTest, OneNetworkOverTwoInterfaces) {
  const std::vector<std::string> plan{kHotspot.id};
  // the phone over Wi-Fi one day, over USB tethering the next, both at once in between
  EXPECT_EQ(Recorded({{"wlan0", kHotspot}, {"usb0", Own("usb0")}}, plan, "wlan0"),
            (std::vector<std::string>{"wlan0"}));
  EXPECT_EQ(Recorded({{"wlan0", kHome}, {"usb0", kHotspot}}, plan, "wlan0"),
            (std::vector<std::string>{"wlan0", "usb0"}));
  EXPECT_EQ(Recorded({{"wlan0", kHotspot}, {"usb0", kHotspot}}, plan, "eth0"),
            (std::vector<std::string>{"wlan0", "usb0", "eth0"}));
}

TEST(PlanCoverageTest, APlanThatNamesNoNetworkCoversTheChosenInterface) {
  const std::vector<InterfaceNetwork> current{{"wlan0", kHotspot}, {"eth0", kOffice}};
  EXPECT_EQ(Recorded(current, {}, "wlan0"), (std::vector<std::string>{"wlan0"}));
  EXPECT_EQ(Recorded(current, {}, "usb0"), (std::vector<std::string>{"usb0"}));
  EXPECT_TRUE(Recorded(current, {}, "").empty());
  // none chosen: the covered networks' interfaces alone
  EXPECT_EQ(Recorded(current, {kOffice.id}, ""), (std::vector<std::string>{"eth0"}));
}

TEST(PlanCoverageTest, WithoutNetworkManagerTheInterfaceIsTheNetwork) {
  OwnNetworkSource source;
  const std::vector<TableInterface> table{{"wlan0", "wlan0", 71}, {"eth0", "eth0", 6}};
  std::vector<InterfaceNetwork> current;
  for (const TableInterface& row : table) {
    current.push_back({row.name, source.NetworkOf(row)});
  }
  // a plan first set on wlan0 names wlan0's own network: it covers wlan0 alone
  const std::vector<std::string> plan{current[0].network.id};
  EXPECT_EQ(plan[0], "wlan0");
  EXPECT_EQ(Recorded(current, plan, "eth0"), (std::vector<std::string>{"wlan0", "eth0"}));
  EXPECT_EQ(Recorded(current, plan, "wlan0"), (std::vector<std::string>{"wlan0"}));
}

// The model: the chosen interface, and each interface on one of the plan's networks; every
// interface once, in the table's order, the chosen one last when the table lacks it.
TEST(PlanCoverageTest, GeneratedTablesAgainstTheCoveredSet) {
  const std::vector<std::string> names{"wlan0", "eth0", "usb0", "wg0", "ppp0"};
  const std::vector<Network> networks{kHotspot, kHome, kOffice, kVpn};
  std::mt19937 random(424242);
  auto pick = [&random](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  for (int trial = 0; trial < 2000; ++trial) {
    std::vector<InterfaceNetwork> current;
    for (const std::string& name : names) {
      if (pick(3) == 0) continue;
      current.push_back({name, pick(3) == 0 ? Own(name) : networks[pick(networks.size())]});
    }
    std::vector<std::string> plan;
    for (const Network& network : networks) {
      if (pick(3) == 0) plan.push_back(network.id);
    }
    if (pick(4) == 0) plan.emplace_back("usb0");  // an interface's own network named
    const std::string chosen = pick(6) == 0 ? std::string() : names[pick(names.size())];
    const std::vector<std::string> recorded = Recorded(current, plan, chosen);

    std::set<std::string> expected;
    if (!chosen.empty()) expected.insert(chosen);
    for (const InterfaceNetwork& answer : current) {
      if (std::find(plan.begin(), plan.end(), answer.network.id) != plan.end()) {
        expected.insert(answer.interface_name);
      }
    }
    ASSERT_EQ(std::set<std::string>(recorded.begin(), recorded.end()), expected)
        << "trial " << trial;
    ASSERT_EQ(recorded.size(), expected.size()) << "each once, trial " << trial;
    // the table's order
    std::vector<std::string> in_table;
    for (const InterfaceNetwork& answer : current) {
      if (expected.contains(answer.interface_name)) in_table.push_back(answer.interface_name);
    }
    if (!chosen.empty() && std::find(in_table.begin(), in_table.end(), chosen) == in_table.end()) {
      in_table.push_back(chosen);
    }
    ASSERT_EQ(recorded, in_table) << "trial " << trial;
  }
}

}  // namespace
}  // namespace ombrisk
