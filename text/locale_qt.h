// The user's regional settings on Linux: the decimal separator and the short date format of
// QLocale::system(), read once at start-up.
#pragma once

#include "text/locale.h"

namespace ombrisk {

Locale SystemLocaleQt();

}  // namespace ombrisk
