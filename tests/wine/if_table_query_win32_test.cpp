// The system's interface table through GetIfTable, as Wine reports the host's interfaces: one
// row per host interface, its description the interface's name and its index the kernel's. The
// test reads the host's own view through Wine's Z: drive (/proc/net/dev and /sys/class/net) and
// compares names, indexes and the loopback's type; counters move, so they are not compared.
#include "stats/if_table.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/message_box.h"
#include "stats/c_ip_helper.h"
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

TEST(IfTableQueryWin32, DescriptionsAreDecodedFromTheAnsiCodePageWithTheirNuls) {
  IfTableQueryWin32 table;
  EXPECT_EQ(table.DecodeDescription(std::string("eth0\0\0", 6)), std::string("eth0\0\0", 6));
  EXPECT_EQ(table.DecodeDescription(""), "");
}

}  // namespace
}  // namespace ombrisk
