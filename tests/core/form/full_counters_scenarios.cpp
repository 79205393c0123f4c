// The captions, the cost and the tip from the full octet counters: past 4 GiB the figures go
// on where the table's 32-bit counters wrap.
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/form_harness.h"
#include "window/frm_interfaces.h"

namespace ombrisk {
namespace {

using testing::FormHarness;
using testing::IfRow;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// One interface, index 1, with the 32-bit counters the table gives for these full counters
// (their low halves) and, where the source has them, the full counters beside the table.
IfRow Link(std::uint64_t received, std::uint64_t sent, bool full) {
  IfRow row = testing::Row("eth0 card", static_cast<std::uint32_t>(received),
                           static_cast<std::uint32_t>(sent));
  row.name = u"eth0";
  row.index = 1;
  if (full) {
    row.in_octets64 = received;
    row.out_octets64 = sent;
  }
  return row;
}

frmInterfaces& Start(FormHarness& h, const IfRow& row) {
  h.table.SetRows({row});
  h.Store(settings::kText1, "1");  // one rouble a megabyte in, nothing out
  h.Store(settings::kText2, "0");
  return h.Start();
}

TEST(FullCountersTest, CaptionsCostAndTipPastFourGibibytes) {
  struct Case {
    const char* what;
    std::uint64_t received;
    std::uint64_t sent;
    const char* received_caption;
    const char* sent_caption;
    const char* cost;  // number text, at one rouble a megabyte received
  };
  // 5 GiB is 5120 MiB; 5 GiB + 123 octets is 5120.000117 MiB, written "5120,"; 17 GiB is
  // 17408 MiB; 1000 GiB is 1024000 MiB.
  const std::vector<Case> cases = {
      {"5 GiB", 5 * kGiB + 123, 17 * kGiB, "Принято: 5120, Мб.", "Отправлено: 17408, Мб.", "5120,"},
      {"17 GiB", 17 * kGiB, 5 * kGiB, "Принято: 17408, Мб.", "Отправлено: 5120, Мб.", "17408,"},
      {"1000 GiB", 1000 * kGiB, 1000 * kGiB, "Принято: 1024000, Мб.", "Отправлено: 1024000, Мб.",
       "1024000,"},
      // Below 4 GiB every text is what the 32-bit counters gave.
      {"3 MiB", 3 * 1048576, 512 * 1024, "Принято: 3, Мб.", "Отправлено: 512, Кб.", "3,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FormHarness h;
    frmInterfaces& form = Start(h, Link(c.received, c.sent, true));
    form.Timer2_Timer();
    EXPECT_EQ(form.Label3.Caption(), c.received_caption);
    EXPECT_EQ(form.Label4.Caption(), c.sent_caption);
    EXPECT_EQ(form.lblMoney1[0].Caption(), std::string("Стоимость за сессию: ") + c.cost + " руб.");
    EXPECT_EQ(form.GetTrayIcon().Tip(), std::string(c.cost) + " руб.");
  }
}

TEST(FullCountersTest, TheTableWrapsWhileTheFullCountersGoOn) {
  FormHarness h;
  // 4 GiB - 1 MiB, then 4 GiB + 1 MiB: the 32-bit counter fell to 1 MiB.
  frmInterfaces& form = Start(h, Link(4 * kGiB - 1048576, 0, true));
  form.Timer2_Timer();
  EXPECT_EQ(form.Label3.Caption(), "Принято: 4095, Мб.");
  h.table.SetRows({Link(4 * kGiB + 1048576, 0, true)});
  form.Timer2_Timer();  // the clock stands still: only the full counter can say this is no restart
  EXPECT_EQ(form.Label3.Caption(), "Принято: 4097, Мб.");
}

TEST(FullCountersTest, WithoutFullCountersTheFormCountsOnAcrossAWrap) {
  FormHarness h;
  // 4294000000 octets are 4095.0775 MiB; 200 ms later the counter reads 1000000: 1967296
  // octets through 2^32, well within 10 Gbit/s, or the interface restarted and carried 1000000
  // since. Both fit: the smaller counts, and the count goes on past 2^32 by it, to 4295000000
  // octets, 4096.0312 MiB.
  frmInterfaces& form = Start(h, Link(4294000000, 0, false));
  form.Timer2_Timer();
  EXPECT_EQ(form.Label3.Caption(), "Принято: 4095,08 Мб.");
  h.clock.monotonic_ms += 200;
  h.table.SetRows({Link(1000000, 0, false)});
  form.Timer2_Timer();
  EXPECT_EQ(form.Label3.Caption(), "Принято: 4096,03 Мб.");
  EXPECT_EQ(form.lblMoney1[0].Caption(), "Стоимость за сессию: 4096,03 руб.");

  // 200 ms later again, 5000: a fall of almost 2^32 that no link carries in 200 ms is the
  // interface restarting its count: the figures start again from 5000 octets, 4.88 KiB.
  h.clock.monotonic_ms += 200;
  h.table.SetRows({Link(5000, 0, false)});
  form.Timer2_Timer();
  EXPECT_EQ(form.Label3.Caption(), "Принято: 4,9 Кб.");
}

TEST(FullCountersTest, OneReadWithoutTheFullCountersGoesOnFromThem) {
  FormHarness h;
  // 6 GiB received at one rouble a megabyte; then one read gives only the 32-bit counters
  // (their low halves: 2 GiB + 1 MiB, the full count being 6 GiB + 1 MiB); then the full
  // counters again at 6 GiB + 2 MiB. The session grew by 2 MiB, the ledger's day by 2 MiB.
  h.with_ledger = true;
  frmInterfaces& form = Start(h, Link(6 * kGiB, 0, true));
  form.Timer2_Timer();
  EXPECT_EQ(form.Label3.Caption(), "Принято: 6144, Мб.");
  h.clock.monotonic_ms += 200;
  h.table.SetRows({Link(6 * kGiB + 1048576, 0, false)});
  form.Timer2_Timer();
  EXPECT_EQ(form.Label3.Caption(), "Принято: 6145, Мб.");
  h.clock.monotonic_ms += 200;
  h.table.SetRows({Link(6 * kGiB + 2 * 1048576, 0, true)});
  form.Timer2_Timer();
  EXPECT_EQ(form.Label3.Caption(), "Принято: 6146, Мб.");
  EXPECT_EQ(form.lblMoney1[0].Caption(), "Стоимость за сессию: 6146, руб.");
  ASSERT_NE(form.Ledger(), nullptr);
  const auto& days = form.Ledger()->content().days;
  ASSERT_EQ(days.count("eth0"), 1U);
  ASSERT_EQ(days.at("eth0").size(), 1U);
  const DayTraffic& day = days.at("eth0").begin()->second;
  EXPECT_EQ(day.received, 2U * 1048576U);
  EXPECT_DOUBLE_EQ(day.cost, 2.0);
}

TEST(FullCountersTest, AnotherInterfaceStartsTheCountAgain) {
  FormHarness h;
  frmInterfaces& form = Start(h, Link(4294000000, 0, false));
  form.Timer2_Timer();
  // Another interface (index 2) now stands in the same place with a smaller counter: its own
  // figure, not a wrap of the first one's.
  IfRow other = Link(1000000, 0, false);
  other.index = 2;
  h.clock.monotonic_ms += 200;
  h.table.SetRows({other});
  form.Timer2_Timer();
  EXPECT_EQ(form.Label3.Caption(), "Принято: 976,6 Кб.");
}

}  // namespace
}  // namespace ombrisk
