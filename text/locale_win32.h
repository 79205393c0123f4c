// The user's regional settings on Windows: the decimal separator and the short date format,
// read with GetLocaleInfoW once at start-up.
#pragma once

#include "text/locale.h"

namespace ombrisk {

Locale SystemLocaleWin32();

}  // namespace ombrisk
