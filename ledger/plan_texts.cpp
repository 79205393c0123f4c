#include "ledger/plan_texts.h"

#include <cmath>
#include <string>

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
  text += DateToShortText(OleFromDate(warning.day), locale);
  text += ')';
  return text;
}

}  // namespace ombrisk
