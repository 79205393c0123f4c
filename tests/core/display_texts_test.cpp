// The display's texts: the received and sent figures, the cost caption and the tip, under
// Russian and English regional settings. Every expected text is written out by hand.
#include "window/display_texts.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "stats/traffic_cost.h"

namespace ombrisk {
namespace {

// The session's cost as the window works it out from its price boxes' texts.
double SessionCost(std::uint64_t received, std::uint64_t sent, std::string_view incoming_price,
                   std::string_view outgoing_price, const Locale& locale) {
  const std::string separator = SeparatorOf(locale);
  return TrafficCost(received, sent,
                     ReadPrices({std::string(incoming_price), separator},
                                {std::string(outgoing_price), separator}));
}

using namespace std::string_literals;

struct FigureCase {
  std::uint32_t octets;
  std::string russian;  // number text and unit
  std::string english;
};

const std::vector<FigureCase> kFigureCases{
    {0, "0 байт.", "0 байт."},
    {1, "1 байт.", "1 байт."},
    {1024, "1024 байт.", "1024 байт."},  // still the byte range
    {1025, "1, Кб.", "1. Кб."},          // 1.0009765625 KB
    {1536, "1,5 Кб.", "1.5 Кб."},
    {1048575, "1024, Кб.", "1024. Кб."},      // 1023.9990234375 KB
    {1048576, "1024, Кб.", "1024. Кб."},      // still the kilobyte range
    {1048577, "1, Мб.", "1. Мб."},            // 1.00000095... MB
    {1179648, "1,13 Мб.", "1.13 Мб."},        // 1.125 MB: the half goes up
    {2147483648u, "2048, Мб.", "2048. Мб."},  // 2^31 is a large positive value
    {4294967295u, "4096, Мб.", "4096. Мб."},  // 2^32 - 1: 4095.99999904... MB
};

TEST(DisplayTextsTest, ReceivedAndSentCaptionsInBothLocales) {
  for (const FigureCase& c : kFigureCases) {
    SCOPED_TRACE(c.octets);
    EXPECT_EQ(ReceivedCaption(c.octets, Locale::Russian()), "Принято: " + c.russian);
    EXPECT_EQ(SentCaption(c.octets, Locale::Russian()), "Отправлено: " + c.russian);
    EXPECT_EQ(ReceivedCaption(c.octets, Locale::English()), "Принято: " + c.english);
    EXPECT_EQ(SentCaption(c.octets, Locale::English()), "Отправлено: " + c.english);
  }
}

struct CostCase {
  const char* name;
  std::uint32_t received;
  std::uint32_t sent;
  std::string incoming_price;
  std::string outgoing_price;
  std::string russian;  // number text
  std::string english;
};

TEST(DisplayTextsTest, CostCaptionAndTipFromCountersAndPriceTexts) {
  const std::vector<CostCase> cases{
      {"default prices", 0, 0, "0.0", "0.0", "0,", "0."},
      {"default prices with traffic", 123456789, 987654321, "0.0", "0.0", "0,", "0."},
      {"2^17 octets at 1", 131072, 0, "1", "0", "0,13", "0.13"},  // 0.125 rounds up
      {"7.5 + 0.5", 3145728, 524288, "2.5", "1", "8,", "8."},
      // the user's separator under Russian settings, the end of the number under English
      {"decimal comma", 1048576, 0, "1,5", "0", "1,5", "1."},
      {"point is the separator", 1048576, 0, "1.5", "0", "1,5", "1.5"},
      {"trailing word", 1048576, 0, "2 руб", "0", "2,", "2."},
      {"empty boxes", 1048576, 1048576, "", "", "0,", "0."},
      {"outgoing only", 0, 2097152, "0", "0.25", "0,5", "0.5"},
      {"negative price", 1048576, 0, "-1", "0", "-1,", "-1."},
      {"negative total", 1048576, 1048576, "1.5", "-2", "-0,5", "-0.5"},
      {"2^32 - 1 at 1", 4294967295u, 0, "1", "0", "4096,", "4096."},
  };
  for (const CostCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The prices are read under the same settings the cost is shown with.
    const double russian =
        SessionCost(c.received, c.sent, c.incoming_price, c.outgoing_price, Locale::Russian());
    const double english =
        SessionCost(c.received, c.sent, c.incoming_price, c.outgoing_price, Locale::English());
    EXPECT_EQ(CostCaption(russian, Locale::Russian()),
              "Стоимость за сессию: " + c.russian + " руб.");
    EXPECT_EQ(CostCaption(english, Locale::English()),
              "Стоимость за сессию: " + c.english + " руб.");
    EXPECT_EQ(TipText(russian, Locale::Russian()), c.russian + " руб." + "\0"s);
    EXPECT_EQ(TipText(english, Locale::English()), c.english + " руб." + "\0"s);
  }
}

// Prices typed with the decimal comma under Russian settings count in full; under English
// settings the comma ends the number. Each figure is price / 2^20 roubles per octet, times the
// octets, both directions added, shown by "0.##" (the half goes up).
TEST(DisplayTextsTest, CostReadsPricesWithTheLocalesSeparator) {
  const std::vector<CostCase> cases{
      // 1.5 x 3 + 0.25 x 0.5 = 4.625 under Russian; 1 x 3 + 0 x 0.5 = 3 under English
      {"1,5 in and 0,25 out", 3145728, 524288, "1,5", "0,25", "4,63", "3."},
      // 1.5 x 0.125 = 0.1875 under Russian; 1 x 0.125 = 0.125 under English
      {"1,5 for 128 KB", 131072, 0, "1,5", "0", "0,19", "0.13"},
      {"point under both", 1048576, 0, "1.5", "0", "1,5", "1.5"},
      // Russian: 1.5 + 1.5; English: 1 + 1.5
      {"mixed separators", 1048576, 1048576, "1,5.3", "1.5,3", "3,", "2.5"},
      // Russian: -1.5 x 2 + 2.25 x 1 = -0.75; English: -1 x 2 + 2 x 1 = 0
      {"signs and blanks", 2097152, 1048576, " - 1 , 5 ", "+2,25 руб", "-0,75", "0."},
  };
  for (const CostCase& c : cases) {
    SCOPED_TRACE(c.name);
    const double russian =
        SessionCost(c.received, c.sent, c.incoming_price, c.outgoing_price, Locale::Russian());
    const double english =
        SessionCost(c.received, c.sent, c.incoming_price, c.outgoing_price, Locale::English());
    EXPECT_EQ(CostCaption(russian, Locale::Russian()),
              "Стоимость за сессию: " + c.russian + " руб.");
    EXPECT_EQ(TipText(russian, Locale::Russian()), c.russian + " руб." + "\0"s);
    EXPECT_EQ(CostCaption(english, Locale::English()),
              "Стоимость за сессию: " + c.english + " руб.");
    EXPECT_EQ(TipText(english, Locale::English()), c.english + " руб." + "\0"s);
  }
}

// Under settings whose separator is the point a comma ends the number; under Russian settings
// it is the separator.
TEST(DisplayTextsTest, TheCommaCountsOnlyWhereItIsTheSeparator) {
  EXPECT_EQ(SessionCost(1048576, 1048576, "1,5", "0.5", Locale::English()), 1.5);
  EXPECT_EQ(SessionCost(1048576, 1048576, "1,5", "0.5", Locale::Russian()), 2.0);
}

TEST(DisplayTextsTest, CostIsTheSumOfBothDirections) {
  EXPECT_EQ(SessionCost(3145728, 524288, "2.5", "1", Locale::Russian()), 8.0);
  EXPECT_EQ(SessionCost(131072, 0, "1", "0", Locale::Russian()), 0.125);
  EXPECT_EQ(SessionCost(0, 0, "5", "5", Locale::Russian()), 0.0);
}

TEST(DisplayTextsTest, TipEndsWithItsNul) {
  const std::string tip = TipText(0.0, Locale::Russian());
  EXPECT_EQ(tip, "0, руб.\0"s);
  ASSERT_FALSE(tip.empty());
  EXPECT_EQ(tip.back(), '\0');
}

// A price so large that the cost leaves the double range shows a question mark instead of a
// number, in the caption and in the tip.
TEST(DisplayTextsTest, CostThatIsNoFiniteNumberShowsAQuestionMark) {
  const std::string huge = "1" + std::string(305, '0');  // 1e305 roubles per megabyte
  const double overflow = SessionCost(4294967295u, 0, huge, "0", Locale::Russian());
  EXPECT_TRUE(std::isinf(overflow));
  const double invalid =
      SessionCost(4294967295u, 4294967295u, huge, "-" + huge, Locale::Russian());  // inf - inf
  EXPECT_TRUE(std::isnan(invalid));

  for (double total : {overflow, invalid, -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(CostCaption(total, Locale::Russian()), "Стоимость за сессию: ? руб.");
    EXPECT_EQ(CostCaption(total, Locale::English()), "Стоимость за сессию: ? руб.");
    EXPECT_EQ(TipText(total, Locale::Russian()), "? руб.\0"s);
  }
}

TEST(DisplayTextsTest, LargeButFiniteCostIsWrittenInFull) {
  // 1e20 roubles per megabyte, one megabyte: every digit of the integer part, no grouping.
  const double total = SessionCost(1048576, 0, "100000000000000000000", "0", Locale::Russian());
  EXPECT_EQ(CostCaption(total, Locale::Russian()),
            "Стоимость за сессию: 100000000000000000000, руб.");
}

}  // namespace
}  // namespace ombrisk
