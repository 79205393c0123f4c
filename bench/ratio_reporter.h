// The console report of Google Benchmark, which also keeps each run's time per iteration, so
// that a benchmark program can print its ratios to the baseline after the report. The times
// are in the runs' own unit.
#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ombrisk::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Times {
    double real;
    double cpu;
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With repetitions the median stands for the run; without, the one run does.
    for (const auto& run : runs) {
      if (run.error_occurred) continue;
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (single || median) {
        times_[run.run_name.str()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      }
    }
  }

  // The run of this full name ("BM_Snapshot/4/real_time"); none where it failed or did not run.
  std::optional<Times> Find(const std::string& name) const {
    const auto found = times_.find(name);
    if (found == times_.end()) return std::nullopt;
    return found->second;
  }

  // The first run of a family: its name alone or followed by '/' and the run's arguments.
  std::optional<Times> FindFamily(const std::string& family) const {
    for (const auto& [name, times] : times_) {
      if (name.rfind(family, 0) == 0 &&
          (name.size() == family.size() || name[family.size()] == '/')) {
        return times;
      }
    }
    return std::nullopt;
  }

 private:
  std::map<std::string, Times> times_;
};

}  // namespace ombrisk::bench
