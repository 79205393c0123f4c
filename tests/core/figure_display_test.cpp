// The window's figures: each caption is set only when its figure moved, the cost when the
// octets or the prices moved, and the tip is worked out again when the cost moved or a period
// line is or was in it.
#include "window/figure_display.h"

#include <gtest/gtest.h>
#include <string>

namespace ombrisk {
namespace {

constexpr std::uint64_t kMiB = 1048576;

struct DisplayFixture {
  Label received;
  Label sent;
  Label cost;
  int received_sets = 0;
  int sent_sets = 0;
  int cost_sets = 0;
  Locale locale = Locale::Russian();
  FigureDisplay display{received, sent, cost, locale};

  DisplayFixture() {
    received.on_change = [this] { ++received_sets; };
    sent.on_change = [this] { ++sent_sets; };
    cost.on_change = [this] { ++cost_sets; };
  }
};

TEST(FigureDisplayTest, OnlyWhatMovedIsFormattedAgain) {
  DisplayFixture f;
  EXPECT_TRUE(f.display.Show({2 * kMiB, kMiB}, Prices{1.0, 0.5}));
  EXPECT_EQ(f.received.Caption(), "Принято: 2, Мб.");
  EXPECT_EQ(f.sent.Caption(), "Отправлено: 1024, Кб.");  // a megabyte still counts in Kb
  EXPECT_EQ(f.cost.Caption(), "Стоимость за сессию: 2,5 руб.");
  EXPECT_EQ(f.display.Total(), 2.5);

  // Nothing moved.
  EXPECT_FALSE(f.display.Show({2 * kMiB, kMiB}, Prices{1.0, 0.5}));
  // Only the sent octets: the received caption stays, the cost is worked out again.
  EXPECT_TRUE(f.display.Show({2 * kMiB, 3 * kMiB}, Prices{1.0, 0.5}));
  EXPECT_EQ(f.received_sets, 1);
  EXPECT_EQ(f.sent_sets, 2);
  EXPECT_EQ(f.cost.Caption(), "Стоимость за сессию: 3,5 руб.");
  // Only a price: no figure caption, a new cost.
  EXPECT_TRUE(f.display.Show({2 * kMiB, 3 * kMiB}, Prices{2.0, 0.5}));
  EXPECT_EQ(f.received_sets, 1);
  EXPECT_EQ(f.sent_sets, 2);
  EXPECT_EQ(f.cost_sets, 3);
  EXPECT_EQ(f.display.Total(), 5.5);
}

// A price that moves and comes back moves the cost each time; the same prices again do not.
TEST(FigureDisplayTest, ThePricesMoveTheCost) {
  DisplayFixture f;
  EXPECT_TRUE(f.display.Show({2 * kMiB, 0}, Prices{1.5, 0.0}));
  EXPECT_EQ(f.display.Total(), 3.0);
  EXPECT_EQ(f.cost.Caption(), "Стоимость за сессию: 3, руб.");
  EXPECT_TRUE(f.display.Show({2 * kMiB, 0}, Prices{1.0, 0.0}));
  EXPECT_EQ(f.display.Total(), 2.0);
  EXPECT_FALSE(f.display.Show({2 * kMiB, 0}, Prices{1.0, 0.0}));
  // The outgoing price alone moves the cost too, though nothing was sent.
  EXPECT_TRUE(f.display.Show({2 * kMiB, 0}, Prices{1.0, 7.0}));
  EXPECT_EQ(f.display.Total(), 2.0);
  EXPECT_TRUE(f.display.Show({2 * kMiB, 0}, Prices{1.5, 7.0}));
  EXPECT_EQ(f.cost.Caption(), "Стоимость за сессию: 3, руб.");
  EXPECT_EQ(f.cost_sets, 4);
}

TEST(FigureDisplayTest, TheTipFollowsTheCostAndThePeriodLine) {
  DisplayFixture f;
  EXPECT_TRUE(f.display.TipDue(true, false));
  EXPECT_FALSE(f.display.TipDue(false, false));
  // A plan: every tick, since the period line follows the ledger.
  EXPECT_TRUE(f.display.TipDue(false, true));
  EXPECT_TRUE(f.display.TipDue(false, true));
  // The plan is gone: once more, to take the period line out; then only when the cost moves.
  EXPECT_TRUE(f.display.TipDue(false, false));
  EXPECT_FALSE(f.display.TipDue(false, false));
}

}  // namespace
}  // namespace ombrisk
