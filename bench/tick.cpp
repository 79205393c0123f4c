// What one refresh tick of the form costs on Linux: Timer2_Timer with the first interface
// chosen, over the real rtnetlink table source, with the settings store on the real QSettings
// backend (in a private temporary folder). The baseline, measured in the same run, is what the
// tick cannot do without: the two snapshots of the interface table that every refresh reads,
// from the one dump of that refresh.
// After the runs it prints the tick's cost and its ratio to the baseline, and what keeping the
// ledger with a plan adds to a tick (a year of days in the ledger, the tip's period line, the
// plan's warnings looked at) against the same tick without it.
//
//   bench_tick [benchmark flags]   Google Benchmark runs and the ratio
//   bench_tick --ticks=N           start-up and N ticks, nothing else: for counting
//                                  instructions under valgrind --tool=callgrind (run it with
//                                  two values of N; the difference over the difference in N is
//                                  the cost of one tick without the start-up)
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdlib.h>
#include <string>

#include "base/message_box.h"
#include "bench/ratio_reporter.h"
#include "ledger/ledger_file_linux.h"
#include "ledger/ledger_text.h"
#include "ledger/plan.h"
#include "persist/app_facts.h"
#include "persist/logon_start.h"
#include "persist/settings_backend_qt.h"
#include "persist/settings_store.h"
#include "stats/c_ip_helper.h"
#include "stats/if_table_query_linux.h"
#include "text/locale.h"
#include "window/clock.h"
#include "window/frm_interfaces.h"
#include "window/hosts.h"

namespace {

using namespace ombrisk;

// The hosts do nothing: the toolkit's share of a tick is the front end's, not the form's.
struct QuietMessageBox : MessageBox {
  void Show(const std::string&, const std::string&) override {}
};
struct QuietLogonStart : LogonStart {
  void Write(const std::string&, const std::string&) override {}
  void Delete(const std::string&) override {}
};
struct BenchAppFacts : AppFacts {
  std::string ProgramPath() const override { return "/usr/bin/ombrisk"; }
};
struct BenchClock : Clock {
  OleDate Today() const override { return 46369.0; }
  OleDate Now() const override { return 46369.5; }
  std::int64_t MonotonicMs() const override { return 0; }
};
struct QuietWindowHost : WindowHost {
  void Show() override {}
  void Hide() override {}
  void SetWindowState(WindowState) override {}
  void SetForeground() override {}
  void PopupMenu() override {}
  void Quit() override {}
  void OpenWebSite(const std::string&) override {}
  void ShowPlanDialog(PlanDialogModel&) override {}
  void OpenFolder(const std::string&) override {}
};
struct QuietTrayHost : TrayHost {
  bool Add(const TrayIcon&) override { return true; }
  bool Modify(const TrayIcon&) override { return true; }
  void Delete(const TrayIcon&) override {}
  NotifyResult Notify(const std::string&, const std::string&) override {
    return NotifyResult::kSeen;
  }
};

// The form and everything it uses, started as the program starts it; with a ledger folder,
// the ledger kept there under a plan with a budget.
struct Program {
  explicit Program(const std::string& config_home, const std::string& ledger_folder = {})
      : backend(config_home), ledger_file(ledger_folder.empty() ? config_home : ledger_folder) {
    const bool with_ledger = !ledger_folder.empty();
    if (with_ledger) WritePlan(settings, Plan{1, 300.0, 1024.0, 1000.0});
    form = std::make_unique<frmInterfaces>(FormServices{
        table, message_box, settings, logon_start, app_facts, clock, window, tray,
        Locale::Russian(), with_ledger ? &ledger_file : nullptr, with_ledger ? &boot : nullptr});
    form->Form_Load();
    // The prices a user would have typed, so the cost is worked out on every tick.
    form->Text1.SetText("1.5");
    form->Text2.SetText("0.75");
  }

  IfTableQueryLinux table;
  QuietMessageBox message_box;
  SettingsBackendQt backend;
  SettingsStore settings{backend};
  QuietLogonStart logon_start;
  BenchAppFacts app_facts;
  BenchClock clock;
  QuietWindowHost window;
  QuietTrayHost tray;
  LedgerFileLinux ledger_file;
  BootIdentityLinux boot;
  std::unique_ptr<frmInterfaces> form;
};

std::string g_config_home;
std::string g_ledger_folder;

// A year of days for every interface the table has, up to the bench clock's today.
void WriteLedgerYear(const std::string& folder) {
  LedgerContent content;
  IfTableQueryLinux table;
  QuietMessageBox message_box;
  CIpHelper reader(table, message_box);
  const CInterfacesPtr interfaces = reader.Interfaces();
  const LocalDate today = DateFromOle(46369.0);
  for (const CInterfacePtr& record : *interfaces) {
    auto& days = content.days[record->InterfaceName()];
    for (int back = 1; back <= 365; ++back) days[AddDays(today, -back)] = {5000000, 700000, 7.5};
  }
  LedgerFileLinux(folder).Replace(LedgerText(content));
}

void BM_Tick(benchmark::State& state) {
  Program program(g_config_home);
  if (program.form->Combo1.ListIndex() < 0) {
    state.SkipWithError("no interface to choose");
    return;
  }
  for (auto _ : state) program.form->Timer2_Timer();
  benchmark::DoNotOptimize(program.form->Label3.Caption());
}

void BM_TickWithLedger(benchmark::State& state) {
  Program program(g_config_home, g_ledger_folder);
  if (program.form->Combo1.ListIndex() < 0) {
    state.SkipWithError("no interface to choose");
    return;
  }
  for (auto _ : state) program.form->Timer2_Timer();
  benchmark::DoNotOptimize(program.form->GetTrayIcon().Tip());
}

void BM_TwoSnapshots(benchmark::State& state) {
  IfTableQueryLinux table;
  QuietMessageBox message_box;
  CIpHelper reader(table, message_box);
  for (auto _ : state) {
    const TableRefresh refresh(table);
    const std::int32_t count = reader.Interfaces()->Count();
    CInterfacePtr first = reader.Interfaces()->Item(std::int64_t{1});
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(first);
  }
}

// The tick's time and its ratio to the two bare snapshots, after the console report.
void PrintRatio(const bench::RatioReporter& reporter) {
  const auto tick = reporter.FindFamily("BM_Tick");
  const auto base = reporter.FindFamily("BM_TwoSnapshots");
  if (!tick || !base || tick->real <= 0.0 || base->real <= 0.0) return;
  std::printf("\ntick: %.1f us per tick, two bare snapshots %.1f us, ratio %.2fx\n", tick->real,
              base->real, tick->real / base->real);
  const auto ledger = reporter.FindFamily("BM_TickWithLedger");
  if (!ledger || ledger->real <= 0.0) return;
  std::printf("tick with the ledger and a plan: %.1f us, ratio to the tick without %.2fx\n",
              ledger->real, ledger->real / tick->real);
}

int CountTicks(long long ticks) {
  Program program(g_config_home);
  for (long long i = 0; i < ticks; ++i) program.form->Timer2_Timer();
  std::printf("%lld ticks, Label3 \"%s\"\n", ticks, program.form->Label3.Caption().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder =
      (std::filesystem::temp_directory_path() / "ombrisk-bench-tick-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    std::perror("bench_tick: mkdtemp");
    return 1;
  }
  g_config_home = folder;
  g_ledger_folder = folder + "/ledger";
  WriteLedgerYear(g_ledger_folder);
  int result = 0;
  if (argc == 2 && std::string(argv[1]).rfind("--ticks=", 0) == 0) {
    result = CountTicks(std::atoll(argv[1] + 8));
  } else {
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_TwoSnapshots", BM_TwoSnapshots)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_Tick", BM_Tick)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_TickWithLedger", BM_TickWithLedger)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio(reporter);
    benchmark::Shutdown();
  }
  std::filesystem::remove_all(g_config_home);
  return result;
}
