/*
 * Converts between a tariff and the texts and list positions a dialog shows. FieldsOf fills the
 * fields from a tariff and has no way to fail. ParseTariffFields goes back: it skips rows that
 * Blank finds unused, reads numbers through Amount and WholeCount and list positions through
 * Choose, and stops at the first bad field with its message in `error`. The two must agree on what
 * each position and each empty box means, or a tariff changes when it is shown and read back.
 */
#include "window/tariff_fields.h"

#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "ledger/plan.h"
#include "text/blanks.h"
#include "text/grouped_number.h"

namespace ombrisk {
namespace {

// A number from 0 to `limit`; an empty box is 0 where `empty_is_zero`.
std::optional<double> Amount(const std::string& text, const Locale& locale, double limit,
                             bool empty_is_zero) {
  // Trimming first makes a box holding only blanks count as empty too.
  if (empty_is_zero && TrimBlanks(text).empty()) return 0.0;
  const std::optional<double> value = ReadNumber(text, locale);
  if (!value || *value > limit) return std::nullopt;
  return value;
}

// from_chars skips no leading blanks, so the text is trimmed first. It also stops quietly at the
// first character that is no digit: "12a" gives 12 with `ptr` at the "a", which the test against
// `end` refuses. A number too big for int is refused through `ec`.
std::optional<int> WholeCount(const std::string& text, int low, int high) {
  const std::string_view digits = TrimBlanks(text);
  int count = 0;
  const char* end = digits.data() + digits.size();
  const auto parsed = std::from_chars(digits.data(), end, count);
  if (digits.empty() || parsed.ec != std::errc() || parsed.ptr != end || count < low ||
      count > high) {
    return std::nullopt;
  }
  return count;
}

// The choice's position as its enumeration, when it names one of the list's items.
template <typename Enum, std::size_t N>
bool Choose(int position, const std::string_view (&/*items*/)[N], std::string_view label,
            Enum& chosen, std::string& error) {
  // The sign is tested before the cast, since -1 as a size_t would be a huge position. N comes
  // from the list itself, so a longer list widens the range.
  if (position < 0 || static_cast<std::size_t>(position) >= N) {
    // The label without its colon, then the message.
    error = std::string(label.substr(0, label.size() - 1));
    error += tariff_dialog::kBadChoice;
    return false;
  }
  // The cast is right only while the list's items stand in the order of the enumerators' values.
  chosen = static_cast<Enum>(position);
  return true;
}

// The package mark is left out: a row where only that was changed is still no band.
bool Blank(const BandFields& band) {
  return TrimBlanks(band.start).empty() && TrimBlanks(band.end).empty() &&
         TrimBlanks(band.price_in).empty() && TrimBlanks(band.price_out).empty();
}

// `band` counts from 0, so 1 gives "Часы 2" followed by `what`.
std::string BandMessage(std::size_t band, std::string_view what) {
  const std::string_view label = tariff_dialog::kBandLabels[band];
  std::string text(label.substr(0, label.size() - 1));
  text += what;
  return text;
}

}  // namespace

TariffFields FieldsOf(const Tariff& tariff, const Locale& locale) {
  TariffFields fields;
  for (std::size_t i = 0; i < tariff.bands.size(); ++i) {
    const std::optional<TariffBand>& band = tariff.bands[i];
    // The row keeps its defaults, and later bands keep their own rows rather than moving up.
    if (!band) continue;
    fields.bands[i] = {MinuteText(band->start_minute), MinuteText(band->end_minute),
                       LocalPlanNumberText(band->price_in, locale),
                       LocalPlanNumberText(band->price_out, locale), band->uses_package};
  }
  const Rounding& rounding = tariff.rounding;
  if (rounding.unit_kb > 0.0) fields.rounding_kb = LocalPlanNumberText(rounding.unit_kb, locale);
  if (rounding.first_unit_kb > 0.0)
    fields.first_unit_kb = LocalPlanNumberText(rounding.first_unit_kb, locale);
  fields.rounding_scope = static_cast<int>(rounding.scope);
  fields.directions = rounding.each_direction ? 1 : 0;
  fields.counting = static_cast<int>(tariff.counting);
  fields.megabyte = tariff.decimal_megabyte ? 1 : 0;
  fields.after_package = static_cast<int>(tariff.after_package);
  // Block figures are shown only under this rule, matching ParseTariffFields, which stores them
  // only then.
  if (tariff.after_package == AfterPackage::kBlocks) {
    fields.block_mb = LocalPlanNumberText(tariff.blocks.megabytes, locale);
    fields.block_price = LocalPlanNumberText(tariff.blocks.price, locale);
    fields.block_count = std::to_string(tariff.blocks.max_count);
  }
  // Here true is position 0, the reverse of the other two-way choices.
  fields.after_blocks = tariff.blocks.then_per_megabyte ? 0 : 1;
  fields.fee_rule = static_cast<int>(tariff.fee_rule);
  return fields;
}

bool ParseTariffFields(const TariffFields& fields, const Locale& locale, Tariff& tariff,
                       std::string& error) {
  namespace text = tariff_dialog;
  Tariff read;
  for (std::size_t i = 0; i < fields.bands.size(); ++i) {
    const BandFields& band = fields.bands[i];
    if (Blank(band)) continue;
    const std::optional<int> start = ParseMinute(band.start);
    const std::optional<int> end = ParseMinute(band.end);
    // Only equal times are refused, so a band from 23:00 to 07:00 passes with its start after its
    // end.
    if (!start || !end || *start == *end) {
      error = BandMessage(i, text::kBadBandTime);
      return false;
    }
    const std::optional<double> in = Amount(band.price_in, locale, kMaxPlanRoubles, false);
    const std::optional<double> out = Amount(band.price_out, locale, kMaxPlanRoubles, false);
    if (!in || !out) {
      error = BandMessage(i, text::kBadBandPrice);
      return false;
    }
    read.bands[i] = TariffBand{*start, *end, *in, *out, band.uses_package};
  }

  const std::optional<double> unit = Amount(fields.rounding_kb, locale, kMaxRoundingKb, true);
  if (!unit) {
    error = text::kBadRounding;
    return false;
  }
  const std::optional<double> first = Amount(fields.first_unit_kb, locale, kMaxRoundingKb, true);
  if (!first) {
    error = text::kBadFirstUnit;
    return false;
  }
  // Empty boxes were read as 0 above, so a unit of 10 with no first unit passes, while a first
  // unit of 100 with no unit does not.
  if (*first > 0.0 && *unit == 0.0) {
    error = text::kFirstUnitAlone;
    return false;
  }
  read.rounding.unit_kb = *unit;
  read.rounding.first_unit_kb = *first;
  // The tariff keeps two-way choices as flags, so their positions are read into an int first.
  int directions = 0;
  // The chain stops at the first refusal, so `error` names the earliest bad choice.
  if (!Choose(fields.rounding_scope, text::kScopeChoices, text::kRoundingLabel, read.rounding.scope,
              error) ||
      !Choose(fields.directions, text::kDirectionChoices, text::kDirectionsLabel, directions,
              error) ||
      !Choose(fields.counting, text::kCountingChoices, text::kCountingLabel, read.counting,
              error)) {
    return false;
  }
  read.rounding.each_direction = directions == 1;
  int megabyte = 0;
  int after_blocks = 0;
  if (!Choose(fields.megabyte, text::kMegabyteChoices, text::kMegabyteLabel, megabyte, error) ||
      !Choose(fields.after_package, text::kAfterPackageChoices, text::kAfterPackageLabel,
              read.after_package, error) ||
      !Choose(fields.after_blocks, text::kAfterBlocksChoices, text::kAfterBlocksLabel, after_blocks,
              error) ||
      !Choose(fields.fee_rule, text::kFeeRuleChoices, text::kFeeRuleLabel, read.fee_rule, error)) {
    return false;
  }
  read.decimal_megabyte = megabyte == 1;

  // The blocks' boxes are checked when they are needed or hold anything.
  const bool blocks = read.after_package == AfterPackage::kBlocks;
  const auto needed = [&](const std::string& box) { return blocks || !TrimBlanks(box).empty(); };
  // Starting from 0 rather than no value lets a box that is not needed pass the check below.
  std::optional<double> block_mb = 0.0;
  if (needed(fields.block_mb)) block_mb = Amount(fields.block_mb, locale, kMaxIncludedMb, false);
  // Amount accepts 0, so a block of "0" is refused here. The test asks `needed` again because the
  // starting 0 of an unused box must pass.
  if (!block_mb || (needed(fields.block_mb) && *block_mb <= 0.0)) {
    error = text::kBadBlockMb;
    return false;
  }
  std::optional<double> block_price = 0.0;
  if (needed(fields.block_price)) {
    block_price = Amount(fields.block_price, locale, kMaxPlanRoubles, false);
  }
  if (!block_price) {
    error = text::kBadBlockPrice;
    return false;
  }
  std::optional<int> block_count = 0;
  if (needed(fields.block_count)) block_count = WholeCount(fields.block_count, 1, kMaxBlocks);
  if (!block_count) {
    error = text::kBadBlockCount;
    return false;
  }
  // Under another rule the boxes' contents and the choice after blocks are checked, then dropped.
  if (blocks) read.blocks = Blocks{*block_mb, *block_price, *block_count, after_blocks == 0};

  // The one write to the caller's tariff; every refusal above returns before it.
  tariff = read;
  return true;
}

}  // namespace ombrisk
