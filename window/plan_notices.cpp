/*
 * Builds the tray's tip and passes the plan's warnings and the ledger's trouble to the tray as
 * notices. Both paths follow one rule: what was told is recorded after Notify reports success, so
 * a refused notice stays untold. Plan warnings keep that record through the settings store, ledger
 * trouble in this object's fields.
 */
#include "window/plan_notices.h"

#include "base/app_title.h"
#include "ledger/ledger_notice.h"
#include "ledger/plan_figures.h"
#include "ledger/plan_texts.h"
#include "window/display_texts.h"

namespace ombrisk {

PlanNotices::PlanNotices(SettingsStore& settings, TrayHost& tray, const Locale& locale)
    : settings_(settings), tray_(tray), locale_(locale) {}

std::string PlanNotices::Tip(double total, const LedgerStore* ledger, const Plan& plan,
                             const std::string& interface_name, const LocalDate& today,
                             const Prices& prices, std::int64_t now_ms) {
  if (ledger == nullptr || !plan.IsSet()) return TipText(total, locale_);
  const PeriodFigures figures =
      CurrentPeriodFigures(ledger->content(), interface_name, plan, today, prices.in, prices.out);
  for (const PlanWarning& warning : warnings_.Due(settings_, plan, figures, today, now_ms)) {
    if (tray_.Notify(kAppTitle, WarningText(warning, locale_))) {
      warnings_.MarkGiven(settings_, figures.period, warning);
    }
  }
  return TwoLineTipText(total, PeriodTipLine(figures.cost, plan, locale_), locale_);
}

void PlanNotices::TellLedgerTrouble(const LedgerStore& ledger, std::int64_t now_ms) {
  const LedgerStatus& status = ledger.status();
  // The change count is compared, not the trouble itself, so a trouble that ended and came back
  // between two calls still counts as news.
  if (status.trouble_changes == told_changes_) return;
  if (retry_ms_ && now_ms < *retry_ms_) return;
  // A trouble is told with its reason and the file; its end only after a trouble was told.
  std::string text = LedgerTroubleText(status, ledger.Path());
  if (text.empty() && !told_trouble_) {
    told_changes_ = status.trouble_changes;  // come and gone untold: nothing to say
    return;
  }
  if (text.empty()) text = LedgerRecoveredText(ledger.Path());
  if (!tray_.Notify(kAppTitle, text)) {
    // A refusal at 10'000 holds further tries back until 70'000.
    retry_ms_ = now_ms + kLedgerNoticeRetryMs;
    return;
  }
  told_changes_ = status.trouble_changes;
  told_trouble_ = status.trouble != LedgerTrouble::kNone;
  retry_ms_.reset();
}

}  // namespace ombrisk
