// The command-line report: its options, the three forms worked out by hand from a fixed ledger
// and a fixed day, the interface it picks, the previous period, an empty ledger, the escaping
// of names, and the run over a ledger file that is missing, unreadable or damaged, which it
// only ever reads.
#include "report/report.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "ledger/ledger_text.h"
#include "ledger/plan.h"
#include "tests/support/fake_ledger_file.h"
#include "tests/support/memory_settings.h"

namespace ombrisk::report {
namespace {

using testing::FakeLedgerFile;
using testing::MemorySettingsBackend;

constexpr std::uint64_t kMb = 1048576;
constexpr LocalDate kToday{2026, 12, 16};

// eth0 moves 4 MB in December (3 received, 1 sent) and 10 MB in November; wlan0 moves next to
// nothing in December and 20 MB in November. At 3 roubles a megabyte received and 1 sent.
LedgerContent FixedLedger() {
  LedgerContent ledger;
  auto& eth0 = ledger.days["eth0"];
  eth0[{2026, 11, 30}] = {10 * kMb, 0, 30.0};
  eth0[{2026, 12, 1}] = {2 * kMb, 1 * kMb, 7.0};
  eth0[{2026, 12, 10}] = {1 * kMb, 0, 3.0};
  auto& wlan0 = ledger.days["wlan0"];
  wlan0[{2026, 11, 20}] = {20 * kMb, 0, 60.0};
  wlan0[{2026, 12, 5}] = {100, 50, 0.0};
  return ledger;
}

constexpr Prices kPrices{3.0, 1.0};

// ---- the command line ----

struct ParseCase {
  const char* name;
  std::vector<std::string> arguments;
  Action action;
  Format format;
  Which which;
};

TEST(ReportOptions, ReadsEachWayOfAsking) {
  const ParseCase cases[] = {
      {"nothing", {}, Action::kWindow, Format::kText, Which::kCurrent},
      {"the toolkit's own",
       {"-platform", "offscreen"},
       Action::kWindow,
       Format::kText,
       Which::kCurrent},
      {"report", {"--report"}, Action::kReport, Format::kText, Which::kCurrent},
      {"report text", {"--report=text"}, Action::kReport, Format::kText, Which::kCurrent},
      {"report csv", {"--report=csv"}, Action::kReport, Format::kCsv, Which::kCurrent},
      {"report json", {"--report=json"}, Action::kReport, Format::kJson, Which::kCurrent},
      {"previous",
       {"--report=json", "--period=previous"},
       Action::kReport,
       Format::kJson,
       Which::kPrevious},
      {"period first",
       {"--period=previous", "--report=csv"},
       Action::kReport,
       Format::kCsv,
       Which::kPrevious},
      {"current",
       {"--period=current", "--report"},
       Action::kReport,
       Format::kText,
       Which::kCurrent},
      {"help", {"--help"}, Action::kHelp, Format::kText, Which::kCurrent},
      {"short help", {"-h"}, Action::kHelp, Format::kText, Which::kCurrent},
      {"help wins", {"--report", "--help"}, Action::kHelp, Format::kText, Which::kCurrent},
      {"version", {"--version"}, Action::kVersion, Format::kText, Which::kCurrent},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Options options = ParseCommandLine(c.arguments);
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.format, c.format);
    EXPECT_EQ(options.which, c.which);
    EXPECT_TRUE(options.error.empty()) << options.error;
  }
}

TEST(ReportOptions, RefusesWhatItDoesNotKnow) {
  const std::vector<std::vector<std::string>> cases = {
      {"--report=xml"},
      {"--report="},
      {"--report", "--period=last"},
      {"--report", "--period"},
      {"--period=previous"},  // a period with nothing to report
      {"--report", "--verbose"},
      {"--report", "-platform", "offscreen"},
      {"--version", "extra"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.back());
    const Options options = ParseCommandLine(arguments);
    EXPECT_EQ(options.action, Action::kUsageError);
    EXPECT_FALSE(options.error.empty());
  }
}

TEST(ReportOptions, WithoutAToolkitEveryArgumentIsOurs) {
  const auto parse = [](const std::vector<std::string>& arguments) {
    return ParseCommandLine(arguments, ToolkitArguments::kNone);
  };
  EXPECT_EQ(parse({}).action, Action::kWindow);
  EXPECT_EQ(parse({"--report=json"}).action, Action::kReport);
  EXPECT_EQ(parse({"--bogus"}).action, Action::kUsageError);
  EXPECT_EQ(parse({"-platform", "offscreen"}).action, Action::kUsageError);
  EXPECT_EQ(parse({"report"}).action, Action::kUsageError);
  // The same arguments where a toolkit may take them start the window.
  EXPECT_EQ(ParseCommandLine({"--bogus"}).action, Action::kWindow);
}

// ---- the figures ----

TEST(Report, PicksTheChosenInterfaceOrTheBusiestOfThePeriod) {
  const LedgerContent ledger = FixedLedger();
  const Report chosen = MakeReport(ledger, "wlan0", Plan{}, kPrices, kToday, Which::kCurrent);
  EXPECT_EQ(chosen.interface_name, "wlan0");
  EXPECT_TRUE(chosen.interface_chosen);
  EXPECT_EQ(chosen.figures.received, 100U);

  const Report current = MakeReport(ledger, "", Plan{}, kPrices, kToday, Which::kCurrent);
  EXPECT_EQ(current.interface_name, "eth0");
  EXPECT_FALSE(current.interface_chosen);
  // November's busiest is the other one.
  const Report previous = MakeReport(ledger, "", Plan{}, kPrices, kToday, Which::kPrevious);
  EXPECT_EQ(previous.interface_name, "wlan0");
  EXPECT_EQ(previous.figures.period, (Period{{2026, 11, 1}, {2026, 11, 30}}));
  EXPECT_EQ(previous.figures.received, 20 * kMb);
  EXPECT_FALSE(previous.figures.projection.has_value());
}

TEST(Report, TextAlignsFiguresAndDaysInTheUsersLocale) {
  // 100 roubles a month with 5 MB included and a budget of 150: December's 4 MB are all within
  // the allowance, so the period costs the fee. The pace so far (4 MB in 16 of 31 days) makes
  // 7.75 MB, 2.75 MB beyond the 1 MB left, at 0.75 x 3 + 0.25 x 1 = 2.5 roubles a megabyte:
  // 6.875 more, 106.875 in all, shown to two places as 106,88.
  const Plan plan{1, 100.0, 5.0, 150.0};
  const Report report = MakeReport(FixedLedger(), "eth0", plan, kPrices, kToday, Which::kCurrent);
  const auto pad = [](std::size_t n) { return std::string(n, ' '); };
  // The widest label, "Осталось включённого трафика:", is 29 characters; two blanks follow it.
  const std::string expected =
      "Период: 01.12.2026 - 31.12.2026\n"
      "Интерфейс:" +
      pad(21) + "eth0\n" + "Принято:" + pad(23) + "3,0 Мб\n" + "Отправлено:" + pad(20) +
      "1,0 Мб\n" + "Стоимость за период:" + pad(11) + "100,00 руб.\n" +
      "Прогноз до конца периода:" + pad(6) + "106,88 руб.\n" +
      "Осталось включённого трафика:" + pad(2) + "1,0 Мб\n" + "Осталось бюджета:" + pad(14) +
      "50,00 руб.\n" + "\n" +
      // the columns: 10, 7, 10 and 9 characters wide
      "Дата" + pad(6) + "  " + "Принято" + "  " + "Отправлено" + "  " + "Стоимость\n" +
      "01.12.2026" + "  " + pad(1) + "2,0 Мб" + "  " + pad(4) + "1,0 Мб" + "  " + "0,00 руб.\n" +
      "10.12.2026" + "  " + pad(1) + "1,0 Мб" + "  " + pad(4) + "0,0 Мб" + "  " + "0,00 руб.\n";
  EXPECT_EQ(ReportText(report, Locale::Russian()), expected);
}

TEST(Report, TextNamesTheBusiestAndThePreviousPeriod) {
  const Report report = MakeReport(FixedLedger(), "", Plan{}, kPrices, kToday, Which::kPrevious);
  const auto pad = [](std::size_t n) { return std::string(n, ' '); };
  // English settings: M/d/yyyy and the point. 20 MB at 3 roubles: 60. No projection once over.
  const std::string expected =
      "Прошлый период: 11/1/2026 - 11/30/2026\n"
      "Интерфейс:" +
      pad(12) + "wlan0 (больше всего трафика за период)\n" + "Принято:" + pad(14) + "20 Мб\n" +
      "Отправлено:" + pad(11) + "0.0 Мб\n" + "Стоимость за период:" + pad(2) + "60.00 руб.\n" +
      "\n" +
      // the columns: 10, 7, 10 and 10 characters wide
      "Дата" + pad(6) + "  " + "Принято" + "  " + "Отправлено" + "  " + pad(1) + "Стоимость\n" +
      "11/20/2026" + "  " + pad(2) + "20 Мб" + "  " + pad(4) + "0.0 Мб" + "  " + "60.00 руб.\n";
  EXPECT_EQ(ReportText(report, Locale::English()), expected);
}

TEST(Report, CsvHasThePeriodThenItsDaysWithThePoint) {
  // No plan: the cost is the rows' 7 + 3. The pace makes 7.75 MB (8126464 octets), 3.75 MB to
  // come at 2.5 roubles a megabyte: 9.375 more, 19.375, shown to the kopeck as 19.38.
  const Report report = MakeReport(FixedLedger(), "", Plan{}, kPrices, kToday, Which::kCurrent);
  EXPECT_EQ(ReportCsv(report),
            "record,first,last,interface,received_octets,sent_octets,cost_roubles,"
            "projected_octets,projected_cost_roubles,included_left_mb,budget_left_roubles,"
            "budget_over_roubles\n"
            "current,2026-12-01,2026-12-31,eth0,3145728,1048576,10,8126464,19.38,,,\n"
            "day,2026-12-01,2026-12-01,eth0,2097152,1048576,7,,,,,\n"
            "day,2026-12-10,2026-12-10,eth0,1048576,0,3,,,,,\n");
}

TEST(Report, CsvOfAPlanShowsWhatIsLeft) {
  // A 5 MB allowance of which 4 are used: 1 left; a budget of 20 against the fee of 12: 8 left.
  // Traffic within the allowance is charged nothing; 2.75 MB beyond it to come, 6.875 roubles:
  // 18.875, shown to the kopeck as 18.88. Within the budget it is passed by nothing.
  const Plan plan{1, 12.0, 5.0, 20.0};
  const Report report = MakeReport(FixedLedger(), "eth0", plan, kPrices, kToday, Which::kCurrent);
  EXPECT_EQ(ReportCsv(report),
            "record,first,last,interface,received_octets,sent_octets,cost_roubles,"
            "projected_octets,projected_cost_roubles,included_left_mb,budget_left_roubles,"
            "budget_over_roubles\n"
            "current,2026-12-01,2026-12-31,eth0,3145728,1048576,12,8126464,18.88,1,8,0\n"
            "day,2026-12-01,2026-12-01,eth0,2097152,1048576,0,,,,,\n"
            "day,2026-12-10,2026-12-10,eth0,1048576,0,0,,,,,\n");
}

TEST(Report, JsonOfThePreviousPeriod) {
  const Report report = MakeReport(FixedLedger(), "", Plan{}, kPrices, kToday, Which::kPrevious);
  EXPECT_EQ(ReportJson(report),
            "{\n"
            "  \"period\": \"previous\",\n"
            "  \"first\": \"2026-11-01\",\n"
            "  \"last\": \"2026-11-30\",\n"
            "  \"days\": 30,\n"
            "  \"elapsed_days\": 30,\n"
            "  \"interface\": \"wlan0\",\n"
            "  \"interface_chosen\": false,\n"
            "  \"received_octets\": 20971520,\n"
            "  \"sent_octets\": 0,\n"
            "  \"traffic_cost_roubles\": 60,\n"
            "  \"cost_roubles\": 60,\n"
            "  \"projected_octets\": null,\n"
            "  \"projected_cost_roubles\": null,\n"
            "  \"included_left_mb\": null,\n"
            "  \"budget_left_roubles\": null,\n"
            "  \"budget_over_roubles\": null,\n"
            "  \"plan\": {\"start_day\": 1, \"fee_roubles\": 0, \"included_mb\": 0, "
            "\"budget_roubles\": 0},\n"
            "  \"prices\": {\"received_roubles_per_mb\": 3, \"sent_roubles_per_mb\": 1},\n"
            "  \"day_rows\": [\n"
            "    {\"date\": \"2026-11-20\", \"received_octets\": 20971520, \"sent_octets\": 0, "
            "\"traffic_cost_roubles\": 60, \"cost_roubles\": 60}\n"
            "  ]\n"
            "}\n");
}

TEST(Report, JsonOfTheCurrentPeriodWithAPlan) {
  // Start day 10: the period of 2026-12-16 runs 10 December to 9 January, 31 days, 7 elapsed;
  // only the 1 MB of the 10th is in it. The pace: 31/7 MB, of which 24/7 MB to come, all within
  // the 4 MB left of 5: the projection stays at the fee, 2.5.
  const Plan plan{10, 2.5, 5.0, 0.0};
  const Report report = MakeReport(FixedLedger(), "eth0", plan, kPrices, kToday, Which::kCurrent);
  const std::string json = ReportJson(report);
  EXPECT_NE(json.find("  \"first\": \"2026-12-10\",\n  \"last\": \"2027-01-09\",\n"
                      "  \"days\": 31,\n  \"elapsed_days\": 7,\n"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("  \"received_octets\": 1048576,\n  \"sent_octets\": 0,\n"
                      "  \"traffic_cost_roubles\": 3,\n  \"cost_roubles\": 2.5,\n"
                      "  \"projected_octets\": 4643694,\n  \"projected_cost_roubles\": 2.5,\n"
                      "  \"included_left_mb\": 4,\n  \"budget_left_roubles\": null,\n"
                      "  \"budget_over_roubles\": null,\n"),
            std::string::npos)
      << json;
}

TEST(Report, EmptyLedgerReportsZerosAndNoInterface) {
  const Report report = MakeReport(LedgerContent{}, "", Plan{}, kPrices, kToday, Which::kCurrent);
  EXPECT_TRUE(report.interface_name.empty());
  const std::string json = ReportJson(report);
  EXPECT_NE(json.find("  \"interface\": null,\n"), std::string::npos) << json;
  EXPECT_NE(json.find("  \"received_octets\": 0,\n  \"sent_octets\": 0,\n"), std::string::npos);
  EXPECT_NE(json.find("  \"day_rows\": []\n}\n"), std::string::npos) << json;
  const std::string text = ReportText(report, Locale::Russian());
  // No plan: the widest label is the projection's, 25 characters, and two blanks.
  EXPECT_NE(text.find("Интерфейс:" + std::string(17, ' ') + "нет данных\n"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("Дата"), std::string::npos) << "no table of days without days";
}

// ---- escaping ----

TEST(Report, JsonStringEscapesEverythingJsonRequires) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"eth0", "\"eth0\""},
      {"a\"b", "\"a\\\"b\""},
      {"a\\b", "\"a\\\\b\""},
      {"a\nb\rc\td", "\"a\\nb\\rc\\td\""},
      {std::string("a\0b", 3), "\"a\\u0000b\""},
      {"\x01\x1f", "\"\\u0001\\u001f\""},
      {"/\x7f", "\"/\x7f\""},
      {"Беспроводная сеть", "\"Беспроводная сеть\""},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},  // a four-byte character stays
      {"a\xFF"
       "b",
       "\"a\\ufffdb\""},                              // no UTF-8 lead byte
      {"\xD0", "\"\\ufffd\""},                        // cut at the end
      {"\xC0\x80", "\"\\ufffd\\ufffd\""},             // overlong NUL
      {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // a surrogate
      {"\x80", "\"\\ufffd\""},                        // a stray continuation byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(JsonString(c.in), c.out);
  }
}

TEST(Report, JsonCarriesAnAwkwardNameEscaped) {
  LedgerContent ledger;
  ledger.days["say \"hi\"\\\n"][{2026, 12, 2}] = {1, 2, 0.0};
  const Report report = MakeReport(ledger, "", Plan{}, kPrices, kToday, Which::kCurrent);
  const std::string json = ReportJson(report);
  EXPECT_NE(json.find("  \"interface\": \"say \\\"hi\\\"\\\\\\n\",\n"), std::string::npos) << json;
}

// The fields of one CSV record, quotes undone; nothing when the line is no sound record.
std::optional<std::vector<std::string>> CsvRecord(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"' && (quoted || fields.back().empty())) {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  if (quoted) return std::nullopt;
  return fields;
}

// An interface named to set the terminal's title and clear its screen (the kernel takes the
// name): the text report and the CSV show its escapes instead of passing them on, and every
// CSV line is still one record of eleven fields, whatever else the name holds.
TEST(Report, NamesWithControlCharactersAreShownAsEscapesNotPassedOn) {
  struct Case {
    std::string name;
    std::string shown;  // as the text report and the CSV field (before its quoting) show it
  };
  const std::vector<Case> cases = {
      {"\x1b]0;PWNED\a\x1b[2J", "\\x1b]0;PWNED\\x07\\x1b[2J"},
      {"eth\n0,\"x\"", "eth\\x0a0,\"x\""},
      {"\x9b"
       "2J",
       "\\x9b2J"},
      {"=1+\r", "=1+\\x0d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.name));
    LedgerContent ledger;
    ledger.days[c.name][{2026, 12, 2}] = {kMb, 0, 3.0};
    const Report report = MakeReport(ledger, c.name, Plan{}, kPrices, kToday, Which::kCurrent);
    const std::string text = ReportText(report, Locale::Russian());
    EXPECT_NE(text.find("Интерфейс:"), std::string::npos) << text;
    EXPECT_NE(text.find(c.shown + "\n"), std::string::npos) << text;
    const std::string csv = ReportCsv(report);
    for (const std::string& out : {text, csv}) {
      EXPECT_EQ(out.find(c.name), std::string::npos) << "the name passed on as it is";
      for (const char byte : out) {
        const auto value = static_cast<unsigned char>(byte);
        EXPECT_TRUE(value == '\n' || (value >= 0x20 && value != 0x7f))
            << "a control byte " << static_cast<int>(value) << " passed on";
      }
    }
    std::size_t lines = 0;
    for (std::size_t at = 0; at < csv.size(); ++lines) {
      const std::size_t end = csv.find('\n', at);
      ASSERT_NE(end, std::string::npos);
      const auto record = CsvRecord(csv.substr(at, end - at));
      ASSERT_TRUE(record.has_value()) << csv;
      ASSERT_EQ(record->size(), 12U) << csv;
      if (lines > 0) {
        // a name that starts as a formula still reads as text to a spreadsheet
        EXPECT_EQ((*record)[3], (c.shown.front() == '=' ? "'" : "") + c.shown);
      }
      at = end + 1;
    }
    EXPECT_EQ(lines, 3U);  // the header, the period, its one day
  }
}

TEST(Report, CsvFieldQuotesAndDisarmsFormulas) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"eth0", "eth0"},
      {"", ""},
      {"Беспроводная сеть, 2", "\"Беспроводная сеть, 2\""},
      {"a\"b", "\"a\"\"b\""},
      {"a\nb", "\"a\nb\""},
      {" eth0", "\" eth0\""},
      {"eth0 ", "\"eth0 \""},
      {"=cmd()", "\"'=cmd()\""},
      {"+1", "\"'+1\""},
      {"-1", "\"'-1\""},
      {"@sum", "\"'@sum\""},
      {"\tx", "\"'\tx\""},
      {"\r=HYPERLINK(\"http://x\")", "\"'\r=HYPERLINK(\"\"http://x\"\")\""},
      {"\rx", "\"'\rx\""},
      {"'quoted", "\"''quoted\""},
      {"a=b", "a=b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(CsvField(c.in), c.out);
  }
}

// ---- the run ----

struct ReportRun : ::testing::Test {
  MemorySettingsBackend backend;
  SettingsStore settings{backend};
  FakeLedgerFile file;

  Outcome RunWith(const std::vector<std::string>& arguments) {
    return report::Run(ParseCommandLine(arguments), "ombrisk", "1.2.3.4", file, settings,
                       Locale::Russian(), kToday);
  }
};

TEST_F(ReportRun, NoLedgerIsAFailureThatSaysWhere) {
  const Outcome outcome = RunWith({"--report"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(outcome.out.empty());
  EXPECT_NE(outcome.err.find(FakeLedgerFile::kPath), std::string::npos) << outcome.err;
  EXPECT_EQ(file.calls, std::vector<std::string>{"Read"});
}

TEST_F(ReportRun, AnUnreadableLedgerIsAFailureWithTheSystemsReason) {
  file.content = LedgerText(FixedLedger());
  file.failing_reads = -1;
  file.read_failure = LedgerRead::Outcome::kLasting;
  file.read_reason = "Permission denied";
  const Outcome outcome = RunWith({"--report=json"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(outcome.out.empty());
  EXPECT_NE(outcome.err.find("Permission denied"), std::string::npos) << outcome.err;
}

TEST_F(ReportRun, ReadsTheStoredChoicePricesAndPlanAndNeverLocksOrWrites) {
  file.content = LedgerText(FixedLedger());
  backend.Set("Vellicor", "Config", "interf1.name", "wlan0");
  backend.Set("Vellicor", "Config", "text1.text", "0,5");  // as typed under Russian settings
  backend.Set("Vellicor", "Config", "text2.text", "0.25");
  backend.Set("Vellicor", "Plan", "Fee", "7.5");
  const Outcome outcome = RunWith({"--report=json"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(outcome.err.empty()) << outcome.err;
  EXPECT_NE(outcome.out.find("  \"interface\": \"wlan0\",\n  \"interface_chosen\": true,\n"),
            std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("\"prices\": {\"received_roubles_per_mb\": 0.5, "
                             "\"sent_roubles_per_mb\": 0.25}"),
            std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("\"fee_roubles\": 7.5"), std::string::npos) << outcome.out;
  EXPECT_EQ(file.calls, std::vector<std::string>{"Read"});
  EXPECT_TRUE(backend.writes.empty());
}

TEST_F(ReportRun, ADamagedLedgerIsReportedFromItsSoundRowsWithAWarning) {
  file.content = LedgerText(FixedLedger()) + "2026-12-45,eth0,1,1,1,,,,,\r\n";
  const Outcome outcome = RunWith({"--report=csv"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_NE(outcome.err.find("skipped"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.out.find("current,2026-12-01,2026-12-31,eth0,3145728,1048576,10,"),
            std::string::npos)
      << outcome.out;
  EXPECT_EQ(file.calls, std::vector<std::string>{"Read"});
}

// Standard error names each skipped line, as a compiler names its errors, so that the user
// can find it in the file; a file of garbage is not listed whole.
TEST_F(ReportRun, ADamagedLedgerNamesTheLinesItSkipped) {
  const std::string header =
      "date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,"
      "last_sent_octets,last_seen,uncounted_readings,last_interface_index\r\n";
  const std::string path = FakeLedgerFile::kPath;
  const std::string warning = "ombrisk: the traffic ledger " + path +
                              " is damaged: rows that could not be read were skipped\n";
  file.content = header + "2026-12-13,eth0,10,20,1.25,,,,,,\r\n" +
                 "last,eth0,,,,b,5000000,54";  // cut inside its sent counter
  EXPECT_EQ(RunWith({"--report=csv"}).err,
            warning + "ombrisk: " + path + ":3: skipped: cut short, no line end\n");

  std::string garbage = header;
  for (int i = 0; i < 25; ++i) garbage += "x\r\n";
  file.content = garbage;
  const Outcome outcome = RunWith({"--report=csv"});
  std::string expected = warning;
  for (int line = 2; line < 22; ++line) {
    expected += "ombrisk: " + path + ":" + std::to_string(line) + ": skipped: 1 column, not 11\n";
  }
  expected += "ombrisk: and 6 more\n";  // five rows and the missing end row
  EXPECT_EQ(outcome.err, expected);
  EXPECT_EQ(outcome.status, 0);
}

TEST_F(ReportRun, HelpVersionAndUsageErrors) {
  const Outcome help = RunWith({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: ombrisk")) << help.out;
  EXPECT_NE(help.out.find("--report[=FORMAT]"), std::string::npos);
  EXPECT_TRUE(help.err.empty());

  const Outcome version = RunWith({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "ombrisk 1.2.3.4\n");

  const Outcome wrong = RunWith({"--report=xml"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_TRUE(wrong.out.empty());
  EXPECT_TRUE(wrong.err.starts_with("ombrisk: unknown report format: xml\nUsage: ombrisk"))
      << wrong.err;
  EXPECT_TRUE(file.calls.empty()) << "no ledger is read for help, version or a usage error";
}

// ---- the same figures under every locale ----

// The C locale's numbers: a report from cron, a systemd timer or a status bar without a locale.
Locale CLocale() { return Locale{".", "MM/dd/yy"}; }

TEST_F(ReportRun, PricesTypedUnderRussianSettingsGiveTheSameFiguresUnderC) {
  file.content = LedgerText(FixedLedger());
  backend.Set("Vellicor", "Config", "interf1.name", "eth0");
  // As the window stores them when they are typed under Russian settings.
  backend.Set("Vellicor", "Config", "text1.text", "1,5");
  backend.Set("Vellicor", "Config", "text1.separator", ",");
  backend.Set("Vellicor", "Config", "text2.text", "0,5 руб");
  backend.Set("Vellicor", "Config", "text2.separator", ",");
  // December so far: 3 MB received and 1 MB sent for 10 roubles; the pace makes 7.75 MB by the
  // 31st, 3.75 MB to come, 3/4 of it received: 3.75 x (0.75 x 1.5 + 0.25 x 0.5) = 4.6875 more,
  // 14.6875 in all, shown to the kopeck as 14.69.
  const std::string expected_prices =
      "\"prices\": {\"received_roubles_per_mb\": 1.5, \"sent_roubles_per_mb\": 0.5}";
  const std::string expected_projection =
      "  \"projected_octets\": 8126464,\n  \"projected_cost_roubles\": 14.69,\n";
  std::vector<std::string> jsons;
  std::vector<std::string> csvs;
  for (const Locale& locale : {Locale::Russian(), CLocale(), Locale::English()}) {
    SCOPED_TRACE("under \"" + locale.decimal_separator + "\"");
    const Outcome json = report::Run(ParseCommandLine({"--report=json"}), "ombrisk", "1", file,
                                     settings, locale, kToday);
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.out.find(expected_prices), std::string::npos) << json.out;
    EXPECT_NE(json.out.find(expected_projection), std::string::npos) << json.out;
    jsons.push_back(json.out);
    csvs.push_back(report::Run(ParseCommandLine({"--report=csv"}), "ombrisk", "1", file, settings,
                               locale, kToday)
                       .out);
  }
  EXPECT_EQ(jsons[1], jsons[0]);
  EXPECT_EQ(jsons[2], jsons[0]);
  EXPECT_EQ(csvs[1], csvs[0]);
  EXPECT_EQ(csvs[2], csvs[0]);
  // The text: the same figures in each locale's own number form.
  const Outcome russian = report::Run(ParseCommandLine({"--report"}), "ombrisk", "1", file,
                                      settings, Locale::Russian(), kToday);
  const Outcome c = report::Run(ParseCommandLine({"--report"}), "ombrisk", "1", file, settings,
                                CLocale(), kToday);
  EXPECT_NE(russian.out.find("14,69"), std::string::npos) << russian.out;
  EXPECT_NE(c.out.find("14.69"), std::string::npos) << c.out;
}

TEST_F(ReportRun, AnEarlierVersionsPricesAreReadWithTheUsersSeparatorAsBefore) {
  file.content = LedgerText(FixedLedger());
  backend.Set("Vellicor", "Config", "interf1.name", "eth0");
  backend.Set("Vellicor", "Config", "text1.text", "1,5");  // no separator stored beside it
  backend.Set("Vellicor", "Config", "text2.text", "0.5");
  const auto prices_under = [&](const Locale& locale) {
    const Outcome json = report::Run(ParseCommandLine({"--report=json"}), "ombrisk", "1", file,
                                     settings, locale, kToday);
    const std::size_t at = json.out.find("\"prices\": ");
    return at == std::string::npos ? json.out : json.out.substr(at, json.out.find('}', at) - at);
  };
  EXPECT_EQ(prices_under(Locale::Russian()),
            "\"prices\": {\"received_roubles_per_mb\": 1.5, \"sent_roubles_per_mb\": 0.5");
  EXPECT_EQ(prices_under(CLocale()),
            "\"prices\": {\"received_roubles_per_mb\": 1, \"sent_roubles_per_mb\": 0.5");
}

// ---- counts near 2^64 ----

constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();

// The JSON field's whole number, or nullopt for null or no such field.
std::optional<std::string> JsonField(const std::string& json, const std::string& name) {
  const std::string key = "  \"" + name + "\": ";
  const std::size_t at = json.find(key);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t from = at + key.size();
  const std::string value = json.substr(from, json.find_first_of(",\n", from) - from);
  if (value == "null") return std::nullopt;
  return value;
}

TEST(Report, ProjectedOctetsNeverWrapNorFallBelowWhatWasCounted) {
  struct Case {
    const char* name;
    std::uint64_t received;
    std::uint64_t sent;
    LocalDate day;    // the one day of traffic
    LocalDate today;  // December has 31 days
    const char* projected;
    const char* received_text;
  };
  const Case cases[] = {
      // (2^64 - 1) x 31 / 16 is past every count: it stops at the largest.
      {"a day of 2^64 - 1 received",
       kMost,
       0,
       {2026, 12, 1},
       kToday,
       "18446744073709551615",
       "18446744073709551615"},
      {"a day of 2^64 - 1 sent", 0, kMost, {2026, 12, 1}, kToday, "18446744073709551615", "0"},
      {"both at 2^64 - 1 on the last day",
       kMost,
       kMost,
       {2026, 12, 31},
       {2026, 12, 31},
       "18446744073709551615",
       "18446744073709551615"},
      // On the period's last day the projection is what was counted, to the octet, though the
      // double it is worked out in holds 2^53 + 1 as 2^53.
      {"2^53 + 1 on the last day",
       9007199254740993,
       0,
       {2026, 12, 31},
       {2026, 12, 31},
       "9007199254740993",
       "9007199254740993"},
      // 5 x 2^60 x 31 / 16 = 155 x 2^56: between 2^63 and 2^64, a count that fits.
      {"5 x 2^60 sixteen days in",
       5 * (std::uint64_t{1} << 60U),
       0,
       {2026, 12, 1},
       kToday,
       "11168927075878830080",
       "5764607523034234880"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LedgerContent ledger;
    ledger.days["eth0"][c.day] = {c.received, c.sent, 1.0};
    const Report report = MakeReport(ledger, "eth0", Plan{}, kPrices, c.today, Which::kCurrent);
    const std::string json = ReportJson(report);
    EXPECT_EQ(JsonField(json, "projected_octets"), c.projected) << json;
    EXPECT_EQ(JsonField(json, "received_octets"), c.received_text) << json;
    EXPECT_NE(ReportCsv(report).find(std::string(",") + c.projected + ","), std::string::npos);
    const std::optional<std::string> cost = JsonField(json, "projected_cost_roubles");
    ASSERT_TRUE(cost.has_value()) << "the projected cost is a finite number: " << json;
    EXPECT_TRUE(std::isfinite(std::stod(*cost)));
  }
}

TEST(Report, TheBusiestInterfaceIsChosenBySumsThatDoNotWrap) {
  struct Case {
    const char* name;
    std::vector<DayTraffic> eth0;  // on the 1st, 2nd, ... of December
    std::vector<DayTraffic> wlan0;
    const char* busiest;
  };
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63U;
  const Case cases[] = {
      {"two days of 2^63 against a thousand octets",
       {{kHalf, 0, 0.0}, {kHalf, 0, 0.0}},
       {{1000, 0, 0.0}},
       "eth0"},
      {"received 2^64 - 1 and sent 2 in one day", {{kMost, 2, 0.0}}, {{1000, 0, 0.0}}, "eth0"},
      {"both past 2^64: the larger sum",
       {{kMost, kMost, 0.0}},
       {{kMost, kMost, 0.0}, {0, 1, 0.0}},
       "wlan0"},
      {"both past 2^64 alike: the first by name", {{kMost, 1, 0.0}}, {{1, kMost, 0.0}}, "eth0"},
      {"small ones still count", {{10, 0, 0.0}}, {{0, 11, 0.0}}, "wlan0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LedgerContent ledger;
    for (std::size_t i = 0; i < c.eth0.size(); ++i) {
      ledger.days["eth0"][{2026, 12, static_cast<int>(i) + 1}] = c.eth0[i];
    }
    for (std::size_t i = 0; i < c.wlan0.size(); ++i) {
      ledger.days["wlan0"][{2026, 12, static_cast<int>(i) + 1}] = c.wlan0[i];
    }
    EXPECT_EQ(MakeReport(ledger, "", Plan{}, kPrices, kToday, Which::kCurrent).interface_name,
              c.busiest);
  }
}

// A period's exact octets, by 32-bit halves: the model the report's figures are held to.
struct ExactOctets {
  std::uint64_t high_halves = 0;  // the sum of the values' upper 32 bits
  std::uint64_t low_halves = 0;   // and of their lower 32 bits
  void Add(std::uint64_t value) {
    high_halves += value >> 32U;
    low_halves += value & 0xFFFFFFFFU;
  }
  // (above 2^64, below): the sum as two 64-bit words.
  std::pair<std::uint64_t, std::uint64_t> Words() const {
    const std::uint64_t high = high_halves + (low_halves >> 32U);  // in units of 2^32
    return {high >> 32U, (high << 32U) | (low_halves & 0xFFFFFFFFU)};
  }
  std::uint64_t Saturated() const {
    const auto [above, below] = Words();
    return above > 0 ? kMost : below;
  }
};

// Generated ledgers of large and small counts: the period's figures are the exact sums where
// they fit and the largest count where they do not, the projection never below a part, the
// busiest interface the one with the greatest exact sum, and every sum of money finite.
TEST(Report, GeneratedLargeCountsNeverWrap) {
  std::mt19937_64 random(20270104);  // fixed: the same ledgers every run
  const auto count = [&random]() -> std::uint64_t {
    switch (random() % 5) {
      case 0:
        return kMost - random() % 1000;  // at the top
      case 1:
        return random();  // anywhere
      case 2:
        return (std::uint64_t{1} << 63U) + random() % 1000;  // around 2^63
      case 3:
        return random() % 1'000'000;  // an ordinary day
      default:
        return 0;
    }
  };
  // A day's cost: ordinary, or so near the double's largest that two of them overflow.
  const auto cost = [&random]() {
    return random() % 3 == 0 ? 1.5e308 : 0.001 * static_cast<double>(random() % 1000);
  };
  const std::string names[] = {"eth0", "ppp0", "wlan0"};  // in the ledger's order
  for (int run = 0; run < 500; ++run) {
    LedgerContent ledger;
    std::map<std::string, std::pair<ExactOctets, ExactOctets>> exact;  // received, sent
    std::map<std::string, ExactOctets> both;
    for (const std::string& name : names) {
      const int days = static_cast<int>(random() % 5);
      for (int d = 0; d < days; ++d) {
        // Any day of December: the period's figures hold its later rows too, as the dialog's.
        const LocalDate date{2026, 12, 1 + static_cast<int>(random() % 31)};
        if (ledger.days[name].contains(date)) continue;
        const DayTraffic traffic{count(), count(), cost()};
        ledger.days[name][date] = traffic;
        exact[name].first.Add(traffic.received);
        exact[name].second.Add(traffic.sent);
        both[name].Add(traffic.received);
        both[name].Add(traffic.sent);
      }
    }
    std::string busiest;
    for (const std::string& name : names) {
      if (!ledger.days.contains(name)) continue;
      if (busiest.empty() || both[name].Words() > both[busiest].Words()) busiest = name;
    }

    const Report report = MakeReport(ledger, "", Plan{}, kPrices, kToday, Which::kCurrent);
    ASSERT_EQ(report.interface_name, busiest) << "run " << run;
    if (busiest.empty()) continue;
    const PeriodFigures& figures = report.figures;
    ASSERT_EQ(figures.received, exact[busiest].first.Saturated()) << "run " << run;
    ASSERT_EQ(figures.sent, exact[busiest].second.Saturated()) << "run " << run;
    for (const auto& [date, traffic] : ledger.days[busiest]) {
      ASSERT_GE(figures.received, traffic.received);
      ASSERT_GE(figures.sent, traffic.sent);
    }
    const std::string json = ReportJson(report);
    const std::optional<std::string> projected = JsonField(json, "projected_octets");
    ASSERT_TRUE(projected.has_value()) << json;
    const std::uint64_t projected_octets = std::stoull(*projected);
    ASSERT_GE(projected_octets, figures.received) << json;
    ASSERT_GE(projected_octets, figures.sent) << json;
    ASSERT_GE(projected_octets, both[busiest].Saturated()) << json;
    // Past 2^64 x 16 / 31 so far, the pace to the 31st is past every count.
    if (both[busiest].Words().first > 0) {
      ASSERT_EQ(projected_octets, kMost) << json;
    }
    ASSERT_TRUE(std::isfinite(figures.cost)) << json;
    ASSERT_TRUE(std::isfinite(figures.traffic_cost)) << json;
    ASSERT_TRUE(std::isfinite(figures.projection->cost)) << json;
  }
}

// The projection never falls below the octets counted so far, even where their sum passes
// 2^64 - 1: it stops there. Figures whose projection lies below their counts (an estimate
// from other figures) show the counts' sum.
TEST(Report, AProjectionBelowTheCountsShowsTheirSumStoppedAtTheLargest) {
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63U;
  struct Case {
    std::uint64_t received;
    std::uint64_t sent;
    const char* projected;
  };
  const Case cases[] = {
      {5, 7, "12"},
      {kHalf, kHalf - 1, "18446744073709551615"},  // exactly the largest
      {kHalf, kHalf, "18446744073709551615"},      // one past it
      {kMost, 1, "18446744073709551615"},
      {kMost, kMost, "18446744073709551615"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.received) + " + " + std::to_string(c.sent));
    LedgerContent ledger;
    ledger.days["eth0"][{2026, 12, 1}] = {c.received, c.sent, 1.0};
    Report report = MakeReport(ledger, "eth0", Plan{}, kPrices, kToday, Which::kCurrent);
    ASSERT_TRUE(report.figures.projection.has_value());
    report.figures.projection->octets = 1.0;
    EXPECT_EQ(JsonField(ReportJson(report), "projected_octets"), c.projected);
  }
}

// ---- money to the kopeck ----

// Kopecks of an amount the CSV or the JSON writes: the point and at most two decimals.
std::int64_t PointKopecks(const std::string& text) {
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  EXPECT_LE(fraction.size(), 2U) << "more than kopecks: " << text;
  EXPECT_FALSE(whole.empty()) << text;
  fraction.resize(2, '0');
  return std::stoll(whole) * 100 + std::stoll(fraction);
}

// Kopecks of money as the text writes it, "1 489,91 руб.": grouped digits, two decimals.
std::int64_t TextKopecks(const std::string& text) {
  const std::string unit = " руб.";
  EXPECT_TRUE(text.ends_with(unit)) << text;
  const std::string number = text.substr(0, text.size() - unit.size());
  EXPECT_GE(number.size(), 4U) << text;
  EXPECT_EQ(number[number.size() - 3], ',') << "not two decimals: " << text;
  std::string digits;
  for (const char c : number) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return std::stoll(digits);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', from)) {
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (const char c : line) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// Every value of a field whose name holds `name`, in the order the JSON writes them.
std::vector<std::string> JsonValues(const std::string& json, const std::string& name) {
  std::vector<std::string> values;
  const std::string key = "\"" + name + "\": ";
  for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1)) {
    const std::size_t from = at + key.size();
    values.push_back(json.substr(from, json.find_first_of(",}\n", from) - from));
  }
  return values;
}

// Generated ledgers, plans and prices: in the text, the CSV and the JSON the days' costs shown
// and the fee add up to the cost shown exactly, in kopecks, the days show the same kopecks in
// all three, each within a kopeck of what the allowance leaves to pay for it, the total within
// half a kopeck of the exact total, the budget passed by the cost shown less the budget, and
// no money in the JSON has more than two decimals.
TEST(Report, GeneratedLedgersShowDaysThatAddUpToTheCostInEveryForm) {
  std::mt19937_64 random(20270105);  // fixed: the same ledgers every run
  const auto below = [&random](std::uint64_t n) { return random() % n; };
  for (int run = 0; run < 400; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    LedgerContent ledger;
    auto& days = ledger.days["eth0"];
    const int count = static_cast<int>(below(25));
    for (int d = 0; d < count; ++d) {
      const LocalDate date{2026, 12, 1 + static_cast<int>(below(31))};
      const std::uint64_t received = 1 + below(3000) * kMb + below(kMb);
      const std::uint64_t sent = below(500) * kMb + below(kMb);
      // Prices of four decimals make fractions of a kopeck; thousandths make exact halves.
      const double cost = below(4) == 0
                              ? static_cast<double>(below(100000)) / 1000.0
                              : static_cast<double>(received + sent) / static_cast<double>(kMb) *
                                    (static_cast<double>(below(50000)) / 10000.0);
      days[date] = {received, sent, cost};
    }
    Plan plan;
    plan.fee = below(2) == 0 ? 0.0 : static_cast<double>(below(100000)) / 100.0;
    plan.included_mb = below(2) == 0 ? 0.0 : static_cast<double>(below(20000));
    plan.budget = below(2) == 0 ? 0.0 : static_cast<double>(below(300000)) / 100.0;
    const std::int64_t fee = std::llround(plan.fee * 100.0);

    // What each day leaves to pay, the allowance charged in date order.
    std::vector<long double> exact;
    const long double included = static_cast<long double>(plan.included_mb) * kMb;
    long double used = 0.0L;
    for (const auto& [date, traffic] : days) {
      const auto octets = static_cast<long double>(traffic.received + traffic.sent);
      const long double before = used;
      used += octets;
      const long double beyond =
          std::min(octets, std::max(0.0L, used - std::max(before, included)));
      exact.push_back(static_cast<long double>(traffic.cost) * beyond / octets);
    }
    long double exact_total = fee;
    for (const long double day : exact) exact_total += day * 100.0L;

    const Report report = MakeReport(ledger, "eth0", plan, kPrices, kToday, Which::kCurrent);
    const std::string json = ReportJson(report);
    const std::vector<std::string> csv = Lines(ReportCsv(report));
    const std::vector<std::string> text = Lines(ReportText(report, Locale::Russian()));

    // The JSON: the period's cost first, then each day's.
    const std::vector<std::string> json_costs = JsonValues(json, "cost_roubles");
    const std::vector<std::string> json_traffic = JsonValues(json, "traffic_cost_roubles");
    ASSERT_EQ(json_costs.size(), days.size() + 1) << json;
    ASSERT_EQ(json_traffic.size(), days.size() + 1) << json;
    // The CSV: the period's row, then a row a day.
    ASSERT_EQ(csv.size(), days.size() + 2);
    // The text: the figures, a blank line, the headers, a line a day.
    const auto table = std::find(text.begin(), text.end(), std::string());
    ASSERT_EQ(text.end() - table, days.empty() ? 0 : static_cast<std::ptrdiff_t>(days.size()) + 2);
    std::optional<std::int64_t> text_total;
    std::optional<std::int64_t> text_over;
    for (auto line = text.begin(); line != table; ++line) {
      for (const std::string label : {"Стоимость за период:", "Бюджет превышен на:"}) {
        if (!line->starts_with(label)) continue;
        const std::size_t value = line->find_first_not_of(' ', label.size());
        (label.starts_with("Стоимость") ? text_total : text_over) =
            TextKopecks(line->substr(value));
      }
    }
    ASSERT_TRUE(text_total.has_value());

    std::int64_t json_sum = fee;
    std::int64_t json_traffic_sum = 0;
    std::int64_t csv_sum = fee;
    std::int64_t text_sum = fee;
    for (std::size_t i = 0; i < days.size(); ++i) {
      const std::int64_t from_json = PointKopecks(json_costs[i + 1]);
      const std::int64_t from_csv = PointKopecks(CsvFields(csv[i + 2])[6]);
      const std::string& line = table[static_cast<std::ptrdiff_t>(i) + 2];
      const std::int64_t from_text = TextKopecks(line.substr(line.rfind("  ") + 2));
      ASSERT_LE(from_json, PointKopecks(json_traffic[i + 1])) << "charged above its cost: " << i;
      ASSERT_EQ(from_csv, from_json) << i;
      ASSERT_EQ(from_text, from_json) << i;
      ASSERT_LT(std::fabs(static_cast<long double>(from_json) - exact[i] * 100.0L), 1.0L) << i;
      json_sum += from_json;
      json_traffic_sum += PointKopecks(json_traffic[i + 1]);
      csv_sum += from_csv;
      text_sum += from_text;
    }
    const std::int64_t total = PointKopecks(json_costs[0]);
    ASSERT_EQ(json_sum, total) << json;
    ASSERT_EQ(json_traffic_sum, PointKopecks(json_traffic[0])) << json;
    ASSERT_EQ(csv_sum, PointKopecks(CsvFields(csv[1])[6])) << csv[1];
    ASSERT_EQ(text_sum, *text_total);
    ASSERT_EQ(*text_total, total);
    ASSERT_LE(std::fabs(static_cast<long double>(total) - exact_total), 0.5L + 1e-6L) << json;

    const std::int64_t budget = std::llround(plan.budget * 100.0);
    const std::optional<std::string> over = JsonField(json, "budget_over_roubles");
    ASSERT_EQ(over.has_value(), plan.budget > 0.0) << json;
    if (over) {
      ASSERT_EQ(PointKopecks(*over), std::max<std::int64_t>(0, total - budget)) << json;
      ASSERT_EQ(PointKopecks(*JsonField(json, "budget_left_roubles")),
                std::max<std::int64_t>(0, budget - total))
          << json;
      ASSERT_EQ(text_over.value_or(0), std::max<std::int64_t>(0, total - budget));
    } else {
      ASSERT_FALSE(text_over.has_value());
    }
    for (const std::string name : {"projected_cost_roubles", "budget_left_roubles"}) {
      const std::optional<std::string> value = JsonField(json, name);
      if (value) PointKopecks(*value);
    }
  }
}

// ---- with a tariff ----

const std::string kNbsp = "\xC2\xA0";

// A JSON value read by the grammar of RFC 8259, strictly: anything the grammar does not take
// (a trailing comma, a bare control character in a string, a number with a leading zero or an
// exponent-less dot with no digits, text after the value) makes the reading fail.
struct Json {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };
  Type type = Type::kNull;
  bool boolean = false;
  std::string text;  // a number's text, a string's value
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;

  const Json* Member(const std::string& name) const {
    for (const auto& [key, value] : members) {
      if (key == name) return &value;
    }
    return nullptr;
  }
  // A member's text: a number's digits, a string's value, "true", "false" or "null".
  std::string At(const std::string& name) const {
    const Json* value = Member(name);
    if (value == nullptr) return "(missing)";
    switch (value->type) {
      case Type::kNull:
        return "null";
      case Type::kBool:
        return value->boolean ? "true" : "false";
      default:
        return value->text;
    }
  }
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  std::optional<Json> Document() {
    Json value;
    if (!Value(value)) return std::nullopt;
    Blanks();
    if (at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void Blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  bool Take(char c) {
    Blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  bool Digits() {
    const std::size_t from = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > from;
  }
  bool Number(Json& value) {
    const std::size_t from = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (!Digits()) {
      return false;
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!Digits()) return false;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!Digits()) return false;
    }
    value.type = Json::Type::kNumber;
    value.text = std::string(text_.substr(from, at_ - from));
    return true;
  }
  bool String(std::string& out) {
    if (!Take('"')) return false;
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return true;
      if (c < 0x20U) return false;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char escape = text_[at_++];
      if (escape == 'u') {
        if (at_ + 4 > text_.size()) return false;
        for (std::size_t i = 0; i < 4; ++i) {
          if (std::isxdigit(static_cast<unsigned char>(text_[at_ + i])) == 0) return false;
        }
        out += "\\u" + std::string(text_.substr(at_, 4));  // kept escaped: enough here
        at_ += 4;
      } else if (std::string_view("\"\\/bfnrt").find(escape) != std::string_view::npos) {
        out += escape == 'n' ? '\n' : escape == 't' ? '\t' : escape == 'r' ? '\r' : escape;
      } else {
        return false;
      }
    }
    return false;
  }
  bool Value(Json& value) {
    Blanks();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') {
      ++at_;
      value.type = Json::Type::kObject;
      if (Take('}')) return true;
      do {
        std::string key;
        Json member;
        if (!String(key) || !Take(':') || !Value(member)) return false;
        value.members.emplace_back(std::move(key), std::move(member));
      } while (Take(','));
      return Take('}');
    }
    if (c == '[') {
      ++at_;
      value.type = Json::Type::kArray;
      if (Take(']')) return true;
      do {
        Json item;
        if (!Value(item)) return false;
        value.items.push_back(std::move(item));
      } while (Take(','));
      return Take(']');
    }
    if (c == '"') {
      value.type = Json::Type::kString;
      return String(value.text);
    }
    if (Word("true") || Word("false")) {
      value.type = Json::Type::kBool;
      value.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
      return true;
    }
    if (Word("null")) return true;
    return Number(value);
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

std::optional<Json> ReadJson(const std::string& text) { return JsonReader(text).Document(); }

TEST(ReportJsonReader, TakesJsonAndNothingElse) {
  for (const char* good : {"{}", "[]", "{\"a\": [1, -0.5, 2e3, true, false, null, \"x\\n\"]}",
                           " {\"a\": {\"b\": []}}\n"}) {
    EXPECT_TRUE(ReadJson(good).has_value()) << good;
  }
  for (const char* bad : {"", "{", "{\"a\": 1,}", "[1,]", "[01]", "[1.]", "[.5]", "[\"a\tb\"]",
                          "{\"a\" 1}", "{} x", "[nul]", "[\"\\x\"]", "{a: 1}"}) {
    EXPECT_FALSE(ReadJson(bad).has_value()) << bad;
  }
  const std::optional<Json> json = ReadJson("{\"on\": true, \"off\": false, \"n\": 12.5}");
  ASSERT_TRUE(json.has_value());
  EXPECT_EQ(json->At("on"), "true");
  EXPECT_EQ(json->At("off"), "false");
  EXPECT_EQ(json->At("n"), "12.5");
}

// A tariff of a free night outside the package (01:00-08:00) and blocks of 500 MB for 150
// roubles, two at most, on a plan of 300 roubles with 1000 MB, at 2 roubles a megabyte.
Plan NightPlan() {
  Plan plan{1, 300.0, 1000.0, 0.0};
  plan.tariff.bands[0] = TariffBand{60, 480, 0.0, 0.0, false};
  plan.tariff.after_package = AfterPackage::kBlocks;
  plan.tariff.blocks = Blocks{500.0, 150.0, 2, true};
  return plan;
}

DayCharge Charge(LocalDate date, int band, std::uint64_t received, std::uint64_t sent, double cost,
                 double charged, bool outside_package) {
  DayCharge day;
  day.date = date;
  day.band = band;
  day.received = received;
  day.sent = sent;
  day.billed_received = received;
  day.billed_sent = sent;
  day.cost = cost;
  day.charged = charged;
  day.outside_package = outside_package;
  return day;
}

// December on ppp0, worked out by hand. The 1st: 600 MB by day (1200 roubles at 2, within the
// package) and 200 MB in the night band, free and outside the package. The 2nd: 700 MB
// (1400 roubles), 400 of them within the package and 300 past it: a block of 500 MB is bought
// for 150 and holds them, so the day is charged nothing beyond it. On the 10th the operator
// says 112 MB and 12,50 roubles more than we counted. The cost: the fee 300, the block 150 and
// the correction 12,50: 462,50; ours without the correction 450. Billed: 1500 MB
// (1 572 864 000 octets), the operator's 1612 MB (1 690 304 512).
Report NightReport() {
  Report report;
  report.interface_name = "ppp0";
  report.shown_name = "ppp0";
  report.interface_chosen = true;
  report.plan = NightPlan();
  report.prices = {2.0, 2.0};
  PeriodFigures& figures = report.figures;
  figures.period = {{2026, 12, 1}, {2026, 12, 31}};
  figures.days = 31;
  figures.elapsed_days = 16;
  figures.day_rows = {Charge({2026, 12, 1}, kNoBand, 600 * kMb, 0, 1200.0, 0.0, false),
                      Charge({2026, 12, 1}, 0, 200 * kMb, 0, 0.0, 0.0, true),
                      Charge({2026, 12, 2}, kNoBand, 700 * kMb, 0, 1400.0, 0.0, false)};
  figures.received = 1500 * kMb;
  figures.traffic_cost = 2600.0;
  figures.fee = 300.0;
  figures.blocks = {{{2026, 12, 2}, 500.0, 150.0}};
  figures.blocks_sum = 150.0;
  figures.corrections = {{{2026, 12, 10}, static_cast<std::int64_t>(112 * kMb), 12.5, 0}};
  figures.corrected_octets = 112.0 * kMb;
  figures.corrected_roubles = 12.5;
  figures.billed_octets = 1500.0 * kMb;
  figures.used_octets = 1412.0 * kMb;
  figures.outside_package_octets = 200.0 * kMb;
  figures.free_octets = 200.0 * kMb;
  figures.uncorrected_cost = 450.0;
  figures.cost = 462.5;
  figures.included_left_mb = 0.0;
  return report;
}

TEST(ReportTariff, CsvCarriesBandsBilledOctetsBlocksAndCorrections) {
  const std::string empty11(11, ',');
  EXPECT_EQ(ReportCsv(NightReport()),
            "record,first,last,interface,received_octets,sent_octets,cost_roubles,"
            "projected_octets,projected_cost_roubles,included_left_mb,budget_left_roubles,"
            "budget_over_roubles,kind,band,band_hours,billed_received_octets,billed_sent_octets,"
            "outside_package,block_mb,fee_roubles,blocks_bought,blocks_roubles,corrected_octets,"
            "corrected_roubles,our_octets,our_cost_roubles,operator_octets,operator_cost_roubles,"
            "speed_cut\n"
            "current,2026-12-01,2026-12-31,ppp0,1572864000,0,462.5,,,0,,,period,,,1572864000,0,"
            ",,300,1,150,117440512,12.5,1572864000,450,1690304512,462.5,false\n"
            "day,2026-12-01,2026-12-01,ppp0,629145600,0,0,,,,,,day,,,629145600,0,false" +
                empty11 +
                "\n"
                "day,2026-12-01,2026-12-01,ppp0,209715200,0,0,,,,,,day,1,01:00-08:00,209715200,0,"
                "true" +
                empty11 +
                "\n"
                "day,2026-12-02,2026-12-02,ppp0,734003200,0,0,,,,,,day,,,734003200,0,false" +
                empty11 +
                "\n"
                "block,2026-12-02,2026-12-02,ppp0,,,150,,,,,,block,,,,,,500,,,,,,,,,,\n"
                "correction,2026-12-10,2026-12-10,ppp0,,,12.5,,,,,,correction,,,,,,,,,,"
                "117440512,12.5,,,,,\n");
}

TEST(ReportTariff, JsonIsValidAndCarriesTheRowsOfEveryKind) {
  const std::string text = ReportJson(NightReport());
  const std::optional<Json> json = ReadJson(text);
  ASSERT_TRUE(json.has_value()) << text;
  EXPECT_EQ(json->At("cost_roubles"), "462.5");
  EXPECT_EQ(json->At("fee_roubles"), "300");
  EXPECT_EQ(json->At("blocks_bought"), "1");
  EXPECT_EQ(json->At("blocks_roubles"), "150");
  EXPECT_EQ(json->At("corrected_octets"), "117440512");
  EXPECT_EQ(json->At("corrected_roubles"), "12.5");
  EXPECT_EQ(json->At("our_octets"), "1572864000");
  EXPECT_EQ(json->At("our_cost_roubles"), "450");
  EXPECT_EQ(json->At("operator_octets"), "1690304512");
  EXPECT_EQ(json->At("operator_cost_roubles"), "462.5");
  EXPECT_EQ(json->At("speed_cut"), "false");
  EXPECT_EQ(json->At("billed_received_octets"), "1572864000");
  EXPECT_EQ(json->At("megabyte_octets"), "1048576");
  const Json* bands = json->Member("bands");
  ASSERT_NE(bands, nullptr);
  ASSERT_EQ(bands->items.size(), 1U);
  EXPECT_EQ(bands->items[0].At("band"), "1");
  EXPECT_EQ(bands->items[0].At("hours"), "01:00-08:00");
  EXPECT_EQ(bands->items[0].At("received_roubles_per_mb"), "0");
  EXPECT_EQ(bands->items[0].At("uses_package"), "false");

  const Json* rows = json->Member("day_rows");
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->items.size(), 5U);
  struct Expected {
    const char* kind;
    const char* date;
    const char* band;
    const char* cost;
  };
  const Expected expected[] = {{"day", "2026-12-01", "null", "0"},
                               {"day", "2026-12-01", "1", "0"},
                               {"day", "2026-12-02", "null", "0"},
                               {"block", "2026-12-02", "(missing)", "150"},
                               {"correction", "2026-12-10", "(missing)", "12.5"}};
  for (std::size_t i = 0; i < rows->items.size(); ++i) {
    SCOPED_TRACE(i);
    const Json& row = rows->items[i];
    EXPECT_EQ(row.At("kind"), expected[i].kind);
    EXPECT_EQ(row.At("date"), expected[i].date);
    EXPECT_EQ(row.At("band"), expected[i].band);
    EXPECT_EQ(row.At("cost_roubles"), expected[i].cost);
  }
  EXPECT_EQ(rows->items[1].At("band_hours"), "01:00-08:00");
  EXPECT_EQ(rows->items[0].At("band_hours"), "null");
  EXPECT_EQ(rows->items[1].At("outside_package"), "true");
  EXPECT_EQ(rows->items[0].At("outside_package"), "false");
  EXPECT_EQ(rows->items[1].At("billed_received_octets"), "209715200");
  EXPECT_EQ(rows->items[3].At("megabytes"), "500");
  EXPECT_EQ(rows->items[4].At("corrected_octets"), "117440512");
}

TEST(ReportTariff, TextShowsBandsBlocksCorrectionsAndBothFigures) {
  Report report = NightReport();
  const auto pad = [](std::size_t n) { return std::string(n, ' '); };
  // The widest label, "Осталось включённого трафика:", is 29 characters; two blanks follow it.
  const std::string figures =
      "Период: 01.12.2026 - 31.12.2026\n"
      "Интерфейс:" +
      pad(21) + "ppp0\n" + "Принято:" + pad(23) + "1" + kNbsp + "500 Мб\n" +
      "Отправлено:" + pad(20) + "0,0 Мб\n" + "Стоимость за период:" + pad(11) + "462,50 руб.\n" +
      "Осталось включённого трафика:" + pad(2) + "0,0 Мб\n" + "Абонентская плата:" + pad(13) +
      "300,00 руб.\n" + "Куплено блоков:" + pad(16) + "1 на 150,00 руб.\n" +
      "По нашему счёту:" + pad(15) + "1" + kNbsp + "500 Мб, 450,00 руб.\n" +
      "По оператору:" + pad(18) + "1" + kNbsp + "612 Мб, 462,50 руб.\n";
  // The columns: 10, 13, 7, 10, 6, 10 and 9 characters wide, the band's to the left; a
  // block's and a correction's line after its date.
  const auto day = [&](const std::string& date, const std::string& band, const std::string& mb,
                       const std::string& outside) {
    return date + "  " + band + pad(13 - band.size()) + "  " + pad(1) + mb + "  " + pad(4) +
           "0,0 Мб" + "  " + mb + "  " + pad(10 - outside.size() / 2) + outside + "  0,00 руб.\n";
  };
  const std::string table =
      "\nДата" + pad(6) + "  Часы" + pad(9) +
      "  Принято  Отправлено  Учтено  Вне пакета  Стоимость\n" +
      day("01.12.2026", "", "600 Мб", "") + day("01.12.2026", "1 01:00-08:00", "200 Мб", "да") +
      day("02.12.2026", "", "700 Мб", "") + "02.12.2026  Блок 500 Мб: 150,00 руб.\n" +
      "10.12.2026  Поправка по оператору: +112 Мб, +12,50 руб.\n";
  EXPECT_EQ(ReportText(report, Locale::Russian()), figures + table);

  // Once the package is used up under a throttling tariff, a line says the speed is cut.
  report.plan.tariff.after_package = AfterPackage::kThrottled;
  report.figures.speed_cut = true;
  report.figures.blocks.clear();
  const std::string text = ReportText(report, Locale::Russian());
  EXPECT_NE(text.find("По оператору:" + pad(18) + "1" + kNbsp +
                      "612 Мб, 462,50 руб.\nПакет израсходован: скорость снижена\n\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Куплено блоков:"), std::string::npos) << text;
  EXPECT_EQ(text.find("Блок "), std::string::npos) << text;
}

TEST(ReportTariff, BandsBlocksAndCorrectionsInWords) {
  Tariff tariff;
  tariff.bands[0] = TariffBand{60, 480, 0.0, 0.0, false};
  tariff.bands[2] = TariffBand{23 * 60, 7 * 60, 0.5, 0.5, true};  // across midnight
  tariff.bands[3] = TariffBand{0, 30, 1.0, 1.0, true};
  struct BandCase {
    int band;
    const char* hours;
    const char* text;
  };
  const BandCase bands[] = {{kNoBand, "", ""},
                            {0, "01:00-08:00", "1 01:00-08:00"},
                            {1, "", "2"},  // a band the tariff no longer has: its number
                            {2, "23:00-07:00", "3 23:00-07:00"},
                            {3, "00:00-00:30", "4 00:00-00:30"},
                            {4, "", "5"}};
  for (const BandCase& c : bands) {
    SCOPED_TRACE(c.band);
    EXPECT_EQ(BandHours(tariff, c.band), c.hours);
    EXPECT_EQ(BandText(tariff, c.band), c.text);
  }

  const Locale russian = Locale::Russian();
  constexpr double kDecimalMb = 1e6;
  struct CorrectionCase {
    std::int64_t octets;
    double roubles;
    double megabyte;
    std::string text;
  };
  const CorrectionCase corrections[] = {
      {static_cast<std::int64_t>(112 * kMb), 12.5, kMb, "+112 Мб, +12,50 руб."},
      {-static_cast<std::int64_t>(50 * kMb), -3.0, kMb, "-50 Мб, -3,00 руб."},
      {static_cast<std::int64_t>(2 * kMb), 0.0, kMb, "+2,0 Мб"},  // megabytes alone
      {0, 7.25, kMb, "+7,25 руб."},                               // roubles alone
      {112'000'000, 0.0, kDecimalMb, "+112 Мб"},                  // the tariff's megabyte
      {0, 0.0, kMb, "0,0 Мб"},
      {0, 0.001, kMb, "0,0 Мб"},  // less than a kopeck is none
  };
  for (const CorrectionCase& c : corrections) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CorrectionLine({{2026, 12, 10}, c.octets, c.roubles, 0}, c.megabyte, russian),
              "Поправка по оператору: " + c.text);
  }
  EXPECT_EQ(BlockLine({{2026, 12, 2}, 500.0, 150.0}, russian), "Блок 500 Мб: 150,00 руб.");
  EXPECT_EQ(BlockLine({{2026, 12, 2}, 1536.0, 99.9}, russian),
            "Блок 1" + kNbsp + "536 Мб: 99,90 руб.");
  EXPECT_EQ(BlockLine({{2026, 12, 2}, 0.5, 10.0}, Locale::English()), "Блок 0.5 Мб: 10.00 руб.");
}

// A correction typed with no tariff set still makes a report of its kinds: the operator's
// figure is what it is about.
TEST(ReportTariff, ACorrectionWithoutATariffIsReportedAsARow) {
  Report report = MakeReport(FixedLedger(), "eth0", Plan{}, kPrices, kToday, Which::kCurrent);
  const std::string plain_csv = ReportCsv(report);
  ASSERT_EQ(plain_csv.find("kind"), std::string::npos);
  report.figures.corrections = {{{2026, 12, 11}, -1000, 2.0, 0}};
  report.figures.corrected_octets = -1000.0;
  report.figures.corrected_roubles = 2.0;
  const std::optional<Json> json = ReadJson(ReportJson(report));
  ASSERT_TRUE(json.has_value());
  const Json* rows = json->Member("day_rows");
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->items.size(), 3U);
  EXPECT_EQ(rows->items[0].At("kind"), "day");
  EXPECT_EQ(rows->items[1].At("kind"), "day");
  EXPECT_EQ(rows->items[2].At("kind"), "correction");
  EXPECT_EQ(rows->items[2].At("corrected_octets"), "-1000");
  EXPECT_EQ(json->At("corrected_octets"), "-1000");
  const std::vector<std::string> csv = Lines(ReportCsv(report));
  ASSERT_EQ(csv.size(), 5U);
  EXPECT_TRUE(csv[4].starts_with("correction,2026-12-11,2026-12-11,eth0,,,2,")) << csv[4];
}

// The busiest interface counts its rows in the tariff's bands too: most of eth0's December is
// at night.
TEST(ReportTariff, TheBusiestCountsBandRows) {
  LedgerContent ledger;
  ledger.days["eth0"][{2026, 12, 3}] = {1 * kMb, 0, 2.0};
  ledger.band_days["eth0"][{{2026, 12, 3}, 0}] = {50 * kMb, 0, 0.0};
  ledger.days["wlan0"][{2026, 12, 4}] = {10 * kMb, 0, 20.0};
  ledger.band_days["wlan0"][{{2026, 11, 30}, 0}] = {900 * kMb, 0, 0.0};  // not this period
  EXPECT_EQ(MakeReport(ledger, "", NightPlan(), kPrices, kToday, Which::kCurrent).interface_name,
            "eth0");
  // An interface with band rows alone is one too.
  LedgerContent night_only;
  night_only.days["eth0"][{2026, 12, 3}] = {1, 0, 0.0};
  night_only.band_days["ppp0"][{{2026, 12, 5}, 1}] = {2, 0, 0.0};
  EXPECT_EQ(
      MakeReport(night_only, "", NightPlan(), kPrices, kToday, Which::kCurrent).interface_name,
      "ppp0");
}

// Generated periods with a tariff: days in bands, blocks, corrections up and down, awkward
// names. In every one the JSON reads by the grammar, its rows are the days, blocks and
// corrections given, each date's days first, then its blocks, then its corrections in the
// order typed; every CSV line is one record of 29 fields with the same rows; the text has a
// line for each.
TEST(ReportTariff, GeneratedPeriodsGiveValidJsonAndOneRowEachInEveryForm) {
  std::mt19937_64 random(20270104);
  const auto below = [&random](std::uint64_t n) { return random() % n; };
  const std::string names[] = {"ppp0", "say \"hi\"\\", "Сеть, 2", "=cmd", "\x1b[2J", "a\xFF"};
  for (int run = 0; run < 300; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Report report = NightReport();
    report.interface_name = names[below(std::size(names))];
    report.shown_name = report.interface_name;
    PeriodFigures& figures = report.figures;
    figures.day_rows.clear();
    figures.blocks.clear();
    figures.corrections.clear();
    // The model: each row's kind and date in the order the forms must give them.
    std::vector<std::pair<std::string, LocalDate>> expected;
    for (int date = 1; date <= 31; ++date) {
      const LocalDate day{2026, 12, date};
      if (below(3) == 0) continue;
      for (int band = kNoBand; band < kMaxTariffBands; ++band) {
        if (below(3) != 0) continue;
        figures.day_rows.push_back(Charge(day, band, below(5000) * kMb + below(kMb), below(kMb),
                                          static_cast<double>(below(100000)) / 100.0,
                                          static_cast<double>(below(1000)) / 100.0, below(2) == 0));
        figures.day_rows.back().billed_received += below(100);
        expected.emplace_back("day", day);
      }
    }
    // Blocks and corrections in their own order; the model puts them after the day's rows.
    std::vector<std::pair<std::string, LocalDate>> later;
    for (int block = static_cast<int>(below(4)); block > 0; --block) {
      const LocalDate day{2026, 12, 1 + static_cast<int>(below(31))};
      figures.blocks.push_back({day, 500.0, 150.0});
    }
    std::stable_sort(figures.blocks.begin(), figures.blocks.end(),
                     [](const BlockBought& a, const BlockBought& b) { return a.date < b.date; });
    for (int correction = static_cast<int>(below(4)); correction > 0; --correction) {
      const LocalDate day{2026, 12, 1 + static_cast<int>(below(31))};
      const auto octets =
          static_cast<std::int64_t>(below(400 * kMb)) - static_cast<std::int64_t>(200 * kMb);
      figures.corrections.push_back({day, octets, static_cast<double>(below(10000)) / 100.0 - 50.0,
                                     figures.corrections.size()});
    }
    for (const BlockBought& block : figures.blocks) {
      expected.emplace_back("block", block.date);
    }
    for (const CorrectionCharge& correction : figures.corrections) {
      expected.emplace_back("correction", correction.date);
    }
    const auto rank = [](const std::string& kind) {
      return kind == "day" ? 0 : kind == "block" ? 1 : 2;
    };
    std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
      return std::pair{a.second, rank(a.first)} < std::pair{b.second, rank(b.first)};
    });
    figures.speed_cut = below(2) == 0;

    const std::string text = ReportJson(report);
    const std::optional<Json> json = ReadJson(text);
    ASSERT_TRUE(json.has_value()) << text;
    const Json* rows = json->Member("day_rows");
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->items.size(), expected.size()) << text;
    std::vector<const CorrectionCharge*> in_order;
    for (const CorrectionCharge& correction : figures.corrections) in_order.push_back(&correction);
    std::stable_sort(
        in_order.begin(), in_order.end(),
        [](const CorrectionCharge* a, const CorrectionCharge* b) { return a->date < b->date; });
    std::size_t next_correction = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const Json& row = rows->items[i];
      ASSERT_EQ(row.At("kind"), expected[i].first) << i;
      ASSERT_EQ(row.At("date"), IsoText(expected[i].second)) << i;
      if (expected[i].first != "correction") continue;
      // Corrections of one date stay in the order they were typed.
      EXPECT_EQ(row.At("corrected_octets"), std::to_string(in_order[next_correction++]->octets));
    }
    EXPECT_EQ(json->At("speed_cut"), figures.speed_cut ? "true" : "false");

    const std::vector<std::string> csv = Lines(ReportCsv(report));
    ASSERT_EQ(csv.size(), expected.size() + 2);
    for (std::size_t i = 0; i < csv.size(); ++i) {
      const auto record = CsvRecord(csv[i]);
      ASSERT_TRUE(record.has_value()) << csv[i];
      ASSERT_EQ(record->size(), 29U) << csv[i];
      if (i >= 2) {
        EXPECT_EQ((*record)[0], expected[i - 2].first);
        EXPECT_EQ((*record)[12], expected[i - 2].first);
        EXPECT_EQ((*record)[1], IsoText(expected[i - 2].second));
      }
    }
    const std::vector<std::string> lines = Lines(ReportText(report, Locale::Russian()));
    const auto table = std::find(lines.begin(), lines.end(), std::string());
    ASSERT_EQ(lines.end() - table,
              expected.empty() ? 0 : static_cast<std::ptrdiff_t>(expected.size()) + 2);
  }
}

// The night tariff's December from the ledger itself, through the period's figures: the day
// rows, the night's band row and the correction as NightReport() has them by hand, and the same
// money. The 1st: 600 MB by day and 200 MB at night, free and outside the package; the 2nd:
// 700 MB, 400 of them in the package, 300 in a block bought for 150; on the 10th the operator
// says 112 MB and 12,50 roubles more. 1412 MB of the package and one block (1500 MB) hold all
// of it. The cost: the fee 300, the block 150, the correction 12,50: 462,50.
TEST(ReportTariff, JsonFromALedgerWithBandRowsAndACorrection) {
  LedgerContent ledger;
  ledger.days["ppp0"][{2026, 12, 1}] = {600 * kMb, 0, 1200.0};
  DayTraffic night{200 * kMb, 0, 0.0};
  night.outside_package = true;
  ledger.band_days["ppp0"][{{2026, 12, 1}, 0}] = night;
  ledger.days["ppp0"][{2026, 12, 2}] = {700 * kMb, 0, 1400.0};
  ledger.corrections["ppp0"] = {{{2026, 12, 10}, static_cast<std::int64_t>(112 * kMb), 12.5}};
  const Report report =
      MakeReport(ledger, "ppp0", NightPlan(), {2.0, 2.0}, kToday, Which::kCurrent);
  const std::string text = ReportJson(report);
  const std::optional<Json> json = ReadJson(text);
  ASSERT_TRUE(json.has_value()) << text;
  const std::optional<Json> by_hand = ReadJson(ReportJson(NightReport()));
  ASSERT_TRUE(by_hand.has_value());
  for (const char* name :
       {"received_octets", "sent_octets", "cost_roubles", "billed_received_octets", "fee_roubles",
        "blocks_bought", "blocks_roubles", "corrected_octets", "corrected_roubles", "our_octets",
        "our_cost_roubles", "operator_octets", "operator_cost_roubles", "speed_cut",
        "included_left_mb"}) {
    EXPECT_EQ(json->At(name), by_hand->At(name)) << name << "\n" << text;
  }
  EXPECT_EQ(json->At("cost_roubles"), "462.5") << text;
  const Json* rows = json->Member("day_rows");
  const Json* hand_rows = by_hand->Member("day_rows");
  ASSERT_NE(rows, nullptr);
  ASSERT_NE(hand_rows, nullptr);
  ASSERT_EQ(rows->items.size(), hand_rows->items.size()) << text;
  for (std::size_t i = 0; i < rows->items.size(); ++i) {
    for (const auto& [name, value] : hand_rows->items[i].members) {
      EXPECT_EQ(rows->items[i].At(name), hand_rows->items[i].At(name)) << i << " " << name;
    }
  }
}

// Generated ledgers under tariffs of every fee rule, with blocks, band rows and corrections up
// and down: the JSON reads, and its money adds up exactly in kopecks: the fee and the rows of
// every kind (the days' charges, the blocks' prices, the corrections' roubles) make the cost,
// which is the operator's; the CSV's period row says the same cost.
TEST(ReportTariff, GeneratedLedgersAddUpWithBlocksAndCorrections) {
  std::mt19937_64 random(20270106);
  const auto below = [&random](std::uint64_t n) { return random() % n; };
  for (int run = 0; run < 200; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Plan plan = NightPlan();
    plan.fee = static_cast<double>(below(50000)) / 100.0;
    plan.included_mb = static_cast<double>(below(3000));
    plan.budget = below(2) == 0 ? 0.0 : static_cast<double>(below(200000)) / 100.0;
    plan.tariff.fee_rule = std::array{FeeRule::kPeriod, FeeRule::kTrafficDay,
                                      FeeRule::kCalendarDay}[static_cast<std::size_t>(below(3))];
    plan.tariff.blocks.max_count = 1 + static_cast<int>(below(3));
    plan.tariff.blocks.then_per_megabyte = below(2) == 0;
    LedgerContent ledger;
    for (int day = 1; day <= 16; ++day) {
      const LocalDate date{2026, 12, day};
      if (below(3) == 0) continue;
      const std::uint64_t octets = below(800) * kMb + below(kMb);
      const double price = static_cast<double>(below(30000)) / 10000.0;
      ledger.days["ppp0"][date] = {octets, 0,
                                   static_cast<double>(octets) / static_cast<double>(kMb) * price};
      if (below(2) == 0) {
        DayTraffic night{below(300) * kMb, below(kMb), 0.0};
        night.outside_package = true;
        ledger.band_days["ppp0"][{date, 0}] = night;
      }
    }
    for (int correction = static_cast<int>(below(3)); correction > 0; --correction) {
      ledger.corrections["ppp0"].push_back(
          {{2026, 12, 1 + static_cast<int>(below(16))},
           static_cast<std::int64_t>(below(200 * kMb)) - static_cast<std::int64_t>(100 * kMb),
           static_cast<double>(below(10000)) / 100.0 - 40.0});
    }
    const Report report = MakeReport(ledger, "ppp0", plan, {2.0, 2.0}, kToday, Which::kCurrent);
    const std::string text = ReportJson(report);
    const std::optional<Json> json = ReadJson(text);
    ASSERT_TRUE(json.has_value()) << text;
    // A correction's roubles may be below 0.
    const auto kopecks = [](const std::string& amount) {
      return amount.starts_with('-') ? -PointKopecks(amount.substr(1)) : PointKopecks(amount);
    };
    std::int64_t sum = kopecks(json->At("fee_roubles"));
    const Json* rows = json->Member("day_rows");
    ASSERT_NE(rows, nullptr);
    for (const Json& row : rows->items) sum += kopecks(row.At("cost_roubles"));
    const std::int64_t cost = PointKopecks(json->At("cost_roubles"));
    // Corrections down may take the sum below 0: the cost stops at nothing.
    ASSERT_EQ(std::max<std::int64_t>(0, sum), cost) << text;
    ASSERT_EQ(json->At("operator_cost_roubles"), json->At("cost_roubles"));
    const std::vector<std::string> csv = Lines(ReportCsv(report));
    ASSERT_GE(csv.size(), 2U);
    ASSERT_EQ(PointKopecks(CsvFields(csv[1])[6]), cost);
  }
}

// The run reads the tariff from the settings and the band rows and corrections from the
// ledger's file, of the reported period only: the night's December as worked out by hand.
TEST_F(ReportRun, ReadsTheTariffAndTheBandRowsAndCorrectionsOfTheFile) {
  LedgerContent ledger;
  ledger.days["ppp0"][{2026, 11, 20}] = {900 * kMb, 0, 1800.0};  // November: not reported
  ledger.days["ppp0"][{2026, 12, 1}] = {600 * kMb, 0, 1200.0};
  DayTraffic night{200 * kMb, 0, 0.0};
  night.outside_package = true;
  ledger.band_days["ppp0"][{{2026, 12, 1}, 0}] = night;
  ledger.band_days["ppp0"][{{2026, 11, 21}, 0}] = night;  // November: not reported
  ledger.days["ppp0"][{2026, 12, 2}] = {700 * kMb, 0, 1400.0};
  ledger.corrections["ppp0"] = {{{2026, 11, 25}, 5, 1.0},
                                {{2026, 12, 10}, static_cast<std::int64_t>(112 * kMb), 12.5}};
  file.content = LedgerText(ledger);
  backend.Set("Vellicor", "Config", "interf1.name", "ppp0");
  backend.Set("Vellicor", "Config", "text1.text", "2");
  backend.Set("Vellicor", "Config", "text2.text", "2");
  WritePlan(settings, NightPlan());
  const Outcome outcome = RunWith({"--report=csv"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(outcome.err.empty()) << outcome.err;
  Report by_hand = NightReport();
  by_hand.figures.projection =
      MakeReport(ledger, "ppp0", NightPlan(), {2.0, 2.0}, kToday, Which::kCurrent)
          .figures.projection;
  EXPECT_EQ(outcome.out, ReportCsv(by_hand));
}

// ---- with networks ----

// A plan sold for the phone's hotspot ("hotspot", known as "Телефон"): 100 roubles with 20 MB,
// at 2 roubles a megabyte. wlan0, the chosen interface, reached the hotspot and the home Wi-Fi
// ("Дом") on the same day; usb0 reached the hotspot by tethering on the 3rd and an office
// network on the 4th, where it also moved 7 MB of no recorded network; the 1st's 2 MB on wlan0
// were recorded before any network was. November's hotspot traffic is another period's.
LedgerContent NetworkLedger() {
  LedgerContent ledger;
  ledger.days["wlan0"][{2026, 12, 1}] = {2 * kMb, 0, 4.0};
  ledger.band_days["wlan0"][{{2026, 11, 30}, kNoBand, "hotspot"}] = {90 * kMb, 0, 180.0};
  ledger.band_days["wlan0"][{{2026, 12, 1}, kNoBand, "hotspot"}] = {30 * kMb, 0, 60.0};
  ledger.band_days["wlan0"][{{2026, 12, 1}, kNoBand, "home"}] = {500 * kMb, 0, 1000.0};
  ledger.band_days["wlan0"][{{2026, 12, 2}, kNoBand, "home"}] = {200 * kMb, 0, 400.0};
  ledger.band_days["usb0"][{{2026, 12, 3}, kNoBand, "hotspot"}] = {10 * kMb, 2 * kMb, 24.0};
  ledger.band_days["usb0"][{{2026, 12, 4}, kNoBand, "office"}] = {50 * kMb, 0, 100.0};
  ledger.days["usb0"][{2026, 12, 4}] = {7 * kMb, 0, 14.0};
  ledger.network_names = {{"hotspot", "Телефон"}, {"home", "Дом"}, {"office", "Офис"}};
  return ledger;
}

Plan NetworkPlan(std::vector<std::string> networks) {
  Plan plan{1, 100.0, 20.0, 0.0};
  plan.networks = std::move(networks);
  return plan;
}

constexpr Prices kNetworkPrices{2.0, 2.0};

Report HotspotReport() {
  return MakeReport(NetworkLedger(), "wlan0", NetworkPlan({"hotspot"}), kNetworkPrices, kToday,
                    Which::kCurrent);
}

// A day row as the tests name it: where it came from and its traffic.
struct RowOrigin {
  LocalDate date;
  std::string interface_name;
  std::string network;
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
  friend bool operator==(const RowOrigin&, const RowOrigin&) = default;
  friend void PrintTo(const RowOrigin& row, std::ostream* out) {
    *out << IsoText(row.date) << " " << row.interface_name << " [" << row.network << "] "
         << row.received << "/" << row.sent;
  }
};

std::vector<RowOrigin> Origins(const Report& report) {
  std::vector<RowOrigin> rows;
  for (const DayCharge& day : report.figures.day_rows) {
    rows.push_back({day.date,
                    day.interface_name.empty() ? report.interface_name : day.interface_name,
                    day.network, day.received, day.sent});
  }
  return rows;
}

// Which rows a plan counts: those of its networks on either interface and the chosen
// interface's rows of no network; a plan that names none, every row of the chosen interface
// whatever network it was on. Nothing of November, of the office, or of usb0's own 7 MB.
TEST(ReportNetworks, ThePlanCountsItsNetworksOnEveryInterfaceAndNothingElse) {
  struct Case {
    const char* name;
    std::vector<std::string> networks;
    std::vector<RowOrigin> rows;
  };
  const RowOrigin plain{{2026, 12, 1}, "wlan0", "", 2 * kMb, 0};
  const RowOrigin hotspot_wlan{{2026, 12, 1}, "wlan0", "hotspot", 30 * kMb, 0};
  const RowOrigin home_1{{2026, 12, 1}, "wlan0", "home", 500 * kMb, 0};
  const RowOrigin home_2{{2026, 12, 2}, "wlan0", "home", 200 * kMb, 0};
  const RowOrigin hotspot_usb{{2026, 12, 3}, "usb0", "hotspot", 10 * kMb, 2 * kMb};
  const Case cases[] = {
      {"the hotspot", {"hotspot"}, {plain, hotspot_wlan, hotspot_usb}},
      {"home", {"home"}, {plain, home_1, home_2}},
      {"both", {"home", "hotspot"}, {plain, home_1, hotspot_wlan, home_2, hotspot_usb}},
      {"none: the chosen interface", {}, {plain, home_1, hotspot_wlan, home_2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Report report = MakeReport(NetworkLedger(), "wlan0", NetworkPlan(c.networks),
                                     kNetworkPrices, kToday, Which::kCurrent);
    std::vector<RowOrigin> rows = Origins(report);
    std::vector<RowOrigin> expected = c.rows;
    // Within a date the order is the figures' own; the report keeps the dates in order.
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                               [](const auto& a, const auto& b) { return a.date < b.date; }));
    const auto by_origin = [](const RowOrigin& a, const RowOrigin& b) {
      return std::tie(a.date, a.interface_name, a.network) <
             std::tie(b.date, b.interface_name, b.network);
    };
    std::sort(rows.begin(), rows.end(), by_origin);
    std::sort(expected.begin(), expected.end(), by_origin);
    EXPECT_EQ(rows, expected);
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    for (const RowOrigin& row : expected) {
      received += row.received;
      sent += row.sent;
    }
    EXPECT_EQ(report.figures.received, received);
    EXPECT_EQ(report.figures.sent, sent);
  }
}

// The hotspot's December: 2 MB of no network, 30 MB on wlan0 and 12 MB on usb0, 44 MB at 2
// roubles. The 20 MB included hold the 2 MB and 18 of the 30: the 30 MB day is charged 12/30 of
// its 60 roubles, 24, and usb0's day its whole 24. The cost: 100 + 48 = 148. The pace (44 MB in
// 16 of 31 days) makes 85.25 MB, 41.25 MB still to come beyond the allowance at 2 roubles:
// 82.50 more, 230.50.
TEST(ReportNetworks, FiguresOfAPlanSoldForTheHotspot) {
  const Report report = HotspotReport();
  EXPECT_EQ(report.interface_name, "wlan0");
  EXPECT_EQ(report.figures.received, 42 * kMb);
  EXPECT_EQ(report.figures.sent, 2 * kMb);
  EXPECT_DOUBLE_EQ(report.figures.traffic_cost, 88.0);
  EXPECT_DOUBLE_EQ(report.figures.cost, 148.0);
  ASSERT_TRUE(report.figures.projection.has_value());
  EXPECT_DOUBLE_EQ(report.figures.projection->cost, 230.5);
  ASSERT_EQ(report.figures.day_rows.size(), 3U);
  const double charged[] = {0.0, 24.0, 24.0};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(report.figures.day_rows[i].charged, charged[i]) << i;
  }
  EXPECT_EQ(report.network_names, (std::map<std::string, std::string>{{"hotspot", "Телефон"}}));
  EXPECT_EQ(report.shown_names, (std::map<std::string, std::string>{{"usb0", "usb0"}}));
}

const std::string kHotspotCsv =
    "record,first,last,interface,received_octets,sent_octets,cost_roubles,projected_octets,"
    "projected_cost_roubles,included_left_mb,budget_left_roubles,budget_over_roubles,network,"
    "network_name\n"
    "current,2026-12-01,2026-12-31,wlan0,44040192,2097152,148,89391104,230.5,0,,,,\n"
    "network,2026-12-01,2026-12-31,,,,,,,,,,hotspot,Телефон\n"
    "day,2026-12-01,2026-12-01,wlan0,2097152,0,0,,,,,,,\n"
    "day,2026-12-01,2026-12-01,wlan0,31457280,0,24,,,,,,hotspot,Телефон\n"
    "day,2026-12-03,2026-12-03,usb0,10485760,2097152,24,,,,,,hotspot,Телефон\n";

TEST(ReportNetworks, CsvNamesEachRowsNetworkAndInterfaceAndThePlansNetworks) {
  EXPECT_EQ(ReportCsv(HotspotReport()), kHotspotCsv);
}

TEST(ReportNetworks, JsonNamesEachRowsNetworkAndInterfaceAndThePlansNetworks) {
  const std::string text = ReportJson(HotspotReport());
  const std::optional<Json> json = ReadJson(text);
  ASSERT_TRUE(json.has_value()) << text;
  EXPECT_EQ(json->At("interface"), "wlan0");
  EXPECT_EQ(json->At("received_octets"), "44040192");
  EXPECT_EQ(json->At("sent_octets"), "2097152");
  EXPECT_EQ(json->At("cost_roubles"), "148");
  EXPECT_EQ(json->At("traffic_cost_roubles"), "88");
  EXPECT_EQ(json->At("projected_cost_roubles"), "230.5");
  const Json* networks = json->Member("networks");
  ASSERT_NE(networks, nullptr);
  ASSERT_EQ(networks->type, Json::Type::kArray);
  ASSERT_EQ(networks->items.size(), 1U);
  EXPECT_EQ(networks->items[0].At("id"), "hotspot");
  EXPECT_EQ(networks->items[0].At("name"), "Телефон");
  const Json* rows = json->Member("day_rows");
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->items.size(), 3U);
  struct Expected {
    const char* date;
    const char* interface_name;
    const char* network;
    const char* network_name;
    const char* received;
    const char* cost;
  };
  const Expected expected[] = {
      {"2026-12-01", "wlan0", "null", "null", "2097152", "0"},
      {"2026-12-01", "wlan0", "hotspot", "Телефон", "31457280", "24"},
      {"2026-12-03", "usb0", "hotspot", "Телефон", "10485760", "24"},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Json& row = rows->items[i];
    EXPECT_EQ(row.At("date"), expected[i].date);
    EXPECT_EQ(row.At("interface"), expected[i].interface_name);
    EXPECT_EQ(row.At("network"), expected[i].network);
    EXPECT_EQ(row.At("network_name"), expected[i].network_name);
    EXPECT_EQ(row.At("received_octets"), expected[i].received);
    EXPECT_EQ(row.At("cost_roubles"), expected[i].cost);
    EXPECT_EQ(row.Member("kind"), nullptr);  // no tariff: rows of one kind, as ever
  }
  // A row of no network says so with nulls, not with empty texts.
  EXPECT_EQ(rows->items[0].Member("network")->type, Json::Type::kNull);
}

TEST(ReportNetworks, TextShowsTheNetworksNamesAndTheInterfacesOfTheDays) {
  const auto pad = [](std::size_t n) { return std::string(n, ' '); };
  // The widest label, "Осталось включённого трафика:", is 29 characters; two blanks follow it.
  // The day columns: 10, 7 ("Телефон"), 9, 7, 10 and 10 characters wide, the names to the left.
  const std::string expected =
      "Период: 01.12.2026 - 31.12.2026\n"
      "Интерфейс:" +
      pad(21) + "wlan0\n" + "Сеть плана:" + pad(20) + "«Телефон»\n" + "Принято:" + pad(23) +
      "42 Мб\n" + "Отправлено:" + pad(20) + "2,0 Мб\n" + "Стоимость за период:" + pad(11) +
      "148,00 руб.\n" + "Прогноз до конца периода:" + pad(6) + "230,50 руб.\n" +
      "Осталось включённого трафика:" + pad(2) + "0,0 Мб\n" + "\n" + "Дата" + pad(6) + "  Сеть" +
      pad(3) + "  Интерфейс  Принято  Отправлено" + pad(3) + "Стоимость\n" + "01.12.2026  " +
      pad(7) + "  wlan0" + pad(4) + "   2,0 Мб      0,0 Мб   0,00 руб.\n" +
      "01.12.2026  Телефон  wlan0" + pad(4) + "    30 Мб      0,0 Мб  24,00 руб.\n" +
      "03.12.2026  Телефон  usb0" + pad(5) + "    10 Мб      2,0 Мб  24,00 руб.\n";
  EXPECT_EQ(ReportText(HotspotReport(), Locale::Russian()), expected);
}

// What the forms add, and when: the plan's networks wherever the plan names some; each row's
// network and interface once networks are spoken of; the text's network column once a row has
// one, its interface column once a row passed another interface than the reported one.
// Without networks nothing is added.
TEST(ReportNetworks, EachFormSaysOfNetworksOnlyWhatThereIsToSay) {
  struct Case {
    const char* name;
    LedgerContent ledger;
    std::vector<std::string> networks;
    bool plan_line;
    bool network_column;
    bool interface_column;
  };
  LedgerContent plain;
  plain.days["wlan0"][{2026, 12, 1}] = {2 * kMb, 0, 4.0};
  LedgerContent own_networks = plain;
  own_networks.band_days["wlan0"][{{2026, 12, 2}, kNoBand, "home"}] = {kMb, 0, 2.0};
  own_networks.network_names["home"] = "Дом";
  const Case cases[] = {
      {"no networks", plain, {}, false, false, false},
      {"a plan's network not met yet", plain, {"hotspot"}, true, false, false},
      {"a plan's networks since taken away", own_networks, {}, false, true, false},
      {"its network on the chosen interface alone", own_networks, {"home"}, true, true, false},
      {"its network on two interfaces", NetworkLedger(), {"hotspot"}, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Report report = MakeReport(c.ledger, "wlan0", NetworkPlan(c.networks), kNetworkPrices,
                                     kToday, Which::kCurrent);
    const bool networked = !c.networks.empty() || c.network_column;
    const std::vector<std::string> text = Lines(ReportText(report, Locale::Russian()));
    EXPECT_EQ(
        std::count_if(text.begin(), text.end(),
                      [](const std::string& line) { return line.starts_with("Сеть плана:"); }),
        c.plan_line ? 1 : 0);
    const auto header = std::find_if(
        text.begin(), text.end(), [](const std::string& line) { return line.starts_with("Дата"); });
    ASSERT_NE(header, text.end());
    EXPECT_EQ(header->find("  Сеть  ") != std::string::npos, c.network_column) << *header;
    EXPECT_EQ(header->find("Интерфейс") != std::string::npos, c.interface_column) << *header;

    const std::vector<std::string> csv = Lines(ReportCsv(report));
    EXPECT_EQ(csv[0].ends_with(",network,network_name"), networked) << csv[0];
    const std::size_t columns = networked ? 14 : 12;
    for (const std::string& line : csv) {
      const auto record = CsvRecord(line);
      ASSERT_TRUE(record.has_value()) << line;
      EXPECT_EQ(record->size(), columns) << line;
    }
    const auto network_records = std::count_if(csv.begin(), csv.end(), [](const std::string& line) {
      return line.starts_with("network,");
    });
    EXPECT_EQ(network_records, static_cast<std::ptrdiff_t>(c.networks.size()));

    const std::string json_text = ReportJson(report);
    const std::optional<Json> json = ReadJson(json_text);
    ASSERT_TRUE(json.has_value()) << json_text;
    const Json* networks = json->Member("networks");
    ASSERT_EQ(networks != nullptr, networked) << json_text;
    if (networks != nullptr) {
      EXPECT_EQ(networks->items.size(), c.networks.size());
    }
    const Json* rows = json->Member("day_rows");
    ASSERT_NE(rows, nullptr);
    ASSERT_FALSE(rows->items.empty());
    for (const Json& row : rows->items) {
      EXPECT_EQ(row.Member("network") != nullptr, networked);
      EXPECT_EQ(row.Member("network_name") != nullptr, networked);
      EXPECT_EQ(row.Member("interface") != nullptr, networked);
    }
  }
}

// The plan's line names every network in the plan's order; a network the ledger noted no name
// for (the interface was its own network, or it was never met) is shown by its id.
TEST(ReportNetworks, ThePlansNetworksInItsOrderTheUnnamedByTheirIds) {
  const Report report =
      MakeReport(NetworkLedger(), "wlan0", NetworkPlan({"office", "usb0", "hotspot"}),
                 kNetworkPrices, kToday, Which::kCurrent);
  const std::string text = ReportText(report, Locale::Russian());
  EXPECT_NE(text.find("\nСети плана:" + std::string(20, ' ') + "«Офис», «usb0», «Телефон»\n"),
            std::string::npos)
      << text;
  const std::vector<std::string> csv = Lines(ReportCsv(report));
  ASSERT_GE(csv.size(), 5U);
  EXPECT_EQ(csv[2], "network,2026-12-01,2026-12-31,,,,,,,,,,office,Офис");
  EXPECT_EQ(csv[3], "network,2026-12-01,2026-12-31,,,,,,,,,,usb0,usb0");
  EXPECT_EQ(csv[4], "network,2026-12-01,2026-12-31,,,,,,,,,,hotspot,Телефон");
  const std::optional<Json> json = ReadJson(ReportJson(report));
  ASSERT_TRUE(json.has_value());
  const Json* networks = json->Member("networks");
  ASSERT_NE(networks, nullptr);
  ASSERT_EQ(networks->items.size(), 3U);
  EXPECT_EQ(networks->items[1].At("id"), "usb0");
  EXPECT_EQ(networks->items[1].At("name"), "usb0");
  EXPECT_EQ(networks->items[2].At("name"), "Телефон");
  // The office's day on usb0 is now the plan's, on the interface it passed.
  const Json* rows = json->Member("day_rows");
  ASSERT_NE(rows, nullptr);
  const auto office = std::find_if(rows->items.begin(), rows->items.end(),
                                   [](const Json& row) { return row.At("network") == "office"; });
  ASSERT_NE(office, rows->items.end());
  EXPECT_EQ(office->At("interface"), "usb0");
  EXPECT_EQ(office->At("date"), "2026-12-04");
  EXPECT_EQ(office->At("network_name"), "Офис");
}

// The SIM reached over Wi-Fi and by USB: the window's chosen usb0 has only rows of no network
// (counted before the plan named one), and the hotspot's traffic this period went through
// wlan0 alone. The plan counts it all the same: 1 MB on usb0 and 10 MB on the hotspot, at
// 2 roubles a megabyte, 22 roubles beyond no allowance.
TEST(ReportNetworks, ThePlansNetworkCountsWhereTheChosenInterfaceHasNoRowOfANetwork) {
  LedgerContent ledger;
  ledger.days["usb0"][{2026, 12, 1}] = {kMb, 0, 2.0};
  ledger.band_days["wlan0"][{{2026, 12, 2}, kNoBand, "hotspot"}] = {10 * kMb, 0, 20.0};
  ledger.band_days["wlan0"][{{2026, 12, 3}, kNoBand, "home"}] = {40 * kMb, 0, 80.0};
  ledger.network_names["hotspot"] = "Телефон";
  Plan plan{1, 0.0, 0.0, 100.0};
  plan.networks = {"hotspot"};
  const Report report = MakeReport(ledger, "usb0", plan, kNetworkPrices, kToday, Which::kCurrent);
  EXPECT_EQ(report.figures.received, 11 * kMb);
  EXPECT_DOUBLE_EQ(report.figures.cost, 22.0);
  EXPECT_EQ(Origins(report),
            (std::vector<RowOrigin>{{{2026, 12, 1}, "usb0", "", kMb, 0},
                                    {{2026, 12, 2}, "wlan0", "hotspot", 10 * kMb, 0}}));
  const std::vector<std::string> csv = Lines(ReportCsv(report));
  ASSERT_EQ(csv.size(), 5U);
  EXPECT_EQ(csv[4], "day,2026-12-02,2026-12-02,wlan0,10485760,0,20,,,,,,hotspot,Телефон");
}

// A network's id and name come from the system (an SSID may hold any byte) and an interface's
// name from the kernel: each form shows them as it shows an interface's name, escapes for the
// terminal and the spreadsheet, JSON's own in the JSON, and every CSV line stays one record.
TEST(ReportNetworks, AwkwardIdsAndNamesAreShownNeverActedOn) {
  const std::string cafe = "cafe,1\"";
  const std::string cafe_name = "Кафе \"5G\", 2\x1b[2J\xFF";
  const std::string title = "\x1b]0;x\a";  // a network noted without a name of its own
  LedgerContent ledger;
  ledger.band_days["wlan0"][{{2026, 12, 2}, kNoBand, cafe}] = {kMb, 0, 2.0};
  ledger.band_days["=usb0"][{{2026, 12, 3}, kNoBand, title}] = {kMb, 0, 2.0};
  ledger.network_names[cafe] = cafe_name;
  const Report report = MakeReport(ledger, "wlan0", NetworkPlan({cafe, title}), kNetworkPrices,
                                   kToday, Which::kCurrent);
  ASSERT_EQ(report.figures.day_rows.size(), 2U);
  const std::string shown_cafe = "Кафе \"5G\", 2\\x1b[2J\\xff";
  const std::string shown_title = "\\x1b]0;x\\x07";

  const std::string text = ReportText(report, Locale::Russian());
  EXPECT_NE(text.find("Сети плана:" + std::string(20, ' ') + "«" + shown_cafe + "», «" +
                      shown_title + "»\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("02.12.2026  " + shown_cafe + "  wlan0"), std::string::npos) << text;
  EXPECT_NE(text.find("03.12.2026  " + shown_title), std::string::npos) << text;
  const std::string csv = ReportCsv(report);
  for (const std::string& out : {text, csv}) {
    for (const char byte : out) {
      const auto value = static_cast<unsigned char>(byte);
      ASSERT_TRUE(value == '\n' || (value >= 0x20 && value != 0x7f && value != 0xff))
          << "a control byte " << static_cast<int>(value) << " passed on";
    }
  }
  std::vector<std::vector<std::string>> records;
  for (const std::string& line : Lines(csv)) {
    const auto record = CsvRecord(line);
    ASSERT_TRUE(record.has_value()) << line;
    ASSERT_EQ(record->size(), 14U) << line;
    records.push_back(*record);
  }
  ASSERT_EQ(records.size(), 6U);  // the header, the period, two networks, two days
  EXPECT_EQ(records[2][12], cafe);
  EXPECT_EQ(records[2][13], shown_cafe);
  EXPECT_EQ(records[3][12], shown_title);
  EXPECT_EQ(records[3][13], shown_title);
  EXPECT_EQ(records[4][3], "wlan0");
  EXPECT_EQ(records[4][13], shown_cafe);
  EXPECT_EQ(records[5][3], "'=usb0");  // a formula to a spreadsheet, disarmed
  EXPECT_EQ(records[5][12], shown_title);

  const std::string json_text = ReportJson(report);
  const std::optional<Json> json = ReadJson(json_text);
  ASSERT_TRUE(json.has_value()) << json_text;
  const Json* networks = json->Member("networks");
  ASSERT_NE(networks, nullptr);
  ASSERT_EQ(networks->items.size(), 2U);
  // The reader keeps \u escapes as they are written.
  EXPECT_EQ(networks->items[0].At("id"), cafe);
  EXPECT_EQ(networks->items[0].At("name"), "Кафе \"5G\", 2\\u001b[2J\\ufffd");
  EXPECT_EQ(networks->items[1].At("id"), "\\u001b]0;x\\u0007");
  const Json* rows = json->Member("day_rows");
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->items.size(), 2U);
  EXPECT_EQ(rows->items[1].At("interface"), "=usb0");
  EXPECT_EQ(rows->items[1].At("network_name"), "\\u001b]0;x\\u0007");
}

// With a tariff as well: the network's columns come after the tariff's in the CSV, the band's
// hours before the network's name in the text, and the JSON's day rows carry both. The night
// plan's 1000 MB hold the 600 MB by day on wlan0 and the 100 on usb0 (the night's 200 leave the
// package alone): the cost is the fee, 300.
TEST(ReportNetworks, WithATariffTheNetworksFollowTheTariffsFields) {
  LedgerContent ledger;
  ledger.days["wlan0"][{2026, 12, 1}] = {600 * kMb, 0, 1200.0};
  DayTraffic night{200 * kMb, 0, 0.0};
  night.outside_package = true;
  ledger.band_days["wlan0"][{{2026, 12, 1}, 0, "hotspot"}] = night;
  ledger.band_days["usb0"][{{2026, 12, 2}, kNoBand, "hotspot"}] = {100 * kMb, 0, 200.0};
  ledger.network_names["hotspot"] = "Телефон";
  Plan plan = NightPlan();
  plan.networks = {"hotspot"};
  const Report report = MakeReport(ledger, "wlan0", plan, {2.0, 2.0}, kToday, Which::kCurrent);
  ASSERT_EQ(report.figures.day_rows.size(), 3U);
  EXPECT_EQ(report.figures.received, 900 * kMb);

  const std::vector<std::string> csv = Lines(ReportCsv(report));
  ASSERT_EQ(csv.size(), 6U);
  EXPECT_TRUE(csv[0].ends_with(",operator_cost_roubles,speed_cut,network,network_name")) << csv[0];
  for (const std::string& line : csv) EXPECT_EQ(CsvFields(line).size(), 31U) << line;
  EXPECT_TRUE(csv[1].starts_with("current,")) << csv[1];
  EXPECT_TRUE(
      csv[1].ends_with(",period,,,943718400,0,,,300,0,0,0,0,943718400,300,943718400,"
                       "300,false,,"))
      << csv[1];
  EXPECT_EQ(csv[2],
            "network,2026-12-01,2026-12-31,,,,,,,,,,network,,,,,,,,,,,,,,,,,hotspot,Телефон");
  EXPECT_TRUE(csv[3].starts_with("day,2026-12-01,2026-12-01,wlan0,629145600,")) << csv[3];
  EXPECT_TRUE(csv[3].ends_with(",day,,,629145600,0,false,,,,,,,,,,,,,")) << csv[3];
  EXPECT_TRUE(csv[4].ends_with(",day,1,01:00-08:00,209715200,0,true,,,,,,,,,,,,hotspot,Телефон"))
      << csv[4];
  EXPECT_TRUE(csv[5].starts_with("day,2026-12-02,2026-12-02,usb0,104857600,")) << csv[5];
  EXPECT_TRUE(csv[5].ends_with(",day,,,104857600,0,false,,,,,,,,,,,,hotspot,Телефон")) << csv[5];

  const std::vector<std::string> text = Lines(ReportText(report, Locale::Russian()));
  const auto header = std::find_if(
      text.begin(), text.end(), [](const std::string& line) { return line.starts_with("Дата"); });
  ASSERT_NE(header, text.end());
  EXPECT_EQ(*header, "Дата" + std::string(6, ' ') + "  Часы" + std::string(9, ' ') + "  Сеть" +
                         std::string(3, ' ') +
                         "  Интерфейс  Принято  Отправлено  Учтено  Вне пакета  Стоимость");
  ASSERT_EQ(text.end() - header, 4);
  EXPECT_TRUE(header[2].starts_with("01.12.2026  1 01:00-08:00  Телефон  wlan0      "))
      << header[2];
  EXPECT_TRUE(header[3].starts_with("02.12.2026  " + std::string(13, ' ') + "  Телефон  usb0 "))
      << header[3];

  const std::optional<Json> json = ReadJson(ReportJson(report));
  ASSERT_TRUE(json.has_value());
  const Json* rows = json->Member("day_rows");
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->items.size(), 3U);
  EXPECT_EQ(rows->items[1].At("kind"), "day");
  EXPECT_EQ(rows->items[1].At("band"), "1");
  EXPECT_EQ(rows->items[1].At("network"), "hotspot");
  EXPECT_EQ(rows->items[1].At("outside_package"), "true");
  EXPECT_EQ(rows->items[2].At("interface"), "usb0");
  EXPECT_EQ(rows->items[2].At("band"), "null");
}

// A UTF-8 text's width on a terminal: its characters.
std::size_t Characters(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
  }));
}

// Generated ledgers of three interfaces on four networks (one of them an interface that is its
// own network, some never named), with plans that name any of them in any order, or none, and
// the chosen interface or the busiest. Against a model of which rows a plan counts (its
// networks on every interface and the reported interface's rows of no network; with none
// named, every row of the reported interface), every form has exactly the model's rows, each
// with its interface, network and name, their sums, and the plan's networks in its order.
TEST(ReportNetworks, GeneratedLedgersReportTheModelsRowsInEveryForm) {
  std::mt19937_64 random(20270104);
  const auto below = [&random](std::uint64_t n) { return random() % n; };
  const std::vector<std::string> interfaces{"eth0", "usb0", "wlan0"};
  const std::vector<std::string> ids{"n1", "n2", "n3", "usb0"};
  const std::vector<std::string> names{"Телефон", "Кафе, 2", "Дом \"5G\"", "n"};
  for (int run = 0; run < 300; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    LedgerContent ledger;
    for (const std::string& id : ids) {
      if (below(3) != 0)
        ledger.network_names[id] = names[static_cast<std::size_t>(below(names.size()))];
    }
    struct Generated {
      RowOrigin row;
      bool in_period = false;
    };
    std::vector<Generated> generated;
    // Now and then an interface met no network at all: its rows all came before the plan
    // named one, or it was never on one.
    std::set<std::string> without_networks;
    for (const std::string& name : interfaces) {
      if (below(3) == 0) without_networks.insert(name);
    }
    for (int day = -5; day < 16; ++day) {
      const LocalDate date = AddDays({2026, 12, 1}, day);
      for (const std::string& name : interfaces) {
        if (below(3) == 0) {
          const DayTraffic traffic{below(50) * kMb + below(kMb), below(kMb), 1.0};
          ledger.days[name][date] = traffic;
          generated.push_back({{date, name, "", traffic.received, traffic.sent}, day >= 0});
        }
        for (const std::string& id : ids) {
          if (below(4) != 0 || without_networks.contains(name)) continue;
          const DayTraffic traffic{below(50) * kMb + below(kMb), below(kMb), 1.0};
          ledger.band_days[name][{date, kNoBand, id}] = traffic;
          generated.push_back({{date, name, id, traffic.received, traffic.sent}, day >= 0});
        }
      }
    }
    std::vector<std::string> covered;
    for (const std::string& id : ids) {
      if (below(2) == 0) covered.push_back(id);
    }
    std::shuffle(covered.begin(), covered.end(), random);
    const Plan plan = NetworkPlan(covered);
    const std::string chosen =
        below(4) == 0 ? "" : interfaces[static_cast<std::size_t>(below(interfaces.size()))];
    const Report report = MakeReport(ledger, chosen, plan, kNetworkPrices, kToday, Which::kCurrent);
    if (!chosen.empty()) {
      ASSERT_EQ(report.interface_name, chosen);
    }
    const std::string& reported = report.interface_name;

    // The model.
    const auto name_of = [&ledger](const std::string& id) {
      const auto found = ledger.network_names.find(id);
      return found == ledger.network_names.end() ? id : found->second;
    };
    std::vector<RowOrigin> expected;
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    for (const Generated& g : generated) {
      const RowOrigin& row = g.row;
      const bool counted =
          row.network.empty() || covered.empty()
              ? row.interface_name == reported
              : std::find(covered.begin(), covered.end(), row.network) != covered.end();
      if (!g.in_period || !counted) continue;
      expected.push_back(row);
      received += row.received;
      sent += row.sent;
    }
    const auto by_origin = [](const RowOrigin& a, const RowOrigin& b) {
      return std::tie(a.date, a.interface_name, a.network) <
             std::tie(b.date, b.interface_name, b.network);
    };
    std::sort(expected.begin(), expected.end(), by_origin);
    ASSERT_EQ(report.figures.received, received);
    ASSERT_EQ(report.figures.sent, sent);
    const bool networked =
        !covered.empty() || std::any_of(expected.begin(), expected.end(),
                                        [](const RowOrigin& row) { return !row.network.empty(); });

    // The JSON.
    const std::string json_text = ReportJson(report);
    const std::optional<Json> json = ReadJson(json_text);
    ASSERT_TRUE(json.has_value()) << json_text;
    ASSERT_EQ(json->At("received_octets"), std::to_string(received));
    const Json* networks = json->Member("networks");
    ASSERT_EQ(networks != nullptr, networked);
    if (networks != nullptr) {
      ASSERT_EQ(networks->items.size(), covered.size());
      for (std::size_t i = 0; i < covered.size(); ++i) {
        EXPECT_EQ(networks->items[i].At("id"), covered[i]);
        EXPECT_EQ(networks->items[i].At("name"), name_of(covered[i]));
      }
    }
    const Json* json_rows = json->Member("day_rows");
    ASSERT_NE(json_rows, nullptr);
    std::vector<RowOrigin> from_json;
    for (const Json& row : json_rows->items) {
      const std::string network = row.At("network");
      if (!networked) {
        ASSERT_EQ(network, "(missing)");
      } else if (network == "null") {
        EXPECT_EQ(row.At("network_name"), "null");
      } else {
        EXPECT_EQ(row.At("network_name"), name_of(network));
      }
      from_json.push_back(
          {*ParseIsoDate(row.At("date")), networked ? row.At("interface") : reported,
           network == "null" || !networked ? "" : network, std::stoull(row.At("received_octets")),
           std::stoull(row.At("sent_octets"))});
    }
    ASSERT_TRUE(std::is_sorted(from_json.begin(), from_json.end(),
                               [](const auto& a, const auto& b) { return a.date < b.date; }));
    std::sort(from_json.begin(), from_json.end(), by_origin);
    ASSERT_EQ(from_json, expected);

    // The CSV: the period, the plan's networks, the days.
    const std::vector<std::string> csv = Lines(ReportCsv(report));
    ASSERT_EQ(csv.size(), 2 + covered.size() + expected.size());
    std::vector<RowOrigin> from_csv;
    for (std::size_t i = 0; i < csv.size(); ++i) {
      const auto record = CsvRecord(csv[i]);
      ASSERT_TRUE(record.has_value()) << csv[i];
      ASSERT_EQ(record->size(), networked ? 14U : 12U) << csv[i];
      const std::vector<std::string>& field = *record;
      if (i >= 2 && i < 2 + covered.size()) {
        EXPECT_EQ(field[0], "network");
        EXPECT_EQ(field[12], covered[i - 2]);
        EXPECT_EQ(field[13], name_of(covered[i - 2]));
      } else if (i >= 2) {
        EXPECT_EQ(field[0], "day");
        const std::string network = networked ? field[12] : "";
        EXPECT_EQ(networked ? field[13] : "", network.empty() ? "" : name_of(network));
        from_csv.push_back({*ParseIsoDate(field[1]), field[3], network, std::stoull(field[4]),
                            std::stoull(field[5])});
      }
    }
    std::sort(from_csv.begin(), from_csv.end(), by_origin);
    ASSERT_EQ(from_csv, expected);

    // The text: the plan's line, then a table line a row, its network's name after the date.
    const std::vector<std::string> text = Lines(ReportText(report, Locale::Russian()));
    std::string plan_line;
    for (const std::string& id : covered) {
      plan_line += (plan_line.empty() ? "«" : ", «") + name_of(id) + "»";
    }
    const auto line = std::find_if(text.begin(), text.end(), [](const std::string& l) {
      return l.starts_with("Сеть плана:") || l.starts_with("Сети плана:");
    });
    ASSERT_EQ(line != text.end(), !covered.empty());
    if (line != text.end()) {
      EXPECT_TRUE(line->ends_with("  " + plan_line)) << *line;
    }
    const auto table = std::find(text.begin(), text.end(), std::string());
    ASSERT_EQ(text.end() - table,
              expected.empty() ? 0 : static_cast<std::ptrdiff_t>(expected.size()) + 2);
    const bool network_column =
        std::any_of(expected.begin(), expected.end(),
                    [](const RowOrigin& row) { return !row.network.empty(); });
    if (expected.empty() || !network_column) continue;
    std::size_t width = Characters("Сеть");
    std::vector<std::string> shown;
    for (const RowOrigin& row : expected) {
      shown.push_back(row.network.empty() ? "" : name_of(row.network));
      width = std::max(width, Characters(shown.back()));
    }
    // Every row's network name stands after its date; compared as sets, as the rows are.
    std::multiset<std::string> cells;
    for (auto l = table + 2; l != text.end(); ++l) {
      const std::string after_date = l->substr(12);
      std::size_t bytes = 0;
      for (std::size_t characters = 0; characters < width; ++bytes) {
        if ((static_cast<unsigned char>(after_date[bytes]) & 0xC0U) != 0x80U) ++characters;
      }
      while (bytes < after_date.size() &&
             (static_cast<unsigned char>(after_date[bytes]) & 0xC0U) == 0x80U) {
        ++bytes;
      }
      std::string cell = after_date.substr(0, bytes);
      cell.erase(cell.find_last_not_of(' ') + 1);
      cells.insert(cell);
      EXPECT_EQ(after_date.substr(bytes, 2), "  ") << *l;
    }
    EXPECT_EQ(cells, std::multiset<std::string>(shown.begin(), shown.end()));
  }
}

// The run reads the plan's networks from the settings and the rows' networks and their names
// from the ledger's file: the hotspot's December as worked out by hand above.
TEST_F(ReportRun, ReadsThePlansNetworksAndTheRowsNetworksOfTheFile) {
  file.content = LedgerText(NetworkLedger());
  backend.Set("Vellicor", "Config", "interf1.name", "wlan0");
  backend.Set("Vellicor", "Config", "text1.text", "2");
  backend.Set("Vellicor", "Config", "text2.text", "2");
  WritePlan(settings, NetworkPlan({"hotspot"}));
  const Outcome outcome = RunWith({"--report=csv"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(outcome.err.empty()) << outcome.err;
  EXPECT_EQ(outcome.out, kHotspotCsv);
}

}  // namespace
}  // namespace ombrisk::report
