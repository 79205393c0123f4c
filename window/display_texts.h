// The texts of the traffic and cost display: the received and sent figures, the cost of the
// session and the tray tip. They depend on nothing but two counters, two price texts and the
// user's regional settings, so they are built and tested without a window or a tray.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/locale.h"

namespace ombrisk {

inline constexpr std::string_view kReceivedPrefix = "Принято: ";
inline constexpr std::string_view kSentPrefix = "Отправлено: ";
inline constexpr std::string_view kCostPrefix = "Стоимость за сессию: ";
inline constexpr std::string_view kRoubles = " руб.";

// Upper bounds, inclusive, of the byte and the kilobyte range.
inline constexpr double kByteRangeMax = 1024.0;
inline constexpr double kKilobyteRangeMax = 1048576.0;

// What the cost shows when it is no finite number (a price beyond the double range, or so
// large that the product or the sum overflows): the number text is replaced by this sign, so
// the caption and the tip say plainly that there is no cost to show.
inline constexpr std::string_view kNoCostText = "?";

// A counter as number text and unit: " байт." up to 1024 octets, " Кб." up to 1048576, " Мб."
// above ("1024 байт.", "1,5 Кб.", "4096, Мб." under Russian settings).
std::string FigureText(std::uint64_t octets, const Locale& locale);
// "Принято: " / "Отправлено: " + FigureText.
std::string ReceivedCaption(std::uint64_t octets, const Locale& locale);
std::string SentCaption(std::uint64_t octets, const Locale& locale);

// The cost's number text by the pattern "0.##", or kNoCostText when it is not finite.
std::string CostNumberText(double total, const Locale& locale);
// "Стоимость за сессию: " + the number text + " руб."
std::string CostCaption(double total, const Locale& locale);
// The number text + " руб." + a NUL character, for the tray tip.
std::string TipText(double total, const Locale& locale);
// The tip with a second line after the session's (empty: the tip of one line), cut so that
// both fit the tip's 63 UTF-16 units: the second line gives way, never the first, and is left
// out when not one character of it fits.
std::string TwoLineTipText(double total, std::string_view second_line, const Locale& locale);

}  // namespace ombrisk
