// The chosen interface kept by its name: interfaces that come or go before it (a VPN, a
// bridge, a modem) must not make the program meter and charge another one.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/form_harness.h"
#include "window/frm_interfaces.h"

namespace ombrisk {
namespace {

using testing::FormHarness;
using testing::IfRow;

// Each interface receives its own number of mebibytes, so a caption names the interface it
// was read from: eth0 1 (shown as 1024 Кб), wlan0 3, tun0 5, br0 7.
IfRow Named(const std::u16string& name, std::uint32_t mebibytes) {
  IfRow row = testing::Row(std::string(name.begin(), name.end()) + " card", mebibytes * 1048576U);
  row.name = name;
  return row;
}
const IfRow kEth0 = Named(u"eth0", 1);
const IfRow kWlan0 = Named(u"wlan0", 3);
const IfRow kTun0 = Named(u"tun0", 5);
const IfRow kBr0 = Named(u"br0", 7);

// Started with eth0 and wlan0 and the user's pick of wlan0, the second entry.
frmInterfaces& StartOnWlan0(FormHarness& h) {
  h.table.SetRows({kEth0, kWlan0});
  frmInterfaces& form = h.Start();
  form.Combo1.UserSelect(1);
  return form;
}

TEST(ChosenInterfaceTest, APickStoresThePositionAndTheName) {
  FormHarness h;
  StartOnWlan0(h);
  EXPECT_EQ(h.Stored(settings::kInterf1), "1");
  EXPECT_EQ(h.Stored(settings::kInterfaceName), "wlan0");
}

TEST(ChosenInterfaceTest, TheTickFollowsTheNameWhenInterfacesComeAndGoBeforeIt) {
  struct Case {
    const char* what;
    std::vector<IfRow> rows;
    const char* received;  // the caption after one tick
  };
  const std::vector<Case> cases = {
      {"one inserted before", {kTun0, kEth0, kWlan0}, "Принято: 3, Мб."},
      {"two inserted before", {kTun0, kBr0, kEth0, kWlan0}, "Принято: 3, Мб."},
      {"the one before removed", {kWlan0}, "Принято: 3, Мб."},
      {"one after it", {kEth0, kWlan0, kTun0}, "Принято: 3, Мб."},
      {"removed and inserted", {kBr0, kWlan0, kTun0}, "Принято: 3, Мб."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FormHarness h;
    frmInterfaces& form = StartOnWlan0(h);
    h.table.SetRows(c.rows);
    form.Timer2_Timer();
    EXPECT_EQ(form.Label3.Caption(), c.received);
    ASSERT_NE(form.CurrentInterface(), nullptr);
    EXPECT_EQ(form.CurrentInterface()->InterfaceName(), "wlan0");
  }
}

TEST(ChosenInterfaceTest, WhileTheChosenOneIsGoneTheCaptionsKeepTheirTexts) {
  FormHarness h;
  frmInterfaces& form = StartOnWlan0(h);
  form.Timer2_Timer();
  ASSERT_EQ(form.Label3.Caption(), "Принято: 3, Мб.");
  const std::string tip = form.GetTrayIcon().Tip();

  // wlan0 gone; eth0 alone now stands where position 2 pointed before and is not metered.
  h.table.SetRows({kEth0});
  form.Timer2_Timer();
  EXPECT_EQ(form.Label3.Caption(), "Принято: 3, Мб.");
  EXPECT_EQ(form.GetTrayIcon().Tip(), tip);
  // tun0 takes its position: still not metered.
  h.table.SetRows({kEth0, kTun0});
  form.Timer2_Timer();
  EXPECT_EQ(form.Label3.Caption(), "Принято: 3, Мб.");

  // wlan0 back, at another position: metered again.
  h.table.SetRows({kEth0, kTun0, Named(u"wlan0", 9)});
  form.Timer2_Timer();
  EXPECT_EQ(form.Label3.Caption(), "Принято: 9, Мб.");
}

TEST(ChosenInterfaceTest, TheSecondSnapshotMustCarryTheSameName) {
  FormHarness h;
  frmInterfaces& form = StartOnWlan0(h);
  form.Timer2_Timer();
  ASSERT_EQ(form.Label3.Caption(), "Принято: 3, Мб.");
  // Between the tick's two reads tun0 took wlan0's place: nothing is shown from it.
  h.table.SetSteps({{{kEth0, Named(u"wlan0", 11)}}, {{kEth0, kTun0}}, {{kEth0, kWlan0}}});
  form.Timer2_Timer();
  EXPECT_EQ(form.Label3.Caption(), "Принято: 3, Мб.");
  EXPECT_EQ(form.CurrentInterface(), nullptr);
}

TEST(ChosenInterfaceTest, AtStartUpTheStoredNameWinsOverThePosition) {
  FormHarness h;
  h.Store(settings::kInterf1, "1");
  h.Store(settings::kInterfaceName, "wlan0");
  h.table.SetRows({kTun0, kBr0, kEth0, kWlan0});
  frmInterfaces& form = h.Make();
  form.Form_Load();
  EXPECT_EQ(form.Combo1.ListIndex(), 3);
  EXPECT_EQ(form.Combo1.Text(), "wlan0 card");
  // The selection's Click stored the position it has now.
  EXPECT_EQ(h.Stored(settings::kInterf1), "3");
  EXPECT_EQ(h.Stored(settings::kInterfaceName), "wlan0");
}

TEST(ChosenInterfaceTest, RefreshSelectsTheChosenOneWhereItNowStands) {
  FormHarness h;
  frmInterfaces& form = StartOnWlan0(h);
  h.table.SetRows({kTun0, kEth0, kWlan0});
  form.Command1_Click();
  EXPECT_EQ(form.Combo1.ListIndex(), 2);
  EXPECT_EQ(h.Stored(settings::kInterf1), "2");
}

TEST(ChosenInterfaceTest, ANameNotFoundFallsBackToThePositionRule) {
  struct Case {
    const char* what;
    const char* stored_position;
    int selected;
  };
  const std::vector<Case> cases = {
      {"the stored position", "1", 1},
      {"past the end: the first entry", "7", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FormHarness h;
    h.Store(settings::kInterf1, c.stored_position);
    h.Store(settings::kInterfaceName, "usb0");
    h.table.SetRows({kEth0, kWlan0});
    frmInterfaces& form = h.Make();
    form.Form_Load();
    EXPECT_EQ(form.Combo1.ListIndex(), c.selected);
    // The entry standing in is no choice of the user's: the name stays.
    EXPECT_EQ(h.Stored(settings::kInterfaceName), "usb0");
    EXPECT_EQ(form.ChosenName(), "usb0");
  }
}

TEST(ChosenInterfaceTest, AnInterfaceAbsentAtStartIsStoodInForUntilItComes) {
  // A start at logon before the modem is up: usb0, chosen by name, is not in the table.
  FormHarness h;
  h.Store(settings::kInterf1, "1");
  h.Store(settings::kInterfaceName, "usb0");
  h.table.SetRows({kEth0, kWlan0});
  frmInterfaces& form = h.Make();
  form.Form_Load();

  // The stored position's entry is metered meanwhile, as without a name.
  form.Timer2_Timer();
  EXPECT_EQ(form.Label3.Caption(), "Принято: 3, Мб.");
  form.Command1_Click();  // a refresh finds it absent still
  form.Timer2_Timer();
  EXPECT_EQ(form.Label3.Caption(), "Принято: 3, Мб.");

  // The modem comes up: usb0 is metered by its name, wherever it stands.
  h.table.SetRows({Named(u"usb0", 11), kEth0, kWlan0});
  form.Timer2_Timer();
  EXPECT_EQ(form.Label3.Caption(), "Принято: 11, Мб.");
  ASSERT_NE(form.CurrentInterface(), nullptr);
  EXPECT_EQ(form.CurrentInterface()->InterfaceName(), "usb0");

  // Through all of it, and the shutdown, the user's choice stayed.
  form.Unload();
  EXPECT_EQ(h.Stored(settings::kInterfaceName), "usb0");
}

TEST(ChosenInterfaceTest, SettingsWithoutANameKeepThePositionUntilTheUserPicks) {
  FormHarness h;
  h.Store(settings::kInterf1, "1");
  h.table.SetRows({kEth0, kWlan0});
  frmInterfaces& form = h.Make();
  form.Form_Load();
  EXPECT_EQ(form.Combo1.ListIndex(), 1);
  EXPECT_EQ(h.Stored(settings::kInterfaceName), "<missing>");
  EXPECT_EQ(form.ChosenName(), "");

  // As before: the tick meters whatever stands at the stored position.
  h.table.SetRows({kTun0, kEth0, kWlan0});
  form.Timer2_Timer();
  EXPECT_EQ(form.Label3.Caption(), "Принято: 1024, Кб.");  // eth0's mebibyte
  EXPECT_EQ(h.Stored(settings::kInterfaceName), "<missing>");

  // The user's pick starts keeping the interface by its name.
  form.Command1_Click();
  form.Combo1.UserSelect(2);
  EXPECT_EQ(h.Stored(settings::kInterfaceName), "wlan0");
  h.table.SetRows({kWlan0});
  form.Timer2_Timer();
  EXPECT_EQ(form.Label3.Caption(), "Принято: 3, Мб.");
}

}  // namespace
}  // namespace ombrisk
