// The ledger's CSV form: the exact text a spreadsheet opens, the round trip of awkward names
// (those a spreadsheet would run as formulas among them) and costs, files of the version before
// and of newer ones, and damaged text read as far as it is sound, with the damage reported.
#include "ledger/ledger_text.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrisk {

// A fault as a test's failure shows it.
void PrintTo(const LedgerDamage& damage, std::ostream* out) {
  *out << damage.line << ": " << damage.reason;
}

namespace {

using namespace std::string_literals;

const std::string kBom = "\xEF\xBB\xBF";
const std::string kHeader =
    "date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,"
    "last_sent_octets,last_seen,uncounted_readings,last_interface_index,shown_name\r\n";
// The end row that closes this version's text.
const std::string kEnd = "end,,,,,,,,,,,\r\n";
// The version before's: read as strictly, no shown names.
const std::string kIndexedHeader =
    "date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,"
    "last_sent_octets,last_seen,uncounted_readings,last_interface_index\r\n";
const std::string kIndexedEnd = "end,,,,,,,,,,\r\n";
// The version before's: no interface index, the readings named for falls.
const std::string kPreviousHeader =
    "date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,"
    "last_sent_octets,last_seen,uncounted_falls\r\n";
// The version before that's: no time, no falls, names written as they are.
const std::string kOldHeader =
    "date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,"
    "last_sent_octets\r\n";
constexpr LocalDate kDec12{2026, 12, 12};
constexpr LocalDate kDec13{2026, 12, 13};
constexpr LocalDate kDec14{2026, 12, 14};

TEST(LedgerTextTest, TheTextAsASpreadsheetOpensIt) {
  LedgerContent content;
  content.days["eth0"][kDec14] = {1048576, 524288, 1.5, 2};
  content.days["eth0"][kDec12] = {1, 0, 0.0000001};
  content.days["Wi-Fi, 2"][kDec13] = {300, 0, 0.1};
  content.days["Wi-Fi, 2"][kDec14] = {0, 7, 0.0};
  content.days["=2+5"][kDec13] = {0, 0, 0.0, 4294967295u};  // a fall and nothing counted
  content.last["eth0"] = {"b1", 123, 456, LocalMoment{kDec14, 18 * 3600 + 5 * 60 + 9}, 2};
  content.last["Wi-Fi, 2"] = {"boot, \"two\"", 18446744073709551615u, 0, std::nullopt,
                              18446744073709551615u};
  content.last["=2+5"] = {"-1", 0, 1, LocalMoment{{1, 1, 1}, 0}};  // no index known
  // shown names on every row of their interface, written as names are; eth0 has none
  content.shown["Wi-Fi, 2"] = "Intel(R) Wi-Fi 6 AX201 \"160MHz\"";
  content.shown["=2+5"] = "-Realtek PCIe GbE";
  // day rows by date, then by name (in byte order: "=" before "W" before "e"); then the
  // counters
  const std::string expected =
      kBom + kHeader +
      "2026-12-12,eth0,1,0,0.0000001,,,,,,,\r\n"
      "2026-12-13,\"'=2+5\",0,0,0,,,,,4294967295,,\"'-Realtek PCIe GbE\"\r\n"
      "2026-12-13,\"Wi-Fi, 2\",300,0,0.1,,,,,,,\"Intel(R) Wi-Fi 6 AX201 \"\"160MHz\"\"\"\r\n"
      "2026-12-14,\"Wi-Fi, 2\",0,7,0,,,,,,,\"Intel(R) Wi-Fi 6 AX201 \"\"160MHz\"\"\"\r\n"
      "2026-12-14,eth0,1048576,524288,1.5,,,,,2,,\r\n"
      "last,\"'=2+5\",,,,\"'-1\",0,1,0001-01-01T00:00:00,,,\"'-Realtek PCIe GbE\"\r\n"
      "last,\"Wi-Fi, 2\",,,,\"boot, \"\"two\"\"\",18446744073709551615,0,,,"
      "18446744073709551615,\"Intel(R) Wi-Fi 6 AX201 \"\"160MHz\"\"\"\r\n"
      "last,eth0,,,,b1,123,456,2026-12-14T18:05:09,,2,\r\n"
      "end,,,,,,,,,,,\r\n";
  EXPECT_EQ(LedgerText(content), expected);
  const LedgerParse parse = ParseLedgerText(expected);
  EXPECT_FALSE(parse.damaged);
  EXPECT_TRUE(parse.damage.empty());
  EXPECT_EQ(parse.content, content);
}

// A field a spreadsheet would run as a formula is written after an apostrophe, inside
// quotes; a name that begins with an apostrophe gets one more, so that reading takes exactly
// one away and every name comes back as it was.
TEST(LedgerTextTest, NamesASpreadsheetWouldRunAreWrittenAsText) {
  struct Case {
    std::string name;
    std::string field;  // as written in the interface column
  };
  const std::vector<Case> cases{
      {"=2+5", "\"'=2+5\""},
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"+7", "\"'+7\""},
      {"-2+3", "\"'-2+3\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"\teth0", "\"'\teth0\""},
      {"\reth0", "\"'\reth0\""},
      {"'", "\"''\""},
      {"''", "\"'''\""},
      {"'=1", "\"''=1\""},
      {"eth0", "eth0"},
      {"eth0=1", "eth0=1"},  // only the first character counts
      {"it's", "it's"},
      {"Wi-Fi, \"2\"", "\"Wi-Fi, \"\"2\"\"\""},
      {"=a,\"b\"", "\"'=a,\"\"b\"\"\""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LedgerContent content;
    content.days[c.name][kDec14] = {1, 2, 0.5};
    content.last[c.name] = {c.name, 3, 4, std::nullopt, 5};
    if (!c.name.empty()) content.shown[c.name] = c.name;  // an empty one is none
    const std::string text = LedgerText(content);
    const std::string day_row = "2026-12-14," + c.field + ",1,2,0.5,,,,,,," + c.field + "\r\n";
    const std::string last_row =
        "last," + c.field + ",,,," + c.field + ",3,4,,,5," + c.field + "\r\n";
    EXPECT_EQ(text, kBom + kHeader + day_row + last_row + kEnd);
    const LedgerParse parse = ParseLedgerText(text);
    EXPECT_FALSE(parse.damaged);
    EXPECT_EQ(parse.content, content);
  }
}

// A reader that trims the blanks around a bare field (spreadsheets, many CSV libraries) would
// lose them: a name with a space or a tab at either end is written quoted, one with blanks
// only inside is left bare, and every one reads back as it was. The report's CSV writes its
// names with the same writer.
TEST(LedgerTextTest, NamesWithABlankAtEitherEndAreQuoted) {
  struct Case {
    std::string name;
    std::string field;
  };
  const std::vector<Case> cases{
      {"eth0\t", "\"eth0\t\""},
      {"eth0 ", "\"eth0 \""},
      {" eth0", "\" eth0\""},
      {"a\tb", "a\tb"},
      {"Wi Fi", "Wi Fi"},
      // a tab first is a formula's start as well
      {"\t", "\"'\t\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CsvField(c.name), c.field);
    LedgerContent content;
    content.days[c.name][kDec14] = {1, 2, 0.5};
    const std::string text = LedgerText(content);
    EXPECT_EQ(text, kBom + kHeader + "2026-12-14," + c.field + ",1,2,0.5,,,,,,,\r\n" + kEnd);
    const LedgerParse parse = ParseLedgerText(text);
    EXPECT_FALSE(parse.damaged);
    EXPECT_EQ(parse.content, content);
  }
}

// The version before wrote ten columns, no index and no end row: its file reads as it did,
// every interface's index unknown.
TEST(LedgerTextTest, AFileOfThePreviousVersionIsReadAsItWas) {
  const LedgerParse parse = ParseLedgerText(kBom + kPreviousHeader +
                                            "2026-12-12,eth0,1,2,0.5,,,,,\r\n"
                                            "2026-12-13,eth0,3,4,1.5,,,,,2\r\n"
                                            "2026-12-13,\"'=1\",5,6,2,,,,,\r\n"
                                            "last,eth0,,,,boot-1,7,8,2026-12-13T10:00:00,\r\n"
                                            "last,\"'=1\",,,,\"'b\",9,10,,\r\n");
  EXPECT_FALSE(parse.damaged);
  EXPECT_TRUE(parse.damage.empty());
  LedgerContent expected;
  expected.days["eth0"][kDec12] = {1, 2, 0.5};
  expected.days["eth0"][kDec13] = {3, 4, 1.5, 2};
  expected.days["=1"][kDec13] = {5, 6, 2.0};
  expected.last["eth0"] = {"boot-1", 7, 8, LocalMoment{kDec13, 36000}, 0};
  expected.last["=1"] = {"b", 9, 10};
  EXPECT_EQ(parse.content, expected);
  // written again, it is this version's text, and reads back the same
  const std::string again = LedgerText(parse.content);
  EXPECT_TRUE(again.starts_with(kBom + kHeader));
  EXPECT_EQ(ParseLedgerText(again).content, expected);
}

// The version before wrote no apostrophes: under its header one is part of the name.
TEST(LedgerTextTest, AFileOfTheVersionBeforeIsReadAsItWasMeant) {
  // The header decides how an apostrophe is read. Under this one 'quoted and 'b keep theirs;
  // dropping it would give the interface a new name and part it from its earlier rows. The second
  // row ends after the cost, and five columns are enough for a day row.
  const LedgerParse parse = ParseLedgerText(kBom + kOldHeader +
                                            "2026-12-12,eth0,1,2,0.5,,,\r\n"
                                            "2026-12-13,eth0,3,4,1.5\r\n"
                                            "2026-12-13,'quoted,5,6,2,,,\r\n"
                                            "last,eth0,,,,boot-1,7,8\r\n"
                                            "last,'quoted,,,,'b,9,10\r\n");
  EXPECT_FALSE(parse.damaged);
  LedgerContent expected;
  expected.days["eth0"][kDec12] = {1, 2, 0.5};
  expected.days["eth0"][kDec13] = {3, 4, 1.5};
  expected.days["'quoted"][kDec13] = {5, 6, 2.0};
  expected.last["eth0"] = {"boot-1", 7, 8};  // no time: recovered traffic goes on today
  expected.last["'quoted"] = {"'b", 9, 10};
  EXPECT_EQ(parse.content, expected);
}

// A newer version may add columns: they are not ours to read, and never cost a row.
TEST(LedgerTextTest, ColumnsANewerVersionAddedAreIgnored) {
  const std::string newer_header =
      kPreviousHeader.substr(0, kPreviousHeader.size() - 2) + ",peak_rate,\"note, quoted\"\r\n";
  const LedgerParse parse =
      ParseLedgerText(kBom + newer_header +
                      "2026-12-13,eth0,10,20,1.25,,,,,3,99,\"x, y\"\r\n"
                      "2026-12-14,eth0,1,2,0.5,,,,,,7\r\n"
                      "2026-12-14,wlan0,5,6,0,,,,,\r\n"  // leaves the newer columns out
                      "last,eth0,,,,b,7,8,2026-12-14T23:59:59,,more,and more\r\n");
  EXPECT_FALSE(parse.damaged);
  LedgerContent expected;
  expected.days["eth0"][kDec13] = {10, 20, 1.25, 3};
  expected.days["eth0"][kDec14] = {1, 2, 0.5};
  expected.days["wlan0"][kDec14] = {5, 6, 0.0};
  expected.last["eth0"] = {"b", 7, 8, LocalMoment{kDec14, 86399}};
  EXPECT_EQ(parse.content, expected);
  // written again, it is this version's text
  EXPECT_TRUE(LedgerText(parse.content).starts_with(kBom + kHeader));
}

// A name as long as a field may be, beginning with `first`.
std::string LongName(char first) {
  // The result is exactly at the limit, and the apostrophe makes the written field one byte
  // longer. The parser therefore has to measure the name after taking the mark away, or it would
  // refuse a name the ledger itself wrote.
  std::string name(kLedgerMaxFieldBytes, 'n');
  name.front() = first;
  return name;
}

TEST(LedgerTextTest, AwkwardNamesAndCostsComeBackExactly) {
  const std::vector<std::string> names{
      "eth0",
      "Wi-Fi, 2",
      "say \"hi\"",
      "\"",
      "line\nbreak",
      "cr\rlf\r\n",
      " leading blank",
      "trailing blank ",
      "Беспроводная сеть",
      "nul\0inside"s,
      "",
      "=SUM(A1:A9)",
      "last",
      "a;b\tc",
      std::string(kLedgerMaxFieldBytes, 'n'),
      // the mark comes on top of the limit
      LongName('='),
      LongName('\''),
  };
  const std::vector<double> costs{0.0, 1.5, 0.1, 1e-10, 123456789.123, 4.9e-324, 1e300, 1.0 / 3.0};
  LedgerContent content;
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto& days = content.days[names[i]];
    for (std::size_t j = 0; j < costs.size(); ++j) {
      const auto octets = static_cast<std::uint64_t>(i * 1000 + j);
      days[AddDays(kDec14, static_cast<std::int64_t>(j))] = {octets, ~octets, costs[j]};
    }
    content.last[names[i]] = {"boot, \"" + std::to_string(i) + "\"\n", i,
                              std::numeric_limits<std::uint64_t>::max(), std::nullopt, i * 7};
  }
  const LedgerParse parse = ParseLedgerText(LedgerText(content));
  EXPECT_FALSE(parse.damaged);
  EXPECT_EQ(parse.content, content);
}

TEST(LedgerTextTest, AnEmptyLedgerIsAHeaderAndTheEndRow) {
  EXPECT_EQ(LedgerText({}), kBom + kHeader + kEnd);
  const LedgerParse parse = ParseLedgerText(kBom + kHeader + kEnd);
  EXPECT_FALSE(parse.damaged);
  EXPECT_EQ(parse.content, LedgerContent{});
}

// The flag and the content are checked separately, since damage does not mean that nothing was
// read, and added duplicates are no damage.
struct DamageCase {
  const char* name;
  std::string text;
  bool damaged;
  LedgerContent expected;
};

// A date given twice would keep its last row here, while the parser adds such rows up, so the
// cases pass sums already worked out.
LedgerContent Rows(std::initializer_list<std::pair<LocalDate, DayTraffic>> eth0_rows) {
  LedgerContent content;
  for (const auto& [date, traffic] : eth0_rows) content.days["eth0"][date] = traffic;
  return content;
}

// Under the previous version's header the rows are read as that version read them: the forms
// of 5, 8 and 10 columns, no end row.
TEST(LedgerTextTest, DamagedTextIsReadAsFarAsItIsSound) {
  const std::string row13 = "2026-12-13,eth0,10,20,1.25,,,\r\n";
  const LedgerContent just13 = Rows({{kDec13, {10, 20, 1.25}}});
  const std::string huge(100000, 'x');
  const std::vector<DamageCase> cases{
      {"an empty file", "", true, {}},
      {"only the byte-order mark", kBom, true, {}},
      {"line feeds, no mark, five columns",
       kPreviousHeader.substr(0, kPreviousHeader.size() - 2) + "\n2026-12-13,eth0,10,20,1.25\n",
       false, just13},
      {"blank lines", kPreviousHeader + "\r\n\r\n" + row13 + "\n\r\n", false, just13},
      {"a truncated line", kPreviousHeader + row13 + "2026-12-14,eth", true, just13},
      {"truncated inside quotes", kPreviousHeader + row13 + "2026-12-14,\"Wi-Fi, ", true, just13},
      {"a stray quote loses its line only",
       kPreviousHeader + "2026-12-12,\"eth0,1,2,0,,,\r\n" + row13, true, just13},
      {"garbage", kPreviousHeader + "\x01\x02garbage\xff\r\n" + row13 + "\xff\xfe\x00zz"s, true,
       just13},
      {"a huge plain field", kPreviousHeader + "2026-12-12," + huge + ",1,2,0,,,\r\n" + row13, true,
       just13},
      {"a huge quoted field", kPreviousHeader + "2026-12-12,\"" + huge + "\",1,2,0,,,\r\n" + row13,
       true, just13},
      {"a marked name past the limit",
       kPreviousHeader + "2026-12-12,\"'" + std::string(kLedgerMaxFieldBytes + 1, 'n') +
           "\",1,2,0,,,,,\r\n" + row13,
       true, just13},
      {"under the old header an apostrophe has no room of its own",
       kOldHeader + "2026-12-12,'" + std::string(kLedgerMaxFieldBytes, 'n') + ",1,2,0,,,\r\n" +
           row13,
       true, just13},
      {"a huge number",
       kPreviousHeader + "2026-12-12,eth0," + std::string(5000, '9') + ",2,0,,,\r\n" + row13, true,
       just13},
      {"four columns", kPreviousHeader + "2026-12-12,eth0,1,2\r\n" + row13, true, just13},
      {"nine columns", kPreviousHeader + "2026-12-12,eth0,1,2,0,,,,\r\n" + row13, true, just13},
      {"a header of nine columns",
       kPreviousHeader.substr(0, kPreviousHeader.size() - 18) + "\r\n" + row13, true, just13},
      {"a header with a newer column put in between",
       kOldHeader.substr(0, kOldHeader.size() - 2) + ",peak,last_seen,uncounted_falls\r\n" + row13,
       true, just13},
      {"falls are added with their rows",
       kPreviousHeader + "2026-12-13,eth0,10,20,1.25,,,,,2\r\n2026-12-13,eth0,0,0,0,,,,,5\r\n",
       false, Rows({{kDec13, {10, 20, 1.25, 7}}})},
      {"a row of falls alone is a row", kPreviousHeader + "2026-12-13,eth0,0,0,0,,,,,1\r\n", false,
       Rows({{kDec13, {0, 0, 0.0, 1}}})},
      {"a day row with counters", kPreviousHeader + "2026-12-12,eth0,1,2,0,b,1,2\r\n" + row13, true,
       just13},
      {"no header", row13, true, just13},
      {"another header first", "date;interface;received\r\n" + row13, true, just13},
      {"a quote inside a plain field", kPreviousHeader + "2026-12-12,et\"h0,1,2,0,,,\r\n" + row13,
       true, just13},
      {"text after a closing quote", kPreviousHeader + "2026-12-12,\"eth0\"x,1,2,0,,,\r\n" + row13,
       true, just13},
      {"duplicates are added", kPreviousHeader + row13 + "2026-12-13,eth0,1,2,0.5,,,\r\n", false,
       Rows({{kDec13, {11, 22, 1.75}}})},
      {"a second ledger pasted after the first",
       kPreviousHeader + row13 + kBom + kPreviousHeader + row13, true,
       Rows({{kDec13, {20, 40, 2.5}}})},
      {"a second header alone is no damage", kPreviousHeader + row13 + kPreviousHeader + row13,
       false, Rows({{kDec13, {20, 40, 2.5}}})},
      {"a sum that is no longer finite",
       kPreviousHeader + "2026-12-13,eth0,1,1,1e308,,,\r\n" + "2026-12-13,eth0,1,1,1e308,,,\r\n",
       true, Rows({{kDec13, {1, 1, 1e308}}})},
      {"octets that add past 2^64 stay at the top",
       kPreviousHeader + "2026-12-13,eth0,18446744073709551615,0,0,,,\r\n"
                         "2026-12-13,eth0,5,0,0,,,\r\n",
       false, Rows({{kDec13, {18446744073709551615u, 0, 0.0}}})},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LedgerParse parse = ParseLedgerText(c.text);
    EXPECT_EQ(parse.damaged, c.damaged);
    EXPECT_EQ(parse.content, c.expected);
  }
}

TEST(LedgerTextTest, BadFieldsSkipTheirRow) {
  const std::vector<std::string> bad_rows{
      "2026-02-30,eth0,1,2,0,,,",
      "14.12.2026,eth0,1,2,0,,,",
      "2026-12-12,eth0,-1,2,0,,,",
      "2026-12-12,eth0,1.5,2,0,,,",
      "2026-12-12,eth0,+1,2,0,,,",
      "2026-12-12,eth0, 1,2,0,,,",
      "2026-12-12,eth0,,2,0,,,",
      "2026-12-12,eth0,18446744073709551616,2,0,,,",
      "2026-12-12,eth0,1,2,,,,",
      "2026-12-12,eth0,1,2,nan,,,",
      "2026-12-12,eth0,1,2,inf,,,",
      "2026-12-12,eth0,1,2,-0.5,,,",
      "2026-12-12,eth0,1,2,1e999,,,",
      "2026-12-12,eth0,1,2,0.5 ,,,",
      "2026-12-12,eth0,1,2,\"0,5\",,,",
      "2026-12-12,eth0,1,2,0x10,,,",
      "last,eth0,1,,,b,1,2",
      "last,eth0,,,,b,x,2",
      "last,eth0,,,,b,1,",
      "last,eth0,,,",
      ",,,,,,,",
      "2026-12-12,eth0,1,2,0,,,,,x",
      "2026-12-12,eth0,1,2,0,,,,,-1",
      "2026-12-12,eth0,1,2,0,,,,,+1",
      "2026-12-12,eth0,1,2,0,,,,,1.0",
      "2026-12-12,eth0,1,2,0,,,,,4294967296",
      "2026-12-12,eth0,1,2,0,,,,2026-12-12T00:00:00,",
      "2026-12-12,eth0,1,2,0,b,,,,",
      "last,eth0,,,,b,1,2,2026-12-12T00:00:00,1",
      "last,eth0,,,,b,1,2,2026-12-12,",
      "last,eth0,,,,b,1,2,2026-12-12 10:00:00,",
      "last,eth0,,,,b,1,2,2026-12-12T24:00:00,",
      "last,eth0,,,,b,1,2,2026-12-12T23:60:00,",
      "last,eth0,,,,b,1,2,2026-12-12T23:59:60,",
      "last,eth0,,,,b,1,2,2026-02-30T10:00:00,",
      "last,eth0,,,,b,1,2,2026-12-12T1:00:00,",
      "last,eth0,,,,b,1,2,2026-12-12T10:00:00",
      "last,eth0,1,,,b,1,2,2026-12-12T10:00:00,",
  };
  for (const std::string& bad : bad_rows) {
    SCOPED_TRACE(bad);
    const LedgerParse parse =
        ParseLedgerText(kPreviousHeader + bad + "\r\n2026-12-13,eth0,10,20,1.25,,,,,\r\n");
    EXPECT_TRUE(parse.damaged);
    EXPECT_EQ(parse.content, Rows({{kDec13, {10, 20, 1.25}}}));
  }
}

TEST(LedgerTextTest, CountersRowsAreRead) {
  const LedgerParse parse = ParseLedgerText(kPreviousHeader +
                                            "last,eth0,,,,boot-1,5,6\r\n"
                                            "last,\"a,b\",,,,,7,8\r\n"
                                            "last,eth0,,,,boot-2,9,10\r\n");
  EXPECT_FALSE(parse.damaged);
  EXPECT_TRUE(parse.content.days.empty());
  EXPECT_EQ(parse.content.last, (std::map<std::string, LastCounters>{{"eth0", {"boot-2", 9, 10}},
                                                                     {"a,b", {"", 7, 8}}}));
}

// ---- the header with the interface's index: strict, as this version's is ----

const std::string kIndexedSound13 = "2026-12-13,eth0,10,20,1.25,,,,,,\r\n";

// Every row under the header with the index has exactly its columns and every field its form:
// the forms of the versions before are not taken under it (a counters row cut inside its sent
// counter has the look of an eight-column one), and each skipped row is named by its line.
TEST(LedgerTextTest, UnderTheIndexedHeaderEveryRowHasExactlyItsColumnsAndForm) {
  struct Case {
    std::string row;
    std::string reason;
  };
  const std::vector<Case> cases{
      // the forms of the versions before
      {"2026-12-12,eth0,1,2,0.5", "skipped: 5 columns, not 11"},
      {"2026-12-12,eth0,1,2,0.5,,,", "skipped: 8 columns, not 11"},
      {"2026-12-12,eth0,1,2,0.5,,,,,", "skipped: 10 columns, not 11"},
      {"2026-12-12,eth0,1,2,0.5,,,,,,,", "skipped: 12 columns, not 11"},
      {"last,eth0,,,,b,430255938,54", "skipped: 8 columns, not 11"},
      {"last,eth0,,,,b,430255938,5400,2026-12-12T10:00:00,", "skipped: 10 columns, not 11"},
      {"last,eth0,,,,b,1,2,,,3,", "skipped: 12 columns, not 11"},
      {"end,,,,,,,,,", "skipped: 10 columns, not 11"},
      // fields out of their form
      {"2026-12-12,eth0,1,2,0.5,,,,,,3", "skipped: counters in a day row"},
      {"2026-12-12,eth0,1,2,0.5,b,,,,,", "skipped: counters in a day row"},
      {"2026-12-12,eth0,1,2,0.5,,,,2026-12-12T00:00:00,,", "skipped: counters in a day row"},
      {"2026-12-12,eth0,1,2,0.5,,,,,x,", "skipped: a bad count of uncounted readings"},
      {"2026-12-12,eth0,1,2,0.5,,,,,+1,", "skipped: a bad count of uncounted readings"},
      {"2026-12-12,eth0,1,2,0.5,,,,,4294967296,", "skipped: a bad count of uncounted readings"},
      {"2026-12-12,eth0,1,2,nan,,,,,,", "skipped: a bad cost"},
      {"2026-12-12,eth0,1,2,,,,,,,", "skipped: a bad cost"},
      {"2026-12-12,eth0,,2,0.5,,,,,,", "skipped: a bad number of octets"},
      {"2026-02-30,eth0,1,2,0.5,,,,,,", "skipped: a bad date"},
      {"last,eth0,,,,b,1,2,,,x", "skipped: a bad interface index"},
      {"last,eth0,,,,b,1,2,,,-1", "skipped: a bad interface index"},
      {"last,eth0,,,,b,1,2,,,+1", "skipped: a bad interface index"},
      {"last,eth0,,,,b,1,2,,, 1", "skipped: a bad interface index"},
      {"last,eth0,,,,b,1,2,,,18446744073709551616", "skipped: a bad interface index"},
      {"last,eth0,,,,b,1,2,,1,", "skipped: uncounted readings in a counters row"},
      {"last,eth0,,,,b,1,,,,", "skipped: a bad counter"},
      {"last,eth0,1,,,b,1,2,,,", "skipped: traffic in a counters row"},
      {"last,eth0,,,,b,1,2,2026-12-12T24:00:00,,", "skipped: a bad time"},
      {"end,x,,,,,,,,,", "skipped: an end row with fields"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const LedgerParse parse =
        ParseLedgerText(kBom + kIndexedHeader + c.row + "\r\n" + kIndexedSound13 + kIndexedEnd);
    EXPECT_TRUE(parse.damaged);
    EXPECT_EQ(parse.damage, (std::vector<LedgerDamage>{{2, c.reason}}));
    EXPECT_EQ(parse.content, Rows({{kDec13, {10, 20, 1.25}}}));
  }
}

// The file cut short: what the cut leaves of the last line is never read as a whole row, and a
// cut between two lines is damage too, so no rows after it vanish without a word.
TEST(LedgerTextTest, ACutFileIsDamagedAndItsCutRowNeverRead) {
  const std::string day = "2026-12-13,eth0,10,20,987.654,,,,,,\r\n";
  const std::string last = "last,eth0,,,,b,5000000,430255938,2026-12-13T10:00:00,,2\r\n";
  const LedgerContent day_only = [] {
    LedgerContent content;
    content.days["eth0"][kDec13] = {10, 20, 987.654};
    return content;
  }();
  LedgerContent whole = day_only;
  whole.last["eth0"] = {"b", 5000000, 430255938, LocalMoment{kDec13, 36000}, 2};
  struct Case {
    const char* name;
    std::string text;
    LedgerContent expected;
    std::vector<LedgerDamage> damage;
  };
  const std::string cut = "skipped: cut short, no line end";
  const std::string no_end = "no end row: cut short, later rows may be missing";
  const std::vector<Case> cases{
      {"whole", kIndexedHeader + day + last + kIndexedEnd, whole, {}},
      {"inside the sent counter",
       kIndexedHeader + day + "last,eth0,,,,b,5000000,430255938,54",
       day_only,
       {{3, cut}}},
      {"inside the index",
       kIndexedHeader + day + last.substr(0, last.size() - 3),
       day_only,
       {{3, cut}}},
      {"inside the cost", kIndexedHeader + "2026-12-13,eth0,10,20,987.6", {}, {{2, cut}}},
      {"before the line end of the last row",
       kIndexedHeader + day + last.substr(0, last.size() - 2),
       day_only,
       {{3, cut}}},
      {"between CR and LF",
       kIndexedHeader + day + last.substr(0, last.size() - 1),
       day_only,
       {{3, cut}}},
      {"after the last row", kIndexedHeader + day + last, whole, {{4, no_end}}},
      {"after the day row", kIndexedHeader + day, day_only, {{3, no_end}}},
      {"after the header", kIndexedHeader, {}, {{2, no_end}}},
      {"inside the header", kIndexedHeader.substr(0, 30), {}, {{1, cut}}},
      {"inside the end row", kIndexedHeader + day + last + "end,,,,,", whole, {{4, cut}}},
      {"inside the end row's line end",
       kIndexedHeader + day + last + "end,,,,,,,,,,\r",
       whole,
       {{4, cut}}},
      {"inside a quoted name whose lines look like rows",
       kIndexedHeader + day + "last,\"odd\r\nlast,eth0,,,,b,1,2,,,\r\nend,,,,,,,,,,\r\n",
       day_only,
       {{3, "skipped: cut short, an unclosed quote"}}},
      {"a row after the end row",
       kIndexedHeader + day + kIndexedEnd + last,
       day_only,
       {{4, "skipped: after the end row"}}},
      {"a second ledger without its end",
       kIndexedHeader + day + kIndexedHeader + last + kIndexedEnd,
       whole,
       {{3, no_end}}},
      {"a second ledger, both whole",
       kIndexedHeader + day + kIndexedEnd + kIndexedHeader + last + kIndexedEnd,
       whole,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LedgerParse parse = ParseLedgerText(kBom + c.text);
    EXPECT_EQ(parse.damaged, !c.damage.empty());
    EXPECT_EQ(parse.damage, c.damage);
    EXPECT_EQ(parse.content, c.expected);
  }
}

// The last line's line end is looked for under the headers before too: their files were cut
// the same way, and a counters row cut inside its sent counter has their eight-column form.
TEST(LedgerTextTest, UnderTheHeadersBeforeACutLastLineIsSkipped) {
  for (const std::string& header : {kPreviousHeader, kOldHeader}) {
    SCOPED_TRACE(header);
    const LedgerParse parse = ParseLedgerText(
        header + "2026-12-13,eth0,10,20,1.25,,,\r\nlast,eth0,,,,b,5000000,430255938,54");
    EXPECT_TRUE(parse.damaged);
    EXPECT_EQ(parse.damage, (std::vector<LedgerDamage>{{3, "skipped: cut short, no line end"}}));
    EXPECT_TRUE(parse.content.last.empty());
  }
}

// The line a fault is named at is the line a text editor shows: a name with line breaks in it
// takes lines of its own, and blank lines count.
TEST(LedgerTextTest, FaultsAreNamedByTheLineTheyBeginOn) {
  const std::string text = kIndexedHeader + "2026-12-12,\"two\r\nlines\",1,2,0.5,,,,,,\r\n" +
                           "\r\n" +                                     // line 4
                           "2026-12-12,eth0,1,2,0.5,,,\r\n" +           // line 5
                           "2026-12-12,\"a\nb\rc\",1,2,x,,,,,,\r\n" +   // lines 6 to 8
                           "2026-12-12,\"unclosed,1,2,0.5,,,,,,\r\n" +  // line 9
                           kIndexedSound13 + kIndexedEnd;
  const LedgerParse parse = ParseLedgerText(text);
  // a quote this version's text never leaves open: it was cut inside a quoted field, whose
  // lines are not rows
  EXPECT_EQ(parse.damage,
            (std::vector<LedgerDamage>{{5, "skipped: 8 columns, not 11"},
                                       {6, "skipped: a bad cost"},
                                       {9, "skipped: cut short, an unclosed quote"}}));
  LedgerContent expected;
  expected.days["two\r\nlines"][kDec12] = {1, 2, 0.5};
  EXPECT_EQ(parse.content, expected);
}

// A newer version's header adds columns after ours: its rows have as many, and what they hold
// there is not ours to read.
TEST(LedgerTextTest, UnderANewerHeaderRowsHaveItsColumnsAndTheExtraAreIgnored) {
  const std::string newer = kIndexedHeader.substr(0, kIndexedHeader.size() - 2) + ",peak_rate\r\n";
  const LedgerParse parse = ParseLedgerText(newer +
                                            "2026-12-13,eth0,10,20,1.25,,,,,3,,99\r\n"
                                            "2026-12-14,eth0,1,2,0.5,,,,,,\r\n"  // one short
                                            "last,eth0,,,,b,7,8,,,4,x\r\n"
                                            "end,,,,,,,,,,,\r\n");
  EXPECT_EQ(parse.damage, (std::vector<LedgerDamage>{{3, "skipped: 11 columns, not 12"}}));
  LedgerContent expected;
  expected.days["eth0"][kDec13] = {10, 20, 1.25, 3};
  expected.last["eth0"] = {"b", 7, 8, std::nullopt, 4};
  EXPECT_EQ(parse.content, expected);
}

// A ledger of awkward rows written by this version: interfaces whose names and shown names
// need quotes and marks, counters of every length up to 2^64 - 1, indexes known and unknown.
LedgerContent GeneratedLedger(std::uint64_t seed) {
  std::uint64_t state = seed * 0x9E3779B97F4A7C15u + 1;
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  const std::vector<std::string> names{
      "eth0", "Wi-Fi, 2", "=1", "a\r\nb", "say \"hi\"", "ppp0",
      // lines inside a name that look like rows of their own
      "x\r\nlast,eth0,,,,b,1,2,,,\r\n2026-12-12,eth0,1,2,3,,,,,,\r\nend,,,,,,,,,,\r\n"};
  const std::vector<std::string> shown_names{
      "",
      "Intel(R) Ethernet Connection I219-V",
      "Wi-Fi \"5\", 2",
      "=cmd|' /C calc'!A0",
      "Беспроводная сеть",
      "y\r\n2026-12-12,eth0,1,2,3,,,,,,,\r\nend,,,,,,,,,,,\r\n"};
  LedgerContent content;
  const auto interfaces = static_cast<std::size_t>(1 + next() % 3);
  for (std::size_t i = 0; i < interfaces; ++i) {
    const std::string& name = names[static_cast<std::size_t>((seed + i) % names.size())];
    const auto days = static_cast<std::size_t>(next() % 3);
    for (std::size_t d = 0; d < days; ++d) {
      const auto octets = next() >> (next() % 64);
      content.days[name][AddDays(kDec12, static_cast<std::int64_t>(d))] = {
          octets, next() >> (next() % 64), static_cast<double>(next() % 1000000) / 1000.0,
          static_cast<std::uint32_t>(next() % 3)};
    }
    const std::optional<LocalMoment> seen =
        next() % 2 == 0 ? std::optional<LocalMoment>(LocalMoment{kDec14, 3723}) : std::nullopt;
    content.last[name] = {"boot-" + std::to_string(next() % 100), next() >> (next() % 64),
                          next() >> (next() % 64), seen, next() % 2 == 0 ? 0 : next() % 5000};
    const std::string& shown = shown_names[static_cast<std::size_t>(next() % shown_names.size())];
    if (!shown.empty()) content.shown[name] = shown;
  }
  return content;
}

// Cut at every byte, a ledger this version wrote either reads as the whole of it or says it is
// damaged; and whatever it reads is what was written: no row, above all no counters row, comes
// back with other figures than its own.
TEST(LedgerTextTest, ALedgerCutAtAnyByteNeverReadsOtherFiguresThanWritten) {
  std::size_t cuts = 0;
  std::size_t damaged = 0;
  for (std::uint64_t seed = 0; seed < 60; ++seed) {
    const LedgerContent written = GeneratedLedger(seed);
    const std::string text = LedgerText(written);
    for (std::size_t size = 0; size <= text.size(); ++size) {
      const LedgerParse parse = ParseLedgerText(std::string_view(text).substr(0, size));
      ++cuts;
      if (parse.damaged) ++damaged;
      if (size == text.size()) {
        ASSERT_FALSE(parse.damaged) << text;
        ASSERT_EQ(parse.content, written) << text;
        continue;
      }
      ASSERT_TRUE(parse.damaged) << "cut at " << size << " of " << text;
      ASSERT_FALSE(parse.damage.empty());
      for (const auto& [name, last] : parse.content.last) {
        ASSERT_TRUE(written.last.contains(name)) << name;
        ASSERT_EQ(last, written.last.at(name)) << "cut at " << size << " of " << text;
      }
      for (const auto& [name, days] : parse.content.days) {
        for (const auto& [date, row] : days) {
          ASSERT_TRUE(written.days.contains(name) && written.days.at(name).contains(date));
          ASSERT_EQ(row, written.days.at(name).at(date)) << "cut at " << size << " of " << text;
        }
      }
      // a shown name read is the whole of the one written, never a cut one
      for (const auto& [name, shown] : parse.content.shown) {
        ASSERT_TRUE(written.shown.contains(name)) << name;
        ASSERT_EQ(shown, written.shown.at(name)) << "cut at " << size << " of " << text;
      }
    }
  }
  // every cut but the whole text's
  EXPECT_EQ(damaged, cuts - 60);
}

// The previous version's files have no end row, so a cut between two lines cannot be told
// from a whole file; but a cut inside a line never gives a row other figures than its own.
TEST(LedgerTextTest, AFileOfThePreviousVersionCutAtAnyByteNeverReadsOtherFigures) {
  const std::string text = kPreviousHeader +
                           "2026-12-13,eth0,10,20,987.654,,,,,3\r\n"
                           "2026-12-13,wlan0,7,8,0.5,,,,,\r\n"
                           "last,eth0,,,,b,5000000,430255938,2026-12-13T10:00:00,\r\n"
                           "last,wlan0,,,,b,123456789,987654321,,\r\n";
  const LedgerContent written = ParseLedgerText(text).content;
  ASSERT_EQ(written.last.size(), 2u);
  ASSERT_EQ(written.last.at("eth0").sent, 430255938u);
  for (std::size_t size = 0; size < text.size(); ++size) {
    const LedgerParse parse = ParseLedgerText(std::string_view(text).substr(0, size));
    const bool at_line_end = size >= 2 && text.compare(size - 2, 2, "\r\n") == 0;
    EXPECT_EQ(parse.damaged, !at_line_end) << "cut at " << size;
    for (const auto& [name, last] : parse.content.last) {
      EXPECT_EQ(last, written.last.at(name)) << "cut at " << size;
    }
    for (const auto& [name, days] : parse.content.days) {
      EXPECT_EQ(days, written.days.at(name)) << "cut at " << size;
    }
  }
}

// ---- this version's header: the shown name ----

const std::string kSound13 = "2026-12-13,eth0,10,20,1.25,,,,,,,\r\n";

// Under this version's header every row has exactly its twelve columns, and a shown name may
// stand in any row but the end row.
TEST(LedgerTextTest, UnderThisHeaderEveryRowHasExactlyItsColumnsAndForm) {
  struct Case {
    std::string row;
    std::string reason;
  };
  const std::vector<Case> cases{
      // the forms of the versions before, and one column too many
      {"2026-12-12,eth0,1,2,0.5", "skipped: 5 columns, not 12"},
      {"2026-12-12,eth0,1,2,0.5,,,", "skipped: 8 columns, not 12"},
      {"2026-12-12,eth0,1,2,0.5,,,,,", "skipped: 10 columns, not 12"},
      {"2026-12-12,eth0,1,2,0.5,,,,,,", "skipped: 11 columns, not 12"},
      {"2026-12-12,eth0,1,2,0.5,,,,,,,Intel,", "skipped: 13 columns, not 12"},
      {"last,eth0,,,,b,1,2,,,3", "skipped: 11 columns, not 12"},
      {"last,eth0,,,,b,1,2,,,3,Intel,", "skipped: 13 columns, not 12"},
      {"end,,,,,,,,,,", "skipped: 11 columns, not 12"},
      // fields out of their form, a shown name beside them or not
      {"2026-12-12,eth0,1,2,0.5,,,,,,3,Intel", "skipped: counters in a day row"},
      {"2026-12-12,eth0,1,2,0.5,b,,,,,,Intel", "skipped: counters in a day row"},
      {"2026-12-12,eth0,1,2,x,,,,,,,Intel", "skipped: a bad cost"},
      {"2026-12-12,eth0,1,2,0.5,,,,,x,,", "skipped: a bad count of uncounted readings"},
      {"last,eth0,,,,b,1,2,,,x,Intel", "skipped: a bad interface index"},
      {"last,eth0,,,,b,1,,,,,Intel", "skipped: a bad counter"},
      {"2026-12-12,eth0,1,2,0.5,,,,,,," + std::string(kLedgerMaxFieldBytes + 1, 's'),
       "skipped: a field past 1024 bytes"},
      {"2026-12-12,eth0,1,2,0.5,,,,,,,\"Intel\"x", "skipped: text after a closing quote"},
      {"end,,,,,,,,,,,Intel", "skipped: an end row with fields"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const LedgerParse parse = ParseLedgerText(kBom + kHeader + c.row + "\r\n" + kSound13 + kEnd);
    EXPECT_TRUE(parse.damaged);
    EXPECT_EQ(parse.damage, (std::vector<LedgerDamage>{{2, c.reason}}));
    EXPECT_EQ(parse.content, Rows({{kDec13, {10, 20, 1.25}}}));
  }
}

// Each sound row says what its interface is shown by; of rows that say different things the
// last in the text counts, an empty column says nothing, a row skipped says nothing at all, and
// an interface no row names is shown by its name.
TEST(LedgerTextTest, TheShownNameIsTheLastSoundRowsThatSaysOne) {
  const std::string id = "\\DEVICE\\TCPIP_{00000006-0000-0000-0000-000000000000}";
  const std::string text = kBom + kHeader +                                                     //
                           "2026-12-12," + id + ",1,2,0.5,,,,,,,Realtek PCIe GbE\r\n" +         //
                           "2026-12-13," + id + ",1,2,0.5,,,,,,,\"Realtek PCIe GbE, 2\"\r\n" +  //
                           "2026-12-13,eth0,1,2,0.5,,,,,,,\r\n" +                               //
                           "2026-12-14," + id + ",1,2,0.5,,,,,,,\r\n" +          // says nothing
                           "2026-12-14,wlan0,1,2,nan,,,,,,,Skipped Wi-Fi\r\n" +  // skipped
                           "last," + id + ",,,,b,7,8,,,6,\"'=Marked\"\r\n" +     //
                           "last,ppp0,,,,b,7,8,,,9,USB modem\r\n" +              //
                           kEnd + kIndexedHeader + "2026-12-15," + id + ",1,2,0.5,,,,,,\r\n" +
                           kIndexedEnd;
  const LedgerParse parse = ParseLedgerText(text);
  EXPECT_EQ(parse.damage, (std::vector<LedgerDamage>{{6, "skipped: a bad cost"}}));
  EXPECT_EQ(parse.content.shown,
            (std::map<std::string, std::string>{{id, "=Marked"}, {"ppp0", "USB modem"}}));
  EXPECT_EQ(ShownName(parse.content, id), "=Marked");
  EXPECT_EQ(ShownName(parse.content, "eth0"), "eth0");
  EXPECT_EQ(ShownName(parse.content, "wlan0"), "wlan0");
  EXPECT_EQ(ShownName(parse.content, "nowhere"), "nowhere");

  // a reader that keeps only some days still learns the names from the rows it leaves out
  const LedgerParse kept = ParseLedgerText(
      text, [](const LocalDate& date, const std::string&) { return date == kDec13; });
  EXPECT_EQ(kept.content.shown, parse.content.shown);
  EXPECT_EQ(kept.content.days.at(id).size(), 1u);
}

// A file of the version before holds no shown names: every interface is shown by its name, as
// it was, and written again the file says so in an empty column that reads back the same.
TEST(LedgerTextTest, AFileWithoutShownNamesShowsTheNamesAsBefore) {
  const std::string id = "\\DEVICE\\TCPIP_{00000006-0000-0000-0000-000000000000}";
  const LedgerParse parse =
      ParseLedgerText(kBom + kIndexedHeader + "2026-12-13," + id + ",1,2,0.5,,,,,,\r\n" + "last," +
                      id + ",,,,b,7,8,,,6\r\n" + kIndexedEnd);
  EXPECT_FALSE(parse.damaged);
  EXPECT_TRUE(parse.content.shown.empty());
  EXPECT_EQ(ShownName(parse.content, id), id);
  EXPECT_EQ(parse.content.days.at(id).at(kDec13), (DayTraffic{1, 2, 0.5}));
  EXPECT_EQ(parse.content.last.at(id), (LastCounters{"b", 7, 8, std::nullopt, 6}));
  const std::string again = LedgerText(parse.content);
  EXPECT_EQ(again, kBom + kHeader + "2026-12-13," + id + ",1,2,0.5,,,,,,,\r\n" + "last," + id +
                       ",,,,b,7,8,,,6,\r\n" + kEnd);
  EXPECT_EQ(ParseLedgerText(again).content, parse.content);
}

// A newer version's columns after the shown name are not ours: ignored, as after any header.
TEST(LedgerTextTest, ColumnsANewerVersionAddsAfterTheShownNameAreIgnored) {
  const std::string newer = kHeader.substr(0, kHeader.size() - 2) + ",peak_rate\r\n";
  const LedgerParse parse = ParseLedgerText(newer +
                                            "2026-12-13,eth0,10,20,1.25,,,,,3,,Intel,99\r\n"
                                            "2026-12-14,eth0,1,2,0.5,,,,,,,Intel\r\n"  // short
                                            "last,eth0,,,,b,7,8,,,4,Intel 2,x\r\n"
                                            "end,,,,,,,,,,,,\r\n");
  EXPECT_EQ(parse.damage, (std::vector<LedgerDamage>{{3, "skipped: 12 columns, not 13"}}));
  LedgerContent expected;
  expected.days["eth0"][kDec13] = {10, 20, 1.25, 3};
  expected.last["eth0"] = {"b", 7, 8, std::nullopt, 4};
  expected.shown["eth0"] = "Intel 2";
  EXPECT_EQ(parse.content, expected);
}

}  // namespace
}  // namespace ombrisk
