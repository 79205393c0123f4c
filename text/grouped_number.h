// A number as the user types it into a field, grouped as the user's settings group digits. A
// number is digits with at most one decimal separator, the user's or the point, and the user's
// digit grouping in its places in the whole part ("5,000" under English settings, "5 000" under
// Russian ones: where the settings group with a space, a plain or a no-break one is taken too);
// blanks and tabs around it are trimmed. Signs, exponents and anything else are refused. A grouping
// separator that is the point or the user's decimal separator is not taken for grouping: the point
// is always a decimal one. "5," and ",5" read 5 and 0.5 (a whole number shows with the bare
// separator in the window).
#pragma once

#include <optional>
#include <string_view>

#include "text/locale.h"

namespace ombrisk {

// The number, or nullopt when the text is none. Digits beyond the double's range are a number
// still, read as infinity (beyond every limit a caller sets).
std::optional<double> ReadNumber(std::string_view text, const Locale& locale);

}  // namespace ombrisk
