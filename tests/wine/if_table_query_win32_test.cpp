// The system's interface table through GetIfTable, as Wine reports the host's interfaces: one
// row per host interface, its description the interface's name and its index the kernel's. The
// test reads the host's own view through Wine's Z: drive (/proc/net/dev and /sys/class/net) and
// compares names, indexes and the loopback's type; counters move, so they are compared only
// against GetIfTable2's readings taken just before and just after the reader's.
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

// iphlpapi.h builds on windows.h; its GetIfTable2 row types need winsock2's address types,
// which winsock2.h must bring in ahead of windows.h.
// clang-format off
#include <winsock2.h>
#include <ws2ipdef.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on
// The test calls GetIfTable2 itself; windows.h's MessageBox macro would rename the seam.
#undef MessageBox

#include "base/message_box.h"
#include "stats/c_ip_helper.h"
#include "stats/if_table.h"
#include "stats/if_table_query_win32.h"

namespace ombrisk {
namespace {

// The host's interfaces by name, with their kernel index.
std::map<std::string, std::uint32_t> HostInterfaces() {
  std::map<std::string, std::uint32_t> interfaces;
  std::ifstream dev("Z:\\proc\\net\\dev");
  std::string line;
  while (std::getline(dev, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;  // the two heading lines
    std::string name = line.substr(0, colon);
    name.erase(0, name.find_first_not_of(' '));
    std::ifstream index_file("Z:\\sys\\class\\net\\" + name + "\\ifindex");
    std::uint32_t index = 0;
    index_file >> index;
    interfaces[name] = index;
  }
  return interfaces;
}

class CountingMessageBox final : public MessageBox {
 public:
  void Show(const std::string&, const std::string&) override { ++shown; }
  int shown = 0;
};

TEST(IfTableQueryWin32, AnswersTheSizeQueryThenFillsTheTable) {
  const auto host = HostInterfaces();
  ASSERT_FALSE(host.empty()) << "the host's /proc/net/dev could not be read through Z:";
  IfTableQueryWin32 table;

  std::uint32_t size = 0;
  EXPECT_EQ(table.GetIfTable(nullptr, &size, false), if_table::kErrorInsufficientBuffer);
  ASSERT_GE(size, if_table::kCountSize + host.size() * if_table::kRowSize);

  std::vector<std::uint8_t> buffer(size);
  ASSERT_EQ(table.GetIfTable(buffer.data(), &size, false), if_table::kNoError);
  std::uint32_t rows = 0;
  std::copy_n(buffer.begin(), sizeof rows, reinterpret_cast<std::uint8_t*>(&rows));
  EXPECT_EQ(rows, host.size());
}

TEST(IfTableQueryWin32, TheReaderListsTheHostsInterfacesByNameAndIndex) {
  const auto host = HostInterfaces();
  ASSERT_FALSE(host.empty());
  IfTableQueryWin32 table;
  CountingMessageBox message_box;
  CIpHelper reader(table, message_box);

  const auto interfaces = reader.Interfaces();
  std::map<std::string, std::uint32_t> seen;
  for (const auto& record : *interfaces) {
    seen[record->InterfaceDescription()] = record->InterfaceIndex();
    if (record->InterfaceDescription() == "lo") {
      EXPECT_EQ(record->InterfaceType(), 24u);  // software loopback
      EXPECT_EQ(record->AdapterAddress(), "");
    }
  }
  EXPECT_EQ(seen, host);
  EXPECT_TRUE(seen.contains("lo"));
  EXPECT_EQ(message_box.shown, 0);
}

// GetIfTable2's octet counters by interface index; the test calls it directly.
struct Wide {
  std::uint64_t in = 0;
  std::uint64_t out = 0;
};
std::map<std::uint32_t, Wide> Table2() {
  std::map<std::uint32_t, Wide> rows;
  PMIB_IF_TABLE2 table = nullptr;
  if (GetIfTable2(&table) != NO_ERROR) return rows;
  const MIB_IF_ROW2* row = table->Table;
  for (ULONG i = 0; i < table->NumEntries; ++i) {
    rows[row[i].InterfaceIndex] = {row[i].InOctets, row[i].OutOctets};
  }
  FreeMibTable(table);
  return rows;
}

TEST(IfTableQueryWin32, EveryRowCarriesTheFullCountersOfGetIfTable2) {
  IfTableQueryWin32 table;
  CountingMessageBox message_box;
  CIpHelper reader(table, message_box);

  // Counters only grow: the reader's figure lies between a reading before and one after.
  const auto before = Table2();
  ASSERT_FALSE(before.empty()) << "GetIfTable2 gave nothing";
  const auto interfaces = reader.Interfaces();
  const auto after = Table2();
  ASSERT_GT(interfaces->Count(), 0);
  bool saw_loopback = false;
  for (const auto& record : *interfaces) {
    SCOPED_TRACE(record->InterfaceDescription());
    const auto first = before.find(record->InterfaceIndex());
    const auto last = after.find(record->InterfaceIndex());
    ASSERT_NE(first, before.end());
    ASSERT_NE(last, after.end());
    EXPECT_TRUE(record->HasOctets64());
    EXPECT_LE(first->second.in, record->OctetsReceived64());
    EXPECT_LE(record->OctetsReceived64(), last->second.in);
    EXPECT_LE(first->second.out, record->OctetsSent64());
    EXPECT_LE(record->OctetsSent64(), last->second.out);
    // A quiet interface did not move between the readings: the table's 32-bit counters, read
    // in between, are the low halves of the full ones.
    if (first->second.in == last->second.in) {
      EXPECT_EQ(record->OctetsReceived64(), first->second.in);
      EXPECT_EQ(record->OctetsReceived(), static_cast<std::uint32_t>(first->second.in));
    }
    if (first->second.out == last->second.out) {
      EXPECT_EQ(record->OctetsSent64(), first->second.out);
      EXPECT_EQ(record->OctetsSent(), static_cast<std::uint32_t>(first->second.out));
    }
    saw_loopback = saw_loopback || record->InterfaceType() == 24;
  }
  EXPECT_TRUE(saw_loopback);
  EXPECT_EQ(message_box.shown, 0);
}

// Nothing of a fill is handed out after the size query of the next read.
TEST(IfTableQueryWin32, FullCountersBelongToTheLastFillOnly) {
  IfTableQueryWin32 table;
  EXPECT_TRUE(table.Octets64().empty());
  std::uint32_t size = 0;
  ASSERT_EQ(table.GetIfTable(nullptr, &size, false), if_table::kErrorInsufficientBuffer);
  EXPECT_TRUE(table.Octets64().empty());
  std::vector<std::uint8_t> buffer(size);
  ASSERT_EQ(table.GetIfTable(buffer.data(), &size, false), if_table::kNoError);
  std::uint32_t rows = 0;
  std::copy_n(buffer.begin(), sizeof rows, reinterpret_cast<std::uint8_t*>(&rows));
  EXPECT_EQ(table.Octets64().size(), rows);
  size = 0;
  ASSERT_EQ(table.GetIfTable(nullptr, &size, false), if_table::kErrorInsufficientBuffer);
  EXPECT_TRUE(table.Octets64().empty());
}

TEST(IfTableQueryWin32, DescriptionsAreDecodedFromTheAnsiCodePageWithTheirNuls) {
  IfTableQueryWin32 table;
  EXPECT_EQ(table.DecodeDescription(std::string("eth0\0\0", 6)), std::string("eth0\0\0", 6));
  EXPECT_EQ(table.DecodeDescription(""), "");
}

}  // namespace
}  // namespace ombrisk
