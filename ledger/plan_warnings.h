// The warnings a plan gives: at 80 % and at 100 % of the budget and of the included traffic,
// each once a period. Which were given is kept in the settings (Plan/Warned: the period's first
// date and the warnings, "2026-12-01;budget80;included80"), so a restart does not repeat them;
// a new period, or a new start day, starts with none given.
//
// When a figure has passed both marks since it was last looked at (or already had at the
// start), only the 100 % warning is given and both are recorded: the 80 % one would be news
// already overtaken. The budget counts the fee too: a fee of 80 % of the budget or more warns
// on the period's first day.
#pragma once

#include <string>
#include <vector>

#include "ledger/local_date.h"
#include "ledger/plan.h"
#include "ledger/plan_figures.h"
#include "persist/settings_store.h"
#include "text/locale.h"

namespace ombrisk {

enum class PlanLimit { kBudget, kIncluded };

struct PlanWarning {
  PlanLimit limit = PlanLimit::kBudget;
  int percent = 0;           // 80 or 100
  double used = 0.0;         // roubles spent (budget) or megabytes used (included traffic)
  double limit_value = 0.0;  // the budget in roubles, or the included megabytes
  LocalDate day;             // when it was given

  friend bool operator==(const PlanWarning&, const PlanWarning&) = default;
};

// The warnings due now for the current period's figures, recorded as given in the settings
// before they are returned. Nothing when the plan is not set. The settings are read only when
// a mark has been reached, and every time then: two copies of the program share the record,
// so only one of them warns.
std::vector<PlanWarning> TakeDueWarnings(SettingsStore& store, const Plan& plan,
                                         const PeriodFigures& figures, const LocalDate& today);

}  // namespace ombrisk
