// Fuzzes the plan's settings as the program reads them: the start day, the fee, the included
// megabytes, the budget, and the record of the warnings given (Warned), any text in each.
//
// The plan reads as a reference reading of the same texts has it: the start day a whole number
// 1..31 (blanks around it ignored) or else 1; an amount a decimal number >= 0 (blanks ignored, a
// comma for the point) up to its limit, else 0. What is read writes back and reads the same.
// The warnings due are those the figures reach (80 % of a limit, 100 % once it is reached) and
// the record does not hold for the current period (an older version's bare "budget80" held for
// the limit in force); each says its limit, use and day. A warning marked given is kept in the
// record with everything the record held for the period; then neither this run nor a new one
// gives it again. One offered and not shown comes again, but not before the retry time.
//
// Input: byte 0 is the budget's use in per cent, byte 1 the included traffic's, bytes 2-3 today
// (days after 2020-01-01, of twenty years), byte 4 bit 0 puts the current period's first date
// before the record, bit 1 leaves the warnings unshown; then five settings, each ended by a NUL
// (start day, fee, included megabytes, budget, the record; an empty one is not stored).
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/memory_settings.h"
#include "ledger/local_date.h"
#include "ledger/plan.h"
#include "ledger/plan_figures.h"
#include "ledger/plan_warnings.h"
#include "persist/settings.h"
#include "persist/settings_store.h"
#include "stats/traffic_cost.h"

namespace {

namespace settings = ombrisk::settings;
using ombrisk::LocalDate;
using ombrisk::PlanLimit;

constexpr std::array<const settings::Setting*, 5> kSettings = {
    &settings::kPlanStartDay, &settings::kPlanFee, &settings::kPlanIncludedMb,
    &settings::kPlanBudget, &settings::kPlanWarned};

FUZZ_UNCOVERED std::string_view Blankless(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The start day: optional minus, digits; 1..31 or else 1.
FUZZ_UNCOVERED int ReferenceStartDay(std::string_view text) {
  text = Blankless(text);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return 1;
  long long value = 0;
  for (const char c : text) value = std::min<long long>(value * 10 + (c - '0'), 1000);
  return !negative && value >= 1 && value <= 31 ? static_cast<int>(value) : 1;
}

// An amount: [-] digits [. digits] [e [+-] digits], at least one digit before the exponent,
// the comma taken for the point; a finite value >= 0 (a minus only on a zero) up to `limit`,
// else 0. Rounded as the C library reads it, correctly.
struct Amount {
  double value = 0.0;
  bool tiny = false;  // below the normal doubles: a reader may also round it to 0
};

FUZZ_UNCOVERED Amount ReferenceAmount(std::string_view text, double limit) {
  std::string number(Blankless(text));
  std::replace(number.begin(), number.end(), ',', '.');
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < number.size() && number[i] >= '0' && number[i] <= '9') ++i;
    return i - from;
  };
  if (i < number.size() && number[i] == '-') ++i;
  std::size_t mantissa = digits();
  if (i < number.size() && number[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return {};
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    ++i;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
    if (digits() == 0) return {};
  }
  if (i != number.size()) return {};
  const double value = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(value) || value < 0.0 || value > limit) return {};
  return {value, value != 0.0 && value < DBL_MIN};
}

bool Same(double read, const Amount& expected) {
  return read == expected.value || (expected.tiny && read == 0.0);
}

std::string Token(PlanLimit limit, int percent, double limit_value) {
  return std::string(limit == PlanLimit::kBudget ? "budget" : "included") +
         std::to_string(percent) + "@" + ombrisk::PlanNumberText(limit_value);
}

// The record's tokens for the period that begins on `first`, split as written: "date;a;b".
FUZZ_UNCOVERED std::optional<std::vector<std::string>> RecordTokens(std::string_view record,
                                                                    const LocalDate& first) {
  const std::size_t end = record.find(';');
  if (end == std::string_view::npos || ombrisk::ParseIsoDate(record.substr(0, end)) != first) {
    return std::nullopt;
  }
  std::vector<std::string> tokens;
  record.remove_prefix(end + 1);
  for (;;) {
    const std::size_t next = record.find(';');
    tokens.emplace_back(record.substr(0, next));
    if (next == std::string_view::npos) break;
    record.remove_prefix(next + 1);
  }
  // "date;" holds no warning, nor does a record that ends with a separator hold an empty one.
  if (!tokens.empty() && tokens.back().empty()) tokens.pop_back();
  return tokens;
}

struct Mark {
  PlanLimit limit;
  double used;
  double limit_value;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  static FuzzSettings backend;
  backend.Clear();
  ombrisk::SettingsStore store(backend, [](const std::string& message) {
    FUZZ_CHECK(false, "a write to memory failed: %s", message.c_str());
  });
  std::string_view rest(reinterpret_cast<const char*>(data + 5), size - 5);
  std::array<std::optional<std::string>, kSettings.size()> texts;
  for (std::size_t i = 0; i < kSettings.size(); ++i) {
    const std::size_t end = rest.find('\0');
    std::string value(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!value.empty()) texts[i] = std::move(value);
  }
  const auto text_of = [&texts](std::size_t i) {
    return texts[i].value_or(std::string(kSettings[i]->default_text));
  };

  // ---- the plan ----
  const LocalDate today = ombrisk::AddDays({2020, 1, 1}, (data[2] | (data[3] << 8U)) % 7305);
  for (std::size_t i = 0; i < 4; ++i) {
    if (texts[i]) store.Write(*kSettings[i], *texts[i]);
  }
  const ombrisk::Plan plan = ombrisk::ReadPlan(store);
  const int start_day = ReferenceStartDay(text_of(0));
  const Amount fee = ReferenceAmount(text_of(1), ombrisk::kMaxPlanRoubles);
  const Amount included = ReferenceAmount(text_of(2), ombrisk::kMaxIncludedMb);
  const Amount budget = ReferenceAmount(text_of(3), ombrisk::kMaxPlanRoubles);
  FUZZ_CHECK(plan.start_day == start_day, "start day \"%s\" reads as %d, not %d",
             Printable(text_of(0)).c_str(), plan.start_day, start_day);
  FUZZ_CHECK(Same(plan.fee, fee) && Same(plan.included_mb, included) && Same(plan.budget, budget),
             "the plan reads %.17g %.17g %.17g from \"%s\" \"%s\" \"%s\", not %.17g %.17g %.17g",
             plan.fee, plan.included_mb, plan.budget, Printable(text_of(1)).c_str(),
             Printable(text_of(2)).c_str(), Printable(text_of(3)).c_str(), fee.value,
             included.value, budget.value);
  {
    FuzzSettings copy;
    ombrisk::SettingsStore written(copy);
    ombrisk::WritePlan(written, plan);
    FUZZ_CHECK(ombrisk::ReadPlan(written) == plan, "the plan does not read back as written");
  }

  // ---- the warnings ----
  ombrisk::PeriodFigures figures;
  figures.period = ombrisk::PeriodContaining(today, plan.start_day);
  figures.cost = plan.budget * data[0] / 100.0;
  const double used_mb = plan.included_mb * data[1] / 100.0;
  const auto octets = static_cast<std::uint64_t>(used_mb * ombrisk::kOctetsPerMegabyte);
  figures.received = octets / 2;
  figures.sent = octets - octets / 2;
  const double used = static_cast<double>(octets) / ombrisk::kOctetsPerMegabyte;

  std::string record = text_of(4);
  if ((data[4] & 1U) != 0) record = ombrisk::IsoText(figures.period.first) + ";" + record;
  if (!record.empty()) store.Write(settings::kPlanWarned, record);

  // What the record holds for the period, an older version's tokens taken for the limits now.
  const std::optional<std::vector<std::string>> tokens =
      RecordTokens(store.Read(settings::kPlanWarned), figures.period.first);
  std::set<std::string> given;
  std::set<std::string> recorded;  // the tokens with a limit, kept as they are
  for (const std::string& token : tokens.value_or(std::vector<std::string>())) {
    if (token.find('@') != std::string::npos) {
      given.insert(token);
      recorded.insert(token);
    }
    for (const PlanLimit limit : {PlanLimit::kBudget, PlanLimit::kIncluded}) {
      for (const int percent : {80, 100}) {
        const std::string bare =
            (limit == PlanLimit::kBudget ? "budget" : "included") + std::to_string(percent);
        if (token == bare) {
          given.insert(
              Token(limit, percent, limit == PlanLimit::kBudget ? plan.budget : plan.included_mb));
        }
      }
    }
  }

  std::vector<Mark> marks;
  if (plan.budget > 0.0) marks.push_back({PlanLimit::kBudget, figures.cost, plan.budget});
  if (plan.included_mb > 0.0) marks.push_back({PlanLimit::kIncluded, used, plan.included_mb});
  std::vector<std::pair<Mark, int>> expected;
  bool exact = true;  // false: a figure a rounding away from a mark, due either way
  for (const Mark& mark : marks) {
    const long double ratio = static_cast<long double>(mark.used) / mark.limit_value;
    if (std::fabs(ratio - 0.8L) < 1e-12L || std::fabs(ratio - 1.0L) < 1e-12L) exact = false;
    if (ratio < 0.8L) continue;
    const int percent = ratio >= 1.0L ? 100 : 80;
    if (!given.contains(Token(mark.limit, percent, mark.limit_value))) {
      expected.emplace_back(mark, percent);
    }
  }

  ombrisk::PlanWarnings warnings;
  constexpr std::int64_t kNow = 1'000'000;
  const std::vector<ombrisk::PlanWarning> due = warnings.Due(store, plan, figures, today, kNow);
  if (!plan.IsSet()) FUZZ_CHECK(due.empty(), "a warning without a plan");
  if (exact && plan.IsSet()) {
    FUZZ_CHECK(due.size() == expected.size(), "%zu warnings due, %zu expected (record \"%s\")",
               due.size(), expected.size(), Printable(record).c_str());
    for (std::size_t i = 0; i < due.size(); ++i) {
      const auto& [mark, percent] = expected[i];
      FUZZ_CHECK(due[i].limit == mark.limit && due[i].percent == percent &&
                     due[i].used == mark.used && due[i].limit_value == mark.limit_value &&
                     due[i].day == today,
                 "warning %zu is not the one due: %d %% of %.17g used %.17g", i, due[i].percent,
                 due[i].limit_value, due[i].used);
    }
  }
  for (const ombrisk::PlanWarning& warning : due) {
    FUZZ_CHECK((warning.percent == 80 || warning.percent == 100) && warning.limit_value > 0.0,
               "a warning of %d %% of %.17g", warning.percent, warning.limit_value);
  }
  if (due.empty()) return 0;

  if ((data[4] & 2U) != 0) {
    // Not shown: not offered again within the retry time, offered again once it has passed.
    FUZZ_CHECK(warnings.Due(store, plan, figures, today, kNow + 1).empty(),
               "a warning offered again at once");
    FUZZ_CHECK(
        warnings.Due(store, plan, figures, today, kNow + ombrisk::PlanWarnings::kRetryMs) == due,
        "a warning not shown is not offered again");
    return 0;
  }

  std::set<std::string> expected_record = given;
  for (const ombrisk::PlanWarning& warning : due) {
    warnings.MarkGiven(store, figures.period, warning);
    expected_record.insert(Token(warning.limit, 80, warning.limit_value));
    expected_record.insert(Token(warning.limit, warning.percent, warning.limit_value));
  }
  const std::string after = store.Read(settings::kPlanWarned);
  const std::optional<std::vector<std::string>> kept = RecordTokens(after, figures.period.first);
  FUZZ_CHECK(kept.has_value(), "the record \"%s\" is not of the period", Printable(after).c_str());
  const std::set<std::string> kept_set(kept->begin(), kept->end());
  FUZZ_CHECK(kept_set.size() == kept->size(), "a token twice in \"%s\"", Printable(after).c_str());
  FUZZ_CHECK(kept_set == expected_record,
             "the record \"%s\" after \"%s\" does not hold the given and the kept",
             Printable(after).c_str(), Printable(record).c_str());
  for (const std::string& token : recorded) {
    FUZZ_CHECK(kept_set.contains(token), "\"%s\" lost from the record", Printable(token).c_str());
  }
  FUZZ_CHECK(text_of(0) == store.Read(settings::kPlanStartDay) &&
                 text_of(1) == store.Read(settings::kPlanFee),
             "the warnings changed the plan's settings");

  constexpr std::int64_t kLater = kNow + 10 * ombrisk::PlanWarnings::kRetryMs;
  FUZZ_CHECK(warnings.Due(store, plan, figures, today, kLater).empty(),
             "a warning given twice in a run");
  ombrisk::PlanWarnings next_run;
  FUZZ_CHECK(next_run.Due(store, plan, figures, today, kLater).empty(),
             "a warning given again after a restart");
  return 0;
}
