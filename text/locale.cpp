/*
 * Builds fixed locales by position: decimal separator, date format, grouping separator.
 */
#include "text/locale.h"

namespace ombrisk {

Locale Locale::Russian() { return Locale{",", "dd.MM.yyyy", "\xC2\xA0"}; }

Locale Locale::English() { return Locale{".", "M/d/yyyy", ","}; }

}  // namespace ombrisk
