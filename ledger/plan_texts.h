// The texts the plan adds to the program, in Russian like the window, dates in the user's short
// date format. The tray tip's line follows the tip's first one, numbers by the window's pattern
// "0.##" (a whole number ends with the bare separator, as the window's cost does: "1000,"
// under Russian settings); the notifications speak in the program's own words, money with two
// decimals and megabytes grouped (text/amount_text.h).
#pragma once

#include <string>
#include <string_view>

#include "ledger/plan.h"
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

}  // namespace ombrisk
