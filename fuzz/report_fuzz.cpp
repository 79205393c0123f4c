// Fuzzes the command-line report over an arbitrary ledger file and arbitrary settings: the
// report runs in its three forms, as `--report` runs it, on the same ledger, settings and day.
// Nothing may crash, and nothing but the ledger's Read may be called. A failed read is status 1
// with the file named and nothing printed. A read one gives status 0 in every form, damage told
// on standard error. The JSON is valid JSON (and UTF-8), its numbers never in exponent form; the
// CSV has the same eleven columns in every record; the text's day table is aligned. And the
// figures are those of the ledger: the period holds today (the previous one ends the day
// before the current one begins) and begins on the start day; its day rows are the ledger's
// rows of that interface in the period, in date order; the totals are their sums (held at the
// top of 64 bits); the interface is the chosen one, or else the one with the most traffic in the
// period (of equals, the first by name); the CSV says what the JSON says, the name with its
// control characters written visibly (\x1b for ESC, a backslash doubled; after a quote where a
// spreadsheet would take it for a formula); the text holds no control character but line ends.
//
// Input: byte 0 picks the period (bit 0), the locale (bit 1) and, when bits 2-5 are all set, a
// failed read (bit 6: no file or a lasting failure); bytes 1-2 are today, days after 2020-01-01
// (of twenty years); then seven settings, each ended by a NUL (the chosen interface, the two
// prices, the plan's start day, fee, included megabytes and budget; an empty one is not stored);
// the rest is the ledger's text.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/memory_settings.h"
#include "ledger/ledger_text.h"
#include "ledger/local_date.h"
#include "ledger/plan.h"
#include "persist/settings.h"
#include "report/report.h"

namespace {

namespace report = ombrisk::report;
namespace settings = ombrisk::settings;
using ombrisk::LocalDate;

constexpr std::string_view kProgram = "ombrisk";
constexpr std::string_view kPath = "/fuzz/Vellicor/ledger.csv";

// The ledger's file as the report sees it: the input's bytes, or a failed read. The report only
// reads; anything else it called would touch the running copy's file.
class InputLedgerFile final : public ombrisk::LedgerFile {
 public:
  ombrisk::LedgerRead read;

  ombrisk::LedgerLock TryLock() override {
    FUZZ_CHECK(false, "the report took the writer's lock");
    return {};
  }
  ombrisk::LedgerRead Read() override { return read; }
  ombrisk::LedgerWrite Replace(const std::string& /*content*/) override {
    FUZZ_CHECK(false, "the report replaced the ledger");
    return {};
  }
  ombrisk::LedgerWrite KeepAside() override {
    FUZZ_CHECK(false, "the report copied the ledger aside");
    return {};
  }
  std::string Folder() const override { return "/fuzz/Vellicor"; }
  std::string Path() const override { return std::string(kPath); }
};

// ---- UTF-8 and JSON, read by the target's own rules ----

// Whether `text` is UTF-8 as RFC 3629 has it: no overlong form, no surrogate, nothing past
// U+10FFFF, no cut sequence.
// The length of the sound UTF-8 sequence that begins at `i` (no overlong form, no surrogate,
// nothing past U+10FFFF, not cut), or 0 when none begins there; its code point in `code`.
FUZZ_UNCOVERED std::size_t SoundSequence(std::string_view text, std::size_t i,
                                         std::uint32_t& code) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  code = lead;
  if (lead < 0x80) return 1;
  if (lead >= 0xC0 && lead < 0xE0) {
    length = 2;
    code = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
    code = lead & 0x0FU;
  } else if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
    code = lead & 0x07U;
  } else {
    return 0;
  }
  if (text.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0U) != 0x80U) return 0;
    code = (code << 6U) | (next & 0x3FU);
  }
  constexpr std::array<std::uint32_t, 5> kLeast = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Whether `text` is UTF-8 as RFC 3629 has it.
FUZZ_UNCOVERED bool IsUtf8(std::string_view text) {
  std::uint32_t code = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = SoundSequence(text, i, code);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// A name as a person is shown it on a terminal: the C0 controls and DEL as \xhh, the C1
// controls as \u0080..\u009f, a byte that begins no sound sequence as \xhh, a backslash
// doubled, the rest as it is.
FUZZ_UNCOVERED std::string Visible(std::string_view text) {
  std::string out;
  const auto escape = [&out](const char* form, unsigned value) {
    char hex[8];
    std::snprintf(hex, sizeof hex, form, value);
    out += hex;
  };
  std::uint32_t code = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = SoundSequence(text, i, code);
    if (length == 0) {
      escape("\\x%02x", static_cast<unsigned char>(text[i]));
      ++i;
      continue;
    }
    if (code < 0x20 || code == 0x7F) {
      escape("\\x%02x", code);
    } else if (code >= 0x80 && code <= 0x9F) {
      escape("\\u%04x", code);
    } else if (code == '\\') {
      out += "\\\\";
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

FUZZ_UNCOVERED void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6U));
    out += static_cast<char>(0x80 | (code & 0x3FU));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12U));
    out += static_cast<char>(0x80 | ((code >> 6U) & 0x3FU));
    out += static_cast<char>(0x80 | (code & 0x3FU));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18U));
    out += static_cast<char>(0x80 | ((code >> 12U) & 0x3FU));
    out += static_cast<char>(0x80 | ((code >> 6U) & 0x3FU));
    out += static_cast<char>(0x80 | (code & 0x3FU));
  }
}

struct Json {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  std::string text;               // a number as written, a string's decoded bytes
  std::vector<Json> items;        // an array's, or an object's values
  std::vector<std::string> keys;  // an object's, one for each of its items

  const Json* Member(std::string_view name) const {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == name) return &items[i];
    }
    return nullptr;
  }
};

// RFC 8259, strictly: what a script's JSON reader would accept.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  FUZZ_UNCOVERED std::optional<Json> Document() {
    std::optional<Json> value = Value(0);
    Blanks();
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  FUZZ_UNCOVERED void Blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  FUZZ_UNCOVERED bool Take(char c) {
    Blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  FUZZ_UNCOVERED bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  FUZZ_UNCOVERED bool Digits() {
    const std::size_t from = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > from;
  }
  FUZZ_UNCOVERED std::optional<std::uint32_t> Hex4() {
    if (text_.size() - at_ < 4) return std::nullopt;
    std::uint32_t code = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text_[at_++];
      code <<= 4U;
      if (c >= '0' && c <= '9') {
        code |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        code |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        code |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return code;
  }
  FUZZ_UNCOVERED std::optional<std::string> String() {
    if (!Take('"')) return std::nullopt;
    std::string out;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ == text_.size()) return std::nullopt;
      const char e = text_[at_++];
      constexpr std::string_view kEscapes = "\"\\/bfnrt";
      constexpr std::string_view kMeanings = "\"\\/\b\f\n\r\t";
      if (const auto k = kEscapes.find(e); k != std::string_view::npos) {
        out += kMeanings[k];
        continue;
      }
      if (e != 'u') return std::nullopt;
      std::optional<std::uint32_t> code = Hex4();
      if (!code || (*code >= 0xDC00 && *code <= 0xDFFF)) return std::nullopt;
      if (*code >= 0xD800 && *code <= 0xDBFF) {
        if (!Word("\\u")) return std::nullopt;
        const std::optional<std::uint32_t> low = Hex4();
        if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
        code = 0x10000 + ((*code - 0xD800) << 10U) + (*low - 0xDC00);
      }
      AppendUtf8(out, *code);
    }
    return std::nullopt;
  }
  FUZZ_UNCOVERED std::optional<Json> Value(int depth) {
    if (depth > 16) return std::nullopt;
    Blanks();
    if (at_ == text_.size()) return std::nullopt;
    Json value;
    const char c = text_[at_];
    if (c == '{') {
      value.kind = Json::Kind::kObject;
      ++at_;
      if (Take('}')) return value;
      do {
        std::optional<std::string> key = String();
        if (!key || !Take(':')) return std::nullopt;
        if (value.Member(*key) != nullptr) return std::nullopt;  // a key twice: ambiguous
        std::optional<Json> member = Value(depth + 1);
        if (!member) return std::nullopt;
        value.keys.push_back(std::move(*key));
        value.items.push_back(std::move(*member));
      } while (Take(','));
      return Take('}') ? std::optional<Json>(std::move(value)) : std::nullopt;
    }
    if (c == '[') {
      value.kind = Json::Kind::kArray;
      ++at_;
      if (Take(']')) return value;
      do {
        std::optional<Json> item = Value(depth + 1);
        if (!item) return std::nullopt;
        value.items.push_back(std::move(*item));
      } while (Take(','));
      return Take(']') ? std::optional<Json>(std::move(value)) : std::nullopt;
    }
    if (c == '"') {
      std::optional<std::string> text = String();
      if (!text) return std::nullopt;
      value.kind = Json::Kind::kString;
      value.text = std::move(*text);
      return value;
    }
    if (Word("null")) return value;
    if (Word("true") || Word("false")) {
      value.kind = Json::Kind::kBool;
      value.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
      return value;
    }
    const std::size_t from = at_;
    if (text_[at_] == '-') ++at_;
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (!Digits()) {
      return std::nullopt;
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!Digits()) return std::nullopt;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!Digits()) return std::nullopt;
    }
    value.kind = Json::Kind::kNumber;
    value.text = std::string(text_.substr(from, at_ - from));
    return value;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// ---- CSV, read as RFC 4180 has it ----

struct CsvField {
  std::string text;
  bool quoted = false;
};
using CsvRecord = std::vector<CsvField>;

// Records ended by LF (a CR LF is taken as one); nullopt for a quote out of place or an
// unclosed one, or a text that does not end with a line end.
FUZZ_UNCOVERED std::optional<std::vector<CsvRecord>> ReadCsv(std::string_view text) {
  std::vector<CsvRecord> records;
  CsvRecord record;
  CsvField field;
  std::size_t i = 0;
  bool field_started = false;
  while (i < text.size()) {
    const char c = text[i];
    if (!field_started && c == '"') {
      field.quoted = true;
      ++i;
      for (;;) {
        if (i == text.size()) return std::nullopt;
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field.text += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field.text += text[i++];
      }
      field_started = true;
      if (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
        return std::nullopt;
      }
      continue;
    }
    if (c == ',' || c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      record.push_back(std::move(field));
      field = {};
      field_started = false;
      if (c == '\r') ++i;
      if (c != ',') records.push_back(std::exchange(record, {}));
      ++i;
      continue;
    }
    if (c == '"') return std::nullopt;  // a quote inside an unquoted field
    field.text += c;
    field_started = true;
    ++i;
  }
  if (field_started || !record.empty()) return std::nullopt;
  return records;
}

// ---- the model of the figures ----

// Unsigned sums with room to spare: no row count of a fuzz input can reach 2^64 rows of 2^64.
// NOLINTNEXTLINE(modernize-use-using): only a typedef takes GNU C++'s __extension__
__extension__ typedef unsigned __int128 Wide;

std::uint64_t Held(Wide sum) {
  return sum > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                         : static_cast<std::uint64_t>(sum);
}

std::optional<LocalDate> DateOf(const Json* value) {
  if (value == nullptr || value->kind != Json::Kind::kString) return std::nullopt;
  return ombrisk::ParseIsoDate(value->text);
}

// A JSON whole number >= 0, as the report writes octets and days.
std::optional<std::uint64_t> CountOf(const Json* value) {
  if (value == nullptr || value->kind != Json::Kind::kNumber || value->text.empty() ||
      value->text.find_first_not_of("0123456789") != std::string::npos || value->text.size() > 20) {
    return std::nullopt;
  }
  const Wide parsed = [&] {
    Wide n = 0;
    for (const char c : value->text) n = n * 10 + static_cast<unsigned>(c - '0');
    return n;
  }();
  if (parsed > std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
  return static_cast<std::uint64_t>(parsed);
}

// A number or null; the report writes no exponent, and a JSON number is a C locale number.
std::optional<double> NumberOf(const Json* value, const char* name) {
  FUZZ_CHECK(value != nullptr, "the JSON has no %s", name);
  if (value->kind == Json::Kind::kNull) return std::nullopt;
  FUZZ_CHECK(value->kind == Json::Kind::kNumber, "%s is no number", name);
  FUZZ_CHECK(value->text.find_first_of("eE") == std::string::npos, "%s in exponent form: %s", name,
             value->text.c_str());
  return std::strtod(value->text.c_str(), nullptr);
}

std::uint64_t MustCount(const Json* value, const char* name) {
  const std::optional<std::uint64_t> count = CountOf(value);
  FUZZ_CHECK(count.has_value(), "%s is no whole number >= 0", name);
  return *count;
}

// The settings of the input, the chosen interface first.
constexpr std::array<const settings::Setting*, 7> kSettings = {
    &settings::kInterfaceName, &settings::kText1,   &settings::kText2,
    &settings::kPlanStartDay,  &settings::kPlanFee, &settings::kPlanIncludedMb,
    &settings::kPlanBudget};

struct Expected {
  std::string interface_name;
  bool chosen = false;
};

// Which interface the report is of: the chosen one, else the one with the most octets in the
// period, of equals the first by name. Sums past 64 bits may be held at the top or kept whole:
// the one reported must be first by name among the most either way.
void CheckInterface(const ombrisk::LedgerContent& ledger, const std::string& chosen,
                    const ombrisk::Period& period, const Json& json) {
  const Json* name = json.Member("interface");
  const Json* chosen_flag = json.Member("interface_chosen");
  FUZZ_CHECK(name != nullptr && chosen_flag != nullptr && chosen_flag->kind == Json::Kind::kBool,
             "the JSON does not say which interface");
  // An interface without a name is no interface to report (no system names one so).
  std::vector<std::pair<std::string, Wide>> sums;
  for (const auto& [interface, days] : ledger.days) {
    if (interface.empty()) continue;
    Wide sum = 0;
    for (const auto& [date, traffic] : days) {
      if (period.Contains(date)) sum += Wide{traffic.received} + traffic.sent;
    }
    sums.emplace_back(interface, sum);
  }
  std::vector<std::string> allowed;
  if (!chosen.empty()) {
    FUZZ_CHECK(chosen_flag->boolean, "the chosen interface is not said to be chosen");
    allowed.push_back(chosen);
  } else {
    FUZZ_CHECK(!chosen_flag->boolean, "an interface said to be chosen when none was");
    Wide most = 0;
    std::uint64_t most_held = 0;
    for (const auto& [interface, sum] : sums) most = std::max(most, sum);
    for (const auto& [interface, sum] : sums) most_held = std::max(most_held, Held(sum));
    for (const bool held : {false, true}) {
      for (const auto& [interface, sum] : sums) {
        if (held ? Held(sum) == most_held : sum == most) {
          allowed.push_back(interface);
          break;
        }
      }
    }
  }
  if (allowed.empty()) {
    FUZZ_CHECK(name->kind == Json::Kind::kNull, "an interface reported from an empty ledger");
    return;
  }
  FUZZ_CHECK(name->kind == Json::Kind::kString, "no interface reported");
  // A name that is not UTF-8 is written with replacement characters: only the sound ones can
  // be compared byte for byte.
  const bool found = std::find(allowed.begin(), allowed.end(), name->text) != allowed.end();
  if (!found && !std::all_of(allowed.begin(), allowed.end(), IsUtf8)) return;
  FUZZ_CHECK(found, "the report is of \"%s\", not of \"%s\"", Printable(name->text).c_str(),
             Printable(allowed.front()).c_str());
}

struct Figures {
  ombrisk::Period period;
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
  std::vector<std::pair<LocalDate, std::pair<std::uint64_t, std::uint64_t>>> days;
};

// `name` is set to the interface reported, when it is known byte for byte: the chosen one, or
// a name of the ledger the JSON gives exactly (one that is not UTF-8 is written changed).
Figures CheckJson(const std::string& out, const ombrisk::LedgerContent& ledger,
                  const std::string& chosen, const LocalDate& today, report::Which which,
                  std::optional<std::string>& name) {
  FUZZ_CHECK(IsUtf8(out), "the JSON is not UTF-8: %s", Printable(out).c_str());
  const std::optional<Json> parsed = JsonReader(out).Document();
  FUZZ_CHECK(parsed && parsed->kind == Json::Kind::kObject, "not a JSON object: %s",
             Printable(out).c_str());
  const Json& json = *parsed;

  const Json* period_name = json.Member("period");
  FUZZ_CHECK(period_name != nullptr &&
                 period_name->text == (which == report::Which::kCurrent ? "current" : "previous"),
             "the period is not the one asked for");
  const Json* plan = json.Member("plan");
  FUZZ_CHECK(plan != nullptr && plan->kind == Json::Kind::kObject, "the JSON has no plan");
  const std::uint64_t start_day = MustCount(plan->Member("start_day"), "start_day");
  FUZZ_CHECK(start_day >= 1 && start_day <= 31, "a start day of %llu",
             static_cast<unsigned long long>(start_day));
  const int start = static_cast<int>(start_day);

  Figures figures;
  const std::optional<LocalDate> first = DateOf(json.Member("first"));
  const std::optional<LocalDate> last = DateOf(json.Member("last"));
  FUZZ_CHECK(first && last && *first <= *last, "the period's dates are no period");
  figures.period = {*first, *last};
  // A period begins on the start day, or on the month's last day when it is shorter, and the
  // next one begins the day after it ends.
  const auto begins_one = [start](const LocalDate& day) {
    return day.day == std::min(start, ombrisk::DaysInMonth(day.year, day.month));
  };
  const LocalDate next = ombrisk::AddDays(*last, 1);
  FUZZ_CHECK(begins_one(*first) && begins_one(next) && (next.month - first->month + 12) % 12 == 1,
             "%s - %s is not a period of start day %d", ombrisk::IsoText(*first).c_str(),
             ombrisk::IsoText(*last).c_str(), start);
  const std::int64_t days = ombrisk::DaysBetween(*first, *last) + 1;
  FUZZ_CHECK(MustCount(json.Member("days"), "days") == static_cast<std::uint64_t>(days),
             "the period's days miscounted");
  const std::uint64_t elapsed = MustCount(json.Member("elapsed_days"), "elapsed_days");
  if (which == report::Which::kCurrent) {
    FUZZ_CHECK(figures.period.Contains(today), "the current period does not hold today");
    FUZZ_CHECK(elapsed == static_cast<std::uint64_t>(ombrisk::DaysBetween(*first, today) + 1),
               "elapsed days miscounted");
  } else {
    FUZZ_CHECK(next <= today && today < ombrisk::AddDays(next, 31) && begins_one(next),
               "the previous period does not end before the current one");
    FUZZ_CHECK(elapsed == static_cast<std::uint64_t>(days), "a past period not wholly elapsed");
  }

  CheckInterface(ledger, chosen, figures.period, json);

  // The rows and their sums, from the ledger's rows of the interface reported.
  const Json* named = json.Member("interface");
  name.reset();
  if (!chosen.empty()) {
    name = chosen;
  } else if (named->kind == Json::Kind::kString && ledger.days.contains(named->text)) {
    name = named->text;
  }
  const Json* rows = json.Member("day_rows");
  FUZZ_CHECK(rows != nullptr && rows->kind == Json::Kind::kArray, "no day rows");
  Wide received = 0;
  Wide sent = 0;
  for (const Json& row : rows->items) {
    const std::optional<LocalDate> date = DateOf(row.Member("date"));
    FUZZ_CHECK(date && figures.period.Contains(*date), "a day row outside the period");
    const std::uint64_t row_received = MustCount(row.Member("received_octets"), "a row's received");
    const std::uint64_t row_sent = MustCount(row.Member("sent_octets"), "a row's sent");
    figures.days.push_back({*date, {row_received, row_sent}});
    received += row_received;
    sent += row_sent;
    const std::optional<double> cost = NumberOf(row.Member("traffic_cost_roubles"), "row cost");
    const std::optional<double> charged = NumberOf(row.Member("cost_roubles"), "row charge");
    FUZZ_CHECK(cost && charged && *charged >= 0.0 && *charged <= *cost,
               "a day charged more than it cost, or less than nothing");
  }
  figures.received = MustCount(json.Member("received_octets"), "received_octets");
  figures.sent = MustCount(json.Member("sent_octets"), "sent_octets");
  FUZZ_CHECK(figures.received == Held(received) && figures.sent == Held(sent),
             "the totals are not the sums of the day rows");
  if (name) {
    std::vector<LocalDate> expected;
    const auto found = ledger.days.find(*name);
    if (found != ledger.days.end()) {
      for (const auto& [date, traffic] : found->second) {
        if (figures.period.Contains(date)) expected.push_back(date);
      }
    }
    FUZZ_CHECK(expected.size() == figures.days.size(), "%zu day rows for %zu rows in the ledger",
               figures.days.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const ombrisk::DayTraffic& traffic = found->second.at(expected[i]);
      FUZZ_CHECK(figures.days[i].first == expected[i] &&
                     figures.days[i].second.first == traffic.received &&
                     figures.days[i].second.second == traffic.sent,
                 "day row %zu is not the ledger's row of %s", i,
                 ombrisk::IsoText(expected[i]).c_str());
    }
  }

  // Money: never below the fee, left amounts never below zero, a projection never below what
  // was spent, and only for a current period past its first day.
  const std::optional<double> fee = NumberOf(plan->Member("fee_roubles"), "fee");
  const std::optional<double> included = NumberOf(plan->Member("included_mb"), "included_mb");
  const std::optional<double> budget = NumberOf(plan->Member("budget_roubles"), "budget");
  FUZZ_CHECK(fee && included && budget && *fee >= 0.0 && *included >= 0.0 && *budget >= 0.0,
             "a plan's figure below zero or missing");
  // Money is shown to the kopeck, the plan as stored: half a kopeck either way.
  constexpr double kHalfKopeck = 0.005;
  const std::optional<double> cost = NumberOf(json.Member("cost_roubles"), "cost_roubles");
  FUZZ_CHECK(cost && *cost >= *fee - kHalfKopeck, "a cost below the fee");
  const std::optional<double> included_left =
      NumberOf(json.Member("included_left_mb"), "included_left_mb");
  FUZZ_CHECK(included_left.has_value() == (*included > 0.0) &&
                 (!included_left || (*included_left >= 0.0 && *included_left <= *included)),
             "what is left of the included traffic is wrong");
  const std::optional<double> budget_left =
      NumberOf(json.Member("budget_left_roubles"), "budget_left_roubles");
  FUZZ_CHECK(budget_left.has_value() == (*budget > 0.0) &&
                 (!budget_left || (*budget_left >= 0.0 && *budget_left <= *budget + kHalfKopeck)),
             "what is left of the budget is wrong");
  const std::optional<double> projected =
      NumberOf(json.Member("projected_cost_roubles"), "projected_cost_roubles");
  const bool projects = which == report::Which::kCurrent && elapsed >= 2;
  FUZZ_CHECK(projected.has_value() == projects, "a projection where none belongs, or none");
  FUZZ_CHECK(!projected || *projected >= *cost, "a projection below the cost so far");
  return figures;
}

void CheckCsv(const std::string& out, const Figures& figures,
              const std::optional<std::string>& name, report::Which which) {
  const std::optional<std::vector<CsvRecord>> records = ReadCsv(out);
  FUZZ_CHECK(records.has_value(), "the CSV does not read: %s", Printable(out).c_str());
  FUZZ_CHECK(records->size() == 2 + figures.days.size(), "%zu CSV records for %zu days",
             records->size(), figures.days.size());
  for (const CsvRecord& record : *records) {
    FUZZ_CHECK(record.size() == 12, "a CSV record of %zu fields: %s", record.size(),
               Printable(out).c_str());
  }
  FUZZ_CHECK((*records)[0][0].text == "record" && (*records)[0][4].text == "received_octets",
             "the CSV header is not first");
  const CsvRecord& period = (*records)[1];
  FUZZ_CHECK(period[0].text == (which == report::Which::kCurrent ? "current" : "previous") &&
                 period[1].text == ombrisk::IsoText(figures.period.first) &&
                 period[2].text == ombrisk::IsoText(figures.period.last) &&
                 period[4].text == std::to_string(figures.received) &&
                 period[5].text == std::to_string(figures.sent),
             "the CSV's period says other than the JSON");
  // The name with its controls made visible; one a spreadsheet would run as a formula after a
  // quote.
  // The name is known when the JSON gives it byte for byte.
  const std::string visible = Visible(name.value_or(std::string()));
  const std::string field =
      !visible.empty() && std::string_view("=+-@'").find(visible.front()) != std::string_view::npos
          ? "'" + visible
          : visible;
  for (std::size_t i = 1; i < records->size(); ++i) {
    if (name) {
      FUZZ_CHECK((*records)[i][3].text == field, "the CSV names \"%s\" for \"%s\"",
                 Printable((*records)[i][3].text).c_str(), Printable(*name).c_str());
    }
    if (i < 2) continue;
    const auto& [date, octets] = figures.days[i - 2];
    const CsvRecord& day = (*records)[i];
    FUZZ_CHECK(day[0].text == "day" && day[1].text == ombrisk::IsoText(date) &&
                   day[2].text == day[1].text && day[4].text == std::to_string(octets.first) &&
                   day[5].text == std::to_string(octets.second) && day[7].text.empty() &&
                   day[10].text.empty(),
               "CSV day %zu says other than the JSON", i - 2);
  }
}

// The text's lines end in a line end, and the day table (its header and a line a day, the last
// lines) is aligned: every line of it as wide as the others.
void CheckText(const std::string& out, const Figures& figures, report::Which which) {
  FUZZ_CHECK(!out.empty() && out.back() == '\n', "the text does not end with a line end");
  // Whatever the interface is named, the text holds no control character but its line ends.
  FUZZ_CHECK(std::none_of(out.begin(), out.end(),
                          [](char c) {
                            const auto byte = static_cast<unsigned char>(c);
                            return (byte < 0x20 && c != '\n') || byte == 0x7F;
                          }),
             "a control character in the text: %s", Printable(out).c_str());
  FUZZ_CHECK(out.starts_with(which == report::Which::kCurrent ? "Период: " : "Прошлый период: "),
             "the text does not begin with its period");
  if (figures.days.empty()) return;
  std::vector<std::string_view> lines;
  std::string_view rest(out);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    lines.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  FUZZ_CHECK(lines.size() >= figures.days.size() + 2, "the text has no day table");
  const auto width = [](std::string_view line) {
    return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
    }));
  };
  const std::size_t table = lines.size() - figures.days.size() - 1;
  FUZZ_CHECK(lines[table - 1].empty(), "no blank line before the day table");
  for (std::size_t i = table; i < lines.size(); ++i) {
    FUZZ_CHECK(width(lines[i]) == width(lines[table]), "the day table is not aligned: %s",
               Printable(out).c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t flags = data[0];
  const report::Which which =
      (flags & 1U) != 0 ? report::Which::kPrevious : report::Which::kCurrent;
  const ombrisk::Locale locale =
      (flags & 2U) != 0 ? ombrisk::Locale::English() : ombrisk::Locale::Russian();
  const bool read_fails = ((flags >> 2U) & 0xFU) == 0xFU;
  const LocalDate today =
      ombrisk::AddDays({2020, 1, 1}, (data[1] | (data[2] << 8U)) % (20 * 365 + 5));

  static FuzzSettings backend;
  backend.Clear();
  std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  std::string chosen;
  for (const settings::Setting* setting : kSettings) {
    const std::size_t end = rest.find('\0');
    const std::string value(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (value.empty()) continue;
    backend.Write(std::string(settings::kApp), std::string(setting->section),
                  std::string(setting->key), value);
    if (setting == &settings::kInterfaceName) chosen = value;
  }
  const ombrisk::SettingsStore store(backend);

  InputLedgerFile file;
  if (read_fails) {
    file.read.outcome = (flags & 0x40U) != 0 ? ombrisk::LedgerRead::Outcome::kLasting
                                             : ombrisk::LedgerRead::Outcome::kNoFile;
    file.read.reason = "Input/output error";
  } else {
    file.read.outcome = ombrisk::LedgerRead::Outcome::kRead;
    file.read.bytes = std::string(rest);
  }

  report::Options options;
  options.action = report::Action::kReport;
  options.which = which;
  std::array<report::Outcome, 3> outcomes;
  const std::array<report::Format, 3> formats = {report::Format::kJson, report::Format::kCsv,
                                                 report::Format::kText};
  for (std::size_t i = 0; i < formats.size(); ++i) {
    options.format = formats[i];
    outcomes[i] = report::Run(options, kProgram, "1.0", file, store, locale, today);
    const report::Outcome& outcome = outcomes[i];
    FUZZ_CHECK(
        outcome.err.empty() ||
            (outcome.err.starts_with(std::string(kProgram) + ": ") && outcome.err.back() == '\n'),
        "a line on standard error that is not the program's: %s", Printable(outcome.err).c_str());
    FUZZ_CHECK(outcome.err == outcomes[0].err, "the forms tell different things on stderr");
    if (read_fails) {
      FUZZ_CHECK(outcome.status == report::kStatusNoLedger && outcome.out.empty() &&
                     outcome.err.find(kPath) != std::string::npos,
                 "a failed read is not status 1 with the file named");
    } else {
      FUZZ_CHECK(outcome.status == report::kStatusOk && !outcome.out.empty(),
                 "a ledger read gives status %d", outcome.status);
    }
  }
  if (read_fails) return 0;

  const ombrisk::LedgerParse parse = ombrisk::ParseLedgerText(file.read.bytes);
  FUZZ_CHECK(!parse.damaged || !outcomes[0].err.empty(), "a damaged ledger reported silently");
  std::optional<std::string> name;
  const Figures figures = CheckJson(outcomes[0].out, parse.content, chosen, today, which, name);
  CheckCsv(outcomes[1].out, figures, name, which);
  CheckText(outcomes[2].out, figures, which);
  return 0;
}
