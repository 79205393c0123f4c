// The notifications one after another: the next goes to the tray only once the one on screen
// was seen; one the tray could not show waits a minute; one that went before its time is shown
// again; a notification service takes them all at once; and, over generated runs of words from
// the tray, each notification is seen once and in the order it came.
#include "window/notification_queue.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "tests/support/fakes.h"

namespace ombrisk {
namespace {

using testing::FakeTrayHost;
using testing::Journal;

struct QueueFixture {
  Journal journal;
  FakeTrayHost tray{&journal};
  NotificationQueue queue;
  std::vector<std::string> seen;  // in the order their Seen ran

  QueueFixture() { tray.notify_as_balloon = true; }
  void Add(const std::string& key) {
    queue.Add(key, key + " text", [this, key] { seen.push_back(key); });
  }
  // The texts handed to the tray, in order.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const std::string& call : journal) texts.push_back(call.substr(call.find('|') + 1));
    return texts;
  }
};

using Texts = std::vector<std::string>;

TEST(NotificationQueueTest, TheNextWaitsUntilTheOneOnScreenWasSeen) {
  QueueFixture f;
  f.Add("budget");
  f.Add("included");
  f.queue.Pump(f.tray, 0);
  EXPECT_EQ(f.Shown(), Texts{"budget text"});
  for (std::int64_t now = 200; now < 60'000; now += 200) f.queue.Pump(f.tray, now);
  EXPECT_EQ(f.Shown(), Texts{"budget text"});
  EXPECT_TRUE(f.seen.empty());

  f.queue.Ended(true, 60'000);
  EXPECT_EQ(f.seen, Texts{"budget"});
  f.queue.Pump(f.tray, 60'200);
  EXPECT_EQ(f.Shown(), (Texts{"budget text", "included text"}));
  f.queue.Ended(true, 61'000);
  EXPECT_EQ(f.seen, (Texts{"budget", "included"}));
  EXPECT_TRUE(f.queue.Empty());
  // a word that comes late, with nothing on screen, changes nothing
  f.queue.Ended(true, 62'000);
  f.queue.Pump(f.tray, 62'000);
  EXPECT_EQ(f.seen.size(), 2u);
  EXPECT_EQ(f.Shown().size(), 2u);
}

TEST(NotificationQueueTest, OneGoneBeforeItsTimeIsShownAgainFirst) {
  QueueFixture f;
  f.Add("budget");
  f.Add("included");
  f.queue.Pump(f.tray, 0);
  f.queue.Ended(false, 1'000);  // replaced by another program's balloon
  EXPECT_TRUE(f.seen.empty());
  f.queue.Pump(f.tray, 1'000 + NotificationQueue::kAgainMs - 1);
  EXPECT_EQ(f.Shown(), Texts{"budget text"});
  f.queue.Pump(f.tray, 1'000 + NotificationQueue::kAgainMs);
  EXPECT_EQ(f.Shown(), (Texts{"budget text", "budget text"}));
  f.queue.Ended(true, 10'000);
  f.queue.Pump(f.tray, 10'000);
  EXPECT_EQ(f.Shown(), (Texts{"budget text", "budget text", "included text"}));
  EXPECT_EQ(f.seen, Texts{"budget"});
}

// A tray that takes every balloon off at once would bring it back for ever: after its third
// showing it counts as seen.
TEST(NotificationQueueTest, ABalloonAlwaysTakenOffIsShownThreeTimes) {
  QueueFixture f;
  f.Add("budget");
  std::int64_t now = 0;
  for (int i = 0; i < 10; ++i) {
    f.queue.Pump(f.tray, now);
    f.queue.Ended(false, now);
    now += NotificationQueue::kAgainMs;
  }
  EXPECT_EQ(f.Shown().size(), static_cast<std::size_t>(NotificationQueue::kMaxShows));
  EXPECT_EQ(f.seen, Texts{"budget"});
}

TEST(NotificationQueueTest, OneTheTrayCouldNotShowIsOfferedAgainAMinuteOn) {
  QueueFixture f;
  f.tray.notify_result = false;
  f.Add("budget");
  f.Add("included");
  f.queue.Pump(f.tray, 0);
  f.queue.Pump(f.tray, NotificationQueue::kRetryMs - 1);
  EXPECT_EQ(f.Shown(), Texts{"budget text"});
  f.tray.notify_result = true;
  f.queue.Pump(f.tray, NotificationQueue::kRetryMs);
  EXPECT_EQ(f.Shown(), (Texts{"budget text", "budget text"}));
  EXPECT_TRUE(f.seen.empty());
}

TEST(NotificationQueueTest, ANotificationServiceTakesThemAllAtOnce) {
  QueueFixture f;
  f.tray.notify_as_balloon = false;
  f.Add("budget");
  f.Add("included");
  f.Add("ledger");
  f.queue.Pump(f.tray, 0);
  EXPECT_EQ(f.Shown(), (Texts{"budget text", "included text", "ledger text"}));
  EXPECT_EQ(f.seen, (Texts{"budget", "included", "ledger"}));
  EXPECT_TRUE(f.queue.Empty());
}

TEST(NotificationQueueTest, ATrayThatNeverAnswersHoldsTheOthersBackTenMinutesAtMost) {
  QueueFixture f;
  f.Add("budget");
  f.Add("included");
  f.queue.Pump(f.tray, 0);
  f.queue.Pump(f.tray, NotificationQueue::kWordWaitMs - 1);
  EXPECT_EQ(f.Shown(), Texts{"budget text"});
  f.queue.Pump(f.tray, NotificationQueue::kWordWaitMs);
  EXPECT_EQ(f.seen, Texts{"budget"});
  EXPECT_EQ(f.Shown(), (Texts{"budget text", "included text"}));
}

TEST(NotificationQueueTest, AKeyIsQueuedOnceAndTakesTheLatestTextUntilShown) {
  QueueFixture f;
  f.Add("budget");
  f.Add("ledger");
  f.queue.Add("ledger", "the ledger again", [&] { f.seen.push_back("ledger again"); });
  f.queue.Pump(f.tray, 0);
  f.queue.Add("budget", "changed while on screen", [] {});
  f.queue.Ended(true, 0);
  f.queue.Pump(f.tray, 0);
  EXPECT_EQ(f.Shown(), (Texts{"budget text", "the ledger again"}));
  EXPECT_EQ(f.seen, Texts{"budget"});
  // taken out before it was shown: never shown
  f.Add("included");
  f.queue.Remove("included");
  f.queue.Remove("ledger");  // on screen: stays
  f.queue.Ended(true, 0);
  f.queue.Pump(f.tray, 0);
  EXPECT_EQ(f.seen, (Texts{"budget", "ledger again"}));
  EXPECT_EQ(f.Shown().size(), 2u);
  EXPECT_FALSE(f.queue.Holds("included"));
}

// Generated runs: notifications added at random moments, the tray refusing, taking them as a
// service or showing balloons, and balloons ending seen or gone at random, with words that come
// when nothing is on screen. Whatever the run, when the tray at last shows and the user reads
// everything, each notification was seen exactly once, in the order it was added, and no
// balloon was handed over while another waited for its word.
TEST(NotificationQueueTest, GeneratedRunsSeeEachNotificationOnceInOrder) {
  std::mt19937 random(20270104);
  constexpr int kRuns = 2000;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE(run);
    QueueFixture f;
    std::vector<std::string> added;
    std::int64_t now = 0;
    bool waiting_for_word = false;  // the model: a balloon handed over and not answered
    std::int64_t waiting_since = 0;
    std::size_t shown_before = 0;
    const int steps = 1 + static_cast<int>(random() % 40);
    for (int step = 0; step < steps; ++step) {
      now += static_cast<std::int64_t>(random() % 8'000);
      switch (random() % 5) {
        case 0: {
          // Appended, not "n" + ...: GCC 12 sees a false overlap in that operator+ at -O3.
          std::string key = "n";
          key += std::to_string(added.size());
          added.push_back(key);
          f.Add(key);
          break;
        }
        case 1:
          f.tray.notify_result = random() % 4 != 0;
          f.tray.notify_as_balloon = random() % 3 != 0;
          break;
        case 2:
        case 3: {
          f.queue.Pump(f.tray, now);
          const std::size_t shown = f.Shown().size();
          // a handover while a balloon waits is a fault, unless the word was waited for long
          ASSERT_FALSE(waiting_for_word && shown > shown_before &&
                       now - waiting_since < NotificationQueue::kWordWaitMs)
              << now;
          if (shown > shown_before) {
            waiting_for_word = f.tray.notify_result && f.tray.notify_as_balloon;
            waiting_since = now;
          }
          shown_before = shown;
          break;
        }
        case 4:
          f.queue.Ended(random() % 2 == 0, now);
          waiting_for_word = false;
          break;
      }
    }
    // The desktop shows everything now and the user reads each balloon.
    f.tray.notify_result = true;
    for (int i = 0; i < 100 && !f.queue.Empty(); ++i) {
      now += NotificationQueue::kRetryMs;
      f.queue.Pump(f.tray, now);
      f.queue.Ended(true, now);
    }
    EXPECT_TRUE(f.queue.Empty());
    EXPECT_EQ(f.seen, added);
  }
}

}  // namespace
}  // namespace ombrisk
