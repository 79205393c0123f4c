// The price boxes: read into numbers with the user's decimal separator, and stored as typed
// once typing has paused half a second, when the focus leaves the box, and never twice for
// one edit (a store that refuses the write is told once).
#include "window/prices.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/memory_settings.h"

namespace ombrisk {
namespace {

using testing::MemorySettingsBackend;
using Box = PriceSaving::Box;

TEST(PricesTest, BothBoxesAreReadWithTheUsersSeparator) {
  const Prices russian = ReadPrices("1,5", " 0.25 руб", Locale::Russian());
  EXPECT_EQ(russian.in, 1.5);
  EXPECT_EQ(russian.out, 0.25);
  const Prices english = ReadPrices("1,5", "abc", Locale::English());
  EXPECT_EQ(english.in, 1.0);  // the comma ends the number
  EXPECT_EQ(english.out, 0.0);
}

struct SavingFixture {
  MemorySettingsBackend backend;
  std::vector<std::string> failures;
  SettingsStore store{backend, [this](const std::string& line) { failures.push_back(line); }};
  TextBox incoming{"0.0"};
  TextBox outgoing{"0.0"};
  PriceSaving saving{incoming, outgoing, store};

  std::vector<std::string> Writes() const {
    std::vector<std::string> writes;
    for (const auto& [app, section, key, value] : backend.writes) {
      writes.push_back(key + "=" + value);
    }
    return writes;
  }
};

TEST(PricesTest, ATypedPriceIsStoredOnceTypingHasPaused) {
  SavingFixture f;
  f.incoming.SetText("1");
  f.saving.Typed(Box::kIncoming, 1000);
  f.incoming.SetText("1,5");
  f.saving.Typed(Box::kIncoming, 1300);
  f.saving.StorePaused(1799);  // 499 ms after the last key
  EXPECT_TRUE(f.Writes().empty());
  f.saving.StorePaused(1800);
  EXPECT_EQ(f.Writes(), std::vector<std::string>{"text1.text=1,5"});
  EXPECT_FALSE(f.saving.Pending(Box::kIncoming));
  f.saving.StorePaused(5000);  // nothing new typed
  EXPECT_EQ(f.Writes().size(), 1u);
}

TEST(PricesTest, LeavingTheBoxStoresWhatWasTypedInIt) {
  SavingFixture f;
  f.saving.FocusLeft(Box::kOutgoing);  // nothing typed: nothing stored
  EXPECT_TRUE(f.Writes().empty());
  f.outgoing.SetText("2");
  f.saving.Typed(Box::kOutgoing, 0);
  f.incoming.SetText("3");
  f.saving.Typed(Box::kIncoming, 0);
  f.saving.FocusLeft(Box::kOutgoing);
  EXPECT_EQ(f.Writes(), std::vector<std::string>{"text2.text=2"});
  EXPECT_TRUE(f.saving.Pending(Box::kIncoming));
  // The session ends: both are stored by their caller as they stand, nothing stays pending.
  f.saving.ForgetPending();
  f.saving.StorePaused(10'000);
  EXPECT_EQ(f.Writes().size(), 1u);
}

TEST(PricesTest, ARefusedWriteIsToldOnceNotAtEveryTick) {
  SavingFixture f;
  f.backend.fail_writes = true;
  f.incoming.SetText("4");
  f.saving.Typed(Box::kIncoming, 0);
  for (std::int64_t now = 500; now <= 5000; now += 200) f.saving.StorePaused(now);
  EXPECT_EQ(f.failures.size(), 1u);
}

}  // namespace
}  // namespace ombrisk
