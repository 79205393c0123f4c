#include "ledger/tariff_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "ledger/plan_figures.h"
#include "stats/sums.h"

namespace ombrisk {
namespace {

constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();
constexpr int kSecondsPerMinute = 60;

double DirectionPrice(std::uint64_t octets, double price, double octets_per_megabyte) {
  if (!std::isfinite(price) || price < 0.0) return 0.0;
  const double cost = price / octets_per_megabyte * static_cast<double>(octets);
  return std::isfinite(cost) ? cost : 0.0;
}

std::uint64_t UnitOctets(const Tariff& tariff, double kilobytes) {
  const double octets = std::round(kilobytes * tariff.OctetsPerKilobyte());
  return octets < 1.0 ? 1 : static_cast<std::uint64_t>(octets);
}

std::uint64_t RoundedUp(std::uint64_t octets, std::uint64_t unit) {
  const std::uint64_t units = octets / unit + (octets % unit != 0 ? 1 : 0);
  return units > kTop / unit ? kTop : units * unit;
}

// The seconds of the day where some band begins or ends, with the day's own ends: between two
// neighbours every second is in the same band.
std::vector<int> DayBoundaries(const Tariff& tariff) {
  std::set<int> points{0, kSecondsPerDay};
  for (const auto& band : tariff.bands) {
    if (!band) continue;
    points.insert(band->start_minute * kSecondsPerMinute);
    points.insert(band->end_minute * kSecondsPerMinute);
  }
  return {points.begin(), points.end()};
}

}  // namespace

int BandAt(const Tariff& tariff, int second_of_day) {
  for (int i = 0; i < kMaxTariffBands; ++i) {
    const auto& band = tariff.bands[static_cast<std::size_t>(i)];
    if (band && band->Holds(second_of_day)) return i;
  }
  return kNoBand;
}

bool FreeAt(const Tariff& tariff, int second_of_day) {
  const int band = BandAt(tariff, second_of_day);
  if (band == kNoBand) return false;
  const TariffBand& held = *tariff.bands[static_cast<std::size_t>(band)];
  return held.price_in == 0.0 && held.price_out == 0.0;
}

MomentPrices PricesAt(const Tariff& tariff, const Prices& window, int second_of_day) {
  const int band = BandAt(tariff, second_of_day);
  if (band == kNoBand) return {kNoBand, window, true};
  const TariffBand& held = *tariff.bands[static_cast<std::size_t>(band)];
  return {band, Prices{held.price_in, held.price_out}, held.uses_package};
}

std::uint64_t OctetPair::Total() const { return SaturatingAdd(received, sent); }

std::vector<GapShare> SplitGap(const Tariff& tariff, const LocalMoment& from, const LocalMoment& to,
                               const OctetPair& octets) {
  if (!(from < to)) return {{to.date, BandAt(tariff, to.seconds), octets}};
  const std::vector<int> bounds = DayBoundaries(tariff);
  struct Piece {
    LocalDate date;
    int band;
    std::uint64_t seconds;
  };
  std::vector<Piece> pieces;
  std::uint64_t gap = 0;
  for (LocalDate day = from.date; day <= to.date; day = AddDays(day, 1)) {
    const int low = day == from.date ? from.seconds : 0;
    const int high = day == to.date ? to.seconds : kSecondsPerDay;
    std::map<int, std::uint64_t> by_band;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
      const int begin = std::max(bounds[i], low);
      const int end = std::min(bounds[i + 1], high);
      if (begin >= end) continue;
      by_band[BandAt(tariff, bounds[i])] += static_cast<std::uint64_t>(end - begin);
    }
    for (const auto& [band, seconds] : by_band) {
      pieces.push_back({day, band, seconds});
      gap += seconds;
    }
  }
  std::vector<GapShare> shares;
  OctetPair left = octets;
  for (const Piece& piece : pieces) {
    const OctetPair share{ShareOf(octets.received, piece.seconds, gap),
                          ShareOf(octets.sent, piece.seconds, gap)};
    shares.push_back({piece.date, piece.band, share});
    left.received -= share.received;
    left.sent -= share.sent;
  }
  if (left == OctetPair{}) return shares;
  // The rest where the traffic was found, as the ledger has always put it on today: a share
  // of its own when the gap ended on a band's edge or at midnight.
  const int found_band = BandAt(tariff, to.seconds);
  const auto found = std::find_if(shares.begin(), shares.end(), [&](const GapShare& share) {
    return share.date > to.date || (share.date == to.date && share.band >= found_band);
  });
  auto rest = found != shares.end() && found->date == to.date && found->band == found_band
                  ? found
                  : shares.insert(found, {to.date, found_band, {}});
  rest->octets.received += left.received;
  rest->octets.sent += left.sent;
  return shares;
}

OctetPair Counted(Counting counting, const OctetPair& octets) {
  switch (counting) {
    case Counting::kTogether:
      return octets;
    case Counting::kReceived:
      return {octets.received, 0};
    case Counting::kLarger:
      return octets.received >= octets.sent ? OctetPair{octets.received, 0}
                                            : OctetPair{0, octets.sent};
  }
  return octets;
}

std::vector<OctetPair> RoundedUnits(const Tariff& tariff, const std::vector<OctetPair>& pieces,
                                    bool starts_period) {
  const Rounding& rounding = tariff.rounding;
  if (rounding.unit_kb <= 0.0) return pieces;
  const std::uint64_t unit = UnitOctets(tariff, rounding.unit_kb);
  const std::uint64_t first_unit =
      rounding.first_unit_kb > 0.0 ? UnitOctets(tariff, rounding.first_unit_kb) : unit;
  std::vector<OctetPair> rounded;
  rounded.reserve(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const OctetPair& piece = pieces[i];
    const std::uint64_t size = i == 0 && starts_period ? first_unit : unit;
    if (rounding.each_direction) {
      rounded.push_back({RoundedUp(piece.received, size), RoundedUp(piece.sent, size)});
      continue;
    }
    const std::uint64_t total = piece.Total();
    if (total == 0) {
      rounded.push_back(piece);
      continue;
    }
    const std::uint64_t extra = RoundedUp(total, size) - total;
    const std::uint64_t extra_received = ShareOf(extra, piece.received, total);
    rounded.push_back({SaturatingAdd(piece.received, extra_received),
                       SaturatingAdd(piece.sent, extra - extra_received)});
  }
  return rounded;
}

std::uint64_t RoundedPiece(const Tariff& tariff, std::uint64_t octets, bool first_piece) {
  const Rounding& rounding = tariff.rounding;
  if (rounding.unit_kb <= 0.0) return octets;
  const double size_kb =
      first_piece && rounding.first_unit_kb > 0.0 ? rounding.first_unit_kb : rounding.unit_kb;
  return RoundedUp(octets, UnitOctets(tariff, size_kb));
}

double TariffCost(const Tariff& tariff, const OctetPair& octets, const Prices& prices) {
  const OctetPair counted = Counted(tariff.counting, octets);
  const double megabyte = tariff.OctetsPerMegabyte();
  const double total = DirectionPrice(counted.received, prices.in, megabyte) +
                       DirectionPrice(counted.sent, prices.out, megabyte);
  return std::isfinite(total) ? total : 0.0;
}

BeyondCharge ChargeBeyond(const Tariff& tariff, double beyond_octets, double beyond_cost) {
  BeyondCharge charge;
  if (beyond_octets <= 0.0) return charge;
  switch (tariff.after_package) {
    case AfterPackage::kPerMegabyte:
      charge.per_megabyte = beyond_cost;
      return charge;
    case AfterPackage::kThrottled:
      return charge;
    case AfterPackage::kBlocks:
      break;
  }
  const Blocks& blocks = tariff.blocks;
  const double block_octets = blocks.megabytes * tariff.OctetsPerMegabyte();
  if (block_octets <= 0.0 || blocks.max_count < 1) {
    charge.per_megabyte = beyond_cost;
    return charge;
  }
  const double needed = std::ceil(beyond_octets / block_octets);
  charge.blocks = static_cast<int>(std::min(needed, static_cast<double>(blocks.max_count)));
  charge.blocks_sum = static_cast<double>(charge.blocks) * blocks.price;
  const double past_blocks = beyond_octets - static_cast<double>(charge.blocks) * block_octets;
  if (past_blocks > 0.0 && blocks.then_per_megabyte) {
    charge.per_megabyte = beyond_cost * (past_blocks / beyond_octets);
  }
  return charge;
}

bool SpeedCut(const Tariff& tariff, double used_octets, double included_octets) {
  return tariff.after_package == AfterPackage::kThrottled && included_octets > 0.0 &&
         used_octets >= included_octets;
}

std::string_view SpeedCutText() { return "Пакет израсходован: скорость снижена"; }

double PeriodFee(double fee, FeeRule rule, const Period& period, const LocalDate& today,
                 const std::set<LocalDate>& traffic_days) {
  if (rule == FeeRule::kPeriod) return fee;
  const LocalDate last = std::min(today, period.last);
  if (last < period.first) return 0.0;
  std::int64_t days = 0;
  if (rule == FeeRule::kCalendarDay) {
    days = DaysBetween(period.first, last) + 1;
  } else {
    for (auto day = traffic_days.lower_bound(period.first);
         day != traffic_days.end() && *day <= last; ++day) {
      ++days;
    }
  }
  return fee * static_cast<double>(days);
}

TariffCharge ChargePeriod(const Plan& plan, const Tariff& tariff,
                          const std::vector<TariffRow>& rows, const Period& period,
                          const LocalDate& today, const std::vector<Correction>& corrections) {
  TariffCharge result;
  result.row_charges.assign(rows.size(), 0.0);
  const double included = plan.included_mb * tariff.OctetsPerMegabyte();
  const Blocks& blocks = tariff.blocks;
  const double block_octets = blocks.megabytes * tariff.OctetsPerMegabyte();
  const bool buys_blocks =
      tariff.after_package == AfterPackage::kBlocks && block_octets > 0.0 && blocks.max_count >= 1;
  double at_prices = 0.0;  // every row's charge in date order, as the plain plan adds them
  double beyond_cost = 0.0;
  std::set<LocalDate> traffic_days;
  const double blocks_capacity = static_cast<double>(blocks.max_count) * block_octets;
  std::vector<double> past_blocks(rows.size(), 0.0);
  // Blocks as the package's use passes each one, on the day it does.
  const auto buy_blocks = [&](const LocalDate& date) {
    if (!buys_blocks || result.beyond_octets <= 0.0) return;
    const double needed = std::min(std::ceil(result.beyond_octets / block_octets),
                                   static_cast<double>(blocks.max_count));
    while (static_cast<double>(result.block_dates.size()) < needed) {
      result.block_dates.push_back(date);
    }
  };
  std::vector<const Correction*> pending;
  for (const Correction& correction : corrections) {
    if (period.Contains(correction.date)) pending.push_back(&correction);
  }
  std::stable_sort(pending.begin(), pending.end(),
                   [](const Correction* a, const Correction* b) { return a->date < b->date; });
  auto next_correction = pending.begin();
  const auto correct_through = [&](const LocalDate* before) {
    for (; next_correction != pending.end() &&
           (before == nullptr || (*next_correction)->date < *before);
         ++next_correction) {
      const Correction& correction = **next_correction;
      result.corrected_octets += static_cast<double>(correction.octets);
      result.corrected_roubles += correction.roubles;
      result.package_octets =
          std::max(0.0, result.package_octets + static_cast<double>(correction.octets));
      result.beyond_octets = std::max(0.0, result.package_octets - included);
      buy_blocks(correction.date);
    }
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TariffRow& row = rows[i];
    if (!period.Contains(row.date)) continue;
    correct_through(&row.date);
    const double octets =
        static_cast<double>(row.octets.received) + static_cast<double>(row.octets.sent);
    if (octets > 0.0) traffic_days.insert(row.date);
    result.traffic_cost = AddMoney(result.traffic_cost, row.cost);
    if (!row.uses_package) {
      result.outside_package = AddMoney(result.outside_package, row.cost);
      at_prices = AddMoney(at_prices, row.cost);
      result.row_charges[i] = row.cost;
      continue;
    }
    const double used_before = result.package_octets;
    const double beyond_before = result.beyond_octets;
    const double charged = ChargedBeyondIncluded(row.cost, octets, used_before, included);
    result.package_octets += octets;
    if (result.package_octets > included) {
      result.beyond_octets += result.package_octets - std::max(used_before, included);
    }
    if (buys_blocks && octets > 0.0) {
      // What the row has past every block it could buy, at its own prices.
      const double past = std::max(0.0, result.beyond_octets - blocks_capacity) -
                          std::max(0.0, beyond_before - blocks_capacity);
      if (past > 0.0) past_blocks[i] = row.cost * (past / octets);
    }
    at_prices = AddMoney(at_prices, charged);
    beyond_cost = AddMoney(beyond_cost, charged);
    result.row_charges[i] = charged;
    buy_blocks(row.date);
  }
  correct_through(nullptr);
  double traffic_charge = at_prices;
  if (tariff.after_package == AfterPackage::kPerMegabyte) {
    result.beyond.per_megabyte = beyond_cost;
  } else {
    result.beyond = ChargeBeyond(tariff, result.beyond_octets, beyond_cost);
    const auto bought = static_cast<int>(result.block_dates.size());
    if (buys_blocks && bought > result.beyond.blocks) {
      result.beyond.blocks = bought;
      result.beyond.blocks_sum = static_cast<double>(bought) * blocks.price;
    }
    if (buys_blocks) {
      // Past the blocks each megabyte costs its row's price, on the day it passed them.
      result.beyond.per_megabyte = 0.0;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].uses_package) continue;
        result.row_charges[i] = blocks.then_per_megabyte ? past_blocks[i] : 0.0;
        result.beyond.per_megabyte = AddMoney(result.beyond.per_megabyte, result.row_charges[i]);
      }
    } else {
      // Throttled, or blocks that are none (each megabyte then): the rows' share of it.
      const double kept = beyond_cost > 0.0 ? result.beyond.per_megabyte / beyond_cost : 0.0;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].uses_package) result.row_charges[i] *= kept;
      }
    }
    traffic_charge = AddMoney(result.outside_package, result.beyond.Total());
  }
  result.fee = PeriodFee(plan.fee, tariff.fee_rule, period, today, traffic_days);
  result.cost =
      std::max(0.0, AddMoney(AddMoney(result.fee, traffic_charge), result.corrected_roubles));
  result.speed_cut = SpeedCut(tariff, result.package_octets, included);
  return result;
}

}  // namespace ombrisk
