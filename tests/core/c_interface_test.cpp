/*
 * Checks that a CInterface record is plain storage: what is set is read back unchanged, and
 * setting one property disturbs no other. The 32-bit numbers and the texts are listed in tables of
 * getter and setter pointers, and the tests loop over these, so a property added to a table is
 * covered by each loop at once. The date and the full 64-bit counters with their flag are outside
 * the tables and are checked by name.
 */
#include "stats/c_interface.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ombrisk {
namespace {

// One 32-bit property as a pair of member pointers, called as (record.*p.get)(). The name serves
// only to tell in a failure message which property it was.
struct NumberProperty {
  const char* name;
  std::uint32_t (CInterface::*get)() const;
  void (CInterface::*set)(std::uint32_t);
};

// Built once, on the first call, and shared by the tests. A getter paired with another property's
// setter would show as a failed read-back.
const std::vector<NumberProperty>& NumberProperties() {
  static const std::vector<NumberProperty> properties = {
      {"OutputQueueLength", &CInterface::OutputQueueLength, &CInterface::SetOutputQueueLength},
      {"OutgoingErrors", &CInterface::OutgoingErrors, &CInterface::SetOutgoingErrors},
      {"DiscardedOutgoingPackets", &CInterface::DiscardedOutgoingPackets,
       &CInterface::SetDiscardedOutgoingPackets},
      {"NonunicastPacketsSent", &CInterface::NonunicastPacketsSent,
       &CInterface::SetNonunicastPacketsSent},
      {"UnicastPacketsSent", &CInterface::UnicastPacketsSent, &CInterface::SetUnicastPacketsSent},
      {"OctetsSent", &CInterface::OctetsSent, &CInterface::SetOctetsSent},
      {"UnknownProtocolPackets", &CInterface::UnknownProtocolPackets,
       &CInterface::SetUnknownProtocolPackets},
      {"IncomingErrors", &CInterface::IncomingErrors, &CInterface::SetIncomingErrors},
      {"DiscardedIncomingPackets", &CInterface::DiscardedIncomingPackets,
       &CInterface::SetDiscardedIncomingPackets},
      {"NonunicastPacketsReceived", &CInterface::NonunicastPacketsReceived,
       &CInterface::SetNonunicastPacketsReceived},
      {"MaximumTransmissionUnit", &CInterface::MaximumTransmissionUnit,
       &CInterface::SetMaximumTransmissionUnit},
      {"UnicastPacketsReceived", &CInterface::UnicastPacketsReceived,
       &CInterface::SetUnicastPacketsReceived},
      {"OctetsReceived", &CInterface::OctetsReceived, &CInterface::SetOctetsReceived},
      {"OperationalStatus", &CInterface::OperationalStatus, &CInterface::SetOperationalStatus},
      {"AdminStatus", &CInterface::AdminStatus, &CInterface::SetAdminStatus},
      {"Speed", &CInterface::Speed, &CInterface::SetSpeed},
      {"InterfaceType", &CInterface::InterfaceType, &CInterface::SetInterfaceType},
      {"InterfaceIndex", &CInterface::InterfaceIndex, &CInterface::SetInterfaceIndex},
  };
  return properties;
}

// Kept apart from the numbers because the signatures differ: the setter takes a string by value
// and the getter returns a const reference, valid only while the record lives.
struct TextProperty {
  const char* name;
  const std::string& (CInterface::*get)() const;
  void (CInterface::*set)(std::string);
};

const std::vector<TextProperty>& TextProperties() {
  static const std::vector<TextProperty> properties = {
      {"InterfaceDescription", &CInterface::InterfaceDescription,
       &CInterface::SetInterfaceDescription},
      {"AdapterAddress", &CInterface::AdapterAddress, &CInterface::SetAdapterAddress},
      {"InterfaceName", &CInterface::InterfaceName, &CInterface::SetInterfaceName},
  };
  return properties;
}

TEST(CInterfaceTest, NewRecordHoldsInitialValues) {
  const CInterface record;
  // Guards the table itself: a row dropped from it would otherwise just shorten the loops and let
  // its property go untested. A new 32-bit property needs a row there and a new count here.
  EXPECT_EQ(NumberProperties().size(), 18u);
  for (const auto& p : NumberProperties()) EXPECT_EQ((record.*p.get)(), 0u) << p.name;
  for (const auto& p : TextProperties()) EXPECT_EQ((record.*p.get)(), "") << p.name;
  // A double, so it has no place in the number table and is checked on its own.
  EXPECT_EQ(record.LastChange(), 0.0);
}

TEST(CInterfaceTest, NumbersAboveTheSignedRangeReadBackUnchanged) {
  // 2^31 and 2^32 - 1 are where a signed 32-bit reading would turn negative.
  for (const std::uint32_t value : {2147483648u, 4294967295u, 1u}) {
    for (const auto& p : NumberProperties()) {
      // A new record for each property, so a value left by an earlier setter cannot pass for this
      // one's.
      CInterface record;
      (record.*p.set)(value);
      EXPECT_EQ((record.*p.get)(), value) << p.name;
    }
  }
}

// Catches two properties that share a field, or a setter that writes to a neighbour, which a
// read-back of one property alone would miss.
TEST(CInterfaceTest, SettingOnePropertyLeavesEveryOtherAlone) {
  for (const auto& target : NumberProperties()) {
    CInterface record;
    (record.*target.set)(7u);
    (record.*target.set)(4294967295u);  // the second set wins
    for (const auto& p : NumberProperties()) {
      // Comparing the getter pointers tells whether p is the property just set. That one must read
      // 4294967295, the second value, and the other seventeen still 0.
      EXPECT_EQ((record.*p.get)(), p.get == target.get ? 4294967295u : 0u)
          << "set " << target.name << ", read " << p.name;
    }
    for (const auto& p : TextProperties()) EXPECT_EQ((record.*p.get)(), "") << p.name;
    EXPECT_EQ(record.LastChange(), 0.0);
  }
  for (const auto& target : TextProperties()) {
    CInterface record;
    (record.*target.set)("first");
    (record.*target.set)("second");
    for (const auto& p : TextProperties()) {
      // The same check among the texts: the target holds "second", the other two stay empty.
      EXPECT_EQ((record.*p.get)(), p.get == target.get ? "second" : "") << p.name;
    }
    for (const auto& p : NumberProperties()) EXPECT_EQ((record.*p.get)(), 0u) << p.name;
  }
  // The date is the last kind of property: setting it must leave the numbers at 0.
  CInterface dated;
  dated.SetLastChange(45000.5);
  EXPECT_EQ(dated.LastChange(), 45000.5);
  for (const auto& p : NumberProperties()) EXPECT_EQ((dated.*p.get)(), 0u) << p.name;
}

TEST(CInterfaceTest, TextsWithNulsAreKeptWhole) {
  using namespace std::string_literals;
  // The s suffix matters: it builds each string from the literal's full length. Without it the
  // text would end at its first NUL, "\0\0" would be empty, and the test would prove nothing.
  const std::vector<std::string> texts = {
      "Realtek PCIe GbE\0"s,          // a description whose length counted the NUL
      "eth\0hidden tail"s,            // NUL in the middle
      "\0\0"s,                        // nothing but NULs
      "Адаптер \xE2\x80\x94 Wi-Fi"s,  // non-ASCII UTF-8
  };
  for (const auto& text : texts) {
    for (const auto& p : TextProperties()) {
      CInterface record;
      (record.*p.set)(text);
      EXPECT_EQ((record.*p.get)().size(), text.size()) << p.name;
      EXPECT_EQ((record.*p.get)(), text) << p.name;
    }
  }
}

// 2^32 and above is what the 32-bit counters cannot hold; 2^64 - 1 is the widest counter.
TEST(CInterfaceTest, FullCountersStartEmptyAndHoldSixtyFourBits) {
  // Zero counters alone could be a real reading, so the flag must start as false to say that no
  // full figures were given.
  const CInterface fresh;
  EXPECT_FALSE(fresh.HasOctets64());
  EXPECT_EQ(fresh.OctetsReceived64(), 0u);
  EXPECT_EQ(fresh.OctetsSent64(), 0u);
  struct Case {
    const char* name;
    std::uint64_t received;
    std::uint64_t sent;
  };
  // 5 * 1,073,741,824 + 123 = 5,368,709,243, which 32 bits would cut to 1,073,741,947. The two
  // directions differ in the later cases, so swapped fields would show.
  const std::vector<Case> cases = {
      {"at 2^32", 4294967296u, 4294967296u},
      {"5 GiB + 123 and 2^64 - 1", 5368709243u, 18446744073709551615u},
      {"small", 1u, 2u},
  };
  for (const auto& c : cases) {
    CInterface record;
    record.SetOctetsReceived64(c.received);
    record.SetOctetsSent64(c.sent);
    record.SetHasOctets64(true);
    EXPECT_EQ(record.OctetsReceived64(), c.received) << c.name;
    EXPECT_EQ(record.OctetsSent64(), c.sent) << c.name;
    EXPECT_TRUE(record.HasOctets64()) << c.name;
    // The table's counters are their own properties: the full ones do not touch them.
    for (const auto& p : NumberProperties()) EXPECT_EQ((record.*p.get)(), 0u) << c.name << p.name;
  }
}

// The record derives nothing: the 32-bit counters, the full ones and the flag are separate fields.
// Whoever fills a record must set the full counters and the flag together.
TEST(CInterfaceTest, FullCountersAndTheirFlagAreSetApart) {
  CInterface record;
  record.SetOctetsReceived(4294967295u);
  record.SetOctetsSent(7u);
  EXPECT_EQ(record.OctetsReceived64(), 0u);
  EXPECT_EQ(record.OctetsSent64(), 0u);
  EXPECT_FALSE(record.HasOctets64());

  record.SetOctetsSent64(8589934592u);  // 2^33
  EXPECT_EQ(record.OctetsSent64(), 8589934592u);
  EXPECT_EQ(record.OctetsReceived64(), 0u);
  EXPECT_EQ(record.OctetsSent(), 7u);
  EXPECT_FALSE(record.HasOctets64());  // a value alone does not say the source gave one

  record.SetHasOctets64(true);
  record.SetHasOctets64(false);  // the second set wins
  EXPECT_FALSE(record.HasOctets64());
  // Clearing the flag does not zero the counters, so a reader must look at the flag before using
  // them.
  EXPECT_EQ(record.OctetsSent64(), 8589934592u);
  EXPECT_EQ(record.OctetsReceived(), 4294967295u);
}

}  // namespace
}  // namespace ombrisk
