// The user's regional settings on Linux: the decimal separator, the short date format and the
// digit-grouping separator of the user's Qt locale (LANG, LC_NUMERIC, LC_TIME), read once at
// start-up.
#pragma once

#include "text/locale.h"

class QLocale;

namespace ombrisk {

// The program's locale made from a given Qt locale, as at start-up.
Locale LocaleFromQt(const QLocale& qt_locale);
Locale SystemLocaleQt();

}  // namespace ombrisk
