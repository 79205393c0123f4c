// A plan sold for networks: the ledger records each reading under the network its interface is
// on, and the period's figures count the networks the plan names, on whichever interface,
// leaving the others' traffic recorded and uncharged; the plan's networks kept in the settings.
// A rouble a megabyte both ways and no package: a period's cost is its megabytes.
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/ledger_text.h"
#include "ledger/plan.h"
#include "ledger/plan_figures.h"
#include "persist/settings.h"
#include "persist/settings_store.h"
#include "tests/support/fake_ledger_file.h"
#include "tests/support/memory_settings.h"

namespace ombrisk {
namespace {

using testing::FakeBootIdentity;
using testing::MemorySettingsBackend;

constexpr std::uint64_t kMb = 1048576;
constexpr LocalDate kDec5{2026, 12, 5};

// The interfaces' counters as they grow, each read under the network it is on.
class Interfaces {
 public:
  explicit Interfaces(const Plan& plan, LedgerContent loaded = {})
      : boot_("boot"), ledger_(std::move(loaded), boot_) {
    ledger_.SetPlan(plan);
  }

  // `megabytes` more received on `name`, read at `hour` on Dec 5 while on `network`.
  void Add(const std::string& name, std::uint64_t megabytes, int hour, const std::string& network,
           const std::string& network_name = {}) {
    Counters& counters = counters_[name];
    ReadingSource source;
    source.identity = counters.identity;
    source.network = network;
    source.network_name = network_name;
    if (!counters.read) {
      // The first reading of a run is the base.
      ledger_.Count(name, counters.received, 0, 1.0, 1.0, {kDec5, hour * 3600 - 60},
                    hour * 3'600'000 - 60'000, source);
      counters.read = true;
    }
    counters.received += megabytes * kMb;
    ledger_.Count(name, counters.received, 0, 1.0, 1.0, {kDec5, hour * 3600}, hour * 3'600'000,
                  source);
  }

  const LedgerContent& content() const { return ledger_.content(); }

 private:
  struct Counters {
    std::uint64_t received = 0;
    std::uint64_t identity = 0;
    bool read = false;
  };
  FakeBootIdentity boot_;
  Ledger ledger_;
  std::map<std::string, Counters> counters_;
};

Plan Covering(std::vector<std::string> networks) {
  Plan plan{1, 0.0, 0.0, 100.0};
  plan.networks = std::move(networks);
  return plan;
}

double PeriodMegabytes(const LedgerContent& content, const std::string& chosen, const Plan& plan) {
  const PeriodFigures figures = CurrentPeriodFigures(content, chosen, plan, kDec5, 1.0, 1.0);
  return static_cast<double>(figures.received + figures.sent) / static_cast<double>(kMb);
}

TEST(PlanNetworksTest, TheHotspotIsChargedAndTheHomeWiFiOnTheSameAdapterIsNot) {
  const Plan plan = Covering({"hotspot-uuid"});
  Interfaces wlan(plan);
  wlan.Add("wlan0", 10, 9, "hotspot-uuid", "Телефон");
  wlan.Add("wlan0", 40, 20, "home-uuid", "Дом");
  wlan.Add("wlan0", 5, 23, "hotspot-uuid", "Телефон");

  // Both recorded, each under its network.
  const auto& rows = wlan.content().band_days.at("wlan0");
  EXPECT_EQ(rows.at(BandDay{kDec5, kNoBand, "hotspot-uuid"}).received, 15 * kMb);
  EXPECT_EQ(rows.at(BandDay{kDec5, kNoBand, "home-uuid"}).received, 40 * kMb);
  EXPECT_EQ(wlan.content().network_names.at("home-uuid"), "Дом");
  // Only the hotspot's is the plan's.
  const PeriodFigures figures =
      CurrentPeriodFigures(wlan.content(), "wlan0", plan, kDec5, 1.0, 1.0);
  EXPECT_EQ(figures.received, 15 * kMb);
  EXPECT_EQ(figures.cost, 15.0);
  ASSERT_EQ(figures.day_rows.size(), 1U);
  EXPECT_EQ(figures.day_rows[0].network, "hotspot-uuid");
  // A plan that names no network covers the chosen interface, whatever network it is on.
  EXPECT_EQ(PeriodMegabytes(wlan.content(), "wlan0", Covering({})), 55.0);
}

TEST(PlanNetworksTest, OneNetworkOverTwoInterfacesIsOnePlan) {
  const Plan plan = Covering({"sim-uuid"});
  Interfaces both(plan);
  both.Add("wlan0", 10, 9, "sim-uuid");  // the phone's hotspot over Wi-Fi
  both.Add("usb0", 20, 12, "sim-uuid");  // the same SIM over USB tethering, not chosen
  both.Add("eth0", 70, 13, "office");    // another network, on another interface
  EXPECT_EQ(PeriodMegabytes(both.content(), "wlan0", plan), 30.0);
  const PeriodFigures figures =
      CurrentPeriodFigures(both.content(), "wlan0", plan, kDec5, 1.0, 1.0);
  ASSERT_EQ(figures.day_rows.size(), 2U);
  EXPECT_NE(figures.day_rows[0].interface_name, figures.day_rows[1].interface_name);
  for (const DayCharge& row : figures.day_rows) {
    EXPECT_EQ(row.received, row.interface_name == "usb0" ? 20 * kMb : 10 * kMb);
  }
  // Chosen in the window, eth0 on its own network is still not the plan's.
  EXPECT_EQ(PeriodMegabytes(both.content(), "eth0", plan), 30.0);
}

TEST(PlanNetworksTest, AChosenInterfaceWithoutRowsStillCountsTheNetworksOthersCarried) {
  const Plan plan = Covering({"dsl-uuid"});
  Interfaces carrier(plan);
  carrier.Add("eth0", 8, 9, "dsl-uuid");
  // ppp0 chosen, nothing of its own yet: the plan's network on eth0 is the period's.
  EXPECT_EQ(PeriodMegabytes(carrier.content(), "ppp0", plan), 8.0);
}

TEST(PlanNetworksTest, WithoutANetworkSourceTheChosenInterfaceIsThePlansAsBefore) {
  const Plan plan = Covering({"sim-uuid"});
  Interfaces plain(plan);
  plain.Add("ppp0", 12, 9, "");  // no network known: a plain row
  plain.Add("eth1", 30, 10, "");
  EXPECT_TRUE(plain.content().band_days.empty());
  EXPECT_EQ(PeriodMegabytes(plain.content(), "ppp0", plan), 12.0);
  // And the file keeps its former header.
  EXPECT_TRUE(LedgerText(plain.content()).starts_with("\xEF\xBB\xBF" + std::string(kLedgerHeader)));
}

TEST(PlanNetworksTest, TrafficFoundAfterAGapGoesToTheNetworkItWasFoundOn) {
  // The program was closed from 08:00 with the counters at 0; at 20:00 the interface is on the
  // home network and shows 50 MB: where they passed is not known, the network they were found
  // on is the one the reading has.
  const Plan plan = Covering({"hotspot-uuid"});
  LedgerContent loaded;
  loaded.last["wlan0"] = {"boot", 0, 0, LocalMoment{kDec5, 8 * 3600}, 0};
  FakeBootIdentity boot("boot");
  Ledger ledger(loaded, boot);
  ledger.SetPlan(plan);
  ReadingSource source;
  source.network = "home-uuid";
  ledger.Count("wlan0", 50 * kMb, 0, 1.0, 1.0, {kDec5, 20 * 3600}, 1000, source);
  EXPECT_EQ(
      ledger.content().band_days.at("wlan0").at(BandDay{kDec5, kNoBand, "home-uuid"}).received,
      50 * kMb);
  EXPECT_EQ(PeriodMegabytes(ledger.content(), "wlan0", plan), 0.0);
}

TEST(PlanNetworksTest, ThePlansNetworksAreKeptInTheSettingsWhateverTheirBytes) {
  MemorySettingsBackend backend;
  SettingsStore store(backend);
  Plan plan{1, 300.0, 0.0, 0.0};
  WritePlan(store, plan);
  EXPECT_EQ(store.Read(settings::kPlanNetworks), "");
  EXPECT_EQ(backend.writes.size(), 4U);  // the plan's four keys, as before networks

  plan.networks = {"0f3c-uuid", "wlan|0 %", "Сеть"};
  WritePlan(store, plan);
  EXPECT_EQ(store.Read(settings::kPlanNetworks),
            "0f3c-uuid|wlan%7C0%20%25|%D0%A1%D0%B5%D1%82%D1%8C");
  EXPECT_EQ(ReadPlan(store).networks, plan.networks);

  // Taken away, the key is emptied; one that cannot be read, an empty id and a repeated one
  // are dropped.
  plan.networks.clear();
  WritePlan(store, plan);
  EXPECT_EQ(store.Read(settings::kPlanNetworks), "");
  store.Write(settings::kPlanNetworks, "a|%ZZ||a| b |%4|%|%2a");
  EXPECT_EQ(ReadPlan(store).networks, (std::vector<std::string>{"a", "b", "*"}));
}

}  // namespace
}  // namespace ombrisk
