/*
 * Works out the texts the plan's dialog shows and reads the user's typing back into a plan or a
 * correction. MakePlanDialogView goes one way: it turns the plan into fields, replaces their
 * networks with the offered list, then has the period's figures worked out and fills the tables
 * and the chart from them. ParsePlanFields and ParseCorrection go the other way and assign their
 * result only once the input has passed, so a false return leaves the caller's plan or correction
 * as it was. No state is kept between calls.
 */
#include "window/plan_dialog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ledger/plan_figures.h"
#include "ledger/tariff_rules.h"
#include "text/amount_text.h"
#include "text/blanks.h"
#include "text/conversions.h"
#include "text/grouped_number.h"

namespace ombrisk {
namespace {

// A share as "103,2 %": one decimal, the user's separator.
std::string PercentText(double share, const Locale& locale) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.1f", share * 100.0);
  std::string text = digits;
  // The separator is put in after formatting: a share of 1.032 is printed as "103.2" and becomes
  // "103,2 %" under a comma.
  const std::size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, locale.decimal_separator);
  text += " %";
  return text;
}

// "+109" or "-12,80" of a number the way `number` writes its size; empty for none.
template <typename Number>
std::string SignedText(double value, const Locale& locale, Number number) {
  // Zero gives no text, so a correction that left the megabytes or the roubles alone shows an
  // empty cell there.
  if (value == 0.0) return {};
  // Built by appending: g++ 12 takes "literal" + std::string&& for an overlapping copy.
  std::string text = value < 0.0 ? "-" : "+";
  text += number(std::fabs(value), locale);
  return text;
}

// What the operator says, with the corrections: their megabytes where one moved the octets,
// their roubles where one moved the money, and ours beside them as a share.
std::string OperatorText(const PeriodFigures& shown, const Plan& plan, const Locale& locale) {
  bool octets = false;
  bool roubles = false;
  for (const CorrectionCharge& correction : shown.corrections) {
    // Each correction is tested, not their sum: +10 and -10 cancel out, yet the megabytes still
    // count as given.
    octets = octets || correction.octets != 0;
    roubles = roubles || correction.roubles != 0.0;
  }
  const double megabyte = plan.tariff.OctetsPerMegabyte();
  // Corrections downwards may outweigh the billed octets, so the sum is held at zero.
  const double theirs_octets = std::max(0.0, shown.billed_octets + shown.corrected_octets);
  std::string text;
  if (octets) text = SizeText(theirs_octets / megabyte, locale);
  if (roubles) {
    if (!text.empty()) text += ", ";
    text += MoneyText(shown.cost, locale);
  }
  std::optional<double> share;
  // The share goes by megabytes first: 1000 billed and 32 added give 1032 / 1000, "103,2 %".
  // Roubles are compared only when no correction moved the octets. A divisor that is not above
  // zero leaves the share out.
  if (octets && shown.billed_octets > 0.0) {
    share = theirs_octets / shown.billed_octets;
  } else if (roubles && !octets && shown.uncorrected_cost > 0.0) {
    share = shown.cost / shown.uncorrected_cost;
  }
  if (share) {
    text += " (";
    text += PercentText(*share, locale);
    text += " нашего)";
  }
  return text;
}

// What the traffic beyond the package brought: the blocks bought and their sum, or the speed
// cut; empty when neither.
std::string BeyondText(const PeriodFigures& shown, const Locale& locale) {
  // The speed cut comes first: when it is set, blocks are not mentioned.
  if (shown.speed_cut) return std::string(SpeedCutText());
  if (shown.blocks.empty()) return {};
  double megabytes = 0.0;
  for (const BlockBought& block : shown.blocks) megabytes += block.megabytes;
  std::string text = "блоков: ";
  text += std::to_string(shown.blocks.size());
  text += " (";
  text += SizeText(megabytes, locale);
  text += "), ";
  text += MoneyText(shown.blocks_sum, locale);
  return text;
}

// An unknown network gives empty text, which leaves its cell in the table blank.
std::string_view MeteredText(Metered metered) {
  switch (metered) {
    case Metered::kYes:
      return plan_dialog::kMeteredWord;
    case Metered::kNo:
      return plan_dialog::kUnmeteredWord;
    case Metered::kUnknown:
      break;
  }
  return {};
}

// The networks seen, then those the plan names that were not, with a tick each.
void ShowNetworks(const std::vector<SeenNetwork>& seen, const Plan& plan, const Locale& locale,
                  PlanDialogView& view) {
  view.networks.headers = {"Сеть", "Тип", "Последний день"};
  // FieldsOf has already put the plan's networks here. The list is rebuilt in the table's order,
  // otherwise they would stand in it twice and its entries would not match the rows.
  view.fields.networks.clear();
  const auto named = [&](const std::string& id) {
    return std::find(plan.networks.begin(), plan.networks.end(), id) != plan.networks.end();
  };
  for (const SeenNetwork& network : seen) {
    view.networks.rows.push_back({network.name.empty() ? network.id : network.name,
                                  std::string(MeteredText(network.metered)),
                                  ShortDateText(network.last_seen, locale)});
    // A row and its tick are added together, so the same index means the same network in both
    // lists; keep the two pushes paired.
    view.fields.networks.push_back({network.id, named(network.id)});
  }
  for (const std::string& id : plan.networks) {
    const bool listed = std::any_of(seen.begin(), seen.end(),
                                    [&](const SeenNetwork& network) { return network.id == id; });
    // With A and B seen and B and C in the plan, the result is A unticked, B ticked, C ticked.
    // Without C's entry, reading the fields back would lose it from the plan.
    if (listed) continue;
    view.networks.rows.push_back({id, "", ""});
    view.fields.networks.push_back({id, true});
  }
}

std::string PeriodText(const Period& period, const Locale& locale) {
  std::string text = ShortDateText(period.first, locale);
  text += " - ";
  text += ShortDateText(period.last, locale);
  return text;
}

}  // namespace

// The texts are placed by position and the first four are all strings, so reordering the members
// of PlanFields would swap them without a compile error.
PlanFields FieldsOf(const Plan& plan, const Locale& locale) {
  PlanFields fields{std::to_string(plan.start_day), LocalPlanNumberText(plan.fee, locale),
                    LocalPlanNumberText(plan.included_mb, locale),
                    LocalPlanNumberText(plan.budget, locale), FieldsOf(plan.tariff, locale)};
  for (const std::string& id : plan.networks) fields.networks.push_back({id, true});
  return fields;
}

bool ParsePlanFields(const PlanFields& fields, const Locale& locale, Plan& plan,
                     std::string& error) {
  int start_day = 0;
  const std::string& day = fields.start_day;
  const std::size_t first = day.find_first_not_of(' ');
  const std::size_t last = day.find_last_not_of(' ');
  // A field of spaces alone gives an empty range, which from_chars reports as an error. Only the
  // space character is trimmed.
  const char* begin = first == std::string::npos ? day.data() : day.data() + first;
  const char* end = first == std::string::npos ? day.data() : day.data() + last + 1;
  const auto parsed = std::from_chars(begin, end, start_day);
  // from_chars stops at the first character it cannot use and still succeeds, so "5x" is caught by
  // the end pointer. "-3" parses and fails the range; too many digits set the error code.
  if (parsed.ec != std::errc() || parsed.ptr != end || start_day < 1 || start_day > 31) {
    error = plan_dialog::kBadStartDay;
    return false;
  }
  struct Amount {
    const std::string& text;
    double limit;
    std::string_view too_large;
    double value = 0.0;
  };
  // The order counts twice: the plan below takes these values by index, and the first bad one
  // decides the message.
  Amount amounts[] = {{fields.fee, kMaxPlanRoubles, plan_dialog::kFeeTooLarge},
                      {fields.included_mb, kMaxIncludedMb, plan_dialog::kIncludedTooLarge},
                      {fields.budget, kMaxPlanRoubles, plan_dialog::kBudgetTooLarge}};
  for (Amount& amount : amounts) {
    const std::optional<double> value = ReadNumber(amount.text, locale);
    if (!value) {
      error = plan_dialog::kBadAmount;
      return false;
    }
    if (*value > amount.limit) {
      error = amount.too_large;
      return false;
    }
    amount.value = *value;
  }
  Tariff tariff;
  if (!ParseTariffFields(fields.tariff, locale, tariff, error)) return false;
  std::vector<std::string> networks;
  for (const NetworkTick& network : fields.networks) {
    const bool named = std::find(networks.begin(), networks.end(), network.id) != networks.end();
    // An id ticked twice is taken once, at its first ticked place.
    if (network.ticked && !network.id.empty() && !named) networks.push_back(network.id);
  }
  plan = Plan{start_day, amounts[0].value, amounts[1].value, amounts[2].value, tariff, networks};
  return true;
}

void NameFirstPlanNetwork(const Plan& stored, Plan& plan, const std::string& current) {
  // A plan that was already set keeps its empty list, since having no ticks is a choice of its
  // own: the interface chosen in the window is counted.
  if (stored.IsSet() || !plan.IsSet() || !plan.networks.empty() || current.empty()) return;
  plan.networks.push_back(current);
}

bool ParseCorrection(const CorrectionFields& fields, const PeriodFigures& figures, const Plan& plan,
                     const LocalDate& today, const Locale& locale, Correction& correction,
                     std::string& error) {
  // Blank and zero differ: a typed "0" is a figure and takes ours down to nothing, while a blank
  // box moves nothing.
  const bool octets = !TrimBlanks(fields.megabytes).empty();
  const bool roubles = !TrimBlanks(fields.roubles).empty();
  if (!octets && !roubles) {
    error = plan_dialog::kNoOperatorFigure;
    return false;
  }
  Correction made{today, 0, 0.0};
  if (octets) {
    const std::optional<double> megabytes = ReadNumber(fields.megabytes, locale);
    // The limit is checked before the multiplication below, which keeps the value given to llround
    // bounded.
    if (!megabytes || *megabytes > kMaxIncludedMb) {
      error = plan_dialog::kBadOperatorMb;
      return false;
    }
    // Ours with the corrections so far: the new one makes it the operator's.
    const double ours = figures.billed_octets + figures.corrected_octets;
    const auto theirs =
        static_cast<std::int64_t>(std::llround(*megabytes * plan.tariff.OctetsPerMegabyte()));
    // With 1000 billed, 50 already corrected and 1100 typed, the new correction is +50, not +100.
    // Both sides are rounded first, so the difference is in whole octets.
    made.octets = theirs - static_cast<std::int64_t>(std::llround(ours));
  }
  if (roubles) {
    const std::optional<double> spent = ReadNumber(fields.roubles, locale);
    if (!spent || *spent > kMaxPlanRoubles) {
      error = plan_dialog::kBadOperatorRoubles;
      return false;
    }
    // The cost already holds the earlier corrections: 400 against a typed 412.50 gives +12.50, and
    // a smaller typed sum gives a negative one.
    made.roubles = *spent - figures.cost;
  }
  correction = made;
  return true;
}

PlanDialogView MakePlanDialogView(const LedgerContent& ledger, const std::string& interface_name,
                                  const Plan& plan, const LocalDate& today, double price_in,
                                  double price_out, const Locale& locale,
                                  const std::vector<SeenNetwork>& seen) {
  PlanDialogView view;
  view.fields = FieldsOf(plan, locale);
  ShowNetworks(seen, plan, locale, view);
  const PeriodFigures figures =
      CurrentPeriodFigures(ledger, interface_name, plan, today, price_in, price_out);
  view.period = "Период: ";
  view.period += PeriodText(figures.period, locale);

  // The figures and the days in kopecks, as the report shows them: the days add up to the cost.
  // Figured by the interface's name, shown by the name people know it by.
  const PeriodFigures shown = ShownFigures(figures, plan);
  view.figures = PeriodFigureRows(shown, ShownName(ledger, interface_name), locale);
  if (!shown.corrections.empty()) {
    // The operator's text is made from the figures before ShownFigures, so its share is not taken
    // from amounts adjusted for display.
    view.figures.emplace_back(plan_dialog::kOperatorRow, OperatorText(figures, plan, locale));
  }
  if (std::string beyond = BeyondText(shown, locale); !beyond.empty()) {
    view.figures.emplace_back(plan_dialog::kBeyondRow, std::move(beyond));
  }
  view.corrections.headers = {"Дата", "Мб", "Руб."};
  const double megabyte = plan.tariff.OctetsPerMegabyte();
  for (const CorrectionCharge& correction : shown.corrections) {
    view.corrections.rows.push_back(
        {ShortDateText(correction.date, locale),
         SignedText(static_cast<double>(correction.octets) / megabyte, locale, MegabytesNumber),
         SignedText(correction.roubles, locale, MoneyNumber)});
    // Added once for each row, so a selected row's number looks up here the index that
    // TakeBackCorrection needs; the row number itself need not be that index.
    view.correction_indexes.push_back(correction.index);
  }
  // The chart takes the same shown figures as the rows and the day table, so they agree with each
  // other.
  view.chart = MakePeriodChart(shown, plan, locale);
  view.days.headers.assign(std::begin(kDayHeaders), std::end(kDayHeaders));
  for (const DayCharge& day : shown.day_rows) view.days.rows.push_back(DayRowTexts(day, locale));
  view.periods.headers = {"Период", "Принято", "Отправлено", "Стоимость"};
  for (const PeriodTotals& period : RecentPeriods(ledger, interface_name, plan, today)) {
    view.periods.rows.push_back({PeriodText(period.period, locale),
                                 TrafficText(period.received, locale),
                                 TrafficText(period.sent, locale), MoneyText(period.cost, locale)});
  }
  return view;
}

}  // namespace ombrisk
