#include "text/number_format.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace ombrisk {
namespace {

struct Case {
  double value;
  const char* pattern;
  const char* expected;  // written with "." for the locale's separator
};

// The display's table of examples, row by row, and the cases around it.
const std::vector<Case> kCases = {
    {0, "0.##", "0."},
    {0.125, "0.##", "0.13"},
    {1.0009765625, ".#", "1."},
    {1.0009765625, ".##", "1."},
    {1.0009765625, "0.##", "1."},
    {1.05078125, ".#", "1.1"},
    {1.05078125, ".##", "1.05"},
    {1.05078125, "0.##", "1.05"},
    {1.125, ".#", "1.1"},
    {1.125, ".##", "1.13"},
    {1.125, "0.##", "1.13"},
    {1.5, ".#", "1.5"},
    {1.5, ".##", "1.5"},
    {1.5, "0.##", "1.5"},
    {12.345, ".#", "12.3"},
    {12.345, ".##", "12.35"},
    {12.345, "0.##", "12.35"},
    {1023.9990234375, ".#", "1024."},
    {1023.9990234375, ".##", "1024."},
    {1023.9990234375, "0.##", "1024."},
    {4095.9999990463257, ".##", "4096."},
    {4095.9999990463257, "0.##", "4096."},
    // the halves are taken on the 15-digit decimal form, not on the binary value:
    // 1.005 is 1.00499999999999989... in binary, 1.00500000000000 in 15 digits
    {1.005, "0.##", "1.01"},
    {0.995, "0.##", "1."},
    {9.995, "0.##", "10."},
    {99.999, ".##", "100."},
    {0.004, "0.##", "0."},
    {0.005, "0.##", "0.01"},
    // without the "0" a value below 1 begins with the separator
    {0.5, ".#", ".5"},
    {0.04, ".#", "."},
    {0, ".##", "."},
    // whole values end with the bare separator; the integer part is never grouped
    {8, "0.##", "8."},
    {1234567.891, "0.##", "1234567.89"},
    {1e20, ".##", "100000000000000000000."},
    {123456789012345678.0, "0.##", "123456789012346000."},
    {1e-300, "0.##", "0."},
    // negatives: a leading minus, the half away from zero
    {-1.125, "0.##", "-1.13"},
    {-0.125, "0.##", "-0.13"},
    {-12.345, ".#", "-12.3"},
    {-8, "0.##", "-8."},
    // a negative that rounds to zero keeps no minus
    {-0.004, "0.##", "0."},
    {-0.0, "0.##", "0."},
    {-0.04, ".#", "."},
};

std::string WithSeparator(std::string text, const std::string& separator) {
  const auto point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, separator);
  return text;
}

TEST(FormatNumberTest, TableUnderBothLocales) {
  for (const Locale& locale : {Locale::Russian(), Locale::English()}) {
    for (const Case& c : kCases) {
      EXPECT_EQ(FormatNumber(c.value, c.pattern, locale),
                WithSeparator(c.expected, locale.decimal_separator))
          << "value " << c.value << " pattern " << c.pattern << " separator "
          << locale.decimal_separator;
    }
  }
}

TEST(FormatNumberTest, RussianSeparatorIsAComma) {
  EXPECT_EQ(FormatNumber(1.125, "0.##", Locale::Russian()), "1,13");
  EXPECT_EQ(FormatNumber(4095.9999990463257, ".##", Locale::Russian()), "4096,");
  EXPECT_EQ(FormatNumber(1.125, "0.##", Locale::English()), "1.13");
}

TEST(FormatNumberTest, LargestDoubleIsWrittenInFull) {
  // 1.7976931348623157e308 to 15 digits is 1.79769313486232e308: 309 integer digits
  const std::string expected = "179769313486232" + std::string(294, '0') + ",";
  EXPECT_EQ(FormatNumber(DBL_MAX, "0.##", Locale::Russian()), expected);
  EXPECT_EQ(FormatNumber(-DBL_MAX, "0.##", Locale::Russian()), "-" + expected);
}

TEST(FormatNumberTest, NonFiniteValuesAreNamed) {
  const Locale locale = Locale::Russian();
  EXPECT_EQ(FormatNumber(std::numeric_limits<double>::quiet_NaN(), "0.##", locale), "NaN");
  EXPECT_EQ(FormatNumber(std::numeric_limits<double>::infinity(), "0.##", locale), "Infinity");
  EXPECT_EQ(FormatNumber(-std::numeric_limits<double>::infinity(), ".#", locale), "-Infinity");
}

}  // namespace
}  // namespace ombrisk
