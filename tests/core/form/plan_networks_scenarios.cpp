// A plan sold for a network, in the form: the phone's hotspot charged and the home Wi-Fi on the
// same adapter recorded and not charged, the tip saying so; one network reached over two
// interfaces is one plan; a tunnel whose traffic travels inside a counted link is not counted
// again; without a network source the chosen interface is the plan's, as before. A rouble a
// megabyte received, a budget of 100.
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ledger/ledger_text.h"
#include "ledger/plan.h"
#include "tests/support/fake_network_source.h"
#include "tests/support/form_harness.h"
#include "window/frm_interfaces.h"

namespace ombrisk {
namespace {

using testing::FakeNetworkSource;
using testing::FormHarness;
using testing::IfRow;

constexpr std::uint64_t kMiB = 1048576;
constexpr LocalDate kDec13{2026, 12, 13};  // the fake clock's today
constexpr std::uint32_t kOperational = 5;
const Network kHotspot{"sim-uuid", "Телефон", Metered::kYes, false};
const Network kHome{"home-uuid", "Дом", Metered::kNo, false};

IfRow Link(const std::string& name, std::uint32_t index, std::uint64_t received,
           std::uint32_t type = 71) {
  IfRow row = testing::Row(name + " card", static_cast<std::uint32_t>(received), 0);
  row.name = std::u16string(name.begin(), name.end());
  row.index = index;
  row.type = type;
  row.oper_status = kOperational;
  row.in_octets64 = received;
  return row;
}

struct Counters {
  std::uint64_t wlan0 = 0;
  std::uint64_t usb0 = 0;
  std::uint64_t tun0 = 0;
};

class NetworksTest : public ::testing::Test {
 protected:
  frmInterfaces& Start(NetworkSource* networks_source, const std::string& networks = "sim-uuid",
                       const std::string& chosen = "wlan0") {
    h.with_ledger = true;
    h.networks = networks_source;
    h.Store(settings::kText1, "1");
    h.Store(settings::kText2, "0");
    h.Store(settings::kPlanBudget, "100");
    h.Store(settings::kPlanNetworks, networks);
    h.Store(settings::kInterfaceName, chosen);
    SetRows();
    frmInterfaces& form = h.Start();
    form.Timer2_Timer();  // the first reading of the run: the ledger's baseline
    return form;
  }

  void SetRows() {
    h.table.SetRows({Link("wlan0", 1, counters.wlan0), Link("usb0", 2, counters.usb0, 6),
                     Link("tun0", 3, counters.tun0, 131)});
  }

  // A tick later (the timer's 200 ms) with the counters as they are now.
  void Tick(frmInterfaces& form) {
    SetRows();
    h.clock.monotonic_ms += 200;
    form.Timer2_Timer();
  }

  // The tip's second line.
  static std::string PeriodLine(frmInterfaces& form) {
    const std::string tip = form.GetTrayIcon().Tip();
    const std::size_t line = tip.find('\n');
    return line == std::string::npos ? std::string() : tip.substr(line + 1);
  }

  LedgerContent Saved() { return ParseLedgerText(h.ledger_file.content.value_or("")).content; }

  FormHarness h;
  FakeNetworkSource source;
  Counters counters;
};

TEST_F(NetworksTest, TheHotspotIsChargedAndTheHomeWiFiOnTheSameAdapterIsRecordedNotCharged) {
  source.Join("wlan0", kHotspot);
  frmInterfaces& form = Start(&source);
  counters.wlan0 += 3 * kMiB;
  Tick(form);
  EXPECT_EQ(PeriodLine(form), "За период: 3, руб. из 100,");

  // Home in the evening: 4 MiB recorded under it, the period's cost stays, the tip says why.
  source.Join("wlan0", kHome);
  counters.wlan0 += 4 * kMiB;
  Tick(form);
  EXPECT_EQ(PeriodLine(form), "За период: 3, руб. из 100,; «Дом» вне плана");

  // On the hotspot again: charged again.
  source.Join("wlan0", kHotspot);
  counters.wlan0 += kMiB;
  Tick(form);
  EXPECT_EQ(PeriodLine(form), "За период: 4, руб. из 100,");
  form.Unload();

  const LedgerContent saved = Saved();
  const auto& rows = saved.band_days.at("wlan0");
  EXPECT_EQ(rows.at(BandDay{kDec13, kNoBand, "sim-uuid"}).received, 4 * kMiB);
  EXPECT_EQ(rows.at(BandDay{kDec13, kNoBand, "home-uuid"}).received, 4 * kMiB);
  EXPECT_EQ(saved.network_names.at("home-uuid"), "Дом");
  // Both networks are offered to the plan's dialog (with the other interfaces' own), each
  // with its name, metered flag and day.
  const std::string seen = h.Stored(settings::kNetworksSeen);
  EXPECT_NE(seen.find("sim-uuid;%D0%A2%D0%B5%D0%BB%D0%B5%D1%84%D0%BE%D0%BD;yes;2026-12-13"),
            std::string::npos)
      << seen;
  EXPECT_NE(seen.find("home-uuid;%D0%94%D0%BE%D0%BC;no;2026-12-13"), std::string::npos) << seen;
}

TEST_F(NetworksTest, OneNetworkOverTwoInterfacesIsOnePlan) {
  source.Join("wlan0", kHotspot);
  source.Join("usb0", kHotspot);  // the same SIM over USB tethering, not chosen
  frmInterfaces& form = Start(&source);
  counters.wlan0 += 2 * kMiB;
  counters.usb0 += 5 * kMiB;
  Tick(form);
  EXPECT_EQ(PeriodLine(form), "За период: 7, руб. из 100,");
  form.Unload();
  EXPECT_EQ(Saved().band_days.at("usb0").at(BandDay{kDec13, kNoBand, "sim-uuid"}).received,
            5 * kMiB);
}

TEST_F(NetworksTest, ATunnelInsideACountedLinkIsNotCountedAgain) {
  source.Join("wlan0", kHotspot);
  Network tunnel = kHotspot;
  tunnel.tunnel = true;  // a VPN the plan's network carries
  source.Join("tun0", tunnel);
  frmInterfaces& form = Start(&source);
  counters.wlan0 += 3 * kMiB;  // the tunnel's 2 MiB travel inside these
  counters.tun0 += 2 * kMiB;
  Tick(form);
  EXPECT_EQ(PeriodLine(form), "За период: 3, руб. из 100,");
  form.Unload();
  EXPECT_FALSE(Saved().band_days.contains("tun0"));
}

TEST_F(NetworksTest, AChosenTunnelInsideACountedLinkIsCountedOnceOnTheLink) {
  // PPPoE: the ppp link chosen in the window travels inside the Ethernet NetworkManager names
  // on the same connection; what passes counts on both.
  source.Join("wlan0", kHotspot);
  Network tunnel = kHotspot;
  tunnel.tunnel = true;
  source.Join("tun0", tunnel);
  frmInterfaces& form = Start(&source, "sim-uuid", "tun0");
  counters.wlan0 += 3 * kMiB;
  counters.tun0 += 3 * kMiB;
  Tick(form);
  EXPECT_EQ(PeriodLine(form), "За период: 3, руб. из 100,");
  form.Unload();
  EXPECT_FALSE(Saved().band_days.contains("tun0"));
  EXPECT_EQ(Saved().band_days.at("wlan0").at(BandDay{kDec13, kNoBand, "sim-uuid"}).received,
            3 * kMiB);
}

TEST_F(NetworksTest, AnInterfaceOnAnotherNetworkIsNotRecordedUnlessChosen) {
  source.Join("wlan0", kHotspot);
  source.Join("usb0", kHome);
  frmInterfaces& form = Start(&source);
  counters.usb0 += 5 * kMiB;
  Tick(form);
  form.Unload();
  EXPECT_FALSE(Saved().band_days.contains("usb0"));
  EXPECT_FALSE(Saved().days.contains("usb0"));
}

TEST_F(NetworksTest, WithoutANetworkSourceTheChosenInterfaceIsThePlansAsBefore) {
  frmInterfaces& form = Start(nullptr);
  counters.wlan0 += 3 * kMiB;
  counters.usb0 += 5 * kMiB;
  Tick(form);
  EXPECT_EQ(PeriodLine(form), "За период: 3, руб. из 100,");
  form.Unload();
  const LedgerContent saved = Saved();
  EXPECT_TRUE(saved.band_days.empty());
  EXPECT_EQ(saved.days.at("wlan0").at(kDec13).received, 3 * kMiB);
  // A file of the plain kind, as before networks.
  EXPECT_TRUE(
      h.ledger_file.content.value_or("").starts_with("\xEF\xBB\xBF" + std::string(kLedgerHeader)));
}

TEST_F(NetworksTest, WithoutAPlanNothingOfTheNetworksIsWritten) {
  source.Join("wlan0", kHotspot);
  h.with_ledger = true;
  h.networks = &source;
  h.Store(settings::kText1, "1");
  h.Store(settings::kInterfaceName, "wlan0");
  SetRows();
  frmInterfaces& form = h.Start();
  form.Timer2_Timer();
  counters.wlan0 += kMiB;
  Tick(form);
  form.Unload();
  EXPECT_EQ(h.Stored(settings::kNetworksSeen), "<missing>");
  EXPECT_TRUE(Saved().band_days.empty());
}

}  // namespace
}  // namespace ombrisk
