// When the ledger meets its file: the writing copy saves at most once a minute and at exit,
// retries a failed replace without losing a row, keeps a damaged file aside before it first
// writes over it (and does not write at all while it cannot), never writes over a file it
// could not read, says what the user should be told, and a reading copy never writes but
// re-reads, watches that its interface is recorded, and takes over when the lock comes free. A
// restart is new objects over the same fake file.
#include "ledger/ledger_store.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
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

// The monotonic time of each reading passed to the store: a second after the one before, so
// that what the counters gained is what a link could carry in the time. The store's own minute
// runs on the times given to Tick.
std::int64_t NextReadingMs() {
  static std::int64_t ms = 0;
  ms += 1000;
  return ms;
}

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
  LedgerStore store(file, boot, 1000, LedgerSaving::kInline);
  EXPECT_TRUE(store.status().writer);
  store.Count("eth0", 0, 0, 1, 1, {kDec14}, NextReadingMs());
  store.Count("eth0", kMb, 0, 1, 1, {kDec14}, NextReadingMs());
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
    store.Count("eth0", step.received_total, 0, 1, 1, {kDec14}, NextReadingMs());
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
  LedgerStore store(file, boot, 0, LedgerSaving::kInline);
  store.Count("eth0", 0, 0, 1, 1, {kDec14}, NextReadingMs());
  store.Count("eth0", kMb, 0, 1, 1, {kDec14}, NextReadingMs());
  file.fail_replace = true;
  store.Tick(kMinute);
  EXPECT_TRUE(store.status().save_failed);
  EXPECT_EQ(file.content, before);
  file.calls.clear();
  store.Count("eth0", 2 * kMb, 0, 1, 1, {kDec14}, NextReadingMs());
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

// The file cut inside its counters row's sent counter: what is left of the row is not taken
// for the counters, so the first reading recovers nothing of the 5,000,000 octets between
// them; the cut file is kept aside before it is written over.
TEST(LedgerStoreTest, ACutCountersRowRecoversNothing) {
  LedgerContent written;
  written.days["eth0"][kDec13] = {100, 200, 0.5};
  written.last["eth0"] = {"boot-A", 7000, 5000054, LocalMoment{kDec13, 3600}, 2};
  const std::string whole = LedgerText(written);
  const std::string cut = whole.substr(0, whole.find("5000054") + 2);  // ...,7000,50
  FakeLedgerFile file;
  file.content = cut;
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0, LedgerSaving::kInline);
  EXPECT_TRUE(store.status().damaged);
  store.Count("eth0", 7000, 5000054, 1, 1, {kDec14, 60}, 0);
  store.Flush();
  EXPECT_EQ(file.aside, std::vector<std::string>{cut});
  const LedgerContent saved = FileContent(file);
  EXPECT_EQ(saved.days.at("eth0"), (std::map<LocalDate, DayTraffic>{{kDec13, {100, 200, 0.5}}}));
  EXPECT_EQ(saved.last.at("eth0").sent, 5000054u);
}

TEST(LedgerStoreTest, ADamagedFileIsKeptAsideBeforeItIsFirstWrittenOver) {
  FakeLedgerFile file;
  const std::string damaged = kHeader + "2026-12-13,eth0,100,200,0.5,,,\r\ngarbage\r\n";
  file.content = damaged;
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0, LedgerSaving::kInline);
  EXPECT_TRUE(store.status().damaged);
  store.Tick(kMinute);  // nothing counted yet: the file is left alone
  EXPECT_EQ(file.calls, (std::vector<std::string>{"TryLock", "Read"}));
  store.Count("eth0", 0, 0, 1, 1, {kDec14}, NextReadingMs());
  store.Count("eth0", kMb, 0, 1, 1, {kDec14}, NextReadingMs());
  store.Tick(kMinute + 1);
  EXPECT_EQ(file.calls, (std::vector<std::string>{"TryLock", "Read", "KeepAside", "Replace"}));
  EXPECT_EQ(file.aside, std::vector<std::string>{damaged});
  EXPECT_TRUE(store.status().kept_aside);
  const LedgerContent saved = FileContent(file);
  EXPECT_EQ(saved.days.at("eth0").at(kDec13), (DayTraffic{100, 200, 0.5}));  // the sound rows stay
  EXPECT_EQ(saved.days.at("eth0").at(kDec14), (DayTraffic{kMb, 0, 1.0}));
  // once aside, later saves just replace
  store.Count("eth0", 2 * kMb, 0, 1, 1, {kDec14}, NextReadingMs());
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
  LedgerStore store(file, boot, 0, LedgerSaving::kInline);
  store.Count("eth0", 0, 0, 1, 1, {kDec14}, NextReadingMs());
  store.Count("eth0", kMb, 0, 1, 1, {kDec14}, NextReadingMs());
  store.Tick(kMinute);
  store.Count("eth0", 2 * kMb, 0, 1, 1, {kDec14}, NextReadingMs());
  store.Tick(2 * kMinute);
  store.Flush();
  EXPECT_EQ(file.content, damaged);
  EXPECT_EQ(file.replaces, 0);
  for (const std::string& call : file.calls) EXPECT_NE(call, "Replace");
  EXPECT_TRUE(store.status().keep_aside_failed);
  EXPECT_EQ(store.status().trouble, LedgerTrouble::kCannotKeepAside);
  EXPECT_EQ(store.status().reason, "Permission denied");
  EXPECT_EQ(store.status().trouble_changes, 1u);
  // the counting went on in memory
  EXPECT_EQ(store.content().days.at("eth0").at(kDec14), (DayTraffic{2 * kMb, 0, 2.0}));
  // the copy can be made again: kept, then written
  file.fail_keep_aside = false;
  store.Tick(3 * kMinute);
  EXPECT_FALSE(store.status().keep_aside_failed);
  EXPECT_EQ(store.status().trouble, LedgerTrouble::kNone);
  EXPECT_EQ(store.status().trouble_changes, 2u);
  EXPECT_EQ(file.aside, std::vector<std::string>{damaged});
  EXPECT_EQ(FileContent(file), store.content());
}

// --- a file that is there and cannot be read -----------------------------------------------

// Thirteen days of history, a row of today's, and the last counters of two interfaces.
std::string ThirteenDays() {
  std::string text = kHeader;
  for (int day = 1; day <= 13; ++day) {
    const std::string date = "2026-12-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    text += date + ",eth0,1000,2000,1,,,\r\n";
  }
  text += "2026-12-14,eth0,100,200,0.5,,,\r\n";
  text += "2026-12-14,wlan0,7,8,0,,,\r\n";
  text += "last,eth0,,,,boot-A,5000,6000\r\nlast,wlan0,,,,boot-A,70,80\r\n";
  return text;
}

// A read that fails once (a virus scanner holding the file at the start) and works later:
// nothing is written until it works, then the history is kept and what was counted meanwhile
// is added to it, whether the read works at the next minute or only at exit.
TEST(LedgerStoreTest, AReadThatFailsOnceKeepsTheHistoryAndAddsWhatWasCountedMeanwhile) {
  for (const bool at_exit : {false, true}) {
    SCOPED_TRACE(at_exit ? "read again at exit" : "read again at the next minute");
    FakeLedgerFile file;
    file.content = ThirteenDays();
    const std::string before = *file.content;
    file.failing_reads = 1;
    FakeBootIdentity boot("boot-A");
    LedgerStore store(file, boot, 0, LedgerSaving::kInline);
    EXPECT_TRUE(store.status().writer);
    EXPECT_TRUE(store.status().read_failed);
    EXPECT_FALSE(store.status().damaged);
    // The first reading is a baseline: the file's last counters were not read.
    store.Count("eth0", 10 * kMb, 0, 1, 1, {kDec14}, NextReadingMs());
    store.Count("eth0", 11 * kMb, 0, 1, 1, {kDec14}, NextReadingMs());
    EXPECT_EQ(store.content().days.at("eth0").at(kDec14), (DayTraffic{kMb, 0, 1.0}));
    if (at_exit) {
      store.Flush();
    } else {
      store.Tick(kMinute);
    }
    EXPECT_EQ(file.calls, (std::vector<std::string>{"TryLock", "Read", "Read", "Replace"}));
    EXPECT_TRUE(file.aside.empty()) << "a file read whole is no damaged one";
    EXPECT_FALSE(store.status().read_failed);
    const LedgerContent saved = FileContent(file);
    EXPECT_EQ(saved, store.content());
    const LedgerContent old = ParseLedgerText(before).content;
    for (int day = 1; day <= 13; ++day) {
      const LocalDate date{2026, 12, day};
      EXPECT_EQ(saved.days.at("eth0").at(date), (DayTraffic{1000, 2000, 1.0})) << day;
    }
    // today's rows added together; this run's last counters for eth0, the file's for wlan0
    EXPECT_EQ(saved.days.at("eth0").at(kDec14), (DayTraffic{kMb + 100, 200, 1.5}));
    EXPECT_EQ(saved.days.at("wlan0"), old.days.at("wlan0"));
    EXPECT_EQ(saved.last.at("eth0"), (LastCounters{"boot-A", 11 * kMb, 0, LocalMoment{kDec14}}));
    EXPECT_EQ(saved.last.at("wlan0"), (LastCounters{"boot-A", 70, 80}));
    EXPECT_EQ(saved.days.size(), 2u);
    EXPECT_EQ(saved.days.at("eth0").size(), 14u);
    if (!at_exit) {
      // and the counting goes on from this run's counters
      store.Count("eth0", 12 * kMb, 0, 2, 2, {kDec14}, NextReadingMs());
      store.Flush();
      EXPECT_EQ(FileContent(file).days.at("eth0").at(kDec14),
                (DayTraffic{2 * kMb + 100, 200, 3.5}));
    }
    EXPECT_EQ(store.status().trouble, LedgerTrouble::kNone);
    EXPECT_EQ(store.status().trouble_changes, 0u) << "one failed read is not told";
  }
}

TEST(LedgerStoreTest, AFailureThatCanPassIsToldOnlyOnceItOutlastsAMinute) {
  FakeLedgerFile file;
  file.content = ThirteenDays();
  file.failing_reads = -1;
  file.read_reason = "The process cannot access the file because it is being used";
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0, LedgerSaving::kInline);
  store.Count("eth0", 0, 0, 1, 1, {kDec14}, NextReadingMs());
  store.Count("eth0", kMb, 0, 1, 1, {kDec14}, NextReadingMs());
  EXPECT_EQ(store.status().trouble, LedgerTrouble::kNone);
  store.Tick(kMinute - 1);
  EXPECT_EQ(file.calls, (std::vector<std::string>{"TryLock", "Read"})) << "read again too soon";
  store.Tick(kMinute);
  EXPECT_EQ(store.status().trouble, LedgerTrouble::kCannotRead);
  EXPECT_EQ(store.status().reason, file.read_reason);
  EXPECT_EQ(store.status().trouble_changes, 1u);
  store.Tick(2 * kMinute);  // still failing: the same trouble, not told again
  EXPECT_EQ(store.status().trouble_changes, 1u);
  EXPECT_EQ(file.calls,
            (std::vector<std::string>{"TryLock", "Read", "Read", "Read"}));  // tried each minute
  file.failing_reads = 0;
  store.Tick(3 * kMinute);
  EXPECT_EQ(store.status().trouble, LedgerTrouble::kNone);
  EXPECT_EQ(store.status().trouble_changes, 2u);
  EXPECT_EQ(FileContent(file).days.at("eth0").at(kDec14), (DayTraffic{kMb + 100, 200, 1.5}));
}

// Access denied, an I/O error: the file is never written over while it cannot be read, the
// user is told at once with the system's reason, and a read that works again ends it.
TEST(LedgerStoreTest, AReadThatMayNotPassNeverLetsTheFileBeWrittenAndIsToldAtOnce) {
  FakeLedgerFile file;
  file.content = ThirteenDays();
  const std::string before = *file.content;
  file.read_failure = LedgerRead::Outcome::kLasting;
  file.failing_reads = -1;
  file.read_reason = "Permission denied";
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0, LedgerSaving::kInline);
  EXPECT_EQ(store.status().trouble, LedgerTrouble::kCannotRead);
  EXPECT_EQ(store.status().reason, "Permission denied");
  EXPECT_EQ(store.status().trouble_changes, 1u);
  EXPECT_EQ(store.Path(), FakeLedgerFile::kPath);
  store.Count("eth0", 0, 0, 1, 1, {kDec14}, NextReadingMs());
  for (int minute = 1; minute <= 5; ++minute) {
    store.Count("eth0", static_cast<std::uint64_t>(minute) * kMb, 0, 1, 1, {kDec14},
                NextReadingMs());
    store.Tick(minute * kMinute);
  }
  store.Flush();
  EXPECT_EQ(file.content, before);
  EXPECT_EQ(file.replaces, 0);
  for (const std::string& call : file.calls) {
    EXPECT_TRUE(call == "TryLock" || call == "Read") << call;
  }
  EXPECT_EQ(store.status().trouble_changes, 1u);
  EXPECT_EQ(store.content().days.at("eth0").at(kDec14), (DayTraffic{5 * kMb, 0, 5.0}));

  // the user gives the right back
  file.failing_reads = 0;
  store.Tick(6 * kMinute);
  EXPECT_EQ(store.status().trouble, LedgerTrouble::kNone);
  EXPECT_EQ(store.status().trouble_changes, 2u);
  EXPECT_EQ(FileContent(file).days.at("eth0").at(kDec14), (DayTraffic{5 * kMb + 100, 200, 5.5}));
  EXPECT_EQ(FileContent(file).days.at("eth0").size(), 14u);
}

// A reader that takes over while the file cannot be read counts on its own and writes nothing
// until it can; what it held as a reader is the other copy's and is not added twice.
TEST(LedgerStoreTest, TakingOverWhileTheFileCannotBeReadWritesNothingUntilItCan) {
  FakeLedgerFile file;
  file.lock_free = false;
  file.content = ThirteenDays();
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0, LedgerSaving::kInline);
  file.lock_free = true;
  file.failing_reads = 1;
  store.Tick(kMinute);
  EXPECT_TRUE(store.status().writer);
  store.Count("eth0", 0, 0, 1, 1, {kDec14}, NextReadingMs());
  store.Count("eth0", kMb, 0, 1, 1, {kDec14}, NextReadingMs());
  store.Tick(kMinute + 1);  // not a minute yet
  EXPECT_EQ(file.replaces, 0);
  store.Tick(2 * kMinute);
  const LedgerContent saved = FileContent(file);
  EXPECT_EQ(saved.days.at("eth0").at(kDec14), (DayTraffic{kMb + 100, 200, 1.5}));
  EXPECT_EQ(saved.days.at("eth0").at(kDec13), (DayTraffic{1000, 2000, 1.0}));
}

// --- the writing refused --------------------------------------------------------------------

TEST(LedgerStoreTest, AFileThatCannotBeWrittenIsToldOnceAndItsRecoveryToo) {
  FakeLedgerFile file;
  file.fail_replace = true;
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0, LedgerSaving::kInline);
  EXPECT_EQ(store.status().trouble, LedgerTrouble::kNone);
  store.Count("eth0", 0, 0, 1, 1, {kDec14}, NextReadingMs());
  for (int minute = 1; minute <= 3; ++minute) {
    store.Count("eth0", static_cast<std::uint64_t>(minute) * kMb, 0, 1, 1, {kDec14},
                NextReadingMs());
    store.Tick(minute * kMinute);
    EXPECT_EQ(store.status().trouble, LedgerTrouble::kCannotWrite) << minute;
    EXPECT_EQ(store.status().reason, "No space left on device");
    EXPECT_EQ(store.status().trouble_changes, 1u) << minute;
  }
  EXPECT_FALSE(file.content.has_value());
  file.fail_replace = false;
  store.Tick(4 * kMinute);
  EXPECT_EQ(store.status().trouble, LedgerTrouble::kNone);
  EXPECT_EQ(store.status().reason, "");
  EXPECT_EQ(store.status().trouble_changes, 2u);
  EXPECT_EQ(FileContent(file).days.at("eth0").at(kDec14), (DayTraffic{3 * kMb, 0, 3.0}));
}

TEST(LedgerStoreTest, ASoundFileIsNeverKeptAside) {
  FakeLedgerFile file;
  file.content = kHeader + "2026-12-13,eth0,100,200,0.5,,,\r\n";
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0, LedgerSaving::kInline);
  store.Count("eth0", 0, 0, 1, 1, {kDec14}, NextReadingMs());
  store.Count("eth0", kMb, 0, 1, 1, {kDec14}, NextReadingMs());
  store.Flush();
  EXPECT_EQ(file.calls, (std::vector<std::string>{"TryLock", "Read", "Replace"}));
  EXPECT_FALSE(store.status().damaged);
}

TEST(LedgerStoreTest, NoFileIsAnEmptyLedgerWrittenAtTheFirstSave) {
  FakeLedgerFile file;
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0, LedgerSaving::kInline);
  EXPECT_FALSE(store.status().damaged);
  EXPECT_EQ(store.content(), LedgerContent{});
  store.Count("eth0", 7, 8, 1, 1, {kDec14}, NextReadingMs());
  store.Flush();
  EXPECT_EQ(FileContent(file).last.at("eth0"), (LastCounters{"boot-A", 7, 8, LocalMoment{kDec14}}));
}

TEST(LedgerStoreTest, AReaderNeverWritesAndReReadsTheFile) {
  FakeLedgerFile file;
  file.lock_free = false;  // another copy writes
  file.content = kHeader + "2026-12-13,eth0,100,200,0.5,,,\r\nlast,eth0,,,,boot-A,1000,0\r\n";
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0, LedgerSaving::kInline);
  EXPECT_FALSE(store.status().writer);
  EXPECT_EQ(store.content().days.at("eth0").at(kDec13), (DayTraffic{100, 200, 0.5}));
  // the other copy counts this traffic; this one counts nothing
  store.Count("eth0", 1000, 0, 1, 1, {kDec14}, NextReadingMs());
  store.Count("eth0", 1000 + kMb, 0, 1, 1, {kDec14}, NextReadingMs());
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
  LedgerStore store(file, boot, 0, LedgerSaving::kInline);
  store.Count("eth0", 1000 + kMb, 0, 1, 1, {kDec14}, NextReadingMs());
  // the writing copy ends after saving what it saw last
  file.content = kHeader + "2026-12-14,eth0,1048576,0,1,,,\r\nlast,eth0,,,,boot-A,1049576,0\r\n";
  file.lock_free = true;
  store.Tick(kMinute);
  EXPECT_TRUE(store.status().writer);
  // the first count picks up from the other copy's counters: 1 MB more, at 2 roubles
  store.Count("eth0", 1000 + 2 * kMb, 0, 2, 2, {kDec14}, NextReadingMs());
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
      LedgerStore store(file, boot, 0, LedgerSaving::kInline);
      store.Count("eth0", 0, 0, 1, 1, {kDec14}, NextReadingMs());
      store.Count("eth0", 2 * kMb, 0, 1, 1, {kDec14}, NextReadingMs());
      store.Flush();
    }
    FakeBootIdentity boot(c.boot_after);
    LedgerStore store(file, boot, 0, LedgerSaving::kInline);
    store.Count("eth0", c.received_after, 0, 3, 3, {kDec14}, NextReadingMs());
    EXPECT_EQ(store.content().days.at("eth0").at(kDec14), c.today);
  }
}

// --- a reading copy whose interface the writer does not record -------------------------------

TEST(LedgerStoreTest, AReaderTellsWhenTheWriterDoesNotRecordItsInterface) {
  const auto none = LedgerTrouble::kNone;
  const auto told = LedgerTrouble::kNotRecorded;
  struct Case {
    const char* name;
    std::vector<bool> moves;             // this copy sees eth0's counters move within the minute
    std::vector<bool> saves;             // the writer saves a new eth0 row within the minute
    std::vector<LedgerTrouble> trouble;  // after the minute's re-read
  };
  const std::vector<Case> cases{
      {"recorded every minute", {1, 1, 1, 1}, {1, 1, 1, 1}, {none, none, none, none}},
      {"never recorded", {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, {none, none, told, told, told}},
      {"one move, saved a minute late", {1, 0, 0, 0}, {0, 1, 0, 0}, {none, none, none, none}},
      {"one move, never saved", {1, 0, 0, 0}, {0, 0, 0, 0}, {none, none, told, told}},
      {"no traffic", {0, 0, 0, 0}, {0, 0, 0, 0}, {none, none, none, none}},
      {"the writer stops recording it",
       {1, 1, 1, 1, 1},
       {1, 0, 0, 0, 0},
       {none, none, none, told, told}},
      {"recorded again", {1, 1, 1, 1}, {0, 0, 0, 1}, {none, none, told, none}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeLedgerFile file;
    file.lock_free = false;
    std::uint64_t row = 1000;  // the writer's last eth0 counters
    const auto file_text = [&row] {
      return kHeader + "last,eth0,,,,boot-A," + std::to_string(row) + ",0\r\n";
    };
    file.content = file_text();
    FakeBootIdentity boot("boot-A");
    LedgerStore store(file, boot, 0, LedgerSaving::kInline);
    std::uint64_t counter = 1000;
    // as the window does: Count only when it would change something
    const auto count = [&] {
      if (store.WouldCount("eth0", counter, 0, NextReadingMs()))
        store.Count("eth0", counter, 0, 1, 1, {kDec14}, NextReadingMs());
    };
    count();
    EXPECT_FALSE(store.WouldCount("eth0", counter, 0, NextReadingMs()));
    std::uint64_t told_changes = 0;
    for (std::size_t minute = 0; minute < c.trouble.size(); ++minute) {
      SCOPED_TRACE("minute " + std::to_string(minute + 1));
      if (c.moves[minute]) {
        counter += kMb;
        EXPECT_TRUE(store.WouldCount("eth0", counter, 0, NextReadingMs()));
        count();
      }
      if (c.saves[minute]) {
        row += kMb;
        file.content = file_text();
      }
      store.Tick(static_cast<std::int64_t>(minute + 1) * kMinute);
      EXPECT_EQ(store.status().trouble, c.trouble[minute]);
      if (minute > 0 && c.trouble[minute] != c.trouble[minute - 1]) ++told_changes;
      if (minute == 0 && c.trouble[0] != none) ++told_changes;
      EXPECT_EQ(store.status().trouble_changes, told_changes);
      EXPECT_EQ(store.status().interface_name, c.trouble[minute] == told ? "eth0" : "");
    }
    EXPECT_EQ(file.replaces, 0);
  }
}

TEST(LedgerStoreTest, TheReadersWatchEndsWhenItTakesOver) {
  FakeLedgerFile file;
  file.lock_free = false;
  file.content = kHeader + "last,eth0,,,,boot-A,1000,0\r\n";
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0, LedgerSaving::kInline);
  for (int minute = 0; minute <= 3; ++minute) {
    store.Count("eth0", 1000 + static_cast<std::uint64_t>(minute) * kMb, 0, 1, 1, {kDec14},
                NextReadingMs());
    store.Tick(minute * kMinute);
  }
  ASSERT_EQ(store.status().trouble, LedgerTrouble::kNotRecorded);
  file.lock_free = true;  // the other copy ends
  store.Tick(4 * kMinute);
  EXPECT_TRUE(store.status().writer);
  EXPECT_EQ(store.status().trouble, LedgerTrouble::kNone);
  EXPECT_EQ(store.status().trouble_changes, 2u);
}

// A lock refused is another copy's only when the file says another holds it. One that cannot
// be made (a read-only folder without a lock file) or a folder the user may not trust is told
// at once with the system's words, never later as "another copy does not record it", and the
// lock is tried again each minute.
TEST(LedgerStoreTest, ALockThatCannotBeMadeIsToldAtOnceAndNeverAsAnotherCopy) {
  const auto none = LedgerTrouble::kNone;
  struct Case {
    const char* name;
    LedgerLock::Outcome refusal;
    std::string reason;
    LedgerTrouble at_once;  // told from the start
    LedgerTrouble later;    // after five minutes of eth0's traffic the file never shows
  };
  const std::string foreign = "others may write in the folder /tmp/shared (mode 1777)";
  const std::vector<Case> cases{
      {"another copy holds it", LedgerLock::Outcome::kHeld, "", none, LedgerTrouble::kNotRecorded},
      {"a read-only folder", LedgerLock::Outcome::kFailed, "Read-only file system",
       LedgerTrouble::kCannotLock, LedgerTrouble::kCannotLock},
      {"a FIFO at the lock's place", LedgerLock::Outcome::kFailed, "Invalid argument",
       LedgerTrouble::kCannotLock, LedgerTrouble::kCannotLock},
      {"a folder others may write in", LedgerLock::Outcome::kUntrusted, foreign,
       LedgerTrouble::kUntrusted, LedgerTrouble::kUntrusted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeLedgerFile file;
    file.lock_free = false;
    file.lock_refusal = c.refusal;
    file.lock_reason = c.reason;
    file.content = kHeader + "last,eth0,,,,boot-A,1000,0\r\n";
    if (c.refusal == LedgerLock::Outcome::kUntrusted) {
      // the real file refuses the read there as well
      file.read_failure = LedgerRead::Outcome::kLasting;
      file.failing_reads = -1;
      file.read_reason = foreign;
    }
    FakeBootIdentity boot("boot-A");
    LedgerStore store(file, boot, 0, LedgerSaving::kInline);
    EXPECT_FALSE(store.status().writer);
    EXPECT_EQ(store.status().trouble, c.at_once);
    EXPECT_EQ(store.status().reason, c.at_once == none ? "" : c.reason);
    EXPECT_EQ(store.status().lock_failed, c.refusal == LedgerLock::Outcome::kFailed);
    EXPECT_EQ(store.status().untrusted, c.refusal == LedgerLock::Outcome::kUntrusted);
    for (int minute = 0; minute <= 5; ++minute) {
      store.Count("eth0", 1000 + static_cast<std::uint64_t>(minute) * kMb, 0, 1, 1, {kDec14}, 0);
      store.Tick(minute * kMinute);
    }
    EXPECT_EQ(store.status().trouble, c.later);
    EXPECT_EQ(store.status().trouble_changes, 1u) << "told once";
    EXPECT_EQ(std::count(file.calls.begin(), file.calls.end(), "TryLock"), 6)
        << "tried at the start and at each of the five minutes";
    EXPECT_EQ(file.replaces, 0);

    // The folder put right: this copy writes, and the trouble is over.
    file.lock_free = true;
    file.failing_reads = 0;
    store.Tick(6 * kMinute);
    EXPECT_TRUE(store.status().writer);
    EXPECT_FALSE(store.status().lock_failed);
    EXPECT_FALSE(store.status().untrusted);
    EXPECT_EQ(store.status().trouble, none);
    EXPECT_EQ(store.status().trouble_changes, 2u);
  }
}

// A damaged file that cannot be rewritten (it would pass the size limit): kept aside once in a
// run, told with the system's words, the run's counting kept in memory and written once the
// file can be.
TEST(LedgerStoreTest, ADamagedFileThatCannotBeRewrittenIsKeptAsideOnceAndToldAndNothingLost) {
  FakeLedgerFile file;
  const std::string damaged = kHeader + "2026-12-13,eth0,100,200,0.5,,,\r\ngarbage\r\n";
  file.content = damaged;
  file.fail_replace = true;
  file.replace_reason = "File too large";
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0, LedgerSaving::kInline);
  store.Count("eth0", 0, 0, 1, 1, {kDec14}, 0);
  for (int minute = 1; minute <= 4; ++minute) {
    store.Count("eth0", static_cast<std::uint64_t>(minute) * kMb, 0, 1, 1, {kDec14},
                minute * kMinute);
    store.Tick(minute * kMinute);
    EXPECT_EQ(store.status().trouble, LedgerTrouble::kCannotWrite) << minute;
    EXPECT_EQ(store.status().reason, "File too large") << minute;
  }
  EXPECT_EQ(std::count(file.calls.begin(), file.calls.end(), "KeepAside"), 1);
  EXPECT_EQ(std::count(file.calls.begin(), file.calls.end(), "Replace"), 4);
  EXPECT_EQ(file.content, damaged);
  EXPECT_EQ(store.status().trouble_changes, 1u);
  EXPECT_EQ(store.content().days.at("eth0").at(kDec14), (DayTraffic{4 * kMb, 0, 4.0}));
  file.fail_replace = false;
  store.Flush();
  EXPECT_EQ(FileContent(file).days.at("eth0").at(kDec14), (DayTraffic{4 * kMb, 0, 4.0}));
  EXPECT_EQ(FileContent(file).days.at("eth0").at(kDec13), (DayTraffic{100, 200, 0.5}));
  EXPECT_EQ(file.aside, std::vector<std::string>{damaged});
}

TEST(LedgerStoreTest, TheFolderIsTheFilesFolder) {
  FakeLedgerFile file;
  FakeBootIdentity boot("boot-A");
  const LedgerStore store(file, boot, 0, LedgerSaving::kInline);
  EXPECT_EQ(store.Folder(), "/home/user/.local/share/Vellicor");
  EXPECT_EQ(store.Path(), "/home/user/.local/share/Vellicor/ledger.csv");
}

}  // namespace
}  // namespace ombrisk
