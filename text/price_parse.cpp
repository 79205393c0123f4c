#include "text/price_parse.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <string>
#include <system_error>

namespace ombrisk {
namespace {

bool Ignored(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Forms the parse leaves alone on purpose: an exponent ("1e3" reads as 1) and the "&H"/"&O"
// prefixed forms ("&H10" reads as 0). Nobody types a price that way, and reading them would
// only turn a typo into a huge price.
//
// A number beyond the double range (more than 309 integer digits) gives an infinite price of
// its sign, the way an overflowing strtod does: the cost then shows as infinite instead of
// pretending the traffic is free. Digits too small to be told from zero give 0.
double ParsePrice(std::string_view text, const Locale& locale) noexcept {
  try {
    // The user's own separator counts beside the point, which is read under every locale.
    const std::string_view separator = locale.decimal_separator;
    const bool own_separator = !separator.empty() && separator != ".";
    std::string number;  // sign, digits and point with the ignored characters taken out
    bool negative = false;
    bool have_sign = false;
    bool have_point = false;
    bool have_digit = false;
    bool nonzero_integer = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (Ignored(c)) continue;
      if (!have_sign && !have_digit && !have_point && (c == '+' || c == '-')) {
        have_sign = true;
        negative = c == '-';
        continue;
      }
      if (Digit(c)) {
        have_digit = true;
        if (!have_point && c != '0') nonzero_integer = true;
        number.push_back(c);
        continue;
      }
      if (have_point) break;  // a second separator, of either kind, ends the number
      if (c == '.') {
        have_point = true;
        number.push_back(c);
        continue;
      }
      if (own_separator && text.substr(i, separator.size()) == separator) {
        have_point = true;
        number.push_back('.');  // from_chars reads the point only
        i += separator.size() - 1;
        continue;
      }
      break;  // a letter, or a comma where the comma is no separator: the number ends here
    }
    if (!have_digit) return 0.0;

    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                              std::chars_format::fixed);
    (void)end;
    if (error == std::errc::result_out_of_range) {
      value = nonzero_integer ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc()) {
      return 0.0;
    }
    if (value == 0.0) return 0.0;  // no negative zero
    return negative ? -value : value;
  } catch (...) {
    // Only the text buffer can fail (no memory); a price box must never stop the refresh.
    return 0.0;
  }
}

}  // namespace ombrisk
