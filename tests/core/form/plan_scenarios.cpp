// The ledger and the plan in the form: the ledger counts the metered interface whatever the
// plan; without a plan the window and the tip are as they always were; with one the tip has a
// second line for the period, the plan's warnings come once each (also when the settings keep
// nothing, and again a minute on when they could not be shown), and "&Plan..." opens the plan's
// dialog over the form's own figures and prices; the plan's fields as typed under Russian and
// English settings.
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ledger/ledger_text.h"
#include "ledger/plan.h"
#include "tests/support/form_harness.h"
#include "text/locale.h"
#include "window/display_texts.h"
#include "window/frm_interfaces.h"
#include "window/plan_dialog.h"

namespace ombrisk {
namespace {

using testing::FormHarness;
using testing::IfRow;

constexpr std::uint64_t kMiB = 1048576;
constexpr LocalDate kDec13{2026, 12, 13};  // the fake clock's today

IfRow Link(std::uint64_t received, std::uint64_t sent) {
  IfRow row = testing::Row("eth0 card", static_cast<std::uint32_t>(received),
                           static_cast<std::uint32_t>(sent));
  row.name = u"eth0";
  row.index = 1;
  row.in_octets64 = received;
  row.out_octets64 = sent;
  return row;
}

// One rouble a megabyte received, nothing sent; the ledger kept.
frmInterfaces& StartMetering(FormHarness& h, std::uint64_t received) {
  h.with_ledger = true;
  h.table.SetRows({Link(received, 0)});
  h.Store(settings::kText1, "1");
  h.Store(settings::kText2, "0");
  frmInterfaces& form = h.Start();
  form.Timer2_Timer();  // the first reading of the run: the ledger's baseline
  return form;
}

// A tick later (the timer's 200 ms), the counter at `received_total`.
void Receive(FormHarness& h, frmInterfaces& form, std::uint64_t received_total) {
  h.table.SetRows({Link(received_total, 0)});
  h.clock.monotonic_ms += 200;
  form.Timer2_Timer();
}

LedgerContent Saved(const FormHarness& h) {
  return ParseLedgerText(h.ledger_file.content.value_or("")).content;
}

std::vector<std::string> Notifications(const FormHarness& h) {
  std::vector<std::string> calls;
  for (const std::string& call : h.journal) {
    if (call.rfind("Notify:", 0) == 0) calls.push_back(call);
  }
  return calls;
}

TEST(FormPlanTest, WithoutAPlanTheLedgerCountsAndTheTipStaysOneLine) {
  FormHarness h;
  frmInterfaces& form = StartMetering(h, 10 * kMiB);
  Receive(h, form, 12 * kMiB);
  // The session since the interface came up: 12 MiB at a rouble; the ledger since the start
  // of the run: 2 MiB.
  EXPECT_EQ(form.GetTrayIcon().Tip(), "12, руб.");
  EXPECT_EQ(form.lblMoney1[0].Caption(), "Стоимость за сессию: 12, руб.");
  EXPECT_TRUE(Notifications(h).empty());
  form.Unload();
  const DayTraffic day = Saved(h).days.at("eth0").at(kDec13);
  EXPECT_EQ(day.received, 2 * kMiB);
  EXPECT_EQ(day.sent, 0u);
  EXPECT_DOUBLE_EQ(day.cost, 2.0);
}

// Ticks whose counters stand still work nothing out again; what else the captions and the tip
// show (a typed price, a plan set or taken away) still reaches them at the next tick, and the
// tip is still handed to the tray every tick.
// The window's session cost and the ledger's day come from one formula and one reading of the
// boxes: for traffic counted from zero they show the same amount, the prices read with the
// user's decimal comma and leniently alike. A price the ledger does not bill (negative, or a
// direction whose cost leaves the double range) costs nothing there, while the window shows
// what was typed: its other direction still agrees.
TEST(FormPlanTest, TheWindowsCostAndTheLedgersDayAgree) {
  struct Case {
    const char* price_in;
    const char* price_out;
    std::uint64_t received;
    std::uint64_t sent;
    std::string window;  // the cost caption's number
    std::string ledger;  // the day's cost shown the same way
  };
  std::string huge(306, '0');  // 1e305 roubles a megabyte
  huge.front() = '1';
  const std::vector<Case> cases{
      // 3 x 1.5 + 2 x 0.25
      {"1,5", "0,25", 3 * kMiB, 2 * kMiB, "5,", "5,"},
      // 0.3 x (5 MiB + 12345 octets) + 2 x 0.5 MiB = 1.50353... + 1
      {"0.3", "2", 5 * kMiB + 12345, kMiB / 2, "2,5", "2,5"},
      // blanks and a word after the number; a box without a number reads 0
      {" 2 руб", "руб", kMiB, 7 * kMiB, "2,", "2,"},
      // no exponents: "1e3" is 1
      {"1e3", "+0,5", kMiB, kMiB, "1,5", "1,5"},
      // -1 x 2 + 2 x 1 in the window; the ledger bills only the sent megabyte
      {"-1", "2", 2 * kMiB, kMiB, "0,", "2,"},
      // the received cost leaves the double range: no number in the window, nothing billed
      // for it in the ledger, 0.25 x 2 for the sent
      {huge.c_str(), "0,25", 4294967295u, 2 * kMiB, "?", "0,5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.price_in) + " / " + c.price_out);
    FormHarness h;
    h.with_ledger = true;
    h.table.SetRows({Link(0, 0)});
    h.Store(settings::kText1, c.price_in);
    h.Store(settings::kText2, c.price_out);
    frmInterfaces& form = h.Start();
    form.Timer2_Timer();  // the ledger's baseline: nothing counted yet
    h.table.SetRows({Link(c.received, c.sent)});
    h.clock.monotonic_ms += 4000;  // time for a link to carry the most of these, 4 GiB
    form.Timer2_Timer();
    EXPECT_EQ(form.lblMoney1[0].Caption(), "Стоимость за сессию: " + c.window + " руб.");
    form.Unload();
    const DayTraffic day = Saved(h).days.at("eth0").at(kDec13);
    EXPECT_EQ(CostCaption(day.cost, Locale::Russian()),
              "Стоимость за сессию: " + c.ledger + " руб.");
  }
}

TEST(FormPlanTest, QuietTicksKeepEverythingThatChangedElsewhere) {
  FormHarness h;
  frmInterfaces& form = StartMetering(h, 10 * kMiB);
  h.journal.clear();
  form.Timer2_Timer();
  form.Timer2_Timer();
  EXPECT_EQ(h.journal, (std::vector<std::string>{"Tray.Modify:10, руб.", "Tray.Modify:10, руб."}));

  form.Text1.UserEdit("2");
  form.Timer2_Timer();
  EXPECT_EQ(form.lblMoney1[0].Caption(), "Стоимость за сессию: 20, руб.");
  EXPECT_EQ(form.GetTrayIcon().Tip(), "20, руб.");

  const auto apply = [&](const PlanFields& fields) {
    h.window.on_plan_dialog = [&](PlanDialogModel& model) {
      std::string error;
      EXPECT_TRUE(model.Apply(fields, error)) << error;
    };
    form.mPopPlan_Click();
  };
  apply({"1", "300", "0", "0"});
  form.Timer2_Timer();
  EXPECT_EQ(form.GetTrayIcon().Tip(), "20, руб.\nЗа период: 300, руб.");
  apply({"1", "0", "0", "0"});
  form.Timer2_Timer();
  EXPECT_EQ(form.GetTrayIcon().Tip(), "20, руб.");

  Receive(h, form, 11 * kMiB);  // and the ledger counts the megabyte that came after all that
  EXPECT_EQ(form.Label3.Caption(), "Принято: 11, Мб.");
  form.Unload();
  EXPECT_EQ(Saved(h).days.at("eth0").at(kDec13).received, kMiB);
}

TEST(FormPlanTest, WithAPlanTheTipHasThePeriodLine) {
  FormHarness h;
  h.Store(settings::kPlanFee, "300");
  h.Store(settings::kPlanBudget, "1000");
  frmInterfaces& form = StartMetering(h, 0);
  Receive(h, form, 3 * kMiB / 2);
  // The fee and 1.5 MiB at a rouble: 301.5 of a budget of 1000.
  EXPECT_EQ(form.GetTrayIcon().Tip(), "1,5 руб.\nЗа период: 301,5 руб. из 1000,");
  EXPECT_EQ(form.lblMoney1[0].Caption(), "Стоимость за сессию: 1,5 руб.");
}

TEST(FormPlanTest, EachWarningComesOncePerPeriodAcrossARestart) {
  FormHarness h;
  h.Store(settings::kPlanBudget, "10");
  frmInterfaces& form = StartMetering(h, 0);
  Receive(h, form, 7 * kMiB);
  EXPECT_TRUE(Notifications(h).empty());
  Receive(h, form, 8 * kMiB);  // 8 of 10 roubles: 80 %
  const std::vector<std::string> first{
      "Notify:Ombrisk|Израсходовано 80 % бюджета: 8,00 из 10,00 руб. (13.12.2026)"};
  EXPECT_EQ(Notifications(h), first);
  Receive(h, form, 9 * kMiB);
  EXPECT_EQ(Notifications(h), first);
  form.Unload();

  // The program again, the same day: the same period, the warning not repeated; the 100 % one
  // comes when the period's cost reaches the budget.
  h.journal.clear();
  frmInterfaces& again = StartMetering(h, 9 * kMiB);
  Receive(h, again, 9 * kMiB + kMiB / 2);
  EXPECT_TRUE(Notifications(h).empty());
  Receive(h, again, 10 * kMiB);
  EXPECT_EQ(Notifications(h),
            (std::vector<std::string>{
                "Notify:Ombrisk|Израсходовано 100 % бюджета: 10,00 из 10,00 руб. (13.12.2026)"}));
}

TEST(FormPlanTest, ThePlansDialogShowsAndStoresThePlan) {
  FormHarness h;
  h.Store(settings::kPlanFee, "300");
  h.Store(settings::kPlanBudget, "1000,5");
  frmInterfaces& form = StartMetering(h, 0);
  Receive(h, form, kMiB);

  PlanDialogView shown;
  std::string rejected;
  h.window.on_plan_dialog = [&](PlanDialogModel& model) {
    shown = model.View();
    std::string error;
    // Out of range: nothing stored, the message for the user.
    EXPECT_FALSE(model.Apply({"32", "0", "0", "0"}, error));
    rejected = error;
    EXPECT_FALSE(model.Apply({"1", "-5", "0", "0"}, error));
    EXPECT_EQ(error, plan_dialog::kBadAmount);
    EXPECT_TRUE(model.Apply({" 15 ", "0", "1024", "500,5"}, error));
    model.OpenLedgerFolder();
  };
  h.journal.clear();
  form.mPopPlan_Click();

  EXPECT_EQ(shown.fields, (PlanFields{"1", "300", "0", "1000,5"}));
  EXPECT_EQ(shown.period, "Период: 01.12.2026 - 31.12.2026");
  ASSERT_GE(shown.figures.size(), 4u);
  EXPECT_EQ(shown.figures[0], (std::pair<std::string, std::string>{"Интерфейс:", "eth0"}));
  EXPECT_EQ(shown.figures[1].second, "1,0 Мб");  // 1 MiB in the program's own words
  EXPECT_EQ(shown.figures[3].second, "301,00 руб.");
  EXPECT_EQ(rejected, plan_dialog::kBadStartDay);
  EXPECT_EQ(h.journal,
            (std::vector<std::string>{"PlanDialog", "Write:Plan/StartDay=15", "Write:Plan/Fee=0",
                                      "Write:Plan/IncludedMB=1024", "Write:Plan/Budget=500.5",
                                      "Folder:/home/user/.local/share/Vellicor"}));
  EXPECT_EQ(form.CurrentPlan(), (Plan{15, 0, 1024, 500.5}));
}

TEST(FormPlanTest, WithoutALedgerThePlanItemStillOpensTheDialog) {
  FormHarness h;
  h.table.SetRows({Link(0, 0)});
  frmInterfaces& form = h.Start();
  bool opened = false;
  h.window.on_plan_dialog = [&](PlanDialogModel& model) {
    opened = true;
    EXPECT_TRUE(model.View().days.rows.empty());
    model.OpenLedgerFolder();  // no ledger, no folder
  };
  form.mPopPlan_Click();
  EXPECT_TRUE(opened);
  EXPECT_EQ(h.journal, (std::vector<std::string>{"PlanDialog"}));
}

// A settings folder that cannot be written: the record of the given warnings never lands, and
// the warning still comes once.
TEST(FormPlanTest, SettingsThatKeepNothingStillWarnOnce) {
  FormHarness h;
  h.Store(settings::kPlanBudget, "10");
  frmInterfaces& form = StartMetering(h, 0);
  h.memory.fail_writes = true;
  Receive(h, form, 8 * kMiB);  // 80 %
  for (int tick = 0; tick < 20; ++tick) {
    h.clock.monotonic_ms += 200;
    form.Timer2_Timer();
  }
  EXPECT_EQ(Notifications(h),
            (std::vector<std::string>{
                "Notify:Ombrisk|Израсходовано 80 % бюджета: 8,00 из 10,00 руб. (13.12.2026)"}));
  EXPECT_EQ(h.WritesOf(settings::kPlanWarned).size(), 1u);
  EXPECT_EQ(h.Stored(settings::kPlanWarned), "<missing>");
}

// A desktop that shows no notification: the warning is not counted as given and is offered
// again once a minute has passed, not at every tick.
TEST(FormPlanTest, AWarningNotShownComesAgainAMinuteOn) {
  FormHarness h;
  h.Store(settings::kPlanBudget, "10");
  frmInterfaces& form = StartMetering(h, 0);
  h.tray.notify_result = false;
  const std::string warning =
      "Notify:Ombrisk|Израсходовано 80 % бюджета: 8,00 из 10,00 руб. (13.12.2026)";
  const auto ticks_for = [&](std::int64_t ms) {
    for (std::int64_t passed = 0; passed < ms; passed += 200) {
      h.clock.monotonic_ms += 200;
      form.Timer2_Timer();
    }
  };
  Receive(h, form, 8 * kMiB);
  EXPECT_EQ(Notifications(h), std::vector<std::string>{warning});
  ticks_for(59'800);
  EXPECT_EQ(Notifications(h), std::vector<std::string>{warning});
  EXPECT_TRUE(h.WritesOf(settings::kPlanWarned).empty());
  ticks_for(200);  // a minute since it was offered
  EXPECT_EQ(Notifications(h), (std::vector<std::string>{warning, warning}));

  // shown this time: given, and recorded for its limit
  h.tray.notify_result = true;
  ticks_for(60'000);
  EXPECT_EQ(Notifications(h), (std::vector<std::string>{warning, warning, warning}));
  EXPECT_EQ(h.Stored(settings::kPlanWarned), "2026-12-01=eth0;budget80@10");
  ticks_for(120'000);
  EXPECT_EQ(Notifications(h).size(), 3u);
}

TEST(FormPlanTest, ARaisedBudgetWarnsAgain) {
  FormHarness h;
  h.Store(settings::kPlanBudget, "10");
  frmInterfaces& form = StartMetering(h, 0);
  Receive(h, form, 8 * kMiB);
  h.window.on_plan_dialog = [&](PlanDialogModel& model) {
    std::string error;
    EXPECT_TRUE(model.Apply({"1", "0", "0", "20"}, error)) << error;
  };
  form.mPopPlan_Click();
  Receive(h, form, 15 * kMiB);  // 75 % of 20
  Receive(h, form, 16 * kMiB);  // 80 % of 20
  EXPECT_EQ(Notifications(h),
            (std::vector<std::string>{
                "Notify:Ombrisk|Израсходовано 80 % бюджета: 8,00 из 10,00 руб. (13.12.2026)",
                "Notify:Ombrisk|Израсходовано 80 % бюджета: 16,00 из 20,00 руб. (13.12.2026)"}));
}

// The projection prices the traffic still to come at the prices in the window now.
TEST(FormPlanTest, TheDialogsProjectionAtTheWindowsPrices) {
  FormHarness h;
  h.Store(settings::kPlanFee, "300");
  frmInterfaces& form = StartMetering(h, 0);
  Receive(h, form, 13 * kMiB);  // 13 MiB by Dec 13 at a rouble: 31 by Dec 31
  form.Text1.UserEdit("2");
  PlanDialogView shown;
  h.window.on_plan_dialog = [&](PlanDialogModel& model) { shown = model.View(); };
  form.mPopPlan_Click();
  // 313 so far, and the 18 MiB to come at 2 roubles.
  using Row = std::pair<std::string, std::string>;
  ASSERT_GE(shown.figures.size(), 5u);
  EXPECT_EQ(shown.figures[3], (Row{"Стоимость за период:", "313,00 руб."}));
  EXPECT_EQ(shown.figures[4], (Row{"Прогноз до конца периода:", "349,00 руб."}));
  EXPECT_EQ(shown.ledger_notice, "");
}

// A price typed under Russian settings and the window started under C: the ledger, the cost and
// the dialog's projection all take it as it was typed.
TEST(FormPlanTest, APriceTypedUnderAnotherLocaleIsTheSameEverywhere) {
  FormHarness h;
  h.with_ledger = true;
  h.Store(settings::kPlanFee, "300");
  h.Store(settings::kText1, "1,5");
  h.Store(settings::kText1Separator, ",");
  h.Store(settings::kText2, "0");
  h.table.SetRows({Link(0, 0)});
  frmInterfaces& form = h.Start(Locale{".", "MM/dd/yyyy"});
  form.Timer2_Timer();          // the ledger's baseline
  Receive(h, form, 13 * kMiB);  // 13 MiB by Dec 13 at 1.5 roubles: 31 by Dec 31
  EXPECT_EQ(form.lblMoney1[0].Caption(), "Стоимость за сессию: 19.5 руб.");
  PlanDialogView shown;
  h.window.on_plan_dialog = [&](PlanDialogModel& model) { shown = model.View(); };
  form.mPopPlan_Click();
  // 300 + 19.5 so far, and the 18 MiB to come at 1.5 roubles: 27 more.
  using Row = std::pair<std::string, std::string>;
  ASSERT_GE(shown.figures.size(), 5u);
  EXPECT_EQ(shown.figures[3], (Row{"Стоимость за период:", "319.50 руб."}));
  EXPECT_EQ(shown.figures[4], (Row{"Прогноз до конца периода:", "346.50 руб."}));
  form.Unload();
  EXPECT_EQ(Saved(h).days.at("eth0").at(kDec13).cost, 19.5);
}

TEST(PlanFieldsTest, NumbersAsTypedUnderRussianAndEnglishSettings) {
  const std::string nbsp = "\xC2\xA0";
  const std::optional<double> refused;
  struct Case {
    std::string typed;
    std::optional<double> russian;  // nullopt: refused
    std::optional<double> english;
  };
  const std::vector<Case> cases{
      {"5", 5, 5},
      {" 12 ", 12, 12},
      {"1,5", 1.5, refused},  // under English the comma groups, and one digit is no group
      {"1.5", 1.5, 1.5},      // the point is a decimal separator everywhere
      {"5,", 5, refused},     // as the window writes a whole cost
      {"5.", 5, 5},
      {",5", 0.5, refused},
      {".5", 0.5, 0.5},
      {"5,000", 5, 5000},
      {"1,234,567.25", refused, 1234567.25},
      {"1 000", 1000, refused},
      {"1" + nbsp + "000", 1000, refused},
      {"12" + nbsp + "345" + nbsp + "678,9", 12345678.9, refused},
      {"1 000.5", 1000.5, refused},
      {"1 00", refused, refused},
      {"1000 000", refused, refused},
      {" 000", 0, 0},  // the blank at the front is trimmed
      {"1,,000", refused, refused},
      {"1,000,00", refused, refused},
      {"1,000.000,5", refused, refused},
      {"1.000.000", refused, refused},
      {"1,5,5", refused, refused},
      {"1.5,5", refused, refused},
      {"1e3", refused, refused},
      {"1E3", refused, refused},
      {"1e303", refused, refused},
      {"-5", refused, refused},
      {"+5", refused, refused},
      {"", refused, refused},
      {" ", refused, refused},
      {",", refused, refused},
      {".", refused, refused},
      {"nan", refused, refused},
      {"inf", refused, refused},
      {"0x10", refused, refused},
      {"5 руб", refused, refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.typed + "\"");
    for (const auto& [locale, expected] :
         {std::pair{Locale::Russian(), c.russian}, std::pair{Locale::English(), c.english}}) {
      SCOPED_TRACE(locale.decimal_separator);
      Plan plan;
      std::string error;
      const bool taken = ParsePlanFields({"1", "0", c.typed, "0"}, locale, plan, error);
      EXPECT_EQ(taken, expected.has_value());
      if (taken && expected) {
        EXPECT_DOUBLE_EQ(plan.included_mb, *expected);
      } else if (!taken) {
        EXPECT_EQ(error, plan_dialog::kBadAmount);
      }
    }
  }
}

TEST(PlanFieldsTest, EachFieldHasItsLimit) {
  struct Case {
    const char* name;
    PlanFields fields;
    std::optional<Plan> plan;
    std::string_view error;
  };
  const std::vector<Case> cases{
      {"every limit",
       {"31", "10 000 000", "1 000 000 000", "10000000,00"},
       Plan{31, 1e7, 1e9, 1e7},
       ""},
      {"a fee beyond it", {"1", "10000000,01", "0", "0"}, std::nullopt, plan_dialog::kFeeTooLarge},
      {"an allowance beyond it",
       {"1", "0", "1 000 000 001", "0"},
       std::nullopt,
       plan_dialog::kIncludedTooLarge},
      {"a budget beyond it",
       {"1", "0", "0", "20 000 000"},
       std::nullopt,
       plan_dialog::kBudgetTooLarge},
      {"a long number",
       {"1", "0", std::string(400, '9'), "0"},
       std::nullopt,
       plan_dialog::kIncludedTooLarge},
      {"start day 0", {"0", "0", "0", "0"}, std::nullopt, plan_dialog::kBadStartDay},
      {"start day 32", {"32", "0", "0", "0"}, std::nullopt, plan_dialog::kBadStartDay},
      {"start day grouped", {"1 5", "0", "0", "0"}, std::nullopt, plan_dialog::kBadStartDay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Plan plan;
    std::string error;
    EXPECT_EQ(ParsePlanFields(c.fields, Locale::Russian(), plan, error), c.plan.has_value());
    if (c.plan) {
      EXPECT_EQ(plan, *c.plan);
    }
    EXPECT_EQ(error, c.error);
  }
  // the messages name the limits
  EXPECT_NE(plan_dialog::kFeeTooLarge.find("10 000 000 руб."), std::string_view::npos);
  EXPECT_NE(plan_dialog::kBudgetTooLarge.find("10 000 000 руб."), std::string_view::npos);
  EXPECT_NE(plan_dialog::kIncludedTooLarge.find("1 000 000 000 Мб."), std::string_view::npos);
}

// The tip's field holds 63 UTF-16 units: the period's line gives way, the session's never.
TEST(TwoLineTipTest, TheSecondLineGivesWay) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const Locale russian = Locale::Russian();
  const std::string line = "За период: 301,5 руб. из 1000,";  // 30 units
  struct Case {
    const char* what;
    double total;
    std::string second;
    std::string tip;  // up to its NUL
  };
  const std::string long_line(70, 'x');
  const std::vector<Case> cases{
      {"no plan", 1.5, "", "1,5 руб."},
      {"both fit", 1.5, line, "1,5 руб.\n" + line},
      // "1,5 руб." is 8 units, the break 1: 54 of the line fit.
      {"cut", 1.5, long_line, "1,5 руб.\n" + std::string(54, 'x')},
      {"no cost", kNaN, line, "? руб.\n" + line},
      // A surrogate pair on the edge goes whole: 53 units, then the pair does not fit.
      {"a pair on the edge", 1.5, std::string(53, 'y') + "\xF0\x9F\x93\x8A",
       "1,5 руб.\n" + std::string(53, 'y')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string tip = TwoLineTipText(c.total, c.second, russian);
    ASSERT_FALSE(tip.empty());
    EXPECT_EQ(tip.back(), '\0');
    tip.pop_back();
    EXPECT_EQ(tip, c.tip);
  }
  // A first line that fills the field leaves no room: the tip is the session's alone.
  const std::string huge = TwoLineTipText(1e60, line, russian);
  EXPECT_EQ(huge.find('\n'), std::string::npos);
}

// A ledger that cannot be written (a full disk, a read-only folder) loses traffic: the user is
// told once, with the reason and the file, in a notification and in the plan's dialog, and
// once more when it is written again; while all is well nothing is said.
TEST(FormPlanTest, ALedgerThatCannotBeWrittenIsToldOnceAndItsRecoveryOnce) {
  FormHarness h;
  h.ledger_file.fail_replace = true;
  frmInterfaces& form = StartMetering(h, 0);
  const std::string path = testing::FakeLedgerFile::kPath;
  auto told = [&h] { return Notifications(h); };
  for (int tick = 1; tick <= 5; ++tick) {  // the first minute: nothing written yet, all is well
    h.table.SetRows({Link(static_cast<std::uint64_t>(tick) * kMiB, 0)});
    h.clock.monotonic_ms += 200;
    form.Timer2_Timer();
  }
  EXPECT_TRUE(told().empty());

  h.clock.monotonic_ms += 60'000;  // the minute's save fails
  form.Timer2_Timer();
  ASSERT_EQ(told().size(), 1U);
  EXPECT_NE(told()[0].find(path), std::string::npos) << told()[0];
  EXPECT_NE(told()[0].find("No space left on device"), std::string::npos) << told()[0];
  EXPECT_NE(form.Ledger()->status().trouble, LedgerTrouble::kNone);

  // Ticks and minutes that fail the same way say nothing more.
  for (int minute = 2; minute <= 4; ++minute) {
    h.table.SetRows({Link(static_cast<std::uint64_t>(minute) * 10 * kMiB, 0)});
    h.clock.monotonic_ms += 60'000;
    form.Timer2_Timer();
    form.Timer2_Timer();
  }
  EXPECT_EQ(told().size(), 1U);

  // The plan's dialog says it too; it stays open (it is not modal) and follows.
  PlanDialogModel* dialog = nullptr;
  h.window.on_plan_dialog = [&dialog](PlanDialogModel& model) { dialog = &model; };
  form.mPopPlan_Click();
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(dialog->View().ledger_notice.find(path), std::string::npos);

  // The disk has room again: one notice that it is kept again, and the dialog's line goes.
  h.ledger_file.fail_replace = false;
  h.table.SetRows({Link(50 * kMiB, 0)});
  h.clock.monotonic_ms += 60'000;
  form.Timer2_Timer();
  ASSERT_EQ(told().size(), 2U);
  EXPECT_NE(told()[1], told()[0]);
  EXPECT_NE(told()[1].find(path), std::string::npos) << told()[1];
  EXPECT_EQ(dialog->View().ledger_notice, "");
  // Nothing counted meanwhile was lost: the minute's save (before this tick's reading) holds the
  // 40 MiB counted while the disk was full.
  EXPECT_EQ(ParseLedgerText(*h.ledger_file.content).content.days.at("eth0").at(kDec13).received,
            40 * kMiB);
}

// A notice nothing could show (no notification service, no icon yet) comes again a minute on,
// not at every tick.
TEST(FormPlanTest, ALedgerNoticeNotShownIsTriedAgainAMinuteOn) {
  FormHarness h;
  h.ledger_file.fail_replace = true;
  h.tray.notify_result = false;
  frmInterfaces& form = StartMetering(h, 0);
  h.table.SetRows({Link(kMiB, 0)});
  h.clock.monotonic_ms += 60'000;
  form.Timer2_Timer();
  for (int tick = 0; tick < 20; ++tick) form.Timer2_Timer();
  EXPECT_EQ(Notifications(h).size(), 1U);
  h.tray.notify_result = true;
  h.clock.monotonic_ms += 30'000;
  form.Timer2_Timer();
  EXPECT_EQ(Notifications(h).size(), 1U);
  h.clock.monotonic_ms += 30'000;
  form.Timer2_Timer();
  EXPECT_EQ(Notifications(h).size(), 2U);
  form.Timer2_Timer();
  EXPECT_EQ(Notifications(h).size(), 2U);
}

}  // namespace
}  // namespace ombrisk
