#include "ledger/plan_figures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "stats/sums.h"

namespace ombrisk {
namespace {

using DayRows = std::map<LocalDate, DayTraffic>;

const DayRows* RowsOf(const LedgerContent& ledger, const std::string& interface_name) {
  const auto found = ledger.days.find(interface_name);
  return found == ledger.days.end() ? nullptr : &found->second;
}

// A period's rows charged in date order against the included traffic.
struct Charged {
  std::vector<DayCharge> rows;
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
  double octets = 0.0;
  double traffic_cost = 0.0;
  double charged = 0.0;
};

Charged Charge(const DayRows* days, const Period& period, const Plan& plan) {
  Charged result;
  if (days == nullptr) return result;
  const double included = plan.IncludedOctets();
  for (auto row = days->lower_bound(period.first); row != days->end() && row->first <= period.last;
       ++row) {
    const DayTraffic& traffic = row->second;
    const double octets = static_cast<double>(traffic.received) + static_cast<double>(traffic.sent);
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

Projection Project(const Charged& so_far, double cost, const Plan& plan, std::int64_t days,
                   std::int64_t elapsed_days, double price_in, double price_out) {
  Projection projection;
  projection.octets = so_far.octets * static_cast<double>(days) / static_cast<double>(elapsed_days);
  projection.cost = cost;
  const double to_come = projection.octets - so_far.octets;
  const double included_left = std::max(0.0, plan.IncludedOctets() - so_far.octets);
  const double beyond = to_come - included_left;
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

}  // namespace

double ChargedBeyondIncluded(double cost, double octets, double used_before, double included) {
  const double used_after = used_before + octets;
  if (used_after <= included) return 0.0;
  if (used_before >= included) return cost;
  const double charged = cost * (used_after - included) / octets;
  // A cost near the double's largest: the share first, so the product cannot overflow.
  return std::isfinite(charged) ? charged : cost * ((used_after - included) / octets);
}

PeriodFigures CurrentPeriodFigures(const LedgerContent& ledger, const std::string& interface_name,
                                   const Plan& plan, const LocalDate& today, double price_in,
                                   double price_out) {
  PeriodFigures figures;
  figures.period = PeriodContaining(today, plan.start_day);
  figures.days = figures.period.Days();
  figures.elapsed_days = DaysBetween(figures.period.first, today) + 1;
  Charged charged = Charge(RowsOf(ledger, interface_name), figures.period, plan);
  figures.received = charged.received;
  figures.sent = charged.sent;
  figures.traffic_cost = charged.traffic_cost;
  figures.cost = AddMoney(plan.fee, charged.charged);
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
  return figures;
}

std::vector<PeriodTotals> RecentPeriods(const LedgerContent& ledger,
                                        const std::string& interface_name, const Plan& plan,
                                        const LocalDate& today, int count) {
  std::vector<PeriodTotals> periods;
  const DayRows* days = RowsOf(ledger, interface_name);
  Period period = PeriodContaining(today, plan.start_day);
  for (int i = 0; i < count; ++i) {
    const Charged charged = Charge(days, period, plan);
    periods.push_back(
        {period, charged.received, charged.sent, AddMoney(plan.fee, charged.charged)});
    const bool older_rows =
        days != nullptr && !days->empty() && days->begin()->first < period.first;
    if (!older_rows) break;
    period = PreviousPeriod(period, plan.start_day);
  }
  return periods;
}

}  // namespace ombrisk
