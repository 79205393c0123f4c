/*
 * Turns a plan and the ledger's rows into the figures of one billing period, or of several periods
 * counting back. Two paths lead there: the plain one charges the chosen interface's day rows
 * against the allowance with Charge and projects with Project; the tariff one gathers rows with
 * PeriodRows, prices them in ChargeTariffed and projects with ProjectTariffed. Tariffed picks the
 * path anew for each period. Both walk the rows in date order, since what a row costs depends on
 * how much of the allowance earlier rows used. The ledger is only read, and nothing is kept
 * between calls.
 */
#include "ledger/plan_figures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "ledger/tariff_rules.h"
#include "stats/sums.h"

namespace ombrisk {
namespace {

using DayRows = std::map<LocalDate, DayTraffic>;

// Points into the ledger without copying, so the result is good only while the ledger stays
// unchanged; nullptr means the interface has no entry, which callers must test for.
const DayRows* RowsOf(const LedgerContent& ledger, const std::string& interface_name) {
  const auto found = ledger.days.find(interface_name);
  return found == ledger.days.end() ? nullptr : &found->second;
}

// A period's rows charged in date order against the included traffic.
struct Charged {
  std::vector<DayCharge> rows;
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
  // Kept as a double beside the two saturating counters: it is the running position in the
  // allowance, and later the base of the projection.
  double octets = 0.0;
  double traffic_cost = 0.0;
  double charged = 0.0;
};

// The fee is not added here; the callers do that. With no rows the result is all zeros, so such a
// period costs the fee alone.
Charged Charge(const DayRows* days, const Period& period, const Plan& plan) {
  Charged result;
  if (days == nullptr) return result;
  const double included = plan.IncludedOctets();
  for (auto row = days->lower_bound(period.first); row != days->end() && row->first <= period.last;
       ++row) {
    const DayTraffic& traffic = row->second;
    // Each counter is converted before the addition, as the sum of two 64-bit counts could wrap.
    const double octets = static_cast<double>(traffic.received) + static_cast<double>(traffic.sent);
    // Must run before this day's octets are added below: result.octets has to be the use up to the
    // day before, or the day would be counted against the allowance twice.
    const double charged = ChargedBeyondIncluded(traffic.cost, octets, result.octets, included);
    result.octets += octets;
    result.rows.push_back({row->first, traffic.received, traffic.sent, traffic.cost, charged});
    result.received = SaturatingAdd(result.received, traffic.received);
    result.sent = SaturatingAdd(result.sent, traffic.sent);
    result.traffic_cost = AddMoney(result.traffic_cost, traffic.cost);
    result.charged = AddMoney(result.charged, charged);
  }
  return result;
}

// Expects elapsed_days above zero, as it divides by it. Example: 300 MB in 10 of 30 days projects
// to 900 MB, 600 still to come; with 500 MB included 200 are left, so 400 MB are paid for, and at
// 2 roubles a megabyte both ways 800 roubles join the cost so far.
Projection Project(const Charged& so_far, double cost, const Plan& plan, std::int64_t days,
                   std::int64_t elapsed_days, double price_in, double price_out) {
  Projection projection;
  projection.octets = so_far.octets * static_cast<double>(days) / static_cast<double>(elapsed_days);
  projection.cost = cost;
  const double to_come = projection.octets - so_far.octets;
  const double included_left = std::max(0.0, plan.IncludedOctets() - so_far.octets);
  const double beyond = to_come - included_left;
  // The second test also guards the shares below from a division by zero.
  if (beyond <= 0.0 || so_far.octets <= 0.0) return projection;
  const double received_share = static_cast<double>(so_far.received) / so_far.octets;
  const double sent_share = static_cast<double>(so_far.sent) / so_far.octets;
  // As the ledger bills them: an infinite price, or a product beyond the double range, adds
  // nothing.
  const double in = std::isfinite(price_in) ? price_in : 0.0;
  const double out = std::isfinite(price_out) ? price_out : 0.0;
  const double to_pay = beyond * (received_share * in + sent_share * out) / kOctetsPerMegabyte;
  // A price below zero makes nothing cheaper that was already spent; nor does one not a number.
  if (to_pay > 0.0 && std::isfinite(to_pay)) projection.cost = AddMoney(projection.cost, to_pay);
  return projection;
}

// Declared ahead of its definition because Tariffed calls it first.
bool Covers(const Plan& plan, const std::string& chosen, const std::string& interface_name,
            const std::string& network);

// Whether the interface's figures go through the tariff's rules: a tariff is set, or rows or
// corrections one left are there (a tariff taken away still leaves what it counted), or rows
// of the plan's networks another interface passed in the period, which only those rules read.
bool Tariffed(const LedgerContent& ledger, const std::string& interface_name, const Plan& plan,
              const Period& period) {
  // A plan sold for networks counts other interfaces' rows too, whatever the chosen one has.
  if (plan.tariff.IsSet() || !plan.networks.empty()) return true;
  // The date is not looked at here: one band row of the chosen interface from any month sends all
  // its periods through the tariff's rules. The day rows further down are tested within the period
  // only.
  const auto bands = ledger.band_days.find(interface_name);
  if (bands != ledger.band_days.end() && !bands->second.empty()) return true;
  for (const auto& [name, rows] : ledger.band_days) {
    for (auto row = rows.lower_bound(BandDay{period.first, kNoBand});
         row != rows.end() && row->first.date <= period.last; ++row) {
      if (Covers(plan, interface_name, name, row->first.network)) return true;
    }
  }
  if (ledger.corrections.contains(interface_name)) return true;
  const DayRows* days = RowsOf(ledger, interface_name);
  if (days == nullptr) return false;
  for (auto row = days->lower_bound(period.first); row != days->end() && row->first <= period.last;
       ++row) {
    if (row->second.billed_received || row->second.billed_sent) return true;
  }
  return false;
}

// A period's rows of the plan, by date and then band (outside every band first).
struct BandRow {
  LocalDate date;
  int band = kNoBand;
  // This and the two pointers below refer to the ledger, the caller's interface name or a static
  // string; a row owns nothing and must not outlive them.
  const DayTraffic* traffic = nullptr;
  const std::string* network = nullptr;
  const std::string* interface_name = nullptr;
};

// Whether the row of `interface_name` recorded on `network` is the plan's: with no networks
// named, every row of the chosen interface; else the rows of the networks named, on whichever
// interface, and the chosen interface's rows of no recorded network.
bool Covers(const Plan& plan, const std::string& chosen, const std::string& interface_name,
            const std::string& network) {
  // A row with no recorded network cannot be matched by name, so it counts only on the chosen
  // interface even when the plan names networks.
  if (plan.networks.empty() || network.empty()) return interface_name == chosen;
  return std::find(plan.networks.begin(), plan.networks.end(), network) != plan.networks.end();
}

// Joins two sources: the chosen interface's day rows, which carry neither band nor network, and
// the band rows that Covers accepts. Each source is read from the period's first day to its last,
// then the whole is sorted.
std::vector<BandRow> PeriodRows(const LedgerContent& ledger, const std::string& chosen,
                                const Plan& plan, const Period& period) {
  // Static, because the rows returned keep a pointer to it.
  static const std::string kNoNetwork;
  std::vector<BandRow> rows;
  if (const DayRows* days = RowsOf(ledger, chosen)) {
    for (auto row = days->lower_bound(period.first);
         row != days->end() && row->first <= period.last; ++row) {
      rows.push_back({row->first, kNoBand, &row->second, &kNoNetwork, &chosen});
    }
  }
  for (const auto& [interface_name, bands] : ledger.band_days) {
    // Other interfaces' rows are the plan's only on its networks.
    if (interface_name != chosen && plan.networks.empty()) continue;
    // The key made of the first day and kNoBand has to sort ahead of that day's other rows, or the
    // search would start past some of them.
    for (auto row = bands.lower_bound(BandDay{period.first, kNoBand});
         row != bands.end() && row->first.date <= period.last; ++row) {
      if (!Covers(plan, chosen, interface_name, row->first.network)) continue;
      rows.push_back(
          {row->first.date, row->first.band, &row->second, &row->first.network, &interface_name});
    }
  }
  // Needed because the rows were collected interface by interface. Being stable, it leaves rows of
  // the same date and band in the order collected, the day rows first, so the split of the package
  // between them does not vary from call to call.
  std::stable_sort(rows.begin(), rows.end(), [](const BandRow& a, const BandRow& b) {
    return a.date != b.date ? a.date < b.date : a.band < b.band;
  });
  return rows;
}

struct TariffFigures {
  TariffCharge charge;
  std::vector<DayCharge> rows;
  // Received and sent are the octets recorded; the sums below them are made of billed octets after
  // the tariff's counting rule.
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
  double billed_octets = 0.0;
  double outside_package_octets = 0.0;
  double free_octets = 0.0;
  std::vector<CorrectionCharge> corrections;
};

// Keeps `rows` and `priced` in step, one entry each at the same index, because the charges come
// back by index. Skipping or reordering entries in only one of them would put charges on the wrong
// rows.
TariffFigures ChargeTariffed(const LedgerContent& ledger, const std::string& interface_name,
                             const Plan& plan, const Period& period, const LocalDate& today) {
  TariffFigures figures;
  const std::vector<BandRow> rows = PeriodRows(ledger, interface_name, plan, period);
  std::vector<TariffRow> priced;
  priced.reserve(rows.size());
  for (const BandRow& row : rows) {
    const DayTraffic& traffic = *row.traffic;
    const OctetPair billed =
        Counted(plan.tariff.counting, {traffic.BilledReceived(), traffic.BilledSent()});
    priced.push_back({row.date, row.band, billed, traffic.cost, !traffic.outside_package});
    const double octets = static_cast<double>(billed.received) + static_cast<double>(billed.sent);
    figures.billed_octets += octets;
    if (traffic.outside_package) figures.outside_package_octets += octets;
    // Tested by band and zero cost alone, apart from the package test above; a row outside every
    // band is not counted as free even when it cost nothing.
    if (row.band != kNoBand && traffic.cost == 0.0) figures.free_octets += octets;
    figures.received = SaturatingAdd(figures.received, traffic.received);
    figures.sent = SaturatingAdd(figures.sent, traffic.sent);
  }
  // Static, so that the reference below binds to a real list in either case and no corrections are
  // copied.
  static const std::vector<Correction> kNone;
  const auto typed = ledger.corrections.find(interface_name);
  const std::vector<Correction>& corrections =
      typed == ledger.corrections.end() ? kNone : typed->second;
  // The index stored is the place in the interface's whole list, not among those of the period: if
  // only the third of three corrections falls in it, its index is 2.
  for (std::size_t i = 0; i < corrections.size(); ++i) {
    if (period.Contains(corrections[i].date)) {
      figures.corrections.push_back(
          {corrections[i].date, corrections[i].octets, corrections[i].roubles, i});
    }
  }
  // Gets the whole list of corrections along with the period, not the filtered copies made above
  // for display.
  figures.charge = ChargePeriod(plan, plan.tariff, priced, period, today, corrections);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const DayTraffic& traffic = *rows[i].traffic;
    // The network and interface names are copied into the row here, so the figures handed out no
    // longer depend on the ledger.
    figures.rows.push_back({rows[i].date, traffic.received, traffic.sent, traffic.cost,
                            figures.charge.row_charges[i], rows[i].band, traffic.BilledReceived(),
                            traffic.BilledSent(), traffic.outside_package, *rows[i].network,
                            *rows[i].interface_name});
  }
  return figures;
}

// The tariff's projection: the billed octets at the pace so far; beyond what is left of the
// package, at the window's prices now, each megabyte or in the blocks still to buy; nothing
// more once the speed is cut.
Projection ProjectTariffed(const TariffFigures& so_far, double cost, const Plan& plan,
                           std::int64_t days, std::int64_t elapsed_days, double price_in,
                           double price_out) {
  Projection projection;
  const double billed = so_far.billed_octets;
  projection.octets = billed * static_cast<double>(days) / static_cast<double>(elapsed_days);
  projection.cost = cost;
  const Tariff& tariff = plan.tariff;
  if (billed <= 0.0 || tariff.after_package == AfterPackage::kThrottled) return projection;
  const double to_come = projection.octets - billed;
  // Not the same as the billed octets: traffic outside the package is missing from it and
  // corrections are in it. What is left of the package is measured by this figure, the pace by the
  // billed one.
  const double used = so_far.charge.package_octets;
  const double included = plan.IncludedOctets();
  const double beyond = to_come - std::max(0.0, included - used);
  if (beyond <= 0.0) return projection;
  const double received_share =
      static_cast<double>(so_far.received) /
      (static_cast<double>(so_far.received) + static_cast<double>(so_far.sent));
  // Each direction's price is held at zero or above by itself, whereas Project checks only the
  // sum: at -1 in and 3 out with equal shares, Project reckons 1 rouble a megabyte and this 1.5.
  const double in = std::isfinite(price_in) && price_in > 0.0 ? price_in : 0.0;
  const double out = std::isfinite(price_out) && price_out > 0.0 ? price_out : 0.0;
  const double per_octet =
      (received_share * in + (1.0 - received_share) * out) / tariff.OctetsPerMegabyte();
  double to_pay = beyond * per_octet;
  if (tariff.after_package == AfterPackage::kBlocks) {
    // Blocks cannot be priced from the new octets alone. The charge for everything beyond the
    // package is worked out at the projected total, and what is already charged is taken off,
    // leaving the part still to pay.
    const double beyond_after = so_far.charge.beyond_octets + beyond;
    const BeyondCharge later = ChargeBeyond(tariff, beyond_after, beyond_after * per_octet);
    to_pay = later.Total() - so_far.charge.beyond.Total();
  }
  if (to_pay > 0.0 && std::isfinite(to_pay)) projection.cost = AddMoney(projection.cost, to_pay);
  return projection;
}

PeriodFigures CurrentTariffedFigures(const LedgerContent& ledger, const std::string& interface_name,
                                     const Plan& plan, const LocalDate& today, double price_in,
                                     double price_out) {
  PeriodFigures figures;
  figures.period = PeriodContaining(today, plan.start_day);
  figures.days = figures.period.Days();
  // Both ends count: in a period that began on the 5th, the 7th is day 3.
  figures.elapsed_days = DaysBetween(figures.period.first, today) + 1;
  TariffFigures charged = ChargeTariffed(ledger, interface_name, plan, figures.period, today);
  // A reference into `charged`, so the moves at the end take only the corrections and rows, after
  // the projection has read what it needs.
  const TariffCharge& charge = charged.charge;
  figures.received = charged.received;
  figures.sent = charged.sent;
  figures.traffic_cost = charge.traffic_cost;
  figures.cost = charge.cost;
  figures.fee = charge.fee;
  figures.used_octets = charge.package_octets;
  figures.billed_octets = charged.billed_octets;
  figures.outside_package_octets = charged.outside_package_octets;
  figures.free_octets = charged.free_octets;
  figures.blocks_sum = charge.beyond.blocks_sum;
  for (const LocalDate& date : charge.block_dates) {
    figures.blocks.push_back({date, plan.tariff.blocks.megabytes, plan.tariff.blocks.price});
  }
  figures.speed_cut = charge.speed_cut;
  figures.corrected_octets = charge.corrected_octets;
  figures.corrected_roubles = charge.corrected_roubles;
  // Takes the corrections back out of the cost: 250 roubles with a correction of -50 gives 300.
  figures.uncorrected_cost = std::max(0.0, charge.cost - charge.corrected_roubles);
  if (figures.elapsed_days >= 2) {
    figures.projection = ProjectTariffed(charged, figures.cost, plan, figures.days,
                                         figures.elapsed_days, price_in, price_out);
  }
  if (plan.included_mb > 0.0) {
    figures.included_left_mb = std::max(0.0, plan.IncludedOctets() - charge.package_octets) /
                               plan.tariff.OctetsPerMegabyte();
  }
  if (plan.budget > 0.0) {
    // One of the two is always zero: a budget of 500 and a cost of 620 give 0 left and 120 over.
    figures.budget_left = std::max(0.0, plan.budget - figures.cost);
    figures.budget_over = std::max(0.0, figures.cost - plan.budget);
  }
  figures.corrections = std::move(charged.corrections);
  figures.day_rows = std::move(charged.rows);
  return figures;
}

}  // namespace

// Example: 100 MB included, 80 used before, a day of 50 MB costing 10 roubles. The day ends at
// 130, 30 of its 50 MB lie beyond, and 6 roubles are charged.
double ChargedBeyondIncluded(double cost, double octets, double used_before, double included) {
  const double used_after = used_before + octets;
  // A day that ends exactly on the allowance is still free. A day of zero octets returns here or
  // on the next test, so the division below never meets a zero.
  if (used_after <= included) return 0.0;
  // With nothing included this holds from the first octet, and each row is charged in full.
  if (used_before >= included) return cost;
  const double charged = cost * (used_after - included) / octets;
  // A cost near the double's largest: the share first, so the product cannot overflow.
  return std::isfinite(charged) ? charged : cost * ((used_after - included) / octets);
}

PeriodFigures CurrentPeriodFigures(const LedgerContent& ledger, const std::string& interface_name,
                                   const Plan& plan, const LocalDate& today, double price_in,
                                   double price_out) {
  // The path is chosen for the same period that is charged afterwards; both branches work it out
  // from `today` and the start day.
  if (Tariffed(ledger, interface_name, plan, PeriodContaining(today, plan.start_day))) {
    return CurrentTariffedFigures(ledger, interface_name, plan, today, price_in, price_out);
  }
  PeriodFigures figures;
  figures.period = PeriodContaining(today, plan.start_day);
  figures.days = figures.period.Days();
  figures.elapsed_days = DaysBetween(figures.period.first, today) + 1;
  Charged charged = Charge(RowsOf(ledger, interface_name), figures.period, plan);
  figures.received = charged.received;
  figures.sent = charged.sent;
  figures.traffic_cost = charged.traffic_cost;
  figures.cost = AddMoney(plan.fee, charged.charged);
  // On the first day there is no projection: one day's traffic, perhaps a few hours of it, would
  // be multiplied by the whole period.
  if (figures.elapsed_days >= 2) {
    figures.projection = Project(charged, figures.cost, plan, figures.days, figures.elapsed_days,
                                 price_in, price_out);
  }
  if (plan.included_mb > 0.0) {
    figures.included_left_mb =
        std::max(0.0, plan.IncludedOctets() - charged.octets) / kOctetsPerMegabyte;
  }
  if (plan.budget > 0.0) {
    figures.budget_left = std::max(0.0, plan.budget - figures.cost);
    figures.budget_over = std::max(0.0, figures.cost - plan.budget);
  }
  figures.day_rows = std::move(charged.rows);
  // Without a tariff all traffic uses the package as recorded, so used and billed octets are
  // equal; blocks, corrections and traffic outside the package keep their zeros.
  figures.used_octets = charged.octets;
  figures.billed_octets = charged.octets;
  figures.fee = plan.fee;
  figures.uncorrected_cost = figures.cost;
  return figures;
}

std::vector<PeriodTotals> RecentPeriods(const LedgerContent& ledger,
                                        const std::string& interface_name, const Plan& plan,
                                        const LocalDate& today, int count) {
  std::vector<PeriodTotals> periods;
  const DayRows* days = RowsOf(ledger, interface_name);
  std::optional<LocalDate> first_day;
  if (days != nullptr && !days->empty()) first_day = days->begin()->first;
  // The plan's first row: of the chosen interface, or of a network it names.
  for (const auto& [name, bands] : ledger.band_days) {
    for (const auto& [day, row] : bands) {
      // Rows run by date, so once one is not earlier than the earliest day known, the rest of this
      // interface cannot improve on it. Rows the plan does not cover are passed over and do not
      // end the search.
      if (first_day && !(day.date < *first_day)) break;
      if (Covers(plan, interface_name, name, day.network)) first_day = day.date;
    }
  }
  Period period = PeriodContaining(today, plan.start_day);
  for (int i = 0; i < count; ++i) {
    // Asked for each period separately, so one list can hold periods worked out by either path.
    if (Tariffed(ledger, interface_name, plan, period)) {
      const TariffFigures charged = ChargeTariffed(ledger, interface_name, plan, period, today);
      periods.push_back({period, charged.received, charged.sent, charged.charge.cost,
                         charged.charge.beyond.blocks, charged.charge.corrected_roubles});
    } else {
      const Charged charged = Charge(days, period, plan);
      periods.push_back(
          {period, charged.received, charged.sent, AddMoney(plan.fee, charged.charged)});
    }
    // Tested after the period is added, so the current one is listed even with no rows at all.
    // With the first row on Mar 20, start day 1 and today May 10, the list is May, April, March.
    // Empty periods in between are kept.
    const bool older_rows = first_day && *first_day < period.first;
    if (!older_rows) break;
    period = PreviousPeriod(period, plan.start_day);
  }
  return periods;
}

}  // namespace ombrisk
