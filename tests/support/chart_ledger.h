// The ledger both front ends' chart tests draw: December 2026 on eth0, read on the 20th, under
// a plan from the 1st of 300 roubles with 1024 MB in them and a budget of 1000, at a rouble a
// megabyte. The 1st to the 8th take 120 MB each, within the allowance (960 MB); the 9th takes
// 100 MB and crosses it 64 MB in, so 36 roubles of it count; the paid days after it take as
// many megabytes as they cost roubles, none on the 12th. The period's cost: 300 + 36 + 950 =
// 1286 roubles, over the budget from the 17th (1016).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/local_date.h"
#include "ledger/plan.h"

namespace ombrisk::testing {

inline constexpr LocalDate kChartToday{2026, 12, 20};
inline constexpr Plan kChartPlan{1, 300.0, 1024.0, 1000.0};

// The days of December that cost something, and what they added to the period's cost.
inline std::vector<std::pair<int, double>> ChartPaidDays() {
  return {{9, 36.0},  {10, 60.0},  {11, 80.0}, {13, 120.0}, {14, 150.0}, {15, 90.0},
          {16, 70.0}, {17, 110.0}, {18, 40.0}, {19, 130.0}, {20, 100.0}};
}

inline LedgerContent ChartLedger() {
  constexpr std::uint64_t kMb = 1048576;
  LedgerContent ledger;
  auto& days = ledger.days["eth0"];
  for (int day = 1; day <= 8; ++day) days[LocalDate{2026, 12, day}] = {120 * kMb, 0, 120.0};
  days[LocalDate{2026, 12, 9}] = {100 * kMb, 0, 100.0};
  for (const auto& [day, roubles] : ChartPaidDays()) {
    if (day == 9) continue;
    days[LocalDate{2026, 12, day}] = {static_cast<std::uint64_t>(roubles) * kMb, 0, roubles};
  }
  return ledger;
}

}  // namespace ombrisk::testing
