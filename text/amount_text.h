// Amounts as the program writes them in its own words (the plan's dialog and its tables, the
// chart's labels, the notifications, the report): money with two decimals and megabytes with
// the unit, grouped as the user's settings group digits ("740,56 руб.", "0,00 руб.",
// "1 320 Мб" under Russian settings). The window's captions and the tray tip keep the window's
// own patterns (display_texts.h) and do not use these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/locale.h"

namespace ombrisk {

inline constexpr std::string_view kRoublesWord = "руб.";
inline constexpr std::string_view kMegabytesWord = "Мб";

// The number alone: two decimals, grouped ("1 234,50"); "?" for a value that is not a number.
std::string MoneyNumber(double roubles, const Locale& locale);
// "1 234,50 руб."
std::string MoneyText(double roubles, const Locale& locale);

// The number alone: one decimal below 10 Мб, where a tenth still tells something ("0,3", "7,5"),
// whole megabytes from 10 up ("84", "1 320"); "?" for a value that is not a number.
std::string MegabytesNumber(double megabytes, const Locale& locale);
// "1 320 Мб"
std::string MegabytesText(double megabytes, const Locale& locale);
// Octets in megabytes of 1048576 octets: "1 320 Мб".
std::string TrafficText(std::uint64_t octets, const Locale& locale);

}  // namespace ombrisk
