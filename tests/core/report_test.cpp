// The command-line report: its options, the three forms worked out by hand from a fixed ledger
// and a fixed day, the interface it picks, the previous period, an empty ledger, the escaping
// of names, and the run over a ledger file that is missing, unreadable or damaged, which it
// only ever reads.
#include "window/report.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "ledger/ledger_text.h"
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
  // come at 2.5 roubles a megabyte: 9.375 more, 19.375.
  const Report report = MakeReport(FixedLedger(), "", Plan{}, kPrices, kToday, Which::kCurrent);
  EXPECT_EQ(ReportCsv(report),
            "record,first,last,interface,received_octets,sent_octets,cost_roubles,"
            "projected_octets,projected_cost_roubles,included_left_mb,budget_left_roubles\n"
            "current,2026-12-01,2026-12-31,eth0,3145728,1048576,10,8126464,19.375,,\n"
            "day,2026-12-01,2026-12-01,eth0,2097152,1048576,7,,,,\n"
            "day,2026-12-10,2026-12-10,eth0,1048576,0,3,,,,\n");
}

TEST(Report, CsvOfAPlanShowsWhatIsLeft) {
  // A 5 MB allowance of which 4 are used: 1 left; a budget of 20 against the fee of 12: 8 left.
  // Traffic within the allowance is charged nothing; 2.75 MB beyond it to come, 6.875 roubles.
  const Plan plan{1, 12.0, 5.0, 20.0};
  const Report report = MakeReport(FixedLedger(), "eth0", plan, kPrices, kToday, Which::kCurrent);
  EXPECT_EQ(ReportCsv(report),
            "record,first,last,interface,received_octets,sent_octets,cost_roubles,"
            "projected_octets,projected_cost_roubles,included_left_mb,budget_left_roubles\n"
            "current,2026-12-01,2026-12-31,eth0,3145728,1048576,12,8126464,18.875,1,8\n"
            "day,2026-12-01,2026-12-01,eth0,2097152,1048576,0,,,,\n"
            "day,2026-12-10,2026-12-10,eth0,1048576,0,0,,,,\n");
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
                      "  \"included_left_mb\": 4,\n  \"budget_left_roubles\": null,\n"),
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
      ASSERT_EQ(record->size(), 11U) << csv;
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

}  // namespace
}  // namespace ombrisk::report
