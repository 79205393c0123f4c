// When the ledger meets its file: the writing copy saves at most once a minute and at exit,
// retries a failed replace without losing a row, keeps a damaged file aside before it first
// writes over it (and does not write at all while it cannot), and a reading copy never writes
// but re-reads, and takes over when the lock comes free. A restart is new objects over the
// same fake file.
#include "ledger/ledger_store.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ledger/ledger_text.h"
#include "tests/support/fake_ledger_file.h"

namespace ombrisk {
namespace {

using testing::FakeBootIdentity;
using testing::FakeLedgerFile;

constexpr std::uint64_t kMb = 1048576;
constexpr LocalDate kDec13{2026, 12, 13};
constexpr LocalDate kDec14{2026, 12, 14};
constexpr std::int64_t kMinute = 60'000;

const std::string kHeader =
    "date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,"
    "last_sent_octets\r\n";

// What the file holds, read back by the parse (itself tested apart).
LedgerContent FileContent(const FakeLedgerFile& file) {
  EXPECT_TRUE(file.content.has_value());
  const LedgerParse parse = ParseLedgerText(file.content.value_or(""));
  EXPECT_FALSE(parse.damaged);
  return parse.content;
}

TEST(LedgerStoreTest, TheWriterSavesAtMostOnceAMinuteAndAtExit) {
  FakeLedgerFile file;
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 1000);
  EXPECT_TRUE(store.status().writer);
  store.Count("eth0", 0, 0, 1, 1, {kDec14}, 0);
  store.Count("eth0", kMb, 0, 1, 1, {kDec14}, 0);
  struct Step {
    std::int64_t now_ms;
    std::uint64_t received_total;  // counted before the tick
    int replaces;                  // after the tick
  };
  const std::vector<Step> steps{
      {2000, kMb, 0},
      {1000 + kMinute - 1, kMb, 0},
      {1000 + kMinute, kMb, 1},  // a minute since the start
      {1000 + kMinute + 1, 2 * kMb, 1},
      {1000 + 2 * kMinute - 1, 3 * kMb, 1},
      {1000 + 2 * kMinute, 3 * kMb, 2},
      {1000 + 5 * kMinute, 3 * kMb, 2},      // nothing changed: nothing written
      {1000 + 5 * kMinute + 7, 4 * kMb, 3},  // a change after a quiet while: at once
      {1000 + 5 * kMinute + 500, 5 * kMb, 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.now_ms);
    store.Count("eth0", step.received_total, 0, 1, 1, {kDec14}, 0);
    store.Tick(step.now_ms);
    EXPECT_EQ(file.replaces, step.replaces);
  }
  // the last save was the one at 5 minutes and 7 ms
  EXPECT_EQ(FileContent(file).days.at("eth0").at(kDec14), (DayTraffic{4 * kMb, 0, 4.0}));
  store.Flush();
  EXPECT_EQ(file.replaces, 4);
  EXPECT_EQ(FileContent(file), store.content());
  EXPECT_EQ(FileContent(file).days.at("eth0").at(kDec14), (DayTraffic{5 * kMb, 0, 5.0}));
  store.Flush();  // nothing new
  EXPECT_EQ(file.replaces, 4);
}

TEST(LedgerStoreTest, AFailedReplaceIsTriedAgainAMinuteLaterWithNothingLost) {
  FakeLedgerFile file;
  file.content = kHeader + "2026-12-13,eth0,100,200,0.5,,,\r\n";
  const std::string before = *file.content;
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0);
  store.Count("eth0", 0, 0, 1, 1, {kDec14}, 0);
  store.Count("eth0", kMb, 0, 1, 1, {kDec14}, 0);
  file.fail_replace = true;
  store.Tick(kMinute);
  EXPECT_TRUE(store.status().save_failed);
  EXPECT_EQ(file.content, before);
  file.calls.clear();
  store.Count("eth0", 2 * kMb, 0, 1, 1, {kDec14}, 0);
  store.Tick(2 * kMinute - 1);
  EXPECT_TRUE(file.calls.empty());  // not before the next minute
  file.fail_replace = false;
  store.Tick(2 * kMinute);
  EXPECT_FALSE(store.status().save_failed);
  EXPECT_EQ(file.calls, std::vector<std::string>{"Replace"});
  const LedgerContent saved = FileContent(file);
  EXPECT_EQ(saved.days.at("eth0").at(kDec13), (DayTraffic{100, 200, 0.5}));
  EXPECT_EQ(saved.days.at("eth0").at(kDec14), (DayTraffic{2 * kMb, 0, 2.0}));
  EXPECT_EQ(saved.last.at("eth0"), (LastCounters{"boot-A", 2 * kMb, 0, LocalMoment{kDec14}}));
}

TEST(LedgerStoreTest, ADamagedFileIsKeptAsideBeforeItIsFirstWrittenOver) {
  FakeLedgerFile file;
  const std::string damaged = kHeader + "2026-12-13,eth0,100,200,0.5,,,\r\ngarbage\r\n";
  file.content = damaged;
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0);
  EXPECT_TRUE(store.status().damaged);
  store.Tick(kMinute);  // nothing counted yet: the file is left alone
  EXPECT_EQ(file.calls, (std::vector<std::string>{"TryLock", "Read"}));
  store.Count("eth0", 0, 0, 1, 1, {kDec14}, 0);
  store.Count("eth0", kMb, 0, 1, 1, {kDec14}, 0);
  store.Tick(kMinute + 1);
  EXPECT_EQ(file.calls, (std::vector<std::string>{"TryLock", "Read", "KeepAside", "Replace"}));
  EXPECT_EQ(file.aside, std::vector<std::string>{damaged});
  EXPECT_TRUE(store.status().kept_aside);
  const LedgerContent saved = FileContent(file);
  EXPECT_EQ(saved.days.at("eth0").at(kDec13), (DayTraffic{100, 200, 0.5}));  // the sound rows stay
  EXPECT_EQ(saved.days.at("eth0").at(kDec14), (DayTraffic{kMb, 0, 1.0}));
  // once aside, later saves just replace
  store.Count("eth0", 2 * kMb, 0, 1, 1, {kDec14}, 0);
  store.Flush();
  EXPECT_EQ(file.aside.size(), 1u);
  EXPECT_EQ(file.calls.back(), "Replace");
}

TEST(LedgerStoreTest, WhileNoCopyCanBeKeptTheDamagedFileIsNotWrittenAtAll) {
  FakeLedgerFile file;
  const std::string damaged = "2026-12-13,eth0,100,200,0.5,,,\r\n";  // its header is gone
  file.content = damaged;
  file.fail_keep_aside = true;
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0);
  store.Count("eth0", 0, 0, 1, 1, {kDec14}, 0);
  store.Count("eth0", kMb, 0, 1, 1, {kDec14}, 0);
  store.Tick(kMinute);
  store.Count("eth0", 2 * kMb, 0, 1, 1, {kDec14}, 0);
  store.Tick(2 * kMinute);
  store.Flush();
  EXPECT_EQ(file.content, damaged);
  EXPECT_EQ(file.replaces, 0);
  for (const std::string& call : file.calls) EXPECT_NE(call, "Replace");
  EXPECT_TRUE(store.status().keep_aside_failed);
  // the counting went on in memory
  EXPECT_EQ(store.content().days.at("eth0").at(kDec14), (DayTraffic{2 * kMb, 0, 2.0}));
  // the copy can be made again: kept, then written
  file.fail_keep_aside = false;
  store.Tick(3 * kMinute);
  EXPECT_FALSE(store.status().keep_aside_failed);
  EXPECT_EQ(file.aside, std::vector<std::string>{damaged});
  EXPECT_EQ(FileContent(file), store.content());
}

// A file that is there and cannot be read (its rights, a disk error) is no empty ledger: it is
// not written over unless a copy was kept first.
TEST(LedgerStoreTest, AFileThatCannotBeReadIsNotWrittenOverWithoutACopy) {
  FakeLedgerFile file;
  file.content = kHeader + "2026-12-13,eth0,100,200,0.5,,,\r\n";
  const std::string before = *file.content;
  file.fail_read = true;
  file.fail_keep_aside = true;  // as a copy of an unreadable file fails
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0);
  EXPECT_TRUE(store.status().damaged);
  store.Count("eth0", 0, 0, 1, 1, {kDec14}, 0);
  store.Count("eth0", kMb, 0, 1, 1, {kDec14}, 0);
  store.Tick(kMinute);
  store.Flush();
  EXPECT_EQ(file.content, before);
  EXPECT_EQ(file.replaces, 0);
  EXPECT_TRUE(store.status().keep_aside_failed);
}

TEST(LedgerStoreTest, ASoundFileIsNeverKeptAside) {
  FakeLedgerFile file;
  file.content = kHeader + "2026-12-13,eth0,100,200,0.5,,,\r\n";
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0);
  store.Count("eth0", 0, 0, 1, 1, {kDec14}, 0);
  store.Count("eth0", kMb, 0, 1, 1, {kDec14}, 0);
  store.Flush();
  EXPECT_EQ(file.calls, (std::vector<std::string>{"TryLock", "Read", "Replace"}));
  EXPECT_FALSE(store.status().damaged);
}

TEST(LedgerStoreTest, NoFileIsAnEmptyLedgerWrittenAtTheFirstSave) {
  FakeLedgerFile file;
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0);
  EXPECT_FALSE(store.status().damaged);
  EXPECT_EQ(store.content(), LedgerContent{});
  store.Count("eth0", 7, 8, 1, 1, {kDec14}, 0);
  store.Flush();
  EXPECT_EQ(FileContent(file).last.at("eth0"), (LastCounters{"boot-A", 7, 8, LocalMoment{kDec14}}));
}

TEST(LedgerStoreTest, AReaderNeverWritesAndReReadsTheFile) {
  FakeLedgerFile file;
  file.lock_free = false;  // another copy writes
  file.content = kHeader + "2026-12-13,eth0,100,200,0.5,,,\r\nlast,eth0,,,,boot-A,1000,0\r\n";
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0);
  EXPECT_FALSE(store.status().writer);
  EXPECT_EQ(store.content().days.at("eth0").at(kDec13), (DayTraffic{100, 200, 0.5}));
  // the other copy counts this traffic; this one counts nothing
  store.Count("eth0", 1000, 0, 1, 1, {kDec14}, 0);
  store.Count("eth0", 1000 + kMb, 0, 1, 1, {kDec14}, 0);
  EXPECT_FALSE(store.content().days.at("eth0").contains(kDec14));

  // the other copy saves; this one sees it at its next minute
  file.content = kHeader + "2026-12-13,eth0,100,200,0.5,,,\r\n2026-12-14,eth0,5,6,1,,,\r\n";
  store.Tick(kMinute - 1);
  EXPECT_FALSE(store.content().days.at("eth0").contains(kDec14));
  store.Tick(kMinute);
  EXPECT_EQ(store.content().days.at("eth0").at(kDec14), (DayTraffic{5, 6, 1.0}));
  // and at once when asked (the dialog opens)
  file.content = kHeader + "2026-12-14,eth0,50,60,2,,,\r\n";
  store.Reload();
  EXPECT_EQ(store.content().days.at("eth0").at(kDec14), (DayTraffic{50, 60, 2.0}));
  // a damaged file is only read
  file.content = "garbage";
  store.Tick(2 * kMinute);
  store.Flush();
  EXPECT_TRUE(store.status().damaged);
  EXPECT_EQ(file.content, "garbage");
  for (const std::string& call : file.calls) {
    EXPECT_TRUE(call == "TryLock" || call == "Read") << call;
  }
}

TEST(LedgerStoreTest, AReaderTakesOverWhenTheLockComesFree) {
  FakeLedgerFile file;
  file.lock_free = false;
  file.content = kHeader + "last,eth0,,,,boot-A,1000,0\r\n";
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0);
  store.Count("eth0", 1000 + kMb, 0, 1, 1, {kDec14}, 0);
  // the writing copy ends after saving what it saw last
  file.content = kHeader + "2026-12-14,eth0,1048576,0,1,,,\r\nlast,eth0,,,,boot-A,1049576,0\r\n";
  file.lock_free = true;
  store.Tick(kMinute);
  EXPECT_TRUE(store.status().writer);
  // the first count picks up from the other copy's counters: 1 MB more, at 2 roubles
  store.Count("eth0", 1000 + 2 * kMb, 0, 2, 2, {kDec14}, 0);
  EXPECT_EQ(store.content().days.at("eth0").at(kDec14), (DayTraffic{2 * kMb, 0, 3.0}));
  store.Flush();
  EXPECT_EQ(FileContent(file), store.content());
}

TEST(LedgerStoreTest, ARestartPicksUpUnderTheSameBootOnly) {
  struct Case {
    const char* name;
    const char* boot_after;
    std::uint64_t received_after;
    DayTraffic today;  // eth0 on Dec 14 after the restart's first count
  };
  const std::vector<Case> cases{
      {"same boot, counters grew", "boot-A", 3 * kMb, {3 * kMb, 0, 2.0 + 3.0}},
      {"same boot, counters fell", "boot-A", kMb / 2, {2 * kMb, 0, 2.0}},
      {"after a reboot", "boot-B", 3 * kMb, {2 * kMb, 0, 2.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeLedgerFile file;
    {
      FakeBootIdentity boot("boot-A");
      LedgerStore store(file, boot, 0);
      store.Count("eth0", 0, 0, 1, 1, {kDec14}, 0);
      store.Count("eth0", 2 * kMb, 0, 1, 1, {kDec14}, 0);
      store.Flush();
    }
    FakeBootIdentity boot(c.boot_after);
    LedgerStore store(file, boot, 0);
    store.Count("eth0", c.received_after, 0, 3, 3, {kDec14}, 0);
    EXPECT_EQ(store.content().days.at("eth0").at(kDec14), c.today);
  }
}

TEST(LedgerStoreTest, TheFolderIsTheFilesFolder) {
  FakeLedgerFile file;
  FakeBootIdentity boot("boot-A");
  const LedgerStore store(file, boot, 0);
  EXPECT_EQ(store.Folder(), "/home/user/.local/share/Vellicor");
}

}  // namespace
}  // namespace ombrisk
