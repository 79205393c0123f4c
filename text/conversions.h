// Conversions by the user's locale rules: text to a 16-bit signed integer, text to date and
// date to short date text. Failures are typed (base/failure.h): a text that is no number or
// no date is a type mismatch (13), a number outside -32768..32767 an overflow (6).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/ole_date.h"
#include "text/locale.h"

namespace ombrisk {

// Rounds half to even; uses the locale's decimal separator.
std::int16_t TextToInt16(std::string_view text, const Locale& locale);

// OLE Automation dates: days since 1899-12-30.
OleDate DateFromYmd(int year, int month, int day);
// Text in the locale's short date format to a date (time of day 0); throws Failure(13). The
// separators ".", "/", "-" and blanks are taken wherever the format has one, and so are the
// format's own words (quoted or not) where it has them; direction marks are ignored and a
// month name's place holds the month's number. Years of one or two digits are 2000-2029 for
// 00-29 and 1930-1999 for 30-99. Any locale also reads "2026-12-13" (a four-digit year first).
// 30.12.1899 gives 0.
OleDate TextToDate(std::string_view text, const Locale& locale);
// The date part of an OLE date as text in the locale's short date format, months by number;
// when that text would not read back as the same day (day names, fields run together, a
// two-digit year outside its window) "yyyy-MM-dd" instead. A date outside
// 100-01-01 .. 9999-12-31 (or not finite) throws Failure(6).
std::string DateToShortText(OleDate date, const Locale& locale);

}  // namespace ombrisk
