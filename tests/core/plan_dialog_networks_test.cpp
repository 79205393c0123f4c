// The networks on the plan's page: the rows the dialog offers from the networks seen and the
// plan (the name or else the id, the metered word, the last day in the user's date format, a
// tick for each network the plan names, and a named network never seen still offered, ticked);
// the ticks read back as the plan's networks; and the network a plan set for the first time
// with nothing ticked is sold for.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/plan.h"
#include "text/locale.h"
#include "window/networks_seen.h"
#include "window/plan_dialog.h"

namespace ombrisk {
namespace {

const LocalDate kToday{2026, 12, 13};

// The phone's hotspot today, the home Wi-Fi three days ago, a wired link on its own network
// (no name of its own) in November; most recent first, as the list keeps them.
std::vector<SeenNetwork> Seen() {
  return {{"sim-uuid", "Телефон", Metered::kYes, {2026, 12, 13}},
          {"home-uuid", "Дом", Metered::kNo, {2026, 12, 10}},
          {"eth0", "", Metered::kUnknown, {2026, 11, 30}}};
}

Plan PlanFor(std::vector<std::string> networks) {
  Plan plan;
  plan.budget = 100.0;
  plan.networks = std::move(networks);
  return plan;
}

PlanDialogView ViewOf(const Plan& plan, const std::vector<SeenNetwork>& seen,
                      const Locale& locale = Locale::Russian()) {
  return MakePlanDialogView(LedgerContent{}, "wlan0", plan, kToday, 1.0, 0.0, locale, seen);
}

TEST(PlanDialogNetworksTest, EachNetworkSeenIsARowWithItsNameKindDayAndTick) {
  struct Case {
    const char* what;
    Locale locale;
    std::vector<std::string> named;
    std::vector<std::vector<std::string>> rows;
    std::vector<NetworkTick> ticks;
  };
  const std::vector<Case> cases{
      {"a plan of the hotspot, Russian dates",
       Locale::Russian(),
       {"sim-uuid"},
       {{"Телефон", "лимитная", "13.12.2026"},
        {"Дом", "безлимитная", "10.12.2026"},
        {"eth0", "", "30.11.2026"}},
       {{"sim-uuid", true}, {"home-uuid", false}, {"eth0", false}}},
      {"a plan of none, English dates",
       Locale::English(),
       {},
       {{"Телефон", "лимитная", "12/13/2026"},
        {"Дом", "безлимитная", "12/10/2026"},
        {"eth0", "", "11/30/2026"}},
       {{"sim-uuid", false}, {"home-uuid", false}, {"eth0", false}}},
      // The office's network was never seen here (the settings came from another computer, or
      // the list was lost): it is offered after the seen ones, ticked, by its id, so that OK
      // keeps it.
      {"a plan of the home and an office never seen",
       Locale::Russian(),
       {"office-uuid", "home-uuid"},
       {{"Телефон", "лимитная", "13.12.2026"},
        {"Дом", "безлимитная", "10.12.2026"},
        {"eth0", "", "30.11.2026"},
        {"office-uuid", "", ""}},
       {{"sim-uuid", false}, {"home-uuid", true}, {"eth0", false}, {"office-uuid", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PlanDialogView view = ViewOf(PlanFor(c.named), Seen(), c.locale);
    EXPECT_EQ(view.networks.headers, (std::vector<std::string>{"Сеть", "Тип", "Последний день"}));
    EXPECT_EQ(view.networks.rows, c.rows);
    EXPECT_EQ(view.fields.networks, c.ticks);
  }
  // Nothing seen and none named: an empty list, under its headers.
  const PlanDialogView none = ViewOf(PlanFor({}), {});
  EXPECT_TRUE(none.networks.rows.empty());
  EXPECT_TRUE(none.fields.networks.empty());
  EXPECT_EQ(none.networks.headers.size(), 3U);
}

TEST(PlanDialogNetworksTest, TheTickedNetworksAreThePlans) {
  PlanDialogView view = ViewOf(PlanFor({"office-uuid", "sim-uuid"}), Seen());
  const Locale russian = Locale::Russian();
  Plan plan;
  std::string error;
  // Left as offered: the plan's networks again (in the list's order).
  ASSERT_TRUE(ParsePlanFields(view.fields, russian, plan, error)) << error;
  EXPECT_EQ(plan.networks, (std::vector<std::string>{"sim-uuid", "office-uuid"}));
  EXPECT_EQ(plan.budget, 100.0);

  // The hotspot unticked, the home and the wired link ticked, the office left.
  view.fields.networks[0].ticked = false;
  view.fields.networks[1].ticked = true;
  view.fields.networks[2].ticked = true;
  ASSERT_TRUE(ParsePlanFields(view.fields, russian, plan, error)) << error;
  EXPECT_EQ(plan.networks, (std::vector<std::string>{"home-uuid", "eth0", "office-uuid"}));

  // Every tick off: no network, the chosen interface's plan.
  for (NetworkTick& tick : view.fields.networks) tick.ticked = false;
  ASSERT_TRUE(ParsePlanFields(view.fields, russian, plan, error)) << error;
  EXPECT_TRUE(plan.networks.empty());

  // A refused field stores no ticks either.
  view.fields.networks[0].ticked = true;
  view.fields.start_day = "0";
  Plan untouched = PlanFor({"kept"});
  EXPECT_FALSE(ParsePlanFields(view.fields, russian, untouched, error));
  EXPECT_EQ(untouched.networks, (std::vector<std::string>{"kept"}));
}

TEST(PlanDialogNetworksTest, AFirstPlanWithNothingTickedIsTheCurrentNetworks) {
  Plan none;
  Plan set = PlanFor({});
  struct Case {
    const char* what;
    Plan stored;
    Plan stored_now;  // the fields' plan, its ticks read
    std::string current;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {"first plan, nothing ticked", none, PlanFor({}), "sim-uuid", {"sim-uuid"}},
      {"first plan, the home ticked", none, PlanFor({"home-uuid"}), "sim-uuid", {"home-uuid"}},
      {"first plan, no network known", none, PlanFor({}), "", {}},
      {"a later plan, nothing ticked", set, PlanFor({}), "sim-uuid", {}},
      {"a later plan, its ticks", set, PlanFor({"eth0"}), "sim-uuid", {"eth0"}},
      {"no plan stored and none set now", none, Plan{}, "sim-uuid", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Plan plan = c.stored_now;
    NameFirstPlanNetwork(c.stored, plan, c.current);
    EXPECT_EQ(plan.networks, c.expected);
    // Nothing but the networks moves.
    plan.networks = c.stored_now.networks;
    EXPECT_EQ(plan, c.stored_now);
  }
}

}  // namespace
}  // namespace ombrisk
