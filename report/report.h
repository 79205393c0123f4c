// The command-line report: what `ombrisk --report` prints for scripts and status bars. It reads
// the command line, works out one billing period's figures for one interface from the ledger,
// the plan and the window's stored prices (the plan dialog's figures, never computed a second way),
// and writes them as aligned text in the user's locale, as CSV or as JSON (both locale-free:
// the point as decimal separator, octets as whole numbers, dates as YYYY-MM-DD).
//
// The report only reads: the ledger's file is read whole through the seam's Read, without the
// writer's lock, and nothing is ever written, so it runs beside a running copy of the program
// as well as without one. Of the file's day rows only the reported period's are kept (the
// parse checks and reports every row all the same), so ten years of rows cost no more memory
// than their bytes. A ledger with damaged rows is reported from what could be read, with
// a line on standard error saying rows were skipped (status 0); no ledger, or one that cannot
// be read, is a failure (status 1) with the reason on standard error. A bad command line is
// status 2 with the usage on standard error.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/ledger_file.h"
#include "ledger/local_date.h"
#include "ledger/plan.h"
#include "ledger/plan_figures.h"
#include "persist/settings_store.h"
#include "stats/traffic_cost.h"
#include "text/locale.h"

namespace ombrisk::report {

enum class Action {
  kWindow,   // nothing of the command line is ours: start the window as always
  kReport,   // --report
  kHelp,     // --help
  kVersion,  // --version
  kUsageError,
};
enum class Format { kText, kCsv, kJson };
enum class Which { kCurrent, kPrevious };

struct Options {
  Action action = Action::kWindow;
  Format format = Format::kText;
  Which which = Which::kCurrent;
  std::string error;  // kUsageError: what was wrong, one line
};

// Exit statuses of the command-line path.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusNoLedger = 1;
inline constexpr int kStatusUsage = 2;

// Whether arguments that are not ours may be the toolkit's: Qt's take options of their own
// (-platform and the like), the Win32 front end none.
enum class ToolkitArguments { kTaken, kNone };

// The arguments after the program's name. When one of them is ours (--report[=FORMAT],
// --period=current|previous, --help, -h, --version) every argument must be ours, and anything
// else is a usage error. Without them the window starts, the arguments left to the toolkit;
// where it takes none, any argument at all is a usage error.
Options ParseCommandLine(const std::vector<std::string>& arguments,
                         ToolkitArguments toolkit = ToolkitArguments::kTaken);

// The usage lines --help prints (and a usage error, after the error), naming the program.
std::string UsageText(std::string_view program);
// "<program> <version>\n".
std::string VersionText(std::string_view program, std::string_view version);

// One period's figures for one interface (with a plan sold for networks, for those networks on
// whichever interface they passed), and how they were chosen.
struct Report {
  std::string interface_name;     // empty: the ledger holds no interface at all
  std::string shown_name;         // the name it is shown by (ShownName), in every form
  bool interface_chosen = false;  // the window's chosen one; false: the busiest of the period
  Which which = Which::kCurrent;
  Plan plan;
  Prices prices;
  // The plan dialog's figures in kopecks as it shows them (ShownFigures). The previous period
  // is over: it has no projection.
  PeriodFigures figures;
  // The names the plan's networks and the period's rows are shown by: a network's as the
  // ledger last noted it (a network it noted none for is shown by its id), and the shown name
  // (ShownName) of each interface other than the reported one that a row passed.
  std::map<std::string, std::string> network_names = {};
  std::map<std::string, std::string> shown_names = {};
};

// The period a report is of: the one that holds `today`, or the one before it.
Period ReportedPeriod(const Plan& plan, const LocalDate& today, Which which);

// `chosen` is the window's chosen interface (empty when none is stored); without one the
// interface with the most octets received and sent in the period is reported (of equals, the
// first by name).
Report MakeReport(const LedgerContent& ledger, const std::string& chosen, const Plan& plan,
                  const Prices& prices, const LocalDate& today, Which which);

// With a tariff (or the operator's figure typed, or rows a tariff billed) the forms say more:
// each day row its band (its number 1..4 and its hours, none outside every band), the octets
// billed beside those counted and whether the row left the package alone; the blocks bought
// and the corrections typed as rows of their own, in date order after the days of their date;
// the period's fee, blocks, corrections, our figure and the operator's, and whether the speed
// is cut. Without any of these every form is what it was before tariffs, byte for byte.
//
// With networks (the plan names some, or a row of the period was recorded on one) the forms say
// where each day row comes from: the network it was recorded on (its id and name; none for a
// row of no recorded network) and the interface it passed, which under a plan sold for a
// network need not be the reported one; and the networks the plan covers. The text gives the
// names: a line of the plan's networks, a column of the row's network once a row has one, and
// one of its interface once a row passed another than the reported one. Without networks every
// form is what it was before, byte for byte.
std::string ReportText(const Report& report, const Locale& locale);
std::string ReportCsv(const Report& report);
std::string ReportJson(const Report& report);

// A band's hours, "01:00-08:00" (the end not counted in), as the tariff has them now; empty for
// kNoBand or a band the tariff no longer has.
std::string BandHours(const Tariff& tariff, int band);
// A band as the text report's day rows name it: "1 01:00-08:00"; empty for kNoBand.
std::string BandText(const Tariff& tariff, int band);
// The text report's lines of a block and of a correction (megabytes of the tariff's size):
// "Блок 500 Мб: 150,00 руб.", "Поправка по оператору: +112 Мб, +12,50 руб." (a part that is 0
// is left out, unless both are).
std::string BlockLine(const BlockBought& block, const Locale& locale);
std::string CorrectionLine(const CorrectionCharge& correction, double octets_per_megabyte,
                           const Locale& locale);

// A string as a JSON string literal, quotes included: quotes, backslashes and control
// characters escaped, and bytes that are not UTF-8 replaced with U+FFFD so the output stays
// valid JSON.
std::string JsonString(std::string_view text);

struct Outcome {
  int status = kStatusOk;
  std::string out;  // for standard output, UTF-8
  std::string err;  // for standard error, UTF-8
};

// Everything the command line does, given the platform's pieces: the ledger's file (only its
// Read is called), the settings (read only), the user's locale and today's date.
Outcome Run(const Options& options, std::string_view program, std::string_view version,
            LedgerFile& file, const SettingsStore& settings, const Locale& locale,
            const LocalDate& today);

}  // namespace ombrisk::report
