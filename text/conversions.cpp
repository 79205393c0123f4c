#include "text/conversions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "text/blanks.h"

namespace ombrisk {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void NoNumber(std::string_view text) {
  throw Failure(ErrorCode::kTypeMismatch,
                "Type mismatch: \"" + std::string(text) + "\" is no number");
}

[[noreturn]] void NoDate(std::string_view text) {
  throw Failure(ErrorCode::kTypeMismatch,
                "Type mismatch: \"" + std::string(text) + "\" is no date");
}

// ---- calendar: proleptic Gregorian, days counted from 1970-01-01 -------------------------

constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Ymd {
  std::int64_t year;
  int month;
  int day;
};

Ymd CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
  return {y, static_cast<int>(m), static_cast<int>(d)};
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && LeapYear(y) ? 29 : kDays[static_cast<std::size_t>(m - 1)];
}

// The range of OLE Automation dates: 1 January 100 to 31 December 9999.
constexpr int kFirstYear = 100;
constexpr int kLastYear = 9999;
constexpr std::int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

// ---- short date format --------------------------------------------------------------------

enum class Field { kDay, kMonth, kYear };

struct FormatToken {
  bool field = false;
  Field which = Field::kDay;
  int width = 0;        // the run length of the pattern letter
  std::string literal;  // for a literal token
};

// Splits "dd.MM.yyyy" into fields and literals; text in single quotes is literal.
std::vector<FormatToken> ReadFormat(std::string_view format) {
  std::vector<FormatToken> tokens;
  auto add_literal = [&tokens](char c) {
    if (tokens.empty() || tokens.back().field) tokens.push_back(FormatToken{});
    tokens.back().literal.push_back(c);
  };
  for (std::size_t i = 0; i < format.size();) {
    const char c = format[i];
    if (c == 'd' || c == 'M' || c == 'y') {
      std::size_t j = i;
      while (j < format.size() && format[j] == c) ++j;
      FormatToken token;
      token.field = true;
      token.which = c == 'd' ? Field::kDay : c == 'M' ? Field::kMonth : Field::kYear;
      token.width = static_cast<int>(j - i);
      tokens.push_back(token);
      i = j;
    } else if (c == '\'') {
      std::size_t j = i + 1;
      while (j < format.size() && format[j] != '\'') add_literal(format[j++]);
      i = j + 1;
    } else {
      add_literal(c);
      ++i;
    }
  }
  return tokens;
}

std::string Padded(std::int64_t number, int width) {
  std::string digits = std::to_string(number);
  if (static_cast<int>(digits.size()) < width) {
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  }
  return digits;
}

// Two-digit years follow the usual Windows window: 00-29 are 2000-2029, 30-99 are 1930-1999.
int ExpandYear(int year, int digits) {
  if (digits > 2) return year;
  return year < 30 ? 2000 + year : 1900 + year;
}

// The invisible mark or no-break space the text starts with, by its UTF-8 bytes: how many, and
// whether it stands for a blank. No bytes when the text starts with something else.
struct MarkLength {
  std::size_t bytes = 0;
  bool space = false;
};

MarkLength MarkAt(std::string_view text) {
  auto byte = [&text](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0U;
  };
  if (byte(0) == 0xC2 && byte(1) == 0xA0) return {2, true};   // U+00A0
  if (byte(0) == 0xD8 && byte(1) == 0x9C) return {2, false};  // U+061C
  if (byte(0) != 0xE2) return {};
  const unsigned second = byte(1);
  const unsigned third = byte(2);
  if (second == 0x80 && third == 0xAF) return {3, true};                      // U+202F
  const bool marks = (second == 0x80 && (third == 0x8E || third == 0x8F)) ||  // U+200E, U+200F
                     (second == 0x80 && third >= 0xAA && third <= 0xAE) ||    // U+202A..U+202E
                     (second == 0x81 && third >= 0xA6 && third <= 0xA9);      // U+2066..U+2069
  return marks ? MarkLength{3, false} : MarkLength{};
}

// Marks that steer bidirectional text and show nothing (U+200E, U+200F, U+061C, the embeddings
// and the isolates) are dropped: some locales put them between the fields. No-break spaces
// (U+00A0, U+202F) count as blanks.
std::string WithoutMarks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const MarkLength mark = MarkAt(text);
    if (mark.bytes == 0) {
      out += text.front();
      text.remove_prefix(1);
      continue;
    }
    if (mark.space) out += ' ';
    text.remove_prefix(mark.bytes);
  }
  return out;
}

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (!Blank(c)) out += c;
  }
  return out;
}

// What a date text must look like under a format: its fields in order, the format's own words
// before, between and after them (blanks left out), the characters that may stand alone
// between them, and whether one may follow the last ("yyyy. MM. dd.").
struct DateShape {
  std::vector<Field> order;
  std::array<std::string, 4> words;
  std::string separators = "./-";
  bool trailing_separator = false;
};

DateShape ReadShape(std::string_view format) {
  DateShape shape;
  for (const auto& token : ReadFormat(format)) {
    shape.trailing_separator = !token.field;
    if (token.field) {
      shape.order.push_back(token.which);
      continue;
    }
    const std::string word = WithoutBlanks(token.literal);
    if (shape.order.size() < shape.words.size()) shape.words[shape.order.size()] += word;
    shape.separators += word;
  }
  return shape;
}

struct NumberGroup {
  int value = 0;
  int digits = 0;
};

// A date text split at its runs of digits: the groups, and the text around them without
// blanks (before the first, between each two, after the last).
struct DateParts {
  std::vector<NumberGroup> groups;
  std::vector<std::string> gaps{std::string()};
};

std::optional<DateParts> SplitNumbers(std::string_view text) {
  DateParts parts;
  for (std::size_t i = 0; i < text.size();) {
    if (!Digit(text[i])) {
      if (!Blank(text[i])) parts.gaps.back() += text[i];
      ++i;
      continue;
    }
    NumberGroup group;
    for (; i < text.size() && Digit(text[i]); ++i) {
      if (++group.digits > 4) return std::nullopt;
      group.value = group.value * 10 + (text[i] - '0');
    }
    parts.groups.push_back(group);
    parts.gaps.emplace_back();
  }
  return parts;
}

bool ValidDate(int year, int month, int day) {
  return year >= kFirstYear && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

// The day, the month and the year as numbers in the format's order. Between them the user may
// type any one of ".", "/", "-" or a character of the format's own, or the format's own words
// there, with blanks around it, or blanks alone; before the first and after the last, the
// format's words there or nothing (or one separator after the last when the format ends in
// one). Two-digit (and one-digit) years go through ExpandYear.
std::optional<OleDate> ReadShortDate(std::string_view text, const DateShape& shape) {
  const auto parts = SplitNumbers(text);
  if (!parts || parts->groups.size() != 3 || shape.order.size() != 3) return std::nullopt;
  const auto& gaps = parts->gaps;
  auto lone_separator = [&shape](const std::string& gap) {
    return gap.size() == 1 && shape.separators.find(gap.front()) != std::string::npos;
  };
  if (!gaps[0].empty() && gaps[0] != shape.words[0]) return std::nullopt;
  for (std::size_t i = 1; i <= 2; ++i) {
    if (!gaps[i].empty() && !lone_separator(gaps[i]) && gaps[i] != shape.words[i]) {
      return std::nullopt;
    }
  }
  if (!gaps[3].empty() && !(shape.trailing_separator && lone_separator(gaps[3])) &&
      gaps[3] != shape.words[3]) {
    return std::nullopt;
  }

  int year = 0;
  int month = 0;
  int day = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const NumberGroup& group = parts->groups[i];
    const Field field = shape.order[i];
    if (field != Field::kYear && group.digits > 2) return std::nullopt;
    if (field == Field::kDay) day = group.value;
    if (field == Field::kMonth) month = group.value;
    if (field == Field::kYear) year = ExpandYear(group.value, group.digits);
  }
  if (!ValidDate(year, month, day)) return std::nullopt;
  return DateFromYmd(year, month, day);
}

// Year-month-day with a four-digit year ("2026-12-13"), whatever the locale: the form written
// when the locale's own would not read back.
std::optional<OleDate> ReadNumericDate(std::string_view text) {
  const auto parts = SplitNumbers(text);
  if (!parts || parts->groups.size() != 3 || parts->groups[0].digits != 4) return std::nullopt;
  const auto& gaps = parts->gaps;
  if (!gaps[0].empty() || gaps[1] != "-" || gaps[2] != "-" || !gaps[3].empty()) {
    return std::nullopt;
  }
  const NumberGroup& month = parts->groups[1];
  const NumberGroup& day = parts->groups[2];
  if (month.digits > 2 || day.digits > 2 ||
      !ValidDate(parts->groups[0].value, month.value, day.value)) {
    return std::nullopt;
  }
  return DateFromYmd(parts->groups[0].value, month.value, day.value);
}

std::optional<OleDate> ReadDate(std::string_view text, std::string_view format) {
  const std::string plain = WithoutMarks(text);
  if (const auto date = ReadShortDate(plain, ReadShape(WithoutMarks(format)))) return date;
  return ReadNumericDate(plain);
}

// A decimal number as typed: sign, integer digits, fraction digits (either may be empty).
struct DecimalText {
  bool negative = false;
  std::string_view integer;
  std::string_view fraction;
};

bool AllDigits(std::string_view part) { return std::all_of(part.begin(), part.end(), Digit); }

std::optional<DecimalText> ReadDecimal(std::string_view text, std::string_view separator) {
  DecimalText number;
  std::string_view rest = TrimBlanks(text);
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    number.negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  const auto point = separator.empty() ? std::string_view::npos : rest.find(separator);
  number.integer = rest.substr(0, point);
  if (point != std::string_view::npos) number.fraction = rest.substr(point + separator.size());
  if (number.integer.empty() && number.fraction.empty()) return std::nullopt;
  if (!AllDigits(number.integer) || !AllDigits(number.fraction)) return std::nullopt;
  return number;
}

// Rounds a fraction away by the digits themselves, so a half is a half exactly: ties go to
// the even neighbour.
std::int64_t RoundHalfToEven(std::int64_t whole, std::string_view fraction) {
  if (fraction.empty()) return whole;
  const char first = fraction.front();
  const bool above_half = fraction.substr(1).find_first_not_of('0') != std::string_view::npos;
  const bool tie = first == '5' && !above_half;
  if (first > '5' || (first == '5' && above_half) || (tie && whole % 2 == 1)) return whole + 1;
  return whole;
}

// The date in the format's fields; quoted words, marks and every other character as they stand.
std::string FormattedDate(const Ymd& ymd, std::string_view format) {
  std::string text;
  for (const auto& token : ReadFormat(format)) {
    if (!token.field) {
      text += token.literal;
      continue;
    }
    switch (token.which) {
      case Field::kDay:
        text += Padded(ymd.day, token.width >= 2 ? 2 : 1);
        break;
      case Field::kMonth:
        text += Padded(ymd.month, token.width >= 2 ? 2 : 1);
        break;
      case Field::kYear:
        text += token.width <= 2 ? Padded(ymd.year % 100, token.width) : Padded(ymd.year, 4);
        break;
    }
  }
  return text;
}

}  // namespace

std::int16_t TextToInt16(std::string_view text, const Locale& locale) {
  const auto number = ReadDecimal(text, locale.decimal_separator);
  if (!number) NoNumber(text);
  std::string_view integer = number->integer;
  while (!integer.empty() && integer.front() == '0') integer.remove_prefix(1);
  if (integer.size() > 5) throw Failure(ErrorCode::kOverflow, "Overflow: " + std::string(text));
  std::int64_t whole = 0;
  for (char c : integer) whole = whole * 10 + (c - '0');
  const std::int64_t magnitude = RoundHalfToEven(whole, number->fraction);
  const std::int64_t value = number->negative ? -magnitude : magnitude;
  if (value < INT16_MIN || value > INT16_MAX) {
    throw Failure(ErrorCode::kOverflow, "Overflow: " + std::string(text));
  }
  return static_cast<std::int16_t>(value);
}

OleDate DateFromYmd(int year, int month, int day) {
  return static_cast<OleDate>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochDays);
}

OleDate TextToDate(std::string_view text, const Locale& locale) {
  const auto date = ReadDate(text, locale.short_date_format);
  if (!date) NoDate(text);
  return *date;
}

// The date part of an OLE date is its whole days towards zero: -1.25 is 29 December 1899,
// six in the morning. A value outside 100-01-01 .. 9999-12-31, or not finite, is an overflow.
std::string DateToShortText(OleDate date, const Locale& locale) {
  const double whole = std::trunc(date);
  if (!std::isfinite(date) || whole < DateFromYmd(kFirstYear, 1, 1) ||
      whole > DateFromYmd(kLastYear, 12, 31)) {
    throw Failure(ErrorCode::kOverflow, "Overflow: no date");
  }
  const Ymd ymd = CivilFromDays(static_cast<std::int64_t>(whole) + kEpochDays);
  std::string text = FormattedDate(ymd, locale.short_date_format);
  if (ReadDate(text, locale.short_date_format) == whole) return text;
  // Day names, fields run together, or a two-digit year outside its window: the day would not
  // come back, so the numeric form every locale reads goes out instead.
  std::string numeric = Padded(ymd.year, 4) + "-" + Padded(ymd.month, 2) + "-" + Padded(ymd.day, 2);
  if (ReadDate(numeric, locale.short_date_format) == whole) return numeric;
  return text;
}

}  // namespace ombrisk
