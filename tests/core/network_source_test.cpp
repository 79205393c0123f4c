// Each interface its own network where the system names none, and which interfaces are tunnels
// by their kind alone.
#include "stats/network_source.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/fake_network_source.h"

namespace ombrisk {
namespace {

constexpr std::uint32_t kEthernet = 6;
constexpr std::uint32_t kOther = 1;
constexpr std::uint32_t kWifi = 71;
const std::string kDevice = "\\DEVICE\\TCPIP_{6B29FC40-CA47-1067-B31D-00DD010662DA}";

TEST(NetworkSourceTest, TunnelsByTheirKind) {
  struct Case {
    std::string name;
    std::uint32_t type;
    bool tunnel;
  };
  const std::vector<Case> cases{
      {"tun0", kOther, true},
      {"tun12", kOther, true},
      {"wg0", kOther, true},
      {"ppp0", kOther, true},
      {"ppp0", kIfTypePpp, true},
      {"gre1", kIfTypeTunnel, true},
      // a Windows VPN adapter is known by its type, its name being a device path
      {kDevice, kIfTypePpp, true},
      {kDevice, kIfTypeTunnel, true},
      {kDevice, kEthernet, false},
      {"eth0", kEthernet, false},
      {"wlan0", kWifi, false},
      // a prefix alone, or one followed by anything but a number, names no tunnel
      {"tun", kOther, false},
      {"tunnel0", kOther, false},
      {"wg-home", kOther, false},
      {"wgx1", kOther, false},
      {"pppoe", kOther, false},
      {"vtun0", kOther, false},
      {"", kOther, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsTunnelKind({c.name, c.name, c.type}), c.tunnel) << c.name << " type " << c.type;
  }
}

TEST(NetworkSourceTest, EachInterfaceItsOwnNetworkNamedAsItIsShown) {
  const std::string intel = "Intel(R) Wi-Fi 6 AX201 160MHz";
  EXPECT_EQ(OwnNetwork({"wlan0", "wlan0", kWifi}),
            (Network{"wlan0", "wlan0", Metered::kUnknown, false}));
  // Windows: kept by the device path, shown by the description
  EXPECT_EQ(OwnNetwork({kDevice, intel, kWifi}),
            (Network{kDevice, intel, Metered::kUnknown, false}));
  // nothing to show: the name
  EXPECT_EQ(OwnNetwork({"eth1", "", kEthernet}),
            (Network{"eth1", "eth1", Metered::kUnknown, false}));
  EXPECT_EQ(OwnNetwork({"tun0", "tun0", kOther}),
            (Network{"tun0", "tun0", Metered::kUnknown, true}));
}

TEST(NetworkSourceTest, WithoutASystemSourceNothingChangesAndEachAnswerIsTheInterfaces) {
  OwnNetworkSource source;
  int calls = 0;
  source.SetChanged([&calls] { ++calls; });
  source.Reread();
  for (const TableInterface& row : std::vector<TableInterface>{
           {"wlan0", "wlan0", kWifi}, {"usb0", "usb0", kEthernet}, {"wg0", "wg0", kOther}}) {
    EXPECT_EQ(source.NetworkOf(row), OwnNetwork(row)) << row.name;
  }
  EXPECT_EQ(calls, 0);
}

TEST(NetworkSourceTest, TheFakeAnswersWhatItWasToldAndCallsBackOnEachChange) {
  testing::FakeNetworkSource source;
  int calls = 0;
  source.SetChanged([&calls] { ++calls; });
  const TableInterface wlan0{"wlan0", "wlan0", kWifi};
  EXPECT_EQ(source.NetworkOf(wlan0), OwnNetwork(wlan0));
  const Network hotspot{"5f1c", "Pixel hotspot", Metered::kYes, false};
  source.Join("wlan0", hotspot);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(source.NetworkOf(wlan0), hotspot);
  source.Leave("wlan0");
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(source.NetworkOf(wlan0), OwnNetwork(wlan0));
}

}  // namespace
}  // namespace ombrisk
