// The texts the plan adds to the program, in Russian like the window, dates in the user's short
// date format. The tray tip's line follows the tip's first one, numbers by the window's pattern
// "0.##" (a whole number ends with the bare separator, as the window's cost does: "1000,"
// under Russian settings); the notifications speak in the program's own words, money with two
// decimals and megabytes grouped (text/amount_text.h). The rows of a period's figures and of its
// days are the plan dialog's and the command-line report's alike.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ledger/local_date.h"
#include "ledger/plan.h"
#include "ledger/plan_figures.h"
#include "ledger/plan_warnings.h"
#include "text/locale.h"

namespace ombrisk {

inline constexpr std::string_view kPeriodTipPrefix = "За период: ";

// The tray tip's second line: "За период: 812,5 руб.", with a budget
// "За период: 812,5 руб. из 1000,"; empty when no plan is set (the tip stays one line). A cost
// that is not a finite number shows as "?".
std::string PeriodTipLine(double cost, const Plan& plan, const Locale& locale);

// A warning as the notification says it:
//   "Израсходовано 80 % бюджета: 812,50 из 1 000,00 руб. (14.12.2026)"
//   "Израсходовано 100 % включённого трафика: 1 031 из 1 024 Мб (14.12.2026)"
std::string WarningText(const PlanWarning& warning, const Locale& locale);

// A date as the user's short date format writes it.
std::string ShortDateText(const LocalDate& date, const Locale& locale);

// A period's figures as label and value, in the order the dialog and the report show them:
// the interface (as `interface_text` says it), received, sent, cost, and where there are such,
// the projection, the allowance and the budget left. Numbers in the user's locale.
std::vector<std::pair<std::string, std::string>> PeriodFigureRows(const PeriodFigures& figures,
                                                                  const std::string& interface_text,
                                                                  const Locale& locale);
// A day of the period as the dialog's table and the report show it: the date, received, sent
// and what the day cost, under kDayHeaders.
inline constexpr std::string_view kDayHeaders[] = {"Дата", "Принято", "Отправлено", "Стоимость"};
std::vector<std::string> DayRowTexts(const DayCharge& day, const Locale& locale);

}  // namespace ombrisk
