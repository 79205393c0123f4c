// What a plan makes of the ledger for one interface: the current period's traffic and cost,
// its projection to the period's end, what is left of the included traffic and the budget,
// the period's days, and the totals of the periods before it.
//
// The cost of a period is the fee (once, when a plan is set) plus the cost of the traffic
// beyond the included megabytes; within them the traffic costs nothing. Each day row holds
// its cost at the prices of its time, so the rows are charged in date order against the
// allowance: a day wholly within it costs nothing, a day after it has run out costs its whole
// cost, and on the day it runs out only the share of that day's cost that lies beyond it,
// in proportion to the octets (a day of 60 MB costing 60 roubles that crosses the allowance
// 40 MB in is charged 20/60 of 60: 20 roubles).
//
// Past periods are worked out with the plan as it is now: the ledger keeps the traffic and
// its cost, not the plans of earlier months.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/local_date.h"
#include "ledger/plan.h"

namespace ombrisk {

struct DayCharge {
  LocalDate date;
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
  double cost = 0.0;     // the day's traffic at the prices of its time
  double charged = 0.0;  // the part of it beyond the included traffic
  // The tariff's band the row holds (kNoBand: outside every band, the window's prices), what
  // the tariff bills of its octets (counted by its rule, rounded) and whether its traffic
  // left the package alone. A day has a row for each band it had traffic in.
  int band = kNoBand;
  std::uint64_t billed_received = 0;
  std::uint64_t billed_sent = 0;
  bool outside_package = false;
  // Under a plan that names networks: the network the row was recorded on (empty: none) and
  // the interface it passed, which need not be the chosen one.
  std::string network = {};
  std::string interface_name = {};
};

// A correction in the period: the operator's figure typed on `date`, as the difference from
// the ledger's. `index` is its place in the ledger's list (for taking it back).
struct CorrectionCharge {
  LocalDate date;
  std::int64_t octets = 0;
  double roubles = 0.0;
  std::size_t index = 0;
};

// A block of traffic bought beyond the package, on the day the traffic needed it.
struct BlockBought {
  LocalDate date;
  double megabytes = 0.0;
  double price = 0.0;
};

// At the pace so far, to the period's last day.
struct Projection {
  double octets = 0.0;  // received and sent: octets so far x period days / elapsed days
  // The cost so far plus the octets still to come beyond what is left of the included ones,
  // at the prices in force now, received and sent in the period's proportion so far: never
  // below the cost so far (the rows before are charged at the prices of their time already).
  double cost = 0.0;
};

struct PeriodFigures {
  Period period;
  std::int64_t days = 0;          // in the period
  std::int64_t elapsed_days = 0;  // its first day to today, both counted
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
  double traffic_cost = 0.0;  // every row at its prices, the included traffic not deducted
  double cost = 0.0;          // the fee + the traffic cost beyond the included traffic
  // From the second day of the period on; absent on its first day, where there is no pace.
  std::optional<Projection> projection;
  // Left of the included megabytes, and of the budget in roubles: never below zero (a spent
  // allowance or budget shows 0; the cost beside it says by how much it was passed). Absent
  // when the plan has none.
  std::optional<double> included_left_mb;
  std::optional<double> budget_left;
  // By how much the cost has passed the budget: 0 within it; absent when the plan has none.
  std::optional<double> budget_over;
  std::vector<DayCharge> day_rows;  // the period's days that have traffic, in date order

  // With a tariff (all as the plain plan has them without one):
  // the octets the package is charged with: billed octets of rows that use it, with the
  // corrections' octets added (never below 0).
  double used_octets = 0.0;
  double billed_octets = 0.0;  // every row's billed octets, no correction
  // Octets of rows that left the package alone, and those of them that cost nothing.
  double outside_package_octets = 0.0;
  double free_octets = 0.0;
  double fee = 0.0;  // the period's fee so far, by the tariff's fee rule
  std::vector<BlockBought> blocks;
  double blocks_sum = 0.0;
  bool speed_cut = false;  // throttled: the package is used up, nothing more is charged
  // The corrections typed in the period, in the order typed, and their sums; `cost` and
  // `used_octets` include them, `uncorrected_cost` is the ledger's own figure.
  std::vector<CorrectionCharge> corrections;
  double corrected_octets = 0.0;
  double corrected_roubles = 0.0;
  double uncorrected_cost = 0.0;
};

struct PeriodTotals {
  Period period;
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
  double cost = 0.0;               // the fee + the traffic cost beyond the included traffic
  int blocks = 0;                  // blocks bought in it
  double corrected_roubles = 0.0;  // its corrections' roubles, in `cost`
};

// The part of a day's `cost` charged beyond the included traffic, the day's `octets` taking the
// octets used so far from `used_before` to `used_before + octets`: nothing while within
// `included`, all of it once past, and on the day the allowance runs out the share beyond it.
double ChargedBeyondIncluded(double cost, double octets, double used_before, double included);

// The period that holds `today` for the interface; `price_in` and `price_out` are the prices in
// force now, roubles a megabyte received and sent, for the projection.
PeriodFigures CurrentPeriodFigures(const LedgerContent& ledger, const std::string& interface_name,
                                   const Plan& plan, const LocalDate& today, double price_in,
                                   double price_out);

// The current period and those before it, newest first, `count` at most: back to the period
// that holds the interface's first day in the ledger (always the current one).
std::vector<PeriodTotals> RecentPeriods(const LedgerContent& ledger,
                                        const std::string& interface_name, const Plan& plan,
                                        const LocalDate& today, int count = 12);

}  // namespace ombrisk
