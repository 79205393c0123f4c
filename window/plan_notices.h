// What the plan and the ledger tell the user outside the window: the tip's line for the
// current period, the plan's warnings as they come due, and the ledger's trouble, once when it
// starts and once when it ends. The warnings and the notices go out one after another
// (NotificationQueue): several due at once are each seen, and each counts as given once seen.
#pragma once

#include <cstdint>
#include <string>

#include "ledger/ledger_store.h"
#include "ledger/local_date.h"
#include "ledger/plan.h"
#include "ledger/plan_figures.h"
#include "ledger/plan_warnings.h"
#include "persist/settings_store.h"
#include "stats/traffic_cost.h"
#include "text/locale.h"
#include "window/hosts.h"
#include "window/notification_queue.h"

namespace ombrisk {

class PlanNotices {
 public:
  static constexpr std::int64_t kLedgerNoticeRetryMs = NotificationQueue::kRetryMs;

  // The store, the tray and the locale outlive this.
  PlanNotices(SettingsStore& settings, TrayHost& tray, const Locale& locale);

  // The tip for the session's cost `total`: the cost alone, or with a plan (`period` not null:
  // its interface's current period, worked out once a tick by the caller) a second line for
  // the period's cost. It tells the user nothing.
  // `free_now`: the moment is in a free band of the plan's tariff, which the line says;
  // `outside_network`: the network the interface is on now, when the plan does not cover it.
  std::string Tip(double total, const PeriodFigures* period, const Plan& plan,
                  bool free_now = false, std::string_view outside_network = {}) const;

  // Queues the plan's warnings that came due for `figures`, the current period of
  // `interface_name` (the plan's interface: the chosen one, whatever stands in for it) on
  // `today` (a warning counts as given once it was seen), and hands the next queued
  // notification to the tray when its turn has come. Nothing without a plan. Called at every
  // tick that reads the interface.
  void GiveWarnings(const PeriodFigures& figures, const Plan& plan,
                    const std::string& interface_name, const LocalDate& today, std::int64_t now_ms);

  // Tells the user once when the ledger cannot be kept, and once when it can again, and hands
  // the next queued notification to the tray when its turn has come; a notification the tray
  // could not show is tried again a minute later, not every tick. Called at every tick.
  void TellLedgerTrouble(const LedgerStore& ledger, std::int64_t now_ms);

  // The tray's word on the balloon it showed last: seen (its time, a click), or gone before
  // its time, to be shown again.
  void NotificationEnded(bool seen, std::int64_t now_ms) { queue_.Ended(seen, now_ms); }

 private:
  void QueueLedgerNotice(const LedgerStatus& status, const std::string& path);

  SettingsStore& settings_;
  TrayHost& tray_;
  const Locale& locale_;
  // The plan's warnings given in this run, kept also when the settings cannot keep them.
  PlanWarnings warnings_;
  // What the user was last told of the ledger's trouble.
  std::uint64_t told_changes_ = 0;  // the status's trouble_changes when last told
  bool told_trouble_ = false;       // a trouble was told and its end not yet
  bool kept_aside_queued_ = false;  // the damaged file's copy was told (or waits its turn)
  NotificationQueue queue_;
};

}  // namespace ombrisk
