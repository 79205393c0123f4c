#include "text/grouped_number.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "text/blanks.h"
#include "text/locale.h"

namespace ombrisk {
namespace {

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
constexpr std::string_view kNarrowNoBreakSpace = "\xE2\x80\xAF";
constexpr std::size_t kGroupDigits = 3;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The separators a typed number may hold, as the user's settings give them.
struct NumberSeparators {
  std::string_view decimal;  // the user's; the point is one too
  std::vector<std::string_view> grouping;

  explicit NumberSeparators(const Locale& locale) : decimal(locale.decimal_separator) {
    const std::string_view group = locale.group_separator;
    if (group.empty() || group == "." || group == decimal) return;
    grouping.push_back(group);
    // Settings that group with a space of one kind are typed with a plain one as well.
    if (group == kNoBreakSpace || group == kNarrowNoBreakSpace || group == " ") {
      for (const std::string_view space : {std::string_view(" "), kNoBreakSpace}) {
        if (space != group) grouping.push_back(space);
      }
    }
  }

  // The length of the separator of `kinds` that `text` begins with, or 0.
  static std::size_t Starts(std::string_view text, const std::vector<std::string_view>& kinds) {
    for (const std::string_view kind : kinds) {
      if (!kind.empty() && text.starts_with(kind)) return kind.size();
    }
    return 0;
  }
  std::size_t StartsDecimal(std::string_view text) const {
    return Starts(text, {std::string_view("."), decimal});
  }
  std::size_t StartsGroup(std::string_view text) const { return Starts(text, grouping); }
};

}  // namespace

std::optional<double> ReadNumber(std::string_view text, const Locale& locale) {
  const NumberSeparators separators(locale);
  text = TrimBlanks(text);
  std::string plain;  // the digits, and the point where the fraction begins
  // The whole part: digit groups; with grouping, the first of one to three digits and each
  // after a separator of exactly three.
  std::size_t group = 0;
  bool grouped = false;
  while (!text.empty()) {
    if (IsDigit(text.front())) {
      plain += text.front();
      ++group;
      text.remove_prefix(1);
    } else if (const std::size_t length = separators.StartsGroup(text); length != 0) {
      if (group == 0 || group > kGroupDigits || (grouped && group != kGroupDigits)) {
        return std::nullopt;
      }
      grouped = true;
      group = 0;
      text.remove_prefix(length);
    } else {
      break;
    }
  }
  if (grouped && group != kGroupDigits) return std::nullopt;
  if (const std::size_t length = separators.StartsDecimal(text); length != 0) {
    text.remove_prefix(length);
    plain += '.';
    while (!text.empty() && IsDigit(text.front())) {
      plain += text.front();
      text.remove_prefix(1);
    }
  }
  if (!text.empty() || plain.find_first_of("0123456789") == std::string::npos) return std::nullopt;
  // "5," and ",5" as 5 and 0.5: a whole number shows with the bare separator in the window.
  if (plain.back() == '.') plain.pop_back();
  if (plain.front() == '.') plain.insert(plain.begin(), '0');
  double value = 0.0;
  const auto result =
      std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::fixed);
  if (result.ptr != plain.data() + plain.size()) return std::nullopt;
  // Digits beyond the double's range: a number still, beyond every field's limit.
  if (result.ec == std::errc::result_out_of_range) return std::numeric_limits<double>::infinity();
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

}  // namespace ombrisk
