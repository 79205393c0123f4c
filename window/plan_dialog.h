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
#include "text/locale.h"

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
  std::string ledger_notice;
};

// The fields of a plan, numbers written with the user's decimal separator.
PlanFields FieldsOf(const Plan& plan, const Locale& locale);
// The fields read back, with the user's separator or the point; false with the message for
// the user when one is not a number the plan takes.
bool ParsePlanFields(const PlanFields& fields, const Locale& locale, Plan& plan,
                     std::string& error);
// Everything the dialog shows for the interface on `today`.
PlanDialogView MakePlanDialogView(const LedgerContent& ledger, const std::string& interface_name,
                                  const Plan& plan, const LocalDate& today, const Locale& locale);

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
