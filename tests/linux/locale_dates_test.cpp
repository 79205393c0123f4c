// Every locale Qt knows, made into the program's locale as at start-up: the first-run date
// written in its short date format must read back as the same day, or it is rewritten at every
// start.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <QLocale>
#include <QString>

#include "base/failure.h"
#include "text/conversions.h"
#include "text/locale_qt.h"

namespace ombrisk {
namespace {

struct Day {
  const char* name;
  int year, month, day;
  OleDate expected;  // days since 1899-12-30
};

// 2026-12-13 is day 46,369 and 2000-01-01 day 36,526 (DateFromYmdTest); 1999-02-28 is 307 days
// before the latter: one to 1 March, then 306 (March to December, 31+30+31+30+31+31+30+31+30+31).
const std::vector<Day> kDays = {
    {"a two-digit day and month", 2026, 12, 13, 46369},
    {"one-digit day and month in 2000", 2000, 1, 1, 36526},
    {"the end of February in the 1900s", 1999, 2, 28, 36219},
};

TEST(LocaleDatesTest, EveryQtLocaleReadsBackTheDateItWrote) {
  const QList<QLocale> all =
      QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
  ASSERT_GT(all.size(), 100);
  for (const QLocale& qt_locale : all) {
    const Locale locale = LocaleFromQt(qt_locale);
    for (const Day& day : kDays) {
      ASSERT_EQ(DateFromYmd(day.year, day.month, day.day), day.expected) << day.name;
      std::string written;
      OleDate read = 0;
      try {
        written = DateToShortText(day.expected, locale);
        read = TextToDate(written, locale);
      } catch (const Failure&) {
        read = -1;
      }
      EXPECT_EQ(read, day.expected)
          << qt_locale.name().toStdString() << " \"" << locale.short_date_format << "\", "
          << day.name << ": wrote \"" << written << '"';
    }
  }
}

// The locale of the start-up is the one made from the default QLocale.
TEST(LocaleDatesTest, TheSystemLocaleIsTheDefaultQtLocale) {
  const QLocale saved;
  for (const char* name : {"ru_RU", "bg_BG", "en_US", "C"}) {
    QLocale::setDefault(QLocale(QString::fromLatin1(name)));
    const Locale system = SystemLocaleQt();
    const QLocale qt_locale(QString::fromLatin1(name));
    EXPECT_EQ(system.short_date_format, qt_locale.dateFormat(QLocale::ShortFormat).toStdString())
        << name;
    EXPECT_EQ(system.decimal_separator, QString(qt_locale.decimalPoint()).toStdString()) << name;
  }
  QLocale::setDefault(saved);
}

// The digit grouping a typed number may hold, as Qt gives it.
TEST(LocaleDatesTest, KnownLocalesGroupTheirDigits) {
  struct Case {
    const char* locale;
    const char* group;
  };
  const std::vector<Case> cases = {
      {"ru_RU", "\xC2\xA0"},  // a no-break space
      {"en_US", ","},
      {"de_DE", "."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocaleFromQt(QLocale(QString::fromLatin1(c.locale))).group_separator, c.group)
        << c.locale;
  }
}

// What the C locale and three others write is known by heart; it must read back.
TEST(LocaleDatesTest, KnownLocalesWriteTheirShortDate) {
  struct Case {
    const char* locale;
    const char* written;  // 2026-12-13
  };
  const std::vector<Case> cases = {
      {"C", "13 12 2026"},  // "d MMM yyyy": the month goes out as its number
      {"ru_RU", "13.12.2026"},
      {"en_US", "12/13/26"},
      {"bg_BG", "13.12.26 \xD0\xB3."},  // d.MM.yy 'г'.
  };
  for (const Case& c : cases) {
    const Locale locale = LocaleFromQt(QLocale(QString::fromLatin1(c.locale)));
    EXPECT_EQ(DateToShortText(46369, locale), c.written) << c.locale;
    EXPECT_EQ(TextToDate(c.written, locale), 46369) << c.locale;
  }
}

}  // namespace
}  // namespace ombrisk
