// The Network List Manager's networks under Wine, which has no real one: where the class is
// missing each interface is its own network, the system's interfaces get either that or a
// network named by a GUID, nothing crashes, and a reading that found nothing new calls no one
// back. The adapter GUID is read from a row's name as Windows writes it.
#include "stats/network_source_win32.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <netlistmgr.h>
// clang-format on

#include "base/wide_win32.h"
#include "tests/support/fake_network_source.h"

namespace ombrisk {
namespace {

constexpr std::uint32_t kEthernet = 6;

TEST(NetworkSourceWin32Test, TheAdapterGuidARowsNameCarries) {
  struct Case {
    std::string name;
    std::string guid;
  };
  const std::vector<Case> cases{
      {"\\DEVICE\\TCPIP_{6b29fc40-ca47-1067-b31d-00dd010662da}",
       "{6B29FC40-CA47-1067-B31D-00DD010662DA}"},
      {"\\DEVICE\\TCPIP_{6B29FC40-CA47-1067-B31D-00DD010662DA}",
       "{6B29FC40-CA47-1067-B31D-00DD010662DA}"},
      {"{00000000-0000-0000-0000-000000000001}", "{00000000-0000-0000-0000-000000000001}"},
      {"eth0", ""},
      {"", ""},
      {"\\DEVICE\\TCPIP_{6B29FC40-CA47-1067-B31D-00DD010662DA", ""},    // unclosed
      {"\\DEVICE\\TCPIP_{6B29FC40-CA47-1067-B31D-00DD010662D}", ""},    // a digit short
      {"\\DEVICE\\TCPIP_{6B29FC40-CA47-1067-B31D-00DD010662DAA}", ""},  // one too many
      {"\\DEVICE\\TCPIP_{6B29FC40-CA47-1067-B31DX00DD010662DA}", ""},   // no hyphen
      {"\\DEVICE\\TCPIP_{6B29FC40-CA47-1067-B31D-00DD010662DG}", ""},   // no hex digit
  };
  for (const Case& c : cases) EXPECT_EQ(NetworkSourceWin32::AdapterGuid(c.name), c.guid) << c.name;
}

TEST(NetworkSourceWin32Test, MeteredByTheConnectionsCost) {
  struct Case {
    DWORD cost;
    Metered metered;
  };
  const std::vector<Case> cases{
      {NLM_CONNECTION_COST_UNKNOWN, Metered::kUnknown},
      {NLM_CONNECTION_COST_UNRESTRICTED, Metered::kNo},
      {NLM_CONNECTION_COST_FIXED, Metered::kYes},
      {NLM_CONNECTION_COST_VARIABLE, Metered::kYes},
      // what the limits and roaming add changes nothing
      {NLM_CONNECTION_COST_FIXED | NLM_CONNECTION_COST_OVERDATALIMIT, Metered::kYes},
      {NLM_CONNECTION_COST_VARIABLE | NLM_CONNECTION_COST_ROAMING, Metered::kYes},
      {NLM_CONNECTION_COST_UNRESTRICTED | NLM_CONNECTION_COST_CONGESTED, Metered::kNo},
      {NLM_CONNECTION_COST_ROAMING, Metered::kUnknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NetworkSourceWin32::MeteredFromCost(c.cost), c.metered) << std::hex << c.cost;
  }
}

TEST(NetworkSourceWin32Test, WithoutTheClassEachInterfaceIsItsOwnNetwork) {
  // a class id no system registers
  const GUID missing{0x0b5e7c1a, 0x2d4f, 0x4e6a, {0x9c, 0x11, 0x7a, 0x3d, 0x55, 0x60, 0x12, 0xef}};
  NetworkSourceWin32 source(&missing);
  EXPECT_FALSE(source.Running());
  int calls = 0;
  source.SetChanged([&calls] { ++calls; });
  const TableInterface row{"\\DEVICE\\TCPIP_{6B29FC40-CA47-1067-B31D-00DD010662DA}",
                           "Intel(R) Ethernet Connection I219-V", kEthernet};
  EXPECT_EQ(source.NetworkOf(row), OwnNetwork(row));
  const TableInterface vpn{"\\DEVICE\\TCPIP_{11111111-2222-3333-4444-555555555555}",
                           "WAN Miniport (PPTP)", kIfTypePpp};
  EXPECT_EQ(source.NetworkOf(vpn), (Network{vpn.name, vpn.shown_name, Metered::kUnknown, true}));
  source.Reread();
  EXPECT_EQ(calls, 0);
}

// The system's own interface table, as Wine reports the host's interfaces.
std::vector<TableInterface> SystemInterfaces() {
  std::vector<TableInterface> rows;
  ULONG size = 0;
  if (GetIfTable(nullptr, &size, FALSE) != ERROR_INSUFFICIENT_BUFFER) return rows;
  std::vector<std::uint8_t> buffer(size);
  auto* table = reinterpret_cast<MIB_IFTABLE*>(buffer.data());
  if (GetIfTable(table, &size, FALSE) != NO_ERROR) return rows;
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    const MIB_IFROW& row = table->table[i];
    const std::string description(reinterpret_cast<const char*>(row.bDescr), row.dwDescrLen);
    rows.push_back({Utf8FromWide(row.wszName), description, row.dwType});
  }
  return rows;
}

TEST(NetworkSourceWin32Test, TheSystemsInterfacesEachOnANetworkOrTheirOwn) {
  NetworkSourceWin32 source;
  int calls = 0;
  source.SetChanged([&calls] { ++calls; });
  const std::vector<TableInterface> rows = SystemInterfaces();
  ASSERT_FALSE(rows.empty()) << "Wine shows the host's interfaces, the loopback at least";
  for (const TableInterface& row : rows) {
    const Network network = source.NetworkOf(row);
    if (network == OwnNetwork(row)) continue;
    // a network the Network List Manager names: its GUID as the id, a name, on a row that
    // carries an adapter GUID
    EXPECT_TRUE(source.Running());
    EXPECT_FALSE(NetworkSourceWin32::AdapterGuid(row.name).empty()) << row.name;
    EXPECT_EQ(NetworkSourceWin32::AdapterGuid(network.id), network.id) << row.name;
    EXPECT_FALSE(network.name.empty()) << row.name;
    EXPECT_EQ(network.tunnel, IsTunnelKind(row)) << row.name;
  }
  // a row with no GUID in its name is its own network whatever the system knows
  const TableInterface plain{"eth0", "eth0", kEthernet};
  EXPECT_EQ(source.NetworkOf(plain), OwnNetwork(plain));
  // nothing moved between two readings: no one is called back
  source.Reread();
  source.Reread();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace ombrisk
