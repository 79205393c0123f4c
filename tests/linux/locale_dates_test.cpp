// Every locale Qt knows, made into the program's locale as at start-up: the first-run date
// written in its short date format must read back as the same day, or it is rewritten at every
// start.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QLocale>
#include <QString>

#include "base/failure.h"
#include "text/conversions.h"
#include "text/locale_qt.h"
#include "window/clock_linux.h"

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

// A time zone set for one test, the one before put back after it.
class ScopedZone {
 public:
  explicit ScopedZone(const char* zone) {
    if (const char* before = std::getenv("TZ")) before_ = before;
    Set(zone);
  }
  ~ScopedZone() {
    if (before_) {
      setenv("TZ", before_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedZone(const ScopedZone&) = delete;
  ScopedZone& operator=(const ScopedZone&) = delete;

  static void Set(const char* zone) { setenv("TZ", zone, 1); }

 private:
  std::optional<std::string> before_;
};

// Two zones 26 hours apart: a moment is never on the same date in both.
constexpr char kUtcPlus14[] = "<+14>-14";
constexpr char kUtcMinus12[] = "<-12>12";
constexpr std::int64_t kHour = 3600;

// The date now at `offset` seconds east of UTC: whole days since 1970-01-01, which is OLE day
// 25,569.
OleDate DateNowAt(std::int64_t offset) {
  const std::int64_t local = static_cast<std::int64_t>(std::time(nullptr)) + offset;
  return static_cast<OleDate>(local / 86400 + 25569);
}

// What `today` gives against the date at `offset`, read again should midnight fall between.
template <typename Today>
void ExpectTodayAt(Today today, std::int64_t offset, const char* what) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const OleDate before = DateNowAt(offset);
    const OleDate got = today();
    if (DateNowAt(offset) != before) continue;
    EXPECT_EQ(got, before) << what;
    return;
  }
  ADD_FAILURE() << what << ": midnight every time";
}

TEST(ZoneRefreshTest, TheZoneIsReadFirstThenOnceAMinuteAtMost) {
  struct Reading {
    std::int64_t at_ms;
    bool due;
  };
  const std::vector<std::pair<const char*, std::vector<Reading>>> cases = {
      {"the first reading, whenever", {{123456789, true}}},
      {"a minute less a millisecond, then the minute",
       {{0, true}, {1, false}, {59999, false}, {60000, true}, {60001, false}}},
      {"the minute counts from the last reading, not from the last call",
       {{1000, true}, {50000, false}, {61000, true}, {120999, false}, {121000, true}}},
      {"after a long sleep, at once", {{0, true}, {86400000, true}, {86400001, false}}},
  };
  for (const auto& [name, readings] : cases) {
    ZoneRefresh refresh;
    for (const Reading& reading : readings) {
      EXPECT_EQ(refresh.Due(reading.at_ms), reading.due) << name << ", at " << reading.at_ms;
    }
  }
}

// The zone changes under a running program: its dates follow within a minute, not at the next
// start.
TEST(ClockLinuxTest, TodayFollowsAZoneChangeWithinAMinute) {
  const ScopedZone zone(kUtcPlus14);
  std::int64_t now_ms = 5000000;
  const ClockLinux clock([&now_ms] { return now_ms; });
  const auto today = [&clock] { return clock.Today(); };
  ExpectTodayAt(today, 14 * kHour, "UTC+14 at start");

  ScopedZone::Set(kUtcMinus12);
  now_ms += 59999;
  ExpectTodayAt(today, 14 * kHour, "within the minute, the zone read last");
  now_ms += 1;
  ExpectTodayAt(today, -12 * kHour, "a minute on, the new zone");
  ScopedZone::Set(kUtcPlus14);
  now_ms += 60000;
  ExpectTodayAt(today, 14 * kHour, "and back");
  EXPECT_EQ(clock.MonotonicMs(), now_ms);
}

}  // namespace
}  // namespace ombrisk
