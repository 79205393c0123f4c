// The price boxes: read into numbers with the decimal separator of the settings they were typed
// under, whatever the locale that reads them later, and stored as typed, with that separator,
// once typing has paused half a second, when the focus leaves the box, and never twice for one
// edit (a store that refuses the write is told once).
#include "window/prices.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "persist/stored_prices.h"
#include "stats/traffic_cost.h"
#include "tests/support/memory_settings.h"

namespace ombrisk {
namespace {

using testing::MemorySettingsBackend;
using Box = PriceSaving::Box;

TEST(PricesTest, BothBoxesAreReadWithTheUsersSeparator) {
  const std::string comma = SeparatorOf(Locale::Russian());
  const Prices russian = ReadPrices({"1,5", comma}, {" 0.25 руб", comma});
  EXPECT_EQ(russian.in, 1.5);
  EXPECT_EQ(russian.out, 0.25);
  const std::string point = SeparatorOf(Locale::English());
  const Prices english = ReadPrices({"1,5", point}, {"abc", point});
  EXPECT_EQ(english.in, 1.0);  // the comma ends the number
  EXPECT_EQ(english.out, 0.0);
}

struct SavingFixture {
  MemorySettingsBackend backend;
  std::vector<std::string> failures;
  SettingsStore store{backend, [this](const std::string& line) { failures.push_back(line); }};
  Locale locale = Locale::Russian();
  TextBox incoming{"0.0"};
  TextBox outgoing{"0.0"};
  PriceSaving saving{incoming, outgoing, store, locale};

  std::vector<std::string> Writes() const {
    std::vector<std::string> writes;
    for (const auto& [app, section, key, value] : backend.writes) {
      writes.push_back(key + "=" + value);
    }
    return writes;
  }
};

TEST(PricesTest, ATypedPriceIsStoredOnceTypingHasPaused) {
  SavingFixture f;
  f.incoming.SetText("1");
  f.saving.Typed(Box::kIncoming, 1000);
  f.incoming.SetText("1,5");
  f.saving.Typed(Box::kIncoming, 1300);
  f.saving.StorePaused(1799);  // 499 ms after the last key
  EXPECT_TRUE(f.Writes().empty());
  f.saving.StorePaused(1800);
  EXPECT_EQ(f.Writes(), (std::vector<std::string>{"text1.text=1,5", "text1.separator=,"}));
  EXPECT_FALSE(f.saving.Pending(Box::kIncoming));
  f.saving.StorePaused(5000);  // nothing new typed
  EXPECT_EQ(f.Writes().size(), 2u);
}

TEST(PricesTest, LeavingTheBoxStoresWhatWasTypedInIt) {
  SavingFixture f;
  f.saving.FocusLeft(Box::kOutgoing);  // nothing typed: nothing stored
  EXPECT_TRUE(f.Writes().empty());
  f.outgoing.SetText("2");
  f.saving.Typed(Box::kOutgoing, 0);
  f.incoming.SetText("3");
  f.saving.Typed(Box::kIncoming, 0);
  f.saving.FocusLeft(Box::kOutgoing);
  EXPECT_EQ(f.Writes(), (std::vector<std::string>{"text2.text=2", "text2.separator=,"}));
  EXPECT_TRUE(f.saving.Pending(Box::kIncoming));
  // The session ends: both are stored by their caller as they stand, nothing stays pending.
  f.saving.ForgetPending();
  f.saving.StorePaused(10'000);
  EXPECT_EQ(f.Writes().size(), 2u);
}

TEST(PricesTest, ARefusedWriteIsToldOnceNotAtEveryTick) {
  SavingFixture f;
  f.backend.fail_writes = true;
  f.incoming.SetText("4");
  f.saving.Typed(Box::kIncoming, 0);
  for (std::int64_t now = 500; now <= 5000; now += 200) f.saving.StorePaused(now);
  EXPECT_EQ(f.failures.size(), 2u);  // the text and its separator, once
}

// ---- what a stored price means under another locale ----

// The C locale's numbers, as a cron job or a status bar started without a locale has them.
Locale CLocale() {
  Locale c;
  c.decimal_separator = ".";
  c.short_date_format = "MM/dd/yy";
  return c;
}

// The Arabic decimal separator, two bytes of UTF-8.
Locale Arabic() {
  Locale arabic = Locale::English();
  arabic.decimal_separator = "\u066B";
  return arabic;
}

TEST(StoredPricesTest, APriceTypedUnderRussianSettingsIsTheSameUnderC) {
  SavingFixture typing;  // under Russian settings
  typing.incoming.SetText("1,5");
  typing.saving.Typed(Box::kIncoming, 0);
  typing.saving.FocusLeft(Box::kIncoming);
  typing.outgoing.SetText("0,25 руб");
  typing.saving.Typed(Box::kOutgoing, 0);
  typing.saving.StorePaused(PriceSaving::kPauseMs);

  // The window started under C shows the text as typed and prices it as it was meant.
  SettingsStore store{typing.backend};
  const Locale c = CLocale();
  TextBox incoming{"0.0"};
  TextBox outgoing{"0.0"};
  PriceSaving window{incoming, outgoing, store, c};
  window.Restore(Box::kIncoming);
  window.Restore(Box::kOutgoing);
  EXPECT_EQ(incoming.Text(), "1,5");
  EXPECT_EQ(outgoing.Text(), "0,25 руб");
  EXPECT_EQ(window.Current().in, 1.5);
  EXPECT_EQ(window.Current().out, 0.25);
  // The report run from cron reads the same prices.
  const Prices report = ReadStoredPrices(store, c);
  EXPECT_EQ(report.in, 1.5);
  EXPECT_EQ(report.out, 0.25);
  // Stored again at the session's end, the separator goes with the text unchanged.
  window.StoreBoth();
  EXPECT_EQ(ReadStoredPrices(store, Locale::English()).in, 1.5);
  EXPECT_EQ(typing.backend.Read("Vellicor", "Config", "text1.separator"), ",");
}

TEST(StoredPricesTest, EachStoredTextIsReadWithItsOwnSeparator) {
  const Locale c = CLocale();
  struct Case {
    const char* name;
    const char* text;
    std::optional<std::string> separator;  // none: not stored
    const Locale& current;
    double expected;
  };
  const Locale& ru = Locale::Russian();
  const Locale en = Locale::English();
  const Locale arabic = Arabic();
  const Case cases[] = {
      {"typed under Russian, read under C", "1,5", ",", c, 1.5},
      {"typed under Russian, read under Russian", "1,5", ",", ru, 1.5},
      {"typed under C, read under Russian: the comma ended it", "1,5", ".", ru, 1.0},
      {"the point is read under every separator", "2.75", ",", c, 2.75},
      {"a two-byte separator", "1\u066B5", "\u066B", ru, 1.5},
      {"the point under the two-byte one", "1.5", "\u066B", en, 1.5},
      {"the comma where the two-byte one was typed", "1,5", "\u066B", ru, 1.0},
      {"typed under Russian, read under Arabic", "1,5", ",", arabic, 1.5},
      // Settings of earlier versions: the text alone, read as it always was.
      {"an earlier version's, under Russian", "1,5", std::nullopt, ru, 1.5},
      {"an earlier version's, under C", "1,5", std::nullopt, c, 1.0},
      // A separator no typed number could have: the current one, as without any.
      {"empty", "1,5", "", ru, 1.5},
      {"empty, under C", "1,5", "", c, 1.0},
      {"a digit", "1,5", "5", c, 1.0},
      {"a digit under Russian", "152", "5", ru, 152.0},
      {"a sign", "1,5", "-", ru, 1.5},
      {"a blank", "1 5", " ", c, 15.0},
      {"no number at all", "руб", ",", c, 0.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MemorySettingsBackend backend;
    backend.Set("Vellicor", "Config", "text1.text", k.text);
    backend.Set("Vellicor", "Config", "text2.text", k.text);
    if (k.separator) {
      backend.Set("Vellicor", "Config", "text1.separator", *k.separator);
      backend.Set("Vellicor", "Config", "text2.separator", *k.separator);
    }
    const SettingsStore store{backend};
    const Prices prices = ReadStoredPrices(store, k.current);
    EXPECT_EQ(prices.in, k.expected);
    EXPECT_EQ(prices.out, k.expected);
    TextBox incoming;
    TextBox outgoing;
    SettingsStore writable{backend};
    PriceSaving window{incoming, outgoing, writable, k.current};
    window.Restore(Box::kIncoming);
    EXPECT_EQ(incoming.Text(), k.text);
    EXPECT_EQ(window.Current().in, k.expected);
  }
  // Nothing stored at all: the boxes' default.
  MemorySettingsBackend empty;
  EXPECT_EQ(ReadStoredPrices(SettingsStore{empty}, c).in, 0.0);
}

TEST(StoredPricesTest, ATextTypedNowIsReadWithTheSeparatorOfNow) {
  SavingFixture f;
  f.backend.Set("Vellicor", "Config", "text1.text", "1,5");
  f.backend.Set("Vellicor", "Config", "text1.separator", ",");
  f.locale = CLocale();  // the window runs under C
  f.saving.Restore(Box::kIncoming);
  EXPECT_EQ(f.saving.Price(Box::kIncoming), (TypedPrice{"1,5", ","}));
  EXPECT_EQ(f.saving.Current().in, 1.5);

  // The user types under C: the comma is no separator there, as the cost shows at once.
  f.incoming.SetText("2,5");
  f.saving.Typed(Box::kIncoming, 0);
  EXPECT_EQ(f.saving.Current().in, 2.0);
  f.saving.FocusLeft(Box::kIncoming);
  EXPECT_EQ(f.Writes(), (std::vector<std::string>{"text1.text=2,5", "text1.separator=."}));

  // The regional settings change during the run: the box keeps what it was typed with, and the
  // other box, typed now, takes the new separator.
  f.locale = Locale::Russian();
  EXPECT_EQ(f.saving.Current().in, 2.0);
  f.outgoing.SetText("0,5");
  f.saving.Typed(Box::kOutgoing, 0);
  EXPECT_EQ(f.saving.Current().out, 0.5);
  EXPECT_EQ(ReadStoredPrices(f.store, Locale::Russian()).in, 2.0);
}

// Generated prices typed under one locale and read under each of the others: what the window
// and the report price the stored text at is what the typing locale read it as.
TEST(StoredPricesTest, GeneratedPricesMeanTheSameUnderEveryLocale) {
  const std::vector<Locale> locales = {Locale::Russian(), Locale::English(), CLocale(), Arabic(),
                                       Locale{}};
  std::mt19937 random(20270104);  // fixed: the same cases every run
  const char* const tails[] = {"", " руб", "р.", ",", ".", "\u066B", "x", " 5"};
  for (int i = 0; i < 400; ++i) {
    const Locale& typed_under = locales[random() % locales.size()];
    // A number of up to six whole digits and up to three decimals, written with the typing
    // locale's own separator, the point or the comma, and some text after it.
    const bool negative = random() % 4 == 0;
    const std::string whole = std::to_string(random() % 1'000'000);
    const std::string fraction = std::to_string(random() % 1000);
    const std::string separators[] = {SeparatorOf(typed_under), ".", ","};
    const std::string& separator = separators[random() % 3];
    const std::string tail = tails[random() % std::size(tails)];
    const std::string text = (negative ? "-" : "") + whole + separator + fraction + tail;
    // The model: the typing locale reads a fraction after its own separator or the point (and
    // a blank is no end: " 5" runs on), anything else ends the number after its whole part.
    const bool fraction_read = separator == "." || separator == SeparatorOf(typed_under);
    const std::string decimal =
        fraction_read ? whole + "." + fraction + (tail == " 5" ? "5" : "") : whole;
    const double meant = (negative ? -1.0 : 1.0) * std::stod(decimal);

    MemorySettingsBackend backend;
    SettingsStore store{backend};
    TextBox incoming;
    TextBox outgoing;
    PriceSaving typing{incoming, outgoing, store, typed_under};
    incoming.SetText(text);
    typing.Typed(Box::kIncoming, 0);
    ASSERT_EQ(typing.Current().in, meant) << text;
    typing.FocusLeft(Box::kIncoming);
    for (const Locale& reading : locales) {
      ASSERT_EQ(ReadStoredPrices(store, reading).in, meant)
          << "\"" << text << "\" typed under \"" << typed_under.decimal_separator
          << "\", read under \"" << reading.decimal_separator << "\"";
      TextBox shown;
      TextBox other;
      PriceSaving window{shown, other, store, reading};
      window.Restore(Box::kIncoming);
      ASSERT_EQ(shown.Text(), text);
      ASSERT_EQ(window.Current().in, meant) << text;
    }
  }
}

// What a refresh prices at: each box with the separator it was typed with, read again as soon
// as its text or that separator changes, whichever locale reads it.
TEST(PricesTest, AReadFollowsTheTextsAndTheirSeparators) {
  SavingFixture f;  // Russian settings
  f.incoming.SetText("1,5");
  f.saving.Typed(Box::kIncoming, 0);
  f.outgoing.SetText("2,25");  // never typed: read with the separator of the moment
  EXPECT_EQ(f.saving.Read().in, 1.5);
  EXPECT_EQ(f.saving.Read().out, 2.25);
  // The same price typed again under settings where the comma ends the number: one rouble.
  f.locale = Locale::English();
  f.saving.Typed(Box::kIncoming, 200);
  EXPECT_EQ(f.saving.Read().in, 1.0);
  EXPECT_EQ(f.saving.Read().out, 2.0);
  // Back under Russian settings: the typed box keeps its point, the other reads the comma.
  f.locale = Locale::Russian();
  EXPECT_EQ(f.saving.Read().in, 1.0);
  EXPECT_EQ(f.saving.Read().out, 2.25);
  f.incoming.SetText("3");
  EXPECT_EQ(f.saving.Read().in, 3.0);
}

// Generated runs of typing, text set from code and locales changing: every read is what the
// boxes read now, as a read from scratch gives it.
TEST(PricesTest, GeneratedRunsReadWhatTheBoxesHoldNow) {
  const std::vector<Locale> locales = {Locale::Russian(), Locale::English(), CLocale(), Locale{}};
  const char* const texts[] = {"1,5", "1.5", "2", "0,25", "abc", "-1,5", "1,5.3", ""};
  std::mt19937 random(20270104);  // fixed: the same cases every run
  for (int run = 0; run < 50; ++run) {
    SavingFixture f;
    for (int step = 0; step < 40; ++step) {
      const bool incoming = random() % 2 == 0;
      TextBox& box = incoming ? f.incoming : f.outgoing;
      const Box which = incoming ? Box::kIncoming : Box::kOutgoing;
      switch (random() % 4) {
        case 0:
          box.SetText(texts[random() % std::size(texts)]);
          f.saving.Typed(which, step);
          break;
        case 1:
          box.SetText(texts[random() % std::size(texts)]);
          break;
        case 2:
          f.locale = locales[random() % locales.size()];
          break;
        default:
          break;  // a quiet tick
      }
      const Prices model{PriceOf(f.saving.Price(Box::kIncoming)),
                         PriceOf(f.saving.Price(Box::kOutgoing))};
      const Prices& read = f.saving.Read();
      ASSERT_EQ(read.in, model.in) << "run " << run << ", step " << step;
      ASSERT_EQ(read.out, model.out) << "run " << run << ", step " << step;
    }
  }
}

}  // namespace
}  // namespace ombrisk
