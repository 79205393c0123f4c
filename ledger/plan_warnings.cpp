/*
 * Works out which budget and included-traffic warnings are due, and keeps those already given in
 * memory and in one settings string. Due compares the figures with the marks, drops what this run
 * remembers, and only then reads the stored record through ReadGiven. The caller shows each
 * warning returned and reports it to MarkGiven, which merges memory with the record as it stands
 * and writes it back. Both steps find their segment by the period's first date and the encoded
 * interface name, so they must be given the same period and name.
 */
#include "ledger/plan_warnings.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "persist/settings.h"
#include "text/escapes.h"

namespace ombrisk {
namespace {

// Both marks become part of the stored tokens, so a changed number no longer matches what existing
// records hold.
constexpr int kFirstMark = 80;
constexpr int kFullMark = 100;
constexpr char kSeparator = ';';
constexpr char kLimitMark = '@';
constexpr char kNameMark = '=';
constexpr char kSegmentSeparator = '|';

// These words are written into the record; renaming one would make the warnings stored under it
// count as not given.
std::string_view Name(PlanLimit limit) {
  return limit == PlanLimit::kBudget ? "budget" : "included";
}

// "budget80": what an older version recorded, naming no limit.
std::string BareToken(PlanLimit limit, int percent) {
  return std::string(Name(limit)) + std::to_string(percent);
}

// "budget80@1000": the warning and the limit it is given for, written as the plan stores it.
std::string Token(PlanLimit limit, int percent, double limit_value) {
  // The limit in the token is what makes a changed one warn again: after "budget80@1000", a budget
  // of 2000 looks for "budget80@2000" and does not find it.
  return BareToken(limit, percent) + kLimitMark + PlanNumberText(limit_value);
}

// The interface's name with the record's own marks, and anything that is no plain visible
// character, written %XX: a name may hold any byte.
std::string EncodedName(std::string_view name) {
  // The '@' needs no escape, since it is looked for in tokens and not in the header that carries
  // the name.
  static constexpr char kMarks[] = {kSeparator, kNameMark, kSegmentSeparator};
  // The array has no terminating null, so its length is passed along.
  return PercentEncoded(name, std::string_view(kMarks, sizeof kMarks));
}

// One period's warnings for one interface, as the record holds them; an older version's
// segment names no interface.
struct StoredSegment {
  LocalDate first;
  // An empty name after '=' is still a name; only a header without '=' leaves this unset and marks
  // the older form.
  std::optional<std::string> name;  // encoded
  std::vector<std::string> tokens;
};

// Gives at least one part, an empty one for empty text, so a caller may take front() unasked.
// "a;;b" gives "a", "" and "b".
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  while (true) {
    const auto next = text.find(separator);
    parts.emplace_back(text.substr(0, next));
    if (next == std::string_view::npos) return parts;
    text.remove_prefix(next + 1);
  }
}

// The record's segments; an unreadable one (no date) is none.
std::vector<StoredSegment> ParseRecord(std::string_view record) {
  std::vector<StoredSegment> segments;
  if (record.empty()) return segments;
  for (const std::string& text : Split(record, kSegmentSeparator)) {
    // The header is a view into parts.front(), so the token loop below, which moves strings out,
    // starts at the second part.
    std::vector<std::string> parts = Split(text, kSeparator);
    std::string_view header = parts.front();
    StoredSegment segment;
    if (const auto mark = header.find(kNameMark); mark != std::string_view::npos) {
      // The name stays encoded and is compared with encoded keys, so nothing here has to decode
      // it.
      segment.name = std::string(header.substr(mark + 1));
      header = header.substr(0, mark);
    }
    const std::optional<LocalDate> first = ParseIsoDate(header);
    if (!first) continue;
    segment.first = *first;
    for (std::size_t i = 1; i < parts.size(); ++i) {
      if (!parts[i].empty()) segment.tokens.push_back(std::move(parts[i]));
    }
    segments.push_back(std::move(segment));
  }
  return segments;
}

// The set puts tokens in text order, so "budget100@1000" comes before "budget80@1000" and equal
// sets give equal text.
std::string SegmentText(const LocalDate& first, const std::optional<std::string>& name,
                        const std::set<std::string>& tokens) {
  std::string text = IsoText(first);
  if (name) {
    text += kNameMark;
    text += *name;
  }
  for (const std::string& token : tokens) {
    text += kSeparator;
    text += token;
  }
  return text;
}

bool NamesLimit(const std::string& token) { return token.find(kLimitMark) != std::string::npos; }

std::string ReadRecord(const SettingsStore& store) { return store.Read(settings::kPlanWarned); }

// The two amounts share a unit, roubles or megabytes, so they can be compared directly.
struct Mark {
  PlanLimit limit;
  double used;
  double limit_value;
};

}  // namespace

// Collects the tokens stored for one period and interface. The caller has to keep the result:
// segments without a name are handed out by a single call and skipped by later ones.
std::set<std::string> PlanWarnings::ReadGiven(const SettingsStore& store, const Plan& plan,
                                              const SegmentKey& key) {
  std::set<std::string> given;
  bool older_found = false;
  for (const StoredSegment& segment : ParseRecord(ReadRecord(store))) {
    if (segment.first != key.first) continue;
    if (segment.name) {
      if (*segment.name != key.second) continue;
      for (const std::string& token : segment.tokens) {
        if (NamesLimit(token)) given.insert(token);
      }
      continue;
    }
    // An older version's warnings: given for this interface and the limits in force, once;
    // this run remembers them from then on, and its next record names both.
    if (older_taken_.contains(key.first)) continue;
    // Noted after the loop and not here, so that a second unnamed segment of the same date is
    // still read in this call.
    older_found = true;
    for (const std::string& token : segment.tokens) {
      if (NamesLimit(token)) {
        given.insert(token);
        continue;
      }
      // A bare token gets the limit in force: with a budget of 1000, "budget80" becomes
      // "budget80@1000". Text that matches none of the four combinations is dropped.
      for (const PlanLimit limit : {PlanLimit::kBudget, PlanLimit::kIncluded}) {
        const double limit_value = limit == PlanLimit::kBudget ? plan.budget : plan.included_mb;
        for (const int percent : {kFirstMark, kFullMark}) {
          if (token == BareToken(limit, percent)) given.insert(Token(limit, percent, limit_value));
        }
      }
    }
  }
  if (older_found) older_taken_.insert(key.first);
  return given;
}

std::vector<PlanWarning> PlanWarnings::Due(const SettingsStore& store, const Plan& plan,
                                           const PeriodFigures& figures,
                                           const std::string& interface_name,
                                           const LocalDate& today, std::int64_t now_ms) {
  std::vector<PlanWarning> due;
  if (!plan.IsSet()) return due;
  const SegmentKey key{figures.period.first, EncodedName(interface_name)};
  Segment& segment = segments_[key];
  // With a tariff or the operator's corrections, what the package was charged with.
  const double used_mb =
      plan.tariff.IsSet() || !figures.corrections.empty()
          ? figures.used_octets / plan.tariff.OctetsPerMegabyte()
          : (static_cast<double>(figures.received) + static_cast<double>(figures.sent)) /
                kOctetsPerMegabyte;
  // A limit of zero gets no mark; its comparison below would otherwise pass with nothing used.
  std::vector<Mark> marks;
  if (plan.budget > 0.0) marks.push_back({PlanLimit::kBudget, figures.cost, plan.budget});
  if (plan.included_mb > 0.0) marks.push_back({PlanLimit::kIncluded, used_mb, plan.included_mb});

  // The percent follows from the present use: 812.5 of 1000 gives the 80 token, 1000 of 1000 the
  // 100 one.
  const auto token_of = [](const Mark& mark) {
    return Token(mark.limit, mark.used >= mark.limit_value ? kFullMark : kFirstMark,
                 mark.limit_value);
  };
  // These checks need memory alone, which spares the settings a read on ticks with nothing new.
  std::erase_if(marks, [&](const Mark& mark) {
    // Multiplied out instead of divided: 799 of 1000 compares 79900 with 80000 and is dropped,
    // while 800 stays.
    if (mark.used * 100.0 < mark.limit_value * kFirstMark) return true;
    const std::string token = token_of(mark);
    if (segment.given.contains(token)) return true;
    const auto offered = segment.offered_ms.find(token);
    // Offered at 5000 ms, a warning is held back through 64999 and due again at 65000. The 100 %
    // token has its own time, so a recent 80 % offer does not delay it.
    return offered != segment.offered_ms.end() && now_ms - offered->second < kRetryMs;
  });
  if (marks.empty()) return due;

  // What the record holds is remembered from here on, so the marks are checked against it once
  // more below.
  segment.given.merge(ReadGiven(store, plan, key));
  for (const Mark& mark : marks) {
    const std::string token = token_of(mark);
    if (segment.given.contains(token)) continue;
    const bool full = mark.used >= mark.limit_value;
    due.push_back({mark.limit, full ? kFullMark : kFirstMark, mark.used, mark.limit_value, today,
                   full && mark.limit == PlanLimit::kIncluded &&
                       plan.tariff.after_package == AfterPackage::kThrottled});
    // This is an offer and not yet a given warning; without MarkGiven it comes back after the
    // wait.
    segment.offered_ms[token] = now_ms;
  }
  return due;
}

void PlanWarnings::MarkGiven(SettingsStore& store, const Period& period,
                             const std::string& interface_name, const PlanWarning& warning) {
  const SegmentKey key{period.first, EncodedName(interface_name)};
  Segment& segment = segments_[key];
  // Both marks passed since the last look: the 80 % one is news overtaken, kept as given.
  for (const int percent : {kFirstMark, warning.percent}) {
    // The limit comes from the warning, not from the plan, so the token is the one Due offered
    // even if the plan has changed since. For an 80 % warning both rounds handle the same token,
    // which does no harm.
    const std::string token = Token(warning.limit, percent, warning.limit_value);
    segment.given.insert(token);
    segment.offered_ms.erase(token);
  }

  // The record: what this run gave, what another copy recorded meanwhile, and the older
  // version's segments this run has not taken in.
  std::map<SegmentKey, std::set<std::string>> named;
  std::map<LocalDate, std::set<std::string>> older;
  for (const auto& [memory_key, memory] : segments_) {
    if (!memory.given.empty()) named[memory_key].insert(memory.given.begin(), memory.given.end());
  }
  // Read again just before writing, so that tokens stored since the last read are joined with this
  // run's and not overwritten.
  for (StoredSegment& stored : ParseRecord(ReadRecord(store))) {
    if (stored.name) {
      std::set<std::string>& tokens = named[{stored.first, *stored.name}];
      for (std::string& token : stored.tokens) {
        if (NamesLimit(token)) tokens.insert(std::move(token));
      }
    } else if (!older_taken_.contains(stored.first)) {
      // Unnamed segments not yet taken are written back unnamed, tokens as they were; those taken
      // are left out, their warnings now being held under a name.
      older[stored.first].insert(stored.tokens.begin(), stored.tokens.end());
    }
  }

  // The newest periods, and always this one.
  std::set<LocalDate, std::greater<>> dates;
  for (const auto& entry : named) dates.insert(entry.first.first);
  for (const auto& entry : older) dates.insert(entry.first);
  std::set<LocalDate, std::greater<>> kept;
  for (const LocalDate& date : dates) {
    if (kept.size() == kKeptPeriods) break;
    kept.insert(date);
  }
  // After the clock is set back this period may be older than the three newest; it is then kept as
  // a fourth.
  kept.insert(period.first);

  std::string record;
  const auto append = [&record](const std::string& text) {
    if (!record.empty()) record += kSegmentSeparator;
    record += text;
  };
  for (const LocalDate& date : kept) {
    for (const auto& [named_key, tokens] : named) {
      // A named segment whose tokens all lacked a limit leaves an empty set here, and gets no
      // segment in the new record.
      if (named_key.first == date && !tokens.empty()) {
        append(SegmentText(date, named_key.second, tokens));
      }
    }
    if (const auto found = older.find(date); found != older.end()) {
      append(SegmentText(date, std::nullopt, found->second));
    }
  }
  store.Write(settings::kPlanWarned, record);
}

}  // namespace ombrisk
