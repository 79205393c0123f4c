// Fuzzes the plan's settings as the program reads them: the start day, the fee, the included
// megabytes, the budget, and the record of the warnings given (Warned), any text in each.
//
// The plan reads as a reference reading of the same texts has it: the start day a whole number
// 1..31 (blanks around it ignored) or else 1; an amount a decimal number >= 0 (blanks ignored, a
// comma for the point) up to its limit, else 0. What is read writes back and reads the same.
//
// The warnings, against a reference reading of the record: segments split at '|', each the
// period's first date, '=' and the interface's name (written %XX where it is '%', ';', '=', '|'
// or outside '!'..'~') and the warnings with their limits, split at ';'. A segment without a
// name is an older version's: its warnings ("budget80@1000", or a bare "budget80" for the limit
// in force) count as given for the interface the warnings are first worked out for in that
// period. The warnings due are those the figures reach (80 % of a limit, 100 % once it is
// reached) that the record does not hold for the period and the interface; each says its limit,
// use and day. Marked given, a warning goes in the interface's segment with what the record held
// for it, every other segment stays, an older one's taken in is gone, the segments of the newest
// three periods and always the current one's are kept, newest first; then neither this run nor
// a new one gives it again for that interface, while another interface warns at its own marks.
// A month on and back again, the first period's warnings are still given. One offered and not
// shown comes again, but not before the retry time.
//
// Input: byte 0 is the budget's use in per cent, byte 1 the included traffic's, bytes 2-3 today
// (days after 2020-01-01, of twenty years), byte 4 bit 0 puts the current period's first date
// before the record (an older version's segment), bit 2 that date and the interface (a segment of
// this version; both bits: the previous period's), bit 1 leaves the warnings unshown; then seven
// texts, each ended by a NUL: five settings (start day, fee, included megabytes, budget, the
// record; an empty one is not stored), the interface's name and another's (empty: "ppp0", and
// the first one's with "2" after it). In the record, "#0".."#3" stand for the first date of the
// current period and of the three before it, "#9" for the next one's, "#N" and "#M" for the two
// names as the record writes them.
#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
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

// ---- the record, read by the target's own rules ----

// The name as the record writes it.
FUZZ_UNCOVERED std::string RecordName(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= '!' && byte <= '~' && c != '%' && c != ';' && c != '=' && c != '|') {
      out += c;
    } else {
      constexpr std::string_view kHex = "0123456789ABCDEF";
      out += '%';
      out += kHex[byte / 16];
      out += kHex[byte % 16];
    }
  }
  return out;
}

FUZZ_UNCOVERED std::vector<std::string> Parts(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t next = text.find(separator);
    parts.emplace_back(text.substr(0, next));
    if (next == std::string_view::npos) return parts;
    text.remove_prefix(next + 1);
  }
}

// A segment's period and interface (none: an older version's).
using Key = std::pair<LocalDate, std::optional<std::string>>;

struct Segment {
  Key key;
  std::vector<std::string> tokens;  // as written, the empty ones left out
};

// The record's segments in their order; one whose date does not read is none.
FUZZ_UNCOVERED std::vector<Segment> Segments(std::string_view record) {
  std::vector<Segment> segments;
  for (const std::string& text : Parts(record, '|')) {
    std::vector<std::string> parts = Parts(text, ';');
    std::string_view header = parts.front();
    std::optional<std::string> name;
    if (const std::size_t mark = header.find('='); mark != std::string_view::npos) {
      name = std::string(header.substr(mark + 1));
      header = header.substr(0, mark);
    }
    const std::optional<LocalDate> first = ombrisk::ParseIsoDate(header);
    if (!first) continue;
    Segment segment{{*first, name}, {}};
    for (std::size_t i = 1; i < parts.size(); ++i) {
      if (!parts[i].empty()) segment.tokens.push_back(parts[i]);
    }
    segments.push_back(std::move(segment));
  }
  return segments;
}

bool NamesLimit(const std::string& token) { return token.find('@') != std::string::npos; }

// The warnings the record holds as given in the period for the interface (its name as
// written), an older version's taken for it with the limits in force.
FUZZ_UNCOVERED std::set<std::string> Given(std::string_view record, const LocalDate& first,
                                           const std::string& name, const ombrisk::Plan& plan) {
  std::set<std::string> given;
  for (const Segment& segment : Segments(record)) {
    if (segment.key.first != first || (segment.key.second && *segment.key.second != name)) {
      continue;
    }
    for (const std::string& token : segment.tokens) {
      if (NamesLimit(token)) {
        given.insert(token);
      } else if (!segment.key.second) {
        for (const PlanLimit limit : {PlanLimit::kBudget, PlanLimit::kIncluded}) {
          for (const int percent : {80, 100}) {
            const std::string bare =
                (limit == PlanLimit::kBudget ? "budget" : "included") + std::to_string(percent);
            if (token == bare) {
              given.insert(Token(limit, percent,
                                 limit == PlanLimit::kBudget ? plan.budget : plan.included_mb));
            }
          }
        }
      }
    }
  }
  return given;
}

// What a record means: the warnings of each segment (a named one's with their limits only),
// the segments that hold none left out.
using Meaning = std::map<Key, std::set<std::string>>;

FUZZ_UNCOVERED Meaning MeaningOf(const std::vector<Segment>& segments) {
  Meaning meaning;
  for (const Segment& segment : segments) {
    for (const std::string& token : segment.tokens) {
      if (!segment.key.second || NamesLimit(token)) meaning[segment.key].insert(token);
    }
  }
  return meaning;
}

// The record a new run writes once it has marked `marked` given in the period for the
// interface: that segment with what the record held for it; the others as they were, an older
// version's of the period gone (taken in); the newest three periods' segments and the
// current one's.
FUZZ_UNCOVERED Meaning RecordAfter(std::string_view record, const LocalDate& first,
                                   const std::string& name, const ombrisk::Plan& plan,
                                   const std::set<std::string>& marked) {
  std::vector<Segment> segments = Segments(record);
  std::erase_if(segments, [&](const Segment& segment) {
    return segment.key.first == first && !segment.key.second;
  });
  std::set<LocalDate, std::greater<>> dates{first};
  for (const Segment& segment : segments) dates.insert(segment.key.first);
  Meaning meaning = MeaningOf(segments);
  std::set<std::string>& current = meaning[{first, name}];
  current.merge(Given(record, first, name, plan));
  current.insert(marked.begin(), marked.end());
  std::set<LocalDate> kept;
  for (const LocalDate& date : dates) {
    if (kept.size() == ombrisk::PlanWarnings::kKeptPeriods) break;
    kept.insert(date);
  }
  kept.insert(first);
  std::erase_if(meaning, [&](const auto& entry) { return !kept.contains(entry.first.first); });
  return meaning;
}

struct Mark {
  PlanLimit limit;
  double used;
  double limit_value;
};

// The figures' marks reached: the limit, the use and the mark (80 or 100) of each;
// `exact` false when a figure is a rounding away from a mark (due either way).
FUZZ_UNCOVERED std::vector<std::pair<Mark, int>> Reached(const ombrisk::Plan& plan, double cost,
                                                         double used, bool& exact) {
  std::vector<Mark> marks;
  if (plan.budget > 0.0) marks.push_back({PlanLimit::kBudget, cost, plan.budget});
  if (plan.included_mb > 0.0) marks.push_back({PlanLimit::kIncluded, used, plan.included_mb});
  std::vector<std::pair<Mark, int>> reached;
  exact = true;
  for (const Mark& mark : marks) {
    const long double ratio = static_cast<long double>(mark.used) / mark.limit_value;
    if (std::fabs(ratio - 0.8L) < 1e-12L || std::fabs(ratio - 1.0L) < 1e-12L) exact = false;
    if (ratio < 0.8L) continue;
    reached.emplace_back(mark, ratio >= 1.0L ? 100 : 80);
  }
  return reached;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  static FuzzSettings backend;
  backend.Clear();
  ombrisk::SettingsStore store(backend, [](const std::string& message) {
    FUZZ_CHECK(false, "a write to memory failed: %s", message.c_str());
  });
  std::string_view rest(reinterpret_cast<const char*>(data + 5), size - 5);
  std::array<std::optional<std::string>, kSettings.size() + 2> texts;
  for (std::size_t i = 0; i < texts.size(); ++i) {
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
  const std::string name = texts[5].value_or("ppp0");
  const std::string other = texts[6] && *texts[6] != name ? *texts[6] : name + "2";
  ombrisk::PeriodFigures figures;
  figures.period = ombrisk::PeriodContaining(today, plan.start_day);
  figures.cost = plan.budget * data[0] / 100.0;
  const double used_mb = plan.included_mb * data[1] / 100.0;
  const auto octets = static_cast<std::uint64_t>(used_mb * ombrisk::kOctetsPerMegabyte);
  figures.received = octets / 2;
  figures.sent = octets - octets / 2;
  const double used = static_cast<double>(octets) / ombrisk::kOctetsPerMegabyte;
  bool exact = true;
  const std::vector<std::pair<Mark, int>> reached = Reached(plan, figures.cost, used, exact);
  exact = exact && plan.IsSet();

  // The record, its stand-ins replaced.
  const LocalDate first = figures.period.first;
  const auto period_before = [&](const LocalDate& date) {
    return ombrisk::PeriodContaining(ombrisk::AddDays(date, -1), plan.start_day).first;
  };
  const ombrisk::Period next =
      ombrisk::PeriodContaining(ombrisk::AddDays(figures.period.last, 1), plan.start_day);
  std::array<LocalDate, 4> firsts{first};
  for (std::size_t i = 1; i < firsts.size(); ++i) firsts[i] = period_before(firsts[i - 1]);
  std::string record = text_of(4);
  switch (data[4] & 5U) {
    case 1U:
      record = "#0;" + record;
      break;
    case 4U:
      record = "#0=#N;" + record;
      break;
    case 5U:
      record = "#1=#N;" + record;
      break;
    default:
      break;
  }
  for (std::size_t at = record.find('#'); at != std::string::npos && at + 1 < record.size();
       at = record.find('#', at + 1)) {
    const char c = record[at + 1];
    std::string replacement;
    if (c >= '0' && c <= '3') {
      replacement = ombrisk::IsoText(firsts[static_cast<std::size_t>(c - '0')]);
    } else if (c == '9') {
      replacement = ombrisk::IsoText(next.first);
    } else if (c == 'N' || c == 'M') {
      replacement = RecordName(c == 'N' ? name : other);
    } else {
      continue;
    }
    record.replace(at, 2, replacement);
    at += replacement.size() - 1;
  }
  if (!record.empty()) store.Write(settings::kPlanWarned, record);
  const std::string before = store.Read(settings::kPlanWarned);

  // The warnings due for the interface in the period of `day`: those reached and not given.
  const auto expected_due = [&](const std::string& interface, const LocalDate& day,
                                const LocalDate& period_first) {
    const std::set<std::string> given =
        Given(store.Read(settings::kPlanWarned), period_first, RecordName(interface), plan);
    std::vector<ombrisk::PlanWarning> due;
    for (const auto& [mark, percent] : reached) {
      if (!given.contains(Token(mark.limit, percent, mark.limit_value))) {
        due.push_back({mark.limit, percent, mark.used, mark.limit_value, day});
      }
    }
    return due;
  };
  const auto check_due = [&](const std::vector<ombrisk::PlanWarning>& due,
                             const std::vector<ombrisk::PlanWarning>& expected, const char* what) {
    if (!plan.IsSet()) FUZZ_CHECK(due.empty(), "a warning without a plan");
    for (const ombrisk::PlanWarning& warning : due) {
      FUZZ_CHECK((warning.percent == 80 || warning.percent == 100) && warning.limit_value > 0.0,
                 "a warning of %d %% of %.17g", warning.percent, warning.limit_value);
    }
    if (!exact) return;
    FUZZ_CHECK(due.size() == expected.size(), "%s: %zu warnings due, %zu expected (record \"%s\")",
               what, due.size(), expected.size(),
               Printable(store.Read(settings::kPlanWarned)).c_str());
    for (std::size_t i = 0; i < due.size(); ++i) {
      FUZZ_CHECK(due[i] == expected[i],
                 "%s: warning %zu is not the one due: %d %% of %.17g used %.17g", what, i,
                 due[i].percent, due[i].limit_value, due[i].used);
    }
  };
  // Marks the warnings given for the interface in a run and checks the record it leaves.
  const auto mark_given = [&](ombrisk::PlanWarnings& run,
                              const std::vector<ombrisk::PlanWarning>& due,
                              const std::string& interface, const ombrisk::Period& period) {
    const std::string earlier = store.Read(settings::kPlanWarned);
    if (due.empty()) return;  // nothing given: nothing written, nothing to check
    std::set<std::string> marked;
    for (const ombrisk::PlanWarning& warning : due) {
      run.MarkGiven(store, period, interface, warning);
      marked.insert(Token(warning.limit, 80, warning.limit_value));
      marked.insert(Token(warning.limit, warning.percent, warning.limit_value));
    }
    const std::string after = store.Read(settings::kPlanWarned);
    const std::vector<Segment> segments = Segments(after);
    FUZZ_CHECK(Parts(after, '|').size() == segments.size(), "a segment unread in \"%s\"",
               Printable(after).c_str());
    std::set<Key> keys;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      FUZZ_CHECK(keys.insert(segments[i].key).second, "a segment twice in \"%s\"",
                 Printable(after).c_str());
      FUZZ_CHECK(i == 0 || segments[i - 1].key.first >= segments[i].key.first,
                 "the record \"%s\" is not newest first", Printable(after).c_str());
      const std::set<std::string> tokens(segments[i].tokens.begin(), segments[i].tokens.end());
      FUZZ_CHECK(tokens.size() == segments[i].tokens.size(), "a token twice in \"%s\"",
                 Printable(after).c_str());
    }
    FUZZ_CHECK(MeaningOf(segments) ==
                   RecordAfter(earlier, period.first, RecordName(interface), plan, marked),
               "the record \"%s\" after \"%s\" does not hold the given and the kept",
               Printable(after).c_str(), Printable(earlier).c_str());
  };

  constexpr std::int64_t kNow = 1'000'000;
  ombrisk::PlanWarnings warnings;
  const std::vector<ombrisk::PlanWarning> due =
      warnings.Due(store, plan, figures, name, today, kNow);
  check_due(due, expected_due(name, today, first), "the first look");
  if (due.empty()) return 0;

  if ((data[4] & 2U) != 0) {
    // Not shown: not offered again within the retry time, offered again once it has passed.
    FUZZ_CHECK(warnings.Due(store, plan, figures, name, today, kNow + 1).empty(),
               "a warning offered again at once");
    FUZZ_CHECK(warnings.Due(store, plan, figures, name, today,
                            kNow + ombrisk::PlanWarnings::kRetryMs) == due,
               "a warning not shown is not offered again");
    FUZZ_CHECK(store.Read(settings::kPlanWarned) == before, "a warning not shown was recorded");
    return 0;
  }

  mark_given(warnings, due, name, figures.period);
  FUZZ_CHECK(text_of(0) == store.Read(settings::kPlanStartDay) &&
                 text_of(1) == store.Read(settings::kPlanFee),
             "the warnings changed the plan's settings");

  // Given once a period for the interface: neither this run nor the next gives it again.
  constexpr std::int64_t kLater = kNow + 10 * ombrisk::PlanWarnings::kRetryMs;
  FUZZ_CHECK(warnings.Due(store, plan, figures, name, today, kLater).empty(),
             "a warning given twice in a run");
  FUZZ_CHECK(ombrisk::PlanWarnings().Due(store, plan, figures, name, today, kLater).empty(),
             "a warning given again after a restart");

  // Another interface warns at its own marks, in this run and the next; given, it is not
  // given again either, and the first one's warnings stay given.
  const std::vector<ombrisk::PlanWarning> other_due = expected_due(other, today, first);
  check_due(warnings.Due(store, plan, figures, other, today, kLater), other_due,
            "another interface in the run");
  ombrisk::PlanWarnings other_run;
  const std::vector<ombrisk::PlanWarning> other_given =
      other_run.Due(store, plan, figures, other, today, kLater);
  check_due(other_given, other_due, "another interface after a restart");
  mark_given(other_run, other_given, other, figures.period);
  FUZZ_CHECK(ombrisk::PlanWarnings().Due(store, plan, figures, other, today, kLater).empty(),
             "another interface's warning given again after a restart");
  FUZZ_CHECK(ombrisk::PlanWarnings().Due(store, plan, figures, name, today, kLater).empty(),
             "a warning given again after another interface's");

  // The clock a period on: the interface warns there at its marks; back again, the warnings of
  // the first period are still given when no later period pushed them out of the record.
  const bool nothing_later =
      std::ranges::all_of(Segments(store.Read(settings::kPlanWarned)),
                          [&](const Segment& segment) { return segment.key.first <= first; });
  ombrisk::PeriodFigures on = figures;
  on.period = next;
  ombrisk::PlanWarnings on_run;
  const std::vector<ombrisk::PlanWarning> on_due =
      on_run.Due(store, plan, on, name, next.first, kLater);
  check_due(on_due, expected_due(name, next.first, next.first), "a period on");
  mark_given(on_run, on_due, name, next);
  const std::vector<ombrisk::PlanWarning> back_due =
      ombrisk::PlanWarnings().Due(store, plan, figures, name, today, kLater);
  check_due(back_due, expected_due(name, today, first), "a period on and back");
  if (nothing_later) FUZZ_CHECK(back_due.empty(), "a warning given again a period on and back");
  return 0;
}
