// The user's regional settings as the program needs them: the decimal separator, the short
// date format and the digit-grouping separator. The core never reads the system's locale; the
// platform adapters build this value (from the user's QLocale on Linux, GetLocaleInfo on Windows)
// and the tests build their own.
#pragma once

#include <string>

namespace ombrisk {

struct Locale {
  std::string decimal_separator;  // UTF-8, usually one character: "," or "."
  // Short date format with the usual pattern letters: d, dd, M, MM, yy, yyyy and literal
  // separators, as both Qt and Windows write it ("dd.MM.yyyy", "M/d/yyyy").
  std::string short_date_format;
  // UTF-8, what the user's settings put between groups of thousands: a no-break space (U+00A0)
  // under Russian settings, "," under English ones. The program writes no grouping; it only
  // reads it where the user types a number. Empty: no grouping is read.
  std::string group_separator = {};

  static Locale Russian();  // ",", "dd.MM.yyyy", U+00A0
  static Locale English();  // ".", "M/d/yyyy", ","
};

}  // namespace ombrisk
