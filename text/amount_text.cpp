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

std::string TrafficText(std::uint64_t octets, const Locale& locale) {
  return MegabytesText(static_cast<double>(octets) / 1048576.0, locale);
}

}  // namespace ombrisk
