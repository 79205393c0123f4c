#include "text/price_parse.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace ombrisk {
namespace {

struct Case {
  std::string text;
  double expected;
};

TEST(ParsePriceTest, ReadsTheLeadingNumber) {
  const std::vector<Case> cases = {
      {"0.0", 0},  // the boxes' default
      {"1.5", 1.5},
      {"1,5", 1},  // a comma ends the number
      {"2.5 руб", 2.5},
      {"12abc", 12},
      {"", 0},
      {"abc", 0},
      {"руб 5", 0},
      {"-3", -3},
      {"+7", 7},
      {"-0.25", -0.25},
      {".5", 0.5},
      {"5.", 5},
      {"1.2.3", 1.2},  // a second point ends it
      {"-", 0},
      {".", 0},
      {"+-1", 0},
      {"1-2", 1},
      // blanks, tabs and line feeds are ignored anywhere, even inside the number
      {"  1 2 . 5  ", 12.5},
      {"\t\n1.25\n", 1.25},
      {"- 4", -4},
      {"1\t0\n0", 100},
      {"0001.5", 1.5},
      // no exponent and no "&H"/"&O" forms: the number ends before them
      {"1e3", 1},
      {"1E3", 1},
      {"2.5e-1", 2.5},
      {"&H10", 0},
      {"&O17", 0},
      {"0x10", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParsePrice(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(ParsePriceTest, ZeroHasNoSign) {
  EXPECT_FALSE(std::signbit(ParsePrice("-0")));
  EXPECT_FALSE(std::signbit(ParsePrice("-0.000")));
  EXPECT_FALSE(std::signbit(ParsePrice("-")));
}

TEST(ParsePriceTest, NumbersBeyondTheDoubleRange) {
  const double infinity = std::numeric_limits<double>::infinity();
  const std::string huge = "1" + std::string(400, '0');
  EXPECT_EQ(ParsePrice(huge), infinity);
  EXPECT_EQ(ParsePrice("-" + huge + ".5"), -infinity);
  EXPECT_EQ(ParsePrice("1" + std::string(308, '0')), 1e308);
  // too small to tell from zero
  EXPECT_EQ(ParsePrice("0." + std::string(400, '0') + "1"), 0.0);
  EXPECT_FALSE(std::signbit(ParsePrice("-0." + std::string(400, '0') + "1")));
}

TEST(ParsePriceTest, VeryLongTexts) {
  const std::string digits(1'000'000, '7');
  EXPECT_EQ(ParsePrice(digits), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParsePrice(std::string(1'000'000, '0') + "1.5"), 1.5);
  EXPECT_EQ(ParsePrice("2." + digits), 25.0 / 9.0);  // 2.777... correctly rounded
  EXPECT_EQ(ParsePrice(std::string(1'000'000, ' ') + "3"), 3);
  EXPECT_EQ(ParsePrice(std::string(1'000'000, 'x')), 0);
}

}  // namespace
}  // namespace ombrisk
