// The metered interface's full counts: the source's 64-bit counters as they are, 32-bit ones
// carried past 2^32, and a count of its own for each interface.
#include "stats/meter.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace ombrisk {

bool operator==(const Octets& a, const Octets& b) {
  return a.received == b.received && a.sent == b.sent;
}

namespace {

constexpr std::uint64_t k2To32 = 4294967296u;
const CInterfaces kTable;  // the table the records come from: not looked at by these cases

CInterface Record32(const std::string& name, std::uint32_t index, std::uint32_t received,
                    std::uint32_t sent) {
  CInterface record;
  record.SetInterfaceName(name);
  record.SetInterfaceIndex(index);
  record.SetOctetsReceived(received);
  record.SetOctetsSent(sent);
  return record;
}

CInterface Record64(const std::string& name, std::uint32_t index, std::uint64_t received,
                    std::uint64_t sent) {
  CInterface record =
      Record32(name, index, static_cast<std::uint32_t>(received), static_cast<std::uint32_t>(sent));
  record.SetOctetsReceived64(received);
  record.SetOctetsSent64(sent);
  record.SetHasOctets64(true);
  return record;
}

TEST(MeterTest, FullCountersAreTakenAsTheyAre) {
  Meter meter;
  EXPECT_EQ(meter.CountedName(), "");
  EXPECT_EQ(meter.Read(kTable, Record64("eth0", 2, 5 * k2To32 + 7, 3), 0),
            (Octets{5 * k2To32 + 7, 3}));
  EXPECT_EQ(meter.CountedName(), "eth0");
}

TEST(MeterTest, ThirtyTwoBitCountersAreCarriedPastTheirTop) {
  Meter meter;
  EXPECT_EQ(meter.Read(kTable, Record32("eth0", 2, 0xFFFFFF00u, 10), 0), (Octets{0xFFFFFF00u, 10}));
  // 0x200 octets later, 200 ms on: a wrap, well within what a link carries, or a restart
  // that carried 0x100 since: the smaller goes on past 2^32.
  EXPECT_EQ(meter.Read(kTable, Record32("eth0", 2, 0x100u, 20), 200), (Octets{k2To32, 20}));
  // After a full reading, a 32-bit one goes on from it.
  EXPECT_EQ(meter.Read(kTable, Record64("eth0", 2, 3 * k2To32 + 50, 30), 400),
            (Octets{3 * k2To32 + 50, 30}));
  EXPECT_EQ(meter.Read(kTable, Record32("eth0", 2, 60, 40), 600), (Octets{3 * k2To32 + 60, 40}));
}

TEST(MeterTest, AnotherInterfaceStartsItsOwnCount) {
  Meter meter;
  meter.Read(kTable, Record32("eth0", 2, 0xFFFFFF00u, 0), 0);
  meter.Read(kTable, Record32("eth0", 2, 0x100u, 0), 200);  // carried past 2^32
  // Another name at the same index, then another index with the same name: each starts anew,
  // its first reading its count.
  EXPECT_EQ(meter.Read(kTable, Record32("wlan0", 2, 0x200u, 0), 400), (Octets{0x200u, 0}));
  EXPECT_EQ(meter.CountedName(), "wlan0");
  EXPECT_EQ(meter.Read(kTable, Record32("wlan0", 3, 0x100u, 0), 600), (Octets{0x100u, 0}));
}

}  // namespace
}  // namespace ombrisk
