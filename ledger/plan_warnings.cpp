#include "ledger/plan_warnings.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ombrisk {
namespace {

constexpr int kFirstMark = 80;
constexpr int kFullMark = 100;
constexpr char kSeparator = ';';

std::string Token(PlanLimit limit, int percent) {
  return (limit == PlanLimit::kBudget ? "budget" : "included") + std::to_string(percent);
}

// The warnings recorded for the period that begins on `first`; none when the record is of
// another period or unreadable.
std::set<std::string> GivenIn(std::string_view record, const LocalDate& first) {
  std::set<std::string> given;
  const auto end = record.find(kSeparator);
  if (ParseIsoDate(record.substr(0, end)) != first || end == std::string_view::npos) return given;
  record.remove_prefix(end + 1);
  while (!record.empty()) {
    const auto next = record.find(kSeparator);
    given.emplace(record.substr(0, next));
    record.remove_prefix(next == std::string_view::npos ? record.size() : next + 1);
  }
  return given;
}

std::string Record(const LocalDate& first, const std::set<std::string>& given) {
  std::string record = IsoText(first);
  for (const std::string& token : given) {
    record += kSeparator;
    record += token;
  }
  return record;
}

struct Mark {
  PlanLimit limit;
  double used;
  double limit_value;
};

}  // namespace

std::vector<PlanWarning> TakeDueWarnings(SettingsStore& store, const Plan& plan,
                                         const PeriodFigures& figures, const LocalDate& today) {
  std::vector<PlanWarning> due;
  if (!plan.IsSet()) return due;
  const double used_mb =
      (static_cast<double>(figures.received) + static_cast<double>(figures.sent)) /
      kOctetsPerMegabyte;
  std::vector<Mark> marks;
  if (plan.budget > 0.0) marks.push_back({PlanLimit::kBudget, figures.cost, plan.budget});
  if (plan.included_mb > 0.0) marks.push_back({PlanLimit::kIncluded, used_mb, plan.included_mb});
  std::erase_if(marks,
                [](const Mark& mark) { return mark.used * 100.0 < mark.limit_value * kFirstMark; });
  if (marks.empty()) return due;

  const auto app = std::string(settings::kApp);
  const auto section = std::string(settings::kPlanWarned.section);
  const auto key = std::string(settings::kPlanWarned.key);
  std::set<std::string> given =
      GivenIn(store.ReadSetting(app, section, key, settings::kPlanWarned.default_text),
              figures.period.first);
  bool recorded = false;
  for (const Mark& mark : marks) {
    const bool full = mark.used >= mark.limit_value;
    const int percent = full ? kFullMark : kFirstMark;
    if (given.contains(Token(mark.limit, percent))) continue;
    // Both marks passed since the last look: the 80 % one is news overtaken, kept as given.
    given.insert(Token(mark.limit, kFirstMark));
    given.insert(Token(mark.limit, percent));
    due.push_back({mark.limit, percent, mark.used, mark.limit_value, today});
    recorded = true;
  }
  if (recorded) store.WriteSetting(app, section, key, Record(figures.period.first, given));
  return due;
}

}  // namespace ombrisk
