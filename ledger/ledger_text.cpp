#include "ledger/ledger_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "text/number_format.h"

namespace ombrisk {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
// This version's columns with a tariff's; a newer version may write more after them.
constexpr std::size_t kColumns = 25;
// This version's without (and the version before's): read as strictly.
constexpr std::size_t kShownColumns = 12;
// The version before's: no shown names, read as strictly.
constexpr std::size_t kIndexedColumns = 11;
// The one before it: no interface index, the readings column named for falls alone.
constexpr std::size_t kPreviousColumns = 10;
// The version before that: no last_seen, no falls.
constexpr std::size_t kOldColumns = 8;
constexpr std::size_t kDayColumns = 5;
constexpr std::size_t kBootColumn = 5;
constexpr std::size_t kSeenColumn = 8;
constexpr std::size_t kReadingsColumn = 9;
constexpr std::size_t kIndexColumn = 10;
constexpr std::size_t kShownColumn = 11;
constexpr std::size_t kBandColumn = 12;
constexpr std::size_t kBilledReceivedColumn = 13;
constexpr std::size_t kBilledSentColumn = 14;
constexpr std::size_t kOutsideColumn = 15;
constexpr std::size_t kKindColumn = 16;
constexpr std::size_t kCorrectedOctetsColumn = 17;
constexpr std::size_t kCorrectedRoublesColumn = 18;
constexpr std::size_t kPieceStartColumn = 19;
constexpr std::size_t kPieceReceivedColumn = 20;
constexpr std::size_t kPieceSentColumn = 21;
constexpr std::size_t kPieceFirstColumn = 22;
constexpr std::size_t kNetworkColumn = 23;
constexpr std::size_t kNetworkNameColumn = 24;
constexpr std::string_view kCorrectionKind = "correction";
constexpr std::string_view kYes = "1";
constexpr std::string_view kIndexedLedgerHeader =
    "date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,"
    "last_sent_octets,last_seen,uncounted_readings,last_interface_index";
constexpr std::string_view kPreviousLedgerHeader =
    "date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,"
    "last_sent_octets,last_seen,uncounted_falls";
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

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A reader that trims blanks around a bare field (many spreadsheets do) would lose them: a
// field with a blank at either end is quoted, as is one that holds a separator or a quote.
bool NeedsQuotes(std::string_view field) {
  if (field.empty()) return false;
  if (IsBlank(field.front()) || IsBlank(field.back())) return true;
  return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

// A name or a boot.
void AppendField(std::string& out, std::string_view field) { out += CsvField(field); }

// Fixed notation at its shortest exact form.
void AppendCost(std::string& out, double cost) { out += ShortestFixedText(cost); }

// ---- reading: records ----

struct Record {
  std::vector<std::string> fields;  // the first kColumns
  std::size_t columns = 0;          // all of them: a newer version may have written more
  std::size_t line = 0;             // where it begins, counted from 1
  // A line end followed it. The program ends every line, the last one too, with CR LF: a line
  // without one was cut short, and its last field may have lost digits.
  bool ended = false;
  std::string fault;  // why the record is not sound; empty when it is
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
  // The line the reading is on, counted from 1.
  std::size_t Line() const { return line_; }

  // `cut_at_open_quote`: a quote still open at the end of the text is taken for a text cut
  // inside a quoted field, whose lines may look like rows: the record runs to the end.
  // Otherwise the quote is taken for a stray one.
  Record Next(bool cut_at_open_quote) {
    Record record;
    record.line = line_;
    const std::size_t start = pos_;
    for (;;) {
      std::string field;
      std::string_view fault = AtQuote() ? ReadQuoted(field) : ReadPlain(field);
      if (!fault.empty() && resume_at_next_line_ && cut_at_open_quote && AtEnd()) {
        resume_at_next_line_ = false;
        record.fault = fault;
        return record;  // not ended: cut short
      }
      if (!fault.empty() && resume_at_next_line_) {
        // An unclosed quote or an endless quoted field: the quote was most likely stray, so
        // only its line is lost and reading goes on with the next one.
        resume_at_next_line_ = false;
        pos_ = start;
        line_ = record.line;
        record.ended = SkipLine();
        record.fault = fault;
        return record;
      }
      if (record.fault.empty()) record.fault = fault;
      if (record.fields.size() < kColumns) record.fields.push_back(std::move(field));
      ++record.columns;
      if (AtEnd()) return record;
      if (text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      record.ended = SkipLineEnd();
      return record;
    }
  }

 private:
  bool AtQuote() const { return !AtEnd() && text_[pos_] == '"'; }

  // True when what it passed ends the line for sure: a lone carriage return at the very end
  // may be a CR LF that lost its line feed.
  bool SkipLineEnd() {
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
    return !AtEnd() || text_[pos_ - 1] == '\n';
  }

  bool SkipLine() {
    while (!AtEnd() && !IsLineEnd(text_[pos_])) ++pos_;
    return !AtEnd() && SkipLineEnd();
  }

  // Up to the next comma or line end; a quote inside a plain field is damage.
  std::string_view ReadPlain(std::string& field) {
    std::string_view fault;
    while (!AtEnd() && text_[pos_] != ',' && !IsLineEnd(text_[pos_])) {
      if (text_[pos_] == '"' && fault.empty()) fault = "a quote inside a plain field";
      if (field.size() < FieldRoom(field)) {
        field += text_[pos_];
      } else if (fault.empty()) {
        fault = "a field past 1024 bytes";
      }
      ++pos_;
    }
    return fault;
  }

  // From the opening quote to the closing one, "" standing for a quote; then a comma, a line
  // end or the end of the text must follow, else the rest of the line is damage.
  std::string_view ReadQuoted(std::string& field) {
    ++pos_;
    for (;;) {
      if (AtEnd() || field.size() > FieldRoom(field)) {
        resume_at_next_line_ = true;
        return AtEnd() ? "an unclosed quote" : "a quoted field past 1024 bytes";
      }
      const char c = text_[pos_++];
      if (c == '\n' || (c == '\r' && (AtEnd() || text_[pos_] != '\n'))) ++line_;
      if (c != '"') {
        field += c;
      } else if (!AtEnd() && text_[pos_] == '"') {
        field += '"';
        ++pos_;
      } else {
        break;
      }
    }
    if (AtEnd() || text_[pos_] == ',' || IsLineEnd(text_[pos_])) return {};
    while (!AtEnd() && !IsLineEnd(text_[pos_])) ++pos_;
    return "text after a closing quote";
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  bool resume_at_next_line_ = false;
};

// ---- reading: rows ----

// How the rows under a header are read.
struct Section {
  // Under this version's header (or a newer one's) every row has exactly the header's columns
  // and every field its form, and the rows end with the end row. Under an older header, or
  // none, the rows are read as the versions before read them.
  bool strict = false;
  std::size_t columns = 0;  // the header's, when strict
  bool marked = true;       // names and boots were written with text marks
  bool shown = false;       // rows carry the shown name (this version's header)
  bool tariff = false;      // and the tariff's columns after it
  bool ended = false;       // the end row was read
};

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
  end = std::min(end, fields.size());
  if (first >= end) return true;
  return std::all_of(fields.begin() + static_cast<std::ptrdiff_t>(first),
                     fields.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const std::string& field) { return field.empty(); });
}

// A whole decimal number of its type, or empty for 0.
template <typename Number>
bool ParseCount(std::string_view text, Number& value) {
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

std::string ColumnsFault(const Record& record, const Section& section) {
  std::string fault =
      std::to_string(record.columns) + (record.columns == 1 ? " column" : " columns");
  if (section.strict) return fault + ", not " + std::to_string(section.columns);
  return fault + ", which no version writes";
}

// The columns of a day row besides the first five; an empty fault when they are its own.
std::string DayRowColumns(const Record& record, const Section& section, DayTraffic& row) {
  const std::vector<std::string>& fields = record.fields;
  const std::string_view counters = "counters in a day row";
  if (section.strict) {
    if (record.columns != section.columns) return ColumnsFault(record, section);
    if (!EmptyFrom(fields, kDayColumns, kReadingsColumn) || !fields[kIndexColumn].empty()) {
      return std::string(counters);
    }
  } else if (record.columns == kOldColumns) {
    if (!EmptyFrom(fields, kDayColumns, kOldColumns)) return std::string(counters);
  } else if (record.columns >= kPreviousColumns) {
    if (!EmptyFrom(fields, kDayColumns, kReadingsColumn)) return std::string(counters);
  } else if (record.columns != kDayColumns) {
    return ColumnsFault(record, section);
  }
  if (record.columns > kReadingsColumn &&
      !ParseCount(fields[kReadingsColumn], row.uncounted_readings)) {
    return "a bad count of uncounted readings";
  }
  return {};
}

// Where the sound rows go: all into the content, or only the day rows a filter keeps.
struct Rows {
  LedgerContent& content;
  const DayRowFilter* keep = nullptr;
  // The costs of the day rows the filter left out, added up: while the sum stays below half
  // the largest double, no two rows of a day left out could have added up past it.
  double left_out_cost = 0.0;
};

// The row's shown name as written, once its columns are known to be there: empty for none
// (and under the headers before this one), nullopt when past the field limit.
std::optional<std::string> ShownField(const Record& record, const Section& section) {
  if (!section.shown) return std::string();
  return TextField(record.fields[kShownColumn], section.marked);
}

// A sound row's shown name: the later row of an interface that has one counts.
void NoteShown(LedgerContent& content, const std::string& name, std::string shown) {
  if (!shown.empty()) content.shown.insert_or_assign(name, std::move(shown));
}

// A whole decimal number of octets or empty for none.
bool ParseOptionalOctets(std::string_view text, std::optional<std::uint64_t>& value) {
  value.reset();
  if (text.empty()) return true;
  std::uint64_t octets = 0;
  if (!ParseOctets(text, octets)) return false;
  value = octets;
  return true;
}

// "1" or empty for no.
bool ParseFlag(std::string_view text, bool& value) {
  value = text == kYes;
  return value || text.empty();
}

// A day row's tariff columns (under the tariff's header): its band (empty outside every band),
// what the tariff bills and whether it left the package alone; nothing of a correction or a
// piece.
std::string TariffDayColumns(const Record& record, DayTraffic& row, int& band) {
  const std::vector<std::string>& fields = record.fields;
  if (!EmptyFrom(fields, kKindColumn, kNetworkColumn))
    return "a correction or a piece in a day row";
  band = kNoBand;
  if (!fields[kBandColumn].empty()) {
    int number = 0;
    if (!ParseCount(fields[kBandColumn], number) || number < 1 || number > kMaxTariffBands) {
      return "a bad band";
    }
    band = number - 1;
  }
  if (!ParseOptionalOctets(fields[kBilledReceivedColumn], row.billed_received) ||
      !ParseOptionalOctets(fields[kBilledSentColumn], row.billed_sent)) {
    return "a bad number of billed octets";
  }
  // Written only where it is not the octets themselves.
  if (row.billed_received == row.received || row.billed_sent == row.sent) {
    return "billed octets equal to the octets";
  }
  if (!ParseFlag(fields[kOutsideColumn], row.outside_package)) return "a bad package flag";
  if (row.outside_package && band == kNoBand) return "outside the package outside every band";
  return {};
}

// A day row's network (under the longer header): its id and name, both texts like a name; a
// name without an id is none of a network's.
std::string NetworkColumns(const Record& record, const Section& section, std::string& network,
                           std::string& network_name) {
  const auto id = TextField(record.fields[kNetworkColumn], section.marked);
  const auto name = TextField(record.fields[kNetworkNameColumn], section.marked);
  if (!id || !name) return "a network past 1024 bytes";
  if (id->empty() && !name->empty()) return "a network's name without its id";
  network = *id;
  network_name = *name;
  return {};
}

std::string TakeDayRow(const Record& record, const Section& section, Rows& rows) {
  const std::vector<std::string>& fields = record.fields;
  DayTraffic row;
  if (std::string fault = DayRowColumns(record, section, row); !fault.empty()) return fault;
  const auto name = TextField(fields[1], section.marked);
  if (!name) return "a name past 1024 bytes";
  auto shown = ShownField(record, section);
  if (!shown) return "a shown name past 1024 bytes";
  const auto date = ParseIsoDate(fields[0]);
  if (!date) return "a bad date";
  if (!ParseOctets(fields[2], row.received) || !ParseOctets(fields[3], row.sent)) {
    return "a bad number of octets";
  }
  if (!ParseCost(fields[4], row.cost)) return "a bad cost";
  int band = kNoBand;
  std::string network;
  std::string network_name;
  if (section.tariff) {
    if (std::string fault = TariffDayColumns(record, row, band); !fault.empty()) return fault;
    if (std::string fault = NetworkColumns(record, section, network, network_name);
        !fault.empty()) {
      return fault;
    }
    if (!network_name.empty()) rows.content.network_names.insert_or_assign(network, network_name);
  }
  auto& days = rows.content.days[*name];
  if (rows.keep != nullptr && !(*rows.keep)(*date, *name)) {
    // Left out, but sound: its shown name still counts.
    rows.left_out_cost += row.cost;
    NoteShown(rows.content, *name, std::move(*shown));
    return {};
  }
  DayTraffic* kept = nullptr;
  bool added = false;
  if (band == kNoBand && network.empty()) {
    const auto emplaced = days.try_emplace(*date, row);
    kept = &emplaced.first->second;
    added = emplaced.second;
  } else {
    const auto emplaced =
        rows.content.band_days[*name].try_emplace(BandDay{*date, band, std::move(network)}, row);
    kept = &emplaced.first->second;
    added = emplaced.second;
  }
  if (!added) {
    // A second row of the same day: added, unless the sum would no longer be a finite cost.
    if (!std::isfinite(kept->cost + row.cost)) return "a cost past what adds up";
    AddTraffic(*kept, row);
  }
  NoteShown(rows.content, *name, std::move(*shown));
  return {};
}

// The open rounding piece of a counters row: its four columns all empty, or all there.
std::string PieceColumns(const std::vector<std::string>& fields, LastCounters& last) {
  if (!EmptyFrom(fields, kNetworkColumn, kColumns)) return "a network in a counters row";
  if (EmptyFrom(fields, kPieceStartColumn, kNetworkColumn)) return {};
  RoundingPiece piece;
  const auto start = ParseIsoMoment(fields[kPieceStartColumn]);
  if (!start) return "a bad piece start";
  piece.start = *start;
  if (!ParseOctets(fields[kPieceReceivedColumn], piece.received) ||
      !ParseOctets(fields[kPieceSentColumn], piece.sent)) {
    return "a bad piece count";
  }
  if (!ParseFlag(fields[kPieceFirstColumn], piece.first)) return "a bad piece flag";
  last.piece = piece;
  return {};
}

// A correction: its date, interface and shown name, zero traffic (so that a version that
// knows no corrections reads an empty day), and the two differences.
std::string TakeCorrection(const Record& record, const Section& section, LedgerContent& content) {
  const std::vector<std::string>& fields = record.fields;
  if (record.columns != section.columns) return ColumnsFault(record, section);
  if (fields[2] != "0" || fields[3] != "0" || fields[4] != "0") return "traffic in a correction";
  if (!EmptyFrom(fields, kDayColumns, kShownColumn) ||
      !EmptyFrom(fields, kBandColumn, kKindColumn) ||
      !EmptyFrom(fields, kPieceStartColumn, kColumns)) {
    return "other columns in a correction";
  }
  const auto name = TextField(fields[1], section.marked);
  if (!name) return "a name past 1024 bytes";
  auto shown = TextField(fields[kShownColumn], section.marked);
  if (!shown) return "a shown name past 1024 bytes";
  Correction correction;
  const auto date = ParseIsoDate(fields[0]);
  if (!date) return "a bad date";
  correction.date = *date;
  const std::string& octets = fields[kCorrectedOctetsColumn];
  const std::string& roubles = fields[kCorrectedRoublesColumn];
  if (!octets.empty()) {
    const auto result =
        std::from_chars(octets.data(), octets.data() + octets.size(), correction.octets);
    if (result.ec != std::errc() || result.ptr != octets.data() + octets.size()) {
      return "a bad corrected number of octets";
    }
  }
  if (!roubles.empty()) {
    const auto result = std::from_chars(roubles.data(), roubles.data() + roubles.size(),
                                        correction.roubles, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != roubles.data() + roubles.size() ||
        !std::isfinite(correction.roubles)) {
      return "a bad corrected sum";
    }
  }
  content.corrections[*name].push_back(correction);
  NoteShown(content, *name, std::move(*shown));
  return {};
}

std::string TakeLastCounters(const Record& record, const Section& section, LedgerContent& content) {
  const std::vector<std::string>& fields = record.fields;
  if (section.strict ? record.columns != section.columns
                     : record.columns != kOldColumns && record.columns < kPreviousColumns) {
    return ColumnsFault(record, section);
  }
  if (!EmptyFrom(fields, 2, kDayColumns)) return "traffic in a counters row";
  const auto name = TextField(fields[1], section.marked);
  auto boot = TextField(fields[kBootColumn], section.marked);
  if (!name || !boot) return "a name or boot past 1024 bytes";
  auto shown = ShownField(record, section);
  if (!shown) return "a shown name past 1024 bytes";
  LastCounters last;
  last.boot = std::move(*boot);
  if (!ParseOctets(fields[6], last.received) || !ParseOctets(fields[7], last.sent)) {
    return "a bad counter";
  }
  if (record.columns >= kPreviousColumns) {
    if (!fields[kReadingsColumn].empty()) return "uncounted readings in a counters row";
    if (!fields[kSeenColumn].empty()) {
      last.seen = ParseIsoMoment(fields[kSeenColumn]);
      if (!last.seen) return "a bad time";
    }
  }
  // The versions before wrote no index: what such a row holds there is not one.
  if (section.strict && !ParseCount(fields[kIndexColumn], last.identity)) {
    return "a bad interface index";
  }
  if (section.tariff) {
    if (!EmptyFrom(fields, kBandColumn, kPieceStartColumn)) return "day columns in a counters row";
    if (std::string fault = PieceColumns(fields, last); !fault.empty()) return fault;
  }
  content.last[*name] = std::move(last);
  NoteShown(content, *name, std::move(*shown));
  return {};
}

std::string TakeEndRow(const Record& record, Section& section) {
  if (record.columns != section.columns) return ColumnsFault(record, section);
  // Its own version's columns: what a newer one wrote after them is not ours.
  const std::size_t own = section.tariff  ? kColumns
                          : section.shown ? kShownColumns
                                          : kIndexedColumns;
  if (!EmptyFrom(record.fields, 1, own)) {
    return "an end row with fields";
  }
  section.ended = true;
  return {};
}

std::string Joined(const std::vector<std::string>& fields, std::size_t count) {
  std::string joined;
  for (std::size_t i = 0; i < count && i < fields.size(); ++i) {
    if (i != 0) joined += ',';
    joined += fields[i];
  }
  return joined;
}

// Ours: this version's or one of the two before it, either with whatever a newer one added
// after it, or the oldest exactly.
std::optional<Section> HeaderOf(const Record& record) {
  // Every header begins with the date's column: a row (nearly every record) is told at once.
  if (!record.fault.empty() || record.fields.empty() || record.fields[0] != "date") {
    return std::nullopt;
  }
  if (record.columns >= kColumns && Joined(record.fields, kColumns) == kTariffLedgerHeader) {
    return Section{.strict = true, .columns = record.columns, .shown = true, .tariff = true};
  }
  if (record.columns >= kShownColumns && Joined(record.fields, kShownColumns) == kLedgerHeader) {
    return Section{.strict = true, .columns = record.columns, .shown = true};
  }
  if (record.columns >= kIndexedColumns &&
      Joined(record.fields, kIndexedColumns) == kIndexedLedgerHeader) {
    return Section{.strict = true, .columns = record.columns};
  }
  if (record.columns >= kPreviousColumns &&
      Joined(record.fields, kPreviousColumns) == kPreviousLedgerHeader) {
    return Section{};
  }
  if (record.columns == kOldColumns && Joined(record.fields, kOldColumns) == kOldLedgerHeader) {
    // The version before that wrote names as they were: an apostrophe was part of the name.
    return Section{.marked = false};
  }
  return std::nullopt;
}

bool IsBlankLine(const Record& record) {
  return record.fault.empty() && record.columns == 1 && record.fields[0].empty();
}

std::string TakeRow(const Record& record, Section& section, Rows& rows) {
  if (!record.fault.empty()) return record.fault;
  if (section.ended) return "after the end row";
  if (record.fields[0] == kLastCountersMarker) {
    return TakeLastCounters(record, section, rows.content);
  }
  if (section.strict && record.fields[0] == kLedgerEndMarker) return TakeEndRow(record, section);
  if (section.tariff && record.columns > kKindColumn &&
      record.fields[kKindColumn] == kCorrectionKind) {
    return TakeCorrection(record, section, rows.content);
  }
  if (section.tariff && record.columns > kKindColumn && !record.fields[kKindColumn].empty()) {
    return "a kind of row no version writes";
  }
  return TakeDayRow(record, section, rows);
}

void Damage(LedgerParse& parse, std::size_t line, std::string reason) {
  parse.damaged = true;
  parse.damage.push_back({line, std::move(reason)});
}

struct DayRowRef {
  const LocalDate* date;
  const std::string* interface_name;
  std::string_view shown_name;
  const DayTraffic* traffic;
  int band = kNoBand;
  std::string_view network = {};
  std::string_view network_name = {};
};

// The interface's shown name in `shown`, empty for none.
std::string_view ShownOf(const std::map<std::string, std::string>& shown,
                         const std::string& interface_name) {
  const auto found = shown.find(interface_name);
  return found == shown.end() ? std::string_view() : std::string_view(found->second);
}

}  // namespace

std::string CsvField(std::string_view text) {
  const bool mark = NeedsMark(text);
  if (!mark && !NeedsQuotes(text)) return std::string(text);
  std::string field = "\"";
  if (mark) field += kTextMark;
  for (const char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

void AppendLedgerHead(std::string& out, bool tariff) {
  out += kByteOrderMark;
  out += tariff ? kTariffLedgerHeader : kLedgerHeader;
  out += kLineEnd;
}

bool NeedsTariffColumns(const LedgerContent& content) {
  if (!content.corrections.empty()) return true;
  for (const auto& [name, rows] : content.band_days) {
    if (!rows.empty()) return true;
  }
  for (const auto& [name, last] : content.last) {
    if (last.piece) return true;
  }
  for (const auto& [name, days] : content.days) {
    for (const auto& [date, row] : days) {
      if (row.billed_received || row.billed_sent || row.outside_package) return true;
    }
  }
  return false;
}

void AppendDayRow(std::string& out, const LocalDate& date, std::string_view interface_name,
                  std::string_view shown_name, const DayTraffic& traffic, bool tariff, int band,
                  std::string_view network, std::string_view network_name) {
  out += IsoText(date);
  out += ',';
  AppendField(out, interface_name);
  out += ',';
  out += std::to_string(traffic.received);
  out += ',';
  out += std::to_string(traffic.sent);
  out += ',';
  AppendCost(out, traffic.cost);
  out += ",,,,,";
  if (traffic.uncounted_readings != 0) out += std::to_string(traffic.uncounted_readings);
  out += ",,";
  AppendField(out, shown_name);
  if (tariff) {
    out += ',';
    if (band != kNoBand) out += std::to_string(band + 1);
    out += ',';
    if (traffic.billed_received) out += std::to_string(*traffic.billed_received);
    out += ',';
    if (traffic.billed_sent) out += std::to_string(*traffic.billed_sent);
    out += ',';
    if (traffic.outside_package) out += kYes;
    out += ",,,,,,,,";
    AppendField(out, network);
    out += ',';
    if (!network.empty()) AppendField(out, network_name);
  }
  out += kLineEnd;
}

void AppendLedgerTail(std::string& out, const std::map<std::string, LastCounters>& last_counters,
                      const std::map<std::string, std::string>& shown,
                      const std::map<std::string, std::vector<Correction>>& corrections,
                      bool tariff) {
  if (tariff) {
    for (const auto& [name, typed] : corrections) {
      for (const Correction& correction : typed) {
        out += IsoText(correction.date);
        out += ',';
        AppendField(out, name);
        out += ",0,0,0,,,,,,,";
        AppendField(out, ShownOf(shown, name));
        out += ",,,,,";
        out += kCorrectionKind;
        out += ',';
        out += std::to_string(correction.octets);
        out += ',';
        AppendCost(out, correction.roubles);
        out += ",,,,,,";
        out += kLineEnd;
      }
    }
  }
  for (const auto& [name, last] : last_counters) {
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
    out += ",,";
    if (last.identity != 0) out += std::to_string(last.identity);
    out += ',';
    AppendField(out, ShownOf(shown, name));
    if (tariff) {
      out += ",,,,,,,,";
      if (last.piece) {
        out += IsoMomentText(last.piece->start);
        out += ',';
        out += std::to_string(last.piece->received);
        out += ',';
        out += std::to_string(last.piece->sent);
        out += ',';
        if (last.piece->first) out += kYes;
      } else {
        out += ",,,";
      }
      out += ",,";
    }
    out += kLineEnd;
  }
  // The end row: without it the text was cut short, however whole its last line looks.
  out += kLedgerEndMarker;
  out.append((tariff ? kColumns : kShownColumns) - 1, ',');
  out += kLineEnd;
}

std::string LedgerText(const LedgerContent& content) {
  std::vector<DayRowRef> rows;
  for (const auto& [name, days] : content.days) {
    const std::string_view shown = ShownOf(content.shown, name);
    for (const auto& [date, traffic] : days) rows.push_back({&date, &name, shown, &traffic});
  }
  for (const auto& [name, days] : content.band_days) {
    const std::string_view shown = ShownOf(content.shown, name);
    for (const auto& [day, traffic] : days) {
      rows.push_back({&day.date, &name, shown, &traffic, day.band, day.network,
                      ShownOf(content.network_names, day.network)});
    }
  }
  std::stable_sort(rows.begin(), rows.end(), [](const DayRowRef& a, const DayRowRef& b) {
    return std::tie(*a.date, *a.interface_name, a.band, a.network) <
           std::tie(*b.date, *b.interface_name, b.band, b.network);
  });
  const bool tariff = NeedsTariffColumns(content);
  std::string out;
  AppendLedgerHead(out, tariff);
  for (const DayRowRef& row : rows) {
    AppendDayRow(out, *row.date, *row.interface_name, row.shown_name, *row.traffic, tariff,
                 row.band, row.network, row.network_name);
  }
  AppendLedgerTail(out, content.last, content.shown, content.corrections, tariff);
  return out;
}

namespace {

LedgerParse Parse(std::string_view text, Rows& rows) {
  LedgerParse parse;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  RecordReader reader(text);
  bool first = true;
  bool cut = false;
  // Without a header the rows are read as any version wrote them.
  Section section;
  const auto close_section = [&parse, &section](std::size_t line) {
    if (section.strict && !section.ended) {
      Damage(parse, line, "no end row: cut short, later rows may be missing");
    }
  };
  while (!reader.AtEnd()) {
    // This version's own text has no stray quotes.
    const Record record = reader.Next(section.strict);
    if (IsBlankLine(record)) continue;
    const bool was_first = std::exchange(first, false);
    if (!record.ended) {
      // Only the last record can lack its line end: the text was cut inside it.
      cut = true;
      Damage(parse, record.line,
             "skipped: cut short, " + (record.fault.empty() ? "no line end" : record.fault));
      continue;
    }
    // A header further on is another ledger pasted after this one.
    if (const std::optional<Section> header = HeaderOf(record)) {
      close_section(record.line);
      section = *header;
      continue;
    }
    // Without a header first the text was cut short or is not ours.
    if (was_first) Damage(parse, record.line, "no header");
    if (std::string fault = TakeRow(record, section, rows); !fault.empty()) {
      Damage(parse, record.line, "skipped: " + fault);
    }
  }
  // A cut last line says already that the rest is missing.
  if (!cut) close_section(reader.Line());
  // An empty text has lost even its header: it was cut short, not written so.
  if (first) Damage(parse, 1, "empty: no header");
  return parse;
}

}  // namespace

LedgerParse ParseLedgerText(std::string_view text) {
  LedgerContent content;
  Rows rows{content};
  LedgerParse parse = Parse(text, rows);
  parse.content = std::move(content);
  return parse;
}

LedgerParse ParseLedgerText(std::string_view text, const DayRowFilter& keep) {
  LedgerContent content;
  Rows rows{content, &keep};
  LedgerParse parse = Parse(text, rows);
  if (rows.left_out_cost > std::numeric_limits<double>::max() / 2) {
    // Costs this large left out might have made a day's sum pass the largest double, which
    // is damage the text must report: read it whole, then leave the rows out.
    parse = ParseLedgerText(text);
    for (auto& entry : parse.content.days) {
      const std::string& name = entry.first;
      std::erase_if(entry.second,
                    [&keep, &name](const auto& day) { return !keep(day.first, name); });
    }
    // The rows of bands and networks as well; an interface none of them is kept of has none,
    // as the filtered parse leaves it.
    for (auto& [name, bands] : parse.content.band_days) {
      std::erase_if(bands,
                    [&keep, &name = name](const auto& row) { return !keep(row.first.date, name); });
    }
    std::erase_if(parse.content.band_days, [](const auto& entry) { return entry.second.empty(); });
    return parse;
  }
  parse.content = std::move(content);
  return parse;
}

}  // namespace ombrisk
