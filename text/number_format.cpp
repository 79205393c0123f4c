#include "text/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace ombrisk {
namespace {

constexpr int kSignificantDigits = 15;

struct Pattern {
  bool zero_integer = false;  // "0" before the separator: a zero integer part is written as "0"
  bool separator = false;
  int decimals = 0;  // one per "#" after the separator
};

Pattern ReadPattern(std::string_view pattern) {
  Pattern result;
  const auto point = pattern.find('.');
  const auto integer_part = pattern.substr(0, point);
  result.zero_integer = integer_part.find('0') != std::string_view::npos;
  if (point != std::string_view::npos) {
    result.separator = true;
    for (char c : pattern.substr(point + 1)) {
      if (c == '#') ++result.decimals;
    }
  }
  return result;
}

// The magnitude as its 15 significant decimal digits and the power of ten of the first one:
// value = 0.d1d2...d15 * 10^(exponent + 1).
struct DecimalForm {
  std::string digits;
  int exponent = 0;
};

DecimalForm ToDecimalForm(double magnitude, int significant_digits = kSignificantDigits) {
  char buffer[64];
  // "%.14e" is independent of the C locale's decimal point only in the digits and the exponent;
  // the point itself is skipped below, whatever character it is.
  std::snprintf(buffer, sizeof buffer, "%.*e", significant_digits - 1, magnitude);
  DecimalForm form;
  const char* p = buffer;
  for (; *p != '\0' && *p != 'e' && *p != 'E'; ++p) {
    if (*p >= '0' && *p <= '9') form.digits.push_back(*p);
  }
  if (*p != '\0') form.exponent = std::atoi(p + 1);
  return form;
}

// Rounds half away from zero at `keep` digits (counted from the first significant one); may
// add a leading "1" on carry, which raises the exponent.
void RoundAt(DecimalForm& form, int keep) {
  const int length = static_cast<int>(form.digits.size());
  if (keep >= length) return;
  if (keep < 0) {  // every digit lies below the last decimal kept
    form.digits.assign(1, '0');
    form.exponent = 0;
    return;
  }
  const bool up = form.digits[static_cast<std::size_t>(keep)] >= '5';
  form.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    int i = keep - 1;
    for (; i >= 0; --i) {
      auto& digit = form.digits[static_cast<std::size_t>(i)];
      if (digit == '9') {
        digit = '0';
      } else {
        ++digit;
        break;
      }
    }
    if (i < 0) {
      form.digits.insert(form.digits.begin(), '1');
      ++form.exponent;
    }
  }
  if (form.digits.empty()) {
    form.digits.assign(1, '0');
    form.exponent = 0;
  }
}

// The magnitude of a finite value rounded to `decimals` places, digit by digit.
class RoundedDigits {
 public:
  RoundedDigits(double value, int decimals)
      : form_(Rounded(value, decimals)),
        zero_(form_.digits.find_first_not_of('0') == std::string::npos),
        integer_digits_(zero_ ? 0 : form_.exponent + 1) {}

  [[nodiscard]] bool Zero() const { return zero_; }
  [[nodiscard]] int IntegerDigits() const { return integer_digits_; }
  // The digit at `index` counted from the first integer digit; '0' beyond the form.
  [[nodiscard]] char At(int index) const {
    if (zero_) return '0';
    return index >= 0 && index < static_cast<int>(form_.digits.size())
               ? form_.digits[static_cast<std::size_t>(index)]
               : '0';
  }
  // The `i`-th decimal digit.
  [[nodiscard]] char Decimal(int i) const { return At(integer_digits_ + i); }

 private:
  static DecimalForm Rounded(double value, int decimals) {
    DecimalForm form = ToDecimalForm(std::fabs(value));
    RoundAt(form, form.exponent + 1 + decimals);
    return form;
  }

  DecimalForm form_;
  bool zero_;
  int integer_digits_;
};

// ---- the shortest fixed text ----
// Made from the C library's correctly rounded "%.*e" and read back with from_chars, rather than
// taken from std::to_chars, whose floating-point half links about 180 KB of tables and code
// into the Windows program.

// Every double reads back exactly from 17 significant digits.
constexpr int kRoundTripDigits = 17;
// From 2^53 up every double is a whole number, and the shortest digits would stand for another
// one: such a value is written in full.
constexpr double kWholeFrom = 9007199254740992.0;

// Whether the form reads back as the magnitude, read the way the text will be read: as a whole
// number of digits times a power of ten, so that no decimal point is involved. `read` is left
// as it was when the form reads as no double at all.
bool ReadsBackAs(const DecimalForm& form, double magnitude, double& read) {
  std::string text = form.digits;
  text += 'e';
  text += std::to_string(form.exponent - static_cast<int>(form.digits.size()) + 1);
  const auto result = std::from_chars(text.data(), text.data() + text.size(), read);
  return result.ec == std::errc() && read == magnitude;
}

// The next form up with as many digits: one more in the last place.
DecimalForm NextUp(DecimalForm form) {
  for (auto digit = form.digits.rbegin(); digit != form.digits.rend(); ++digit) {
    if (*digit != '9') {
      ++*digit;
      return form;
    }
    *digit = '0';
  }
  form.digits.insert(form.digits.begin(), '1');
  form.digits.pop_back();
  ++form.exponent;
  return form;
}

// The fewest significant digits that read back as the magnitude. The correctly rounded form
// at a length is the nearest one of that length; when it lies below and misses, the one above
// may still hit, since the gap below a power of two is half the gap above it.
DecimalForm ShortestForm(double magnitude) {
  for (int length = 1;; ++length) {
    DecimalForm form = ToDecimalForm(magnitude, length);
    double read = magnitude;
    if (length == kRoundTripDigits || ReadsBackAs(form, magnitude, read)) return form;
    if (read < magnitude) {
      DecimalForm up = NextUp(form);
      if (ReadsBackAs(up, magnitude, read)) return up;
    }
  }
}

std::string FixedText(DecimalForm form) {
  const auto last = form.digits.find_last_not_of('0');
  form.digits.resize(last == std::string::npos ? 1 : last + 1);
  const int length = static_cast<int>(form.digits.size());
  std::string text;
  if (form.exponent < 0) {
    text += "0.";
    text.append(static_cast<std::size_t>(-form.exponent - 1), '0');
    text += form.digits;
    return text;
  }
  const int integer_digits = form.exponent + 1;
  text += form.digits.substr(0, static_cast<std::size_t>(std::min(integer_digits, length)));
  if (integer_digits >= length) {
    text.append(static_cast<std::size_t>(integer_digits - length), '0');
  } else {
    text += '.';
    text += form.digits.substr(static_cast<std::size_t>(integer_digits));
  }
  return text;
}

std::string WholeText(double magnitude) {
  // The largest double has 309 digits; "%.0f" writes them exactly and without a point.
  char buffer[400];
  const int length = std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
  return {buffer, static_cast<std::size_t>(length)};
}

std::string NonFinite(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-Infinity" : "Infinity";
}

}  // namespace

std::string FormatNumber(double value, std::string_view pattern, const Locale& locale) {
  // A non-finite value has no decimal form; it is named instead, so a display that did not
  // catch it shows something readable.
  if (!std::isfinite(value)) return NonFinite(value);

  const Pattern p = ReadPattern(pattern);
  const RoundedDigits digits(value, p.decimals);

  std::string text;
  // A negative value that rounds to zero is written without its minus: "-0." would tell the
  // user of a cost that is not there.
  if (value < 0 && !digits.Zero()) text.push_back('-');
  if (digits.IntegerDigits() > 0) {
    for (int i = 0; i < digits.IntegerDigits(); ++i) text.push_back(digits.At(i));
  } else if (p.zero_integer) {
    text.push_back('0');
  }
  if (p.separator) text += locale.decimal_separator;
  std::string decimals;
  for (int i = 0; i < p.decimals; ++i) decimals.push_back(digits.Decimal(i));
  const auto last = decimals.find_last_not_of('0');
  decimals.resize(last == std::string::npos ? 0 : last + 1);
  text += decimals;
  return text;
}

std::string FormatGrouped(double value, int decimals, const Locale& locale) {
  if (!std::isfinite(value)) return "?";
  decimals = std::max(decimals, 0);
  const RoundedDigits digits(value, decimals);

  std::string text;
  if (value < 0 && !digits.Zero()) text.push_back('-');
  const int integer_digits = digits.IntegerDigits();
  if (integer_digits <= 0) {
    text.push_back('0');
  } else {
    // "1234" is grouped as well: people write "1 234" in running text and in tables alike.
    const bool grouped = integer_digits > 3;
    for (int i = 0; i < integer_digits; ++i) {
      if (grouped && i > 0 && (integer_digits - i) % 3 == 0) text += locale.group_separator;
      text.push_back(digits.At(i));
    }
  }
  if (decimals > 0) {
    text += locale.decimal_separator;
    for (int i = 0; i < decimals; ++i) text.push_back(digits.Decimal(i));
  }
  return text;
}

std::string ShortestFixedText(double value) {
  std::string text;
  if (std::signbit(value)) text += '-';
  const double magnitude = std::fabs(value);
  if (std::isnan(value)) {
    text += "nan";
  } else if (std::isinf(value)) {
    text += "inf";
  } else if (magnitude == 0.0) {
    text += '0';
  } else if (magnitude >= kWholeFrom) {
    text += WholeText(magnitude);
  } else {
    text += FixedText(ShortestForm(magnitude));
  }
  return text;
}

}  // namespace ombrisk
