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
#include "text/grouped_number.h"

namespace ombrisk {
namespace {

// The plan's number with the user's separator in place of the point.
std::string LocalNumber(double value, const Locale& locale) {
  std::string text = PlanNumberText(value);
  const std::size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, locale.decimal_separator);
  return text;
}

std::string PeriodText(const Period& period, const Locale& locale) {
  std::string text = ShortDateText(period.first, locale);
  text += " - ";
  text += ShortDateText(period.last, locale);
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

PlanDialogView MakePlanDialogView(const LedgerContent& ledger, const std::string& interface_name,
                                  const Plan& plan, const LocalDate& today, double price_in,
                                  double price_out, const Locale& locale) {
  PlanDialogView view;
  view.fields = FieldsOf(plan, locale);
  const PeriodFigures figures =
      CurrentPeriodFigures(ledger, interface_name, plan, today, price_in, price_out);
  view.period = "Период: ";
  view.period += PeriodText(figures.period, locale);

  // The figures and the days in kopecks, as the report shows them: the days add up to the cost.
  // Figured by the interface's name, shown by the name people know it by.
  const PeriodFigures shown = ShownFigures(figures, plan);
  view.figures = PeriodFigureRows(shown, ShownName(ledger, interface_name), locale);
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
