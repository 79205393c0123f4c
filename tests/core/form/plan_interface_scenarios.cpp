// The plan in the form is the chosen interface's: while another stands in for it (a modem not
// up yet at logon) the tip's period line, the warnings and the dialog count the chosen one,
// and the stand-in's traffic is recorded under its own name; an interface picked mid-period
// warns at its own marks; and several warnings due in one tick each reach the user, one
// balloon after another, each given once it was seen.
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ledger/ledger_text.h"
#include "ledger/plan.h"
#include "tests/support/form_harness.h"
#include "window/frm_interfaces.h"
#include "window/plan_dialog.h"

namespace ombrisk {
namespace {

using testing::FormHarness;
using testing::IfRow;

constexpr std::uint64_t kMiB = 1048576;
constexpr LocalDate kDec13{2026, 12, 13};  // the fake clock's today

IfRow Link(const std::u16string& name, std::uint32_t index, std::uint64_t received) {
  IfRow row = testing::Row(std::string(name.begin(), name.end()) + " card",
                           static_cast<std::uint32_t>(received), 0);
  row.name = name;
  row.index = index;
  row.in_octets64 = received;
  row.out_octets64 = 0;
  return row;
}

std::vector<std::string> Notifications(const FormHarness& h) {
  std::vector<std::string> calls;
  for (const std::string& call : h.journal) {
    if (call.rfind("Notify:", 0) == 0) calls.push_back(call.substr(call.find('|') + 1));
  }
  return calls;
}

using Texts = std::vector<std::string>;

// A rouble a megabyte received, nothing sent; the ledger kept; the chosen interface `chosen`,
// at the first position.
frmInterfaces& Start(FormHarness& h, const std::string& chosen, std::vector<IfRow> rows) {
  h.with_ledger = true;
  h.table.SetRows(std::move(rows));
  h.Store(settings::kInterf1, "0");
  h.Store(settings::kInterfaceName, chosen);
  h.Store(settings::kText1, "1");
  h.Store(settings::kText2, "0");
  frmInterfaces& form = h.Start();
  form.Timer2_Timer();  // the first reading of the run: the ledger's baseline
  return form;
}

void Show(FormHarness& h, frmInterfaces& form, std::vector<IfRow> rows) {
  h.table.SetRows(std::move(rows));
  h.clock.monotonic_ms += 200;
  form.Timer2_Timer();
}

PlanDialogView DialogView(FormHarness& h, frmInterfaces& form) {
  PlanDialogView shown;
  h.window.on_plan_dialog = [&](PlanDialogModel& model) { shown = model.View(); };
  form.mPopPlan_Click();
  return shown;
}

TEST(PlanInterfaceTest, TheStandInsTrafficIsNotCountedAgainstTheChosenOnesPlan) {
  FormHarness h;
  h.Store(settings::kPlanBudget, "10");
  // ppp0 chosen and not up: eth0, at the stored position, stands in.
  frmInterfaces& form = Start(h, "ppp0", {Link(u"eth0", 1, 0)});
  Show(h, form, {Link(u"eth0", 1, 9 * kMiB)});
  ASSERT_NE(form.CurrentInterface(), nullptr);
  ASSERT_EQ(form.CurrentInterface()->InterfaceName(), "eth0");
  // 9 roubles of eth0's in the session; none of them ppp0's, whose plan it is
  EXPECT_EQ(form.GetTrayIcon().Tip(), "9, руб.\nЗа период: 0, руб. из 10,");
  EXPECT_TRUE(Notifications(h).empty());
  const PlanDialogView view = DialogView(h, form);
  ASSERT_GE(view.figures.size(), 4u);
  EXPECT_EQ(view.figures[0], (std::pair<std::string, std::string>{"Интерфейс:", "ppp0"}));
  EXPECT_EQ(view.figures[3].second, "0,00 руб.");

  // ppp0 comes up: metered by its name, and its own marks warn.
  Show(h, form, {Link(u"ppp0", 2, 0), Link(u"eth0", 1, 9 * kMiB)});
  Show(h, form, {Link(u"ppp0", 2, 8 * kMiB), Link(u"eth0", 1, 9 * kMiB)});
  EXPECT_EQ(form.GetTrayIcon().Tip(), "8, руб.\nЗа период: 8, руб. из 10,");
  EXPECT_EQ(Notifications(h), Texts{"Израсходовано 80 % бюджета: 8,00 из 10,00 руб. (13.12.2026)"});
  Show(h, form, {Link(u"ppp0", 2, 10 * kMiB), Link(u"eth0", 1, 9 * kMiB)});
  EXPECT_EQ(Notifications(h),
            (Texts{"Израсходовано 80 % бюджета: 8,00 из 10,00 руб. (13.12.2026)",
                   "Израсходовано 100 % бюджета: 10,00 из 10,00 руб. (13.12.2026)"}));
  EXPECT_EQ(h.Stored(settings::kPlanWarned), "2026-12-01=ppp0;budget100@10;budget80@10");

  // the stand-in's traffic is kept under its own name
  form.Unload();
  const LedgerContent saved = ParseLedgerText(h.ledger_file.content.value_or("")).content;
  EXPECT_EQ(saved.days.at("eth0").at(kDec13).received, 9 * kMiB);
  EXPECT_EQ(saved.days.at("ppp0").at(kDec13).received, 10 * kMiB);
}

TEST(PlanInterfaceTest, AnInterfacePickedMidPeriodWarnsAtItsOwnMarks) {
  FormHarness h;
  h.Store(settings::kPlanBudget, "10");
  frmInterfaces& form = Start(h, "ppp0", {Link(u"ppp0", 2, 0), Link(u"eth0", 1, 0)});
  Show(h, form, {Link(u"ppp0", 2, 8 * kMiB), Link(u"eth0", 1, 0)});
  ASSERT_EQ(Notifications(h).size(), 1u);
  // The user picks eth0: its period has no traffic yet; at 8 MiB its own 80 %.
  form.Combo1.UserSelect(1);
  Show(h, form, {Link(u"ppp0", 2, 8 * kMiB), Link(u"eth0", 1, 0)});
  Show(h, form, {Link(u"ppp0", 2, 8 * kMiB), Link(u"eth0", 1, 5 * kMiB)});
  EXPECT_EQ(Notifications(h).size(), 1u);
  Show(h, form, {Link(u"ppp0", 2, 8 * kMiB), Link(u"eth0", 1, 8 * kMiB)});
  EXPECT_EQ(Notifications(h),
            (Texts{"Израсходовано 80 % бюджета: 8,00 из 10,00 руб. (13.12.2026)",
                   "Израсходовано 80 % бюджета: 8,00 из 10,00 руб. (13.12.2026)"}));
  EXPECT_EQ(h.Stored(settings::kPlanWarned),
            "2026-12-01=eth0;budget80@10|2026-12-01=ppp0;budget80@10");
  // back on ppp0: nothing again
  form.Combo1.UserSelect(0);
  Show(h, form, {Link(u"ppp0", 2, 8 * kMiB), Link(u"eth0", 1, 8 * kMiB)});
  Show(h, form, {Link(u"ppp0", 2, 9 * kMiB), Link(u"eth0", 1, 8 * kMiB)});
  EXPECT_EQ(Notifications(h).size(), 2u);
}

// The budget and the included traffic passed together: 20 MiB, 5 of them included, the 15
// beyond at a rouble of a budget of 10.
TEST(PlanInterfaceTest, TwoWarningsInOneTickAreBothSeenOneBalloonAfterTheOther) {
  const std::string budget = "Израсходовано 100 % бюджета: 15,00 из 10,00 руб. (13.12.2026)";
  const std::string included = "Израсходовано 100 % включённого трафика: 20 из 5,0 Мб (13.12.2026)";
  FormHarness h;
  h.Store(settings::kPlanBudget, "10");
  h.Store(settings::kPlanIncludedMb, "5");
  h.tray.notify_as_balloon = true;
  frmInterfaces& form = Start(h, "eth0", {Link(u"eth0", 1, 0)});
  Show(h, form, {Link(u"eth0", 1, 20 * kMiB)});
  EXPECT_EQ(Notifications(h), Texts{budget});
  for (int tick = 0; tick < 50; ++tick) Show(h, form, {Link(u"eth0", 1, 20 * kMiB)});
  EXPECT_EQ(Notifications(h), Texts{budget});
  EXPECT_EQ(h.Stored(settings::kPlanWarned), "<missing>");

  // Another balloon took its place at once: not seen, shown again a few seconds on.
  form.NotificationEnded(false);
  h.clock.monotonic_ms += NotificationQueue::kAgainMs;
  Show(h, form, {Link(u"eth0", 1, 20 * kMiB)});
  EXPECT_EQ(Notifications(h), (Texts{budget, budget}));
  // Seen: given, and the other goes next.
  form.NotificationEnded(true);
  EXPECT_EQ(h.Stored(settings::kPlanWarned), "2026-12-01=eth0;budget100@10;budget80@10");
  Show(h, form, {Link(u"eth0", 1, 20 * kMiB)});
  EXPECT_EQ(Notifications(h), (Texts{budget, budget, included}));
  form.NotificationEnded(true);
  EXPECT_EQ(h.Stored(settings::kPlanWarned),
            "2026-12-01=eth0;budget100@10;budget80@10;included100@5;included80@5");
  h.clock.monotonic_ms += 10 * 60'000;
  Show(h, form, {Link(u"eth0", 1, 21 * kMiB)});
  EXPECT_EQ(Notifications(h).size(), 3u);
}

// The budget's 80 % warning waits behind a balloon on screen while the cost passes 100 %: only
// the 100 % one comes, as when both marks are passed at once. A warning says the figure of the
// moment it came due.
TEST(PlanInterfaceTest, AWaitingWarningOvertakenByItsFullMarkIsNotShown) {
  FormHarness h;
  h.Store(settings::kPlanBudget, "10");
  h.Store(settings::kPlanIncludedMb, "100");
  h.tray.notify_as_balloon = true;
  frmInterfaces& form = Start(h, "eth0", {Link(u"eth0", 1, 0)});
  Show(h, form, {Link(u"eth0", 1, 80 * kMiB)});   // 80 % of the allowance, nothing of the budget
  Show(h, form, {Link(u"eth0", 1, 108 * kMiB)});  // 100 % of it, and 80 % of the budget
  Show(h, form, {Link(u"eth0", 1, 110 * kMiB)});  // the budget's 100 %
  ASSERT_EQ(Notifications(h),
            Texts{"Израсходовано 80 % включённого трафика: 80 из 100 Мб (13.12.2026)"});
  form.NotificationEnded(true);
  Show(h, form, {Link(u"eth0", 1, 110 * kMiB)});
  form.NotificationEnded(true);
  Show(h, form, {Link(u"eth0", 1, 110 * kMiB)});
  form.NotificationEnded(true);
  Show(h, form, {Link(u"eth0", 1, 110 * kMiB)});
  EXPECT_EQ(Notifications(h),
            (Texts{"Израсходовано 80 % включённого трафика: 80 из 100 Мб (13.12.2026)",
                   "Израсходовано 100 % включённого трафика: 108 из 100 Мб (13.12.2026)",
                   "Израсходовано 100 % бюджета: 10,00 из 10,00 руб. (13.12.2026)"}));
  EXPECT_EQ(h.Stored(settings::kPlanWarned),
            "2026-12-01=eth0;budget100@10;budget80@10;included100@100;included80@100");
}

// A notification service keeps each notification apart: both go out in the same tick.
TEST(PlanInterfaceTest, TwoWarningsInOneTickBothGoToANotificationService) {
  FormHarness h;
  h.Store(settings::kPlanBudget, "10");
  h.Store(settings::kPlanIncludedMb, "5");
  frmInterfaces& form = Start(h, "eth0", {Link(u"eth0", 1, 0)});
  Show(h, form, {Link(u"eth0", 1, 20 * kMiB)});
  EXPECT_EQ(Notifications(h),
            (Texts{"Израсходовано 100 % бюджета: 15,00 из 10,00 руб. (13.12.2026)",
                   "Израсходовано 100 % включённого трафика: 20 из 5,0 Мб (13.12.2026)"}));
  EXPECT_EQ(h.Stored(settings::kPlanWarned),
            "2026-12-01=eth0;budget100@10;budget80@10;included100@5;included80@5");
}

// A ledger notice and a warning due together: the notice waits for the warning's balloon.
TEST(PlanInterfaceTest, ALedgerNoticeWaitsForTheBalloonOnScreen) {
  FormHarness h;
  h.Store(settings::kPlanBudget, "10");
  h.tray.notify_as_balloon = true;
  frmInterfaces& form = Start(h, "eth0", {Link(u"eth0", 1, 0)});
  Show(h, form, {Link(u"eth0", 1, 8 * kMiB)});
  ASSERT_EQ(Notifications(h).size(), 1u);
  // The disk is full from now on: the minute's save fails.
  h.ledger_file.fail_replace = true;
  h.clock.monotonic_ms += 60'000;
  Show(h, form, {Link(u"eth0", 1, 8 * kMiB)});
  ASSERT_NE(form.Ledger()->status().trouble, LedgerTrouble::kNone);
  for (int tick = 0; tick < 10; ++tick) Show(h, form, {Link(u"eth0", 1, 8 * kMiB)});
  EXPECT_EQ(Notifications(h).size(), 1u);
  form.NotificationEnded(true);
  Show(h, form, {Link(u"eth0", 1, 8 * kMiB)});
  ASSERT_EQ(Notifications(h).size(), 2u);
  EXPECT_NE(Notifications(h)[1].find(testing::FakeLedgerFile::kPath), std::string::npos)
      << Notifications(h)[1];
}

}  // namespace
}  // namespace ombrisk
