// frmInterfaces as a user meets it: start-up, the chooser, the refresh tick, the tray icon,
// hiding and restoring, the pop-up menu and shutdown, with every outside service faked.
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/form_harness.h"
#include "window/frm_interfaces.h"

namespace ombrisk {
namespace {

using namespace std::string_literals;
using testing::FormHarness;
using testing::IfRow;
using testing::Row;
using Calls = std::vector<std::string>;

const std::string kPath = "/opt/Ombrisk/bin/ombrisk";
const std::string kPrompt = "Выберете интерфейс";

std::vector<IfRow> Interfaces(int count) {
  const std::vector<std::string> names{"Realtek PCIe GbE Family Controller",
                                       "Intel(R) Wireless-AC 9560", "Loopback", "veth0", "ifb0"};
  std::vector<IfRow> rows;
  for (int i = 0; i < count; ++i) rows.push_back(Row(names[static_cast<std::size_t>(i)]));
  return rows;
}

std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  for (const IfRow& row : Interfaces(count)) names.push_back(row.descr);
  return names;
}

TEST(FormTest, ACreatedWindowShowsTheLayoutsTexts) {
  FormHarness h;
  frmInterfaces& form = h.Make();
  EXPECT_EQ(form.Combo1.Text(), kPrompt);
  EXPECT_EQ(form.Combo1.ListIndex(), -1);
  EXPECT_EQ(form.Label3.Caption(), "Принято:");
  EXPECT_EQ(form.Label4.Caption(), "Отправлено:");
  EXPECT_EQ(form.Label8.Caption(), "Цена 1 Мб. входяших данных (руб)");
  EXPECT_EQ(form.Label7.Caption(), "Цена 1 Мб. переданных данных (руб)");
  EXPECT_EQ(form.Text1.Text(), "0.0");
  EXPECT_EQ(form.Text2.Text(), "0.0");
  EXPECT_EQ(form.lblMoney1[0].Caption(), "Стоимость за сессию: 0 руб.");
  EXPECT_EQ(form.Label1[0].Caption(), "Сайт бесплатно: ");
  EXPECT_EQ(form.Label1[1].Caption(), "www.vellicor.ru");
  EXPECT_EQ(form.Check_autoStart.GetValue(), CheckBox::kUnchecked);
  EXPECT_FALSE(form.AutoStartOn());
  EXPECT_EQ(form.FirstRunDate(), 0.0);
  EXPECT_EQ(form.IpHelper(), nullptr);
  EXPECT_TRUE(h.journal.empty());
}

TEST(FormTest, FirstStartWithAnEmptyStore) {
  FormHarness h;
  h.table.SetRows(Interfaces(3));
  frmInterfaces& form = h.Make();
  form.Form_Load();

  EXPECT_EQ(form.Combo1.List(), Names(3));
  EXPECT_EQ(form.Combo1.ListIndex(), 0);
  EXPECT_EQ(form.Combo1.Text(), "Realtek PCIe GbE Family Controller");
  EXPECT_EQ(form.Text1.Text(), "0.0");
  EXPECT_EQ(form.Text2.Text(), "0.0");
  EXPECT_EQ(form.Check_autoStart.GetValue(), CheckBox::kChecked);
  EXPECT_TRUE(form.AutoStartOn());
  EXPECT_NE(form.IpHelper(), nullptr);
  EXPECT_EQ(form.CurrentInterface(), nullptr);
  // The whole start-up as the outside world saw it: the choice stored at once, autostart
  // written twice, today's date, the icon, and the window hidden.
  EXPECT_EQ(h.journal, (Calls{"Write:Config/interf1=0", "Logon.Write:Ombrisk|" + kPath,
                              "Write:Config/AutoStart=1", "Logon.Write:Ombrisk|" + kPath,
                              "Write:FirstRun/data=13.12.2026", "Tray.Add:Vellicor", "Hide"}));
  EXPECT_FALSE(h.window.visible);
  EXPECT_TRUE(form.TrayIconShown());
  ASSERT_EQ(h.tray.records.size(), 1u);
  EXPECT_EQ(h.tray.records[0].hWnd, 0x10u);
  EXPECT_EQ(h.tray.records[0].hIcon, 0x20u);
  EXPECT_EQ(std::u16string(h.tray.records[0].szTip.begin(), h.tray.records[0].szTip.end()),
            u"Vellicor"s + u'\0' + std::u16string(55, u' '));
  EXPECT_TRUE(h.message_box.shown.empty());
  EXPECT_EQ(h.Stored(settings::kText1), "<missing>");  // prices are not written at start-up
}

struct RestoreCase {
  const char* name;
  std::optional<std::string> stored;
  bool russian;
  int index;
  std::string text;
  Calls writes;  // interf1 writes during start-up
};

TEST(FormTest, StoredIndexIsRestoredWithItsFallbacks) {
  const auto names = Names(5);
  const std::vector<RestoreCase> cases{
      {"missing", std::nullopt, true, 0, names[0], {"0"}},
      {"inside", "2", true, 2, names[2], {"2"}},
      {"last", "4", true, 4, names[4], {"4"}},
      {"equal to the count", "5", true, 0, names[0], {"0"}},
      {"past the end", "9", true, 0, names[0], {"0"}},
      {"nothing chosen", "-1", true, -1, "", {"-1"}},
      {"below -1", "-2", true, 0, names[0], {"0"}},
      {"no number", "abc", true, -1, kPrompt, {}},
      {"empty", "", true, -1, kPrompt, {}},
      {"beyond 16 bits", "40000", true, -1, kPrompt, {}},
      {"two and a half goes to 2", "2,5", true, 2, names[2], {"2"}},
      {"three and a half goes to 4", "3,5", true, 4, names[4], {"4"}},
      {"English two and a half", "2.5", false, 2, names[2], {"2"}},
      {"English three and a half", "3.5", false, 4, names[4], {"4"}},
  };
  for (const RestoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    FormHarness h;
    h.table.SetRows(Interfaces(5));
    if (c.stored) h.Store(settings::kInterf1, *c.stored);
    frmInterfaces& form = h.Make(c.russian ? Locale::Russian() : Locale::English());
    form.Form_Load();
    EXPECT_EQ(form.Combo1.ListIndex(), c.index);
    EXPECT_EQ(form.Combo1.Text(), c.text);
    EXPECT_EQ(h.WritesOf(settings::kInterf1), c.writes);
    // The rest of start-up runs whatever the index did.
    EXPECT_EQ(h.journal.back(), "Hide");
  }
}

TEST(FormTest, RefreshRebuildsTheListAndRestoresTheStoredIndex) {
  FormHarness h;
  h.table.SetRows(Interfaces(3));
  h.Store(settings::kInterf1, "2");
  frmInterfaces& form = h.Start();
  const CIpHelper* first_reader = form.IpHelper();

  h.table.SetRows(Interfaces(5));  // two interfaces appeared
  form.Command1_Click();
  EXPECT_EQ(form.Combo1.List(), Names(5));
  EXPECT_EQ(form.Combo1.ListIndex(), 2);
  EXPECT_EQ(form.Combo1.Text(), "Loopback");
  EXPECT_NE(form.IpHelper(), first_reader);
  EXPECT_EQ(h.journal, (Calls{"Write:Config/interf1=2"}));

  // The interfaces went away: the stored position is past the end, the first entry is chosen.
  h.table.SetRows(Interfaces(1));
  form.Command1_Click();
  EXPECT_EQ(form.Combo1.List(), Names(1));
  EXPECT_EQ(form.Combo1.ListIndex(), 0);
  EXPECT_EQ(h.Stored(settings::kInterf1), "0");
}

TEST(FormTest, NoInterfacesAtAll) {
  FormHarness h;
  h.table.SetRows({});
  frmInterfaces& form = h.Make();
  form.Form_Load();
  EXPECT_EQ(form.Combo1.ListCount(), 0);
  EXPECT_EQ(form.Combo1.ListIndex(), -1);
  EXPECT_EQ(form.Combo1.Text(), kPrompt);  // after start-up the prompt stays
  EXPECT_TRUE(h.WritesOf(settings::kInterf1).empty());
  EXPECT_EQ(h.journal.back(), "Hide");

  h.journal.clear();
  form.Command1_Click();
  EXPECT_EQ(form.Combo1.ListCount(), 0);
  EXPECT_EQ(form.Combo1.ListIndex(), -1);
  EXPECT_EQ(form.Combo1.Text(), "");  // a refresh clears the text field
  EXPECT_TRUE(h.journal.empty());

  const int snapshots = h.table.snapshots;
  form.Timer2_Timer();
  EXPECT_EQ(h.table.snapshots, snapshots);
  EXPECT_EQ(form.Label3.Caption(), "Принято:");
}

TEST(FormTest, ChoosingAnEntryStoresItsPositionAtOnce) {
  FormHarness h;
  h.table.SetRows(Interfaces(3));
  frmInterfaces& form = h.Start();
  form.Combo1.UserSelect(2);
  EXPECT_EQ(h.journal, (Calls{"Write:Config/interf1=2"}));
  EXPECT_EQ(h.Stored(settings::kInterf1), "2");
}

TEST(FormTest, FirstRunDateIsWrittenOnlyWhenNoDateReads) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    bool russian;
    OleDate date;
    Calls writes;
  };
  const std::vector<Case> cases{
      {"missing", std::nullopt, true, 0.0, {"13.12.2026"}},
      {"valid", "01.02.2020", true, 43862.0, {}},
      {"no date", "garbage", true, 0.0, {"13.12.2026"}},
      {"the default", "0", true, 0.0, {"13.12.2026"}},
      {"the date zero", "30.12.1899", true, 0.0, {"13.12.2026"}},
      {"English valid", "2/1/2020", false, 43862.0, {}},
      {"Russian text under English settings", "13.12.2026", false, 0.0, {"12/13/2026"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormHarness h;
    h.table.SetRows(Interfaces(1));
    if (c.stored) h.Store(settings::kFirstRun, *c.stored);
    frmInterfaces& form = h.Make(c.russian ? Locale::Russian() : Locale::English());
    form.Form_Load();
    EXPECT_EQ(form.FirstRunDate(), c.date);
    EXPECT_EQ(h.WritesOf(settings::kFirstRun), c.writes);
  }
}

TEST(FormTest, AFailingStartUpStepIsSkippedAndTheRestRuns) {
  FormHarness h;
  h.table.SetRows(Interfaces(2));
  h.logon_start.fails = true;
  frmInterfaces& form = h.Make();
  form.Form_Load();
  // Ticking ran the box's Click, whose first call failed: "1" was never written; the second
  // call failed too; everything after went on.
  EXPECT_EQ(form.Check_autoStart.GetValue(), CheckBox::kChecked);
  EXPECT_EQ(h.journal, (Calls{"Write:Config/interf1=0", "Logon.Write:Ombrisk|" + kPath,
                              "Logon.Write:Ombrisk|" + kPath, "Write:FirstRun/data=13.12.2026",
                              "Tray.Add:Vellicor", "Hide"}));
}

// ---- the refresh tick ----------------------------------------------------------------------

// Two interfaces; the second has 3 MB in and 512 KB out; prices 2.5 and 1: 7.5 + 0.5 roubles.
FormHarness& StartWithTraffic(FormHarness& h, const Locale& locale = Locale::Russian()) {
  h.table.SetRows({Row("eth0", 1536, 1048577), Row("wlan0", 3145728, 524288)});
  h.Store(settings::kInterf1, "1");
  h.Store(settings::kText1, "2.5");
  h.Store(settings::kText2, "1");
  h.Start(locale);
  return h;
}

TEST(TickTest, ShowsTheChosenInterfacesFiguresCostAndTip) {
  FormHarness h;
  frmInterfaces& form = *StartWithTraffic(h).form;
  const int snapshots = h.table.snapshots;
  const int outside = h.table.snapshots_outside_refresh;
  form.Timer2_Timer();
  EXPECT_EQ(h.table.snapshots, snapshots + 2);
  // Both reads within one refresh of the table, which has ended when the tick has.
  EXPECT_EQ(h.table.snapshots_outside_refresh, outside);
  EXPECT_EQ(h.table.refreshes_begun, 1);
  EXPECT_EQ(h.table.refreshes_ended, 1);
  EXPECT_EQ(form.Label3.Caption(), "Принято: 3, Мб.");
  EXPECT_EQ(form.Label4.Caption(), "Отправлено: 512, Кб.");
  EXPECT_EQ(form.lblMoney1[0].Caption(), "Стоимость за сессию: 8, руб.");
  EXPECT_EQ(h.journal, (Calls{"Tray.Modify:8, руб."}));
  const TrayIcon& icon = form.GetTrayIcon();
  EXPECT_EQ(std::u16string(icon.szTip.begin(), icon.szTip.end()),
            u"8, руб."s + u'\0' + std::u16string(56, u' '));
  ASSERT_NE(form.CurrentInterface(), nullptr);
  EXPECT_EQ(form.CurrentInterface()->InterfaceDescription(), "wlan0");

  // The same figures again: the icon is modified on every refresh all the same.
  form.Timer2_Timer();
  EXPECT_EQ(h.journal, (Calls{"Tray.Modify:8, руб.", "Tray.Modify:8, руб."}));
}

// A source that answers a whole refresh from one reading (the Linux one) is read once a tick:
// the snapshot that found the chosen interface gives its record too, with the same figures.
TEST(TickTest, ASourceOfOneReadingARefreshIsReadOnceATick) {
  FormHarness h;
  h.table.one_reading_per_refresh = true;
  frmInterfaces& form = *StartWithTraffic(h).form;
  const int snapshots = h.table.snapshots;
  form.Timer2_Timer();
  EXPECT_EQ(h.table.snapshots, snapshots + 1);
  EXPECT_EQ(h.table.refreshes_begun, 1);
  EXPECT_EQ(h.table.refreshes_ended, 1);
  EXPECT_EQ(form.Label3.Caption(), "Принято: 3, Мб.");
  EXPECT_EQ(form.Label4.Caption(), "Отправлено: 512, Кб.");
  EXPECT_EQ(form.lblMoney1[0].Caption(), "Стоимость за сессию: 8, руб.");
  ASSERT_TRUE(form.CurrentInterface());
  EXPECT_EQ(form.CurrentInterface()->InterfaceDescription(), "wlan0");
}

TEST(TickTest, EnglishSettingsWriteThePoint) {
  FormHarness h;
  frmInterfaces& form = *StartWithTraffic(h, Locale::English()).form;
  form.Combo1.UserSelect(0);
  h.journal.clear();
  form.Timer2_Timer();
  EXPECT_EQ(form.Label3.Caption(), "Принято: 1.5 Кб.");
  EXPECT_EQ(form.Label4.Caption(), "Отправлено: 1. Мб.");
  // 1536 * 2.5 / 2^20 + 1048577 / 2^20 = 0.00366... + 1.00000095... = 1.0036...
  EXPECT_EQ(form.lblMoney1[0].Caption(), "Стоимость за сессию: 1. руб.");
  EXPECT_EQ(h.journal, (Calls{"Tray.Modify:1. руб."}));
}

// The user switches the regional settings from English to Russian while the program runs.
TEST(TickTest, ChangedRegionalSettingsTakeEffectAtTheNextTick) {
  FormHarness h;
  frmInterfaces& form = *StartWithTraffic(h, Locale::English()).form;
  form.Timer2_Timer();
  EXPECT_EQ(form.Label3.Caption(), "Принято: 3. Мб.");
  EXPECT_EQ(form.lblMoney1[0].Caption(), "Стоимость за сессию: 8. руб.");

  // The figures did not move, yet every caption and the tip are written again with the comma.
  form.LocaleChanged(Locale::Russian());
  h.journal.clear();
  form.Timer2_Timer();
  EXPECT_EQ(form.Label3.Caption(), "Принято: 3, Мб.");
  EXPECT_EQ(form.Label4.Caption(), "Отправлено: 512, Кб.");
  EXPECT_EQ(form.lblMoney1[0].Caption(), "Стоимость за сессию: 8, руб.");
  EXPECT_EQ(h.journal, (Calls{"Tray.Modify:8, руб."}));

  // A price typed now is read with the new separator: 3 MB at 1,5 and 512 KB at 1 cost
  // 4.5 + 0.5.
  form.Text1.UserEdit("1,5");
  form.Timer2_Timer();
  EXPECT_EQ(form.lblMoney1[0].Caption(), "Стоимость за сессию: 5, руб.");
}

// What a price box's text costs does not depend on the locale the window runs under now, but on
// the one it was typed under, stored beside it.
TEST(TickTest, APriceTypedUnderOneLocaleCostsTheSameUnderAnother) {
  const Locale c{".", "MM/dd/yy"};
  const Locale& ru = Locale::Russian();
  struct Case {
    const char* name;
    const char* separator;  // stored beside the texts; nullptr: an earlier version's settings
    const Locale& start_under;
    const Locale& then_under;  // the regional settings changed during the run
    // 3 MB received at "1,5" and 512 KB sent at "0,5": 4.5 + 0.25, or 3 + 0 where the comma
    // ended the numbers.
    const char* cost;
    const char* cost_then;
  };
  const Case cases[] = {
      {"typed under Russian, started under C", ",", c, ru, "4.75", "4,75"},
      {"typed under Russian, started under Russian", ",", ru, c, "4,75", "4.75"},
      {"typed under C, started under Russian: the comma ended them", ".", ru, c, "3,", "3."},
      {"an earlier version's, started under Russian", nullptr, ru, c, "4,75", "4.75"},
      {"an earlier version's, started under C", nullptr, c, ru, "3.", "3,"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FormHarness h;
    h.table.SetRows({Row("eth0", 0, 0), Row("wlan0", 3145728, 524288)});
    h.Store(settings::kInterf1, "1");
    h.Store(settings::kText1, "1,5");
    h.Store(settings::kText2, "0,5");
    if (k.separator != nullptr) {
      h.Store(settings::kText1Separator, k.separator);
      h.Store(settings::kText2Separator, k.separator);
    }
    frmInterfaces& form = h.Start(k.start_under);
    EXPECT_EQ(form.Text1.Text(), "1,5");  // shown as typed
    EXPECT_EQ(form.Text2.Text(), "0,5");
    form.Timer2_Timer();
    EXPECT_EQ(form.lblMoney1[0].Caption(), "Стоимость за сессию: "s + k.cost + " руб.");
    // The boxes keep the separator they were typed under: the same cost, written anew.
    form.LocaleChanged(k.then_under);
    form.Timer2_Timer();
    EXPECT_EQ(form.lblMoney1[0].Caption(), "Стоимость за сессию: "s + k.cost_then + " руб.");
    // At the session's end the separators are stored beside the texts, as they were read.
    form.Unload();
    EXPECT_EQ(h.Stored(settings::kText1), "1,5");
    const std::string separator =
        k.separator != nullptr ? k.separator : k.start_under.decimal_separator;
    EXPECT_EQ(h.Stored(settings::kText1Separator), separator);
    EXPECT_EQ(h.Stored(settings::kText2Separator), separator);
  }
}

TEST(TickTest, NothingSelectedTakesNoSnapshotAndChangesNothing) {
  FormHarness h;
  h.table.SetRows(Interfaces(2));
  h.Store(settings::kInterf1, "-1");
  frmInterfaces& form = h.Start();
  const int snapshots = h.table.snapshots;
  form.Timer2_Timer();
  EXPECT_EQ(h.table.snapshots, snapshots);
  EXPECT_EQ(form.Label3.Caption(), "Принято:");
  EXPECT_EQ(form.lblMoney1[0].Caption(), "Стоимость за сессию: 0 руб.");
  EXPECT_EQ(form.GetTrayIcon().Tip(), "Vellicor");
  EXPECT_TRUE(h.journal.empty());
}

TEST(TickTest, PositionEqualToTheCountPassesOneMoreReturnsAtOnce) {
  FormHarness h;
  frmInterfaces& form = *StartWithTraffic(h).form;
  form.UpdateInterfaceInfo2(2);
  EXPECT_EQ(form.Label3.Caption(), "Принято: 3, Мб.");

  const int snapshots = h.table.snapshots;
  h.journal.clear();
  form.UpdateInterfaceInfo2(3);
  EXPECT_EQ(h.table.snapshots, snapshots + 1);  // only the first snapshot is taken
  EXPECT_EQ(form.Label3.Caption(), "Принято: 3, Мб.");
  EXPECT_TRUE(h.journal.empty());
}

TEST(TickTest, InterfaceGoneSinceTheListWasFilledChangesNothing) {
  FormHarness h;
  frmInterfaces& form = *StartWithTraffic(h).form;
  h.table.SetRows({Row("eth0", 1, 1)});  // the chosen second interface went away
  const int snapshots = h.table.snapshots;
  form.Timer2_Timer();
  EXPECT_EQ(h.table.snapshots, snapshots + 1);
  EXPECT_EQ(form.Label3.Caption(), "Принято:");
  EXPECT_EQ(form.Label4.Caption(), "Отправлено:");
  EXPECT_EQ(form.GetTrayIcon().Tip(), "Vellicor");
  EXPECT_TRUE(h.journal.empty());
}

TEST(TickTest, SecondSnapshotWithoutTheRecordKeepsTheTextsAndDropsTheRecord) {
  for (bool fill_fails : {false, true}) {
    SCOPED_TRACE(fill_fails ? "second read failed" : "table shrank between the reads");
    FormHarness h;
    frmInterfaces& form = *StartWithTraffic(h).form;
    form.Timer2_Timer();
    h.journal.clear();
    const std::vector<IfRow> both{Row("eth0", 5, 5), Row("wlan0", 99999999, 99999999)};
    if (fill_fails) {
      h.table.SetSteps({{both, false}, {both, true}, {both, false}});
    } else {
      h.table.SetSteps({{both, false}, {{Row("eth0", 5, 5)}, false}, {both, false}});
    }
    form.Timer2_Timer();
    EXPECT_EQ(form.CurrentInterface(), nullptr);
    EXPECT_EQ(form.Label3.Caption(), "Принято: 3, Мб.");
    EXPECT_EQ(form.Label4.Caption(), "Отправлено: 512, Кб.");
    EXPECT_EQ(form.lblMoney1[0].Caption(), "Стоимость за сессию: 8, руб.");
    EXPECT_EQ(form.GetTrayIcon().Tip(), "8, руб.");
    EXPECT_TRUE(h.journal.empty());
  }
}

TEST(TickTest, ATypedPriceCountsFromTheNextTick) {
  FormHarness h;
  frmInterfaces& form = *StartWithTraffic(h).form;
  form.Text1.UserEdit("10");
  form.Timer2_Timer();
  // 3 MB at 10 and 0.5 MB at 1.
  EXPECT_EQ(form.lblMoney1[0].Caption(), "Стоимость за сессию: 30,5 руб.");
}

TEST(TickTest, TypingIntoTheChooserStopsTheDisplayAndMinusOneIsStoredAtShutdown) {
  FormHarness h;
  frmInterfaces& form = *StartWithTraffic(h).form;
  form.Timer2_Timer();
  form.Combo1.UserType("wlan");
  h.journal.clear();
  form.Timer2_Timer();
  EXPECT_TRUE(h.journal.empty());
  EXPECT_EQ(form.GetTrayIcon().Tip(), "8, руб.");  // the last cost stays
  form.Unload();
  EXPECT_EQ(h.Stored(settings::kInterf1), "-1");
}

// ---- the tray icon, hiding, restoring and the menu ----------------------------------------

TEST(TrayTest, LeftClickOrDoubleClickRestoresAndRefreshes) {
  for (TrayEvent event : {TrayEvent::kLeftClick, TrayEvent::kLeftDoubleClick}) {
    FormHarness h;
    h.table.SetRows(Interfaces(2));
    frmInterfaces& form = h.Start();
    h.table.SetRows(Interfaces(4));
    form.TrayNotification(event);
    EXPECT_EQ(h.journal, (Calls{"State:0", "Show", "Write:Config/interf1=0"}));
    EXPECT_TRUE(h.window.visible);
    EXPECT_EQ(form.Combo1.List(), Names(4));
  }
}

// A second start of the program hands over to this copy: the window comes back as a click on
// the icon brings it, normal, shown and refreshed, and is raised once shown.
TEST(AnotherStartTest, RestoresRaisesAndRefreshesAHiddenOrMinimisedWindow) {
  struct Case {
    const char* name;
    std::function<void(frmInterfaces&)> before;
  };
  const Case cases[] = {
      {"hidden behind the icon at start-up", [](frmInterfaces&) {}},
      {"hidden by the hide button", [](frmInterfaces& form) { form.cmdHide_Click(); }},
      {"already shown", [](frmInterfaces& form) { form.TrayNotification(TrayEvent::kLeftClick); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormHarness h;
    h.table.SetRows(Interfaces(2));
    frmInterfaces& form = h.Start();
    c.before(form);
    h.table.SetRows(Interfaces(4));
    h.journal.clear();
    form.AnotherStart();
    EXPECT_EQ(h.journal, (Calls{"State:0", "Show", "Foreground", "Write:Config/interf1=0"}));
    EXPECT_TRUE(h.window.visible);
    EXPECT_EQ(h.window.state, WindowState::kNormal);
    EXPECT_EQ(form.Combo1.List(), Names(4));
    EXPECT_TRUE(form.TrayIconShown());  // the icon stays: the window hides to it again
  }
}

TEST(AnotherStartTest, DoesNothingBeforeLoadOrAfterUnload) {
  {
    FormHarness h;
    h.table.SetRows(Interfaces(2));
    frmInterfaces& form = h.Make();
    form.AnotherStart();
    EXPECT_TRUE(h.journal.empty());
    EXPECT_FALSE(h.window.visible);
    EXPECT_EQ(h.table.snapshots, 0);
  }
  {
    FormHarness h;
    h.table.SetRows(Interfaces(2));
    frmInterfaces& form = h.Start();
    form.Unload();
    const int snapshots = h.table.snapshots;
    h.journal.clear();
    form.AnotherStart();
    EXPECT_TRUE(h.journal.empty());
    EXPECT_FALSE(h.window.visible);
    EXPECT_EQ(h.table.snapshots, snapshots);
  }
}

TEST(TrayTest, PointerRestingOnTheIconDoesNothing) {
  FormHarness h;
  h.table.SetRows(Interfaces(2));
  frmInterfaces& form = h.Start();
  const int snapshots = h.table.snapshots;
  form.TrayNotification(TrayEvent::kPointerMoved);
  EXPECT_TRUE(h.journal.empty());
  EXPECT_EQ(h.table.snapshots, snapshots);
  EXPECT_FALSE(h.window.visible);
}

struct MenuCase {
  const char* name;
  int choice;  // 0 dismissed, 1 "&Restore", 2 "&Exit"
  Calls journal;
};

const std::vector<MenuCase> kMenuCases{
    {"dismissed", 0, {"State:0", "Popup", "Write:Config/interf1=0"}},
    {"Restore", 1, {"State:0", "Popup", "State:0", "Foreground", "Show", "Write:Config/interf1=0"}},
    {"Exit",
     2,
     {"State:0", "Popup", "Tray.Delete", "Write:Config/interf1=0", "Write:Config/text1.text=0.0",
      "Write:Config/text1.separator=,", "Write:Config/text2.text=0.0",
      "Write:Config/text2.separator=,", "Quit"}},
};

void ChooseInMenu(FormHarness& h, int choice) {
  frmInterfaces* form = h.form.get();
  if (choice == 1) h.window.on_popup = [form] { form->mPopRestore_Click(); };
  if (choice == 2) h.window.on_popup = [form] { form->mPopExit_Click(); };
}

TEST(TrayTest, RightClickOpensTheMenuThenRefreshesUnlessExitUnloaded) {
  for (const MenuCase& c : kMenuCases) {
    SCOPED_TRACE(c.name);
    FormHarness h;
    h.table.SetRows(Interfaces(2));
    frmInterfaces& form = h.Start();
    ChooseInMenu(h, c.choice);
    form.TrayNotification(TrayEvent::kRightClick);
    EXPECT_EQ(h.journal, c.journal);
    EXPECT_EQ(form.Unloaded(), c.choice == 2);
  }
}

// The desktop draws the menu: the item's handler comes as the desktop sends it, and the close
// brings what follows the pop-up, so the journal is the pop-up's without the pop-up itself.
TEST(TrayTest, AMenuTheDesktopDrawsEndsAsThePopUpDoes) {
  const std::vector<MenuCase> cases{
      {"dismissed", 0, {"State:0", "Write:Config/interf1=0"}},
      {"Restore", 1, {"State:0", "Foreground", "Show", "State:0", "Write:Config/interf1=0"}},
      {"Exit",
       2,
       {"Tray.Delete", "Write:Config/interf1=0", "Write:Config/text1.text=0.0",
        "Write:Config/text1.separator=,", "Write:Config/text2.text=0.0",
        "Write:Config/text2.separator=,", "Quit"}},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    FormHarness h;
    h.table.SetRows(Interfaces(2));
    frmInterfaces& form = h.Start();
    const int snapshots = h.table.snapshots;
    if (c.choice == 1) form.mPopRestore_Click();
    if (c.choice == 2) form.mPopExit_Click();
    form.TrayMenuClosed();
    EXPECT_EQ(h.journal, c.journal);
    EXPECT_EQ(h.table.snapshots, snapshots + (c.choice == 2 ? 0 : 1));
  }
}

TEST(TrayTest, AMenuClosedBeforeLoadOrAfterUnloadDoesNothing) {
  FormHarness h;
  h.Make().TrayMenuClosed();
  EXPECT_TRUE(h.journal.empty());
  frmInterfaces& form = h.Start();
  form.mPopExit_Click();
  h.journal.clear();
  form.TrayMenuClosed();
  EXPECT_TRUE(h.journal.empty());
}

TEST(WindowTest, RightButtonOverTheWindowOpensTheSameMenu) {
  for (const MenuCase& c : kMenuCases) {
    SCOPED_TRACE(c.name);
    FormHarness h;
    h.table.SetRows(Interfaces(2));
    frmInterfaces& form = h.Start();
    ChooseInMenu(h, c.choice);
    const int snapshots = h.table.snapshots;
    form.Form_MouseMove(2, 0, 100, 100);
    EXPECT_EQ(h.journal, c.journal);
    EXPECT_EQ(h.table.snapshots, snapshots + (c.choice == 2 ? 0 : 1));
  }
}

TEST(WindowTest, MouseMoveActsOnTheLeftButtonAloneOrTheRightButtonAlone) {
  struct Case {
    int button;
    Calls journal;
  };
  const std::vector<Case> cases{
      {1, {"State:0", "Show", "Write:Config/interf1=0"}},
      {2, {"State:0", "Popup", "Write:Config/interf1=0"}},
      {0, {}},
      {3, {}},  // left and right together
      {4, {}},  // middle
      {5, {}},
      {6, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    FormHarness h;
    h.table.SetRows(Interfaces(2));
    frmInterfaces& form = h.Start();
    form.Form_MouseMove(c.button, 0, 10, 10);
    EXPECT_EQ(h.journal, c.journal);
  }
}

TEST(WindowTest, HideMinimisesAndHidesWhileTheIconKeepsChanging) {
  FormHarness h;
  frmInterfaces& form = *StartWithTraffic(h).form;
  form.TrayNotification(TrayEvent::kLeftClick);
  h.journal.clear();
  form.cmdHide_Click();
  EXPECT_EQ(h.journal, (Calls{"State:1", "Hide"}));
  EXPECT_FALSE(h.window.visible);
  EXPECT_TRUE(h.tray.icon_shown);
  form.Timer2_Timer();
  EXPECT_EQ(h.journal.back(), "Tray.Modify:8, руб.");
}

TEST(WindowTest, RestoreFromTheMenuBringsTheWindowToTheFront) {
  FormHarness h;
  h.table.SetRows(Interfaces(1));
  frmInterfaces& form = h.Start();
  form.mPopRestore_Click();
  EXPECT_EQ(h.journal, (Calls{"State:0", "Foreground", "Show"}));
  EXPECT_TRUE(h.window.visible);
}

TEST(WindowTest, EitherLinkLabelOpensTheMakersSite) {
  FormHarness h;
  h.table.SetRows(Interfaces(1));
  frmInterfaces& form = h.Start();
  form.Label1[0].on_click();
  form.Label1[1].on_click();
  form.Label1_Click(1);
  EXPECT_EQ(h.journal, (Calls{"Open:http://www.vellicor.ru", "Open:http://www.vellicor.ru",
                              "Open:http://www.vellicor.ru"}));
}

// ---- shutdown ------------------------------------------------------------------------------

TEST(ShutdownTest, DeletesTheIconThenStoresChoiceAndPricesExactlyAsTheyStand) {
  FormHarness h;
  h.table.SetRows(Interfaces(3));
  h.Store(settings::kInterf1, "1");
  h.Store(settings::kText1, "abc");
  h.Store(settings::kText2, "");
  frmInterfaces& form = h.Start();
  EXPECT_EQ(form.Text1.Text(), "abc");
  EXPECT_EQ(form.Text2.Text(), "");

  form.Unload();
  // Each text with the separator it is read with (the user's: none was stored).
  EXPECT_EQ(h.journal,
            (Calls{"Tray.Delete", "Write:Config/interf1=1", "Write:Config/text1.text=abc",
                   "Write:Config/text1.separator=,",
                   "Write:Config/text2.text=", "Write:Config/text2.separator=,", "Quit"}));
  EXPECT_TRUE(form.Unloaded());
  EXPECT_FALSE(form.TrayIconShown());

  // Once unloaded, nothing more runs.
  h.journal.clear();
  form.Unload();
  form.Timer2_Timer();
  form.TrayNotification(TrayEvent::kLeftClick);
  form.Form_MouseMove(1, 0, 0, 0);
  form.TrayCreated();
  EXPECT_TRUE(h.journal.empty());
}

TEST(ShutdownTest, PricesTypedAndTheWindowClosedAreShownAtTheNextStart) {
  FormHarness h;
  h.table.SetRows(Interfaces(2));
  h.Start().Unload();
  EXPECT_EQ(h.Stored(settings::kText1), "0.0");

  frmInterfaces& second = h.Start();
  second.Text1.UserEdit("1.75");
  second.Text2.UserEdit("0,5 руб");
  second.Unload();

  frmInterfaces& third = h.Start();
  EXPECT_EQ(third.Text1.Text(), "1.75");
  EXPECT_EQ(third.Text2.Text(), "0,5 руб");
}

TEST(ShutdownTest, AWindowThatNeverLoadedStoresNothing) {
  FormHarness h;
  h.Store(settings::kInterf1, "2");
  h.Make().Unload();
  EXPECT_EQ(h.journal, (Calls{"Quit"}));
  EXPECT_EQ(h.Stored(settings::kInterf1), "2");
}

// ---- prices kept once typing pauses --------------------------------------------------------
// A keystroke stores nothing by itself: the tick stores a typed price 500 ms after the last key,
// leaving the box stores it at once, and unloading stores both.

struct PriceBox {
  const char* name;
  TextBox frmInterfaces::*box;
  const settings::Setting* setting;
  const settings::Setting* separator;
  void (frmInterfaces::*lost_focus)();
};
const PriceBox kPriceBoxes[] = {
    {"Text1", &frmInterfaces::Text1, &settings::kText1, &settings::kText1Separator,
     &frmInterfaces::Text1_LostFocus},
    {"Text2", &frmInterfaces::Text2, &settings::kText2, &settings::kText2Separator,
     &frmInterfaces::Text2_LostFocus},
};

// The settings writes journalled so far.
Calls Writes(const FormHarness& h) {
  Calls writes;
  for (const std::string& call : h.journal) {
    if (call.rfind("Write:", 0) == 0) writes.push_back(call);
  }
  return writes;
}

// Ticks every 100 ms up to and including `until_ms`, as the front end's timer would.
void TickUntil(FormHarness& h, std::int64_t until_ms) {
  while (h.clock.monotonic_ms < until_ms) {
    h.clock.monotonic_ms = std::min<std::int64_t>(h.clock.monotonic_ms + 100, until_ms);
    h.form->Timer2_Timer();
  }
}

TEST(PricesKeptAfterAPauseTest, ThreeKeysAreStoredOnceHalfASecondAfterTheLast) {
  // With traffic the tick refreshes; without interfaces it returns early (nothing chosen).
  for (const PriceBox& price : kPriceBoxes) {
    for (const int interfaces : {1, 0}) {
      SCOPED_TRACE(std::string(price.name) + " with " + std::to_string(interfaces) + " rows");
      FormHarness h;
      h.table.SetRows(Interfaces(interfaces));
      h.clock.monotonic_ms = 10000;
      frmInterfaces& form = h.Start();
      TextBox& box = form.*price.box;
      const std::size_t writes = h.memory.writes.size();

      box.UserEdit("1");  // at 10000
      TickUntil(h, 10100);
      box.UserEdit("1.");  // at 10100
      TickUntil(h, 10200);
      box.UserEdit("1.5");  // at 10200: the last key
      TickUntil(h, 10699);  // 499 ms after it
      EXPECT_TRUE(h.WritesOf(*price.setting).empty());
      EXPECT_EQ(h.memory.writes.size(), writes);

      TickUntil(h, 10700);  // 500 ms after it
      EXPECT_EQ(h.WritesOf(*price.setting), (std::vector<std::string>{"1.5"}));
      EXPECT_EQ(h.Stored(*price.setting), "1.5");
      EXPECT_EQ(h.Stored(*price.separator), ",");     // typed under Russian settings
      ASSERT_EQ(h.memory.writes.size(), writes + 2);  // the text, then its separator
      EXPECT_EQ(std::get<1>(h.memory.writes[writes]), "Config");
      EXPECT_EQ(std::get<3>(h.memory.writes[writes]), "1.5");

      TickUntil(h, 13000);  // stored once, not again
      EXPECT_EQ(h.memory.writes.size(), writes + 2);
    }
  }
}

TEST(PricesKeptAfterAPauseTest, LeavingTheBoxStoresItsTypedPriceAtOnce) {
  for (const PriceBox& price : kPriceBoxes) {
    SCOPED_TRACE(price.name);
    FormHarness h;
    h.table.SetRows(Interfaces(1));
    frmInterfaces& form = h.Start();

    // Leaving a box nobody typed into stores nothing.
    (form.*price.lost_focus)();
    EXPECT_TRUE(Writes(h).empty());

    (form.*price.box).UserEdit("2,25");
    TickUntil(h, 100);
    (form.*price.lost_focus)();
    EXPECT_EQ(Writes(h), (Calls{"Write:Config/" + std::string(price.setting->key) + "=2,25",
                                "Write:Config/" + std::string(price.separator->key) + "=,"}));
    TickUntil(h, 2000);  // nothing is left to store
    (form.*price.lost_focus)();
    EXPECT_EQ(h.WritesOf(*price.setting), (std::vector<std::string>{"2,25"}));
  }
}

TEST(PricesKeptAfterAPauseTest, LeavingTheOtherBoxStoresNothing) {
  FormHarness h;
  h.table.SetRows(Interfaces(1));
  frmInterfaces& form = h.Start();
  form.Text1.UserEdit("3");
  form.Text2_LostFocus();
  EXPECT_TRUE(Writes(h).empty());
  TickUntil(h, 500);
  EXPECT_EQ(Writes(h), (Calls{"Write:Config/text1.text=3", "Write:Config/text1.separator=,"}));
}

TEST(PricesKeptAfterAPauseTest, UnloadingStoresATypedPriceBeforeThePause) {
  FormHarness h;
  h.table.SetRows(Interfaces(2));
  frmInterfaces& form = h.Start();
  form.Text1.UserEdit("4");
  form.Text2.UserEdit("0,3");
  TickUntil(h, 200);
  EXPECT_TRUE(Writes(h).empty());
  h.journal.clear();
  form.Unload();
  EXPECT_EQ(h.journal, (Calls{"Tray.Delete", "Write:Config/interf1=0", "Write:Config/text1.text=4",
                              "Write:Config/text1.separator=,", "Write:Config/text2.text=0,3",
                              "Write:Config/text2.separator=,", "Quit"}));
  h.journal.clear();
  form.Text1_LostFocus();  // the window closing takes the focus away
  EXPECT_TRUE(h.journal.empty());
}

TEST(PricesKeptAfterAPauseTest, ATypedPriceIsStoredSoAKilledRunLosesNothing) {
  FormHarness h;
  h.table.SetRows(Interfaces(2));
  frmInterfaces& form = h.Start();
  form.Text1.UserEdit("1.5");
  form.Text2.UserEdit("0,7");
  EXPECT_TRUE(h.journal.empty());  // no file replaced on a keystroke
  TickUntil(h, 600);
  EXPECT_EQ(Writes(h), (Calls{"Write:Config/text1.text=1.5", "Write:Config/text1.separator=,",
                              "Write:Config/text2.text=0,7", "Write:Config/text2.separator=,"}));

  // The process dies: no unload. The next start shows what was typed.
  frmInterfaces& next = h.Start();
  EXPECT_EQ(next.Text1.Text(), "1.5");
  EXPECT_EQ(next.Text2.Text(), "0,7");
}

// ---- what the user does while the reader's message box is open -----------------------------
// The box runs the toolkit's own loop: "Обновить", the tick and the tray still reach the form.

const std::pair<std::string, std::string> kNotSupported{
    "IP Helper is not supported by this system.", "Ombrisk"};

TEST(OpenMessageBoxTest, RefreshPressedWhileTheBoxIsOpenIsDroppedAndTheReadEnds) {
  FormHarness h;
  h.table.SetRows(Interfaces(2));
  frmInterfaces& form = h.Start();
  ASSERT_EQ(form.Combo1.ListCount(), 2);
  h.table.SetSteps({{{}, false, true}});
  int presses = 0;
  h.message_box.while_open = [&] {
    if (presses++ == 0) form.Command1_Click();
  };
  const int snapshots = h.table.snapshots;
  form.Command1_Click();
  EXPECT_EQ(presses, 1);
  // One read and one box: the second press found a read running.
  EXPECT_EQ(h.table.snapshots, snapshots + 1);
  EXPECT_EQ(h.message_box.shown, (std::vector{kNotSupported}));
  EXPECT_EQ(form.Combo1.ListCount(), 0);
  ASSERT_NE(form.IpHelper(), nullptr);

  // The box is closed: the next press refreshes again.
  h.table.SetRows(Interfaces(3));
  form.Command1_Click();
  EXPECT_EQ(form.Combo1.List(), Names(3));
  EXPECT_EQ(h.message_box.shown.size(), 1U);
}

TEST(OpenMessageBoxTest, TickAndTrayClickWhileTheBoxIsOpenReadNothing) {
  FormHarness h;
  frmInterfaces& form = *StartWithTraffic(h).form;
  h.table.SetSteps({{{}, false, true}});
  int ticks = 0;
  h.message_box.while_open = [&] {
    if (ticks++ > 0) return;
    form.Timer2_Timer();
    form.TrayNotification(TrayEvent::kLeftClick);  // restores; its refresh is dropped
  };
  const std::string received = form.Label3.Caption();
  const int snapshots = h.table.snapshots;
  form.Timer2_Timer();
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(h.table.snapshots, snapshots + 1);
  EXPECT_EQ(h.message_box.shown, (std::vector{kNotSupported}));
  EXPECT_EQ(h.journal, (Calls{"State:0", "Show"}));
  EXPECT_EQ(form.Combo1.ListCount(), 2);  // not cleared by the dropped refresh
  EXPECT_EQ(form.Label3.Caption(), received);
}

// ---- without a notification area, and when the shell restarts ------------------------------

TEST(WithoutATrayTest, TheWindowStaysReachableUntilOneAppears) {
  FormHarness h;
  h.tray.add_result = false;
  h.table.SetRows({Row("eth0", 1048576, 0)});
  h.Store(settings::kText1, "3");
  frmInterfaces& form = h.Make();
  form.Form_Load();
  ASSERT_GE(h.journal.size(), 2u);
  EXPECT_EQ(h.journal[h.journal.size() - 2], "Tray.Add:Vellicor");
  EXPECT_EQ(h.journal.back(), "Show");  // not hidden: nothing could bring it back
  EXPECT_TRUE(h.window.visible);
  EXPECT_FALSE(form.TrayIconShown());

  h.journal.clear();
  form.cmdHide_Click();
  EXPECT_EQ(h.journal, (Calls{"State:1"}));  // minimised, never hidden
  EXPECT_TRUE(h.window.visible);

  // Refreshes keep the tip in the record for when the icon can be shown.
  form.Timer2_Timer();
  EXPECT_EQ(form.lblMoney1[0].Caption(), "Стоимость за сессию: 3, руб.");
  EXPECT_EQ(form.GetTrayIcon().Tip(), "3, руб.");
  EXPECT_EQ(h.journal, (Calls{"State:1"}));  // no modify of an icon that is not there

  // A notification area appears: the icon is added with the latest tip and hiding works.
  h.tray.add_result = true;
  form.TrayCreated();
  EXPECT_TRUE(form.TrayIconShown());
  form.cmdHide_Click();
  form.Timer2_Timer();
  EXPECT_EQ(h.journal,
            (Calls{"State:1", "Tray.Add:3, руб.", "State:1", "Hide", "Tray.Modify:3, руб."}));
  EXPECT_FALSE(h.window.visible);
}

// ---- a window shown at start-up for want of a tray ------------------------------------------
// It hides once the icon is added, as start-up would have hidden it, unless the user has taken
// the window up in the meantime.

struct TouchCase {
  const char* name;
  std::function<void(frmInterfaces&)> act;
};

FormHarness& StartWithoutATray(FormHarness& h) {
  h.tray.add_result = false;
  h.table.SetRows({Row("eth0", 1048576, 0), Row("wlan0")});
  h.Start();
  EXPECT_TRUE(h.window.visible);
  h.tray.add_result = true;
  return h;
}

TEST(LateTrayTest, TheWindowHidesWhenTheIconIsAddedIfTheUserDidNothing) {
  // Neither the tick, nor the pointer passing over the window or the icon, nor the focus leaving
  // a box is the user taking the window up.
  const TouchCase cases[] = {
      {"nothing", [](frmInterfaces&) {}},
      {"ticks", [](frmInterfaces& form) { form.Timer2_Timer(); }},
      {"the pointer over the window", [](frmInterfaces& form) { form.Form_MouseMove(0, 0, 9, 9); }},
      {"the pointer over the icon",
       [](frmInterfaces& form) { form.TrayNotification(TrayEvent::kPointerMoved); }},
      {"the focus leaving a price box", [](frmInterfaces& form) { form.Text1_LostFocus(); }},
  };
  for (const TouchCase& c : cases) {
    SCOPED_TRACE(c.name);
    FormHarness h;
    frmInterfaces& form = *StartWithoutATray(h).form;
    c.act(form);
    h.journal.clear();
    form.TrayCreated();
    EXPECT_EQ(h.journal, (Calls{"Tray.Add:" + form.GetTrayIcon().Tip(), "State:1", "Hide"}));
    EXPECT_FALSE(h.window.visible);
    EXPECT_EQ(h.window.state, WindowState::kMinimized);
    EXPECT_TRUE(form.TrayIconShown());

    // Once is enough: the next notification area only gets the icon.
    h.journal.clear();
    form.TrayCreated();
    EXPECT_EQ(h.journal, (Calls{"Tray.Add:" + form.GetTrayIcon().Tip()}));
  }
}

TEST(LateTrayTest, TheWindowStaysWhenTheUserTookItUpMeanwhile) {
  const TouchCase cases[] = {
      {"Обновить", [](frmInterfaces& form) { form.Command1_Click(); }},
      {"the hide button", [](frmInterfaces& form) { form.cmdHide_Click(); }},
      {"a pick in the chooser", [](frmInterfaces& form) { form.Combo1.UserSelect(1); }},
      {"a price typed", [](frmInterfaces& form) { form.Text2.UserEdit("2"); }},
      {"the check box", [](frmInterfaces& form) { form.Check_autoStart.UserClick(); }},
      {"the site's link", [](frmInterfaces& form) { form.Label1[1].on_click(); }},
      {"a drag with the left button", [](frmInterfaces& form) { form.Form_MouseMove(1, 0, 9, 9); }},
      {"the menu by a drag", [](frmInterfaces& form) { form.Form_MouseMove(2, 0, 9, 9); }},
      {"a click on the icon",
       [](frmInterfaces& form) { form.TrayNotification(TrayEvent::kLeftClick); }},
      {"the menu on the icon",
       [](frmInterfaces& form) { form.TrayNotification(TrayEvent::kRightClick); }},
      {"the menu's restore", [](frmInterfaces& form) { form.mPopRestore_Click(); }},
      {"the desktop's menu closed", [](frmInterfaces& form) { form.TrayMenuClosed(); }},
      {"the program started again", [](frmInterfaces& form) { form.AnotherStart(); }},
  };
  for (const TouchCase& c : cases) {
    SCOPED_TRACE(c.name);
    FormHarness h;
    frmInterfaces& form = *StartWithoutATray(h).form;
    c.act(form);
    form.Timer2_Timer();
    h.journal.clear();
    form.TrayCreated();
    EXPECT_EQ(h.journal, (Calls{"Tray.Add:" + form.GetTrayIcon().Tip()}));
    EXPECT_TRUE(h.window.visible);
    EXPECT_TRUE(form.TrayIconShown());
  }
}

TEST(LateTrayTest, AnIconTheAreaStillHoldsHidesTheWindowToo) {
  FormHarness h;
  frmInterfaces& form = *StartWithoutATray(h).form;
  h.tray.add_result = false;  // the add fails, the modify takes
  h.journal.clear();
  form.TrayCreated();
  EXPECT_EQ(h.journal, (Calls{"Tray.Add:Vellicor", "Tray.Modify:Vellicor", "State:1", "Hide"}));
  EXPECT_FALSE(h.window.visible);
}

TEST(LateTrayTest, NoIconNoHiding) {
  FormHarness h;
  frmInterfaces& form = *StartWithoutATray(h).form;
  h.tray.add_result = false;
  h.tray.modify_result = false;
  h.journal.clear();
  form.TrayCreated();
  EXPECT_EQ(h.journal, (Calls{"Tray.Add:Vellicor", "Tray.Modify:Vellicor"}));
  EXPECT_TRUE(h.window.visible);

  // The area that comes next takes the icon: the window hides then.
  h.tray.add_result = true;
  h.journal.clear();
  form.TrayCreated();
  EXPECT_EQ(h.journal, (Calls{"Tray.Add:Vellicor", "State:1", "Hide"}));
}

TEST(LateTrayTest, AWindowStartedWithTheIconIsNotHiddenAgainAfterARestore) {
  FormHarness h;
  h.table.SetRows(Interfaces(1));
  frmInterfaces& form = h.Start();
  form.mPopRestore_Click();
  h.journal.clear();
  form.TrayCreated();
  EXPECT_EQ(h.journal, (Calls{"Tray.Add:Vellicor"}));
  EXPECT_TRUE(h.window.visible);
}

TEST(RestartedShellTest, GetsTheIconAgain) {
  FormHarness h;
  h.table.SetRows(Interfaces(1));
  frmInterfaces& form = h.Start();
  form.TrayCreated();
  EXPECT_EQ(h.journal, (Calls{"Tray.Add:Vellicor"}));
  EXPECT_TRUE(form.TrayIconShown());
}

TEST(RestartedShellTest, AnIconTheAreaStillHoldsCountsAsShown) {
  // The broadcast also comes when the display's scale changes: the add fails, the modify takes.
  FormHarness h;
  frmInterfaces& form = *StartWithTraffic(h).form;
  h.tray.add_result = false;
  form.TrayCreated();
  EXPECT_EQ(h.journal, (Calls{"Tray.Add:Vellicor", "Tray.Modify:Vellicor"}));
  EXPECT_TRUE(form.TrayIconShown());
  h.journal.clear();
  form.Timer2_Timer();
  form.cmdHide_Click();
  form.Unload();
  EXPECT_EQ(h.journal, (Calls{"Tray.Modify:8, руб.", "State:1", "Hide", "Tray.Delete",
                              "Write:Config/interf1=1", "Write:Config/text1.text=2.5",
                              "Write:Config/text1.separator=,", "Write:Config/text2.text=1",
                              "Write:Config/text2.separator=,", "Quit"}));
}

TEST(RestartedShellTest, NoIconWhenNeitherTheAddNorTheModifyTakes) {
  FormHarness h;
  frmInterfaces& form = *StartWithTraffic(h).form;
  h.tray.add_result = false;
  h.tray.modify_result = false;
  form.TrayCreated();
  EXPECT_FALSE(form.TrayIconShown());
  h.journal.clear();
  form.cmdHide_Click();
  EXPECT_EQ(h.journal, (Calls{"State:1"}));
}

TEST(WithoutATrayTest, ShutdownDeletesNoIcon) {
  FormHarness h;
  h.tray.add_result = false;
  h.table.SetRows(Interfaces(1));
  frmInterfaces& form = h.Start();
  form.Unload();
  EXPECT_EQ(h.journal, (Calls{"Write:Config/interf1=0", "Write:Config/text1.text=0.0",
                              "Write:Config/text1.separator=,", "Write:Config/text2.text=0.0",
                              "Write:Config/text2.separator=,", "Quit"}));
}

}  // namespace
}  // namespace ombrisk
