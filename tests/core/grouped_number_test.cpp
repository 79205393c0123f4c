// A number as typed into a field, under settings the form's own tests do not reach: a narrow
// no-break space for grouping, the point or the decimal separator itself as the grouping one,
// no grouping at all, another grouping mark, and digits past the double's range.
#include "text/grouped_number.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "text/locale.h"

namespace ombrisk {
namespace {

constexpr std::optional<double> kRefused = std::nullopt;
const std::string kNoBreak = "\xC2\xA0";
const std::string kNarrow = "\xE2\x80\xAF";

Locale Grouped(const std::string& decimal, const std::string& group) {
  return Locale{decimal, "dd.MM.yyyy", group};
}

TEST(GroupedNumberTest, ReadsWhatTheSettingsGroupAndNothingElse) {
  struct Case {
    const char* settings;
    Locale locale;
    std::string typed;
    std::optional<double> read;
  };
  const Locale narrow = Grouped(",", kNarrow);
  const Locale german = Grouped(",", ".");
  const Locale same = Grouped(",", ",");
  const Locale swiss = Grouped(".", "'");
  const Locale none = Grouped(",", "");
  const std::vector<Case> cases{
      {"narrow", narrow, "1" + kNarrow + "000", 1000},
      {"narrow", narrow, "1 000", 1000},  // a plain space for the space of the settings
      {"narrow", narrow, "1" + kNoBreak + "000,5", 1000.5},
      {"narrow", narrow, "1" + kNarrow + "00", kRefused},
      {"narrow", narrow, "\t7 ", 7},
      {"point groups", german, "1.000", 1},  // the point is a decimal one, never a group
      {"point groups", german, "1.000,5", kRefused},
      {"point groups", german, "1 000", kRefused},
      {"decimal groups", same, "1,000", 1},
      {"decimal groups", same, "1,000,5", kRefused},
      {"apostrophe", swiss, "1'000.25", 1000.25},
      {"apostrophe", swiss, "12'345'678", 12345678},
      {"apostrophe", swiss, "1'000'00", kRefused},
      {"apostrophe", swiss, "'100", kRefused},
      {"apostrophe", swiss, "1 000", kRefused},
      {"no grouping", none, "1000", 1000},
      {"no grouping", none, "1 000", kRefused},
      {"no grouping", none, "007,50", 7.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + ": \"" + c.typed + "\"");
    const std::optional<double> read = ReadNumber(c.typed, c.locale);
    ASSERT_EQ(read.has_value(), c.read.has_value());
    if (c.read) {
      EXPECT_DOUBLE_EQ(*read, *c.read);
    }
  }
}

TEST(GroupedNumberTest, DigitsPastTheDoublesRangeAreANumberBeyondEveryLimit) {
  const std::optional<double> read = ReadNumber(std::string(400, '9'), Locale::Russian());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, std::numeric_limits<double>::infinity());
  EXPECT_EQ(ReadNumber("1" + std::string(400, '0') + ",5", Locale::Russian()),
            std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace ombrisk
