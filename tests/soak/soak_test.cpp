// A long run of the form: a million ticks (OMBRISK_SOAK_TICKS to change it) against an
// interface table whose counters move and wrap past 2^32, whose interfaces come and go, whose
// second snapshot is sometimes shorter and sometimes fails, with the user picking, typing,
// refreshing and editing prices in between. After every tick the three captions and the tray
// tip must be what the rules give, worked out here with integer arithmetic (the figures are
// counters over powers of two, the costs half-rouble prices times counters, so every value is
// an exact binary fraction and rounds exactly). The peak resident size after 100 000 ticks and
// at the end must agree within 1 %: nothing the form does may pile up.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "persist/settings_store.h"
#include "stats/if_table.h"
#include "stats/if_table_query.h"
#include "tests/support/fake_message_box.h"
#include "tests/support/fakes.h"
#include "tests/support/if_table_builder.h"
#include "tests/support/memory_settings.h"
#include "text/locale.h"
#include "window/frm_interfaces.h"

// Under AddressSanitizer freed memory waits in a quarantine before it is used again, so the
// peak would grow with the run whatever the program does: this program runs without one, its
// freed blocks reused at once as they are without the sanitizer, and the peak is measured as
// it is there. Reads and writes out of bounds and the leak check at exit stay.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
}
#endif

namespace ombrisk::testing {
namespace {

// ---- expected texts, from the rules -------------------------------------------------------

// value / 2^shift rounded half up to `decimals` places, as integer part, separator and the
// decimals without trailing zeros ("1,5", "1024,").
std::string ExactFraction(std::uint64_t numerator, int shift, int decimals,
                          const std::string& separator) {
  std::uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const std::uint64_t scaled = numerator * scale;
  std::uint64_t units = scaled >> shift;
  const std::uint64_t rest = scaled - (units << shift);
  if (2 * rest >= (std::uint64_t{1} << shift)) ++units;  // the half goes up
  std::string fraction = std::to_string(units % scale);
  fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return std::to_string(units / scale) + separator + fraction;
}

std::string ExpectedFigure(std::uint32_t octets, const std::string& separator) {
  if (octets <= 1024) return std::to_string(octets) + " байт.";
  if (octets <= 1048576) return ExactFraction(octets, 10, 1, separator) + " Кб.";
  return ExactFraction(octets, 20, 2, separator) + " Мб.";
}

// Price texts as a user might leave them, with their value in half roubles under the Russian
// settings the soak runs with (the lenient parse: blanks ignored, the point or the comma starts
// the fraction, a word ends the number).
struct Price {
  const char* text;
  std::uint64_t halves;
};
constexpr Price kPrices[] = {
    {"0.0", 0}, {"1", 2},       {"2.5", 5}, {" 3 ", 6}, {"1,5", 3},
    {"abc", 0}, {"0.5 руб", 1}, {"", 0},    {"10", 20}, {"\t7.", 14},
};

std::string ExpectedCostNumber(std::uint32_t received, std::uint32_t sent, const Price& in,
                               const Price& out, const std::string& separator) {
  // price / 2^20 per octet, in halves: the total is (h_in * R + h_out * S) / 2^21.
  const std::uint64_t numerator =
      in.halves * std::uint64_t{received} + out.halves * std::uint64_t{sent};
  return ExactFraction(numerator, 21, 2, separator);
}

// ---- the world the table describes ----------------------------------------------------------

struct Interface {
  std::string description;
  std::uint64_t in = 0;  // the true counters; the table holds their low 32 bits
  std::uint64_t out = 0;
};

// One planned snapshot: the rows it shows, or a fill that fails.
struct Snapshot {
  std::vector<IfRow> rows;
  bool fails = false;
};

// Serves snapshots from a queue the test fills before each tick; with the queue empty, the
// world as it stands. Keeps no history, so it does not grow over the run.
class SoakTable : public IfTableQuery {
 public:
  std::deque<Snapshot> planned;
  std::vector<IfRow> standing;
  long long snapshots = 0;

  std::uint32_t GetIfTable(std::uint8_t* buffer, std::uint32_t* size, bool /*sort*/) override {
    if (buffer == nullptr) {
      ++snapshots;
      if (planned.empty()) {
        current_ = Snapshot{standing, false};
      } else {
        current_ = std::move(planned.front());
        planned.pop_front();
      }
      bytes_ = BuildIfTable(current_.rows);
      *size = static_cast<std::uint32_t>(bytes_.size());
      return if_table::kErrorInsufficientBuffer;
    }
    if (current_.fails) return if_table::kErrorInsufficientBuffer;
    if (*size < bytes_.size()) return if_table::kErrorInsufficientBuffer;
    std::copy(bytes_.begin(), bytes_.end(), buffer);
    return if_table::kNoError;
  }

  std::string DecodeDescription(std::string_view bytes) const override {
    return std::string(bytes);
  }

 private:
  Snapshot current_;
  std::vector<std::uint8_t> bytes_;
};

std::vector<IfRow> RowsOf(const std::vector<Interface>& world) {
  std::vector<IfRow> rows;
  rows.reserve(world.size());
  for (const Interface& i : world) {
    rows.push_back(
        Row(i.description, static_cast<std::uint32_t>(i.in), static_cast<std::uint32_t>(i.out)));
  }
  return rows;
}

long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

long long TicksToRun() {
  const char* env = std::getenv("OMBRISK_SOAK_TICKS");
  return env != nullptr ? std::atoll(env) : 1000000;
}

TEST(Soak, CaptionsStayExactAndMemoryStaysFlatOverAMillionTicks) {
  const long long ticks = TicksToRun();
  ASSERT_GE(ticks, 100000) << "the run must pass the 100 000-tick mark";
  const Locale locale = Locale::Russian();
  const std::string separator = locale.decimal_separator;

  SoakTable table;
  FakeMessageBox message_box;
  MemorySettingsBackend memory;
  SettingsStore settings(memory);
  FakeLogonStart logon_start;
  FakeAppFacts app_facts;
  FakeClock clock;
  FakeWindowHost window;
  FakeTrayHost tray;

  std::mt19937_64 random(20261213);
  auto chance = [&](int per_million) { return static_cast<int>(random() % 1000000) < per_million; };

  std::vector<Interface> world;
  int named = 0;
  auto add_interface = [&](std::size_t at) {
    Interface fresh;
    fresh.description = "if" + std::to_string(named++);
    // Some start just below the wrap, some in the byte range.
    fresh.in = random() % 2 == 0 ? random() % 2048 : (std::uint64_t{1} << 32) - random() % 4096;
    fresh.out = random() % 2048;
    world.insert(world.begin() + static_cast<std::ptrdiff_t>(at), std::move(fresh));
  };
  for (int i = 0; i < 4; ++i) add_interface(world.size());
  table.standing = RowsOf(world);

  memory.Set("Vellicor", "Config", "interf1", "1");
  memory.Set("Vellicor", "Config", "text1.text", "1");
  memory.Set("Vellicor", "Config", "text2.text", "2.5");
  frmInterfaces form(FormServices{table, message_box, settings, logon_start, app_facts, clock,
                                  window, tray, locale});
  form.Form_Load();
  ASSERT_EQ(form.Combo1.ListIndex(), 1);
  ASSERT_TRUE(form.TrayIconShown());
  tray.calls.clear();

  auto price_of = [](const std::string& text) -> const Price& {
    for (const Price& p : kPrices) {
      if (text == p.text) return p;
    }
    throw std::logic_error("a price text outside the table: " + text);
  };

  std::string label3 = form.Label3.Caption();
  std::string label4 = form.Label4.Caption();
  std::string money = form.lblMoney1[0].Caption();
  std::string tip = form.GetTrayIcon().Tip();
  long long refreshed = 0;
  long long kept = 0;
  long long wraps = 0;
  long peak_at_100k = -1;

  for (long long tick = 1; tick <= ticks; ++tick) {
    // The world moves: counters grow, now and then by a lot, so that they wrap.
    for (Interface& i : world) {
      const std::uint64_t before = i.in >> 32;
      i.in += chance(20000) ? random() % (std::uint64_t{1} << 31) : random() % 3000;
      i.out += chance(5000) ? random() % (std::uint64_t{1} << 30) : random() % 600;
      if ((i.in >> 32) != before) ++wraps;
    }
    if (chance(2000) && world.size() < 8) add_interface(random() % (world.size() + 1));
    if (chance(2000) && !world.empty()) {
      world.erase(world.begin() + static_cast<std::ptrdiff_t>(random() % world.size()));
    }
    table.standing = RowsOf(world);

    // The user, now and then.
    if (chance(300) && form.Combo1.ListCount() > 0) {
      form.Combo1.UserSelect(
          static_cast<int>(random() % static_cast<std::uint64_t>(form.Combo1.ListCount())));
    }
    if (chance(100)) form.Combo1.UserType("eth");
    if (chance(200)) form.Command1_Click();
    if (chance(300)) form.Text1.UserEdit(kPrices[random() % std::size(kPrices)].text);
    if (chance(300)) form.Text2.UserEdit(kPrices[random() % std::size(kPrices)].text);

    // This tick's two snapshots: the second taken a moment later, sometimes shorter (an
    // interface went away in between), sometimes failed.
    Snapshot first{table.standing, false};
    Snapshot second{table.standing, false};
    for (IfRow& row : second.rows) row.in_octets += static_cast<std::uint32_t>(random() % 100);
    if (chance(30000) && !second.rows.empty()) {
      second.rows.resize(random() % second.rows.size());
    } else if (chance(30000)) {
      second.fails = true;
    }
    table.planned.clear();
    table.planned.push_back(first);
    table.planned.push_back(second);

    const int index = form.Combo1.ListIndex();
    const long long snapshots_before = table.snapshots;
    form.Timer2_Timer();
    const long long taken = table.snapshots - snapshots_before;

    const auto position = static_cast<std::size_t>(index + 1);
    if (index == -1) {
      ASSERT_EQ(taken, 0) << "tick " << tick << ": no selection, no snapshot";
    } else if (position > first.rows.size()) {
      ASSERT_EQ(taken, 1) << "tick " << tick;
    } else {
      ASSERT_EQ(taken, 2) << "tick " << tick;
      if (!second.fails && position <= second.rows.size()) {
        const IfRow& row = second.rows[position - 1];
        label3 = "Принято: " + ExpectedFigure(row.in_octets, separator);
        label4 = "Отправлено: " + ExpectedFigure(row.out_octets, separator);
        const std::string cost =
            ExpectedCostNumber(row.in_octets, row.out_octets, price_of(form.Text1.Text()),
                               price_of(form.Text2.Text()), separator);
        money = "Стоимость за сессию: " + cost + " руб.";
        tip = cost + " руб.";
        ++refreshed;
        ASSERT_NE(form.CurrentInterface(), nullptr) << "tick " << tick;
        ASSERT_EQ(tray.calls.size(), 1u) << "tick " << tick << ": one modify per refresh";
        ASSERT_EQ(tray.calls.back(), "Tray.Modify:" + tip) << "tick " << tick;
      } else {
        ++kept;
        ASSERT_EQ(form.CurrentInterface(), nullptr) << "tick " << tick;
        ASSERT_TRUE(tray.calls.empty()) << "tick " << tick;
      }
    }
    ASSERT_EQ(form.Label3.Caption(), label3) << "tick " << tick;
    ASSERT_EQ(form.Label4.Caption(), label4) << "tick " << tick;
    ASSERT_EQ(form.lblMoney1[0].Caption(), money) << "tick " << tick;
    ASSERT_EQ(form.GetTrayIcon().Tip(), tip) << "tick " << tick;

    // The fakes log every call; the log is the test's, not the program's, so it is emptied
    // (keeping its room) to leave only the program's memory to measure.
    tray.calls.clear();
    tray.records.clear();
    window.calls.clear();
    memory.writes.clear();
    if (tick == 100000) peak_at_100k = PeakResidentKiB();
  }

  const long peak_at_end = PeakResidentKiB();
  std::printf(
      "soak: %lld ticks, %lld refreshed, %lld kept their texts, %lld counter wraps, "
      "peak RSS %ld KiB at 100k ticks, %ld KiB at the end\n",
      ticks, refreshed, kept, wraps, peak_at_100k, peak_at_end);
  EXPECT_EQ(message_box.shown.size(), 0u);
  EXPECT_GT(refreshed, ticks / 4);
  EXPECT_GT(kept, 100);
  EXPECT_GT(wraps, 100);
  ASSERT_GT(peak_at_100k, 0);
  EXPECT_LE(peak_at_end, peak_at_100k + peak_at_100k / 100)
      << "the peak resident size grew by more than 1 % after the first 100 000 ticks";
}

}  // namespace
}  // namespace ombrisk::testing
