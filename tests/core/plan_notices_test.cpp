// What the plan and the ledger tell the user through the tray: the tip's period line and the
// plan's warnings once each, and the ledger's trouble once when it starts and once when it
// ends, a notice the tray could not show tried again a minute later, one waiting behind a
// balloon following the ledger.
#include "window/plan_notices.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "ledger/ledger_text.h"
#include "tests/support/fake_ledger_file.h"
#include "tests/support/fakes.h"
#include "tests/support/memory_settings.h"

namespace ombrisk {
namespace {

using namespace std::string_literals;
using testing::FakeBootIdentity;
using testing::FakeLedgerFile;
using testing::FakeTrayHost;
using testing::Journal;
using testing::MemorySettingsBackend;

constexpr std::uint64_t kMiB = 1048576;
constexpr LocalDate kDec13{2026, 12, 13};
constexpr LocalMoment kNoon{kDec13, 12 * 3600};

struct NoticesFixture {
  Journal journal;
  MemorySettingsBackend backend;
  SettingsStore settings{backend};
  FakeTrayHost tray{&journal};
  Locale locale = Locale::Russian();
  PlanNotices notices{settings, tray, locale};
  FakeLedgerFile file;
  FakeBootIdentity boot{"boot-A"};
};

// The period figures the form works out once a tick: the ledger's current period for eth0 at a
// rouble a megabyte received.
std::unique_ptr<PeriodFigures> Now(const LedgerStore& ledger, const Plan& plan) {
  return std::make_unique<PeriodFigures>(
      CurrentPeriodFigures(ledger.content(), "eth0", plan, kDec13, 1, 0));
}

TEST(PlanNoticesTest, WithoutAPlanOrALedgerTheTipIsTheCostAlone) {
  NoticesFixture f;
  LedgerStore ledger(f.file, f.boot, 0, LedgerSaving::kInline);
  const Plan budget_only{1, 0.0, 0.0, 10.0};
  EXPECT_EQ(f.notices.Tip(2.5, nullptr, budget_only), "2,5 руб.\0"s);
  EXPECT_EQ(f.notices.Tip(2.5, Now(ledger, Plan{}).get(), Plan{}), "2,5 руб.\0"s);
  f.notices.GiveWarnings(*Now(ledger, Plan{}), Plan{}, "eth0", kDec13, 0);
  EXPECT_TRUE(f.journal.empty());
}

TEST(PlanNoticesTest, ThePeriodLineAndAWarningGivenOnce) {
  NoticesFixture f;
  LedgerStore ledger(f.file, f.boot, 0, LedgerSaving::kInline);
  ledger.Count("eth0", 0, 0, 1, 0, kNoon, 0);
  ledger.Count("eth0", 9 * kMiB, 0, 1, 0, kNoon, 200);  // 9 roubles of a budget of 10
  const Plan plan{1, 0.0, 0.0, 10.0};
  const std::string tip = f.notices.Tip(9.0, Now(ledger, plan).get(), plan);
  EXPECT_EQ(tip, "9, руб.\nЗа период: 9, руб. из 10,\0"s);
  f.notices.GiveWarnings(*Now(ledger, plan), plan, "eth0", kDec13, 200);
  const std::vector<std::string> warned{
      "Notify:Ombrisk|Израсходовано 80 % бюджета: 9,00 из 10,00 руб. (13.12.2026)"};
  EXPECT_EQ(f.journal, warned);
  f.notices.GiveWarnings(*Now(ledger, plan), plan, "eth0", kDec13, 400);
  EXPECT_EQ(f.journal, warned);
}

// Working the tip out, however often, tells the user nothing and marks nothing as given: the
// warning due comes when it is given, once, and the tip reads the same before and after.
TEST(PlanNoticesTest, TheTipTellsNothing) {
  NoticesFixture f;
  LedgerStore ledger(f.file, f.boot, 0, LedgerSaving::kInline);
  ledger.Count("eth0", 0, 0, 1, 0, kNoon, 0);
  ledger.Count("eth0", 12 * kMiB, 0, 1, 0, kNoon, 200);  // 12 roubles: past the whole budget
  const Plan plan{1, 0.0, 0.0, 10.0};
  const std::string before = f.notices.Tip(12.0, Now(ledger, plan).get(), plan);
  EXPECT_EQ(before, "12, руб.\nЗа период: 12, руб. из 10,\0"s);
  for (int tick = 0; tick < 3; ++tick) {
    EXPECT_EQ(f.notices.Tip(12.0, Now(ledger, plan).get(), plan), before);
  }
  EXPECT_TRUE(f.journal.empty());
  EXPECT_TRUE(f.backend.writes.empty());
  f.notices.GiveWarnings(*Now(ledger, plan), plan, "eth0", kDec13, 400);
  ASSERT_EQ(f.journal.size(), 1u);
  EXPECT_NE(f.journal[0].find("100 %"), std::string::npos) << f.journal[0];
  EXPECT_EQ(f.notices.Tip(12.0, Now(ledger, plan).get(), plan), before);
}

TEST(PlanNoticesTest, ALedgerTroubleIsToldOnceAndItsEndOnce) {
  NoticesFixture f;
  f.file.content = "";
  f.file.failing_reads = -1;  // the file is there and cannot be read, for good
  f.file.read_failure = LedgerRead::Outcome::kLasting;
  LedgerStore ledger(f.file, f.boot, 0, LedgerSaving::kInline);
  ASSERT_EQ(ledger.status().trouble, LedgerTrouble::kCannotRead);

  // No notification service yet: tried again a minute later, not at every tick.
  f.tray.notify_result = false;
  f.notices.TellLedgerTrouble(ledger, 0);
  f.notices.TellLedgerTrouble(ledger, 200);
  f.notices.TellLedgerTrouble(ledger, PlanNotices::kLedgerNoticeRetryMs - 1);
  ASSERT_EQ(f.journal.size(), 1u);
  f.tray.notify_result = true;
  f.notices.TellLedgerTrouble(ledger, PlanNotices::kLedgerNoticeRetryMs);
  ASSERT_EQ(f.journal.size(), 2u);
  EXPECT_NE(f.journal[1].find(FakeLedgerFile::kPath), std::string::npos) << f.journal[1];
  f.notices.TellLedgerTrouble(ledger, PlanNotices::kLedgerNoticeRetryMs + 200);
  EXPECT_EQ(f.journal.size(), 2u);

  // The file can be read again: its end is told once.
  f.file.failing_reads = 0;
  ledger.Tick(2 * LedgerStore::kSaveIntervalMs);
  ASSERT_EQ(ledger.status().trouble, LedgerTrouble::kNone);
  f.notices.TellLedgerTrouble(ledger, 2 * LedgerStore::kSaveIntervalMs);
  f.notices.TellLedgerTrouble(ledger, 2 * LedgerStore::kSaveIntervalMs + 200);
  EXPECT_EQ(f.journal.size(), 3u);
}

// A damaged file copied aside before it is written over is told once: the rows that could not
// be read are gone from the ledger, and the copy keeps them.
TEST(PlanNoticesTest, ADamagedFileCopiedAsideIsToldOnce) {
  NoticesFixture f;
  f.file.content =
      std::string(kLedgerHeader) + "\r\n2026-12-13,eth0,100,200,0.5,,,,,,,\r\ngarbage\r\n";
  LedgerStore ledger(f.file, f.boot, 0, LedgerSaving::kInline);
  ASSERT_TRUE(ledger.status().damaged);
  f.notices.TellLedgerTrouble(ledger, 0);
  EXPECT_TRUE(f.journal.empty()) << "told before the copy was made";
  ledger.Count("eth0", 0, 0, 1, 0, kNoon, 0);
  ledger.Count("eth0", kMiB, 0, 1, 0, kNoon, 200);
  ledger.Tick(LedgerStore::kSaveIntervalMs);
  ASSERT_TRUE(ledger.status().kept_aside);
  ASSERT_EQ(f.file.aside.size(), 1u);
  f.notices.TellLedgerTrouble(ledger, LedgerStore::kSaveIntervalMs);
  f.notices.TellLedgerTrouble(ledger, LedgerStore::kSaveIntervalMs + 200);
  ledger.Tick(2 * LedgerStore::kSaveIntervalMs);
  f.notices.TellLedgerTrouble(ledger, 2 * LedgerStore::kSaveIntervalMs);
  EXPECT_EQ(
      f.journal,
      (std::vector<std::string>{"Notify:Ombrisk|Журнал трафика ("s + FakeLedgerFile::kPath +
                                ") был повреждён: строки, которые не удалось прочитать, пропущены. "
                                "Прежний файл сохранён рядом, в копии с «.damaged-» в имени."}));
}

// The notices wait their turn behind a balloon on screen: a trouble that comes and goes while
// its notice waits is never told, nor its end.
TEST(PlanNoticesTest, ALedgerNoticeWaitingItsTurnFollowsTheLedger) {
  NoticesFixture f;
  f.tray.notify_as_balloon = true;
  LedgerStore healthy(f.file, f.boot, 0, LedgerSaving::kInline);
  healthy.Count("eth0", 0, 0, 1, 0, kNoon, 0);
  healthy.Count("eth0", 9 * kMiB, 0, 1, 0, kNoon, 200);
  FakeLedgerFile troubled_file;
  troubled_file.content = "";
  troubled_file.failing_reads = -1;
  troubled_file.read_failure = LedgerRead::Outcome::kLasting;
  LedgerStore troubled(troubled_file, f.boot, 0, LedgerSaving::kInline);
  ASSERT_NE(troubled.status().trouble, LedgerTrouble::kNone);

  f.notices.GiveWarnings(*Now(healthy, Plan{1, 0.0, 0.0, 10.0}), Plan{1, 0.0, 0.0, 10.0}, "eth0",
                         kDec13, 200);
  ASSERT_EQ(f.journal.size(), 1u);  // the budget's 80 %, on screen
  f.notices.TellLedgerTrouble(troubled, 400);
  EXPECT_EQ(f.journal.size(), 1u);
  // the file reads again before the notice's turn: nothing to say
  troubled_file.failing_reads = 0;
  troubled.Tick(2 * LedgerStore::kSaveIntervalMs);
  ASSERT_EQ(troubled.status().trouble, LedgerTrouble::kNone);
  f.notices.TellLedgerTrouble(troubled, 600);
  f.notices.NotificationEnded(true, 800);
  f.notices.TellLedgerTrouble(troubled, 1000);
  f.notices.TellLedgerTrouble(troubled, 1200);
  EXPECT_EQ(f.journal.size(), 1u);
}

TEST(PlanNoticesTest, ALedgerTroubleToldOnABalloonHasItsEndToldOnceItWasSeen) {
  NoticesFixture f;
  f.tray.notify_as_balloon = true;
  f.file.content = "";
  f.file.failing_reads = -1;
  f.file.read_failure = LedgerRead::Outcome::kLasting;
  LedgerStore ledger(f.file, f.boot, 0, LedgerSaving::kInline);
  ASSERT_NE(ledger.status().trouble, LedgerTrouble::kNone);
  f.notices.TellLedgerTrouble(ledger, 0);
  ASSERT_EQ(f.journal.size(), 1u);
  EXPECT_NE(f.journal[0].find(FakeLedgerFile::kPath), std::string::npos) << f.journal[0];
  // the file reads again while the trouble's balloon is up: its end waits for it
  f.file.failing_reads = 0;
  ledger.Tick(2 * LedgerStore::kSaveIntervalMs);
  ASSERT_EQ(ledger.status().trouble, LedgerTrouble::kNone);
  f.notices.TellLedgerTrouble(ledger, 200);
  EXPECT_EQ(f.journal.size(), 1u);
  f.notices.NotificationEnded(true, 400);
  f.notices.TellLedgerTrouble(ledger, 600);
  ASSERT_EQ(f.journal.size(), 2u);
  EXPECT_NE(f.journal[1], f.journal[0]);
  f.notices.NotificationEnded(true, 800);
  f.notices.TellLedgerTrouble(ledger, 1000);
  EXPECT_EQ(f.journal.size(), 2u);
}

}  // namespace
}  // namespace ombrisk
