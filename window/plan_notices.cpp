#include "window/plan_notices.h"

#include <string>
#include <string_view>
#include <utility>

#include "ledger/ledger_notice.h"
#include "ledger/plan_figures.h"
#include "ledger/plan_texts.h"
#include "window/display_texts.h"

namespace ombrisk {
namespace {

constexpr std::string_view kLedgerKey = "ledger";
constexpr std::string_view kKeptAsideKey = "ledger-kept-aside";

// A warning's place in the queue: one a period, interface, limit and mark.
std::string WarningKey(const Period& period, const std::string& interface_name,
                       const PlanWarning& warning) {
  return "plan;" + IsoText(period.first) + ';' + interface_name + ';' +
         std::to_string(static_cast<int>(warning.limit)) + ';' + std::to_string(warning.percent) +
         '@' + PlanNumberText(warning.limit_value);
}

}  // namespace

PlanNotices::PlanNotices(SettingsStore& settings, TrayHost& tray, const Locale& locale)
    : settings_(settings), tray_(tray), locale_(locale) {}

std::string PlanNotices::Tip(double total, const PeriodFigures* period, const Plan& plan,
                             bool free_now, std::string_view outside_network) const {
  if (period == nullptr || !plan.IsSet()) return TipText(total, locale_);
  return TwoLineTipText(
      total, PeriodTipLine(period->cost, plan, locale_, free_now, outside_network), locale_);
}

void PlanNotices::GiveWarnings(const PeriodFigures& figures, const Plan& plan,
                               const std::string& interface_name, const LocalDate& today,
                               std::int64_t now_ms) {
  if (!plan.IsSet()) return;
  for (const PlanWarning& warning :
       warnings_.Due(settings_, plan, figures, interface_name, today, now_ms)) {
    const Period period = figures.period;
    // The 100 % warning overtakes its 80 % one still waiting: that news is old.
    if (warning.percent == 100) {
      PlanWarning eighty = warning;
      eighty.percent = 80;
      queue_.Remove(WarningKey(period, interface_name, eighty));
    }
    queue_.Add(WarningKey(period, interface_name, warning), WarningText(warning, locale_),
               [this, period, interface_name, warning] {
                 warnings_.MarkGiven(settings_, period, interface_name, warning);
               });
  }
  queue_.Pump(tray_, now_ms);
}

void PlanNotices::TellLedgerTrouble(const LedgerStore& ledger, std::int64_t now_ms) {
  const LedgerStatus& status = ledger.status();
  if (status.trouble_changes != told_changes_) QueueLedgerNotice(status, ledger.Path());
  // The damaged file went aside before it was written over: said once a run, for the rows
  // that could not be read are gone from the ledger.
  if (status.kept_aside && !kept_aside_queued_) {
    kept_aside_queued_ = true;
    queue_.Add(std::string(kKeptAsideKey), LedgerKeptAsideText(ledger.Path()), {});
  }
  queue_.Pump(tray_, now_ms);
}

void PlanNotices::QueueLedgerNotice(const LedgerStatus& status, const std::string& path) {
  // A trouble is told with its reason and the file; its end only after a trouble was told.
  std::string text = LedgerTroubleText(status, path);
  if (text.empty() && !told_trouble_) {
    told_changes_ = status.trouble_changes;  // come and gone untold: nothing to say
    queue_.Remove(kLedgerKey);
    return;
  }
  if (text.empty()) text = LedgerRecoveredText(path);
  // Told once seen; until then the latest state of the ledger is what waits its turn.
  const std::uint64_t changes = status.trouble_changes;
  const bool trouble = status.trouble != LedgerTrouble::kNone;
  queue_.Add(std::string(kLedgerKey), std::move(text), [this, changes, trouble] {
    told_changes_ = changes;
    told_trouble_ = trouble;
  });
}

}  // namespace ombrisk
