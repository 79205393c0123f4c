#include "text/conversions.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/failure.h"

namespace ombrisk {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  return text;
}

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

}  // namespace

std::int16_t TextToInt16(std::string_view text, const Locale& locale) {
  std::string_view rest = TrimBlanks(text);
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  std::string_view integer;
  std::string_view fraction;
  const auto& separator = locale.decimal_separator;
  const auto point = separator.empty() ? std::string_view::npos : rest.find(separator);
  if (point == std::string_view::npos) {
    integer = rest;
  } else {
    integer = rest.substr(0, point);
    fraction = rest.substr(point + separator.size());
  }
  auto all_digits = [](std::string_view part) {
    for (char c : part) {
      if (!Digit(c)) return false;
    }
    return true;
  };
  if ((integer.empty() && fraction.empty()) || !all_digits(integer) || !all_digits(fraction)) {
    NoNumber(text);
  }

  // The value is taken from the decimal text itself, so a half is a half exactly.
  while (!integer.empty() && integer.front() == '0') integer.remove_prefix(1);
  if (integer.size() > 5) throw Failure(ErrorCode::kOverflow, "Overflow: " + std::string(text));
  std::int64_t magnitude = 0;
  for (char c : integer) magnitude = magnitude * 10 + (c - '0');
  if (!fraction.empty()) {
    const char first = fraction.front();
    const bool beyond_half = fraction.substr(1).find_first_not_of('0') != std::string_view::npos;
    if (first > '5' || (first == '5' && beyond_half) || (first == '5' && magnitude % 2 == 1)) {
      ++magnitude;
    }
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < INT16_MIN || value > INT16_MAX) {
    throw Failure(ErrorCode::kOverflow, "Overflow: " + std::string(text));
  }
  return static_cast<std::int16_t>(value);
}

OleDate DateFromYmd(int year, int month, int day) {
  return static_cast<OleDate>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochDays);
}

// The text holds the day, the month and the year as numbers in the format's order. Between
// them the user may type any of ".", "/", "-" or the format's own separator, with blanks
// around it, or blanks alone. Two-digit (and one-digit) years go through ExpandYear.
OleDate TextToDate(std::string_view text, const Locale& locale) {
  const auto tokens = ReadFormat(locale.short_date_format);
  std::vector<Field> order;
  bool trailing_literal = false;
  for (const auto& token : tokens) {
    if (token.field) order.push_back(token.which);
    trailing_literal = !token.field;
  }
  std::string separators = "./-";
  for (const auto& token : tokens) {
    if (!token.field) {
      for (char c : token.literal) {
        if (!Blank(c)) separators.push_back(c);
      }
    }
  }
  auto separator = [&separators](char c) { return separators.find(c) != std::string::npos; };

  std::string_view rest = TrimBlanks(text);
  struct Group {
    int value = 0;
    int digits = 0;
  };
  std::vector<Group> groups;
  while (!rest.empty()) {
    if (!groups.empty()) {
      // blanks, at most one separator, blanks
      const auto before = rest.size();
      while (!rest.empty() && Blank(rest.front())) rest.remove_prefix(1);
      if (!rest.empty() && separator(rest.front())) rest.remove_prefix(1);
      while (!rest.empty() && Blank(rest.front())) rest.remove_prefix(1);
      if (rest.size() == before) NoDate(text);
      if (rest.empty()) {
        if (!trailing_literal) NoDate(text);  // "13.12.2026." only where the format ends so
        break;
      }
    }
    Group group;
    while (!rest.empty() && Digit(rest.front())) {
      if (++group.digits > 4) NoDate(text);
      group.value = group.value * 10 + (rest.front() - '0');
      rest.remove_prefix(1);
    }
    if (group.digits == 0) NoDate(text);
    groups.push_back(group);
  }
  if (order.size() != 3 || groups.size() != 3) NoDate(text);

  int year = 0;
  int month = 0;
  int day = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const Group& group = groups[i];
    switch (order[i]) {
      case Field::kDay:
        if (group.digits > 2) NoDate(text);
        day = group.value;
        break;
      case Field::kMonth:
        if (group.digits > 2) NoDate(text);
        month = group.value;
        break;
      case Field::kYear:
        year = ExpandYear(group.value, group.digits);
        break;
    }
  }
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    NoDate(text);
  }
  return DateFromYmd(year, month, day);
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
  std::string text;
  for (const auto& token : ReadFormat(locale.short_date_format)) {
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

}  // namespace ombrisk
