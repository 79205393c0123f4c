// The report keeps only its period's rows of the ledger: the parse with a filter keeps exactly
// the whole parse's rows that the filter takes, with the same last counters, the same damage
// and the same list of it (rows of a day added up past the largest cost included, wherever
// they lie), and the report's three forms are the same as from the whole parse, for ledgers
// generated with many interfaces, periods, duplicates and damage.
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ledger/ledger_text.h"
#include "ledger/plan.h"
#include "persist/settings.h"
#include "persist/stored_prices.h"
#include "report/report.h"
#include "tests/support/fake_ledger_file.h"
#include "tests/support/memory_settings.h"

namespace ombrisk {
namespace {

using testing::FakeLedgerFile;
using testing::MemorySettingsBackend;

constexpr LocalDate kToday{2026, 12, 16};

// The whole parse's content with only the day rows `keep` takes; every interface stays, and
// so do the networks' names.
LedgerContent Kept(LedgerContent content, const DayRowFilter& keep) {
  for (auto& [name, days] : content.days) {
    std::erase_if(days, [&](const auto& day) { return !keep(day.first, name); });
  }
  for (auto& [name, days] : content.band_days) {
    std::erase_if(days, [&](const auto& day) { return !keep(day.first.date, name); });
  }
  // An interface is known by its plain rows; a band's or a network's are kept only when taken.
  std::erase_if(content.band_days, [](const auto& rows) { return rows.second.empty(); });
  return content;
}

void ExpectSameParse(const std::string& text, const DayRowFilter& keep) {
  const LedgerParse whole = ParseLedgerText(text);
  const LedgerParse kept = ParseLedgerText(text, keep);
  EXPECT_EQ(kept.damaged, whole.damaged);
  EXPECT_EQ(kept.damage, whole.damage);
  EXPECT_EQ(kept.content, Kept(whole.content, keep));
}

const std::vector<std::string> kNetworks{"hotspot", "home", "Кафе, 2"};

// Rows of several interfaces over two years, some days twice (two ledgers pasted together),
// some lines damaged; in one ledger of ten, now and then a cost near the largest double. With
// `networks`, rows of the networks above too (one of them never named).
std::string GeneratedLedger(std::mt19937& random, bool networks = false) {
  const bool huge_costs = random() % 10 == 0;
  LedgerContent content;
  const std::vector<std::string> names{"eth0", "wlan0", "ppp0", "Сеть, 2", "=cmd"};
  for (int day = 0; day < 730; day += 1 + static_cast<int>(random() % 9)) {
    for (const std::string& name : names) {
      if (networks && random() % 3 == 0) {
        const std::string& network = kNetworks[random() % kNetworks.size()];
        content.band_days[name][{AddDays({2025, 1, 1}, day), kNoBand, network}] = {
            random() % 100'000'000, random() % 10'000'000, static_cast<double>(random() % 1000)};
      }
      if (random() % 3 == 0) continue;
      const double cost =
          huge_costs && random() % 50 == 0 ? 1.2e308 : static_cast<double>(random() % 1000) / 8;
      content.days[name][AddDays({2025, 1, 1}, day)] = {random() % 100'000'000,
                                                        random() % 10'000'000, cost};
    }
  }
  if (networks) content.network_names = {{"hotspot", "Телефон"}, {"home", "Дом"}};
  content.last["eth0"] = {"boot-A", 123, 456, LocalMoment{kToday, 600}, 2};
  std::string text = LedgerText(content);
  if (random() % 2 == 0) {
    // A second ledger pasted after it: every day of it meets its twin.
    text += LedgerText(content).substr(3);
  }
  // A few lines damaged in place: a digit cut, a field added, a bad date.
  for (int damage = static_cast<int>(random() % 4); damage > 0; --damage) {
    const std::size_t at = text.find("\r\n", random() % text.size());
    if (at == std::string::npos || at < 3) continue;
    switch (random() % 3) {
      case 0:
        text.insert(at, ",x");
        break;
      case 1:
        text.insert(at - 2, 1, '"');
        break;
      default:
        text[at - 1] = 'z';
        break;
    }
  }
  if (random() % 4 == 0) text.resize(text.size() - 1 - random() % 40);  // cut short
  return text;
}

TEST(LedgerTextFilter, KeepsWhatTheWholeParseKeepsAndReportsTheSameDamage) {
  std::mt19937 random(2026'12'16);
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    const std::string text = GeneratedLedger(random);
    const Period period = PeriodContaining(AddDays(kToday, -static_cast<int>(random() % 700)),
                                           1 + static_cast<int>(random() % 31));
    ExpectSameParse(text, [&period](const LocalDate& date, const std::string&) {
      return period.Contains(date);
    });
    ExpectSameParse(text, [](const LocalDate&, const std::string& name) { return name == "ppp0"; });
  }
}

// The same with rows of networks: a network's name is kept though none of its rows is.
TEST(LedgerTextFilter, KeepsTheRowsOfNetworksAndTheirNamesAsTheWholeParse) {
  std::mt19937 random(2027'01'04);
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    const std::string text = GeneratedLedger(random, true);
    const Period period = PeriodContaining(AddDays(kToday, -static_cast<int>(random() % 700)),
                                           1 + static_cast<int>(random() % 31));
    ExpectSameParse(text, [&period](const LocalDate& date, const std::string&) {
      return period.Contains(date);
    });
  }
  LedgerContent content;
  content.band_days["wlan0"][{{2026, 11, 2}, kNoBand, "hotspot"}] = {1, 1, 0.0};
  content.network_names["hotspot"] = "Телефон";
  const LedgerParse kept =
      ParseLedgerText(LedgerText(content),
                      [](const LocalDate& date, const std::string&) { return date == kToday; });
  EXPECT_EQ(kept.content.network_names, content.network_names);
  const auto rows = kept.content.band_days.find("wlan0");
  EXPECT_TRUE(rows == kept.content.band_days.end() || rows->second.empty());
}

// Two rows of a day far outside the period whose costs add up past the largest double: the
// whole parse skips the second as damage, and so must one that keeps none of them.
TEST(LedgerTextFilter, RowsLeftOutThatAddUpPastTheLargestCostAreDamageAllTheSame) {
  LedgerContent content;
  content.days["eth0"][{2020, 1, 1}] = {1, 1, 1.5e308};
  content.days["eth0"][kToday] = {1, 1, 1.0};
  // Pasted after it without its byte-order mark: a second header, every day again.
  const std::string text = LedgerText(content) + LedgerText(content).substr(3);
  const DayRowFilter today_only = [](const LocalDate& date, const std::string&) {
    return date == kToday;
  };
  const LedgerParse kept = ParseLedgerText(text, today_only);
  ASSERT_TRUE(kept.damaged);
  ASSERT_EQ(kept.damage.size(), 1u);
  EXPECT_EQ(kept.damage[0].reason, "skipped: a cost past what adds up");
  EXPECT_EQ(kept.damage, ParseLedgerText(text).damage);
  EXPECT_EQ(kept.content.days.at("eth0"), (std::map<LocalDate, DayTraffic>{{kToday, {2, 2, 2.0}}}));
}

// The report from the rows of its period is the report from the whole parse, in every form,
// with the chosen interface or the busiest, for the current and the previous period; with
// `networks`, of ledgers with rows of networks and plans that name some of them.
void ExpectTheWholeParsesFigures(bool networks) {
  std::mt19937 random(networks ? 4'1'2027 : 16'12'2026);
  for (int round = 0; round < 80; ++round) {
    SCOPED_TRACE(round);
    MemorySettingsBackend backend;
    SettingsStore settings{backend};
    Plan plan{1 + static_cast<int>(random() % 31), static_cast<double>(random() % 3) * 100,
              static_cast<double>(random() % 3) * 1000, static_cast<double>(random() % 2) * 900};
    if (networks) {
      for (const std::string& network : kNetworks) {
        if (random() % 2 == 0) plan.networks.push_back(network);
      }
    }
    WritePlan(settings, plan);
    backend.Set("Vellicor", "Config", "text1.text", "1.5");
    backend.Set("Vellicor", "Config", "text2.text", "0.5");
    if (random() % 2 == 0) backend.Set("Vellicor", "Config", "interf1.name", "wlan0");
    FakeLedgerFile file;
    file.content = GeneratedLedger(random, networks);
    const LocalDate today = AddDays(kToday, -static_cast<int>(random() % 700));
    const LedgerParse whole = ParseLedgerText(*file.content);
    for (const report::Which which : {report::Which::kCurrent, report::Which::kPrevious}) {
      const report::Report expected =
          report::MakeReport(whole.content, settings.Read(settings::kInterfaceName), plan,
                             ReadStoredPrices(settings, Locale::Russian()), today, which);
      const std::string period = which == report::Which::kCurrent ? "current" : "previous";
      struct Form {
        const char* option;
        std::string out;
      };
      const Form forms[] = {
          {"--report", report::ReportText(expected, Locale::Russian())},
          {"--report=csv", report::ReportCsv(expected)},
          {"--report=json", report::ReportJson(expected)},
      };
      for (const Form& form : forms) {
        SCOPED_TRACE(std::string(form.option) + " --period=" + period);
        const report::Outcome outcome =
            report::Run(report::ParseCommandLine({form.option, "--period=" + period}), "ombrisk",
                        "1", file, settings, Locale::Russian(), today);
        EXPECT_EQ(outcome.status, report::kStatusOk);
        EXPECT_EQ(outcome.out, form.out);
        EXPECT_EQ(outcome.err.empty(), !whole.damaged);
      }
    }
  }
}

TEST(ReportReading, TheFiguresAreTheWholeParsesForGeneratedLedgers) {
  ExpectTheWholeParsesFigures(false);
}

TEST(ReportReading, WithNetworksTheFiguresAreTheWholeParsesForGeneratedLedgers) {
  ExpectTheWholeParsesFigures(true);
}

// Without traffic in the period every interface is as busy as the next: the first by name
// is reported, as from the whole ledger, though none of its rows is the period's.
TEST(ReportReading, AnInterfaceWithoutRowsInThePeriodIsStillOneOfTheLedgers) {
  LedgerContent content;
  content.days["aaa"][{2026, 11, 3}] = {5, 5, 0.0};
  content.days["eth0"][{2026, 10, 3}] = {7, 7, 0.0};
  MemorySettingsBackend backend;
  SettingsStore settings{backend};
  FakeLedgerFile file;
  file.content = LedgerText(content);
  const report::Outcome outcome =
      report::Run(report::ParseCommandLine({"--report=json"}), "ombrisk", "1", file, settings,
                  Locale::Russian(), kToday);
  EXPECT_NE(outcome.out.find("\"interface\": \"aaa\",\n"), std::string::npos) << outcome.out;
}

}  // namespace
}  // namespace ombrisk
