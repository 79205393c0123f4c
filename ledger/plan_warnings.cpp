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
constexpr char kLimitMark = '@';

std::string_view Name(PlanLimit limit) {
  return limit == PlanLimit::kBudget ? "budget" : "included";
}

// "budget80": what an older version recorded, naming no limit.
std::string BareToken(PlanLimit limit, int percent) {
  return std::string(Name(limit)) + std::to_string(percent);
}

// "budget80@1000": the warning and the limit it is given for, written as the plan stores it.
std::string Token(PlanLimit limit, int percent, double limit_value) {
  return BareToken(limit, percent) + kLimitMark + PlanNumberText(limit_value);
}

// The record's warnings for the period that begins on `first`; none when the record is of
// another period or unreadable.
std::vector<std::string> TokensIn(std::string_view record, const LocalDate& first) {
  std::vector<std::string> tokens;
  const auto end = record.find(kSeparator);
  if (ParseIsoDate(record.substr(0, end)) != first || end == std::string_view::npos) return tokens;
  record.remove_prefix(end + 1);
  while (!record.empty()) {
    const auto next = record.find(kSeparator);
    tokens.emplace_back(record.substr(0, next));
    record.remove_prefix(next == std::string_view::npos ? record.size() : next + 1);
  }
  return tokens;
}

std::string Record(const LocalDate& first, const std::set<std::string>& given) {
  std::string record = IsoText(first);
  for (const std::string& token : given) {
    record += kSeparator;
    record += token;
  }
  return record;
}

std::string ReadRecord(const SettingsStore& store) {
  return store.Read(settings::kPlanWarned);
}

struct Mark {
  PlanLimit limit;
  double used;
  double limit_value;
};

}  // namespace

void PlanWarnings::EnterPeriod(const LocalDate& first) {
  if (in_period_ && period_first_ == first) return;
  in_period_ = true;
  period_first_ = first;
  given_.clear();
  record_read_ = false;
  offered_ms_.clear();
}

std::set<std::string> PlanWarnings::ReadGiven(const SettingsStore& store, const Plan& plan) {
  std::set<std::string> given;
  for (const std::string& token : TokensIn(ReadRecord(store), period_first_)) {
    if (token.find(kLimitMark) != std::string::npos) {
      given.insert(token);
      continue;
    }
    // An older version's warning: given for the limit in force, once; this run remembers it
    // from then on, and its next record names the limit.
    if (record_read_) continue;
    for (const PlanLimit limit : {PlanLimit::kBudget, PlanLimit::kIncluded}) {
      const double limit_value = limit == PlanLimit::kBudget ? plan.budget : plan.included_mb;
      for (const int percent : {kFirstMark, kFullMark}) {
        if (token == BareToken(limit, percent)) given.insert(Token(limit, percent, limit_value));
      }
    }
  }
  record_read_ = true;
  return given;
}

std::vector<PlanWarning> PlanWarnings::Due(const SettingsStore& store, const Plan& plan,
                                           const PeriodFigures& figures, const LocalDate& today,
                                           std::int64_t now_ms) {
  std::vector<PlanWarning> due;
  if (!plan.IsSet()) return due;
  EnterPeriod(figures.period.first);
  const double used_mb =
      (static_cast<double>(figures.received) + static_cast<double>(figures.sent)) /
      kOctetsPerMegabyte;
  std::vector<Mark> marks;
  if (plan.budget > 0.0) marks.push_back({PlanLimit::kBudget, figures.cost, plan.budget});
  if (plan.included_mb > 0.0) marks.push_back({PlanLimit::kIncluded, used_mb, plan.included_mb});

  const auto token_of = [](const Mark& mark) {
    return Token(mark.limit, mark.used >= mark.limit_value ? kFullMark : kFirstMark,
                 mark.limit_value);
  };
  std::erase_if(marks, [&](const Mark& mark) {
    if (mark.used * 100.0 < mark.limit_value * kFirstMark) return true;
    const std::string token = token_of(mark);
    if (given_.contains(token)) return true;
    const auto offered = offered_ms_.find(token);
    return offered != offered_ms_.end() && now_ms - offered->second < kRetryMs;
  });
  if (marks.empty()) return due;

  given_.merge(ReadGiven(store, plan));
  for (const Mark& mark : marks) {
    const std::string token = token_of(mark);
    if (given_.contains(token)) continue;
    const bool full = mark.used >= mark.limit_value;
    due.push_back({mark.limit, full ? kFullMark : kFirstMark, mark.used, mark.limit_value, today});
    offered_ms_[token] = now_ms;
  }
  return due;
}

void PlanWarnings::MarkGiven(SettingsStore& store, const Period& period,
                             const PlanWarning& warning) {
  EnterPeriod(period.first);
  // Both marks passed since the last look: the 80 % one is news overtaken, kept as given.
  for (const int percent : {kFirstMark, warning.percent}) {
    const std::string token = Token(warning.limit, percent, warning.limit_value);
    given_.insert(token);
    offered_ms_.erase(token);
  }
  // What another copy recorded meanwhile stays recorded; an older version's warnings were
  // taken in when Due read the record.
  std::set<std::string> record = given_;
  for (const std::string& token : TokensIn(ReadRecord(store), period_first_)) {
    if (token.find(kLimitMark) != std::string::npos) record.insert(token);
  }
  store.Write(settings::kPlanWarned, Record(period_first_, record));
}

}  // namespace ombrisk
