// The ledger's CSV form: the exact text a spreadsheet opens, the round trip of awkward names
// (those a spreadsheet would run as formulas among them) and costs, files of the version before
// and of newer ones, and damaged text read as far as it is sound, with the damage reported.
#include "ledger/ledger_text.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ombrisk {
namespace {

using namespace std::string_literals;

// The UTF-8 byte-order mark. LedgerText writes it before the header, but the parser does not
// insist on it: cases below that start straight at the header are sound. In the middle of the
// text, before a second header, it does count as damage.
const std::string kBom = "\xEF\xBB\xBF";
// The parser knows these ten columns by their order. The line end is part of the constant, so
// tests that extend the header first cut two characters. The nine-column case cuts 18: the 16 of
// ",uncounted_falls" and the two of the line end.
const std::string kHeader =
    "date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,"
    "last_sent_octets,last_seen,uncounted_falls\r\n";
// The version before's: no time, no falls, names written as they are.
const std::string kOldHeader =
    "date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,"
    "last_sent_octets\r\n";
constexpr LocalDate kDec12{2026, 12, 12};
constexpr LocalDate kDec13{2026, 12, 13};
constexpr LocalDate kDec14{2026, 12, 14};

// One literal text is checked in both directions, writing and reading. A round trip alone would
// still pass if the writer and the parser changed their format together, and files already on disk
// would then no longer be read.
TEST(LedgerTextTest, TheTextAsASpreadsheetOpensIt) {
  LedgerContent content;
  content.days["eth0"][kDec14] = {1048576, 524288, 1.5, 2};
  // The cost has to come out in plain decimals, 0.0000001 and not 1e-07. No falls are given here,
  // and a count of zero leaves the last column empty, while zero octets are written as 0.
  content.days["eth0"][kDec12] = {1, 0, 0.0000001};
  content.days["Wi-Fi, 2"][kDec13] = {300, 0, 0.1};
  content.days["Wi-Fi, 2"][kDec14] = {0, 7, 0.0};
  // A row that holds nothing but falls must still be written, or the note of them would be lost on
  // saving. The count is the largest that 32 bits hold; one more, 4294967296, is refused when
  // read.
  content.days["=2+5"][kDec13] = {0, 0, 0.0, 4294967295u};  // a fall and nothing counted
  // 18 * 3600 + 5 * 60 + 9 is 65109 seconds into the day, written as 18:05:09.
  content.last["eth0"] = {"b1", 123, 456, LocalMoment{kDec14, 18 * 3600 + 5 * 60 + 9}};
  // No moment is given, so last_seen stays empty. The comma puts the boot name in quotes and its
  // own quotes are doubled. The counter is 2^64 - 1, the largest value that must survive.
  content.last["Wi-Fi, 2"] = {"boot, \"two\"", 18446744073709551615u, 0};
  // The boot column needs the apostrophe as much as the name does, since "-1" would be taken for a
  // formula too. The year 1 checks that years are padded to four digits.
  content.last["=2+5"] = {"-1", 0, 1, LocalMoment{{1, 1, 1}, 0}};
  // day rows by date, then by name (in byte order: "=" before "W" before "e"); then the
  // counters
  const std::string expected =
      kBom + kHeader +
      "2026-12-12,eth0,1,0,0.0000001,,,,,\r\n"
      "2026-12-13,\"'=2+5\",0,0,0,,,,,4294967295\r\n"
      "2026-12-13,\"Wi-Fi, 2\",300,0,0.1,,,,,\r\n"
      "2026-12-14,\"Wi-Fi, 2\",0,7,0,,,,,\r\n"
      "2026-12-14,eth0,1048576,524288,1.5,,,,,2\r\n"
      "last,\"'=2+5\",,,,\"'-1\",0,1,0001-01-01T00:00:00,\r\n"
      "last,\"Wi-Fi, 2\",,,,\"boot, \"\"two\"\"\",18446744073709551615,0,,\r\n"
      "last,eth0,,,,b1,123,456,2026-12-14T18:05:09,\r\n";
  EXPECT_EQ(LedgerText(content), expected);
  // Parses the literal and not the output of LedgerText, so a fault in the writer cannot hide one
  // in the parser.
  const LedgerParse parse = ParseLedgerText(expected);
  EXPECT_FALSE(parse.damaged);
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
  // The extra apostrophe keeps names apart: "=1" would be written as '=1, so the name "'=1" has to
  // become ''=1. Taking one apostrophe away then gives back "=1" and "'=1". Without the second
  // mark both would read as "=1" and their traffic would be added together.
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
    // The name serves as the boot identity as well, so one case covers both text columns, and
    // last_row expects the same field twice.
    content.last[c.name] = {c.name, 3, 4};
    const std::string text = LedgerText(content);
    const std::string day_row = "2026-12-14," + c.field + ",1,2,0.5,,,,,\r\n";
    const std::string last_row = "last," + c.field + ",,,," + c.field + ",3,4,,\r\n";
    EXPECT_EQ(text, kBom + kHeader + day_row + last_row);
    const LedgerParse parse = ParseLedgerText(text);
    EXPECT_FALSE(parse.damaged);
    EXPECT_EQ(parse.content, content);
  }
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
  // The two characters cut are the line end, so the new names join the same line. The quoted name
  // has a comma in it and still counts as one column, so the header has twelve. Rows may fill both
  // newer columns, one of them or neither.
  const std::string newer_header =
      kHeader.substr(0, kHeader.size() - 2) + ",peak_rate,\"note, quoted\"\r\n";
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
  // 86399 is 23:59:59, the last second a day can have; 24:00:00 and 23:59:60 are refused further
  // down.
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
  // The s suffix keeps the octets after the NUL, where a plain literal would end. An interface
  // called "last" must not be mistaken for the word that opens a counters row, and the names with
  // line breaks show that a line end inside quotes does not end the row.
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
  // Costs must come back as the same double, not merely a close one: 4.9e-324 is the smallest
  // above zero, and a third has no finite decimal form, so it needs enough digits to be read back
  // to the same value.
  const std::vector<double> costs{0.0, 1.5, 0.1, 1e-10, 123456789.123, 4.9e-324, 1e300, 1.0 / 3.0};
  LedgerContent content;
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto& days = content.days[names[i]];
    for (std::size_t j = 0; j < costs.size(); ++j) {
      // The number differs for each pair of name and date, as j stays below 1000: name 2 with cost
      // 3 gives 2003. Rows that swapped places would show. Its complement, used as the sent count,
      // lies near the top of the 64-bit range.
      const auto octets = static_cast<std::uint64_t>(i * 1000 + j);
      // Each cost gets a date of its own, because rows of the same name and date are added
      // together when read.
      days[AddDays(kDec14, static_cast<std::int64_t>(j))] = {octets, ~octets, costs[j]};
    }
    content.last[names[i]] = {"boot, \"" + std::to_string(i) + "\"\n", i,
                              std::numeric_limits<std::uint64_t>::max()};
  }
  const LedgerParse parse = ParseLedgerText(LedgerText(content));
  EXPECT_FALSE(parse.damaged);
  EXPECT_EQ(parse.content, content);
}

TEST(LedgerTextTest, AnEmptyLedgerIsAHeader) {
  // A header with no rows is a sound file, whereas a text of no bytes at all is reported as
  // damaged below.
  EXPECT_EQ(LedgerText({}), kBom + kHeader);
  const LedgerParse parse = ParseLedgerText(kBom + kHeader);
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

TEST(LedgerTextTest, DamagedTextIsReadAsFarAsItIsSound) {
  // Eight columns, the older row shape, which is accepted under the ten-column header too. In most
  // cases it follows the damaged part, so it also proves that reading resumes there.
  const std::string row13 = "2026-12-13,eth0,10,20,1.25,,,\r\n";
  const LedgerContent just13 = Rows({{kDec13, {10, 20, 1.25}}});
  const std::string huge(100000, 'x');
  // Rows of five, eight, or ten and more columns are read; four and nine are refused. An unknown
  // header is damage, but the rows under it still count. An unclosed quote must cost its own line
  // only, although quoted fields may hold line breaks. Sums differ by kind: falls 2 and 5 give 7,
  // octets stop at 2^64 - 1 without damage, but 1e308 twice exceeds the double range, so the
  // second row is refused whole and the octets stay 1, not 2.
  const std::vector<DamageCase> cases{
      {"an empty file", "", true, {}},
      {"only the byte-order mark", kBom, true, {}},
      {"line feeds, no mark, five columns",
       kHeader.substr(0, kHeader.size() - 2) + "\n2026-12-13,eth0,10,20,1.25\n", false, just13},
      {"blank lines", kHeader + "\r\n\r\n" + row13 + "\n\r\n", false, just13},
      {"a truncated line", kHeader + row13 + "2026-12-14,eth", true, just13},
      {"truncated inside quotes", kHeader + row13 + "2026-12-14,\"Wi-Fi, ", true, just13},
      {"a stray quote loses its line only", kHeader + "2026-12-12,\"eth0,1,2,0,,,\r\n" + row13,
       true, just13},
      {"garbage", kHeader + "\x01\x02garbage\xff\r\n" + row13 + "\xff\xfe\x00zz"s, true, just13},
      {"a huge plain field", kHeader + "2026-12-12," + huge + ",1,2,0,,,\r\n" + row13, true,
       just13},
      {"a huge quoted field", kHeader + "2026-12-12,\"" + huge + "\",1,2,0,,,\r\n" + row13, true,
       just13},
      {"a marked name past the limit",
       kHeader + "2026-12-12,\"'" + std::string(kLedgerMaxFieldBytes + 1, 'n') +
           "\",1,2,0,,,,,\r\n" + row13,
       true, just13},
      {"under the old header an apostrophe has no room of its own",
       kOldHeader + "2026-12-12,'" + std::string(kLedgerMaxFieldBytes, 'n') + ",1,2,0,,,\r\n" +
           row13,
       true, just13},
      {"a huge number",
       kHeader + "2026-12-12,eth0," + std::string(5000, '9') + ",2,0,,,\r\n" + row13, true, just13},
      {"four columns", kHeader + "2026-12-12,eth0,1,2\r\n" + row13, true, just13},
      {"nine columns", kHeader + "2026-12-12,eth0,1,2,0,,,,\r\n" + row13, true, just13},
      {"a header of nine columns", kHeader.substr(0, kHeader.size() - 18) + "\r\n" + row13, true,
       just13},
      {"a header with a newer column put in between",
       kOldHeader.substr(0, kOldHeader.size() - 2) + ",peak,last_seen,uncounted_falls\r\n" + row13,
       true, just13},
      {"falls are added with their rows",
       kHeader + "2026-12-13,eth0,10,20,1.25,,,,,2\r\n2026-12-13,eth0,0,0,0,,,,,5\r\n", false,
       Rows({{kDec13, {10, 20, 1.25, 7}}})},
      {"a row of falls alone is a row", kHeader + "2026-12-13,eth0,0,0,0,,,,,1\r\n", false,
       Rows({{kDec13, {0, 0, 0.0, 1}}})},
      {"a day row with counters", kHeader + "2026-12-12,eth0,1,2,0,b,1,2\r\n" + row13, true,
       just13},
      {"no header", row13, true, just13},
      {"another header first", "date;interface;received\r\n" + row13, true, just13},
      {"a quote inside a plain field", kHeader + "2026-12-12,et\"h0,1,2,0,,,\r\n" + row13, true,
       just13},
      {"text after a closing quote", kHeader + "2026-12-12,\"eth0\"x,1,2,0,,,\r\n" + row13, true,
       just13},
      {"duplicates are added", kHeader + row13 + "2026-12-13,eth0,1,2,0.5,,,\r\n", false,
       Rows({{kDec13, {11, 22, 1.75}}})},
      {"a second ledger pasted after the first", kHeader + row13 + kBom + kHeader + row13, true,
       Rows({{kDec13, {20, 40, 2.5}}})},
      {"a second header alone is no damage", kHeader + row13 + kHeader + row13, false,
       Rows({{kDec13, {20, 40, 2.5}}})},
      {"a sum that is no longer finite",
       kHeader + "2026-12-13,eth0,1,1,1e308,,,\r\n" + "2026-12-13,eth0,1,1,1e308,,,\r\n", true,
       Rows({{kDec13, {1, 1, 1e308}}})},
      {"octets that add past 2^64 stay at the top",
       kHeader + "2026-12-13,eth0,18446744073709551615,0,0,,,\r\n"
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
  // Numbers are taken strictly: no sign, blank, decimal comma or hexadecimal, and nothing past the
  // range, so 2^64 is refused. A row must also keep to its kind: day rows carry no boot or time,
  // counters rows no traffic or falls. The row ending in 10:00:00 has a valid time but only nine
  // columns.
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
    // The bad row comes first and, where it is a day row, has another date, so anything kept from
    // it would show up beside the sound row.
    const LedgerParse parse =
        ParseLedgerText(kHeader + bad + "\r\n2026-12-13,eth0,10,20,1.25,,,,,\r\n");
    EXPECT_TRUE(parse.damaged);
    EXPECT_EQ(parse.content, Rows({{kDec13, {10, 20, 1.25}}}));
  }
}

// Counters are a state and not an amount, so a later row for the same interface replaces the
// earlier one: eth0 ends with 9 and 10, not 14 and 16. An empty boot is accepted as it stands.
TEST(LedgerTextTest, CountersRowsAreRead) {
  const LedgerParse parse = ParseLedgerText(kHeader +
                                            "last,eth0,,,,boot-1,5,6\r\n"
                                            "last,\"a,b\",,,,,7,8\r\n"
                                            "last,eth0,,,,boot-2,9,10\r\n");
  EXPECT_FALSE(parse.damaged);
  EXPECT_TRUE(parse.content.days.empty());
  EXPECT_EQ(parse.content.last, (std::map<std::string, LastCounters>{{"eth0", {"boot-2", 9, 10}},
                                                                     {"a,b", {"", 7, 8}}}));
}

}  // namespace
}  // namespace ombrisk
