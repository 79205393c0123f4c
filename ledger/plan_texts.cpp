#include "ledger/plan_texts.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "text/amount_text.h"
#include "text/conversions.h"
#include "text/number_format.h"

namespace ombrisk {
namespace {

constexpr std::string_view kNumberPattern = "0.##";

std::string NumberText(double value, const Locale& locale) {
  if (!std::isfinite(value)) return "?";
  return FormatNumber(value, kNumberPattern, locale);
}

}  // namespace

std::string PeriodTipLine(double cost, const Plan& plan, const Locale& locale) {
  if (!plan.IsSet()) return {};
  std::string line(kPeriodTipPrefix);
  line += NumberText(cost, locale);
  line += " руб.";
  if (plan.budget > 0.0) {
    line += " из ";
    line += NumberText(plan.budget, locale);
  }
  return line;
}

std::string WarningText(const PlanWarning& warning, const Locale& locale) {
  const bool budget = warning.limit == PlanLimit::kBudget;
  std::string text = "Израсходовано ";
  text += std::to_string(warning.percent);
  text += budget ? " % бюджета: " : " % включённого трафика: ";
  // In the program's own words: "812,50 из 1 000,00 руб.", "1 031 из 1 024 Мб".
  const auto number = budget ? MoneyNumber : MegabytesNumber;
  text += number(warning.used, locale);
  text += " из ";
  text += number(warning.limit_value, locale);
  text += ' ';
  text += budget ? kRoublesWord : kMegabytesWord;
  text += " (";
  text += ShortDateText(warning.day, locale);
  text += ')';
  return text;
}

std::string ShortDateText(const LocalDate& date, const Locale& locale) {
  return DateToShortText(OleFromDate(date), locale);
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
  return {ShortDateText(day.date, locale), TrafficText(day.received, locale),
          TrafficText(day.sent, locale), MoneyText(day.charged, locale)};
}

}  // namespace ombrisk
