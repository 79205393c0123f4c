/*
 * Checks the text of grouped numbers, money and megabytes under Russian and English settings.
 * Expected texts are written out in full, and those with Russian grouping pass through Ru, which
 * puts in the no-break spaces a reader could not tell from plain ones.
 */
#include "text/amount_text.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

#include "text/number_format.h"

namespace ombrisk {
namespace {

// Russian settings group with a no-break space.
const std::string kNbsp = "\xC2\xA0";

// Each "_" becomes the two bytes of the no-break space. The search resumes at the same position,
// which is sound because the replacement holds no "_".
std::string Ru(std::string text) {
  for (auto at = text.find('_'); at != std::string::npos; at = text.find('_', at))
    text.replace(at, 1, kNbsp);
  return text;
}

struct GroupedCase {
  double value;
  int decimals;
  const char* russian;  // "_" for the no-break space
  const char* english;
};

// The table covers halves, carries, signs and size. 1.005 is stored slightly below its decimal
// value, so rounding the binary value would give 1.00 where 1.01 is expected. -1234.5 shows that
// halves go away from zero, and 1e20 lies beyond 64-bit integers.
TEST(FormatGroupedTest, GroupsDigitsAndKeepsEveryDecimal) {
  const std::vector<GroupedCase> cases = {
      {0, 2, "0,00", "0.00"},
      {0, 0, "0", "0"},
      {0.5, 2, "0,50", "0.50"},
      {0.004, 2, "0,00", "0.00"},
      {0.005, 2, "0,01", "0.01"},
      {1.005, 2, "1,01", "1.01"},  // halves on the 15-digit form, as the window rounds
      {9.999, 2, "10,00", "10.00"},
      {999, 0, "999", "999"},
      {999.996, 2, "1_000,00", "1,000.00"},  // the carry makes a fourth digit, and a group
      {1000, 0, "1_000", "1,000"},
      {1320, 0, "1_320", "1,320"},
      {740.555, 2, "740,56", "740.56"},
      {12345.6, 1, "12_345,6", "12,345.6"},
      {123456, 2, "123_456,00", "123,456.00"},
      {1234567.891, 2, "1_234_567,89", "1,234,567.89"},
      {1e20, 2, "100_000_000_000_000_000_000,00", "100,000,000,000,000,000,000.00"},
      {-740.56, 2, "-740,56", "-740.56"},
      {-1234.5, 0, "-1_235", "-1,235"},
      {-0.004, 2, "0,00", "0.00"},  // no minus on a zero
  };
  for (const GroupedCase& c : cases) {
    EXPECT_EQ(FormatGrouped(c.value, c.decimals, Locale::Russian()), Ru(c.russian))
        << c.value << " with " << c.decimals;
    EXPECT_EQ(FormatGrouped(c.value, c.decimals, Locale::English()), c.english)
        << c.value << " with " << c.decimals;
  }
}

// An empty group separator must leave the digits unbroken while the decimal comma stays.
TEST(FormatGroupedTest, NoGroupingWhereTheSettingsHaveNone) {
  Locale locale = Locale::Russian();
  locale.group_separator.clear();
  EXPECT_EQ(FormatGrouped(1234567.5, 2, locale), "1234567,50");
}

// Neither the sign of an infinity nor the number of decimals shows in the result.
TEST(FormatGroupedTest, WhatIsNoNumberIsAQuestionMark) {
  EXPECT_EQ(FormatGrouped(std::numeric_limits<double>::quiet_NaN(), 2, Locale::Russian()), "?");
  EXPECT_EQ(FormatGrouped(std::numeric_limits<double>::infinity(), 2, Locale::Russian()), "?");
  EXPECT_EQ(FormatGrouped(-std::numeric_limits<double>::infinity(), 0, Locale::English()), "?");
}

// The unit stays the same under English settings; only the separators change. MoneyNumber is the
// amount without the unit.
TEST(AmountTextTest, MoneyHasTwoDecimalsAndTheUnit) {
  EXPECT_EQ(MoneyText(740.56, Locale::Russian()), "740,56 руб.");
  EXPECT_EQ(MoneyText(0, Locale::Russian()), "0,00 руб.");
  EXPECT_EQ(MoneyText(10, Locale::Russian()), "10,00 руб.");
  EXPECT_EQ(MoneyText(1320.5, Locale::Russian()), Ru("1_320,50 руб."));
  EXPECT_EQ(MoneyText(1320.5, Locale::English()), "1,320.50 руб.");
  EXPECT_EQ(MoneyText(-12.5, Locale::Russian()), "-12,50 руб.");
  EXPECT_EQ(MoneyNumber(5e9, Locale::Russian()), Ru("5_000_000_000,00"));
}

// The rounded value decides the form: 9.94 stays "9,9", while 9.96 would round to 10,0 in tenths
// and so is shown whole, as "10". Halves go up in both forms: 84.5 gives 85, and 0.25 gives 0.3.
TEST(AmountTextTest, MegabytesWholeFromTenAndTenthsBelow) {
  struct Case {
    double megabytes;
    const char* russian;
  };
  const std::vector<Case> cases = {
      {0, "0,0 Мб"},      {0.3, "0,3 Мб"},
      {7.46, "7,5 Мб"},   {9.94, "9,9 Мб"},
      {9.96, "10 Мб"},    {10, "10 Мб"},
      {84.4, "84 Мб"},    {84.5, "85 Мб"},
      {1320, "1_320 Мб"}, {1048576, "1_048_576 Мб"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MegabytesText(c.megabytes, Locale::Russian()), Ru(c.russian)) << c.megabytes;
  }
  EXPECT_EQ(MegabytesText(1320, Locale::English()), "1,320 Мб");
  EXPECT_EQ(MegabytesNumber(0.25, Locale::English()), "0.3");
}

}  // namespace
}  // namespace ombrisk
