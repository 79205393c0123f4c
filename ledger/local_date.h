// A calendar date on the user's local calendar, with no time of day and no time zone. The
// ledger keeps everything by this date, as the caller reads it from the local clock, so a
// change of time zone or of summer time never splits a day in two or merges two days: a day
// is the date the user saw, however many hours it had.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/ole_date.h"

namespace ombrisk {

struct LocalDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..DaysInMonth(year, month)

  friend bool operator==(const LocalDate&, const LocalDate&) = default;
  // Year, then month, then day (written out: clang-tidy 14 misreads a defaulted <=>).
  friend std::strong_ordering operator<=>(const LocalDate& a, const LocalDate& b) {
    if (a.year != b.year) return a.year <=> b.year;
    if (a.month != b.month) return a.month <=> b.month;
    return a.day <=> b.day;
  }
};

bool IsLeapYear(int year);
// 28..31; 0 for a month outside 1..12.
int DaysInMonth(int year, int month);
// Whether the date names a real day of the years 1..9999.
bool IsValidDate(const LocalDate& date);

// Days from 1970-01-01 (negative before it), on the proleptic Gregorian calendar.
std::int64_t DayNumber(const LocalDate& date);
LocalDate DateFromDayNumber(std::int64_t day_number);
// `to` minus `from` in days: 2026-03-01 minus 2026-02-28 is 1.
std::int64_t DaysBetween(const LocalDate& from, const LocalDate& to);
LocalDate AddDays(const LocalDate& date, std::int64_t days);

// "YYYY-MM-DD", the year in four digits.
std::string IsoText(const LocalDate& date);
// Exactly "YYYY-MM-DD" naming a valid day; anything else (blanks, other separators, 2026-02-30)
// is nullopt.
std::optional<LocalDate> ParseIsoDate(std::string_view text);

// The clock's OLE date (days since 1899-12-30, the fraction the time of day) as a local date,
// and back (at midnight). The clock's date is already local time.
LocalDate DateFromOle(OleDate date);
OleDate OleFromDate(const LocalDate& date);

inline constexpr int kSecondsPerDay = 86400;

// A local date and a time of day to the second, as the user's clock showed it.
struct LocalMoment {
  LocalDate date;
  int seconds = 0;  // since local midnight, 0..kSecondsPerDay - 1

  friend bool operator==(const LocalMoment&, const LocalMoment&) = default;
  friend std::strong_ordering operator<=>(const LocalMoment& a, const LocalMoment& b) {
    if (a.date != b.date) return a.date <=> b.date;
    return a.seconds <=> b.seconds;
  }
};

// The clock's OLE date and time to the nearest second (a moment that would round up to the
// next midnight stays on its own day's last second).
LocalMoment MomentFromOle(OleDate moment);
// "YYYY-MM-DDTHH:MM:SS".
std::string IsoMomentText(const LocalMoment& moment);
// Exactly "YYYY-MM-DDTHH:MM:SS" naming a valid day and a time up to 23:59:59; else nullopt.
std::optional<LocalMoment> ParseIsoMoment(std::string_view text);

}  // namespace ombrisk
