#include "ledger/ledger_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "text/number_format.h"

namespace ombrisk {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kColumns = 10;
// The columns of the version before: no last_seen, no uncounted_falls.
constexpr std::size_t kOldColumns = 8;
constexpr std::size_t kDayColumns = 5;
constexpr std::size_t kBootColumn = 5;
constexpr std::size_t kSeenColumn = 8;
constexpr std::size_t kFallsColumn = 9;
constexpr std::string_view kOldLedgerHeader =
    "date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,"
    "last_sent_octets";
// A spreadsheet runs a cell that begins with one of these as a formula.
constexpr std::string_view kFormulaStarts = "=+-@\t\r";
// Put before a text field a spreadsheet would run, and so before one that begins with it too,
// so that taking one away on reading always gives the field back.
constexpr char kTextMark = '\'';

// ---- writing ----

bool NeedsMark(std::string_view field) {
  return !field.empty() && (field.front() == kTextMark ||
                            kFormulaStarts.find(field.front()) != std::string_view::npos);
}

bool NeedsQuotes(std::string_view field) {
  if (field.empty()) return false;
  if (field.front() == ' ' || field.back() == ' ') return true;
  return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

// A name or a boot: quoted as CSV quotes, and one that a spreadsheet would run as a formula
// marked as text by a leading apostrophe, inside quotes as spreadsheets expect it.
void AppendField(std::string& out, std::string_view field) {
  const bool mark = NeedsMark(field);
  if (!mark && !NeedsQuotes(field)) {
    out += field;
    return;
  }
  out += '"';
  if (mark) out += kTextMark;
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Fixed notation at its shortest exact form.
void AppendCost(std::string& out, double cost) { out += ShortestFixedText(cost); }

// ---- reading: records ----

struct Record {
  std::vector<std::string> fields;  // the first kColumns
  std::size_t columns = 0;          // all of them: a newer version may have written more
  bool sound = true;
};

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// The most a field may hold as written: a text mark comes on top of the limit.
std::size_t FieldRoom(const std::string& field) {
  return !field.empty() && field.front() == kTextMark ? kLedgerMaxFieldBytes + 1
                                                      : kLedgerMaxFieldBytes;
}

// Reads CSV records one at a time. Memory stays bounded whatever the text: a field keeps at
// most FieldRoom bytes, a record at most kColumns fields; the others are only counted.
class RecordReader {
 public:
  explicit RecordReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }

  Record Next() {
    Record record;
    const std::size_t start = pos_;
    for (;;) {
      std::string field;
      const bool field_sound = AtQuote() ? ReadQuoted(field) : ReadPlain(field);
      if (!field_sound && resume_at_next_line_) {
        // An unclosed quote or an endless quoted field: the quote was most likely stray, so
        // only its line is lost and reading goes on with the next one.
        resume_at_next_line_ = false;
        pos_ = start;
        SkipLine();
        record.sound = false;
        return record;
      }
      record.sound = record.sound && field_sound;
      if (record.fields.size() < kColumns) record.fields.push_back(std::move(field));
      ++record.columns;
      if (AtEnd()) return record;
      if (text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      SkipLineEnd();
      return record;
    }
  }

 private:
  bool AtQuote() const { return !AtEnd() && text_[pos_] == '"'; }

  void SkipLineEnd() {
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
  }

  void SkipLine() {
    while (!AtEnd() && !IsLineEnd(text_[pos_])) ++pos_;
    if (!AtEnd()) SkipLineEnd();
  }

  // Up to the next comma or line end; a quote inside a plain field is damage.
  bool ReadPlain(std::string& field) {
    bool sound = true;
    while (!AtEnd() && text_[pos_] != ',' && !IsLineEnd(text_[pos_])) {
      if (text_[pos_] == '"') sound = false;
      if (field.size() < FieldRoom(field)) {
        field += text_[pos_];
      } else {
        sound = false;
      }
      ++pos_;
    }
    return sound;
  }

  // From the opening quote to the closing one, "" standing for a quote; then a comma, a line
  // end or the end of the text must follow, else the rest of the line is damage.
  bool ReadQuoted(std::string& field) {
    ++pos_;
    for (;;) {
      if (AtEnd() || field.size() > FieldRoom(field)) {
        resume_at_next_line_ = true;
        return false;
      }
      const char c = text_[pos_++];
      if (c != '"') {
        field += c;
      } else if (!AtEnd() && text_[pos_] == '"') {
        field += '"';
        ++pos_;
      } else {
        break;
      }
    }
    if (AtEnd() || text_[pos_] == ',' || IsLineEnd(text_[pos_])) return true;
    while (!AtEnd() && !IsLineEnd(text_[pos_])) ++pos_;
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  bool resume_at_next_line_ = false;
};

// ---- reading: rows ----

bool ParseOctets(std::string_view text, std::uint64_t& value) {
  if (text.empty() || text.front() == '+') return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool ParseCost(std::string_view text, double& value) {
  // from_chars takes no leading "+" and no blanks: the field is the number, nothing else.
  if (text.empty()) return false;
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() &&
         std::isfinite(value) && value >= 0.0;
}

bool EmptyFrom(const std::vector<std::string>& fields, std::size_t first, std::size_t end) {
  return std::all_of(fields.begin() + static_cast<std::ptrdiff_t>(first),
                     fields.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const std::string& field) { return field.empty(); });
}

// Empty is none.
bool ParseFalls(std::string_view text, std::uint32_t& value) {
  value = 0;
  if (text.empty()) return true;
  if (text.front() == '+') return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// A name or a boot as written: one leading apostrophe is the text mark, when the text was
// written with marks. Nullopt when what is left is past the field limit.
std::optional<std::string> TextField(const std::string& field, bool marked) {
  std::string text =
      marked && !field.empty() && field.front() == kTextMark ? field.substr(1) : field;
  if (text.size() > kLedgerMaxFieldBytes) return std::nullopt;
  return text;
}

bool TakeDayRow(const Record& record, bool marked, LedgerContent& content) {
  const std::vector<std::string>& fields = record.fields;
  DayTraffic row;
  bool columns = false;
  if (record.columns == kDayColumns) {
    columns = true;
  } else if (record.columns == kOldColumns) {
    columns = EmptyFrom(fields, kDayColumns, kOldColumns);
  } else if (record.columns >= kColumns) {
    columns = EmptyFrom(fields, kDayColumns, kFallsColumn) &&
              ParseFalls(fields[kFallsColumn], row.uncounted_readings);
  }
  if (!columns) return false;
  const auto name = TextField(fields[1], marked);
  if (!name) return false;
  const auto date = ParseIsoDate(fields[0]);
  if (!date || !ParseOctets(fields[2], row.received) || !ParseOctets(fields[3], row.sent) ||
      !ParseCost(fields[4], row.cost)) {
    return false;
  }
  auto& days = content.days[*name];
  const auto [where, added] = days.try_emplace(*date, row);
  if (added) return true;
  // A second row of the same day: added, unless the sum would no longer be a finite cost.
  if (!std::isfinite(where->second.cost + row.cost)) return false;
  AddTraffic(where->second, row);
  return true;
}

bool TakeLastCounters(const Record& record, bool marked, LedgerContent& content) {
  const std::vector<std::string>& fields = record.fields;
  if (record.columns != kOldColumns && record.columns < kColumns) return false;
  if (!EmptyFrom(fields, 2, kDayColumns)) return false;
  const auto name = TextField(fields[1], marked);
  auto boot = TextField(fields[kBootColumn], marked);
  if (!name || !boot) return false;
  LastCounters last;
  last.boot = std::move(*boot);
  if (!ParseOctets(fields[6], last.received) || !ParseOctets(fields[7], last.sent)) return false;
  if (record.columns >= kColumns) {
    if (!fields[kFallsColumn].empty()) return false;
    if (!fields[kSeenColumn].empty()) {
      last.seen = ParseIsoMoment(fields[kSeenColumn]);
      if (!last.seen) return false;
    }
  }
  content.last[*name] = std::move(last);
  return true;
}

std::string Joined(const std::vector<std::string>& fields) {
  std::string joined;
  for (const std::string& field : fields) {
    if (!joined.empty()) joined += ',';
    joined += field;
  }
  return joined;
}

enum class Header { kNone, kOld, kCurrent };

// Ours: the version before's exactly, or this version's, with whatever a newer one added
// after it.
Header HeaderOf(const Record& record) {
  if (!record.sound) return Header::kNone;
  if (record.columns == kOldColumns && Joined(record.fields) == kOldLedgerHeader) {
    return Header::kOld;
  }
  if (record.columns >= kColumns && Joined(record.fields) == kLedgerHeader) {
    return Header::kCurrent;
  }
  return Header::kNone;
}

bool IsBlankLine(const Record& record) {
  return record.sound && record.columns == 1 && record.fields[0].empty();
}

struct DayRowRef {
  const LocalDate* date;
  const std::string* interface_name;
  const DayTraffic* traffic;
};

}  // namespace

std::string LedgerText(const LedgerContent& content) {
  std::vector<DayRowRef> rows;
  for (const auto& [name, days] : content.days) {
    for (const auto& [date, traffic] : days) rows.push_back({&date, &name, &traffic});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const DayRowRef& a, const DayRowRef& b) {
    return std::tie(*a.date, *a.interface_name) < std::tie(*b.date, *b.interface_name);
  });
  std::string out(kByteOrderMark);
  out += kLedgerHeader;
  out += kLineEnd;
  for (const DayRowRef& row : rows) {
    out += IsoText(*row.date);
    out += ',';
    AppendField(out, *row.interface_name);
    out += ',';
    out += std::to_string(row.traffic->received);
    out += ',';
    out += std::to_string(row.traffic->sent);
    out += ',';
    AppendCost(out, row.traffic->cost);
    out += ",,,,,";
    if (row.traffic->uncounted_readings != 0)
      out += std::to_string(row.traffic->uncounted_readings);
    out += kLineEnd;
  }
  for (const auto& [name, last] : content.last) {
    out += kLastCountersMarker;
    out += ',';
    AppendField(out, name);
    out += ",,,,";
    AppendField(out, last.boot);
    out += ',';
    out += std::to_string(last.received);
    out += ',';
    out += std::to_string(last.sent);
    out += ',';
    if (last.seen) out += IsoMomentText(*last.seen);
    out += ',';
    out += kLineEnd;
  }
  return out;
}

LedgerParse ParseLedgerText(std::string_view text) {
  LedgerParse parse;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  RecordReader reader(text);
  bool first = true;
  // The version before wrote names as they were: an apostrophe was part of the name.
  bool marked = true;
  while (!reader.AtEnd()) {
    const Record record = reader.Next();
    if (IsBlankLine(record)) continue;
    // Without a header first the text was cut short or is not ours; a header further on is
    // another ledger pasted after this one.
    const Header header = HeaderOf(record);
    if (first && header == Header::kNone) parse.damaged = true;
    first = false;
    if (header != Header::kNone) {
      marked = header == Header::kCurrent;
      continue;
    }
    bool taken = false;
    if (record.sound) {
      taken = record.fields[0] == kLastCountersMarker
                  ? TakeLastCounters(record, marked, parse.content)
                  : TakeDayRow(record, marked, parse.content);
    }
    if (!taken) parse.damaged = true;
  }
  // An empty text has lost even its header: it was cut short, not written so.
  if (first) parse.damaged = true;
  return parse;
}

}  // namespace ombrisk
