#include "text/price_parse.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

#include "text/locale.h"

namespace ombrisk {
namespace {

struct Case {
  std::string text;
  double expected;
};

// Both test locales: the cases that do not involve the comma read the same under each.
const Locale kLocales[] = {Locale::Russian(), Locale::English()};

TEST(ParsePriceTest, ReadsTheLeadingNumber) {
  const std::vector<Case> cases = {
      {"0.0", 0},  // the boxes' default
      {"1.5", 1.5},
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
      {".-5", 0},  // a sign only begins the number: after the point it ends it
      {".+5", 0},
      {"1.-5", 1},
      {"0.-5", 0},
      {"5-", 5},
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
  for (const Locale& locale : kLocales) {
    for (const Case& c : cases) {
      EXPECT_EQ(ParsePrice(c.text, locale), c.expected)
          << '"' << c.text << "\" with separator " << locale.decimal_separator;
    }
  }
}

struct LocaleCase {
  const char* name;
  std::string text;
  double russian;  // decimal separator ","
  double english;  // decimal separator "."
};

TEST(ParsePriceTest, ReadsTheLocalesDecimalSeparatorAndThePoint) {
  const std::vector<LocaleCase> cases = {
      {"comma", "1,5", 1.5, 1},  // under English a comma ends the number
      {"blanks around the comma", " 1 , 5 ", 1.5, 1},
      {"minus", "-1,5", -1.5, -1},
      {"plus", "+2,25", 2.25, 2},
      {"blank after the sign", "- , 25", -0.25, 0},
      {"trailing word", "1,5 руб", 1.5, 1},
      {"letters right after", "12,34abc", 12.34, 12},
      {"no integer digits", ",5", 0.5, 0},
      {"no fraction digits", "1,", 1, 1},
      {"comma alone", ",", 0, 0},
      {"sign after the comma", ",-5", 0, 0},
      {"sign after digits and the comma", "2,-5", 2, 2},
      {"sign and comma", "-,", 0, 0},
      {"small fraction", "0,1", 0.1, 0},
      {"plain blanks inside", "1 000,5", 1000.5, 1000},
      {"point everywhere", "1.5", 1.5, 1.5},
      {"point then comma", "1.5,3", 1.5, 1.5},  // the second separator ends the number
      {"comma then point", "1,5.3", 1.5, 1},
      {"two commas", "1,5,3", 1.5, 1},
      {"two points", "1.5.3", 1.5, 1.5},
      {"comma then point, no digits", ",.5", 0, 0},
      {"point then comma, no digits", ".,5", 0, 0},
      {"no exponent", "1,5e3", 1.5, 1},
      {"word first", "руб 1,5", 0, 0},
      {"empty", "", 0, 0},
      {"no number", "abc", 0, 0},
  };
  for (const LocaleCase& c : cases) {
    EXPECT_EQ(ParsePrice(c.text, Locale::Russian()), c.russian)
        << c.name << ": \"" << c.text << '"';
    EXPECT_EQ(ParsePrice(c.text, Locale::English()), c.english)
        << c.name << ": \"" << c.text << '"';
  }
}

// A separator of more than one byte (the Arabic decimal separator U+066B) is matched whole;
// with no separator at all only the point counts.
TEST(ParsePriceTest, SeparatorsOtherThanOneByte) {
  const Locale arabic{"\u066B", "dd/MM/yyyy"};
  EXPECT_EQ(ParsePrice("1\u066B5", arabic), 1.5);
  EXPECT_EQ(ParsePrice("-1\u066B25 x", arabic), -1.25);
  EXPECT_EQ(ParsePrice("1.5", arabic), 1.5);
  EXPECT_EQ(ParsePrice("1,5", arabic), 1);
  EXPECT_EQ(ParsePrice("1\u066B5.3", arabic), 1.5);
  EXPECT_EQ(ParsePrice("1\xD9"
                       "5",
                       arabic),
            1);  // the separator's first byte alone ends it
  const Locale none{"", "dd.MM.yyyy"};
  EXPECT_EQ(ParsePrice("1.5", none), 1.5);
  EXPECT_EQ(ParsePrice("1,5", none), 1);
}

TEST(ParsePriceTest, ZeroHasNoSign) {
  for (const Locale& locale : kLocales) {
    EXPECT_FALSE(std::signbit(ParsePrice("-0", locale)));
    EXPECT_FALSE(std::signbit(ParsePrice("-0.000", locale)));
    EXPECT_FALSE(std::signbit(ParsePrice("-", locale)));
    EXPECT_FALSE(std::signbit(ParsePrice("-0,000", locale)));
    EXPECT_FALSE(std::signbit(ParsePrice("-,", locale)));
  }
}

TEST(ParsePriceTest, NumbersBeyondTheDoubleRange) {
  for (const Locale& locale : kLocales) {
    const double infinity = std::numeric_limits<double>::infinity();
    const std::string huge = "1" + std::string(400, '0');
    EXPECT_EQ(ParsePrice(huge, locale), infinity);
    EXPECT_EQ(ParsePrice("-" + huge + ".5", locale), -infinity);
    EXPECT_EQ(ParsePrice("1" + std::string(308, '0'), locale), 1e308);
    // too small to tell from zero
    EXPECT_EQ(ParsePrice("0." + std::string(400, '0') + "1", locale), 0.0);
    EXPECT_FALSE(std::signbit(ParsePrice("-0." + std::string(400, '0') + "1", locale)));
  }
}

TEST(ParsePriceTest, VeryLongTexts) {
  for (const Locale& locale : kLocales) {
    const std::string digits(1'000'000, '7');
    EXPECT_EQ(ParsePrice(digits, locale), std::numeric_limits<double>::infinity());
    EXPECT_EQ(ParsePrice(std::string(1'000'000, '0') + "1.5", locale), 1.5);
    EXPECT_EQ(ParsePrice("2." + digits, locale), 25.0 / 9.0);  // 2.777... correctly rounded
    EXPECT_EQ(ParsePrice(std::string(1'000'000, ' ') + "3", locale), 3);
    EXPECT_EQ(ParsePrice(std::string(1'000'000, 'x'), locale), 0);
  }
  const std::string digits(1'000'000, '7');
  EXPECT_EQ(ParsePrice("2," + digits, Locale::Russian()), 25.0 / 9.0);
  EXPECT_EQ(ParsePrice("-" + digits + ",5", Locale::Russian()),
            -std::numeric_limits<double>::infinity());
}

// Short texts of signs, digits, both separators, blanks and letters, against a model that
// reads them by the rule in words: blanks skipped, a sign only before anything else, digits
// with one separator (the point, or the locale's comma), anything else ends the number. The
// digits kept are read by strtod, which knows nothing of the rule.
TEST(ParsePriceTest, GeneratedTextsReadAsTheRuleSays) {
  const std::string alphabet = "0159.,+- a";
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    const std::size_t length = next() % 8;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[next() % alphabet.size()];
    for (const bool comma : {false, true}) {
      std::string kept;
      bool started = false;  // a sign, a digit or a separator was read
      bool separator = false;
      bool digit = false;
      for (const char c : text) {
        if (c == ' ') continue;
        if (!started && (c == '+' || c == '-')) {
          kept += c;
          started = true;
        } else if (c >= '0' && c <= '9') {
          kept += c;
          started = digit = true;
        } else if (!separator && (c == '.' || (comma && c == ','))) {
          kept += '.';
          started = separator = true;
        } else {
          break;
        }
      }
      double expected = digit ? std::strtod(kept.c_str(), nullptr) : 0.0;
      if (expected == 0.0) expected = 0.0;  // no negative zero
      const double read = ParsePrice(text, comma ? Locale::Russian() : Locale::English());
      EXPECT_EQ(read, expected) << '"' << text << "\" under " << (comma ? "Russian" : "English");
      EXPECT_FALSE(std::signbit(read) && read == 0.0) << '"' << text << '"';
    }
  }
}

}  // namespace
}  // namespace ombrisk
