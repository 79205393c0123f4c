/*
 * Checks the conversions between text and 16-bit integers and between text and day numbers, with
 * the locale passed into each text conversion. Tables of inputs and expected values cover what is
 * accepted, and CodeOf turns a thrown Failure into its code so that refusals can be compared too.
 * Text that is no number or date must give a type mismatch, while a value outside the range must
 * give an overflow. The last tests chain both date directions, because a date written under a
 * locale has to read back under it as the same day.
 */
#include "text/conversions.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

#include "base/failure.h"

namespace ombrisk {
namespace {

// Runs `call` and gives the code of the Failure it throws; fails the test when it throws none.
template <typename Call>
ErrorCode CodeOf(Call call) {
  // Only Failure is caught; an exception of another type passes through and is reported by the
  // test framework.
  try {
    call();
  } catch (const Failure& failure) {
    return failure.code();
  }
  ADD_FAILURE() << "no Failure thrown";
  // The test has already been marked as failed here; this value only gives the caller something to
  // compare.
  return ErrorCode{};
}

// ---- text to 16-bit integer ----------------------------------------------------------------

struct IntCase {
  std::string text;
  std::int16_t expected;
};

TEST(TextToInt16Test, RussianNumbers) {
  // Halves go to the even neighbour: 2,5 gives 2 and 3,5 gives 4, with the same for negatives.
  // 2,500000000000000001 must give 3, but a double would hold it as exactly 2.5 and give 2, so
  // every digit has to count. The range applies after rounding: -32768,5 goes to the even -32768
  // and still fits.
  const std::vector<IntCase> cases = {
      {"0", 0},
      {"3", 3},
      {"-1", -1},
      {"+5", 5},
      {"007", 7},
      {" 7 ", 7},
      {"\t-2\t", -2},
      {"2,5", 2},
      {"3,5", 4},
      {"-2,5", -2},
      {"-3,5", -4},
      {"0,5", 0},
      {"1,5", 2},
      {"2,51", 3},
      {"2,4999", 2},
      {"2,500000000000000001", 3},
      {",5", 0},
      {"1,", 1},
      {"32767", 32767},
      {"-32768", -32768},
      {"32767,4", 32767},
      {"-32768,5", -32768},
      {"0000032767", 32767},
  };
  for (const IntCase& c : cases) {
    EXPECT_EQ(TextToInt16(c.text, Locale::Russian()), c.expected) << '"' << c.text << '"';
  }
}

TEST(TextToInt16Test, EnglishUsesThePoint) {
  EXPECT_EQ(TextToInt16("2.5", Locale::English()), 2);
  EXPECT_EQ(TextToInt16("3.5", Locale::English()), 4);
  EXPECT_EQ(TextToInt16("-1", Locale::English()), -1);
  // A comma is refused under English rather than skipped as a digit group mark, and the point is
  // refused under Russian: a locale takes its own decimal sign only.
  EXPECT_EQ(CodeOf([] { TextToInt16("2,5", Locale::English()); }), ErrorCode::kTypeMismatch);
  EXPECT_EQ(CodeOf([] { TextToInt16("2.5", Locale::Russian()); }), ErrorCode::kTypeMismatch);
}

TEST(TextToInt16Test, NoNumberIsATypeMismatch) {
  // One side of the comma may be empty, as in ",5" and "1," above, but not both. Spaces are
  // allowed around the number, not inside it or after its sign.
  for (const char* text : {"", " ", "abc", "1a", "a1", "1 2", "+", "-", "--1", "+-1", ",", "1,2,3",
                           "1,5x", "0x10", "1e3", "- 1"}) {
    EXPECT_EQ(CodeOf([text] { TextToInt16(text, Locale::Russian()); }), ErrorCode::kTypeMismatch)
        << '"' << text << '"';
  }
}

TEST(TextToInt16Test, OutOfRangeIsAnOverflow) {
  // 32767,5 is here because its even neighbour is 32768, and -32768,6 rounds to -32769. The
  // 26-digit text exceeds 64 bits too, so it must be seen as too large and not wrap into some
  // valid number.
  for (const char* text : {"32768", "-32769", "32767,5", "-32768,6", "100000", "-100000",
                           "99999999999999999999999999"}) {
    EXPECT_EQ(CodeOf([text] { TextToInt16(text, Locale::Russian()); }), ErrorCode::kOverflow)
        << '"' << text << '"';
  }
}

// ---- dates -----------------------------------------------------------------------------------

struct YmdCase {
  int year, month, day;
  OleDate expected;
};

TEST(DateFromYmdTest, OleDays) {
  // Day 0 is 30 December 1899 and earlier days are negative. 1900 was not a leap year, so 28
  // February is 60 and 1 March is 61. The last two rows are the ends of the accepted range, the
  // years 100 and 9999.
  const std::vector<YmdCase> cases = {
      {1899, 12, 30, 0},   {1899, 12, 31, 1},       {1900, 1, 1, 2},      {1900, 2, 28, 60},
      {1900, 3, 1, 61},    {1899, 12, 29, -1},      {1800, 1, 1, -36522}, {1930, 1, 1, 10959},
      {2000, 1, 1, 36526}, {2024, 1, 1, 45292},     {2024, 2, 29, 45351}, {2026, 12, 13, 46369},
      {2029, 1, 1, 47119}, {9999, 12, 31, 2958465}, {100, 1, 1, -657434},
  };
  for (const YmdCase& c : cases) {
    EXPECT_EQ(DateFromYmd(c.year, c.month, c.day), c.expected)
        << c.year << '-' << c.month << '-' << c.day;
  }
}

struct DateCase {
  std::string text;
  OleDate expected;
};

TEST(TextToDateTest, RussianTexts) {
  // The locale fixes the order of the fields, here day first, but not the separator: point, slash,
  // hyphen and space serve equally. Leading zeros may be left out.
  const std::vector<DateCase> cases = {
      {"13.12.2026", 46369},
      {"13/12/2026", 46369},
      {"13-12-2026", 46369},
      {"13 12 2026", 46369},
      {" 13.12.2026 ", 46369},
      {"13. 12. 2026", 46369},
      {"1.1.2000", 36526},
      {"01.01.2000", 36526},
      {"29.02.2024", 45351},
      {"30.12.1899", 0},  // a valid date that gives 0: the caller counts it as no date
      {"29.12.1899", -1},
      {"01.01.1800", -36522},
      {"01.01.0100", -657434},
      {"31.12.9999", 2958465},
      // two-digit years: 00-29 in the 2000s, 30-99 in the 1900s
      {"1.1.00", 36526},
      {"01.01.29", 47119},
      {"01.01.30", 10959},
  };
  for (const DateCase& c : cases) {
    EXPECT_EQ(TextToDate(c.text, Locale::Russian()), c.expected) << '"' << c.text << '"';
  }
}

TEST(TextToDateTest, EnglishTexts) {
  // The month comes first here, so 12/13/2026 is the 13 December that the Russian texts write as
  // 13.12.2026.
  const std::vector<DateCase> cases = {
      {"12/13/2026", 46369}, {"12.13.2026", 46369}, {"1/1/2000", 36526},
      {"2/29/2024", 45351},  {"12/30/1899", 0},
  };
  for (const DateCase& c : cases) {
    EXPECT_EQ(TextToDate(c.text, Locale::English()), c.expected) << '"' << c.text << '"';
  }
}

TEST(TextToDateTest, OtherFormatsGiveTheirOrder) {
  EXPECT_EQ(TextToDate("2026-12-13", Locale{".", "yyyy-MM-dd"}), 46369);
  // The year 26 falls into the 00-29 half and becomes 2026.
  EXPECT_EQ(TextToDate("13.12.26", Locale{",", "dd.MM.yy"}), 46369);
  // A point after the last field is accepted because this format has one there; the Russian format
  // has none and refuses it below.
  EXPECT_EQ(TextToDate("2026. 12. 13.", Locale{",", "yyyy. MM. dd."}), 46369);
}

// Formats as some locales write them: a quoted word after the year (Bulgarian), direction marks
// between the fields (Arabic: U+200F is E2 80 8F, U+200E E2 80 8E, U+061C D8 9C), and month
// names, which go out as the month's number. 13 December 2026 is day 46,369.
TEST(TextToDateTest, WhatTheLocalesFormatsWriteReadsBack) {
  struct Case {
    const char* name;
    const char* format;
    const char* text;
    OleDate expected;
  };
  // Some literals are split after a mark because a hexadecimal escape takes in every hex digit
  // that follows: joined, \x8F and 13 would be read as one escape too large for a char.
  const std::vector<Case> cases = {
      {"quoted word and a point after the year", "d.MM.yy '\xD0\xB3'.", "13.12.26 \xD0\xB3.",
       46369},
      {"the quoted word left out", "d.MM.yy '\xD0\xB3'.", "13.12.26", 46369},
      {"quoted words between the fields", "d 'de' M 'de' yyyy", "13 de 12 de 2026", 46369},
      {"a quoted word before the fields", "'am' d.M.yyyy", "am 13.12.2026", 46369},
      {"right-to-left marks", "d\xE2\x80\x8F/M\xE2\x80\x8F/yyyy",
       "13\xE2\x80\x8F/12\xE2\x80\x8F/2026", 46369},
      {"left-to-right marks", "dd\xE2\x80\x8E/MM\xE2\x80\x8E/yyyy",
       "01\xE2\x80\x8E/01\xE2\x80\x8E/2000", 36526},
      {"Arabic letter marks", "d\xD8\x9C/M\xD8\x9C/yyyy", "13\xD8\x9C/12\xD8\x9C/2026", 46369},
      {"marks in the text, none in the format", "d/M/yyyy",
       "\xE2\x80\x8F"
       "13/12/2026",
       46369},
      {"short month name", "d MMM yyyy", "13 12 2026", 46369},
      {"long month name first", "MMMM d, yyyy", "12 13, 2026", 46369},
      {"no-break space", "d MMM yyyy",
       "13\xC2\xA0"
       "12\xC2\xA0"
       "2026",
       46369},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextToDate(c.text, Locale{".", c.format}), c.expected) << c.name;
  }
}

// Any locale also reads year-month-day with a four-digit year: the form written when the
// locale's own cannot be read back.
TEST(TextToDateTest, EveryLocaleReadsTheNumericForm) {
  for (const char* format : {"dd.MM.yyyy", "M/d/yyyy", "d MMM yyyy", "yyyyMMdd", "ddd d.M.yyyy"}) {
    EXPECT_EQ(TextToDate("2026-12-13", Locale{".", format}), 46369) << format;
    EXPECT_EQ(TextToDate("2000-1-1", Locale{".", format}), 36526) << format;
  }
  // The numeric form has one order, so 13 is taken as a month and refused, not swapped with the
  // day.
  EXPECT_EQ(CodeOf([] { TextToDate("2026-13-12", Locale::Russian()); }), ErrorCode::kTypeMismatch);
  EXPECT_EQ(CodeOf([] { TextToDate("2026-02-30", Locale::Russian()); }), ErrorCode::kTypeMismatch);
  // Only hyphens make the numeric form; with slashes the text is read by the locale's order, where
  // 2026 cannot be a day.
  EXPECT_EQ(CodeOf([] { TextToDate("2026/12/13", Locale::Russian()); }), ErrorCode::kTypeMismatch);
}

TEST(TextToDateTest, OnlyTheFormatsOwnWordsAreTaken) {
  const Locale bulgarian{",", "d.MM.yy '\xD0\xB3'."};
  // The format's word may be missing, but it may not be replaced by another, repeated, or moved
  // before the date.
  for (const char* text :
       {"13.12.26 x.", "13.12.26 \xD0\xB3.\xD0\xB3.", "\xD0\xB3. 13.12.26", "13 de 12.26"}) {
    EXPECT_EQ(CodeOf([&] { TextToDate(text, bulgarian); }), ErrorCode::kTypeMismatch) << text;
  }
  EXPECT_EQ(CodeOf([] {
              // Each gap is compared with its own word, so one right word does not excuse the
              // wrong one in the second gap.
              TextToDate("13 de 12 en 2026", Locale{".", "d 'de' M 'de' yyyy"});
            }),
            ErrorCode::kTypeMismatch);
}

TEST(TextToDateTest, NoDateIsATypeMismatch) {
  // Besides impossible days, this holds shapes that a lenient reader would let through: a missing
  // or extra field, an empty field, a time after the date, three digits for the day, five for the
  // year, and a comma as separator. 0099 is a well-formed year but lies below the first accepted
  // one, 100.
  for (const char* text :
       {"", "0", "abc", "31.02.2024", "29.02.2023", "31.04.2024", "01.13.2024", "00.01.2024",
        "01.00.2024", "13.12", "13.12.2026.5", "13..12.2026", "13.12.2026 10:00", "13.12.20260",
        "001.12.2026", "01.01.0099", "13.12.2026.", "13,12,2026", "-1.1.2000"}) {
    EXPECT_EQ(CodeOf([text] { TextToDate(text, Locale::Russian()); }), ErrorCode::kTypeMismatch)
        << '"' << text << '"';
  }
  // There is no second try with day and month exchanged: 13 stands in the month's place and the
  // text is refused.
  EXPECT_EQ(CodeOf([] { TextToDate("13/12/2026", Locale::English()); }), ErrorCode::kTypeMismatch);
}

TEST(DateToShortTextTest, ByTheLocalesFormat) {
  // The number of letters in the format sets the padding: dd and MM write 01 where d and M write
  // 1.
  EXPECT_EQ(DateToShortText(46369, Locale::Russian()), "13.12.2026");
  EXPECT_EQ(DateToShortText(46369, Locale::English()), "12/13/2026");
  EXPECT_EQ(DateToShortText(36526, Locale::Russian()), "01.01.2000");
  EXPECT_EQ(DateToShortText(36526, Locale::English()), "1/1/2000");
  EXPECT_EQ(DateToShortText(0, Locale::Russian()), "30.12.1899");
  EXPECT_EQ(DateToShortText(-1, Locale::Russian()), "29.12.1899");
  EXPECT_EQ(DateToShortText(-657434, Locale::Russian()), "01.01.0100");
  EXPECT_EQ(DateToShortText(2958465, Locale::Russian()), "31.12.9999");
  EXPECT_EQ(DateToShortText(36526, Locale{".", "d/M/yy"}), "1/1/00");
  EXPECT_EQ(DateToShortText(46369, Locale{".", "yyyy-MM-dd"}), "2026-12-13");
  EXPECT_EQ(DateToShortText(46369, Locale{".", "d 'de' M 'de' yyyy"}), "13 de 12 de 2026");
}

// The user's short date is written as the format has it, marks and quoted words included; a
// format whose text would not read back as the same day gets year-month-day instead.
TEST(DateToShortTextTest, WritesWhatReadsBack) {
  struct Case {
    const char* name;
    const char* format;
    OleDate date;
    const char* expected;
  };
  // The fallback rows show why the text is read back first. Day -36522 is 1 January 1800; under
  // dd.MM.yy it would become 01.01.00, which reads as the year 2000, so 1800-01-01 is written
  // instead. Day 36219 is in 1999, inside the two-digit window, and keeps the short form.
  const std::vector<Case> cases = {
      {"quoted word", "d.MM.yy '\xD0\xB3'.", 46369, "13.12.26 \xD0\xB3."},
      {"direction marks", "d\xE2\x80\x8F/M\xE2\x80\x8F/yyyy", 46369,
       "13\xE2\x80\x8F/12\xE2\x80\x8F/2026"},
      {"month name as its number", "d MMM yyyy", 36526, "1 01 2000"},
      {"fields run together", "yyyyMMdd", 46369, "2026-12-13"},
      {"a day name besides the day", "ddd d.M.yyyy", 36526, "2000-01-01"},
      {"two-digit year outside 1930-2029", "dd.MM.yy", -36522, "1800-01-01"},
      {"two-digit year inside", "dd.MM.yy", 36219, "28.02.99"},
  };
  for (const Case& c : cases) {
    const Locale locale{".", c.format};
    EXPECT_EQ(DateToShortText(c.date, locale), c.expected) << c.name;
    // The expected text is read, not the one just produced, so each direction is checked on its
    // own.
    EXPECT_EQ(TextToDate(c.expected, locale), c.date) << c.name;
  }
}

TEST(DateToShortTextTest, TheTimeOfDayIsLeftOut) {
  // Three quarters of a day is 18:00, and the date must not round up to 2 January.
  EXPECT_EQ(DateToShortText(36526.75, Locale::Russian()), "01.01.2000");
  // before the epoch the fraction still counts forward from the day: -1.25 is 29.12.1899, 6:00
  EXPECT_EQ(DateToShortText(-1.25, Locale::Russian()), "29.12.1899");
  // The day is the whole part cut towards zero: -0.5 belongs to day 0 and -1.25 to day -1.
  // Rounding down would give -1 and -2, one day too early each time.
  EXPECT_EQ(DateToShortText(-0.5, Locale::Russian()), "30.12.1899");
}

TEST(DateToShortTextTest, OutsideTheDateRangeIsAnOverflow) {
  // The first two values lie one day past each end of the range. NaN needs its own care: every
  // ordering comparison with it is false, so a test for "too small or too large" alone would let
  // it through.
  for (double date : {2958466.0, -657435.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
                      std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(CodeOf([date] { DateToShortText(date, Locale::Russian()); }), ErrorCode::kOverflow)
        << date;
  }
}

TEST(DateRoundTripTest, EveryFewDaysOfTheRangeUnderBothLocales) {
  for (const Locale& locale : {Locale::Russian(), Locale::English()}) {
    // A step of 97 days keeps the run short while landing on varied days and months of all the
    // centuries. ASSERT stops at the first bad date instead of reporting thousands.
    for (OleDate date = -657434; date <= 2958465; date += 97) {
      ASSERT_EQ(TextToDate(DateToShortText(date, locale), locale), date) << date;
    }
    // The steps from -657434 end at 2958435, 30 days short of the last day, so that one is checked
    // separately.
    ASSERT_EQ(TextToDate(DateToShortText(2958465, locale), locale), 2958465);
  }
}

TEST(DateRoundTripTest, TextsComeBackUnchanged) {
  // Only texts already in the form the locale writes can come back the same; 1.1.2000 would return
  // as 01.01.2000.
  for (const char* text : {"13.12.2026", "29.02.2024", "01.01.0100", "31.12.9999", "30.12.1899"}) {
    EXPECT_EQ(DateToShortText(TextToDate(text, Locale::Russian()), Locale::Russian()), text);
  }
  for (const char* text : {"12/13/2026", "2/29/2024", "1/1/2000", "12/31/9999"}) {
    EXPECT_EQ(DateToShortText(TextToDate(text, Locale::English()), Locale::English()), text);
  }
}

}  // namespace
}  // namespace ombrisk
