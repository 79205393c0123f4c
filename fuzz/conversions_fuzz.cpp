// Fuzzes text to 16-bit integer and text to date under both test locales. Only the typed
// Failure may come out, with its documented codes. Plain decimal texts are checked against a
// reference (exact decimal value, half to even, the 16-bit range after rounding); a date that
// reads re-formats and re-reads to itself, under the test locales and under formats of other
// locales (quoted words, direction marks, month names, day names, fields run together); a
// well-formed date text built from the input reads as the day counted here with a
// civil-calendar formula, and that day written under any of those formats reads back.
//
// Input: byte 0 picks the locale (bit 0) and another format (the rest); bytes 1..4 build a
// date text; the rest is free text.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "fuzz/fuzz_check.h"
#include "text/conversions.h"
#include "text/locale.h"

namespace {

using ombrisk::ErrorCode;
using ombrisk::Failure;
using ombrisk::Locale;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Days from 1899-12-30 to the given civil date (proleptic Gregorian), by counting days from
// 0000-03-01 in 400-year eras.
long long DaysFromCivil(int year, int month, int day) {
  const int y = month <= 2 ? year - 1 : year;
  const int era = y / 400;  // years here are positive
  const int year_of_era = y - era * 400;
  const int shifted_month = month > 2 ? month - 3 : month + 9;
  const int day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  const long long since_0000_03_01 = static_cast<long long>(era) * 146097 + day_of_era;
  constexpr long long k18991230 = 693899;  // the same count for 1899-12-30
  return since_0000_03_01 - k18991230;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The reference for plain decimal texts ("-"? digits (separator digits)?), or false.
bool ReferenceInt16(std::string_view text, const std::string& separator, bool* overflow,
                    int* value) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  std::string integer;
  while (i < text.size() && IsDigit(text[i])) integer.push_back(text[i++]);
  std::string fraction;
  if (i < text.size()) {
    if (text.substr(i, separator.size()) != separator) return false;
    i += separator.size();
    while (i < text.size() && IsDigit(text[i])) fraction.push_back(text[i++]);
    if (fraction.empty()) return false;
  }
  if (i != text.size() || integer.empty() || integer.size() > 9 || fraction.size() > 9) {
    return false;
  }
  long long whole = std::stoll(integer);
  // Half to even: compare the fraction with one half, digit by digit.
  const char first = fraction.empty() ? '0' : fraction[0];
  const bool rest_zero =
      fraction.size() <= 1 || fraction.find_first_not_of('0', 1) == std::string::npos;
  if (first > '5' || (first == '5' && !rest_zero) ||
      (first == '5' && rest_zero && whole % 2 == 1)) {
    ++whole;
  }
  if (negative) whole = -whole;
  *overflow = whole < -32768 || whole > 32767;
  *value = static_cast<int>(whole);
  return true;
}

void CheckInt16(std::string_view text, const Locale& locale) {
  bool overflow = false;
  int reference = 0;
  const bool checked = ReferenceInt16(text, locale.decimal_separator, &overflow, &reference);
  try {
    const int value = ombrisk::TextToInt16(text, locale);
    FUZZ_CHECK(!checked || (!overflow && value == reference),
               "TextToInt16(\"%s\", \"%s\") gave %d, expected %s %d", Printable(text).c_str(),
               locale.decimal_separator.c_str(), value, overflow ? "overflow of" : "", reference);
  } catch (const Failure& failure) {
    const ErrorCode code = failure.code();
    FUZZ_CHECK(code == ErrorCode::kOverflow || code == ErrorCode::kTypeMismatch,
               "TextToInt16(\"%s\") failed with code %d", Printable(text).c_str(),
               static_cast<int>(code));
    FUZZ_CHECK(!checked || (overflow && code == ErrorCode::kOverflow),
               "TextToInt16(\"%s\", \"%s\") failed with %d, expected %d", Printable(text).c_str(),
               locale.decimal_separator.c_str(), static_cast<int>(code), reference);
  }
}

void CheckDateText(std::string_view text, const Locale& locale) {
  double date = 0.0;
  try {
    date = ombrisk::TextToDate(text, locale);
  } catch (const Failure& failure) {
    FUZZ_CHECK(failure.code() == ErrorCode::kTypeMismatch, "TextToDate(\"%s\") failed with code %d",
               Printable(text).c_str(), static_cast<int>(failure.code()));
    return;
  }
  FUZZ_CHECK(std::isfinite(date) && std::floor(date) == date,
             "TextToDate(\"%s\") gave %.17g, not a whole day", Printable(text).c_str(), date);
  const std::string again = ombrisk::DateToShortText(date, locale);
  double reread = 0.0;
  try {
    reread = ombrisk::TextToDate(again, locale);
  } catch (const Failure&) {
    FUZZ_CHECK(false, "\"%s\" read as %.17g, written as \"%s\", which does not read back",
               Printable(text).c_str(), date, Printable(again).c_str());
  }
  FUZZ_CHECK(reread == date, "\"%s\" read as %.17g, written as \"%s\", re-read as %.17g",
             Printable(text).c_str(), date, Printable(again).c_str(), reread);
}

// Short date formats as other locales have them.
const std::vector<Locale>& OtherLocales() {
  static const std::vector<Locale> kOthers = {
      {",", "d.MM.yy '\xD0\xB3'."},               // Bulgarian
      {",", "d\xE2\x80\x8F/M\xE2\x80\x8F/yyyy"},  // Arabic, right-to-left marks
      {",", "dd\xD8\x9C/MM\xD8\x9C/yyyy"},        // Arabic letter marks
      {".", "d MMM yyyy"},                        // C: a month name
      {".", "d 'de' MMMM 'de' yyyy"},             // words between the fields
      {".", "ddd, d.M.yyyy"},                     // a day name
      {".", "yyyyMMdd"},                          // fields run together
      {",", "dd.MM.yy"},                          // a two-digit year
      {".", "yyyy. MM. dd."},                     // a separator at the end
  };
  return kOthers;
}

void CheckWrittenDate(double date) {
  for (const Locale& locale : OtherLocales()) {
    const std::string written = ombrisk::DateToShortText(date, locale);
    double read = -1.0;
    try {
      read = ombrisk::TextToDate(written, locale);
    } catch (const Failure&) {
      FUZZ_CHECK(false, "\"%s\" written for %.17g under \"%s\" does not read back",
                 Printable(written).c_str(), date, Printable(locale.short_date_format).c_str());
    }
    FUZZ_CHECK(read == date, "\"%s\" written for %.17g under \"%s\" reads as %.17g",
               Printable(written).c_str(), date, Printable(locale.short_date_format).c_str(), read);
  }
}

void CheckBuiltDate(const std::uint8_t* bytes, const Locale& locale, bool russian) {
  const int year = 1000 + (bytes[0] | (bytes[1] << 8)) % 9000;
  const int month = 1 + bytes[2] % 12;
  const int day = 1 + bytes[3] % DaysInMonth(year, month);
  const std::string text =
      russian ? TwoDigits(day) + "." + TwoDigits(month) + "." + std::to_string(year)
              : std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year);
  const auto expected = static_cast<double>(DaysFromCivil(year, month, day));
  const double from_ymd = ombrisk::DateFromYmd(year, month, day);
  FUZZ_CHECK(from_ymd == expected, "DateFromYmd(%d, %d, %d) gave %.17g, expected %.17g", year,
             month, day, from_ymd, expected);
  double read = 0.0;
  try {
    read = ombrisk::TextToDate(text, locale);
  } catch (const Failure& failure) {
    FUZZ_CHECK(false, "TextToDate(\"%s\") failed with %d", text.c_str(),
               static_cast<int>(failure.code()));
  }
  FUZZ_CHECK(read == expected, "TextToDate(\"%s\") gave %.17g, expected %.17g", text.c_str(), read,
             expected);
  const std::string written = ombrisk::DateToShortText(expected, locale);
  FUZZ_CHECK(written == text, "DateToShortText(%.17g) gave \"%s\", expected \"%s\"", expected,
             Printable(written).c_str(), text.c_str());
  CheckWrittenDate(expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  static const Locale kRussian = Locale::Russian();
  static const Locale kEnglish = Locale::English();
  const bool russian = (data[0] & 1) == 0;
  const Locale& locale = russian ? kRussian : kEnglish;
  const std::string_view text(reinterpret_cast<const char*>(data + 5), size - 5);

  CheckInt16(text, locale);
  CheckDateText(text, locale);
  const auto& others = OtherLocales();
  CheckDateText(text, others[static_cast<std::size_t>(data[0] >> 1) % others.size()]);
  CheckBuiltDate(data + 1, locale, russian);
  return 0;
}
