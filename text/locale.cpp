#include "text/locale.h"

namespace ombrisk {

Locale Locale::Russian() { return Locale{",", "dd.MM.yyyy"}; }

Locale Locale::English() { return Locale{".", "M/d/yyyy"}; }

}  // namespace ombrisk
