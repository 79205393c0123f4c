// The tariff's pricing rules as plain functions over octets, moments and money: which band a
// moment is in and at what prices its traffic counts; how traffic recovered over a gap is
// shared out over the days and bands of the gap; which octets count; rounding to started
// units; what the traffic beyond the package costs; the fee of a period; and a period's
// cost from its rows. With the default tariff each gives exactly what the plain plan gives.
//
// Octets are billed in this order: counted (Counted: which directions), then rounded
// (RoundedUnits: per session, hour or day), then priced (TariffCost), then charged against the
// package in date order (ChargePeriod).
#pragma once

#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/local_date.h"
#include "ledger/plan.h"
#include "ledger/tariff.h"
#include "stats/traffic_cost.h"

namespace ombrisk {

// The first band that holds the second of the day (0..86399), or kNoBand.
int BandAt(const Tariff& tariff, int second_of_day);

// Whether traffic counted at `second_of_day` costs nothing: it is in a band whose two prices are 0.
bool FreeAt(const Tariff& tariff, int second_of_day);

struct MomentPrices {
  int band = kNoBand;
  Prices prices;  // roubles a megabyte of the tariff's size
  bool uses_package = true;
};

// The prices traffic counted at `second_of_day` is priced at: its band's, else the window's.
MomentPrices PricesAt(const Tariff& tariff, const Prices& window, int second_of_day);

struct OctetPair {
  std::uint64_t received = 0;
  std::uint64_t sent = 0;

  std::uint64_t Total() const;  // saturating at the type's top
  friend bool operator==(const OctetPair&, const OctetPair&) = default;
};

// A gap's traffic on one day and band.
struct GapShare {
  LocalDate date;
  int band = kNoBand;
  OctetPair octets;

  friend bool operator==(const GapShare&, const GapShare&) = default;
};

// Traffic counted over a gap (the program was closed from `from` to `to`) shared over the
// days and bands by the time each had in the gap: only the total is known, and the time is the
// one fair measure of where it fell. Whole octets rounded down, the remainder on `to`'s date
// and band (where the traffic was found, as the ledger puts it on today), so the shares add up
// to the traffic exactly. Shares in date order, within a day kNoBand first and then by band; a
// day or band with no time in the gap has no share, save `to`'s for a remainder. A gap that is
// empty or runs backwards (the clock was set back) puts everything on `to`'s date and band.
std::vector<GapShare> SplitGap(const Tariff& tariff, const LocalMoment& from, const LocalMoment& to,
                               const OctetPair& octets);

// The octets that count: both directions, received only, or the larger of the two (received
// when they are equal); a direction that does not count is 0.
OctetPair Counted(Counting counting, const OctetPair& octets);

// Each session's, hour's or day's octets (in order; `starts_period`: the first of them is
// the period's first, which takes the first unit) rounded up to started units. A unit covers
// received and sent together (the extra octets shared between the directions as their own
// octets are, the received share rounded down) or each direction on its own. Nothing is
// rounded without a unit; no octets are no unit.
std::vector<OctetPair> RoundedUnits(const Tariff& tariff, const std::vector<OctetPair>& pieces,
                                    bool starts_period = true);

// A piece's octets rounded up to started units of the tariff's size (of the first unit's for
// the period's first piece); the octets themselves without rounding.
std::uint64_t RoundedPiece(const Tariff& tariff, std::uint64_t octets, bool first_piece);

// What the octets cost at the prices, a megabyte being the tariff's: the counted directions,
// each at its price, added; a price that is not a finite number >= 0, or a product beyond the
// double range, adds nothing (as the ledger has always priced).
double TariffCost(const Tariff& tariff, const OctetPair& octets, const Prices& prices);

// What the traffic beyond the package costs.
struct BeyondCharge {
  int blocks = 0;             // blocks bought
  double blocks_sum = 0.0;    // their price
  double per_megabyte = 0.0;  // the traffic beyond the package (or the blocks) at its prices

  double Total() const { return blocks_sum + per_megabyte; }
  friend bool operator==(const BeyondCharge&, const BeyondCharge&) = default;
};

// `beyond_octets` past the package, costing `beyond_cost` at their prices. Each megabyte: the
// cost. Blocks: as many started blocks as the traffic needs, up to the most a period; traffic
// past the last block costs its share of the cost (in proportion to the octets) or nothing.
// Throttled: nothing.
BeyondCharge ChargeBeyond(const Tariff& tariff, double beyond_octets, double beyond_cost);

// With the throttled rule and a package, once the package is used up the speed is cut: the
// warning at 100 % says so in SpeedCutText().
bool SpeedCut(const Tariff& tariff, double used_octets, double included_octets);
std::string_view SpeedCutText();

// The fee of `period` up to `today` (the whole period once today is past it): `fee` once, on
// each day of it in `traffic_days`, or on each of its days.
double PeriodFee(double fee, FeeRule rule, const Period& period, const LocalDate& today,
                 const std::set<LocalDate>& traffic_days);

// One of the ledger's rows: a day's traffic in one band, as billed (counted and rounded), and
// its cost at the prices of the moments it was counted.
struct TariffRow {
  LocalDate date;
  int band = kNoBand;
  OctetPair octets;
  double cost = 0.0;
  bool uses_package = true;
};

struct TariffCharge {
  double traffic_cost = 0.0;     // every row at its prices, nothing deducted
  double package_octets = 0.0;   // octets of rows that use the package
  double beyond_octets = 0.0;    // of those, past the package
  double outside_package = 0.0;  // what rows outside the package cost
  BeyondCharge beyond;
  double fee = 0.0;
  double cost = 0.0;                   // fee + outside_package + beyond.Total()
  std::vector<LocalDate> block_dates;  // the day each block was bought, one entry a block
  // What each row (in the order given) is charged of its cost beyond the package: with blocks,
  // its share of what is charged per megabyte past them. Rows outside the period: 0.
  std::vector<double> row_charges;
  double corrected_octets = 0.0;   // the corrections' octets in the period
  double corrected_roubles = 0.0;  // and their roubles, in `cost`
  bool speed_cut = false;
};

// The rows of `period` (in date order; rows outside it are passed over) charged against the
// plan's package: a row wholly within it costs nothing, a row past it its cost, the row that
// crosses it the share of its cost past it in proportion to the octets; rows outside the
// package cost what they cost. With blocks, what a row has past every block it could buy costs
// its share of the row's cost (in proportion to the octets), on that row: the day it passed
// them. With the default tariff the cost is the plain plan's.
//
// The operator's corrections in the period come after the rows of their date: their octets move
// the package's use (never below none) and so what the later rows are charged and how many blocks
// are bought; their roubles are added to the cost (never below none). A block bought stays bought
// when a correction down comes after it.
TariffCharge ChargePeriod(const Plan& plan, const Tariff& tariff,
                          const std::vector<TariffRow>& rows, const Period& period,
                          const LocalDate& today, const std::vector<Correction>& corrections = {});

}  // namespace ombrisk
