#include "text/amount_text.h"

#include <cmath>

#include "text/number_format.h"

namespace ombrisk {
namespace {

std::string WithUnit(std::string number, std::string_view unit) {
  number += ' ';
  number += unit;
  return number;
}

constexpr double kGigabyteMegabytes = 1024.0;
constexpr double kGigabytesFrom = 10.0;  // gigabytes, the first size written in them

}  // namespace

std::string MoneyNumber(double roubles, const Locale& locale) {
  return FormatGrouped(roubles, 2, locale);
}

std::string MoneyText(double roubles, const Locale& locale) {
  return WithUnit(MoneyNumber(roubles, locale), kRoublesWord);
}

std::string MegabytesNumber(double megabytes, const Locale& locale) {
  // Decided on the value as it will be shown: 9,96 is written "10", not "10,0".
  const bool tenths = std::fabs(megabytes) < 9.95;
  return FormatGrouped(megabytes, tenths ? 1 : 0, locale);
}

std::string MegabytesText(double megabytes, const Locale& locale) {
  return WithUnit(MegabytesNumber(megabytes, locale), kMegabytesWord);
}

std::string SizePairText(double first, double second, const Locale& locale) {
  const double larger = std::fmax(std::fabs(first), std::fabs(second));
  // Whole megabytes from 10 up: 10 239,5 is shown as 10 240, the first size in gigabytes.
  if (larger >= kGigabyteMegabytes * kGigabytesFrom - 0.5) {
    return FormatGrouped(first / kGigabyteMegabytes, 1, locale) + " из " +
           WithUnit(FormatGrouped(second / kGigabyteMegabytes, 1, locale), kGigabytesWord);
  }
  return MegabytesNumber(first, locale) + " из " +
         WithUnit(MegabytesNumber(second, locale), kMegabytesWord);
}

std::string SizeText(double megabytes, const Locale& locale) {
  if (std::fabs(megabytes) >= kGigabyteMegabytes * kGigabytesFrom - 0.5) {
    return WithUnit(FormatGrouped(megabytes / kGigabyteMegabytes, 1, locale), kGigabytesWord);
  }
  return MegabytesText(megabytes, locale);
}

std::string TrafficText(std::uint64_t octets, const Locale& locale) {
  return SizeText(static_cast<double>(octets) / 1048576.0, locale);
}

}  // namespace ombrisk
