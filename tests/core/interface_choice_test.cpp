// Which interface is metered: the chosen one by its name wherever it stands, the stored
// position standing in while it has not appeared since the start, nothing while it is gone
// after it was metered; and only a user's pick changes the choice.
#include "window/interface_choice.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ombrisk {
namespace {

CInterfaces Snapshot(std::initializer_list<const char*> names) {
  CInterfaces interfaces;
  for (const char* name : names) {
    CInterfacePtr record = std::make_shared<CInterface>();
    record->SetInterfaceName(name);
    interfaces.Add(record);
  }
  return interfaces;
}

InterfaceChoice Filled(std::initializer_list<const char*> entries, const std::string& chosen) {
  InterfaceChoice choice;
  for (const char* name : entries) choice.AddEntry(name);
  choice.SetChosenName(chosen);
  return choice;
}

using Target = InterfaceChoice::Target;

void ExpectTarget(const std::optional<Target>& got, std::optional<Target> want) {
  ASSERT_EQ(got.has_value(), want.has_value());
  if (!want) return;
  EXPECT_EQ(got->position, want->position);
  EXPECT_EQ(got->by_name, want->by_name);
}

TEST(InterfaceChoiceTest, TheChosenNameIsFoundWhereverItStands) {
  InterfaceChoice choice = Filled({"lo", "eth0", "wlan0"}, "wlan0");
  EXPECT_EQ(choice.EntryOfChosenName(), 2);
  // A VPN came up before it: position 4 now, selection still at 3.
  ExpectTarget(choice.Locate(Snapshot({"lo", "tun0", "eth0", "wlan0"}), 3), Target{4, true});
  // Gone while it was metered: nothing stands in for it.
  EXPECT_FALSE(choice.Locate(Snapshot({"lo", "eth0"}), 2).has_value());
  // Back at another place.
  ExpectTarget(choice.Locate(Snapshot({"wlan0", "lo"}), 3), Target{1, true});
}

TEST(InterfaceChoiceTest, AnAbsentChoiceLetsTheStoredPositionStandInUntilItAppears) {
  InterfaceChoice choice = Filled({"lo", "eth0"}, "ppp0");
  EXPECT_EQ(choice.EntryOfChosenName(), std::nullopt);
  ExpectTarget(choice.Locate(Snapshot({"lo", "eth0"}), 2), Target{2, false});
  // Past the end of the table: nothing this time, and the stand-in rule stays.
  EXPECT_FALSE(choice.Locate(Snapshot({"lo"}), 2).has_value());
  ExpectTarget(choice.Locate(Snapshot({"lo", "eth0"}), 2), Target{2, false});
  // The modem comes up: metered by its name from now on...
  ExpectTarget(choice.Locate(Snapshot({"lo", "eth0", "ppp0"}), 2), Target{3, true});
  // ...and when it goes, nothing stands in for it any more.
  EXPECT_FALSE(choice.Locate(Snapshot({"lo", "eth0"}), 2).has_value());
  EXPECT_EQ(choice.ChosenName(), "ppp0");
}

TEST(InterfaceChoiceTest, WithoutANameThePositionIsMeteredWhileTheTableReachesIt) {
  InterfaceChoice choice = Filled({"lo", "eth0"}, "");
  EXPECT_EQ(choice.EntryOfChosenName(), std::nullopt);
  ExpectTarget(choice.Locate(Snapshot({"lo", "eth0"}), 2), Target{2, false});
  ExpectTarget(choice.Locate(Snapshot({"lo", "eth0"}), 1), Target{1, false});
  EXPECT_FALSE(choice.Locate(Snapshot({"lo"}), 2).has_value());
}

TEST(InterfaceChoiceTest, APickNamesTheChoiceAndEndsStandingIn) {
  InterfaceChoice choice = Filled({"lo", "eth0", ""}, "ppp0");
  choice.EntryOfChosenName();  // absent: standing in
  EXPECT_FALSE(choice.Picked(-1));
  EXPECT_FALSE(choice.Picked(3));
  EXPECT_EQ(choice.ChosenName(), "ppp0");
  // An entry without a name changes nothing stored, but the user chose: no standing in.
  EXPECT_FALSE(choice.Picked(2));
  EXPECT_FALSE(choice.Locate(Snapshot({"lo", "eth0", ""}), 2).has_value());
  EXPECT_TRUE(choice.Picked(1));
  EXPECT_EQ(choice.ChosenName(), "eth0");
  EXPECT_FALSE(choice.Picked(1));  // the same again: nothing new to store
}

TEST(InterfaceChoiceTest, ARecordConfirmsATargetByName) {
  InterfaceChoice choice = Filled({"eth0"}, "eth0");
  CInterface eth0;
  eth0.SetInterfaceName("eth0");
  CInterface other;
  other.SetInterfaceName("wlan0");
  EXPECT_TRUE(choice.Confirms(eth0, Target{1, true}));
  EXPECT_FALSE(choice.Confirms(other, Target{1, true}));
  EXPECT_TRUE(choice.Confirms(other, Target{1, false}));  // by position: any record there
}

}  // namespace
}  // namespace ombrisk
