// What the meter and the ledger count together from the readings the window gets, tick by
// tick, against the traffic that really passed under the metered name: the faults seen from
// outside (a reading of zero and back, a rise faster than any link, a 32-bit restart taken for
// a wrap, two interfaces swapping names), then many generated runs against a model of the
// truth.
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ledger/ledger.h"
#include "stats/c_interfaces.h"
#include "stats/meter.h"
#include "tests/support/fake_ledger_file.h"

namespace ombrisk {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr std::uint64_t k2To32 = std::uint64_t{1} << 32;
constexpr std::uint64_t kPerMs = 1'250'000;  // 10 Gbit/s in octets a millisecond
constexpr LocalDate kDay{2026, 12, 14};

struct Row {
  std::string name;
  std::uint32_t index = 0;
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
  bool full = true;  // the source gives 64-bit counters; else only their low 32 bits
};

// The window's metering without the window: every tick the table is read, the metered name's
// row goes through the meter, and its full counts to the ledger at a rouble a megabyte each
// way.
class Metering {
 public:
  Metering() : ledger_({}, boot_) {}

  void Read(const std::vector<Row>& rows, const std::string& name, std::int64_t now_ms) {
    CInterfaces table;
    CInterfacePtr metered;
    for (const Row& row : rows) {
      CInterfacePtr record = std::make_shared<CInterface>();
      record->SetInterfaceName(row.name);
      record->SetInterfaceIndex(row.index);
      record->SetOctetsReceived(static_cast<std::uint32_t>(row.received));
      record->SetOctetsSent(static_cast<std::uint32_t>(row.sent));
      if (row.full) {
        record->SetOctetsReceived64(row.received);
        record->SetOctetsSent64(row.sent);
        record->SetHasOctets64(true);
      }
      if (!metered && row.name == name) metered = record;
      table.Add(record);
    }
    if (!metered) return;  // while the interface is away the window reads nothing for it
    shown_ = meter_.Read(table, *metered, now_ms);
    const ReadingSource source = meter_.CountedSource();
    if (ledger_.WouldCount(name, shown_.received, shown_.sent, now_ms, source)) {
      ledger_.Count(name, shown_.received, shown_.sent, 1, 1, {kDay}, now_ms, source);
    }
  }

  DayTraffic Day(const std::string& name) const {
    const auto days = ledger_.content().days.find(name);
    if (days == ledger_.content().days.end()) return {};
    const auto day = days->second.find(kDay);
    return day == days->second.end() ? DayTraffic{} : day->second;
  }
  std::uint64_t Counted(const std::string& name) const {
    const DayTraffic day = Day(name);
    return day.received + day.sent;
  }
  const Octets& Shown() const { return shown_; }

 private:
  testing::FakeBootIdentity boot_{"boot-A"};
  Meter meter_;
  Ledger ledger_;
  Octets shown_;
};

// 10 GiB and 2 GiB, a reading of 0 and 0, then the counters again: the return is a rise no
// link carries in 200 ms, not 12 GiB of traffic. 6,000 octets passed; the reading of zeros
// and the one after it hide 2,000 of them, which are not counted.
TEST(ReadingRuleTest, AReadingOfZerosAndBackCountsNoHistory) {
  Metering metering;
  const auto read = [&](std::uint64_t received, std::uint64_t sent, std::int64_t ms) {
    metering.Read({{"eth0", 2, received, sent}}, "eth0", ms);
  };
  read(10 * kGiB, 2 * kGiB, 0);
  read(10 * kGiB + 1000, 2 * kGiB + 1000, 200);
  read(0, 0, 400);
  read(10 * kGiB + 2000, 2 * kGiB + 2000, 600);
  read(10 * kGiB + 3000, 2 * kGiB + 3000, 800);
  const DayTraffic day = metering.Day("eth0");
  EXPECT_EQ(day.received, 2000U);
  EXPECT_EQ(day.sent, 2000U);
  EXPECT_EQ(day.uncounted_readings, 1U);
  EXPECT_DOUBLE_EQ(day.cost, 4000.0 / static_cast<double>(kMiB));
}

// 68 GiB would take 58.4 s at 10 Gbit/s: within 200 ms it is no traffic, and the reading is
// the base the next megabyte counts from.
TEST(ReadingRuleTest, ARiseFasterThanTheLinkIsNotCounted) {
  Metering metering;
  metering.Read({{"eth0", 2, kGiB, 0}}, "eth0", 0);
  metering.Read({{"eth0", 2, 69 * kGiB, 0}}, "eth0", 200);
  EXPECT_EQ(metering.Counted("eth0"), 0U);
  metering.Read({{"eth0", 2, 69 * kGiB + kMiB, 0}}, "eth0", 400);
  EXPECT_EQ(metering.Counted("eth0"), kMiB);
  EXPECT_EQ(metering.Day("eth0").uncounted_readings, 1U);
}

// A 32-bit counter at 100,000,000 reads 5,000 3.5 s later: a wrap of 4,194,972,296 octets
// fits the time (3356 ms at the bound), and so does a restart that carried 5,000. The smaller
// counts, in the window and in the ledger alike.
TEST(ReadingRuleTest, AThirtyTwoBitRestartIsNotTakenForAWrap) {
  Metering metering;
  metering.Read({{"ppp0", 7, 100'000'000, 0, false}}, "ppp0", 0);
  metering.Read({{"ppp0", 7, 5000, 0, false}}, "ppp0", 3500);
  EXPECT_EQ(metering.Counted("ppp0"), 5000U);
  EXPECT_EQ(metering.Shown().received, 100'005'000U);
}

// x0 and x1 swap names for two seconds and back, as udev renames do. x0 carries a megabyte
// before and one after; x1, a busy neighbour until now, holds 700 MiB and carries nothing
// meanwhile. x0 carried 2 MiB under its name: the ledger counts exactly that, never x1's
// history and never x0's first megabyte twice.
TEST(ReadingRuleTest, ASwapOfNamesCountsNothingTwice) {
  Metering metering;
  std::uint64_t a = 0;                 // x0's counters, index 3
  const std::uint64_t b = 700 * kMiB;  // x1's, index 4
  std::int64_t ms = 0;
  const auto tick = [&](bool swapped) {
    ms += 200;
    if (swapped) {
      metering.Read({{"x1", 3, a, a}, {"x0", 4, b, b}}, "x0", ms);
    } else {
      metering.Read({{"x0", 3, a, a}, {"x1", 4, b, b}}, "x0", ms);
    }
  };
  tick(false);  // the baseline
  for (int i = 0; i < 4; ++i) {
    a += kMiB / 8;  // half a megabyte each way over four ticks
    tick(false);
  }
  for (int i = 0; i < 10; ++i) tick(true);
  tick(false);
  for (int i = 0; i < 4; ++i) {
    a += kMiB / 8;
    tick(false);
  }
  EXPECT_EQ(metering.Counted("x0"), 2 * kMiB);
  EXPECT_EQ(metering.Day("x0").uncounted_readings, 2U);  // at the swap and at the swap back
}

// A modem plugged in while the program runs, under the name of one that went away: its
// counters are all it carried since it appeared, and count.
TEST(ReadingRuleTest, AnInterfaceThatAppearsCountsWhatItCarriedSince) {
  Metering metering;
  metering.Read({{"eth0", 2, 5 * kGiB, 5 * kGiB}, {"ppp0", 5, kGiB, kGiB}}, "ppp0", 0);
  metering.Read({{"eth0", 2, 5 * kGiB, 5 * kGiB}, {"ppp0", 5, kGiB + 10, kGiB}}, "ppp0", 200);
  // Unplugged for a minute; back with a new index and 3 MiB carried since.
  metering.Read({{"eth0", 2, 5 * kGiB, 5 * kGiB}}, "ppp0", 30'000);
  metering.Read({{"eth0", 2, 5 * kGiB, 5 * kGiB}, {"ppp0", 6, 2 * kMiB, kMiB}}, "ppp0", 60'000);
  EXPECT_EQ(metering.Counted("ppp0"), 10 + 3 * kMiB);
  // An interface there from the first table, first read now (the user picked it): its
  // counters are its history, the base.
  metering.Read({{"eth0", 2, 5 * kGiB, 5 * kGiB}, {"ppp0", 6, 2 * kMiB, kMiB}}, "eth0", 60'200);
  EXPECT_EQ(metering.Counted("eth0"), 0U);
}

// The model of the truth: two links and whichever bears the metered name, the traffic each
// carries, and what the source reports of them.
struct Link {
  std::uint32_t index = 0;
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
};

struct Outcome {
  std::uint64_t counted = 0;
  std::uint64_t truth = 0;     // carried under the name after its first reading
  std::uint64_t expected = 0;  // what a faultless run must count: the truth less wraps' part
  // What the run held, so that a batch shows it tried each kind of reading.
  int restarts = 0;
  int wraps = 0;
  int appeared = 0;
  int swaps = 0;
  int wrong = 0;
  int uncounted = 0;
};

// One generated run. A faultless run (`faults` false) is what a real link makes: growth up to
// the bound, restarts to zero, absences of any length, the clock stepping forward, the modem
// replaced by a new one, and for 32-bit sources real wraps. A faulty one adds readings that
// are wrong: zeros, dips, a neighbour's counters, 68 GiB too much, swaps of names, the clock
// stepping back.
//
// A wrong reading that a real link could have made cannot be told from it by any rule: a
// dip of counters the link could carry again in a tick is a restart and fast traffic as far
// as readings go. So the model's dips and neighbours' counters are of links that have run a
// while (their counters past what a link carries in a second), and the reading after one
// comes within a second.
Outcome GeneratedRun(std::uint64_t seed, bool full, bool faults) {
  std::mt19937_64 rng(seed);
  const auto below = [&rng](std::uint64_t n) { return n == 0 ? 0 : rng() % n; };
  const auto chance = [&rng](unsigned percent) { return rng() % 100 < percent; };
  constexpr std::uint64_t kRunWhile = 4 * 1000 * kPerMs;  // 5 GB: past what a second carries
  // The most a link carries this run, in octets a millisecond: idle up to the bound itself.
  const std::uint64_t rate = chance(20) ? kPerMs : below(kPerMs) + 1;
  const auto start = [&] {
    return full ? kRunWhile + below(std::uint64_t{1} << 44) : below(k2To32);
  };
  const std::uint64_t low = full ? ~std::uint64_t{0} : k2To32 - 1;  // what the source shows
  Link x0{1, start(), start()};
  Link x1{2, start(), start()};
  std::uint32_t next_index = 3;
  bool x0_away = false;
  int swapped_ticks = 0;  // left of a swap of names
  int unread_ticks = 0;
  bool wrong_pending = false;  // the last reading was wrong: the next one comes soon
  bool read_last_step = false;
  bool read_once = false;
  bool last_read_swapped = false;
  std::uint32_t last_read_index = 0;  // of x0's link at the last reading
  std::int64_t real_ms = 0;
  std::int64_t clock_offset = 0;
  // Since x0's last reading, for the wraps of a 32-bit source.
  std::uint64_t last_received = 0;
  std::uint64_t last_sent = 0;
  std::uint64_t carried_in = 0;
  std::uint64_t carried_out = 0;
  std::uint64_t passed = 0;
  Outcome outcome;
  Metering metering;
  const int steps = 40 + static_cast<int>(below(160));
  for (int step = 0; step < steps; ++step) {
    const bool reading = unread_ticks == 0 && !x0_away;
    std::int64_t dt = chance(80) ? 200 : 1000;
    if (!faults && !reading && chance(10)) dt = static_cast<std::int64_t>(below(600'000));
    real_ms += dt;
    if (!faults && chance(2)) clock_offset += static_cast<std::int64_t>(below(3'600'000));
    if (faults && !wrong_pending && chance(3)) {
      clock_offset -= static_cast<std::int64_t>(below(5000)) + 1;
    }

    // What each link carries in the step; a 32-bit source's unread spans stay below a turn.
    std::uint64_t most = rate * static_cast<std::uint64_t>(dt);
    if (!full) most = std::min(most, k2To32 / 32);
    const auto some = [&] { return chance(10) ? most : below(most + 1); };
    // A restart of x0's count as the step begins. A real one shows as a fall only from
    // counters past what the step carries, read just before.
    if (reading && chance(4) &&
        (faults || (read_last_step && (x0.received & low) > most && (x0.sent & low) > most))) {
      x0.received = 0;
      x0.sent = 0;
      last_received = 0;
      last_sent = 0;
      ++outcome.restarts;
    }
    const std::uint64_t in = x0_away ? 0 : some();
    const std::uint64_t out = x0_away ? 0 : some();
    const std::uint64_t x1_in = some();
    const std::uint64_t x1_out = some();
    x0.received += in;
    x0.sent += out;
    carried_in += in;
    carried_out += out;
    x1.received += x1_in;
    x1.sent += x1_out;
    // Under the name, until the next reading of it: what follows the last one no reading saw.
    passed += swapped_ticks > 0 ? x1_in + x1_out : in + out;

    const bool read_step_before = read_last_step;
    read_last_step = reading;
    if (reading) {
      Link shown = x0;
      wrong_pending = false;
      // A wrong reading comes a tick after a right one, the next within a second.
      if (faults && full && read_step_before && chance(8)) {
        const bool run_while = x0.received > kRunWhile && x0.sent > kRunWhile;
        const bool far =
            run_while && x1.received > x0.received + kRunWhile && x1.sent > x0.sent + kRunWhile;
        switch (below(4)) {
          case 0:  // zeros
            if (run_while) shown.received = shown.sent = 0;
            break;
          case 1:  // a dip
            if (run_while) {
              shown.received /= 2;
              shown.sent /= 2;
            }
            break;
          case 2:  // the neighbour's counters
            if (far) {
              shown.received = x1.received;
              shown.sent = x1.sent;
            }
            break;
          default:  // far too much
            if (run_while) shown.received += 68 * kGiB;
            break;
        }
        wrong_pending = shown.received != x0.received || shown.sent != x0.sent;
        if (wrong_pending) ++outcome.wrong;
      }
      std::vector<Row> rows{{"x0", shown.index, shown.received, shown.sent, full},
                            {"x1", x1.index, x1.received, x1.sent, full}};
      if (swapped_ticks > 0) std::swap(rows[0].name, rows[1].name);
      // A 32-bit counter that passed 2^32 since its last reading: the restart's count is the
      // smaller, so what lay between that reading and 2^32 is not counted.
      if (!full && read_once && swapped_ticks == 0) {
        const auto lost = [](std::uint64_t last, std::uint64_t carried) {
          const std::uint64_t last32 = last & (k2To32 - 1);
          return last32 + carried >= k2To32 ? k2To32 - last32 : 0;
        };
        const std::uint64_t lost_now =
            lost(last_received, carried_in) + lost(last_sent, carried_out);
        if (lost_now > 0) ++outcome.wraps;
        outcome.expected -= lost_now;
      }
      metering.Read(rows, "x0", real_ms + clock_offset);
      if (read_once) outcome.truth += passed;
      passed = 0;
      read_once = true;
      last_read_swapped = swapped_ticks > 0;
      last_read_index = x0.index;
      last_received = x0.received;
      last_sent = x0.sent;
      carried_in = 0;
      carried_out = 0;
    }
    if (unread_ticks > 0) --unread_ticks;
    if (swapped_ticks > 0) --swapped_ticks;

    // What happens before the next step; not right after a wrong reading, whose next one
    // comes within a second.
    if (wrong_pending) continue;
    if (reading && chance(4)) unread_ticks = 1 + static_cast<int>(below(30));  // an absence
    // A swap of names begins where a reading sees it, after one saw its end and the links as
    // they are: a swap begun and ended between two readings, or of a link no reading saw
    // before, no rule can tell.
    if (faults && !x0_away && swapped_ticks == 0 && unread_ticks == 0 && !last_read_swapped &&
        last_read_index == x0.index && chance(4)) {
      swapped_ticks = 1 + static_cast<int>(below(10));
      ++outcome.swaps;
    }
    if (x0_away && chance(30)) {
      x0_away = false;  // a new one in its place, counting from zero
      x0 = {next_index++, 0, 0};
      ++outcome.appeared;
      last_received = 0;
      last_sent = 0;
      carried_in = 0;
      carried_out = 0;
      passed = 0;  // what the one gone carried after its last reading, no reading saw
    } else if (!x0_away && swapped_ticks == 0 && chance(2)) {
      x0_away = true;
    }
  }
  outcome.counted = metering.Counted("x0");
  outcome.uncounted = static_cast<int>(metering.Day("x0").uncounted_readings);
  outcome.expected += outcome.truth;
  return outcome;
}

struct Batch {
  const char* what;
  bool full;
  bool faults;
  std::uint64_t first_seed;
};

// Thousands of runs from fixed seeds: never more than the truth; exactly the truth (less a
// 32-bit wrap's part) for what a real link makes.
TEST(ReadingRuleTest, GeneratedRunsNeverCountMoreThanPassed) {
  constexpr int kRuns = 2500;
  const std::vector<Batch> batches = {
      {"64-bit, faultless", true, false, 1'000'000},
      {"64-bit, with wrong readings", true, true, 2'000'000},
      {"32-bit, faultless", false, false, 3'000'000},
      {"32-bit, with wrong readings", false, true, 4'000'000},
  };
  for (const Batch& batch : batches) {
    SCOPED_TRACE(batch.what);
    int above = 0;
    int off = 0;
    Outcome held;
    for (int run = 0; run < kRuns; ++run) {
      const std::uint64_t seed = batch.first_seed + static_cast<std::uint64_t>(run);
      const Outcome outcome = GeneratedRun(seed, batch.full, batch.faults);
      if (outcome.counted > outcome.truth) {
        if (++above <= 5) {
          ADD_FAILURE() << "seed " << seed << ": counted " << outcome.counted << " of "
                        << outcome.truth;
        }
      } else if (!batch.faults && outcome.counted != outcome.expected) {
        if (++off <= 5) {
          ADD_FAILURE() << "seed " << seed << ": counted " << outcome.counted << ", expected "
                        << outcome.expected << " of " << outcome.truth;
        }
      }
      held.restarts += outcome.restarts;
      held.wraps += outcome.wraps;
      held.appeared += outcome.appeared;
      held.swaps += outcome.swaps;
      held.wrong += outcome.wrong;
      held.uncounted += outcome.uncounted;
    }
    EXPECT_EQ(above, 0) << "runs counting more than passed, of " << kRuns;
    EXPECT_EQ(off, 0) << "faultless runs counting other than passed, of " << kRuns;
    // Each batch tried what it is for.
    EXPECT_GT(held.restarts, 1000);
    EXPECT_GT(held.appeared, 1000);
    if (!batch.full) {
      EXPECT_GT(held.wraps, 500);
    }
    if (batch.faults) {
      EXPECT_GT(held.swaps, 1000);
      EXPECT_GT(held.uncounted, 1000);
      if (batch.full) {
        EXPECT_GT(held.wrong, 1000);
      }
    }
    std::cout << batch.what << ": " << kRuns << " runs, " << held.restarts << " restarts, "
              << held.wraps << " wraps, " << held.appeared << " interfaces appeared, " << held.swaps
              << " swaps, " << held.wrong << " wrong readings, " << held.uncounted << " uncounted; "
              << above << " above the truth, " << off << " off it\n";
  }
}

}  // namespace
}  // namespace ombrisk
