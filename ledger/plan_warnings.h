// The warnings a plan gives: at 80 % and at 100 % of the budget and of the included traffic,
// each once a period for the limit it was given for. Which were given is kept in memory and in
// the settings (Plan/Warned: the period's first date and the warnings, each with its limit,
// "2026-12-01;budget80@1000;included80@5120"), so a restart does not repeat them and a
// settings store that cannot keep the record does not make them come at every tick; a new
// period, or a new start day, starts with none given. A raised budget or allowance is another
// limit: it warns again at its own marks. A record of an older version names no limit
// ("budget80"): it is taken as given for the limit in force when this run first reads it.
//
// When a figure has passed both marks since it was last looked at (or already had at the
// start), only the 100 % warning is given and both are recorded: the 80 % one would be news
// already overtaken. The budget counts the fee too: a fee of 80 % of the budget or more warns
// on the period's first day.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ledger/local_date.h"
#include "ledger/plan.h"
#include "ledger/plan_figures.h"
#include "persist/settings_store.h"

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

// What one run of the program remembers of the warnings. A warning is given in two steps: Due
// says which are due, and the caller marks each one given once it was shown; one that could
// not be shown is offered again, but not before kRetryMs have passed (a desktop without
// notifications is not asked at every tick).
class PlanWarnings {
 public:
  static constexpr std::int64_t kRetryMs = 60'000;

  // The warnings due now for the current period's figures; nothing when the plan is not set.
  // The settings are read only when a mark is reached that this run has not given, and every
  // time then: two copies of the program share the record, and a warning the record holds
  // counts as given. `now_ms` is a monotonic time; each warning returned counts as offered then.
  std::vector<PlanWarning> Due(const SettingsStore& store, const Plan& plan,
                               const PeriodFigures& figures, const LocalDate& today,
                               std::int64_t now_ms);
  // Records a warning that was shown: in memory first, then in the settings (a 100 % warning
  // records the 80 % one of its limit too). A store that cannot keep the record changes
  // nothing of what this run remembers.
  void MarkGiven(SettingsStore& store, const Period& period, const PlanWarning& warning);

 private:
  // Forgets everything of another period.
  void EnterPeriod(const LocalDate& first);
  // The record's warnings of the current period, each with its limit.
  std::set<std::string> ReadGiven(const SettingsStore& store, const Plan& plan);

  bool in_period_ = false;
  LocalDate period_first_;
  std::set<std::string> given_;
  // Whether this run has read the record in this period: an older version's warnings are taken
  // for the limits in force at that first read only.
  bool record_read_ = false;
  std::map<std::string, std::int64_t> offered_ms_;  // not shown yet, and when last offered
};

}  // namespace ombrisk
