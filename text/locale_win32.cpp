/*
 * Builds the Locale from the user's Windows settings, each converted to UTF-8 or replaced by its
 * English value.
 */
#include "text/locale_win32.h"

#include <windows.h>

#include "base/wide_win32.h"

namespace ombrisk {
namespace {

std::string LocaleText(LCTYPE item, const char* fallback) {
  wchar_t text[128] = {};
  const int got = GetLocaleInfoW(LOCALE_USER_DEFAULT, item, text, 128);
  // 0 is a failed call and 1 an empty setting; a lone "," gives 2, so one character is converted.
  if (got <= 1) return fallback;  // the count includes the terminating NUL
  return Utf8FromWide(std::wstring_view(text, static_cast<std::size_t>(got - 1)));
}

}  // namespace

Locale SystemLocaleWin32() {
  const Locale english = Locale::English();
  return Locale{LocaleText(LOCALE_SDECIMAL, english.decimal_separator.c_str()),
                LocaleText(LOCALE_SSHORTDATE, english.short_date_format.c_str()),
                LocaleText(LOCALE_STHOUSAND, english.group_separator.c_str())};
}

}  // namespace ombrisk
