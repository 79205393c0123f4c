/*
 * Reads a plan from the settings store, writes it back, and works out the periods a start day
 * divides the calendar into. Reading forgives bad settings: a field that does not parse or is out
 * of range falls back to its own default, and the others still count. These limits are applied on
 * reading, not on writing. The period functions all rest on PeriodStartIn, which fits the start
 * day to the length of each month.
 */
#include "ledger/plan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "ledger/ledger.h"
#include "persist/settings.h"
#include "text/blanks.h"
#include "text/escapes.h"
#include "text/number_format.h"

namespace ombrisk {
namespace {

constexpr int kMaxStartDay = 31;

// The whole trimmed text must be one number: "15" gives 15, while "15th", "0", "32", an empty text
// or an overflowing number gives 1.
int ParseStartDay(std::string_view text) {
  text = TrimBlanks(text);
  int day = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), day);
  const bool whole = result.ec == std::errc() && result.ptr == text.data() + text.size();
  return whole && day >= 1 && day <= kMaxStartDay ? day : 1;
}

// An amount above the limit counts as 0, as an unreadable one does; it is not cut down to the
// limit.
double Amount(const SettingsStore& store, const settings::Setting& setting, double limit) {
  const double amount = ParsePlanNumber(store.Read(setting)).value_or(0.0);
  return amount <= limit ? amount : 0.0;
}

// The networks' ids as the setting keeps them: each %XX-encoded, split by "|". An id that cannot
// be read, an empty one and one read before are dropped.
constexpr std::string_view kNetworkSeparator = "|";

std::vector<std::string> ReadNetworks(std::string_view text) {
  std::vector<std::string> networks;
  while (!text.empty()) {
    // With no separator left, find returns npos and the minimum makes the rest of the text the
    // last id.
    const std::size_t end = std::min(text.find(kNetworkSeparator), text.size());
    std::optional<std::string> id = PercentDecoded(TrimBlanks(text.substr(0, end)));
    if (id && !id->empty() && std::find(networks.begin(), networks.end(), *id) == networks.end()) {
      networks.push_back(std::move(*id));
    }
    // Steps over the separator too. After the last id there is none, and remove_prefix must not be
    // given more than the text holds.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return networks;
}

std::string NetworksText(const std::vector<std::string>& networks) {
  std::string text;
  for (const std::string& id : networks) {
    if (!text.empty()) text += kNetworkSeparator;
    // The encoder is given the separator because a bare one inside an id would split it in two on
    // reading.
    text += PercentEncoded(id, kNetworkSeparator);
  }
  return text;
}

std::pair<int, int> NextMonth(int year, int month) {
  return month == 12 ? std::pair{year + 1, 1} : std::pair{year, month + 1};
}

std::pair<int, int> PreviousMonth(int year, int month) {
  return month == 1 ? std::pair{year - 1, 12} : std::pair{year, month - 1};
}

}  // namespace

double Plan::IncludedOctets() const { return included_mb * tariff.OctetsPerMegabyte(); }

Plan ReadPlan(const SettingsStore& store) {
  Plan plan;
  plan.start_day = ParseStartDay(store.Read(settings::kPlanStartDay));
  plan.fee = Amount(store, settings::kPlanFee, kMaxPlanRoubles);
  plan.included_mb = Amount(store, settings::kPlanIncludedMb, kMaxIncludedMb);
  plan.budget = Amount(store, settings::kPlanBudget, kMaxPlanRoubles);
  plan.tariff = ReadTariff(store);
  plan.networks = ReadNetworks(store.Read(settings::kPlanNetworks));
  return plan;
}

void WritePlan(SettingsStore& store, const Plan& plan) {
  store.Write(settings::kPlanStartDay, std::to_string(plan.start_day));
  store.Write(settings::kPlanFee, PlanNumberText(plan.fee));
  store.Write(settings::kPlanIncludedMb, PlanNumberText(plan.included_mb));
  store.Write(settings::kPlanBudget, PlanNumberText(plan.budget));
  // A plan without a tariff leaves the store as it always did; one set before is cleared.
  if (plan.tariff.IsSet() || ReadTariff(store).IsSet()) WriteTariff(store, plan.tariff);
  // Likewise the networks: a plan that names none writes nothing where nothing was.
  const std::string networks = NetworksText(plan.networks);
  if (!networks.empty() || !store.Read(settings::kPlanNetworks).empty()) {
    store.Write(settings::kPlanNetworks, networks);
  }
}

std::string PlanNumberText(double value) { return ShortestFixedText(value); }

std::string LocalPlanNumberText(double value, const Locale& locale) {
  std::string text = PlanNumberText(value);
  const std::size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, locale.decimal_separator);
  return text;
}

// Takes a comma or a point as the decimal separator, so "1,5" is 1.5, but no digit grouping:
// "1,234.5" becomes "1.234.5", where parsing stops at the second point and the text is refused.
// from_chars also reads "inf" and "nan", hence the finiteness test.
std::optional<double> ParsePlanNumber(std::string_view text) {
  std::string number(TrimBlanks(text));
  std::replace(number.begin(), number.end(), ',', '.');
  double value = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                      std::chars_format::general);
  if (number.empty() || result.ec != std::errc() || result.ptr != number.data() + number.size() ||
      !std::isfinite(value) || value < 0.0) {
    return std::nullopt;
  }
  return value;
}

// A start day past the month's end moves to its last day: 31 gives 28 in February 2026. The month
// must be 1..12.
LocalDate PeriodStartIn(int year, int month, int start_day) {
  return {year, month, std::min(std::clamp(start_day, 1, kMaxStartDay), DaysInMonth(year, month))};
}

// The next start is worked out from start_day, not from first.day, so a short month does not shift
// later periods. With start day 31, 2026-03-15 lies before March 31, so its period runs from
// 2026-02-28 to 2026-03-30.
Period PeriodContaining(const LocalDate& day, int start_day) {
  LocalDate first = PeriodStartIn(day.year, day.month, start_day);
  if (day < first) {
    const auto [year, month] = PreviousMonth(day.year, day.month);
    first = PeriodStartIn(year, month, start_day);
  }
  const auto [next_year, next_month] = NextMonth(first.year, first.month);
  return {first, AddDays(PeriodStartIn(next_year, next_month, start_day), -1)};
}

// The day before a period's first belongs to the period before. Pass the start day the period was
// made with, or the two may not adjoin.
Period PreviousPeriod(const Period& period, int start_day) {
  return PeriodContaining(AddDays(period.first, -1), start_day);
}

}  // namespace ombrisk
