#include "window/plan_dialog.h"

#include <charconv>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/plan_figures.h"
#include "text/amount_text.h"
#include "text/conversions.h"

namespace ombrisk {
namespace {

// The plan's number with the user's separator in place of the point.
std::string LocalNumber(double value, const Locale& locale) {
  std::string text = PlanNumberText(value);
  const std::size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, locale.decimal_separator);
  return text;
}

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
constexpr std::string_view kNarrowNoBreakSpace = "\xE2\x80\xAF";
constexpr std::size_t kGroupDigits = 3;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The separators a typed number may hold, as the user's settings give them.
struct NumberSeparators {
  std::string_view decimal;  // the user's; the point is one too
  std::vector<std::string_view> grouping;

  explicit NumberSeparators(const Locale& locale) : decimal(locale.decimal_separator) {
    const std::string_view group = locale.group_separator;
    if (group.empty() || group == "." || group == decimal) return;
    grouping.push_back(group);
    // Settings that group with a space of one kind are typed with a plain one as well.
    if (group == kNoBreakSpace || group == kNarrowNoBreakSpace || group == " ") {
      for (const std::string_view space : {std::string_view(" "), kNoBreakSpace}) {
        if (space != group) grouping.push_back(space);
      }
    }
  }

  // The length of the separator of `kinds` that `text` begins with, or 0.
  static std::size_t Starts(std::string_view text, const std::vector<std::string_view>& kinds) {
    for (const std::string_view kind : kinds) {
      if (!kind.empty() && text.starts_with(kind)) return kind.size();
    }
    return 0;
  }
  std::size_t StartsDecimal(std::string_view text) const {
    return Starts(text, {std::string_view("."), decimal});
  }
  std::size_t StartsGroup(std::string_view text) const { return Starts(text, grouping); }
};

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A number as the user types it into a field of the plan, or nullopt.
std::optional<double> ReadNumber(std::string_view text, const Locale& locale) {
  const NumberSeparators separators(locale);
  text = Trimmed(text);
  std::string plain;  // the digits, and the point where the fraction begins
  // The whole part: digit groups; with grouping, the first of one to three digits and each
  // after a separator of exactly three.
  std::size_t group = 0;
  bool grouped = false;
  while (!text.empty()) {
    if (IsDigit(text.front())) {
      plain += text.front();
      ++group;
      text.remove_prefix(1);
    } else if (const std::size_t length = separators.StartsGroup(text); length != 0) {
      if (group == 0 || group > kGroupDigits || (grouped && group != kGroupDigits)) {
        return std::nullopt;
      }
      grouped = true;
      group = 0;
      text.remove_prefix(length);
    } else {
      break;
    }
  }
  if (grouped && group != kGroupDigits) return std::nullopt;
  if (const std::size_t length = separators.StartsDecimal(text); length != 0) {
    text.remove_prefix(length);
    plain += '.';
    while (!text.empty() && IsDigit(text.front())) {
      plain += text.front();
      text.remove_prefix(1);
    }
  }
  if (!text.empty() || plain.find_first_of("0123456789") == std::string::npos) return std::nullopt;
  // "5," and ",5" as 5 and 0.5: a whole number shows with the bare separator in the window.
  if (plain.back() == '.') plain.pop_back();
  if (plain.front() == '.') plain.insert(plain.begin(), '0');
  double value = 0.0;
  const auto result =
      std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::fixed);
  if (result.ptr != plain.data() + plain.size()) return std::nullopt;
  // Digits beyond the double's range: a number still, beyond every field's limit.
  if (result.ec == std::errc::result_out_of_range) return std::numeric_limits<double>::infinity();
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

std::string Date(const LocalDate& date, const Locale& locale) {
  return DateToShortText(OleFromDate(date), locale);
}

std::string PeriodText(const Period& period, const Locale& locale) {
  std::string text = Date(period.first, locale);
  text += " - ";
  text += Date(period.last, locale);
  return text;
}

}  // namespace

PlanFields FieldsOf(const Plan& plan, const Locale& locale) {
  return {std::to_string(plan.start_day), LocalNumber(plan.fee, locale),
          LocalNumber(plan.included_mb, locale), LocalNumber(plan.budget, locale)};
}

bool ParsePlanFields(const PlanFields& fields, const Locale& locale, Plan& plan,
                     std::string& error) {
  int start_day = 0;
  const std::string& day = fields.start_day;
  const std::size_t first = day.find_first_not_of(' ');
  const std::size_t last = day.find_last_not_of(' ');
  const char* begin = first == std::string::npos ? day.data() : day.data() + first;
  const char* end = first == std::string::npos ? day.data() : day.data() + last + 1;
  const auto parsed = std::from_chars(begin, end, start_day);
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
  plan = Plan{start_day, amounts[0].value, amounts[1].value, amounts[2].value};
  return true;
}

std::vector<std::pair<std::string, std::string>> PeriodFigureRows(const PeriodFigures& figures,
                                                                  const std::string& interface_text,
                                                                  const Locale& locale) {
  std::vector<std::pair<std::string, std::string>> rows;
  rows.emplace_back("Интерфейс:", interface_text);
  rows.emplace_back("Принято:", TrafficText(figures.received, locale));
  rows.emplace_back("Отправлено:", TrafficText(figures.sent, locale));
  rows.emplace_back("Стоимость за период:", MoneyText(figures.cost, locale));
  if (figures.projection) {
    rows.emplace_back("Прогноз до конца периода:", MoneyText(figures.projection->cost, locale));
  }
  if (figures.included_left_mb) {
    rows.emplace_back("Осталось включённого трафика:",
                      MegabytesText(*figures.included_left_mb, locale));
  }
  if (figures.budget_left) {
    rows.emplace_back("Осталось бюджета:", MoneyText(*figures.budget_left, locale));
  }
  return rows;
}

std::vector<std::string> DayRowTexts(const DayCharge& day, const Locale& locale) {
  return {Date(day.date, locale), TrafficText(day.received, locale),
          TrafficText(day.sent, locale), MoneyText(day.charged, locale)};
}

std::string ShortDateText(const LocalDate& date, const Locale& locale) {
  return Date(date, locale);
}

PlanDialogView MakePlanDialogView(const LedgerContent& ledger, const std::string& interface_name,
                                  const Plan& plan, const LocalDate& today, double price_in,
                                  double price_out, const Locale& locale) {
  PlanDialogView view;
  view.fields = FieldsOf(plan, locale);
  const PeriodFigures figures =
      CurrentPeriodFigures(ledger, interface_name, plan, today, price_in, price_out);
  view.period = "Период: ";
  view.period += PeriodText(figures.period, locale);

  // Figured by its name, shown by the name people know it by.
  view.figures = PeriodFigureRows(figures, ShownName(ledger, interface_name), locale);
  view.chart = MakePeriodChart(figures, plan, locale);
  view.days.headers.assign(std::begin(kDayHeaders), std::end(kDayHeaders));
  for (const DayCharge& day : figures.day_rows) view.days.rows.push_back(DayRowTexts(day, locale));
  view.periods.headers = {"Период", "Принято", "Отправлено", "Стоимость"};
  for (const PeriodTotals& period : RecentPeriods(ledger, interface_name, plan, today)) {
    view.periods.rows.push_back({PeriodText(period.period, locale),
                                 TrafficText(period.received, locale),
                                 TrafficText(period.sent, locale), MoneyText(period.cost, locale)});
  }
  return view;
}

}  // namespace ombrisk
