// The ledger's calendar dates: month lengths, day numbers, adding days, the ISO texts of a date
// and of a date with its time of day. The walk over four centuries checks the day-number
// arithmetic against plain counting: one day after another, rolling the month and the year by
// hand.
#include "ledger/local_date.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace ombrisk {
namespace {

TEST(LocalDateTest, MonthLengthsAndLeapYears) {
  struct Case {
    int year;
    int month;
    int days;
  };
  const std::vector<Case> cases{
      {2026, 1, 31}, {2026, 2, 28}, {2026, 4, 30}, {2026, 12, 31}, {2024, 2, 29},  // divisible by 4
      {1900, 2, 28},  // by 100, not by 400
      {2000, 2, 29},  // by 400
      {2100, 2, 28}, {2026, 0, 0},  {2026, 13, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.year << "-" << c.month);
    EXPECT_EQ(DaysInMonth(c.year, c.month), c.days);
  }
}

TEST(LocalDateTest, DayNumbersAgainstPlainCounting) {
  // 1970-01-01 is day 0; 2000-01-01 is 30 years of 365 days and 7 leap days (1972..1996) on.
  EXPECT_EQ(DayNumber({1970, 1, 1}), 0);
  EXPECT_EQ(DayNumber({1969, 12, 31}), -1);
  EXPECT_EQ(DayNumber({2000, 1, 1}), 30 * 365 + 7);
  // 2026-01-01: 56 years and 14 leap days (1972..2024); Dec 14 is 334 + 13 days further.
  EXPECT_EQ(DayNumber({2026, 12, 14}), 56 * 365 + 14 + 334 + 13);

  LocalDate date{1600, 1, 1};
  std::int64_t number = DayNumber(date);
  for (int step = 0; step < 400 * 366; ++step) {
    ASSERT_EQ(DateFromDayNumber(number), date) << number;
    ASSERT_EQ(DayNumber(date), number) << IsoText(date);
    ASSERT_TRUE(IsValidDate(date)) << IsoText(date);
    if (++date.day > DaysInMonth(date.year, date.month)) {
      date.day = 1;
      if (++date.month > 12) {
        date.month = 1;
        ++date.year;
      }
    }
    ++number;
  }
}

TEST(LocalDateTest, DaysBetweenAndAddingDays) {
  struct Case {
    LocalDate from;
    std::int64_t days;
    LocalDate to;
  };
  const std::vector<Case> cases{
      {{2026, 12, 14}, 0, {2026, 12, 14}}, {{2026, 12, 31}, 1, {2027, 1, 1}},
      {{2026, 12, 14}, 30, {2027, 1, 13}},  // 17 days to Dec 31, 13 into January
      {{2024, 2, 28}, 2, {2024, 3, 1}},     // through Feb 29
      {{2023, 2, 28}, 1, {2023, 3, 1}},    {{2024, 3, 1}, -1, {2024, 2, 29}},
      {{2027, 1, 31}, 28, {2027, 2, 28}},  {{2026, 1, 1}, 365, {2027, 1, 1}},
      {{2028, 1, 1}, 366, {2029, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(IsoText(c.from) + " + " + std::to_string(c.days));
    EXPECT_EQ(AddDays(c.from, c.days), c.to);
    EXPECT_EQ(DaysBetween(c.from, c.to), c.days);
    EXPECT_EQ(DaysBetween(c.to, c.from), -c.days);
  }
}

TEST(LocalDateTest, OrderIsYearThenMonthThenDay) {
  EXPECT_LT((LocalDate{2026, 12, 31}), (LocalDate{2027, 1, 1}));
  EXPECT_LT((LocalDate{2026, 2, 28}), (LocalDate{2026, 3, 1}));
  EXPECT_LT((LocalDate{2026, 3, 1}), (LocalDate{2026, 3, 2}));
  EXPECT_EQ((LocalDate{2026, 3, 1}), (LocalDate{2026, 3, 1}));
}

TEST(LocalDateTest, IsoTextAndItsParse) {
  EXPECT_EQ(IsoText({2026, 3, 5}), "2026-03-05");
  EXPECT_EQ(IsoText({2026, 12, 14}), "2026-12-14");
  EXPECT_EQ(IsoText({1, 1, 1}), "0001-01-01");

  EXPECT_EQ(ParseIsoDate("2026-12-14"), (LocalDate{2026, 12, 14}));
  EXPECT_EQ(ParseIsoDate("2024-02-29"), (LocalDate{2024, 2, 29}));
  EXPECT_EQ(ParseIsoDate("0001-01-01"), (LocalDate{1, 1, 1}));
  for (const char* bad : {"2023-02-29", "2026-04-31", "2026-13-01", "2026-00-10", "2026-01-00",
                          "0000-01-01", "2026-1-05", " 2026-01-05", "2026-01-05 ", "2026/01/05",
                          "14.12.2026", "20260105", "2026-01-5x", "+026-01-05", "", "last"}) {
    EXPECT_EQ(ParseIsoDate(bad), std::nullopt) << bad;
  }
}

TEST(LocalDateTest, TheClocksOleDate) {
  // OLE dates count from 1899-12-30; 1970-01-01 is 25569, 2026-12-14 is 25569 + 20801.
  EXPECT_EQ(DateFromOle(0.0), (LocalDate{1899, 12, 30}));
  EXPECT_EQ(DateFromOle(25569.0), (LocalDate{1970, 1, 1}));
  EXPECT_EQ(DateFromOle(46370.0), (LocalDate{2026, 12, 14}));
  EXPECT_EQ(DateFromOle(46370.99), (LocalDate{2026, 12, 14}));  // late evening
  EXPECT_EQ(OleFromDate({2026, 12, 14}), 46370.0);
  EXPECT_EQ(OleFromDate({1899, 12, 30}), 0.0);
}

// The clock's date and time of day, each second of the day read back as itself.
TEST(LocalDateTest, TheClocksMoment) {
  struct Case {
    double ole;
    LocalMoment moment;
  };
  const std::vector<Case> cases{
      {46370.0, {{2026, 12, 14}, 0}},
      {46370.5, {{2026, 12, 14}, 12 * 3600}},
      {46370.75, {{2026, 12, 14}, 18 * 3600}},
      {46370.0 + 1.0 / 86400, {{2026, 12, 14}, 1}},
      {46370.0 + 86399.0 / 86400, {{2026, 12, 14}, 86399}},
      // half a second before midnight is still the day's last second, not the next day's 0
      {46370.0 + 86399.6 / 86400, {{2026, 12, 14}, 86399}},
      {46371.0, {{2026, 12, 15}, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ole);
    EXPECT_EQ(MomentFromOle(c.ole), c.moment);
  }
  // every second of a day, as the clocks build it: whole days plus seconds / 86400
  for (int second = 0; second < kSecondsPerDay; ++second) {
    ASSERT_EQ(MomentFromOle(46370.0 + second / 86400.0), (LocalMoment{{2026, 12, 14}, second}))
        << second;
  }
}

TEST(LocalDateTest, MomentTextAndItsParse) {
  EXPECT_EQ(IsoMomentText({{2026, 12, 14}, 18 * 3600 + 5 * 60 + 9}), "2026-12-14T18:05:09");
  EXPECT_EQ(IsoMomentText({{1, 1, 1}, 0}), "0001-01-01T00:00:00");
  EXPECT_EQ(IsoMomentText({{9999, 12, 31}, 86399}), "9999-12-31T23:59:59");
  EXPECT_EQ(ParseIsoMoment("2026-12-14T18:05:09"),
            (LocalMoment{{2026, 12, 14}, 18 * 3600 + 5 * 60 + 9}));
  EXPECT_EQ(ParseIsoMoment("2024-02-29T23:59:59"), (LocalMoment{{2024, 2, 29}, 86399}));
  for (const char* bad :
       {"2026-12-14", "2026-12-14T24:00:00", "2026-12-14T23:60:00", "2026-12-14T23:59:60",
        "2023-02-29T10:00:00", "2026-12-14 10:00:00", "2026-12-14T10:00", "2026-12-14T1:00:00",
        "2026-12-14T10:00:00Z", " 2026-12-14T10:00:00", "2026-12-14T10:0a:00",
        "2026-12-14T-1:00:00", ""}) {
    EXPECT_EQ(ParseIsoMoment(bad), std::nullopt) << bad;
  }
  // LocalMoment orders by date, then time
  EXPECT_LT((LocalMoment{{2026, 12, 13}, 86399}), (LocalMoment{{2026, 12, 14}, 0}));
  EXPECT_LT((LocalMoment{{2026, 12, 14}, 1}), (LocalMoment{{2026, 12, 14}, 2}));
}

}  // namespace
}  // namespace ombrisk
