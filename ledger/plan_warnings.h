// The warnings a plan gives: at 80 % and at 100 % of the budget and of the included traffic,
// each once a period for the interface and the limit it was given for. Which were given is
// kept in memory and in the settings (Plan/Warned), so a restart does not repeat them and a
// settings store that cannot keep the record does not make them come at every tick. The record
// holds a segment per period and interface, newest first, each the period's first date, the
// interface's name and the warnings with their limits:
//
//   2027-01-01=ppp0;budget80@1000;included80@5120|2026-12-01=ppp0;budget100@1000;budget80@1000
//
// (in the name, '%', ';', '=', '|' and any byte outside '!'..'~' are written %XX). The
// segments of the newest kKeptPeriods periods are kept, and always the current one's, so a
// clock set a month on and back again finds the earlier period's warnings still given. A new
// period, or a new start day, starts with none given; another interface picked mid-period warns
// at its own marks; a raised budget or allowance is another limit: it warns again at its own
// marks.
//
// Records of older versions name no interface ("2026-12-01;budget80@1000") or no limit either
// ("2026-12-01;budget80"): such a period's warnings are taken, when this run first reads them,
// as given for the interface the warnings are then worked out for and the limits in force, and
// the next record names both.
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
#include <utility>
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
  // The included traffic's 100 % under a tariff that cuts the speed past the package.
  bool speed_cut = false;

  friend bool operator==(const PlanWarning&, const PlanWarning&) = default;
};

// What one run of the program remembers of the warnings. A warning is given in two steps: Due
// says which are due, and the caller marks each one given once it was shown; one that could
// not be shown is offered again, but not before kRetryMs have passed (a desktop without
// notifications is not asked at every tick).
class PlanWarnings {
 public:
  static constexpr std::int64_t kRetryMs = 60'000;
  static constexpr std::size_t kKeptPeriods = 3;

  // The warnings due now for the current period's figures of `interface_name`; nothing when
  // the plan is not set. The settings are read only when a mark is reached that this run has
  // not given, and every time then: two copies of the program share the record, and a warning
  // the record holds counts as given. `now_ms` is a monotonic time; each warning returned
  // counts as offered then.
  std::vector<PlanWarning> Due(const SettingsStore& store, const Plan& plan,
                               const PeriodFigures& figures, const std::string& interface_name,
                               const LocalDate& today, std::int64_t now_ms);
  // Records a warning for `interface_name` that was shown: in memory first, then in the
  // settings (a 100 % warning records the 80 % one of its limit too). A store that cannot keep
  // the record changes nothing of what this run remembers.
  void MarkGiven(SettingsStore& store, const Period& period, const std::string& interface_name,
                 const PlanWarning& warning);

 private:
  // A period's first date and an interface's name as the record writes it.
  using SegmentKey = std::pair<LocalDate, std::string>;
  struct Segment {
    std::set<std::string> given;
    std::map<std::string, std::int64_t> offered_ms;  // not shown yet, and when last offered
  };

  // The record's warnings of the period for the interface, each with its limit.
  std::set<std::string> ReadGiven(const SettingsStore& store, const Plan& plan,
                                  const SegmentKey& key);

  std::map<SegmentKey, Segment> segments_;
  // The periods whose record of an older version (no interface named) this run has taken,
  // for the interface and the limits in force when it first read them.
  std::set<LocalDate> older_taken_;
};

}  // namespace ombrisk
