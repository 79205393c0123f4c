/*
 * Turns calendar dates into day counts and back, and converts them to and from ISO text and the
 * clock's OLE values. DaysBetween, AddDays and the OLE conversions all go through one integer, the
 * day number, so DayNumber and DateFromDayNumber must stay exact inverses of each other. The day
 * arithmetic does not check the dates it is given, while the text parsers check length, separators
 * and digits before they read a number. No state is kept between calls.
 */
#include "ledger/local_date.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ombrisk {
namespace {

// The OLE epoch, 1899-12-30, in days from 1970-01-01.
constexpr std::int64_t kOleEpochDayNumber = -25569;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The caller must have checked that every character is a digit. The longest run passed here is a
// four-digit year, so the int cannot overflow.
int Digits(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

// Pads but never cuts: a value wider than the width is written whole. The value must not be
// negative, or the zeros would land before its sign.
void AppendPadded(std::string& out, int value, int width) {
  const std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) {
    out.append(static_cast<std::size_t>(width) - digits.size(), '0');
  }
  out += digits;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return IsLeapYear(year) ? 29 : 28;
    default:
      return 0;
  }
}

bool IsValidDate(const LocalDate& date) {
  return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 &&
         date.day >= 1 && date.day <= DaysInMonth(date.year, date.month);
}

// Counts in 400-year eras of 146097 days, with the year starting in March so that the leap
// day falls at its end (the usual civil-from-days arithmetic).
std::int64_t DayNumber(const LocalDate& date) {
  // January and February belong to the year before: 2026-02-28 is counted in year 2025, as month
  // 11 from March.
  const std::int64_t year = date.month <= 2 ? date.year - 1 : date.year;
  // Integer division rounds toward zero, so a negative year is first moved down by 399 to round
  // toward the era below: year -1 falls in era -1, not 0.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t month_from_march = date.month > 2 ? date.month - 3 : date.month + 9;
  // The fraction gives the days before a month counted from March: 31 for April (155 / 5), 61 for
  // May (308 / 5).
  const std::int64_t day_of_year = (153 * month_from_march + 2) / 5 + date.day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 719468 is what the same sum gives for 1970-01-01, so that day becomes 0.
  return era * 146097 + day_of_era - 719468;
}

LocalDate DateFromDayNumber(std::int64_t day_number) {
  const std::int64_t shifted = day_number + 719468;
  const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const std::int64_t day_of_era = shifted - era * 146097;
  // Takes the leap days out before dividing by 365. The last term matters only on day 146096, the
  // era's closing 29 February, which would otherwise come out as year 400 instead of 399.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Inverse of the month formula in DayNumber: day 30 gives 152 / 153 = 0, March, and day 31 gives
  // 157 / 153 = 1, April.
  const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
  const std::int64_t day = day_of_year - (153 * month_from_march + 2) / 5 + 1;
  const std::int64_t month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

std::int64_t DaysBetween(const LocalDate& from, const LocalDate& to) {
  return DayNumber(to) - DayNumber(from);
}

LocalDate AddDays(const LocalDate& date, std::int64_t days) {
  return DateFromDayNumber(DayNumber(date) + days);
}

std::string IsoText(const LocalDate& date) {
  std::string text;
  AppendPadded(text, date.year, 4);
  text += '-';
  AppendPadded(text, date.month, 2);
  text += '-';
  AppendPadded(text, date.day, 2);
  return text;
}

std::optional<LocalDate> ParseIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (const std::size_t i : {0U, 1U, 2U, 3U, 5U, 6U, 8U, 9U}) {
    if (!IsDigit(text[i])) return std::nullopt;
  }
  const LocalDate date{Digits(text.substr(0, 4)), Digits(text.substr(5, 2)),
                       Digits(text.substr(8, 2))};
  if (!IsValidDate(date)) return std::nullopt;
  return date;
}

LocalDate DateFromOle(OleDate date) {
  // The fraction is dropped before the shift: 46370.75 becomes 46370, then day number 20801, which
  // is 2026-12-14.
  return DateFromDayNumber(static_cast<std::int64_t>(std::floor(date)) + kOleEpochDayNumber);
}

OleDate OleFromDate(const LocalDate& date) {
  return static_cast<OleDate>(DayNumber(date) - kOleEpochDayNumber);
}

LocalMoment MomentFromOle(OleDate moment) {
  const double day = std::floor(moment);
  // A binary fraction seldom holds a second exactly, so cutting instead of rounding could show
  // 08:59:59 for 09:00:00. Rounding can reach 86400, which the cap below turns into 86399.
  const double seconds = std::round((moment - day) * kSecondsPerDay);
  return {DateFromOle(day), std::min(static_cast<int>(seconds), kSecondsPerDay - 1)};
}

std::string IsoMomentText(const LocalMoment& moment) {
  std::string text = IsoText(moment.date);
  text += 'T';
  // For example 65109 seconds gives 18 hours, 1085 % 60 = 5 minutes and 9 seconds.
  AppendPadded(text, moment.seconds / 3600, 2);
  text += ':';
  AppendPadded(text, moment.seconds / 60 % 60, 2);
  text += ':';
  AppendPadded(text, moment.seconds % 60, 2);
  return text;
}

std::optional<LocalMoment> ParseIsoMoment(std::string_view text) {
  // The length is tested first, so the fixed positions read here and below exist.
  if (text.size() != 19 || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  const auto date = ParseIsoDate(text.substr(0, 10));
  if (!date) return std::nullopt;
  for (const std::size_t i : {11U, 12U, 14U, 15U, 17U, 18U}) {
    if (!IsDigit(text[i])) return std::nullopt;
  }
  const int hours = Digits(text.substr(11, 2));
  const int minutes = Digits(text.substr(14, 2));
  const int seconds = Digits(text.substr(17, 2));
  if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  return LocalMoment{*date, hours * 3600 + minutes * 60 + seconds};
}

}  // namespace ombrisk
