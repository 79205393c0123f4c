/*
 * Reads a tariff from the settings, writes it back, and answers whether a band covers a given
 * second and whether the tariff sets anything at all. Each setting goes through a small reader
 * that refuses unreadable text, and ReadTariff then puts a default in its place. Bands and traffic
 * blocks are taken whole or not at all, since half of one has no usable meaning. Reading and
 * writing share the word tables and the "HH:MM" form, so a change to either has to suit both
 * directions.
 */
#include "ledger/tariff.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "ledger/plan.h"
#include "persist/settings.h"
#include "text/blanks.h"

namespace ombrisk {
namespace {

constexpr int kMinutesPerHour = 60;
constexpr int kSecondsPerMinute = 60;

// A number of the plan's kind from 0 to `limit`, else nullopt.
std::optional<double> Number(const SettingsStore& store, const settings::Setting& setting,
                             double limit) {
  // Only the upper bound is checked here, and the limit itself passes; the lower one rests on
  // ParsePlanNumber.
  const std::optional<double> value = ParsePlanNumber(store.Read(setting));
  if (!value || *value > limit) return std::nullopt;
  return value;
}

// "1" or "0"; else nullopt.
std::optional<bool> Flag(const SettingsStore& store, const settings::Setting& setting) {
  // Unreadable text is kept apart from "0", because ReadBand rejects the whole band for it while
  // the rounding flag falls back to false.
  const std::string stored = store.Read(setting);  // the view below looks into it
  const std::string_view text = TrimBlanks(stored);
  if (text == "1") return true;
  if (text == "0") return false;
  return std::nullopt;
}

// The word's position in `words`; the first (the default) for any other text.
template <typename Enum, std::size_t N>
Enum Word(const SettingsStore& store, const settings::Setting& setting,
          const std::string_view (&words)[N]) {
  const std::string stored = store.Read(setting);  // the view below looks into it
  const std::string_view text = TrimBlanks(stored);
  for (std::size_t i = 0; i < N; ++i) {
    // The match is exact, case included, and the index becomes the enumerator: "hour" in the scope
    // words gives the value 1.
    if (text == words[i]) return static_cast<Enum>(i);
  }
  return static_cast<Enum>(0);
}

// The words are in the order of their enumeration, the default first.
constexpr std::string_view kScopeWords[] = {"session", "hour", "day"};
constexpr std::string_view kCountingWords[] = {"together", "received", "larger"};
constexpr std::string_view kAfterWords[] = {"permb", "blocks", "throttle"};
// These words stand for a bool, not an enumeration: position 0 means that the price per megabyte
// follows the blocks. WriteTariff spells the same two words out itself, so they must be changed
// together.
constexpr std::string_view kAfterBlocksWords[] = {"permb", "nothing"};
constexpr std::string_view kFeeWords[] = {"period", "trafficday", "day"};

// The value indexes the table unchecked, so each enumerator needs its word at the same position.
template <typename Enum, std::size_t N>
std::string WordOf(Enum value, const std::string_view (&words)[N]) {
  return std::string(words[static_cast<std::size_t>(value)]);
}

// One unreadable key drops the band, so a price is never applied to hours that were not
// understood.
std::optional<TariffBand> ReadBand(const SettingsStore& store, const settings::BandSetting& keys) {
  const std::optional<int> start = ParseMinute(store.Read(keys.start));
  const std::optional<int> end = ParseMinute(store.Read(keys.end));
  const std::optional<double> in = Number(store, keys.price_in, kMaxPlanRoubles);
  const std::optional<double> out = Number(store, keys.price_out, kMaxPlanRoubles);
  const std::optional<bool> package = Flag(store, keys.uses_package);
  // Equal ends are refused because Holds would take them for a band across midnight and match
  // every second of the day.
  if (!start || !end || *start == *end || !in || !out || !package) return std::nullopt;
  return TariffBand{*start, *end, *in, *out, *package};
}

std::optional<int> BlockCount(const SettingsStore& store) {
  const std::string stored = store.Read(settings::kTariffBlockMax);
  const std::string_view text = TrimBlanks(stored);
  int count = 0;
  // from_chars reports overflow through ec and stops at the first character it can't use, so the
  // end pointer must be checked too: "5x" parses as 5 but is refused.
  const auto result = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
      count < 1 || count > kMaxBlocks) {
    return std::nullopt;
  }
  return count;
}

}  // namespace

// Takes seconds since midnight. The end is excluded, so bands that meet do not overlap: 08:00 to
// 20:00 holds 28800 through 71999. From 23:00 to 07:00, the second 90 passes by the end test and
// 43200 passes neither.
bool TariffBand::Holds(int second_of_day) const {
  const int start = start_minute * kSecondsPerMinute;
  const int end = end_minute * kSecondsPerMinute;
  if (start < end) return start <= second_of_day && second_of_day < end;
  return second_of_day >= start || second_of_day < end;  // across midnight
}

// Settings that merely refine another one don't count by themselves: a rounding scope or first
// unit without a rounding unit leaves the tariff unset.
bool Tariff::IsSet() const {
  for (const auto& band : bands) {
    if (band) return true;
  }
  return rounding.unit_kb > 0.0 || counting != Counting::kTogether || decimal_megabyte ||
         after_package != AfterPackage::kPerMegabyte || fee_rule != FeeRule::kPeriod;
}

Tariff ReadTariff(const SettingsStore& store) {
  Tariff tariff;
  for (int i = 0; i < kMaxTariffBands; ++i) {
    // Each band keeps its number, so an unreadable one leaves a gap and loops over the bands must
    // test every slot.
    tariff.bands[static_cast<std::size_t>(i)] =
        ReadBand(store, settings::kTariffBands[static_cast<std::size_t>(i)]);
  }
  // A unit of 0, or one that cannot be read, is no rounding; a first unit that cannot be
  // read is the unit itself.
  const std::optional<double> unit = Number(store, settings::kTariffRoundKb, kMaxRoundingKb);
  tariff.rounding.unit_kb = unit.value_or(0.0);
  tariff.rounding.scope = Word<RoundingScope>(store, settings::kTariffRoundPer, kScopeWords);
  tariff.rounding.each_direction = Flag(store, settings::kTariffRoundEach).value_or(false);
  tariff.rounding.first_unit_kb =
      Number(store, settings::kTariffFirstRoundKb, kMaxRoundingKb).value_or(0.0);
  tariff.counting = Word<Counting>(store, settings::kTariffCount, kCountingWords);
  // Any other text, blank included, means the binary megabyte. The view is used up within this
  // expression, so the text read needs no variable of its own.
  tariff.decimal_megabyte = TrimBlanks(store.Read(settings::kTariffMegabyte)) == "1000000";
  tariff.after_package = Word<AfterPackage>(store, settings::kTariffAfterPackage, kAfterWords);
  // Under the other rules the block settings are not looked at and the fields keep their defaults.
  if (tariff.after_package == AfterPackage::kBlocks) {
    const std::optional<double> size = Number(store, settings::kTariffBlockMb, kMaxIncludedMb);
    const std::optional<double> price = Number(store, settings::kTariffBlockPrice, kMaxPlanRoubles);
    const std::optional<int> count = BlockCount(store);
    // A price of 0 is accepted but a size of 0 is not: blocks without megabytes would never cover
    // any traffic.
    if (size && *size > 0.0 && price && count) {
      tariff.blocks.megabytes = *size;
      tariff.blocks.price = *price;
      tariff.blocks.max_count = *count;
      tariff.blocks.then_per_megabyte =
          Word<int>(store, settings::kTariffAfterBlocks, kAfterBlocksWords) == 0;
    } else {
      // Without usable blocks the rule itself is given up, falling back to the same default as an
      // unknown word.
      tariff.after_package = AfterPackage::kPerMegabyte;
    }
  }
  tariff.fee_rule = Word<FeeRule>(store, settings::kTariffFeeRule, kFeeWords);
  return tariff;
}

// Writes every key, whether or not the tariff uses it, so that no value of an earlier tariff stays
// behind.
void WriteTariff(SettingsStore& store, const Tariff& tariff) {
  for (int i = 0; i < kMaxTariffBands; ++i) {
    const auto& keys = settings::kTariffBands[static_cast<std::size_t>(i)];
    const auto& band = tariff.bands[static_cast<std::size_t>(i)];
    // An empty band is written empty, so that an earlier band of that number is gone.
    store.Write(keys.start, band ? MinuteText(band->start_minute) : std::string());
    store.Write(keys.end, band ? MinuteText(band->end_minute) : std::string());
    store.Write(keys.price_in, band ? PlanNumberText(band->price_in) : std::string());
    store.Write(keys.price_out, band ? PlanNumberText(band->price_out) : std::string());
    // An empty band gets "1" here, yet it still reads back as no band because its start and end
    // are empty.
    store.Write(keys.uses_package, band && !band->uses_package ? "0" : "1");
  }
  store.Write(settings::kTariffRoundKb, PlanNumberText(tariff.rounding.unit_kb));
  store.Write(settings::kTariffRoundPer, WordOf(tariff.rounding.scope, kScopeWords));
  store.Write(settings::kTariffRoundEach, tariff.rounding.each_direction ? "1" : "0");
  store.Write(settings::kTariffFirstRoundKb, PlanNumberText(tariff.rounding.first_unit_kb));
  store.Write(settings::kTariffCount, WordOf(tariff.counting, kCountingWords));
  store.Write(settings::kTariffMegabyte, tariff.decimal_megabyte ? "1000000" : "1048576");
  store.Write(settings::kTariffAfterPackage, WordOf(tariff.after_package, kAfterWords));
  store.Write(settings::kTariffBlockMb, PlanNumberText(tariff.blocks.megabytes));
  store.Write(settings::kTariffBlockPrice, PlanNumberText(tariff.blocks.price));
  store.Write(settings::kTariffBlockMax, std::to_string(tariff.blocks.max_count));
  store.Write(settings::kTariffAfterBlocks, tariff.blocks.then_per_megabyte ? "permb" : "nothing");
  store.Write(settings::kTariffFeeRule, WordOf(tariff.fee_rule, kFeeWords));
}

// Expects 0 to 1439, the range ParseMinute returns: 65 gives "01:05" and 1439 gives "23:59".
// Larger values are not checked, and enough hours would run past the digits.
std::string MinuteText(int minute_of_day) {
  const int hours = minute_of_day / kMinutesPerHour;
  const int minutes = minute_of_day % kMinutesPerHour;
  std::string text = "00:00";
  text[0] = static_cast<char>('0' + hours / 10);
  text[1] = static_cast<char>('0' + hours % 10);
  text[3] = static_cast<char>('0' + minutes / 10);
  text[4] = static_cast<char>('0' + minutes % 10);
  return text;
}

// Takes exactly two digits on each side of the colon, so "07:30" gives 450 while "7:30" is
// refused. "24:00" is refused as well; a band that lasts until midnight ends at "00:00", which
// Holds treats as crossing it.
std::optional<int> ParseMinute(std::string_view text) {
  text = TrimBlanks(text);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text.size() != 5 || !digit(text[0]) || !digit(text[1]) || text[2] != ':' || !digit(text[3]) ||
      !digit(text[4])) {
    return std::nullopt;
  }
  const int hours = (text[0] - '0') * 10 + (text[1] - '0');
  const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
  if (hours > 23 || minutes > 59) return std::nullopt;
  return hours * kMinutesPerHour + minutes;
}

}  // namespace ombrisk
