// The plan's dialog's model as the form gives it: OK stores the plan with its tariff and the
// networks left ticked (a named network never seen among them); a wrong tariff field stores
// nothing; the networks seen offered with a tick each, the ticks stored; a first plan with
// nothing ticked sold for the network the chosen interface is on, a later one not, nor one on
// the interface's own network; the operator's figure is noted in the ledger as the difference
// from our count and taken back by its place.
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ledger/local_date.h"
#include "ledger/plan_figures.h"
#include "persist/settings.h"
#include "tests/support/fake_network_source.h"
#include "tests/support/fakes.h"
#include "tests/support/form_harness.h"
#include "window/frm_interfaces.h"
#include "window/plan_dialog.h"

namespace ombrisk {
namespace {

using testing::FormHarness;

constexpr std::uint64_t kMiB = 1048576;

// eth0, known by its name, with `received` octets in and none out.
testing::IfRow Link(std::uint64_t received) {
  testing::IfRow row = testing::Row("eth0 card", static_cast<std::uint32_t>(received), 0);
  row.name = u"eth0";
  row.index = 1;
  row.in_octets64 = received;
  row.out_octets64 = 0;
  return row;
}

// The model the form hands the dialog, with the form started over a ledger.
PlanDialogModel& OpenDialog(FormHarness& h) {
  static PlanDialogModel* shown = nullptr;
  shown = nullptr;
  h.window.on_plan_dialog = [](PlanDialogModel& model) { shown = &model; };
  h.form->mPopPlan_Click();
  EXPECT_NE(shown, nullptr);
  return *shown;
}

TEST(FormPlanDialogTest, OkStoresThePlanWithItsTariffAndKeepsItsNetworks) {
  FormHarness h;
  h.with_ledger = true;
  h.Store(settings::kPlanNetworks, "home|office");
  h.table.SetRows({Link(10 * kMiB)});
  frmInterfaces& form = h.Start();
  ASSERT_EQ(form.CurrentPlan().networks, (std::vector<std::string>{"home", "office"}));
  PlanDialogModel& model = OpenDialog(h);

  // Neither network was seen here: both are offered ticked, and OK keeps them as offered.
  PlanFields fields = model.View().fields;
  ASSERT_EQ(fields.networks, (std::vector<NetworkTick>{{"home", true}, {"office", true}}));
  fields.start_day = "5";
  fields.fee = "300";
  fields.included_mb = "1024";
  fields.budget = "0";
  fields.tariff.bands[0] = {"01:00", "08:00", "0", "0", false};
  std::string error;
  ASSERT_TRUE(model.Apply(fields, error)) << error;
  EXPECT_EQ(form.CurrentPlan().start_day, 5);
  EXPECT_EQ(form.CurrentPlan().tariff.bands[0], (TariffBand{60, 480, 0.0, 0.0, false}));
  EXPECT_EQ(form.CurrentPlan().networks, (std::vector<std::string>{"home", "office"}));
  EXPECT_EQ(h.settings.Read(settings::kPlanNetworks), "home|office");
  EXPECT_EQ(h.settings.Read(settings::kTariffBands[0].start), "01:00");
  EXPECT_EQ(h.settings.Read(settings::kTariffBands[0].uses_package), "0");

  // A wrong band: nothing of the plan or the tariff is stored.
  fields.fee = "500";
  fields.tariff.bands[0].start = "1:00";
  EXPECT_FALSE(model.Apply(fields, error));
  EXPECT_EQ(error, "Часы 1: начало и конец - время ЧЧ:ММ от 00:00 до 23:59, не одно и то же.");
  EXPECT_EQ(h.settings.Read(settings::kPlanFee), "300");
  EXPECT_EQ(h.settings.Read(settings::kTariffBands[0].start), "01:00");
  EXPECT_EQ(form.CurrentPlan().fee, 300.0);
}

const Network kHotspot{"sim-uuid", "Телефон", Metered::kYes, false};
const Network kHome{"home-uuid", "Дом", Metered::kNo, false};

// wlan0, chosen by its name, on whatever network the source says.
class DialogNetworksTest : public ::testing::Test {
 protected:
  frmInterfaces& Start(const std::string& budget) {
    h.with_ledger = true;
    h.networks = &source;
    h.Store(settings::kInterfaceName, "wlan0");
    if (!budget.empty()) h.Store(settings::kPlanBudget, budget);
    testing::IfRow row = testing::Row("wlan0 card", 0, 0);
    row.name = u"wlan0";
    row.index = 1;
    row.oper_status = 5;
    h.table.SetRows({row});
    frmInterfaces& form = h.Start();
    form.Timer2_Timer();  // the networks noted, the metered interface known
    return form;
  }

  // OK with a budget of 100 and the ticks as `tick` leaves them.
  bool Ok(PlanDialogModel& model, const std::function<void(PlanFields&)>& tick = nullptr) {
    PlanFields fields = model.View().fields;
    fields.budget = "100";
    if (tick) tick(fields);
    std::string error;
    const bool applied = model.Apply(fields, error);
    EXPECT_TRUE(applied) << error;
    return applied;
  }

  FormHarness h;
  testing::FakeNetworkSource source;
};

TEST_F(DialogNetworksTest, TheNetworksSeenAreOfferedAndTheTicksStored) {
  source.Join("wlan0", kHome);
  frmInterfaces& form = Start("50");
  source.Join("wlan0", kHotspot);
  h.clock.monotonic_ms += 200;
  form.Timer2_Timer();
  PlanDialogModel& model = OpenDialog(h);
  const PlanDialogView view = model.View();
  // The hotspot last, so first; each by its name, its kind and today.
  EXPECT_EQ(view.networks.rows,
            (std::vector<std::vector<std::string>>{{"Телефон", "лимитная", "13.12.2026"},
                                                   {"Дом", "безлимитная", "13.12.2026"}}));
  EXPECT_EQ(view.fields.networks,
            (std::vector<NetworkTick>{{"sim-uuid", false}, {"home-uuid", false}}));

  ASSERT_TRUE(Ok(model, [](PlanFields& fields) { fields.networks[0].ticked = true; }));
  EXPECT_EQ(form.CurrentPlan().networks, (std::vector<std::string>{"sim-uuid"}));
  EXPECT_EQ(h.settings.Read(settings::kPlanNetworks), "sim-uuid");
  // Opened again, the hotspot is ticked; unticked, the plan names none (a later plan: no
  // network is named for it).
  EXPECT_EQ(model.View().fields.networks,
            (std::vector<NetworkTick>{{"sim-uuid", true}, {"home-uuid", false}}));
  ASSERT_TRUE(Ok(model, [](PlanFields& fields) { fields.networks[0].ticked = false; }));
  EXPECT_TRUE(form.CurrentPlan().networks.empty());
  EXPECT_EQ(h.settings.Read(settings::kPlanNetworks), "");
}

TEST_F(DialogNetworksTest, AFirstPlanIsSoldForTheNetworkTheInterfaceIsOn) {
  source.Join("wlan0", kHotspot);
  frmInterfaces& form = Start("");
  ASSERT_FALSE(form.CurrentPlan().IsSet());
  // Without a plan the networks seen are not written.
  EXPECT_EQ(h.Stored(settings::kNetworksSeen), "<missing>");
  ASSERT_TRUE(Ok(OpenDialog(h)));
  EXPECT_EQ(form.CurrentPlan().networks, (std::vector<std::string>{"sim-uuid"}));
  EXPECT_EQ(h.settings.Read(settings::kPlanNetworks), "sim-uuid");
  // Set now: the networks seen are kept, for the dialog of the next run.
  EXPECT_NE(h.Stored(settings::kNetworksSeen).find("sim-uuid;"), std::string::npos)
      << h.Stored(settings::kNetworksSeen);
}

TEST_F(DialogNetworksTest, NoNetworkIsNamedForALaterPlan) {
  source.Join("wlan0", kHotspot);
  frmInterfaces& form = Start("50");
  ASSERT_TRUE(Ok(OpenDialog(h)));
  EXPECT_TRUE(form.CurrentPlan().networks.empty());
  EXPECT_EQ(form.CurrentPlan().budget, 100.0);
  EXPECT_EQ(h.settings.Read(settings::kPlanNetworks), "");
}

TEST_F(DialogNetworksTest, NoNetworkIsNamedForAFirstPlanOnTheInterfacesOwn) {
  // No source knows a network for wlan0: it is its own, and the plan covers it as ever.
  frmInterfaces& form = Start("");
  ASSERT_TRUE(Ok(OpenDialog(h)));
  EXPECT_TRUE(form.CurrentPlan().IsSet());
  EXPECT_TRUE(form.CurrentPlan().networks.empty());
  EXPECT_EQ(h.settings.Read(settings::kPlanNetworks), "");
}

TEST(FormPlanDialogTest, TheOperatorsFigureIsACorrectionInTheLedger) {
  FormHarness h;
  h.with_ledger = true;
  h.table.SetRows({Link(10 * kMiB)});
  h.Store(settings::kText1, "1");
  h.Store(settings::kText2, "0");
  frmInterfaces& form = h.Start();
  form.Timer2_Timer();  // the ledger's baseline
  h.table.SetRows({Link(40 * kMiB)});
  h.clock.monotonic_ms += 200;
  form.Timer2_Timer();  // 30 MiB counted today, at a rouble
  PlanDialogModel& model = OpenDialog(h);
  const LocalDate today = DateFromOle(h.clock.Today());
  const std::string name = "eth0";
  const auto corrections = [&] {
    const auto& all = form.Ledger()->content().corrections;
    const auto found = all.find(name);
    return found == all.end() ? std::vector<Correction>{} : found->second;
  };
  const PeriodFigures ours =
      CurrentPeriodFigures(form.Ledger()->content(), name, form.CurrentPlan(), today, 1.0, 0.0);
  ASSERT_EQ(ours.billed_octets, 30.0 * kMiB);
  ASSERT_NEAR(ours.cost, 30.0, 1e-9);

  std::string error;
  ASSERT_TRUE(model.Correct({"32", "31,5"}, error)) << error;
  ASSERT_EQ(corrections().size(), 1U);
  EXPECT_EQ(corrections()[0], (Correction{today, 2 * static_cast<std::int64_t>(kMiB), 1.5}));
  // The second figure is against ours with the first: 31 MB is 1 less than 32.
  ASSERT_TRUE(model.Correct({"31", ""}, error)) << error;
  ASSERT_EQ(corrections().size(), 2U);
  EXPECT_EQ(corrections()[1], (Correction{today, -static_cast<std::int64_t>(kMiB), 0.0}));
  const PlanDialogView view = model.View();
  EXPECT_EQ(view.correction_indexes, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(view.corrections.rows.size(), 2U);

  // A refused figure notes nothing.
  EXPECT_FALSE(model.Correct({"", ""}, error));
  EXPECT_EQ(error, plan_dialog::kNoOperatorFigure);
  EXPECT_EQ(corrections().size(), 2U);

  model.TakeBackCorrection(0);
  ASSERT_EQ(corrections().size(), 1U);
  EXPECT_EQ(corrections()[0].octets, -static_cast<std::int64_t>(kMiB));
}

}  // namespace
}  // namespace ombrisk
