// The plan's dialog as both front ends show it: the plan's four fields, the networks it may be
// sold for with a tick each, its tariff's fields (window/tariff_fields.h), the current period's
// figures, its days and the operator's figures typed in it, and the totals of the last twelve
// periods, all as texts worked out here; the front end lays them out, lets the user edit the
// fields and hands them back.
#pragma once

#include <cstddef>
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
#include "window/networks_seen.h"
#include "window/period_chart.h"
#include "window/tariff_fields.h"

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
// The operator's figure on the period's page.
inline constexpr std::string_view kOperatorTitle = "Счёт оператора:";
inline constexpr std::string_view kOperatorMbLabel = "Мб:";
inline constexpr std::string_view kOperatorRoublesLabel = "Руб:";
inline constexpr std::string_view kCorrect = "Учесть";
inline constexpr std::string_view kTakeBack = "Отменить";
inline constexpr std::string_view kCorrectionsTitle = "Поправки";
inline constexpr std::string_view kOperatorRow = "По счёту оператора:";
inline constexpr std::string_view kBeyondRow = "Сверх пакета:";
inline constexpr std::string_view kBadOperatorMb =
    "Счёт оператора (Мб) - число от 0 до 1 000 000 000.";
inline constexpr std::string_view kBadOperatorRoubles =
    "Счёт оператора (руб) - число от 0 до 10 000 000.";
inline constexpr std::string_view kCorrectionNotKept =
    "Поправку некуда записать: журнал ведёт другая копия программы или не ведётся.";
inline constexpr std::string_view kNoOperatorFigure =
    "Счёт оператора: введите мегабайты, рубли или и то и другое.";
// The networks on the plan's page.
inline constexpr std::string_view kNetworksTitle = "Сети плана";
inline constexpr std::string_view kNoTicks = "Без отметок: считается выбранный в окне интерфейс";
inline constexpr std::string_view kMeteredWord = "лимитная";
inline constexpr std::string_view kUnmeteredWord = "безлимитная";
}  // namespace plan_dialog

// A network the dialog offers, by its id, and whether the user ticked it.
struct NetworkTick {
  std::string id;
  bool ticked = false;
  friend bool operator==(const NetworkTick&, const NetworkTick&) = default;
};

// The fields as the user sees and edits them.
struct PlanFields {
  std::string start_day;
  std::string fee;
  std::string included_mb;
  std::string budget;
  // The tariff's page; left as it is, no tariff.
  TariffFields tariff = {};
  // The networks offered, in the order of the view's rows; the ticked ones are the plan's.
  std::vector<NetworkTick> networks = {};
  friend bool operator==(const PlanFields&, const PlanFields&) = default;
};

// What the operator says of the current period so far: megabytes used, roubles spent, either
// or both.
struct CorrectionFields {
  std::string megabytes;
  std::string roubles;
  friend bool operator==(const CorrectionFields&, const CorrectionFields&) = default;
};

// A table of texts: its column headers and its rows, each as wide as the headers.
struct TextTable {
  std::vector<std::string> headers;
  std::vector<std::vector<std::string>> rows;
};

struct PlanDialogView {
  PlanFields fields;
  // The networks offered, a row each as fields.networks has them: the name (the id where there is
  // none), "лимитная", "безлимитная" or nothing, and the last day seen.
  TextTable networks;
  // "Период: 01.12.2026 - 31.12.2026" and the figures as label and value, in order.
  std::string period;
  std::vector<std::pair<std::string, std::string>> figures;
  TextTable days;     // the current period's days with traffic, in date order
  TextTable periods;  // the last twelve periods, newest first
  // The operator's figures typed in the period, in the order typed: the date, the megabytes
  // and the roubles they moved ours by; and each row's place in the ledger's list, which the
  // model takes a correction back by.
  TextTable corrections;
  std::vector<std::size_t> correction_indexes;
  PeriodChart chart;  // the current period drawn
  // A line the dialog shows when the ledger cannot be kept; empty when all is well.
  std::string ledger_notice;
};

// The fields of a plan and its tariff, numbers written with the user's decimal separator; the
// networks the plan names, ticked.
PlanFields FieldsOf(const Plan& plan, const Locale& locale);
// The fields read back; false with the message for the user when one is not a number the
// plan takes. A number is digits with at most one decimal separator, the user's or the point,
// and the user's digit grouping in its places in the whole part ("5,000" under English
// settings, "5 000" under Russian ones, with a no-break space or a plain one); signs, exponents
// and anything else are refused, and so is a number beyond its field's limit (kMaxPlanRoubles,
// kMaxIncludedMb) with a message that names it. A grouping separator that is the point or the
// user's decimal separator is not taken for grouping: the point is always a decimal one.
// The tariff's fields are read as ParseTariffFields reads them, after the plan's. The plan's
// networks are the ticked ones, in the fields' order.
bool ParsePlanFields(const PlanFields& fields, const Locale& locale, Plan& plan,
                     std::string& error);
// Everything the dialog shows for the interface on `today`; `price_in` and `price_out` are the
// window's prices now, roubles a megabyte received and sent, which the projection uses. The
// networks offered are those `seen` (most recent first), each ticked when the plan names it,
// then those the plan names that were not seen, ticked, by their ids: OK drops none unasked.
// With corrections in the period its figures end with the operator's (our count with them, as
// "3 512 Мб, 412,50 руб. (103,2 % нашего)": the megabytes when the operator gave any, the
// roubles when they did, the share of ours of the megabytes where there are both); with the
// tariff's blocks or its speed cut, with what came after the package.
PlanDialogView MakePlanDialogView(const LedgerContent& ledger, const std::string& interface_name,
                                  const Plan& plan, const LocalDate& today, double price_in,
                                  double price_out, const Locale& locale,
                                  const std::vector<SeenNetwork>& seen = {});

// The networks a plan stored from the dialog names: `plan`'s (the ticked ones) as they are, but
// when the plan is first set (`stored` is no plan, `plan` is one) and none is ticked, the one the
// chosen interface is on now, `current`: an id, empty when no source knows a network for it.
void NameFirstPlanNetwork(const Plan& stored, Plan& plan, const std::string& current);

// The operator's figure as a correction of the period's `figures` on `today`: the difference
// between what the operator says and ours with the corrections so far, so that ours with it
// is the operator's. Megabytes are the tariff's (plan.tariff), rounded to whole octets, and
// against the billed octets; roubles against the period's cost. A box left empty moves
// nothing; false with the message for the user when both are empty or one is not a number
// from 0 to its limit (kMaxIncludedMb, kMaxPlanRoubles), read as ParsePlanFields reads them.
bool ParseCorrection(const CorrectionFields& fields, const PeriodFigures& figures, const Plan& plan,
                     const LocalDate& today, const Locale& locale, Correction& correction,
                     std::string& error);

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
  // Notes the operator's figure for the period so far (ParseCorrection) and returns true, or
  // returns false with the message for the user and notes nothing.
  virtual bool Correct(const CorrectionFields& fields, std::string& error) = 0;
  // Takes back the correction at that place in the ledger's list (a value of
  // PlanDialogView::correction_indexes).
  virtual void TakeBackCorrection(std::size_t index) = 0;
};

}  // namespace ombrisk
