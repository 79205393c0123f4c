#include "window/plan_dialog.h"

#include <charconv>
#include <optional>

#include "ledger/plan_figures.h"
#include "text/conversions.h"
#include "text/number_format.h"
#include "window/display_texts.h"

namespace ombrisk {
namespace {

constexpr std::string_view kRoublesUnit = " руб.";

// The plan's number with the user's separator in place of the point.
std::string LocalNumber(double value, const Locale& locale) {
  std::string text = PlanNumberText(value);
  const std::size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, locale.decimal_separator);
  return text;
}

// The user's separator or the point (ParsePlanNumber also takes the comma).
std::optional<double> ReadNumber(const std::string& text, const Locale& locale) {
  const std::string& separator = locale.decimal_separator;
  const std::size_t at =
      separator.empty() || separator == "." ? std::string::npos : text.find(separator);
  if (at == std::string::npos) return ParsePlanNumber(text);
  std::string with_point = text.substr(0, at);
  with_point += '.';
  with_point += text.substr(at + separator.size());
  return ParsePlanNumber(with_point);
}

std::string Money(double value, const Locale& locale) {
  std::string text = CostNumberText(value, locale);
  text += kRoublesUnit;
  return text;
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
  const std::optional<double> fee = ReadNumber(fields.fee, locale);
  const std::optional<double> included = ReadNumber(fields.included_mb, locale);
  const std::optional<double> budget = ReadNumber(fields.budget, locale);
  if (!fee || !included || !budget) {
    error = plan_dialog::kBadAmount;
    return false;
  }
  plan = Plan{start_day, *fee, *included, *budget};
  return true;
}

PlanDialogView MakePlanDialogView(const LedgerContent& ledger, const std::string& interface_name,
                                  const Plan& plan, const LocalDate& today, const Locale& locale) {
  PlanDialogView view;
  view.fields = FieldsOf(plan, locale);
  const PeriodFigures figures = CurrentPeriodFigures(ledger, interface_name, plan, today);
  view.period = "Период: ";
  view.period += PeriodText(figures.period, locale);

  auto& rows = view.figures;
  rows.emplace_back("Интерфейс:", interface_name);
  rows.emplace_back("Принято:", FigureText(figures.received, locale));
  rows.emplace_back("Отправлено:", FigureText(figures.sent, locale));
  rows.emplace_back("Стоимость за период:", Money(figures.cost, locale));
  if (figures.projection) {
    rows.emplace_back("Прогноз до конца периода:", Money(figures.projection->cost, locale));
  }
  if (figures.included_left_mb) {
    std::string left = FormatNumber(*figures.included_left_mb, "0.##", locale);
    left += " Мб.";
    rows.emplace_back("Осталось включённого трафика:", left);
  }
  if (figures.budget_left) rows.emplace_back("Осталось бюджета:", Money(*figures.budget_left, locale));

  view.days.headers = {"Дата", "Принято", "Отправлено", "Стоимость"};
  for (const DayCharge& day : figures.day_rows) {
    view.days.rows.push_back({Date(day.date, locale), FigureText(day.received, locale),
                              FigureText(day.sent, locale), Money(day.charged, locale)});
  }
  view.periods.headers = {"Период", "Принято", "Отправлено", "Стоимость"};
  for (const PeriodTotals& period : RecentPeriods(ledger, interface_name, plan, today)) {
    view.periods.rows.push_back({PeriodText(period.period, locale),
                                 FigureText(period.received, locale),
                                 FigureText(period.sent, locale), Money(period.cost, locale)});
  }
  return view;
}

}  // namespace ombrisk
