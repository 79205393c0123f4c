// What a ledger of a million rows (ten years of days for 274 interfaces, about 41 MB) costs
// the program, measured against the way it was done before, in the same run:
//
//   BM_SaveOnTheTick     the baseline: the whole text built and the file replaced on the
//                        calling thread, as every minute's save used to stop the tick
//   BM_SaveTick          the tick that hands the minute's save over (LedgerStore::Tick with a
//                        reading counted before it): how long the window's thread is held
//   BM_TickDuringSave    a tick while that save is still being written
//   BM_ReportWhole       the baseline: the whole file parsed and the period's figures made
//   BM_Report            `--report=json` as it runs now (report::Run over the real file)
//
// After the runs it prints the ratios, and the peak resident size of a process that runs the
// report once against one that parses the whole file (each in a fresh process of its own).
// Every file lives in a private temporary folder, on the disk the temporary folder is on.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <spawn.h>
#include <stdlib.h>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "bench/ratio_reporter.h"
#include "ledger/ledger_file_linux.h"
#include "ledger/ledger_store.h"
#include "ledger/ledger_text.h"
#include "ledger/plan.h"
#include "persist/settings_backend.h"
#include "persist/settings_store.h"
#include "report/report.h"
#include "text/locale.h"

extern char** environ;

namespace {

using namespace ombrisk;

constexpr int kInterfaces = 274;
constexpr int kDays = 3650;
constexpr LocalDate kToday{2026, 12, 16};
constexpr std::int64_t kMinute = LedgerStore::kSaveIntervalMs;

struct FixedBoot : BootIdentity {
  std::string Current() const override { return "boot-A"; }
  bool SameBoot(const std::string& recorded) const override { return recorded == "boot-A"; }
};

struct BenchSettings : SettingsBackend {
  std::map<std::string, std::string> values;
  std::optional<std::string> Read(const std::string& app, const std::string& section,
                                  const std::string& key) override {
    const auto found = values.find(app + "/" + section + "/" + key);
    if (found == values.end()) return std::nullopt;
    return found->second;
  }
  bool Write(const std::string& app, const std::string& section, const std::string& key,
             const std::string& value) override {
    values[app + "/" + section + "/" + key] = value;
    return true;
  }
};

std::string g_folder;

std::string InterfaceName(int i) { return "if" + std::to_string(i); }

LedgerContent MillionRows() {
  LedgerContent content;
  for (int i = 0; i < kInterfaces; ++i) {
    auto& days = content.days[InterfaceName(i)];
    for (int back = kDays - 1; back >= 0; --back) {
      days.emplace_hint(days.end(), AddDays(kToday, -back),
                        DayTraffic{5'000'000U + static_cast<unsigned>(back), 700'000, 7.5});
    }
    content.last[InterfaceName(i)] = {"boot-A", 1'000'000'000, 1'000'000, LocalMoment{kToday, 0}};
  }
  return content;
}

std::string LedgerFolder(const char* name) { return g_folder + "/" + name; }

void WriteLedger(const std::string& folder) {
  std::filesystem::create_directories(folder);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  LedgerFileLinux(folder).Replace(LedgerText(MillionRows()));
}

void BM_SaveOnTheTick(benchmark::State& state) {
  LedgerFileLinux file(LedgerFolder("whole"));
  const LedgerContent content = MillionRows();
  for (auto _ : state) benchmark::DoNotOptimize(file.Replace(LedgerText(content)));
}

// Each iteration: a reading on today, then the minute's tick, timed alone; the save it hands
// over is written before the next iteration (outside the timing).
void BM_SaveTick(benchmark::State& state) {
  LedgerFileLinux file(LedgerFolder("store"));
  FixedBoot boot;
  LedgerStore store(file, boot, 0);
  std::uint64_t received = 1'000'000'000;
  std::int64_t now_ms = 0;
  double longest = 0.0;
  store.Count(InterfaceName(7), received, 1'000'000, 1, 1, {kToday, 600}, now_ms);
  for (auto _ : state) {
    received += 1'000'000;
    now_ms += kMinute;
    store.Count(InterfaceName(7), received, 1'000'000, 1, 1, {kToday, 600}, now_ms);
    const auto start = std::chrono::steady_clock::now();
    store.Tick(now_ms);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    longest = std::max(longest, seconds);
    store.WaitForSave();
    if (store.status().save_failed) state.SkipWithError("the save failed");
  }
  state.counters["longest_ms"] = longest * 1000.0;
}

// Ticks while the save is being written: each must be as short as a tick without one.
void BM_TickDuringSave(benchmark::State& state) {
  LedgerFileLinux file(LedgerFolder("store"));
  FixedBoot boot;
  LedgerStore store(file, boot, 0);
  std::uint64_t received = 2'000'000'000;
  std::int64_t now_ms = 0;
  double longest = 0.0;
  store.Count(InterfaceName(9), received, 1'000'000, 1, 1, {kToday, 600}, now_ms);
  for (auto _ : state) {
    received += 1'000'000;
    now_ms += kMinute;
    store.Count(InterfaceName(9), received, 1'000'000, 1, 1, {kToday, 600}, now_ms);
    store.Tick(now_ms);  // hands the save over
    // Five ticks a second, each counting, while the writer works.
    for (int tick = 1; tick <= 5; ++tick) {
      received += 1000;
      store.Count(InterfaceName(9), received, 1'000'000, 1, 1, {kToday, 600}, now_ms + tick);
      const auto start = std::chrono::steady_clock::now();
      store.Tick(now_ms + tick * 200);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      longest = std::max(longest, seconds);
    }
    state.SetIterationTime(longest);
    store.WaitForSave();
  }
  state.counters["longest_ms"] = longest * 1000.0;
}

report::Outcome RunReport(LedgerFile& file) {
  BenchSettings backend;
  SettingsStore settings{backend};
  WritePlan(settings, Plan{1, 300.0, 1024.0, 1000.0});
  backend.Write("Vellicor", "Config", "text1.text", "1.5");
  return report::Run(report::ParseCommandLine({"--report=json"}), "ombrisk", "1", file, settings,
                     Locale::English(), kToday);
}

std::string WholeReport(LedgerFile& file) {
  const LedgerRead read = file.Read();
  const LedgerParse parse = ParseLedgerText(read.bytes);
  const report::Report made =
      report::MakeReport(parse.content, "if7", Plan{1, 300.0, 1024.0, 1000.0}, Prices{1.5, 0.0},
                         kToday, report::Which::kCurrent);
  return report::ReportJson(made);
}

void BM_ReportWhole(benchmark::State& state) {
  LedgerFileLinux file(LedgerFolder("whole"));
  for (auto _ : state) benchmark::DoNotOptimize(WholeReport(file));
}

void BM_Report(benchmark::State& state) {
  LedgerFileLinux file(LedgerFolder("whole"));
  for (auto _ : state) {
    const report::Outcome outcome = RunReport(file);
    if (outcome.status != 0) state.SkipWithError("the report failed");
    benchmark::DoNotOptimize(outcome.out);
  }
}

// The peak resident size of this process (VmHWM: exec starts it again, where the rusage's
// maximum keeps the spawning process's), in KiB; -1 when unknown.
long PeakKib() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib;
}

// The peak resident size, in MB, of this program run again with `mode` alone.
double PeakMb(const char* program, const std::string& mode) {
  std::vector<std::string> words{program, "--peak=" + mode, g_folder};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) {
    return -1.0;
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1.0;
  }
  std::FILE* peak = std::fopen((g_folder + "/peak-" + mode).c_str(), "r");
  if (peak == nullptr) return -1.0;
  long kib = -1;
  if (std::fscanf(peak, "%ld", &kib) != 1) kib = -1;
  std::fclose(peak);
  return static_cast<double>(kib) / 1024.0;
}

void PrintRatios(const bench::RatioReporter& reporter, const char* program) {
  const auto before = reporter.FindFamily("BM_SaveOnTheTick");
  const auto save = reporter.FindFamily("BM_SaveTick");
  const auto during = reporter.FindFamily("BM_TickDuringSave");
  if (before && save && before->real > 0.0) {
    std::printf(
        "\nsave of a million rows: the tick held %.3f ms (%.5fx the whole save on the "
        "tick, %.1f ms)\n",
        save->real, save->real / before->real, before->real);
  }
  if (during) std::printf("longest tick while a save is written: %.1f us\n", during->real * 1000);
  const auto whole = reporter.FindFamily("BM_ReportWhole");
  const auto now = reporter.FindFamily("BM_Report");
  if (whole && now && whole->real > 0.0) {
    std::printf("report of a million rows: %.1f ms (%.2fx the whole parse's %.1f ms)\n", now->real,
                now->real / whole->real, whole->real);
  }
  const double peak_report = PeakMb(program, "report");
  const double peak_whole = PeakMb(program, "whole");
  const double peak_none = PeakMb(program, "none");
  std::printf(
      "peak resident size: report %.1f MB, whole parse %.1f MB (%.2fx), the program "
      "doing nothing %.1f MB\n",
      peak_report, peak_whole, peak_report / peak_whole, peak_none);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]).rfind("--peak=", 0) == 0) {
    g_folder = argv[2];
    const std::string mode = argv[1] + 7;
    int result = 0;
    {
      LedgerFileLinux file(LedgerFolder("whole"));
      if (mode == "report") result = RunReport(file).status;
      if (mode == "whole") result = WholeReport(file).empty() ? 1 : 0;
    }
    std::FILE* peak = std::fopen((g_folder + "/peak-" + mode).c_str(), "w");
    if (peak == nullptr) return 1;
    std::fprintf(peak, "%ld\n", PeakKib());
    std::fclose(peak);
    return result;
  }
  std::string folder =
      (std::filesystem::temp_directory_path() / "ombrisk-bench-ledger-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    std::perror("bench_ledger: mkdtemp");
    return 1;
  }
  g_folder = folder;
  WriteLedger(LedgerFolder("whole"));
  WriteLedger(LedgerFolder("store"));
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("BM_SaveOnTheTick", BM_SaveOnTheTick)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_SaveTick", BM_SaveTick)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(20);
  benchmark::RegisterBenchmark("BM_TickDuringSave", BM_TickDuringSave)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(10);
  benchmark::RegisterBenchmark("BM_ReportWhole", BM_ReportWhole)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_Report", BM_Report)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter, argv[0]);
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);
  return 0;
}
