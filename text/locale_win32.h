// The user's regional settings on Windows: the decimal separator, the short date format and
// the digit-grouping separator, read with GetLocaleInfoW once at start-up.
#pragma once

#include "text/locale.h"

namespace ombrisk {

Locale SystemLocaleWin32();

}  // namespace ombrisk
