// The tariff: how the operator turns the plan's traffic into money beyond a flat price a
// megabyte. Time bands of the day with prices of their own (free or cheaper hours, inside or
// outside the package), rounding to started units, which octets count and how large a megabyte
// is, what traffic beyond the package costs (each megabyte, blocks, or nothing once the speed
// is cut) and how often the fee is charged. The plan (ledger/plan.h) keeps the start day, the
// fee, the included megabytes and the budget; the tariff says how they apply.
//
// It lives in the settings store, section "Tariff" of "Vellicor", numbers written with the
// point, times as "HH:MM"; its keys and defaults are declared with every other setting
// (persist/settings.h) and docs/tariff.md describes each. A field that cannot be read takes its
// default, which is today's rule, so a tariff half understood never prices below the plain
// plan: a band with any field unreadable is no band (the window's prices hold in its hours),
// blocks without a size or a count are no blocks (each megabyte costs its price), an unknown
// word is the default word. Versions that know no tariff never read the section.
//
// The default tariff is no tariff (IsSet false): it prices exactly as the plain plan does.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "persist/settings_store.h"

namespace ombrisk {

inline constexpr int kMaxTariffBands = 4;
// The band of a moment outside every band: the window's prices, the package used.
inline constexpr int kNoBand = -1;
inline constexpr int kMinutesPerDay = 1440;
// A rounding unit of at most a gigabyte, blocks of at most a thousand a period.
inline constexpr double kMaxRoundingKb = 1'048'576.0;
inline constexpr int kMaxBlocks = 1000;

// Hours of the day with prices of their own. Start is counted in, end is not: the operator's
// "01:00-07:59" is the band 01:00 to 08:00. An end before the start crosses midnight (23:00 to
// 07:00); start and end are never equal.
struct TariffBand {
  int start_minute = 0;      // 0..1439 since local midnight
  int end_minute = 0;        // 0..1439, not the start
  double price_in = 0.0;     // roubles a megabyte received; 0: free
  double price_out = 0.0;    // roubles a megabyte sent
  bool uses_package = true;  // false: its traffic leaves the included megabytes alone

  bool Holds(int second_of_day) const;

  friend bool operator==(const TariffBand&, const TariffBand&) = default;
};

// What a rounding unit is taken over: each session (the interface from coming up to going
// down), each clock hour, each day.
enum class RoundingScope { kSession, kHour, kDay };
// Which octets count: both directions (as ever), received only, or the larger direction.
enum class Counting { kTogether, kReceived, kLarger };
enum class AfterPackage { kPerMegabyte, kBlocks, kThrottled };
// The fee: once a period (as ever), on each day of the period that had traffic, on each
// calendar day of the period.
enum class FeeRule { kPeriod, kTrafficDay, kCalendarDay };

struct Rounding {
  double unit_kb = 0.0;  // 0: no rounding
  RoundingScope scope = RoundingScope::kSession;
  bool each_direction = false;  // false: received and sent rounded together
  double first_unit_kb = 0.0;   // the period's first session, hour or day; 0: the unit

  friend bool operator==(const Rounding&, const Rounding&) = default;
};

// Blocks of `megabytes` for `price` each, bought as the package (or the last block) runs out,
// `max_count` a period at most; beyond them each megabyte at its price, or nothing.
struct Blocks {
  double megabytes = 0.0;
  double price = 0.0;
  int max_count = 0;
  bool then_per_megabyte = true;

  friend bool operator==(const Blocks&, const Blocks&) = default;
};

struct Tariff {
  std::array<std::optional<TariffBand>, kMaxTariffBands> bands{};
  Rounding rounding;
  Counting counting = Counting::kTogether;
  bool decimal_megabyte = false;  // true: 10^6 octets (and a kilobyte of 1000); else 1048576
  AfterPackage after_package = AfterPackage::kPerMegabyte;
  Blocks blocks;  // read when after_package is kBlocks
  FeeRule fee_rule = FeeRule::kPeriod;

  bool IsSet() const;
  double OctetsPerMegabyte() const { return decimal_megabyte ? 1'000'000.0 : 1'048'576.0; }
  double OctetsPerKilobyte() const { return decimal_megabyte ? 1000.0 : 1024.0; }

  friend bool operator==(const Tariff&, const Tariff&) = default;
};

Tariff ReadTariff(const SettingsStore& store);
void WriteTariff(SettingsStore& store, const Tariff& tariff);

// "HH:MM" for minutes since midnight; and back: exactly two digits, a colon and two digits,
// 00:00 to 23:59 (blanks around ignored), else nullopt.
std::string MinuteText(int minute_of_day);
std::optional<int> ParseMinute(std::string_view text);

}  // namespace ombrisk
