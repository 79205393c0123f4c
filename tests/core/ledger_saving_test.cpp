// The ledger's saves off the counting thread: the tick hands a save over and goes on while the
// disk holds it, what is counted meanwhile goes with the next save, a failed replace keeps
// every row, Flush waits for the save in flight and writes what is left, a damaged file is
// kept aside before it is first written over; and whatever the order of changes, the file a
// save writes is exactly the ledger's whole text, as the writer keeps only the rows' text
// between saves and writes again just the rows that changed.
#include <condition_variable>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ledger/ledger_store.h"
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

// The fake file with a gate that a replace and a copy aside wait at while it is closed, as a
// slow disk holds them: the test sees what the counting thread does meanwhile.
class GatedLedgerFile : public FakeLedgerFile {
 public:
  void Close() {
    const std::lock_guard lock(gate_mutex_);
    open_ = false;
  }
  void Open() {
    {
      const std::lock_guard lock(gate_mutex_);
      open_ = true;
    }
    gate_.notify_all();
  }
  // Waits until a write is held at the closed gate.
  void WaitUntilHeld() {
    std::unique_lock lock(gate_mutex_);
    gate_.wait(lock, [this] { return held_ > 0; });
  }

  LedgerWrite Replace(const std::string& text) override {
    Hold();
    return FakeLedgerFile::Replace(text);
  }
  LedgerWrite KeepAside() override {
    Hold();
    return FakeLedgerFile::KeepAside();
  }

 private:
  void Hold() {
    std::unique_lock lock(gate_mutex_);
    ++held_;
    gate_.notify_all();
    gate_.wait(lock, [this] { return open_; });
    --held_;
  }

  std::mutex gate_mutex_;
  std::condition_variable gate_;
  bool open_ = true;
  int held_ = 0;
};

// Readings a second apart, each adding what a link carries easily in a second.
struct Counter {
  std::uint64_t received = 0;
  std::int64_t ms = 0;

  void Count(LedgerStore& store, std::uint64_t more, const LocalDate& date,
             const std::string& name = "eth0") {
    received += more;
    ms += 1000;
    store.Count(name, received, 0, 1, 1, {date}, ms);
  }
};

TEST(LedgerSavingTest, TheTickGoesOnWhileTheDiskHoldsASaveAndWhatItCountedGoesNext) {
  GatedLedgerFile file;
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0);
  Counter counter;
  counter.Count(store, 0, kDec14);
  counter.Count(store, kMb, kDec14);
  file.Close();
  store.Tick(kMinute);  // hands the save over: it returns though the disk holds it
  file.WaitUntilHeld();
  EXPECT_EQ(file.replaces, 0);
  // The counting goes on, and the ticks with it, while the save is in flight.
  counter.Count(store, kMb, kDec14);
  for (int tick = 1; tick <= 5; ++tick) store.Tick(kMinute + tick * 200);
  store.Tick(3 * kMinute);  // a minute came: it waits for the save in flight
  counter.Count(store, kMb, kDec14);
  EXPECT_EQ(file.replaces, 0);
  EXPECT_FALSE(store.status().save_failed);
  file.Open();
  store.WaitForSave();
  EXPECT_EQ(file.replaces, 1);
  // The save holds what was counted when it was handed over, not what came after.
  EXPECT_EQ(ParseLedgerText(*file.content).content.days.at("eth0").at(kDec14),
            (DayTraffic{kMb, 0, 1.0}));
  // The minute that waited saves the rest at the next tick.
  store.Tick(3 * kMinute + 200);
  store.WaitForSave();
  EXPECT_EQ(file.replaces, 2);
  EXPECT_EQ(*file.content, LedgerText(store.content()));
  EXPECT_EQ(store.content().days.at("eth0").at(kDec14), (DayTraffic{3 * kMb, 0, 3.0}));
}

TEST(LedgerSavingTest, AReplaceThatFailsOffTheThreadKeepsEveryRowForTheNextMinute) {
  GatedLedgerFile file;
  file.content = LedgerText({{{"eth0", {{kDec13, {100, 200, 0.5}}}}}, {}});
  const std::string before = *file.content;
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0);
  Counter counter;
  counter.Count(store, 0, kDec14);
  counter.Count(store, kMb, kDec14);
  file.fail_replace = true;
  file.Close();
  store.Tick(kMinute);
  file.WaitUntilHeld();
  file.Open();
  // The result is taken at a tick once the writer is done with it.
  store.WaitForSave();
  EXPECT_TRUE(store.status().save_failed);
  EXPECT_EQ(store.status().trouble, LedgerTrouble::kCannotWrite);
  EXPECT_EQ(store.status().reason, "No space left on device");
  EXPECT_EQ(file.content, before);
  counter.Count(store, kMb, kDec14);
  file.fail_replace = false;
  store.Tick(2 * kMinute - 1);  // not before the minute is up
  store.WaitForSave();
  EXPECT_EQ(file.content, before);
  store.Tick(2 * kMinute);
  store.WaitForSave();
  EXPECT_FALSE(store.status().save_failed);
  EXPECT_EQ(store.status().trouble, LedgerTrouble::kNone);
  const LedgerContent saved = ParseLedgerText(*file.content).content;
  EXPECT_EQ(saved.days.at("eth0").at(kDec13), (DayTraffic{100, 200, 0.5}));
  EXPECT_EQ(saved.days.at("eth0").at(kDec14), (DayTraffic{2 * kMb, 0, 2.0}));
  EXPECT_EQ(saved, store.content());
}

TEST(LedgerSavingTest, FlushWaitsForTheSaveInFlightAndThenWritesWhatIsLeft) {
  GatedLedgerFile file;
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0);
  Counter counter;
  counter.Count(store, 0, kDec14);
  counter.Count(store, kMb, kDec14);
  file.Close();
  store.Tick(kMinute);
  file.WaitUntilHeld();
  counter.Count(store, 4 * kMb, kDec14);
  // The disk lets the save through only once Flush is waiting (or about to).
  std::thread disk([&file] { file.Open(); });
  store.Flush();
  disk.join();
  EXPECT_EQ(file.replaces, 2);
  EXPECT_EQ(*file.content, LedgerText(store.content()));
  EXPECT_EQ(ParseLedgerText(*file.content).content.days.at("eth0").at(kDec14),
            (DayTraffic{5 * kMb, 0, 5.0}));
  store.Flush();  // nothing new
  EXPECT_EQ(file.replaces, 2);
}

TEST(LedgerSavingTest, ADamagedFileIsKeptAsideOffTheThreadBeforeItIsWrittenOver) {
  GatedLedgerFile file;
  const std::string damaged = LedgerText({{{"eth0", {{kDec13, {100, 200, 0.5}}}}}, {}}) + "junk";
  file.content = damaged;
  file.fail_keep_aside = true;
  FakeBootIdentity boot("boot-A");
  LedgerStore store(file, boot, 0);
  ASSERT_TRUE(store.status().damaged);
  Counter counter;
  counter.Count(store, 0, kDec14);
  counter.Count(store, kMb, kDec14);
  store.Tick(kMinute);
  store.WaitForSave();
  // No copy, no replace: the file stays as it was.
  EXPECT_TRUE(store.status().keep_aside_failed);
  EXPECT_EQ(store.status().trouble, LedgerTrouble::kCannotKeepAside);
  EXPECT_EQ(file.content, damaged);
  EXPECT_EQ(file.replaces, 0);
  file.fail_keep_aside = false;
  file.calls.clear();
  store.Tick(2 * kMinute);
  store.WaitForSave();
  EXPECT_EQ(file.calls, (std::vector<std::string>{"KeepAside", "Replace"}));
  EXPECT_EQ(file.aside, std::vector<std::string>{damaged});
  EXPECT_TRUE(store.status().kept_aside);
  EXPECT_EQ(store.status().trouble, LedgerTrouble::kNone);
  EXPECT_EQ(*file.content, LedgerText(store.content()));
  // Once aside, it is not copied again.
  counter.Count(store, kMb, kDec14);
  store.Flush();
  EXPECT_EQ(file.aside.size(), 1u);
  EXPECT_EQ(file.calls.back(), "Replace");
}

// Against the model of the truth, the whole text LedgerText writes of the ledger as it is:
// a history read at the start (sometimes only after a failed read, so that what was counted
// meanwhile is added to it), readings on today and on days before (a clock set back, a gap
// spread over days), several interfaces, failed replaces, both ways of running saves, shown
// names in the history and noted anew (renamed, dropped, noted again), which every row of their
// interface carries. After every save that went through with nothing counted since, the file is
// the whole text, and the ledger shows each interface by the name noted last.
TEST(LedgerSavingTest, EverySaveWritesTheWholeLedgerWhateverChanged) {
  std::mt19937 random(20270104);
  // Its own draws, so that the counting above draws what it always drew.
  std::mt19937 naming(1111);
  const std::vector<std::string> names{"eth0", "wlan0", "ppp0", "=x"};
  const std::vector<std::string> shown_names{"", "Adapter A", "Adapter B, \"2\"", "'=C", "eth0"};
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const LedgerSaving saving =
        round % 2 == 0 ? LedgerSaving::kInBackground : LedgerSaving::kInline;
    GatedLedgerFile file;
    LedgerContent history;
    const int history_days = static_cast<int>(random() % 40);
    for (int day = 0; day < history_days; ++day) {
      for (const std::string& name : names) {
        if (random() % 2 == 0) {
          history.days[name][AddDays(kDec14, -40 + day)] = {random() % 5000, random() % 5000,
                                                            static_cast<double>(random() % 9)};
        }
      }
    }
    for (const std::string& name : names) {
      const std::string& shown = shown_names[naming() % shown_names.size()];
      if (!shown.empty() && shown != name) history.shown[name] = shown;
    }
    if (round % 3 != 0) file.content = LedgerText(history);
    if (round % 5 == 0) file.failing_reads = 1;
    FakeBootIdentity boot("boot-A");
    LedgerStore store(file, boot, 0, saving);
    std::vector<Counter> counters(names.size());
    std::map<std::string, std::string> noted;  // the name each was last noted shown by
    std::int64_t now_ms = 0;
    for (int step = 0; step < 25; ++step) {
      const int readings = static_cast<int>(random() % 6);
      for (int reading = 0; reading < readings; ++reading) {
        const std::size_t which = random() % names.size();
        // mostly today, sometimes a day before it or after
        const int shift = random() % 3 == 0 ? static_cast<int>(random() % 50) - 45 : 0;
        counters[which].Count(store, random() % (10 * kMb), AddDays(kDec14, shift), names[which]);
      }
      if (naming() % 3 == 0) {
        const std::string& name = names[naming() % names.size()];
        const std::string& shown = shown_names[naming() % shown_names.size()];
        store.NoteShownName(name, shown);
        noted[name] = shown.empty() ? name : shown;
      }
      file.fail_replace = random() % 5 == 0;
      now_ms += kMinute;
      store.Tick(now_ms);
      store.WaitForSave();
      if (store.status().writer && !store.status().read_failed && !file.fail_replace &&
          file.content) {
        ASSERT_FALSE(store.status().save_failed);
        ASSERT_EQ(*file.content, LedgerText(store.content())) << "after step " << step;
      }
    }
    file.fail_replace = false;
    store.Flush();
    ASSERT_TRUE(file.content.has_value());
    EXPECT_EQ(*file.content, LedgerText(store.content()));
    for (const auto& [name, shown] : noted) {
      EXPECT_EQ(ShownName(store.content(), name), shown) << name;
    }
  }
}

}  // namespace
}  // namespace ombrisk
