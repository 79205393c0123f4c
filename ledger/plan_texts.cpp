#include "ledger/plan_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ledger/tariff_rules.h"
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

// ---- money in kopecks ----

// 10^13 roubles: every amount below it, written with fifteen digits, is exact to the kopeck.
constexpr double kMostRoubles = 1e13;

bool InKopecks(double roubles) {
  return std::isfinite(roubles) && std::fabs(roubles) < kMostRoubles;
}

// Kopecks as the money texts round them: half away from zero on the amount's fifteen-digit
// decimal form, so 0,285 roubles is 29 kopecks although the double is a shade below 0,285.
std::int64_t Kopecks(double roubles) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.14e", std::fabs(roubles));
  // d.dddddddddddddde±x: the fifteen digits as a whole number times 10^(x - 14). The point is
  // skipped whatever character the C locale makes it.
  std::int64_t mantissa = 0;
  const char* p = digits;
  for (; *p != '\0' && *p != 'e' && *p != 'E'; ++p) {
    if (*p >= '0' && *p <= '9') mantissa = mantissa * 10 + (*p - '0');
  }
  const int exponent = *p == '\0' ? 0 : std::atoi(p + 1);
  // In kopecks: times 10^(x - 12).
  std::int64_t kopecks = 0;
  if (exponent >= 12) {
    kopecks = mantissa;
    for (int i = 12; i < exponent; ++i) kopecks *= 10;
  } else if (12 - exponent <= 15) {
    std::int64_t unit = 1;
    for (int i = exponent; i < 12; ++i) unit *= 10;
    kopecks = mantissa / unit + (mantissa % unit * 2 >= unit ? 1 : 0);
  }
  return roubles < 0.0 ? -kopecks : kopecks;
}

double Roubles(std::int64_t kopecks) { return static_cast<double>(kopecks) / 100.0; }

// The amounts in kopecks adding up to their total rounded once: each rounded down, the kopecks
// left over one each to the largest fractions, of equals to the earlier.
std::vector<std::int64_t> Distributed(const std::vector<double>& roubles) {
  std::vector<std::int64_t> kopecks(roubles.size());
  std::vector<double> fractions(roubles.size());
  double total = 0.0;
  std::int64_t floors = 0;
  for (std::size_t i = 0; i < roubles.size(); ++i) {
    const double scaled = roubles[i] * 100.0;
    const double floor = std::floor(scaled);
    kopecks[i] = static_cast<std::int64_t>(floor);
    fractions[i] = scaled - floor;
    floors += kopecks[i];
    total += roubles[i];
  }
  // Never fewer than none nor more than one a row, whatever the doubles' last bits say.
  const auto rows = static_cast<std::int64_t>(roubles.size());
  const std::int64_t left = std::clamp(Kopecks(total) - floors, std::int64_t{0}, rows);
  std::vector<std::size_t> order(roubles.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&fractions](std::size_t a, std::size_t b) {
    return fractions[a] > fractions[b];
  });
  for (std::int64_t i = 0; i < left; ++i) ++kopecks[order[static_cast<std::size_t>(i)]];
  return kopecks;
}

// ---- dates ----

bool IsBlank(std::string_view literal) {
  constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
  while (!literal.empty()) {
    if (literal.front() == ' ') {
      literal.remove_prefix(1);
    } else if (literal.starts_with(kNoBreakSpace)) {
      literal.remove_prefix(kNoBreakSpace.size());
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string PeriodTipLine(double cost, const Plan& plan, const Locale& locale, bool free_now) {
  if (!plan.IsSet()) return {};
  std::string line(kPeriodTipPrefix);
  line += NumberText(cost, locale);
  line += " руб.";
  if (plan.budget > 0.0) {
    line += " из ";
    line += NumberText(plan.budget, locale);
  }
  if (free_now) line += kFreeNowText;
  return line;
}

std::string WarningText(const PlanWarning& warning, const Locale& locale) {
  const bool budget = warning.limit == PlanLimit::kBudget;
  std::string text;
  if (warning.speed_cut) {
    // "Пакет израсходован: скорость снижена: 1 031 из 1 024 Мб (05.12.2026)"
    text = SpeedCutText();
    text += ": ";
  } else {
    text = "Израсходовано ";
    text += std::to_string(warning.percent);
    text += budget ? " % бюджета: " : " % включённого трафика: ";
  }
  // In the program's own words: "812,50 из 1 000,00 руб.", "1 031 из 1 024 Мб", "9,8 из 10,0 Гб".
  if (budget) {
    text += MoneyNumber(warning.used, locale);
    text += " из ";
    text += MoneyNumber(warning.limit_value, locale);
    text += ' ';
    text += kRoublesWord;
  } else {
    text += SizePairText(warning.used, warning.limit_value, locale);
  }
  text += " (";
  text += ShortDateText(warning.day, locale);
  text += ')';
  return text;
}

bool IsUsableShortDateFormat(std::string_view format) {
  int days = 0;
  int months = 0;
  int years = 0;
  int fields = 0;
  bool marked = true;  // a mark since the last field (or none before the first)
  std::string literal;
  for (std::size_t i = 0; i < format.size();) {
    const char c = format[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter) {
      // A quoted text is a literal, quotes and all.
      std::size_t end = i + 1;
      if (c == '\'') end = std::min(format.find('\'', i + 1), format.size() - 1) + 1;
      literal += format.substr(i, end - i);
      i = end;
      continue;
    }
    std::size_t end = i;
    while (end < format.size() && format[end] == c) ++end;
    const std::size_t width = end - i;
    i = end;
    if (c == 'd' && width <= 2) {
      ++days;
    } else if (c == 'M' && width <= 2) {
      ++months;
    } else if (c == 'y' && (width == 2 || width == 4)) {
      ++years;
    } else {
      return false;  // a name, an era, a time, a year of odd width: not a number we write
    }
    if (fields > 0 && IsBlank(literal)) marked = false;
    ++fields;
    literal.clear();
  }
  return days == 1 && months == 1 && years == 1 && marked;
}

std::string ShortDateText(const LocalDate& date, const Locale& locale) {
  if (!IsUsableShortDateFormat(locale.short_date_format)) return IsoText(date);
  return DateToShortText(OleFromDate(date), locale);
}

PeriodFigures ShownFigures(const PeriodFigures& figures, const Plan& plan) {
  bool exact = InKopecks(figures.cost) && InKopecks(figures.traffic_cost) && InKopecks(plan.fee) &&
               InKopecks(plan.budget) && InKopecks(figures.fee) && InKopecks(figures.blocks_sum) &&
               InKopecks(figures.corrected_roubles);
  if (figures.projection) exact = exact && InKopecks(figures.projection->cost);
  std::vector<double> charged;
  std::vector<double> costs;
  for (const DayCharge& day : figures.day_rows) {
    exact = exact && InKopecks(day.charged) && InKopecks(day.cost);
    charged.push_back(day.charged);
    costs.push_back(day.cost);
  }
  if (!exact) return figures;

  PeriodFigures shown = figures;
  // A day's cost is what it is charged and what the allowance paid for, each shared out on its
  // own: a day is never shown charged more than it cost, and a day wholly beyond the allowance
  // shows its charge and its cost alike.
  std::vector<double> free(costs.size());
  for (std::size_t i = 0; i < costs.size(); ++i) free[i] = costs[i] - charged[i];
  const std::vector<std::int64_t> charged_kopecks = Distributed(charged);
  const std::vector<std::int64_t> free_kopecks = Distributed(free);
  std::vector<std::int64_t> cost_kopecks(costs.size());
  for (std::size_t i = 0; i < shown.day_rows.size(); ++i) {
    cost_kopecks[i] = charged_kopecks[i] + free_kopecks[i];
    shown.day_rows[i].charged = Roubles(charged_kopecks[i]);
    shown.day_rows[i].cost = Roubles(cost_kopecks[i]);
  }
  // The fee by its rule, the days' charges, the blocks bought and the operator's corrections.
  const double fee = plan.tariff.IsSet() ? figures.fee : plan.fee;
  const std::int64_t uncorrected = std::accumulate(charged_kopecks.begin(), charged_kopecks.end(),
                                                   Kopecks(fee) + Kopecks(figures.blocks_sum));
  const std::int64_t cost =
      std::max(std::int64_t{0}, uncorrected + Kopecks(figures.corrected_roubles));
  shown.cost = Roubles(cost);
  shown.uncorrected_cost = Roubles(uncorrected);
  shown.traffic_cost =
      Roubles(std::accumulate(cost_kopecks.begin(), cost_kopecks.end(), std::int64_t{0}));
  if (shown.projection) {
    shown.projection->cost = Roubles(std::max(Kopecks(figures.projection->cost), cost));
  }
  if (figures.budget_left || figures.budget_over) {
    const std::int64_t budget = Kopecks(plan.budget);
    shown.budget_left = Roubles(std::max(std::int64_t{0}, budget - cost));
    shown.budget_over = Roubles(std::max(std::int64_t{0}, cost - budget));
  }
  return shown;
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
    rows.emplace_back("Осталось включённого трафика:", SizeText(*figures.included_left_mb, locale));
  }
  // Once passed, what is left is nothing: the row says by how much instead.
  if (figures.budget_over && *figures.budget_over > 0.0) {
    rows.emplace_back(kBudgetOverLabel, MoneyText(*figures.budget_over, locale));
  } else if (figures.budget_left) {
    rows.emplace_back(kBudgetLeftLabel, MoneyText(*figures.budget_left, locale));
  }
  return rows;
}

std::vector<std::string> DayRowTexts(const DayCharge& day, const Locale& locale) {
  return {ShortDateText(day.date, locale), TrafficText(day.received, locale),
          TrafficText(day.sent, locale), MoneyText(day.charged, locale)};
}

}  // namespace ombrisk
