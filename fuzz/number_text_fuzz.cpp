// Fuzzes the price parse and the three number patterns. The parse takes any bytes as text; the
// patterns take any double (raw bits, a table of hard values, or the parsed price) under both
// test locales. Each result is compared with a reference written here from the rules, by a
// different method: the parse (under both test locales) with strtod on the cleaned-up number
// prefix, the patterns with decimal-string rounding of the value's 15-significant-digit form.
//
// Input: byte 0 picks pattern, locale and where the double comes from; bytes 1..8 are the
// double's bits (or an index into the table); the rest is the price text.
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "fuzz/fuzz_check.h"
#include "text/locale.h"
#include "text/number_format.h"
#include "text/price_parse.h"

namespace {

using ombrisk::FormatNumber;
using ombrisk::Locale;
using ombrisk::ParsePrice;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The parse's reference: drop the blanks, take the longest "sign? digits with one separator"
// prefix, where the separator is the point or the locale's own, write that separator as a point
// and let strtod read it. Returns false when the text goes on with a letter or "&" right after
// the number: exponents and prefixed forms are the parse's own choice.
bool ReferencePrice(std::string_view text, const std::string& separator, double* value) {
  std::string packed;
  for (char c : text) {
    if (!IsBlank(c)) packed.push_back(c);
  }
  std::string prefix;  // with the separator written as a point
  std::size_t end = 0;
  if (end < packed.size() && (packed[end] == '+' || packed[end] == '-')) prefix += packed[end++];
  bool point = false;
  bool digits = false;
  while (end < packed.size()) {
    if (IsDigit(packed[end])) {
      digits = true;
      prefix += packed[end++];
    } else if (!point && packed[end] == '.') {
      point = true;
      prefix += packed[end++];
    } else if (!point && !separator.empty() &&
               packed.compare(end, separator.size(), separator) == 0) {
      point = true;
      prefix += '.';
      end += separator.size();
    } else {
      break;
    }
  }
  if (end < packed.size() && (IsAsciiLetter(packed[end]) || packed[end] == '&')) return false;
  if (!digits) {
    *value = 0.0;
    return true;
  }
  *value = std::strtod(prefix.c_str(), nullptr);
  return true;
}

// The exact decimal digits of a positive double (printf writes them all) and the power of
// ten of the first one.
std::string ExactDigits(double magnitude, int* exponent) {
  std::array<char, 1200> exact{};
  std::snprintf(exact.data(), exact.size(), "%.800e", magnitude);
  std::string digits;
  const char* p = exact.data();
  for (; *p != 'e' && *p != '\0'; ++p) {
    if (IsDigit(*p)) digits.push_back(*p);
  }
  *exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  return digits;
}

// The 15 significant digits of |value| (> 0), rounded half away from zero from the exact
// expansion, and the power of ten of the first one.
void SignificantDigits(double magnitude, std::string* digits, int* exponent) {
  const std::string all = ExactDigits(magnitude, exponent);
  std::string kept = all.substr(0, 15);
  if (all.size() > 15 && all[15] >= '5') {
    std::size_t i = 15;
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) {
      kept = "1" + kept.substr(0, 14);
      ++*exponent;
    } else {
      ++kept[i - 1];
    }
  }
  *digits = kept;
}

// Whether the exact expansion is a tie at the 16th digit (a 5 and nothing after it): there the
// 15-digit form may be rounded either way.
bool TieAtFifteen(double magnitude) {
  int exponent = 0;
  const std::string all = ExactDigits(magnitude, &exponent);
  if (all.size() < 16 || all[15] != '5') return false;
  return all.find_first_not_of('0', 16) == std::string::npos;
}

struct Rendered {
  std::string text;     // with a minus sign for a negative value
  bool rounds_to_zero;  // then the minus sign is the formatter's choice
};

// The pattern's reference: the 15-digit decimal form, rounded half away from zero to the
// pattern's decimals, trailing zero decimals dropped, the separator always written.
Rendered ReferenceFormat(const std::string& digits15, int exponent, bool negative, int decimals,
                         bool zero_integer, const std::string& separator) {
  // The value is 0.d1d2...d15 x 10^(exponent + 1): lay the digits out around the point.
  std::string integer;
  std::string fraction;
  const int integer_digits = exponent + 1;
  if (integer_digits >= 15) {
    integer = digits15 + std::string(static_cast<std::size_t>(integer_digits - 15), '0');
  } else if (integer_digits > 0) {
    integer = digits15.substr(0, static_cast<std::size_t>(integer_digits));
    fraction = digits15.substr(static_cast<std::size_t>(integer_digits));
  } else {
    fraction = std::string(static_cast<std::size_t>(-integer_digits), '0') + digits15;
  }
  const auto kept = static_cast<std::size_t>(decimals);
  bool up = fraction.size() > kept && fraction[kept] >= '5';
  if (fraction.size() > kept) fraction.resize(kept);
  fraction.resize(kept, '0');
  std::string whole = integer + fraction;  // digits of the value x 10^decimals
  if (whole.empty()) whole = "0";
  if (up) {
    int i = static_cast<int>(whole.size()) - 1;
    while (i >= 0 && whole[static_cast<std::size_t>(i)] == '9') {
      whole[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    if (i < 0) {
      whole.insert(whole.begin(), '1');
    } else {
      ++whole[static_cast<std::size_t>(i)];
    }
  }
  if (whole.size() < kept + 1) whole.insert(0, kept + 1 - whole.size(), '0');
  std::string int_part = whole.substr(0, whole.size() - kept);
  std::string frac_part = whole.substr(whole.size() - kept);
  const bool zero = whole.find_first_not_of('0') == std::string::npos;
  const auto first = int_part.find_first_not_of('0');
  int_part = first == std::string::npos ? std::string() : int_part.substr(first);
  if (int_part.empty() && zero_integer) int_part = "0";
  while (!frac_part.empty() && frac_part.back() == '0') frac_part.pop_back();
  return {(negative ? "-" : "") + int_part + separator + frac_part, zero};
}

constexpr std::array<double, 24> kHardValues = {
    std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    1e308,
    -1e308,
    DBL_MAX,
    -DBL_MAX,
    DBL_MIN,
    std::numeric_limits<double>::denorm_min(),
    -std::numeric_limits<double>::denorm_min(),
    -0.0,
    0.0,
    0.125,
    0.005,
    -0.005,
    1.005,
    2.675,
    1.0009765625,
    1023.9990234375,
    4095.9999990463257,
    100000000000000.5,
    999999999999999.5,
    0.045,
    -0.004999,
};

void CheckPattern(double value, std::string_view pattern, const Locale& locale) {
  const int decimals = pattern == ".#" ? 1 : 2;
  const bool zero_integer = pattern == "0.##";
  std::string text;
  try {
    text = FormatNumber(value, pattern, locale);
  } catch (const ombrisk::Failure& failure) {
    // A value beyond what can be written may be refused, with a typed failure; a finite
    // value never.
    FUZZ_CHECK(!std::isfinite(value), "FormatNumber(%.17g, %s) threw %d", value,
               std::string(pattern).c_str(), static_cast<int>(failure.code()));
    return;
  }
  FUZZ_CHECK(!text.empty(), "FormatNumber(%.17g, %s) is empty", value,
             std::string(pattern).c_str());
  if (!std::isfinite(value)) return;

  const double magnitude = std::fabs(value);
  std::string digits = "000000000000000";
  int exponent = 0;
  if (magnitude != 0.0) SignificantDigits(magnitude, &digits, &exponent);
  const bool negative = value < 0.0;
  const Rendered away =
      ReferenceFormat(digits, exponent, negative, decimals, zero_integer, locale.decimal_separator);
  bool matches = text == away.text;
  if (!matches && away.rounds_to_zero) {
    // Whether a negative value that rounds to zero keeps its sign is the formatter's choice.
    const std::string unsigned_text = away.text.substr(negative ? 1 : 0);
    matches = text == unsigned_text || text == "-" + unsigned_text;
  }
  if (!matches && magnitude != 0.0 && TieAtFifteen(magnitude)) {
    // An exact tie at the 16th digit: the 15-digit form may have been rounded to even.
    std::array<char, 64> even{};
    std::snprintf(even.data(), even.size(), "%.14e", magnitude);
    std::string even_digits;
    const char* p = even.data();
    for (; *p != 'e'; ++p) {
      if (IsDigit(*p)) even_digits.push_back(*p);
    }
    const Rendered other = ReferenceFormat(even_digits, std::atoi(p + 1), negative, decimals,
                                           zero_integer, locale.decimal_separator);
    matches = text == other.text;
  }
  FUZZ_CHECK(matches, "FormatNumber(%.17g, \"%s\", \"%s\") gave \"%s\", expected \"%s\"", value,
             std::string(pattern).c_str(), locale.decimal_separator.c_str(),
             Printable(text).c_str(), Printable(away.text).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  static const Locale kRussian = Locale::Russian();
  static const Locale kEnglish = Locale::English();
  constexpr std::array<std::string_view, 3> kPatterns = {".#", ".##", "0.##"};

  const std::uint8_t flags = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 9), size - 9);

  // The price under both locales: the comma is a separator under Russian settings only.
  const Locale& locale = (flags / 3) % 2 == 0 ? kRussian : kEnglish;
  double price = 0.0;
  for (const Locale* parse_locale : {&kRussian, &kEnglish}) {
    const double parsed = ParsePrice(text, *parse_locale);
    if (parse_locale == &locale) price = parsed;
    double expected = 0.0;
    if (ReferencePrice(text, parse_locale->decimal_separator, &expected)) {
      const bool both_zero = parsed == 0.0 && expected == 0.0;
      const bool close = std::fabs(parsed - expected) <= 1e-12 * std::fabs(expected);
      // Past the double range the parse's result is its own choice; it only has to come back.
      FUZZ_CHECK(std::isinf(expected) || both_zero || close,
                 "ParsePrice(\"%s\", \"%s\") gave %.17g, expected %.17g", Printable(text).c_str(),
                 parse_locale->decimal_separator.c_str(), parsed, expected);
    } else {
      FUZZ_CHECK(!std::isnan(parsed), "ParsePrice(\"%s\", \"%s\") gave NaN",
                 Printable(text).c_str(), parse_locale->decimal_separator.c_str());
    }
  }

  double value = 0.0;
  switch ((flags / 6) % 4) {
    case 0:
      std::memcpy(&value, data + 1, sizeof value);
      break;
    case 1:
      value = kHardValues[data[1] % kHardValues.size()];
      break;
    case 2:
      value = price;
      break;
    default: {
      // Moderate values with few decimals: where the rounding rules bite.
      std::int64_t bits = 0;
      std::memcpy(&bits, data + 1, sizeof bits);
      value = static_cast<double>(bits % 100000000000) / std::pow(10.0, (flags >> 5) % 8);
      break;
    }
  }
  CheckPattern(value, kPatterns[flags % 3], locale);
  return 0;
}
