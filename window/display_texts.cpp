/*
 * Formats octet counters and a cost as caption and tip texts in the locale's number format. The
 * cost caption and both tips take their number from CostNumberText, so they agree on it, including
 * the sign for a cost that is not finite.
 */
#include "window/display_texts.h"

#include <cmath>
#include <string>

#include "text/number_format.h"
#include "text/utf.h"

namespace ombrisk {

std::string FigureText(std::uint64_t octets, const Locale& locale) {
  // Full counters: exact as a double up to 2^53 octets (8 PiB), far past any session.
  const auto n = static_cast<double>(octets);
  // Both bounds are inclusive: 1024 octets still show as bytes, and 1025 is the first count shown
  // in kilobytes.
  if (n <= kByteRangeMax) return std::to_string(octets) + " байт.";
  if (n <= kKilobyteRangeMax) return FormatNumber(n / 1024.0, ".#", locale) + " Кб.";
  return FormatNumber(n / 1048576.0, ".##", locale) + " Мб.";
}

std::string ReceivedCaption(std::uint64_t octets, const Locale& locale) {
  return std::string(kReceivedPrefix) + FigureText(octets, locale);
}

std::string SentCaption(std::uint64_t octets, const Locale& locale) {
  return std::string(kSentPrefix) + FigureText(octets, locale);
}

std::string CostNumberText(double total, const Locale& locale) {
  // An overflow or an invalid operation anywhere on the way leaves the total infinite or NaN.
  if (!std::isfinite(total)) return std::string(kNoCostText);
  return FormatNumber(total, "0.##", locale);
}

std::string CostCaption(double total, const Locale& locale) {
  return std::string(kCostPrefix) + CostNumberText(total, locale) + std::string(kRoubles);
}

std::string TipText(double total, const Locale& locale) {
  std::string tip = CostNumberText(total, locale) + std::string(kRoubles);
  tip.push_back('\0');
  return tip;
}

std::string TwoLineTipText(double total, std::string_view second_line, const Locale& locale) {
  constexpr std::size_t kTipUnits = 63;
  std::string tip = CostNumberText(total, locale) + std::string(kRoubles);
  // Counted in UTF-16 units, not bytes: each Cyrillic letter takes two bytes in UTF-8 but one unit
  // here.
  const std::size_t first_units = Utf8ToUtf16(tip).size();
  // The 2 stands for the line break and at least one unit of text; it also keeps the unsigned
  // subtraction below from wrapping.
  if (!second_line.empty() && first_units + 2 <= kTipUnits) {
    std::u16string line = Utf8ToUtf16(second_line);
    // A first line of "12,5 руб." has 9 units, which leaves 63 - 9 - 1 = 53.
    std::size_t room = kTipUnits - first_units - 1;
    if (line.size() > room) {
      // Never half of a surrogate pair.
      if (room > 0 && line[room - 1] >= 0xD800 && line[room - 1] <= 0xDBFF) --room;
      line.resize(room);
    }
    // Room for one unit in front of a surrogate pair shrinks to none, and then the line break is
    // left out too.
    if (!line.empty()) {
      tip.push_back('\n');
      tip += Utf16ToUtf8(line);
    }
  }
  tip.push_back('\0');
  return tip;
}

}  // namespace ombrisk
