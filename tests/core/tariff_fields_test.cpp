// The tariff's page and the operator's figure as the plan's dialog reads them: tables of typed
// fields against the tariff worked out by hand or the message that names the field; every
// tariff the page can say read back as itself; the operator's figure turned into the correction
// that makes our count theirs; and the texts the period's page shows of corrections, blocks and
// the speed cut, over ledgers made up here.
#include "window/tariff_fields.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/plan.h"
#include "ledger/plan_figures.h"
#include "ledger/tariff_rules.h"
#include "window/plan_dialog.h"

namespace ombrisk {
namespace {

// A double on purpose for the period figures below. The braced initializers of std::int64_t
// members spell out 1048576LL instead, since a double there would be a narrowing conversion and
// not compile.
constexpr double kMiB = 1048576.0;

// A tariff no typed field gives, so that a refused parse is seen to leave it alone.
Tariff Sentinel() {
  Tariff tariff;
  tariff.rounding.unit_kb = 7.0;
  tariff.fee_rule = FeeRule::kCalendarDay;
  return tariff;
}

// One accepted page: the typed fields, the whole tariff they must give, and the locale they are
// read in. The locale comes last with a default so that a case written with braces may leave it
// off.
struct Good {
  const char* what;
  TariffFields fields;
  Tariff expected;
  Locale locale = Locale::Russian();
};

// Each case sets only the fields it is about and the members of the expected tariff those change.
// Everything else is compared too, at its default, so a field that spills into another member
// fails the case.
std::vector<Good> GoodCases() {
  std::vector<Good> cases;
  cases.push_back({"nothing typed: no tariff", {}, {}});
  {
    Good c{"a free night band outside the package", {}, {}};
    c.fields.bands[0] = {"01:00", "08:00", "0", "0", false};
    // Times become minutes after midnight: 01:00 is 60 and 08:00 is 8 * 60 = 480.
    c.expected.bands[0] = TariffBand{60, 480, 0.0, 0.0, false};
    cases.push_back(c);
  }
  {
    Good c{"a band across midnight in the third row, blanks around", {}, {}};
    c.fields.bands[2] = {" 23:00 ", "07:00", "1,5", " 2 ", true};
    // The end, 420, may be smaller than the start, 1380: that is how a band over midnight is kept,
    // not an error. The row's place is kept as well, the third row filling bands[2].
    c.expected.bands[2] = TariffBand{1380, 420, 1.5, 2.0, true};
    cases.push_back(c);
  }
  {
    Good c{"two bands, the empty row between them no band", {}, {}};
    c.fields.bands[0] = {"00:00", "06:59", "0,25", "0,25", true};
    c.fields.bands[3] = {"18:30", "23:59", "3", "0", false};
    // 06:59 is 6 * 60 + 59 = 419, and in the last row 18:30 is 1110 and 23:59 is 1439, the latest
    // time the page takes. The bands are not moved together: the rows left empty stay empty in the
    // tariff.
    c.expected.bands[0] = TariffBand{0, 419, 0.25, 0.25, true};
    c.expected.bands[3] = TariffBand{1110, 1439, 3.0, 0.0, false};
    cases.push_back(c);
  }
  {
    Good c{"a row of blanks is no band", {}, {}};
    // Spaces and a tab count as nothing typed, and the unticked flag alone does not make the row a
    // band, so the expected tariff stays the default one.
    c.fields.bands[1] = {" ", "", "\t", "", false};
    cases.push_back(c);
  }
  {
    Good c{"a session rounded to 100 KB, each direction, a first unit of 1024", {}, {}};
    c.fields.rounding_kb = "100";
    c.fields.directions = 1;
    // A blank groups thousands in the Russian settings, so this reads as 1024.
    c.fields.first_unit_kb = "1 024";
    // The scope is not set in the fields, and its first choice, 0, is the session. Choice 1 of the
    // directions turns each_direction on.
    c.expected.rounding = {100.0, RoundingScope::kSession, true, 1024.0};
    cases.push_back(c);
  }
  {
    Good c{"hourly rounding to 250 KB", {}, {}};
    c.fields.rounding_kb = "250";
    c.fields.rounding_scope = 1;
    c.expected.rounding = {250.0, RoundingScope::kHour, false, 0.0};
    cases.push_back(c);
  }
  {
    Good c{"a daily rounding of half a kilobyte; a 0 typed as the first unit", {}, {}};
    c.fields.rounding_kb = "0,5";
    c.fields.rounding_scope = 2;
    c.fields.first_unit_kb = "0";
    // A typed 0 gives the same 0.0 as an empty box, while the unit itself may be a fraction.
    c.expected.rounding = {0.5, RoundingScope::kDay, false, 0.0};
    cases.push_back(c);
  }
  {
    Good c{"the larger direction, in decimal megabytes", {}, {}};
    c.fields.counting = 2;
    c.fields.megabyte = 1;
    c.expected.counting = Counting::kLarger;
    c.expected.decimal_megabyte = true;
    cases.push_back(c);
  }
  {
    Good c{"received only", {}, {}};
    c.fields.counting = 1;
    c.expected.counting = Counting::kReceived;
    cases.push_back(c);
  }
  {
    Good c{"five blocks of 500 MB for 150, then nothing", {}, {}};
    c.fields.after_package = 1;
    c.fields.block_mb = "500";
    c.fields.block_price = "150";
    c.fields.block_count = " 5 ";
    c.fields.after_blocks = 1;
    c.expected.after_package = AfterPackage::kBlocks;
    // The last member is what follows the last block: after_blocks 1 makes it false, nothing more
    // is charged by the megabyte, and the 0 left in the next case makes it true.
    c.expected.blocks = {500.0, 150.0, 5, false};
    cases.push_back(c);
  }
  {
    Good c{"free blocks of a decimal size, then each megabyte", {}, {}};
    c.fields.after_package = 1;
    c.fields.block_mb = "0,5";
    c.fields.block_price = "0";
    c.fields.block_count = "1000";
    c.expected.after_package = AfterPackage::kBlocks;
    // 1000 is the largest count taken, and a price of 0 is a valid one. A size of 0 is not, as the
    // refused cases show.
    c.expected.blocks = {0.5, 0.0, 1000, true};
    cases.push_back(c);
  }
  {
    Good c{"blocks' boxes filled in, blocks not chosen: not kept", {}, {}};
    // With after_package left at 0 the three boxes are read but their values dropped, so the
    // expected tariff has no blocks. They must still be readable: a count in words is refused even
    // then, as a case in BadCases shows.
    c.fields.block_mb = "500";
    c.fields.block_price = "150";
    c.fields.block_count = "5";
    cases.push_back(c);
  }
  {
    Good c{"the speed cut, a fee each day with traffic", {}, {}};
    c.fields.after_package = 2;
    c.fields.fee_rule = 1;
    c.expected.after_package = AfterPackage::kThrottled;
    c.expected.fee_rule = FeeRule::kTrafficDay;
    cases.push_back(c);
  }
  {
    Good c{"a fee each calendar day", {}, {}};
    c.fields.fee_rule = 2;
    c.expected.fee_rule = FeeRule::kCalendarDay;
    cases.push_back(c);
  }
  {
    Good c{"English settings: the point, grouping by commas", {}, {}, Locale::English()};
    c.fields.bands[0] = {"01:00", "07:59", "0.5", "1", true};
    c.fields.rounding_kb = "1,024";
    c.expected.bands[0] = TariffBand{60, 479, 0.5, 1.0, true};
    // The same comma is the decimal mark in the Russian settings, where "1,5" above is one and a
    // half. Here it groups thousands and gives 1024.
    c.expected.rounding.unit_kb = 1024.0;
    cases.push_back(c);
  }
  return cases;
}

TEST(TariffFieldsTest, ReadsWhatTheUserTyped) {
  for (const Good& c : GoodCases()) {
    SCOPED_TRACE(c.what);
    // Starting from the sentinel shows that a successful parse replaces the whole tariff: its unit
    // of 7 and its calendar-day fee must be gone even where the case types nothing.
    Tariff tariff = Sentinel();
    std::string error;
    ASSERT_TRUE(ParseTariffFields(c.fields, c.locale, tariff, error)) << error;
    EXPECT_EQ(tariff, c.expected);
    EXPECT_TRUE(error.empty()) << error;
  }
  // Nothing typed is no tariff: the plan prices as it always did.
  Tariff none = Sentinel();
  std::string error;
  ASSERT_TRUE(ParseTariffFields({}, Locale::Russian(), none, error));
  EXPECT_FALSE(none.IsSet());
}

// One refused page and the exact message for it. The wording is compared whole, so a change of
// text or of a limit named in it has to be made here too.
struct Bad {
  const char* what;
  TariffFields fields;
  std::string message;
};

std::vector<Bad> BadCases() {
  const std::string time2 =
      "Часы 2: начало и конец - время ЧЧ:ММ от 00:00 до 23:59, не одно и то же.";
  const std::string price2 = "Часы 2: цены - числа от 0 до 10 000 000 руб. (0 - бесплатно).";
  const std::string rounding =
      "Округление - число килобайт от 0 до 1 048 576 (0 - без округления).";
  const std::string first =
      "Первая единица - число килобайт от 0 до 1 048 576 (0 - как остальные).";
  const std::string block_mb = "Блок - число мегабайт больше нуля, не больше 1 000 000 000.";
  const std::string block_price = "Цена блока - число от 0 до 10 000 000 руб.";
  const std::string block_count = "Блоков за период - целое число от 1 до 1000.";
  std::vector<Bad> cases;
  // Puts the row under test in bands[1], which the messages call "Часы 2" because they count the
  // rows from one.
  const auto band2 = [&](const char* what, BandFields band, const std::string& message) {
    Bad c{what, {}, message};
    c.fields.bands[1] = std::move(band);
    cases.push_back(c);
  };
  band2("an hour of one digit", {"1:00", "08:00", "0", "0", true}, time2);
  band2("24:00", {"01:00", "24:00", "0", "0", true}, time2);
  band2("minutes past 59", {"01:60", "08:00", "0", "0", true}, time2);
  band2("a dot for the colon", {"01.00", "08:00", "0", "0", true}, time2);
  band2("start and end the same", {"08:00", "08:00", "0", "0", true}, time2);
  // One filled box is enough to make the row a band, and its times are checked before its prices,
  // so the message is about the missing times.
  band2("only a price typed", {"", "", "1", "", true}, time2);
  // An empty price is not taken as 0 once the row is a band: a free band has to say 0.
  band2("a price left empty", {"01:00", "08:00", "", "0", true}, price2);
  band2("a negative price", {"01:00", "08:00", "0", "-1", true}, price2);
  band2("a price beyond the limit", {"01:00", "08:00", "10000001", "0", true}, price2);
  band2("a price in words", {"01:00", "08:00", "free", "0", true}, price2);
  {
    Bad c{"the fourth band named",
          {},
          "Часы 4: цены - числа от 0 до 10 000 000 руб. (0 - бесплатно)."};
    // Exponent notation is refused, though 1e3 would lie within the limit. The row's number in the
    // message follows its index, 3 giving "Часы 4".
    c.fields.bands[3] = {"01:00", "08:00", "1e3", "0", true};
    cases.push_back(c);
  }
  // A negative number, a word, one past the limit of 1 048 576, and a number with two decimal
  // marks all get the same message.
  for (const char* unit : {"-5", "abc", "1048577", "1,5,5"}) {
    Bad c{"a rounding unit that is no unit", {}, rounding};
    c.fields.rounding_kb = unit;
    cases.push_back(c);
  }
  {
    Bad c{"a first unit beyond the limit", {}, first};
    // A valid unit is typed so that the first unit's own limit is what fails. Without it the
    // message would be the one of the next case.
    c.fields.rounding_kb = "100";
    c.fields.first_unit_kb = "2000000";
    cases.push_back(c);
  }
  {
    Bad c{"a first unit without a unit", {}, "Первая единица - только вместе с округлением."};
    c.fields.first_unit_kb = "1024";
    cases.push_back(c);
  }
  // Chooses blocks, which makes all three boxes required. Each call below spoils one box and keeps
  // the other two valid, so the message can only be about that one.
  const auto blocks = [&](const char* what, const char* mb, const char* price, const char* count,
                          const std::string& message) {
    Bad c{what, {}, message};
    c.fields.after_package = 1;
    c.fields.block_mb = mb;
    c.fields.block_price = price;
    c.fields.block_count = count;
    cases.push_back(c);
  };
  blocks("blocks without a size", "", "150", "5", block_mb);
  blocks("blocks of nothing", "0", "150", "5", block_mb);
  blocks("blocks without a price", "500", "", "5", block_price);
  blocks("blocks at a negative price", "500", "-150", "5", block_price);
  blocks("blocks without a count", "500", "150", "", block_count);
  blocks("no block at all", "500", "150", "0", block_count);
  // One past the limit: 1000 is accepted in GoodCases.
  blocks("more than a thousand", "500", "150", "1001", block_count);
  blocks("half a block", "500", "150", "2,5", block_count);
  {
    Bad c{"a count in words, blocks not chosen", {}, block_count};
    c.fields.block_count = "пять";
    cases.push_back(c);
  }
  {
    Bad c{"a choice beyond its list", {}, "Считать трафик: выберите одно из списка."};
    // The list has three choices, 0 to 2, so 3 is the first index beyond it. The megabyte's list
    // has two, hence the 2 tried below.
    c.fields.counting = 3;
    cases.push_back(c);
  }
  {
    Bad c{"a choice before its list", {}, "Плата берётся: выберите одно из списка."};
    c.fields.fee_rule = -1;
    cases.push_back(c);
  }
  {
    Bad c{"the megabyte's third size", {}, "Мегабайт: выберите одно из списка."};
    c.fields.megabyte = 2;
    cases.push_back(c);
  }
  return cases;
}

TEST(TariffFieldsTest, RefusesWhatItCannotTakeNamingTheField) {
  for (const Bad& c : BadCases()) {
    SCOPED_TRACE(c.what);
    Tariff tariff = Sentinel();
    std::string error;
    EXPECT_FALSE(ParseTariffFields(c.fields, Locale::Russian(), tariff, error));
    EXPECT_EQ(error, c.message);
    // A refusal must leave the caller's tariff whole, with no fields read before the bad one
    // already stored in it.
    EXPECT_EQ(tariff, Sentinel());
  }
}

// Every tariff the page can say, written into the fields and read back, is itself: times at
// every quarter hour across and within a day, prices and units with fractions, every choice.
TEST(TariffFieldsTest, EveryTariffReadsBackAsItself) {
  int tried = 0;
  // The product is the number of combinations of the five choices set below, 162. Adding a choice
  // to one of them means changing its factor here, its next() count and the total at the end.
  for (int variant = 0; variant < 3 * 3 * 3 * 2 * 3; ++variant) {
    Tariff tariff;
    int rest = variant;
    // Takes the variant apart digit by digit, each digit in the base of its list, so every
    // combination comes up once. Variant 100 gives 1, 0, 2, 1, 1: 100 % 3 is 1 with 33 left, 33 %
    // 3 is 0 with 11 left, 11 % 3 is 2 with 3 left, 3 % 2 is 1 with 1 left, and 1 % 3 is 1. The
    // order of the calls matters.
    const auto next = [&rest](int count) {
      const int value = rest % count;
      rest /= count;
      return value;
    };
    tariff.rounding.scope = static_cast<RoundingScope>(next(3));
    tariff.counting = static_cast<Counting>(next(3));
    tariff.after_package = static_cast<AfterPackage>(next(3));
    tariff.decimal_megabyte = next(2) == 1;
    tariff.fee_rule = static_cast<FeeRule>(next(3));
    // Every fourth variant has no rounding. The numbers here and below are multiples of an eighth,
    // which a double holds exactly, so the tariffs can be compared for equality after the trip
    // through text.
    tariff.rounding.unit_kb = variant % 4 == 0 ? 0.0 : 0.25 * variant;
    tariff.rounding.each_direction = variant % 2 == 1 && tariff.rounding.unit_kb > 0.0;
    // A first unit without a rounding unit is refused by the parser, so it is given only together
    // with one.
    tariff.rounding.first_unit_kb = tariff.rounding.unit_kb > 0.0 ? 1024.5 : 0.0;
    if (tariff.after_package == AfterPackage::kBlocks) {
      // Filled only when blocks are chosen, since the parser drops them otherwise and the tariff
      // would not read back as itself. The + 1 keeps the size above zero and the count at 1 or
      // more, as the parser demands.
      tariff.blocks = {12.5 * (variant + 1), 0.75 * variant, variant % 1000 + 1, variant % 3 == 0};
    }
    for (int band = 0; band < kMaxTariffBands; ++band) {
      // Leaves gaps among the rows, at a different place from variant to variant: variant 1 has no
      // band 2. A row must come back in its own place.
      if ((variant + band) % 3 == 0) continue;
      const int start = (variant * 15 + band * 97) % kMinutesPerDay;
      // The band lasts 15 + 7 * variant minutes, at most 15 + 7 * 161 = 1142, less than a day, so
      // start and end never coincide, which would be refused. Variant 95 starts band 0 at 95 * 15
      // = 1425, 23:45, and ends it at 2105 - 1440 = 665, 11:05 the next day.
      const int end = (start + 15 + variant * 7) % kMinutesPerDay;
      tariff.bands[static_cast<std::size_t>(band)] =
          TariffBand{start, end, 0.125 * band, 1.5 * variant, (variant + band) % 2 == 0};
    }
    // Both ways of writing numbers are tried, 1024.5 being "1024,5" in one and "1024.5" in the
    // other. The fields must be read in the locale they were written in.
    for (const Locale& locale : {Locale::Russian(), Locale::English()}) {
      SCOPED_TRACE(std::to_string(variant));
      Tariff read = Sentinel();
      std::string error;
      ASSERT_TRUE(ParseTariffFields(FieldsOf(tariff, locale), locale, read, error)) << error;
      EXPECT_EQ(read, tariff);
      ++tried;
    }
  }
  // 162 variants in two locales. The count guards against a loop that quietly runs short.
  EXPECT_EQ(tried, 324);
}

TEST(TariffFieldsTest, FieldsShowTheTariffInTheUsersNumbers) {
  Tariff tariff;
  tariff.bands[1] = TariffBand{60, 479, 0.0, 1.5, false};
  tariff.rounding = {100.0, RoundingScope::kHour, true, 1024.0};
  tariff.after_package = AfterPackage::kBlocks;
  tariff.blocks = {500.0, 149.9, 5, false};
  tariff.fee_rule = FeeRule::kTrafficDay;
  TariffFields expected;
  // Minute 479 is shown as 07:59, and a price of zero as "0" rather than an empty box, which would
  // be refused on reading back.
  expected.bands[1] = {"01:00", "07:59", "0", "1,5", false};
  expected.rounding_kb = "100";
  expected.rounding_scope = 1;
  expected.directions = 1;
  // Written without grouping, although "1 024" is accepted when typed.
  expected.first_unit_kb = "1024";
  expected.after_package = 1;
  expected.block_mb = "500";
  expected.block_price = "149,9";
  expected.block_count = "5";
  // The false at the end of the blocks is the list's second choice, the reverse of the flag's
  // numeric value.
  expected.after_blocks = 1;
  expected.fee_rule = 1;
  EXPECT_EQ(FieldsOf(tariff, Locale::Russian()), expected);
  // No tariff: every box empty, every choice the first.
  EXPECT_EQ(FieldsOf(Tariff{}, Locale::Russian()), TariffFields{});
}

// OK reads the plan and its tariff together: a wrong tariff field refuses the plan too, with
// the tariff's message, and the plan read is left alone.
TEST(TariffFieldsTest, ThePlanCarriesItsTariffOrNothingIsRead) {
  PlanFields fields{"5", "300", "1024", "1000"};
  fields.tariff.bands[0] = {"01:00", "08:00", "0", "0", false};
  fields.tariff.after_package = 2;
  Plan plan;
  std::string error;
  ASSERT_TRUE(ParsePlanFields(fields, Locale::Russian(), plan, error)) << error;
  Plan expected{5, 300.0, 1024.0, 1000.0};
  expected.tariff.bands[0] = TariffBand{60, 480, 0.0, 0.0, false};
  expected.tariff.after_package = AfterPackage::kThrottled;
  EXPECT_EQ(plan, expected);
  // The typed texts come back unchanged because they are already in the form FieldsOf writes. A
  // price typed as "300,0" would be the same plan but need not give the same text.
  EXPECT_EQ(FieldsOf(plan, Locale::Russian()), fields);

  fields.tariff.bands[0].end = "25:00";
  // Starts as the plan read above, so a field written before the tariff is refused would have to
  // match it to go unseen.
  Plan untouched = expected;
  EXPECT_FALSE(ParsePlanFields(fields, Locale::Russian(), untouched, error));
  EXPECT_EQ(error, "Часы 1: начало и конец - время ЧЧ:ММ от 00:00 до 23:59, не одно и то же.");
  EXPECT_EQ(untouched, expected);
  // The plan's own fields are read first.
  fields.start_day = "0";
  // The band's end is still 25:00, so two fields are wrong now, and the message for the start day
  // shows which is checked first.
  EXPECT_FALSE(ParsePlanFields(fields, Locale::Russian(), untouched, error));
  EXPECT_EQ(error, plan_dialog::kBadStartDay);
}

// Ours so far: 3 403 MB billed and 399,70 roubles, with an earlier correction of +50 MB and
// +2 roubles already in (3 453 MB and 401,70 roubles with them). The operator says 3 512 MB
// and 412,50: the new correction is the difference from ours with the earlier one.
PeriodFigures OursSoFar() {
  // The cost already holds the earlier correction, 399,70 + 2,00 = 401,70, but the billed octets
  // do not: 50 MB must be added to 3 403 before the operator's megabytes are compared.
  PeriodFigures figures;
  figures.billed_octets = 3403 * kMiB;
  figures.corrected_octets = 50 * kMiB;
  figures.uncorrected_cost = 399.70;
  figures.corrected_roubles = 2.0;
  figures.cost = 401.70;
  return figures;
}

TEST(OperatorFigureTest, TheCorrectionMakesOursTheOperators) {
  const LocalDate today{2027, 3, 14};
  struct Case {
    const char* what;
    CorrectionFields fields;
    bool decimal_megabyte;
    std::int64_t octets;
    double roubles;
  };
  // An empty box leaves that side uncorrected, while a typed 0 is a figure: the "0" roubles below
  // take off the whole 401,70. The first case gives 3 512 - 3 453 = 59 MB and 412,50 - 401,70 =
  // 10,80 roubles.
  const std::vector<Case> cases{
      {"both", {"3 512", "412,50"}, false, 59 * 1048576LL, 10.80},
      {"megabytes only", {"3512", ""}, false, 59 * 1048576LL, 0.0},
      {"roubles only", {" ", "400"}, false, 0, -1.70},
      {"fewer than ours: a correction down", {"3 000", "0"}, false, -453 * 1048576LL, -401.70},
      {"half a megabyte more", {"3453,5", ""}, false, 524288, 0.0},
      // 3 512 decimal megabytes against 3 453 binary ones: 3 512 000 000 - 3 620 732 928.
      {"decimal megabytes", {"3512", ""}, true, 3'512'000'000LL - 3'620'732'928LL, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Plan plan;
    // The tariff's megabyte decides how many octets the typed number stands for. Our own count is
    // in octets and does not change with it, which is why the last case comes out negative, -108
    // 732 928.
    plan.tariff.decimal_megabyte = c.decimal_megabyte;
    // Made-up values in every member, so that one the parser forgets to set shows, above all the
    // zeros expected for a box left empty.
    Correction correction{{2000, 1, 1}, 7, 7.0};
    std::string error;
    ASSERT_TRUE(
        ParseCorrection(c.fields, OursSoFar(), plan, today, Locale::Russian(), correction, error))
        << error;
    EXPECT_EQ(correction.date, today);
    EXPECT_EQ(correction.octets, c.octets);
    // Differences such as 412,50 - 401,70 are not exact in a double, so the roubles are compared
    // with a tolerance; the octets are whole numbers and must match exactly.
    EXPECT_NEAR(correction.roubles, c.roubles, 1e-9);
  }
}

TEST(OperatorFigureTest, RefusesWhatIsNoFigure) {
  // One box may be empty, but not both, and blanks count as empty. In the other cases only one box
  // is wrong, so the message shows which was blamed; a unit typed after the number is refused as
  // well.
  const std::vector<std::pair<CorrectionFields, std::string_view>> cases{
      {{"", ""}, plan_dialog::kNoOperatorFigure},
      {{" ", "\t"}, plan_dialog::kNoOperatorFigure},
      {{"-5", ""}, plan_dialog::kBadOperatorMb},
      {{"1000000001", ""}, plan_dialog::kBadOperatorMb},
      {{"3 512 Мб", ""}, plan_dialog::kBadOperatorMb},
      {{"3512", "abc"}, plan_dialog::kBadOperatorRoubles},
      {{"", "10000001"}, plan_dialog::kBadOperatorRoubles},
  };
  for (const auto& [fields, message] : cases) {
    SCOPED_TRACE(fields.megabytes + " / " + fields.roubles);
    const Correction before{{2000, 1, 1}, 7, 7.0};
    Correction correction = before;
    std::string error;
    EXPECT_FALSE(ParseCorrection(fields, OursSoFar(), Plan{}, {2027, 3, 14}, Locale::Russian(),
                                 correction, error));
    EXPECT_EQ(error, message);
    EXPECT_EQ(correction, before);
  }
}

std::string Figure(const PlanDialogView& view, std::string_view label) {
  for (const auto& [name, value] : view.figures) {
    if (name == label) return value;
  }
  return "<none>";
}

// A month from the 1st with 1024 MB included for 300 roubles, every megabyte beyond at a
// rouble: on the 5th 3 000 MB in and 403 out (2 379 beyond: 2 379 roubles, 2 679 with the fee).
// On the 8th the user typed what the operator said: 109 MB and 12,80 roubles more than ours.
LedgerContent MonthWithACorrection() {
  LedgerContent ledger;
  // The day's own 3403.0 roubles are a rouble for each megabyte, with no package taken off. The
  // period is priced afresh from the octets: 3 403 - 1 024 = 2 379 beyond, plus the fee of 300.
  ledger.days["eth0"][{2027, 3, 5}] = DayTraffic{3000 * 1048576ULL, 403 * 1048576ULL, 3403.0};
  // The March correction must stay last: the tests below replace it through back() or remove it
  // through pop_back().
  ledger.corrections["eth0"] = {
      Correction{{2027, 2, 20}, 5 * 1048576LL, 1.0},  // the period before: not this one's
      Correction{{2027, 3, 8}, 109 * 1048576LL, 12.80},
  };
  return ledger;
}

TEST(OperatorFigureTest, ThePeriodShowsTheOperatorsFigureAndItsCorrections) {
  const Plan plan{1, 300.0, 1024.0, 0.0};
  const PlanDialogView view = MakePlanDialogView(MonthWithACorrection(), "eth0", plan,
                                                 {2027, 3, 10}, 1.0, 1.0, Locale::Russian());
  // Theirs: 3 403 + 109 = 3 512 MB and 2 679 + 12,80 = 2 691,80 roubles; 3 512 / 3 403 is
  // 103,20 %. Russian settings group with a no-break space.
  EXPECT_EQ(Figure(view, "По счёту оператора:"),
            "3\u00a0512 Мб, 2\u00a0691,80 руб. (103,2 % нашего)");
  // The package is exceeded here too, but the row appears only for a tariff with blocks or a speed
  // cut, not for plain pricing by the megabyte.
  EXPECT_EQ(Figure(view, "Сверх пакета:"), "<none>");
  EXPECT_EQ(view.corrections.headers, (std::vector<std::string>{"Дата", "Мб", "Руб."}));
  EXPECT_EQ(view.corrections.rows,
            (std::vector<std::vector<std::string>>{{"08.03.2027", "+109", "+12,80"}}));
  // Ties each shown row to its place in the ledger's list. The only row is the ledger's second
  // correction, index 1, because the February one is left out; the row number alone would point at
  // the wrong one.
  EXPECT_EQ(view.correction_indexes, (std::vector<std::size_t>{1}));

  // Without a correction in the period there is no operator's row and no list.
  LedgerContent plain = MonthWithACorrection();
  // The February correction stays in the ledger, so this also shows that one outside the period
  // brings up neither the row nor the list.
  plain.corrections["eth0"].pop_back();
  const PlanDialogView without =
      MakePlanDialogView(plain, "eth0", plan, {2027, 3, 10}, 1.0, 1.0, Locale::Russian());
  EXPECT_EQ(Figure(without, "По счёту оператора:"), "<none>");
  EXPECT_TRUE(without.corrections.rows.empty());
  EXPECT_TRUE(without.correction_indexes.empty());
}

// Only the roubles typed: the share is of the money; a correction down shows its minus.
TEST(OperatorFigureTest, ARoublesOnlyFigureIsComparedInRoubles) {
  LedgerContent ledger = MonthWithACorrection();
  ledger.corrections["eth0"].back() = Correction{{2027, 3, 8}, 0, -267.90};
  const Plan plan{1, 300.0, 1024.0, 0.0};
  const PlanDialogView view =
      MakePlanDialogView(ledger, "eth0", plan, {2027, 3, 10}, 1.0, 1.0, Locale::Russian());
  // 2 679 - 267,90 = 2 411,10: 90,0 % of ours.
  EXPECT_EQ(Figure(view, "По счёту оператора:"), "2\u00a0411,10 руб. (90,0 % нашего)");
  // A correction of 0 octets leaves its cell empty instead of showing a zero, and the operator's
  // row above drops its megabytes likewise.
  EXPECT_EQ(view.corrections.rows,
            (std::vector<std::vector<std::string>>{{"08.03.2027", "", "-267,90"}}));
}

// Blocks of 500 MB for 150 roubles: 3 403 MB is 2 379 beyond the 1 024, five blocks (2 500 MB)
// bought for 750 roubles; the speed cut of a throttled tariff once the package is used.
TEST(OperatorFigureTest, ThePeriodSaysWhatCameAfterThePackage) {
  LedgerContent ledger = MonthWithACorrection();
  ledger.corrections.clear();
  Plan plan{1, 300.0, 1024.0, 0.0};
  plan.tariff.after_package = AfterPackage::kBlocks;
  // 2 379 / 500 is 4,758, and a block begun is paid in full, so five are bought, 5 * 150 = 750
  // roubles. The limit of 10 is not reached, so what follows the last block plays no part.
  plan.tariff.blocks = {500.0, 150.0, 10, true};
  const PlanDialogView blocks =
      MakePlanDialogView(ledger, "eth0", plan, {2027, 3, 10}, 1.0, 1.0, Locale::Russian());
  EXPECT_EQ(Figure(blocks, "Сверх пакета:"), "блоков: 5 (2\u00a0500 Мб), 750,00 руб.");

  plan.tariff.after_package = AfterPackage::kThrottled;
  plan.tariff.blocks = {};
  const PlanDialogView cut =
      MakePlanDialogView(ledger, "eth0", plan, {2027, 3, 10}, 1.0, 1.0, Locale::Russian());
  // The row says only that the speed is cut, with no amount, and needs the package to be used up:
  // 3 403 MB against 1 024.
  EXPECT_EQ(Figure(cut, "Сверх пакета:"), "Пакет израсходован: скорость снижена");

  // Within the package nothing came after it.
  ledger.days["eth0"][{2027, 3, 5}] = DayTraffic{100 * 1048576ULL, 0, 100.0};
  // The plan is still the throttled one, and only the traffic has changed, to 100 MB of the 1 024.
  // The missing row therefore comes from the use, not from the tariff.
  const PlanDialogView within =
      MakePlanDialogView(ledger, "eth0", plan, {2027, 3, 10}, 1.0, 1.0, Locale::Russian());
  EXPECT_EQ(Figure(within, "Сверх пакета:"), "<none>");
}

}  // namespace
}  // namespace ombrisk
