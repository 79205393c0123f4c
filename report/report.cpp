#include "report/report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ledger/ledger_text.h"
#include "ledger/plan_texts.h"
#include "ledger/tariff.h"
#include "ledger/tariff_rules.h"
#include "persist/settings.h"
#include "persist/stored_prices.h"
#include "stats/sums.h"
#include "text/amount_text.h"
#include "text/conversions.h"
#include "text/escapes.h"
#include "text/number_format.h"
#include "text/utf.h"

namespace ombrisk::report {
namespace {

constexpr std::string_view kReportOption = "--report";
constexpr std::string_view kPeriodOption = "--period";

bool IsOurs(std::string_view argument) {
  return argument == "--help" || argument == "-h" || argument == "--version" ||
         argument == kReportOption || argument.starts_with("--report=") ||
         argument == kPeriodOption || argument.starts_with("--period=");
}

Options UsageError(std::string error) {
  Options options;
  options.action = Action::kUsageError;
  options.error = std::move(error);
  return options;
}

// ---- text ----

// The width of a text on a terminal: its characters, not its bytes.
std::size_t Width(std::string_view text) {
  std::size_t width = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) ++width;
  }
  return width;
}

void PadRight(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  out.append(width - Width(text), ' ');
}

void PadLeft(std::string& out, std::string_view text, std::size_t width) {
  out.append(width - Width(text), ' ');
  out += text;
}

// ---- csv and json numbers ----

// A finite number as the point writes it, never in exponent form; empty otherwise.
std::string PlainNumber(double value) {
  if (!std::isfinite(value)) return {};
  if (value == 0.0) return "0";  // no "-0"
  return ShortestFixedText(value);
}

std::string JsonNumber(double value) {
  std::string text = PlainNumber(value);
  return text.empty() ? "null" : text;
}

std::string JsonOptional(const std::optional<double>& value) {
  return value ? JsonNumber(*value) : "null";
}

constexpr std::uint64_t kMostOctets = std::numeric_limits<std::uint64_t>::max();

// Octets projected as a whole number: the projection is an estimate of a count. It is never
// below the octets counted so far, and as the period's figures do, it stops at the largest
// count a figure holds (2^64 - 1) instead of wrapping.
std::string ProjectedOctets(const PeriodFigures& figures) {
  const double projected = figures.projection->octets;
  if (std::isnan(projected) || projected < 0.0) return {};
  const std::uint64_t so_far = SaturatingAdd(figures.received, figures.sent);
  // 2^64 is the first double past every count: anything from it on stops at the largest.
  constexpr double kPastEveryCount = 18446744073709551616.0;
  const double rounded = std::round(projected);
  const std::uint64_t octets =
      rounded >= kPastEveryCount ? kMostOctets : static_cast<std::uint64_t>(rounded);
  return std::to_string(std::max(octets, so_far));
}

// A period's received and sent octets of one interface, exactly, past 2^64 as well: the
// busiest interface is the one with the most, even where a figure of its own stops at 2^64 - 1.
struct WideOctets {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  void Add(std::uint64_t octets) {
    low += octets;
    if (low < octets) ++high;  // carried
  }
  bool operator>(const WideOctets& other) const {
    return std::pair{high, low} > std::pair{other.high, other.low};
  }
};

constexpr std::string_view kNoInterface = "нет данных";
// The CSV's columns: the period's twelve, and with a tariff seventeen more.
constexpr std::size_t kCsvColumns = 12;
constexpr std::size_t kTariffCsvColumns = 29;
constexpr std::string_view kBusiestNote = " (больше всего трафика за период)";

// ---- the tariff's rows ----

// Whether the report speaks of a tariff: one is set, the operator's figure was typed, or the
// period's rows were made by one (a tariff since taken away still shows what it billed). Else
// every form is what it was before tariffs.
bool Tariffed(const Report& report) {
  const PeriodFigures& figures = report.figures;
  if (report.plan.tariff.IsSet() || !figures.corrections.empty() || !figures.blocks.empty()) {
    return true;
  }
  return std::any_of(figures.day_rows.begin(), figures.day_rows.end(), [](const DayCharge& day) {
    return day.band != kNoBand || day.outside_package;
  });
}

// ---- the networks ----

// Whether the report speaks of networks: the plan names some, or a row of the period was
// recorded on one (a plan's networks since taken away still leave where the rows came from).
// Else every form is what it was before networks.
bool Networked(const Report& report) {
  if (!report.plan.networks.empty()) return true;
  const std::vector<DayCharge>& days = report.figures.day_rows;
  return std::any_of(days.begin(), days.end(),
                     [](const DayCharge& day) { return !day.network.empty(); });
}

// A network's name as the ledger last noted it, else its id: the ledger notes no name that is
// the id itself.
const std::string& NetworkName(const Report& report, const std::string& id) {
  const auto found = report.network_names.find(id);
  return found == report.network_names.end() ? id : found->second;
}

// The interface a day row passed: the reported one where the figures do not say.
const std::string& RowInterface(const Report& report, const DayCharge& day) {
  return day.interface_name.empty() ? report.interface_name : day.interface_name;
}

// The name the interface a day row passed is shown by, as the reported one is.
const std::string& RowShownName(const Report& report, const DayCharge& day) {
  const std::string& name = RowInterface(report, day);
  if (name == report.interface_name) return report.shown_name;
  const auto found = report.shown_names.find(name);
  return found == report.shown_names.end() ? name : found->second;
}

// The text's line of the plan's networks: "Сеть плана:" "«Телефон»", or for several
// "Сети плана:" "«Телефон», «Работа»", in the plan's order.
std::pair<std::string, std::string> PlanNetworksRow(const Report& report) {
  const std::vector<std::string>& networks = report.plan.networks;
  std::string names;
  for (const std::string& id : networks) {
    if (!names.empty()) names += ", ";
    names += "«" + VisibleControls(NetworkName(report, id)) + "»";
  }
  return {networks.size() == 1 ? "Сеть плана:" : "Сети плана:", names};
}

// Money to the kopeck, as every other amount of the report is.
double Kopecked(double roubles) {
  return std::isfinite(roubles) ? std::round(roubles * 100.0) / 100.0 : roubles;
}

// Octets held as a double (sums over rows, corrections) as a whole number.
std::string WholeOctets(double octets) { return PlainNumber(std::round(octets)); }

std::string Flag(bool value) { return value ? "true" : "false"; }

// The period's billed octets of each direction, added up to the largest count.
std::pair<std::uint64_t, std::uint64_t> BilledSums(const PeriodFigures& figures) {
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
  for (const DayCharge& day : figures.day_rows) {
    received = SaturatingAdd(received, day.billed_received);
    sent = SaturatingAdd(sent, day.billed_sent);
  }
  return {received, sent};
}

// The operator's figure of octets: ours with the corrections' octets, never below none.
double OperatorOctets(const PeriodFigures& figures) {
  return std::max(0.0, figures.billed_octets + figures.corrected_octets);
}

// A period's rows in date order, each date's days (by band), then the blocks bought on it,
// then the corrections typed on it in the order typed.
struct Row {
  enum class Kind { kDay, kBlock, kCorrection };
  Kind kind = Kind::kDay;
  LocalDate date;
  const DayCharge* day = nullptr;
  const BlockBought* block = nullptr;
  const CorrectionCharge* correction = nullptr;
};

std::vector<Row> Rows(const PeriodFigures& figures) {
  std::vector<Row> rows;
  for (const DayCharge& day : figures.day_rows) rows.push_back({Row::Kind::kDay, day.date, &day});
  for (const BlockBought& block : figures.blocks) {
    rows.push_back({Row::Kind::kBlock, block.date, nullptr, &block});
  }
  for (const CorrectionCharge& correction : figures.corrections) {
    rows.push_back({Row::Kind::kCorrection, correction.date, nullptr, nullptr, &correction});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return std::pair{a.date, a.kind} < std::pair{b.date, b.kind};
  });
  return rows;
}

std::string_view KindText(Row::Kind kind) {
  switch (kind) {
    case Row::Kind::kBlock:
      return "block";
    case Row::Kind::kCorrection:
      return "correction";
    case Row::Kind::kDay:
      break;
  }
  return "day";
}

// A number with its sign always written: "+112", "-50", "+12,50".
std::string Signed(std::string number, double value) {
  if (value > 0.0) return "+" + number;
  return number;
}

}  // namespace

std::string BandHours(const Tariff& tariff, int band) {
  if (band < 0 || band >= kMaxTariffBands) return {};
  const std::optional<TariffBand>& hours = tariff.bands[static_cast<std::size_t>(band)];
  if (!hours) return {};
  return MinuteText(hours->start_minute) + "-" + MinuteText(hours->end_minute);
}

std::string BandText(const Tariff& tariff, int band) {
  if (band == kNoBand) return {};
  std::string text = std::to_string(band + 1);
  const std::string hours = BandHours(tariff, band);
  if (!hours.empty()) text += " " + hours;
  return text;
}

std::string BlockLine(const BlockBought& block, const Locale& locale) {
  return "Блок " +
         FormatGrouped(block.megabytes, block.megabytes == std::floor(block.megabytes) ? 0 : 1,
                       locale) +
         " " + std::string(kMegabytesWord) + ": " + MoneyText(block.price, locale);
}

std::string CorrectionLine(const CorrectionCharge& correction, double octets_per_megabyte,
                           const Locale& locale) {
  std::string text = "Поправка по оператору: ";
  const double megabytes = static_cast<double>(correction.octets) / octets_per_megabyte;
  const bool octets = correction.octets != 0;
  const bool roubles = Kopecked(correction.roubles) != 0.0;
  if (octets || !roubles) text += Signed(MegabytesText(megabytes, locale), megabytes);
  if (octets && roubles) text += ", ";
  if (roubles) text += Signed(MoneyText(correction.roubles, locale), correction.roubles);
  return text;
}

Options ParseCommandLine(const std::vector<std::string>& arguments, ToolkitArguments toolkit) {
  bool ours = false;
  for (const std::string& argument : arguments) ours = ours || IsOurs(argument);
  if (!ours && (toolkit == ToolkitArguments::kTaken || arguments.empty())) return {};

  Options options;
  bool report = false;
  bool period = false;
  bool help = false;
  bool version = false;
  for (const std::string& argument : arguments) {
    const std::string_view text = argument;
    if (text == "--help" || text == "-h") {
      help = true;
    } else if (text == "--version") {
      version = true;
    } else if (text == kReportOption || text.starts_with("--report=")) {
      report = true;
      const std::string_view format =
          text == kReportOption ? "text" : text.substr(kReportOption.size() + 1);
      if (format == "text") {
        options.format = Format::kText;
      } else if (format == "csv") {
        options.format = Format::kCsv;
      } else if (format == "json") {
        options.format = Format::kJson;
      } else {
        return UsageError("unknown report format: " + std::string(format));
      }
    } else if (text.starts_with("--period=")) {
      period = true;
      const std::string_view which = text.substr(kPeriodOption.size() + 1);
      if (which == "current") {
        options.which = Which::kCurrent;
      } else if (which == "previous") {
        options.which = Which::kPrevious;
      } else {
        return UsageError("unknown period: " + std::string(which));
      }
    } else if (text == kPeriodOption) {
      return UsageError("--period needs a value: --period=current or --period=previous");
    } else {
      return UsageError("unknown option: " + argument);
    }
  }
  // --help and --version answer whatever else was asked.
  if (help) {
    options.action = Action::kHelp;
  } else if (version) {
    options.action = Action::kVersion;
  } else if (report) {
    options.action = Action::kReport;
  } else if (period) {
    return UsageError("--period goes with --report");
  }
  return options;
}

std::string UsageText(std::string_view program) {
  const std::string name(program);
  return "Usage: " + name + "                      start the traffic meter's window\n" + "       " +
         name + " --report[=FORMAT] [--period=PERIOD]\n" + "       " + name +
         " --help | --version\n" +
         "\n"
         "  --report[=FORMAT]  print the billing period's traffic and cost and exit;\n"
         "                     FORMAT is text (the default), csv or json\n"
         "  --period=PERIOD    current (the default) or previous\n"
         "  --help, -h         print this help and exit\n"
         "  --version          print the version and exit\n"
         "\n"
         "Exit status: 0 done, 1 no ledger or it cannot be read, 2 a bad command line.\n";
}

std::string VersionText(std::string_view program, std::string_view version) {
  std::string text(program);
  text += ' ';
  text += version;
  text += '\n';
  return text;
}

Period ReportedPeriod(const Plan& plan, const LocalDate& today, Which which) {
  const Period current = PeriodContaining(today, plan.start_day);
  return which == Which::kCurrent ? current : PreviousPeriod(current, plan.start_day);
}

Report MakeReport(const LedgerContent& ledger, const std::string& chosen, const Plan& plan,
                  const Prices& prices, const LocalDate& today, Which which) {
  Report report;
  report.which = which;
  report.plan = plan;
  report.prices = prices;
  const Period period = ReportedPeriod(plan, today, which);
  // The period's figures as the dialog has them on the period's last day when it is over.
  const LocalDate day = which == Which::kCurrent ? today : period.last;

  if (!chosen.empty()) {
    report.interface_name = chosen;
    report.interface_chosen = true;
  } else {
    // Every row of the period counts, those of the tariff's bands too.
    std::map<std::string, WideOctets> octets;
    for (const auto& [name, days] : ledger.days) {
      WideOctets& sum = octets[name];
      for (const auto& [date, traffic] : days) {
        if (!period.Contains(date)) continue;
        sum.Add(traffic.received);
        sum.Add(traffic.sent);
      }
    }
    for (const auto& [name, days] : ledger.band_days) {
      WideOctets& sum = octets[name];
      for (const auto& [band_day, traffic] : days) {
        if (!period.Contains(band_day.date)) continue;
        sum.Add(traffic.received);
        sum.Add(traffic.sent);
      }
    }
    WideOctets most;
    for (const auto& [name, sum] : octets) {
      if (report.interface_name.empty() || sum > most) {
        report.interface_name = name;
        most = sum;
      }
    }
  }
  if (!report.interface_name.empty()) report.shown_name = ShownName(ledger, report.interface_name);
  // In kopecks, as the dialog shows them: in every form the days add up to the cost shown.
  report.figures = ShownFigures(
      CurrentPeriodFigures(ledger, report.interface_name, plan, day, prices.in, prices.out), plan);
  if (which == Which::kPrevious) report.figures.projection.reset();
  const auto note_network = [&](const std::string& id) {
    const auto name = ledger.network_names.find(id);
    if (name != ledger.network_names.end()) report.network_names.insert(*name);
  };
  for (const std::string& id : plan.networks) note_network(id);
  for (const DayCharge& row : report.figures.day_rows) {
    if (!row.network.empty()) note_network(row.network);
    if (!row.interface_name.empty() && row.interface_name != report.interface_name) {
      report.shown_names.try_emplace(row.interface_name, ShownName(ledger, row.interface_name));
    }
  }
  return report;
}

namespace {

// The period's rows as an aligned table after a blank line: a day's cells, a block's or a
// correction's line after its date alone. The texts (the band's hours, the network's and the
// interface's names) stand to the left after the date, the figures to the right.
void AppendDayTable(std::string& out, const Report& report, bool tariffed, const Locale& locale) {
  const Tariff& tariff = report.plan.tariff;
  const std::vector<Row> period_rows = Rows(report.figures);
  if (period_rows.empty()) return;
  const std::vector<DayCharge>& days = report.figures.day_rows;
  // The network's column once a row has one; the interface's once a row passed another than
  // the reported one, which only a row of a network does.
  const bool network_column = std::any_of(
      days.begin(), days.end(), [](const DayCharge& day) { return !day.network.empty(); });
  const bool interface_column =
      std::any_of(days.begin(), days.end(), [&report](const DayCharge& day) {
        return RowInterface(report, day) != report.interface_name;
      });
  const std::size_t names_at = tariffed ? 2 : 1;
  const std::size_t texts_end =
      names_at + (network_column ? 1U : 0U) + (interface_column ? 1U : 0U);
  const auto with_names = [&](std::vector<std::string> cells, std::string network,
                              std::string interface_name) {
    auto at = cells.begin() + static_cast<std::ptrdiff_t>(names_at);
    if (network_column) at = cells.insert(at, std::move(network)) + 1;
    if (interface_column) cells.insert(at, std::move(interface_name));
    return cells;
  };
  // A day's cells; a block's or a correction's line stands after its date alone.
  std::vector<std::vector<std::string>> table;
  if (tariffed) {
    table.push_back(with_names(
        {std::string(kDayHeaders[0]), "Часы", std::string(kDayHeaders[1]),
         std::string(kDayHeaders[2]), "Учтено", "Вне пакета", std::string(kDayHeaders[3])},
        "Сеть", "Интерфейс"));
  } else {
    table.push_back(
        with_names(std::vector<std::string>(std::begin(kDayHeaders), std::end(kDayHeaders)), "Сеть",
                   "Интерфейс"));
  }
  for (const Row& row : period_rows) {
    if (row.kind == Row::Kind::kBlock) {
      table.push_back({ShortDateText(row.date, locale), BlockLine(*row.block, locale)});
      continue;
    }
    if (row.kind == Row::Kind::kCorrection) {
      table.push_back({ShortDateText(row.date, locale),
                       CorrectionLine(*row.correction, tariff.OctetsPerMegabyte(), locale)});
      continue;
    }
    const DayCharge& day = *row.day;
    std::vector<std::string> cells = DayRowTexts(day, locale);
    if (tariffed) {
      cells.insert(cells.begin() + 1, BandText(tariff, day.band));
      cells.insert(cells.end() - 1,
                   {TrafficText(SaturatingAdd(day.billed_received, day.billed_sent), locale),
                    day.outside_package ? "да" : ""});
    }
    // Names may hold terminal escapes, as an interface's may: shown, never acted on.
    table.push_back(with_names(
        std::move(cells),
        day.network.empty() ? std::string() : VisibleControls(NetworkName(report, day.network)),
        VisibleControls(RowShownName(report, day))));
  }
  const std::size_t columns = table.front().size();
  std::vector<std::size_t> widths(columns, 0);
  for (const auto& row : table) {
    if (row.size() != columns) {
      widths[0] = std::max(widths[0], Width(row[0]));
      continue;
    }
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Width(row[i]));
  }
  out += '\n';
  for (const auto& row : table) {
    // the date to the left, the figures to the right, two blanks between columns; the texts
    // after the date to the left as text is
    PadRight(out, row[0], widths[0]);
    if (row.size() != columns) {
      out += "  ";
      out += row[1];
      out += '\n';
      continue;
    }
    for (std::size_t i = 1; i < row.size(); ++i) {
      out += "  ";
      if (i < texts_end) {
        PadRight(out, row[i], widths[i]);
      } else {
        PadLeft(out, row[i], widths[i]);
      }
    }
    out += '\n';
  }
}

}  // namespace

std::string ReportText(const Report& report, const Locale& locale) {
  const PeriodFigures& figures = report.figures;
  const bool tariffed = Tariffed(report);
  const Tariff& tariff = report.plan.tariff;
  std::string out = report.which == Which::kCurrent ? "Период: " : "Прошлый период: ";
  out += ShortDateText(figures.period.first, locale);
  out += " - ";
  out += ShortDateText(figures.period.last, locale);
  out += '\n';

  // A name may hold terminal escapes (the kernel takes any name): shown, never acted on.
  std::string interface_text = report.interface_name.empty() ? std::string(kNoInterface)
                                                             : VisibleControls(report.shown_name);
  if (!report.interface_name.empty() && !report.interface_chosen) interface_text += kBusiestNote;
  std::vector<std::pair<std::string, std::string>> rows =
      PeriodFigureRows(figures, interface_text, locale);
  // The plan's networks after the interface: the plan follows them, whichever it is.
  if (!report.plan.networks.empty()) {
    rows.insert(rows.empty() ? rows.end() : rows.begin() + 1, PlanNetworksRow(report));
  }
  if (tariffed) {
    const double megabyte = tariff.OctetsPerMegabyte();
    rows.emplace_back("Абонентская плата:", MoneyText(Kopecked(figures.fee), locale));
    if (!figures.blocks.empty() || tariff.after_package == AfterPackage::kBlocks) {
      rows.emplace_back("Куплено блоков:", std::to_string(figures.blocks.size()) + " на " +
                                               MoneyText(Kopecked(figures.blocks_sum), locale));
    }
    if (!figures.corrections.empty()) {
      // Ours as the ledger counted and billed it, the operator's with the corrections.
      rows.emplace_back("По нашему счёту:",
                        SizeText(figures.billed_octets / megabyte, locale) + ", " +
                            MoneyText(Kopecked(figures.uncorrected_cost), locale));
      rows.emplace_back("По оператору:", SizeText(OperatorOctets(figures) / megabyte, locale) +
                                             ", " + MoneyText(Kopecked(figures.cost), locale));
    }
  }
  std::size_t label_width = 0;
  for (const auto& row : rows) label_width = std::max(label_width, Width(row.first));
  for (const auto& [label, value] : rows) {
    PadRight(out, label, label_width + 2);
    out += value;
    out += '\n';
  }
  if (tariffed && figures.speed_cut) {
    out += SpeedCutText();
    out += '\n';
  }

  AppendDayTable(out, report, tariffed, locale);
  return out;
}

std::string ReportCsv(const Report& report) {
  const PeriodFigures& figures = report.figures;
  const bool tariffed = Tariffed(report);
  const Tariff& tariff = report.plan.tariff;
  const std::string name = CsvField(VisibleControls(report.shown_name));
  std::string out =
      "record,first,last,interface,received_octets,sent_octets,cost_roubles,projected_octets,"
      "projected_cost_roubles,included_left_mb,budget_left_roubles,budget_over_roubles";
  if (tariffed) {
    out +=
        ",kind,band,band_hours,billed_received_octets,billed_sent_octets,outside_package,"
        "block_mb,fee_roubles,blocks_bought,blocks_roubles,corrected_octets,corrected_roubles,"
        "our_octets,our_cost_roubles,operator_octets,operator_cost_roubles,speed_cut";
  }
  const bool networked = Networked(report);
  // The network's two columns come last, after the tariff's where there are those.
  const std::size_t network_at = tariffed ? kTariffCsvColumns : kCsvColumns;
  const std::size_t columns = networked ? network_at + 2 : network_at;
  if (networked) out += ",network,network_name";
  out += '\n';
  out += report.which == Which::kCurrent ? "current" : "previous";
  out += ',' + IsoText(figures.period.first) + ',' + IsoText(figures.period.last) + ',' + name;
  out += ',' + std::to_string(figures.received) + ',' + std::to_string(figures.sent);
  out += ',' + PlainNumber(figures.cost);
  out += ',' + (figures.projection ? ProjectedOctets(figures) : std::string());
  out += ',' + (figures.projection ? PlainNumber(figures.projection->cost) : std::string());
  out += ',' + (figures.included_left_mb ? PlainNumber(*figures.included_left_mb) : std::string());
  out += ',' + (figures.budget_left ? PlainNumber(*figures.budget_left) : std::string());
  out += ',' + (figures.budget_over ? PlainNumber(*figures.budget_over) : std::string());
  if (tariffed) {
    const auto [billed_received, billed_sent] = BilledSums(figures);
    for (const std::string& field :
         {std::string("period"), std::string(), std::string(), std::to_string(billed_received),
          std::to_string(billed_sent), std::string(), std::string(),
          PlainNumber(Kopecked(figures.fee)), std::to_string(figures.blocks.size()),
          PlainNumber(Kopecked(figures.blocks_sum)), WholeOctets(figures.corrected_octets),
          PlainNumber(Kopecked(figures.corrected_roubles)), WholeOctets(figures.billed_octets),
          PlainNumber(Kopecked(figures.uncorrected_cost)), WholeOctets(OperatorOctets(figures)),
          PlainNumber(figures.cost), Flag(figures.speed_cut)}) {
      out += ',';
      out += field;
    }
  }
  if (networked) out += ",,";
  out += '\n';
  const auto write = [&out](const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) out += ',';
      out += fields[i];
    }
    out += '\n';
  };
  // The plan's networks, a record each after the period's, in the plan's order: of the
  // period, on no interface of their own.
  for (const std::string& id : report.plan.networks) {
    std::vector<std::string> fields{"network", IsoText(figures.period.first),
                                    IsoText(figures.period.last)};
    fields.resize(columns);
    if (tariffed) fields[12] = "network";
    fields[network_at] = CsvField(VisibleControls(id));
    fields[network_at + 1] = CsvField(VisibleControls(NetworkName(report, id)));
    write(fields);
  }
  // On every other row the period's columns from the projection on are empty, and so are
  // the period's totals.
  for (const Row& row : Rows(figures)) {
    const std::string date = IsoText(row.date);
    std::vector<std::string> fields{std::string(KindText(row.kind)), date, date, name};
    fields.resize(columns);
    switch (row.kind) {
      case Row::Kind::kDay: {
        const DayCharge& day = *row.day;
        if (networked) {
          // The interface the day passed, which under a plan sold for a network need not be
          // the reported one.
          fields[3] = CsvField(VisibleControls(RowShownName(report, day)));
          if (!day.network.empty()) {
            fields[network_at] = CsvField(VisibleControls(day.network));
            fields[network_at + 1] = CsvField(VisibleControls(NetworkName(report, day.network)));
          }
        }
        fields[4] = std::to_string(day.received);
        fields[5] = std::to_string(day.sent);
        fields[6] = PlainNumber(day.charged);
        if (tariffed) {
          fields[12] = "day";
          if (day.band != kNoBand) fields[13] = std::to_string(day.band + 1);
          fields[14] = BandHours(tariff, day.band);
          fields[15] = std::to_string(day.billed_received);
          fields[16] = std::to_string(day.billed_sent);
          fields[17] = Flag(day.outside_package);
        }
        break;
      }
      case Row::Kind::kBlock:
        fields[6] = PlainNumber(Kopecked(row.block->price));
        fields[12] = "block";
        fields[18] = PlainNumber(row.block->megabytes);
        break;
      case Row::Kind::kCorrection:
        fields[6] = PlainNumber(Kopecked(row.correction->roubles));
        fields[12] = "correction";
        fields[22] = std::to_string(row.correction->octets);
        fields[23] = PlainNumber(Kopecked(row.correction->roubles));
        break;
    }
    write(fields);
  }
  return out;
}

std::string JsonString(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.front());
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20U) {
      out += "\\u00";
      out += kHex[c >> 4U];
      out += kHex[c & 0xFU];
    } else if (c >= 0x80U) {
      const std::size_t length = Utf8SequenceLength(text);
      if (length == 0) {
        out += "\\ufffd";
        text.remove_prefix(1);
      } else {
        out += text.substr(0, length);
        text.remove_prefix(length);
      }
      continue;
    } else {
      out += static_cast<char>(c);
    }
    text.remove_prefix(1);
  }
  out += '"';
  return out;
}

namespace {

// The tariff's bands as it has them now, by their numbers.
std::string JsonBands(const Tariff& tariff) {
  std::string bands = "[";
  for (std::size_t i = 0; i < tariff.bands.size(); ++i) {
    const std::optional<TariffBand>& band = tariff.bands[i];
    if (!band) continue;
    bands += bands.size() == 1 ? "\n" : ",\n";
    bands += R"(    {"band": )" + std::to_string(i + 1) + R"(, "hours": ")" +
             BandHours(tariff, static_cast<int>(i)) + R"(", "received_roubles_per_mb": )" +
             JsonNumber(band->price_in) + R"(, "sent_roubles_per_mb": )" +
             JsonNumber(band->price_out) + R"(, "uses_package": )" + Flag(band->uses_package) + "}";
  }
  bands += bands.size() == 1 ? "]" : "\n  ]";
  return bands;
}

// One of the period's rows as the JSON's `day_rows` hold it; with a tariff, of its kind.
std::string JsonRow(const Row& row, const Report& report, bool tariffed, bool networked) {
  const Tariff& tariff = report.plan.tariff;
  std::string json = "    {";
  if (tariffed) {
    json += R"("kind": ")";
    json += KindText(row.kind);
    json += R"(", )";
  }
  json += R"("date": ")";
  json += IsoText(row.date);
  json += '"';
  switch (row.kind) {
    case Row::Kind::kDay: {
      const DayCharge& day = *row.day;
      if (tariffed) {
        const std::string hours = BandHours(tariff, day.band);
        json += R"(, "band": )";
        json += day.band == kNoBand ? "null" : std::to_string(day.band + 1);
        json += R"(, "band_hours": )";
        json += hours.empty() ? "null" : JsonString(hours);
      }
      if (networked) {
        json += R"(, "interface": )";
        json += JsonString(RowShownName(report, day));
        json += R"(, "network": )";
        json += day.network.empty() ? "null" : JsonString(day.network);
        json += R"(, "network_name": )";
        json += day.network.empty() ? "null" : JsonString(NetworkName(report, day.network));
      }
      json += R"(, "received_octets": )";
      json += std::to_string(day.received);
      json += R"(, "sent_octets": )";
      json += std::to_string(day.sent);
      if (tariffed) {
        json += R"(, "billed_received_octets": )";
        json += std::to_string(day.billed_received);
        json += R"(, "billed_sent_octets": )";
        json += std::to_string(day.billed_sent);
        json += R"(, "outside_package": )";
        json += Flag(day.outside_package);
      }
      json += R"(, "traffic_cost_roubles": )";
      json += JsonNumber(day.cost);
      json += R"(, "cost_roubles": )";
      json += JsonNumber(day.charged);
      break;
    }
    case Row::Kind::kBlock:
      json += R"(, "megabytes": )";
      json += JsonNumber(row.block->megabytes);
      json += R"(, "cost_roubles": )";
      json += JsonNumber(Kopecked(row.block->price));
      break;
    case Row::Kind::kCorrection:
      json += R"(, "corrected_octets": )";
      json += std::to_string(row.correction->octets);
      json += R"(, "cost_roubles": )";
      json += JsonNumber(Kopecked(row.correction->roubles));
      break;
  }
  json += '}';
  return json;
}

}  // namespace

std::string ReportJson(const Report& report) {
  const PeriodFigures& figures = report.figures;
  const bool tariffed = Tariffed(report);
  const Tariff& tariff = report.plan.tariff;
  std::string out = "{\n";
  const auto field = [&out](std::string_view name, const std::string& value, bool last = false) {
    out += "  \"";
    out += name;
    out += "\": ";
    out += value;
    out += last ? "\n" : ",\n";
  };
  field("period", report.which == Which::kCurrent ? "\"current\"" : "\"previous\"");
  field("first", '"' + IsoText(figures.period.first) + '"');
  field("last", '"' + IsoText(figures.period.last) + '"');
  field("days", std::to_string(figures.days));
  field("elapsed_days", std::to_string(figures.elapsed_days));
  field("interface", report.interface_name.empty() ? "null" : JsonString(report.shown_name));
  field("interface_chosen", report.interface_chosen ? "true" : "false");
  const bool networked = Networked(report);
  if (networked) {
    // The plan's networks in its order, each by its id and the name it was last seen by.
    std::string networks = "[";
    for (const std::string& id : report.plan.networks) {
      if (networks.size() > 1) networks += ", ";
      networks += R"({"id": )" + JsonString(id) + R"(, "name": )" +
                  JsonString(NetworkName(report, id)) + "}";
    }
    field("networks", networks + "]");
  }
  field("received_octets", std::to_string(figures.received));
  field("sent_octets", std::to_string(figures.sent));
  field("traffic_cost_roubles", JsonNumber(figures.traffic_cost));
  field("cost_roubles", JsonNumber(figures.cost));
  if (figures.projection) {
    const std::string octets = ProjectedOctets(figures);
    field("projected_octets", octets.empty() ? "null" : octets);
    field("projected_cost_roubles", JsonNumber(figures.projection->cost));
  } else {
    field("projected_octets", "null");
    field("projected_cost_roubles", "null");
  }
  field("included_left_mb", JsonOptional(figures.included_left_mb));
  field("budget_left_roubles", JsonOptional(figures.budget_left));
  field("budget_over_roubles", JsonOptional(figures.budget_over));
  if (tariffed) {
    const auto [billed_received, billed_sent] = BilledSums(figures);
    field("billed_received_octets", std::to_string(billed_received));
    field("billed_sent_octets", std::to_string(billed_sent));
    field("fee_roubles", JsonNumber(Kopecked(figures.fee)));
    field("blocks_bought", std::to_string(figures.blocks.size()));
    field("blocks_roubles", JsonNumber(Kopecked(figures.blocks_sum)));
    field("corrected_octets", JsonNumber(std::round(figures.corrected_octets)));
    field("corrected_roubles", JsonNumber(Kopecked(figures.corrected_roubles)));
    field("our_octets", JsonNumber(std::round(figures.billed_octets)));
    field("our_cost_roubles", JsonNumber(Kopecked(figures.uncorrected_cost)));
    field("operator_octets", JsonNumber(std::round(OperatorOctets(figures))));
    field("operator_cost_roubles", JsonNumber(figures.cost));
    field("speed_cut", Flag(figures.speed_cut));
  }
  field("plan", "{\"start_day\": " + std::to_string(report.plan.start_day) +
                    ", \"fee_roubles\": " + JsonNumber(report.plan.fee) +
                    ", \"included_mb\": " + JsonNumber(report.plan.included_mb) +
                    ", \"budget_roubles\": " + JsonNumber(report.plan.budget) + "}");
  field("prices", "{\"received_roubles_per_mb\": " + JsonNumber(report.prices.in) +
                      ", \"sent_roubles_per_mb\": " + JsonNumber(report.prices.out) + "}");
  if (tariffed) {
    field("megabyte_octets", JsonNumber(tariff.OctetsPerMegabyte()));
    field("bands", JsonBands(tariff));
  }
  std::string days = "[";
  for (const Row& row : Rows(figures)) {
    days += days.size() == 1 ? "\n" : ",\n";
    days += JsonRow(row, report, tariffed, networked);
  }
  days += days.size() == 1 ? "]" : "\n  ]";
  field("day_rows", days, true);
  out += "}\n";
  return out;
}

Outcome Run(const Options& options, std::string_view program, std::string_view version,
            LedgerFile& file, const SettingsStore& settings, const Locale& locale,
            const LocalDate& today) {
  Outcome outcome;
  switch (options.action) {
    case Action::kWindow:
      return outcome;
    case Action::kHelp:
      outcome.out = UsageText(program);
      return outcome;
    case Action::kVersion:
      outcome.out = VersionText(program, version);
      return outcome;
    case Action::kUsageError:
      outcome.status = kStatusUsage;
      outcome.err = std::string(program) + ": " + options.error + "\n" + UsageText(program);
      return outcome;
    case Action::kReport:
      break;
  }

  // Only a read: the writer's lock is left to the program that counts.
  const LedgerRead read = file.Read();
  if (read.outcome != LedgerRead::Outcome::kRead) {
    outcome.status = kStatusNoLedger;
    outcome.err = std::string(program) + ": ";
    if (read.outcome == LedgerRead::Outcome::kNoFile) {
      outcome.err +=
          "no traffic ledger yet at " + file.Path() + " (the program has not counted anything)\n";
    } else {
      outcome.err += "cannot read the traffic ledger " + file.Path() + ": " + read.reason + "\n";
    }
    return outcome;
  }
  // Only the reported period's rows are kept: memory follows the period, not the file.
  const Plan plan = ReadPlan(settings);
  const Period period = ReportedPeriod(plan, today, options.which);
  const LedgerParse parse = ParseLedgerText(
      read.bytes,
      [&period](const LocalDate& date, const std::string&) { return period.Contains(date); });
  if (parse.damaged) {
    outcome.err = std::string(program) + ": the traffic ledger " + file.Path() +
                  " is damaged: rows that could not be read were skipped\n";
    // Each fault with its line, as a compiler names them; a file of garbage is not listed
    // whole.
    constexpr std::size_t kListed = 20;
    for (std::size_t i = 0; i < parse.damage.size() && i < kListed; ++i) {
      outcome.err += std::string(program) + ": " + file.Path() + ":" +
                     std::to_string(parse.damage[i].line) + ": " + parse.damage[i].reason + "\n";
    }
    if (parse.damage.size() > kListed) {
      outcome.err += std::string(program) + ": and " +
                     std::to_string(parse.damage.size() - kListed) + " more\n";
    }
  }

  // The window's prices as the window reads them: each text with the separator it was typed
  // with, so the figures are the same whatever locale the report runs under.
  const Prices prices = ReadStoredPrices(settings, locale);
  const Report report = MakeReport(parse.content, settings.Read(settings::kInterfaceName), plan,
                                   prices, today, options.which);
  switch (options.format) {
    case Format::kText:
      outcome.out = ReportText(report, locale);
      break;
    case Format::kCsv:
      outcome.out = ReportCsv(report);
      break;
    case Format::kJson:
      outcome.out = ReportJson(report);
      break;
  }
  return outcome;
}

}  // namespace ombrisk::report
