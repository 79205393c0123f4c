// Conversions by the user's locale rules: text to a 16-bit signed integer, text to date and
// date to short date text. Failures are typed (base/failure.h): a text that is no number or
// no date is a type mismatch (13), a number outside -32768..32767 an overflow (6).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "stats/c_interface.h"  // OleDate
#include "text/locale.h"

namespace ombrisk {

// Rounds half to even; uses the locale's decimal separator.
std::int16_t TextToInt16(std::string_view text, const Locale& locale);

// OLE Automation dates: days since 1899-12-30.
OleDate DateFromYmd(int year, int month, int day);
// Text in the locale's short date format to a date (time of day 0); throws Failure(13).
OleDate TextToDate(std::string_view text, const Locale& locale);
// The date part of an OLE date as text in the locale's short date format.
std::string DateToShortText(OleDate date, const Locale& locale);

}  // namespace ombrisk
