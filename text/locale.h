// The user's regional settings as the program needs them: the decimal separator and the short
// date format. The core never reads the system's locale; the platform adapters build this
// value (from the user's QLocale on Linux, GetLocaleInfo on Windows) and the tests build their own.
#pragma once

#include <string>

namespace ombrisk {

struct Locale {
  std::string decimal_separator;  // UTF-8, usually one character: "," or "."
  // Short date format with the usual pattern letters: d, dd, M, MM, yy, yyyy and literal
  // separators, as both Qt and Windows write it ("dd.MM.yyyy", "M/d/yyyy").
  std::string short_date_format;

  static Locale Russian();  // ",", "dd.MM.yyyy"
  static Locale English();  // ".", "M/d/yyyy"
};

}  // namespace ombrisk
