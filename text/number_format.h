// Renders a double by one of the display's number patterns: ".#", ".##" and "0.##". The "."
// is the locale's decimal separator and is always written; each "#" allows one decimal digit,
// trailing zero decimals are dropped (a whole value ends with the bare separator); the integer
// part is written in full without grouping, and "0" writes a zero integer part as "0".
// Rounding is half away from zero on the value's 15-significant-digit decimal form. A negative
// value that rounds to zero is written without its minus; NaN and the infinities are written
// "NaN", "Infinity" and "-Infinity".
#pragma once

#include <string>
#include <string_view>

#include "text/locale.h"

namespace ombrisk {

std::string FormatNumber(double value, std::string_view pattern, const Locale& locale);

// Renders a double as people write numbers in their own words: exactly `decimals` decimal
// digits after the locale's separator (none and no separator at 0), a zero integer part as "0",
// the integer part grouped by threes with the locale's group separator from four digits up
// ("1 320", "740,56", "0,00" under Russian settings; "1,320", "740.56" under English ones).
// Rounded as FormatNumber rounds (half away from zero on the 15-digit decimal form); a negative
// value that rounds to zero is written without its minus. NaN and the infinities are "?".
std::string FormatGrouped(double value, int decimals, const Locale& locale);

// The shortest text in fixed notation (a "." as the point, no exponent) that reads back as the
// same double, as std::to_chars writes it with std::chars_format::fixed: the fewest significant
// digits that read back exactly, the nearest to the value when several do; a whole number from
// 2^53 up written exactly; "-0", "inf", "-inf", "nan" and "-nan" as they are. Independent of the
// C locale.
std::string ShortestFixedText(double value);

}  // namespace ombrisk
