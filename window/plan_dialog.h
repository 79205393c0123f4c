// The plan's dialog as both front ends show it: the plan's four fields, the current period's
// figures, its days and the totals of the last twelve periods, all as texts worked out here;
// the front end lays them out, lets the user edit the fields and hands them back.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/local_date.h"
#include "ledger/plan.h"
#include "ledger/plan_figures.h"
#include "ledger/plan_texts.h"
#include "text/locale.h"
#include "window/period_chart.h"

namespace ombrisk {

namespace plan_dialog {
inline constexpr std::string_view kCaption = "Тариф и расходы";
inline constexpr std::string_view kStartDayLabel = "День начала периода:";
inline constexpr std::string_view kFeeLabel = "Абонентская плата (руб):";
inline constexpr std::string_view kIncludedLabel = "Включено в плату (Мб):";
inline constexpr std::string_view kBudgetLabel = "Бюджет на период (руб):";
inline constexpr std::string_view kDaysTitle = "По дням";
inline constexpr std::string_view kPeriodsTitle = "Последние периоды";
inline constexpr std::string_view kOpenFolder = "Открыть папку журнала";
inline constexpr std::string_view kOk = "OK";
inline constexpr std::string_view kCancel = "Отмена";
inline constexpr std::string_view kBadStartDay = "День начала периода - число от 1 до 31.";
inline constexpr std::string_view kBadAmount =
    "Плата, трафик и бюджет - числа не меньше нуля (0 - нет).";
inline constexpr std::string_view kFeeTooLarge = "Абонентская плата - не больше 10 000 000 руб.";
inline constexpr std::string_view kIncludedTooLarge =
    "Включено в плату - не больше 1 000 000 000 Мб.";
inline constexpr std::string_view kBudgetTooLarge = "Бюджет на период - не больше 10 000 000 руб.";
}  // namespace plan_dialog

// The fields as the user sees and edits them.
struct PlanFields {
  std::string start_day;
  std::string fee;
  std::string included_mb;
  std::string budget;
  friend bool operator==(const PlanFields&, const PlanFields&) = default;
};

// A table of texts: its column headers and its rows, each as wide as the headers.
struct TextTable {
  std::vector<std::string> headers;
  std::vector<std::vector<std::string>> rows;
};

struct PlanDialogView {
  PlanFields fields;
  // "Период: 01.12.2026 - 31.12.2026" and the figures as label and value, in order.
  std::string period;
  std::vector<std::pair<std::string, std::string>> figures;
  TextTable days;     // the current period's days with traffic, in date order
  TextTable periods;  // the last twelve periods, newest first
  PeriodChart chart;  // the current period drawn
  // A line the dialog shows when the ledger cannot be kept; empty when all is well.
  std::string ledger_notice;
};

// The fields of a plan, numbers written with the user's decimal separator.
PlanFields FieldsOf(const Plan& plan, const Locale& locale);
// The fields read back; false with the message for the user when one is not a number the
// plan takes. A number is digits with at most one decimal separator, the user's or the point,
// and the user's digit grouping in its places in the whole part ("5,000" under English
// settings, "5 000" under Russian ones, with a no-break space or a plain one); signs, exponents
// and anything else are refused, and so is a number beyond its field's limit (kMaxPlanRoubles,
// kMaxIncludedMb) with a message that names it. A grouping separator that is the point or the
// user's decimal separator is not taken for grouping: the point is always a decimal one.
bool ParsePlanFields(const PlanFields& fields, const Locale& locale, Plan& plan,
                     std::string& error);
// Everything the dialog shows for the interface on `today`; `price_in` and `price_out` are the
// window's prices now, roubles a megabyte received and sent, which the projection uses.
PlanDialogView MakePlanDialogView(const LedgerContent& ledger, const std::string& interface_name,
                                  const Plan& plan, const LocalDate& today, double price_in,
                                  double price_out, const Locale& locale);

// What the dialog asks of the program while it is open.
class PlanDialogModel {
 public:
  virtual ~PlanDialogModel() = default;
  virtual PlanDialogView View() = 0;
  // Stores the plan the fields give and returns true, or returns false with the message for
  // the user and stores nothing.
  virtual bool Apply(const PlanFields& fields, std::string& error) = 0;
  // Opens the folder that holds the ledger's file.
  virtual void OpenLedgerFolder() = 0;
};

}  // namespace ombrisk
