// The user's regional settings on Linux: the decimal separator and the short date format of
// the user's Qt locale (LANG, LC_NUMERIC, LC_TIME), read once at start-up.
#pragma once

#include "text/locale.h"

namespace ombrisk {

Locale SystemLocaleQt();

}  // namespace ombrisk
