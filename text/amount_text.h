// Amounts as the program writes them in its own words (the plan's dialog and its tables, the
// chart's labels, the notifications, the report): money with two decimals and sizes with the
// unit, grouped as the user's settings group digits ("740,56 руб.", "0,00 руб.",
// "1 320 Мб", "12,5 Гб" under Russian settings). The window's captions and the tray tip keep the
// window's own patterns (display_texts.h) and do not use these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/locale.h"

namespace ombrisk {

inline constexpr std::string_view kRoublesWord = "руб.";
inline constexpr std::string_view kMegabytesWord = "Мб";
inline constexpr std::string_view kGigabytesWord = "Гб";

// The number alone: two decimals, grouped ("1 234,50"); "?" for a value that is not a number.
std::string MoneyNumber(double roubles, const Locale& locale);
// "1 234,50 руб."
std::string MoneyText(double roubles, const Locale& locale);

// The number alone: one decimal below 10 Мб, where a tenth still tells something ("0,3", "7,5"),
// whole megabytes from 10 up ("84", "1 320"); "?" for a value that is not a number.
std::string MegabytesNumber(double megabytes, const Locale& locale);
// "1 320 Мб"
std::string MegabytesText(double megabytes, const Locale& locale);
// A size as people read it: in megabytes as MegabytesText writes them below 10 Гб ("5 410 Мб"),
// from 10 Гб (10 240 Мб) up in gigabytes of 1024 Мб with one decimal ("10,0 Гб", "52,8 Гб"),
// where four or five digits of megabytes no longer tell anything at a glance. The unit is
// decided on the value as it would be shown: 10 239,6 Мб, which megabytes write "10 240", is
// "10,0 Гб".
std::string SizeText(double megabytes, const Locale& locale);
// Two sizes of one sentence in the unit SizeText gives the larger of them, the unit once at
// the end: "1 031 из 1 024 Мб", "9,8 из 10,0 Гб".
std::string SizePairText(double first, double second, const Locale& locale);
// Octets in megabytes of 1048576 octets as SizeText writes them: "1 320 Мб", "12,5 Гб".
std::string TrafficText(std::uint64_t octets, const Locale& locale);

}  // namespace ombrisk
