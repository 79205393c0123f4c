// The texts the plan adds to the program, in Russian like the window, dates in the user's short
// date format (or the ISO form where that format cannot be read). The tray tip's line follows
// the tip's first one, numbers by the window's pattern "0.##" (a whole number ends with the bare
// separator, as the window's cost does: "1000," under Russian settings); the notifications
// speak in the program's own words, money with two decimals and sizes grouped, from 10 Гб up in
// gigabytes (text/amount_text.h). The rows of a period's figures and of its days are the plan
// dialog's and the command-line report's alike, their money in kopecks that add up.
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
inline constexpr std::string_view kBudgetLeftLabel = "Осталось бюджета:";
inline constexpr std::string_view kBudgetOverLabel = "Бюджет превышен на:";

// The tray tip's second line: "За период: 812,5 руб.", with a budget
// "За период: 812,5 руб. из 1000,"; empty when no plan is set (the tip stays one line). A cost
// that is not a finite number shows as "?".
// `free_now`: traffic counted now costs nothing (a free band of the tariff), which the line says;
// `outside_network`: the name of the network the interface is on now when the plan does not
// cover it (its traffic is recorded, not charged), empty when it does.
std::string PeriodTipLine(double cost, const Plan& plan, const Locale& locale,
                          bool free_now = false, std::string_view outside_network = {});
inline constexpr std::string_view kFreeNowText = "; сейчас бесплатно";
// "; «Дом» вне плана"
inline constexpr std::string_view kOutsideNetworkText = " вне плана";

// A warning as the notification says it:
//   "Израсходовано 80 % бюджета: 812,50 из 1 000,00 руб. (14.12.2026)"
//   "Израсходовано 100 % включённого трафика: 1 031 из 1 024 Мб (14.12.2026)"
//   "Израсходовано 100 % включённого трафика: 20,1 из 20,0 Гб (14.12.2026)"
std::string WarningText(const PlanWarning& warning, const Locale& locale);

// A date as the user's short date format writes it, where that format is one a reader can use:
// a day (d, dd), a month (M, MM) and a year (yy, yyyy), each once and as a number, with a mark
// that is more than blanks between each two ("dd.MM.yyyy", "M/d/yyyy", "yyyy. MM. dd.").
// Any other format (month or day names as in "d MMM yyyy", numbers run together or set apart
// by blanks alone, a field missing or twice) gives the ISO form "2026-12-15" instead, which
// reads the same everywhere.
std::string ShortDateText(const LocalDate& date, const Locale& locale);
bool IsUsableShortDateFormat(std::string_view format);

// A period's money as the dialog and the report show it: every amount in whole kopecks (the
// doubles hold kopecks / 100), so that the day rows shown add up to the totals shown.
// The days' charges are rounded once and distributed: the charged traffic of the period is
// rounded as a whole, each day gets its charge rounded down and the kopecks left over go to
// the days with the largest fractions (of equals, the earlier). Each day is then within a
// kopeck of its exact charge and the total is the exact total rounded; rounding each day and
// adding the rounded days would let the total drift from the exact one by up to half a kopeck
// a day. A day's traffic cost is its charge plus the part the included traffic paid for, that
// part shared out over the days the same way: no day shows a charge above its cost, and the
// period's traffic cost is the days' costs added up.
// The fee, a setting, is rounded on its own, and the cost is the fee plus the days shown; what
// is left of the budget and by how much it was passed come from that cost and the budget
// rounded; the projection is rounded on its own and never below the cost. Amounts that are
// not numbers, or beyond what kopecks hold exactly (10^13 roubles), are left as they were.
PeriodFigures ShownFigures(const PeriodFigures& figures, const Plan& plan);

// A period's figures as label and value, in the order the dialog and the report show them:
// the interface (as `interface_text` says it), received, sent, cost, and where there are such,
// the projection, the allowance and the budget left, or once the cost has passed the budget,
// by how much ("Бюджет превышен на:" "489,91 руб."). Numbers in the user's locale, sizes as
// SizeText writes them; money as given (ShownFigures rounds it to the kopeck).
std::vector<std::pair<std::string, std::string>> PeriodFigureRows(const PeriodFigures& figures,
                                                                  const std::string& interface_text,
                                                                  const Locale& locale);
// A day of the period as the dialog's table and the report show it: the date, received, sent
// and what the day cost, under kDayHeaders.
inline constexpr std::string_view kDayHeaders[] = {"Дата", "Принято", "Отправлено", "Стоимость"};
std::vector<std::string> DayRowTexts(const DayCharge& day, const Locale& locale);

}  // namespace ombrisk
