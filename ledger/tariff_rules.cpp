/*
 * Turns octets into money in steps: finds a moment's band, spreads a gap's traffic over days and
 * bands, picks the octets that count, rounds them up and prices them. These free functions keep no
 * state, so the result of one can be handed to the next. Charging a period does need state: a
 * short-lived charger walks rows and corrections together in date order, carrying the package's
 * use, the blocks bought and the running sums. What lies past the package is settled after that
 * walk, and then the fee and the corrected roubles are added.
 */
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

// Never returns 0, because RoundedUp divides by the unit. 100 kilobytes are 102400 octets, or
// 100000 with the decimal megabyte.
std::uint64_t UnitOctets(const Tariff& tariff, double kilobytes) {
  const double octets = std::round(kilobytes * tariff.OctetsPerKilobyte());
  return octets < 1.0 ? 1 : static_cast<std::uint64_t>(octets);
}

// Counts the started units by quotient and remainder, since adding unit - 1 first could wrap near
// the type's top. 2500 octets in units of 1024 are 2 whole units and a started one, so 3072. A
// product that would not fit becomes kTop, and 0 octets stay 0.
std::uint64_t RoundedUp(std::uint64_t octets, std::uint64_t unit) {
  const std::uint64_t units = octets / unit + (octets % unit != 0 ? 1 : 0);
  return units > kTop / unit ? kTop : units * unit;
}

// The seconds of the day where some band begins or ends, with the day's own ends: between two
// neighbours every second is in the same band.
std::vector<int> DayBoundaries(const Tariff& tariff) {
  // The set sorts the points and drops repeats. A band 23:00 to 07:00 gives 0, 25200, 82800 and
  // 86400; with no bands the whole day is one stretch.
  std::set<int> points{0, kSecondsPerDay};
  for (const auto& band : tariff.bands) {
    if (!band) continue;
    points.insert(band->start_minute * kSecondsPerMinute);
    points.insert(band->end_minute * kSecondsPerMinute);
  }
  return {points.begin(), points.end()};
}

}  // namespace

// Where bands overlap, the lower index wins, so the order of the array is a precedence.
int BandAt(const Tariff& tariff, int second_of_day) {
  for (int i = 0; i < kMaxTariffBands; ++i) {
    const auto& band = tariff.bands[static_cast<std::size_t>(i)];
    if (band && band->Holds(second_of_day)) return i;
  }
  return kNoBand;
}

// Looks at the band's prices alone: outside the bands the answer is false even if the window's
// prices are 0, and a free band may still use up the package.
bool FreeAt(const Tariff& tariff, int second_of_day) {
  const int band = BandAt(tariff, second_of_day);
  if (band == kNoBand) return false;
  const TariffBand& held = *tariff.bands[static_cast<std::size_t>(band)];
  return held.price_in == 0.0 && held.price_out == 0.0;
}

// A band replaces both window prices at once; a 0 in it means free, not a fall back to the window.
MomentPrices PricesAt(const Tariff& tariff, const Prices& window, int second_of_day) {
  const int band = BandAt(tariff, second_of_day);
  if (band == kNoBand) return {kNoBand, window, true};
  const TariffBand& held = *tariff.bands[static_cast<std::size_t>(band)];
  return {band, Prices{held.price_in, held.price_out}, held.uses_package};
}

std::uint64_t OctetPair::Total() const { return SaturatingAdd(received, sent); }

// Works in two passes, because a share needs the length of the whole gap: first the seconds of
// each day and band, then the octets in proportion. With no bands, 101 octets received from 23:00
// to 01:00 give two pieces of 3600 seconds and 50 octets each; the odd octet joins the second day,
// making 51.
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
    // The first day starts at the gap's start and the last stops at its end, which is not counted
    // in. A gap ending at midnight therefore leaves its last day without a piece.
    const int low = day == from.date ? from.seconds : 0;
    const int high = day == to.date ? to.seconds : kSecondsPerDay;
    // Keyed by band so that separate stretches of one band in a day, such as both ends of a band
    // crossing midnight, become one piece. The map's order, with kNoBand (-1) first, is the order
    // the search for the remainder relies on.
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
    // Shares are taken from the full octets, not from what is left, so earlier rounding does not
    // shift later pieces. As each is rounded down, the subtractions below cannot wrap.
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
  // Finds the first share at or after the end's date and band: either the share itself or the
  // place where a new one keeps the order.
  const auto found = std::find_if(shares.begin(), shares.end(), [&](const GapShare& share) {
    return share.date > to.date || (share.date == to.date && share.band >= found_band);
  });
  // For 101 octets from 22:00 to midnight with a band 23:00 to 07:00, the first day gets 50 and
  // 50, and the odd octet opens a share for the next day in that band. Inserting may move the
  // vector's storage, so the iterator returned by insert is the one used from here on.
  auto rest = found != shares.end() && found->date == to.date && found->band == found_band
                  ? found
                  : shares.insert(found, {to.date, found_band, {}});
  rest->octets.received += left.received;
  rest->octets.sent += left.sent;
  return shares;
}

// The result depends on how much traffic is passed at once: with kLarger, (10, 4) and (3, 9)
// counted apart give 19, but their sum (13, 13) gives 13. Counting a pair already counted changes
// nothing.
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

// Returns one entry for each piece, in the same order. With a unit of 1024, 1500 received and 100
// sent become 2048 and 1024 when each direction is rounded, but 1920 and 128 when they are rounded
// together to 2048.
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
    // The first place in the list takes the first unit even if that piece has no octets; the next
    // piece then gets the ordinary unit.
    const std::uint64_t size = i == 0 && starts_period ? first_unit : unit;
    if (rounding.each_direction) {
      rounded.push_back({RoundedUp(piece.received, size), RoundedUp(piece.sent, size)});
      continue;
    }
    const std::uint64_t total = piece.Total();
    // Besides costing no unit, an empty piece has no proportions by which to share the extra
    // octets.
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

// Takes a single amount, so each_direction plays no part here.
std::uint64_t RoundedPiece(const Tariff& tariff, std::uint64_t octets, bool first_piece) {
  const Rounding& rounding = tariff.rounding;
  if (rounding.unit_kb <= 0.0) return octets;
  const double size_kb =
      first_piece && rounding.first_unit_kb > 0.0 ? rounding.first_unit_kb : rounding.unit_kb;
  return RoundedUp(octets, UnitOctets(tariff, size_kb));
}

// Counts again before pricing, which leaves octets that were already counted as they are.
double TariffCost(const Tariff& tariff, const OctetPair& octets, const Prices& prices) {
  const OctetPair counted = Counted(tariff.counting, octets);
  const double megabyte = tariff.OctetsPerMegabyte();
  const double total = DirectionPrice(counted.received, prices.in, megabyte) +
                       DirectionPrice(counted.sent, prices.out, megabyte);
  return std::isfinite(total) ? total : 0.0;
}

// With blocks of 100 megabytes at 50, two at most, 250 megabytes costing 500 need 3 blocks but get
// 2 for 100. The 50 megabytes past them are a fifth of the traffic and cost 100 more, 200 in all.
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
  // The cap is applied while the number is still a double, so a huge need cannot overflow the int.
  charge.blocks = static_cast<int>(std::min(needed, static_cast<double>(blocks.max_count)));
  charge.blocks_sum = static_cast<double>(charge.blocks) * blocks.price;
  // Negative when the last block is not used up, in which case nothing is charged per megabyte.
  const double past_blocks = beyond_octets - static_cast<double>(charge.blocks) * block_octets;
  if (past_blocks > 0.0 && blocks.then_per_megabyte) {
    charge.per_megabyte = beyond_cost * (past_blocks / beyond_octets);
  }
  return charge;
}

// Reaching the package exactly already counts as used up; without included megabytes the answer is
// always false.
bool SpeedCut(const Tariff& tariff, double used_octets, double included_octets) {
  return tariff.after_package == AfterPackage::kThrottled && included_octets > 0.0 &&
         used_octets >= included_octets;
}

std::string_view SpeedCutText() { return "Пакет израсходован: скорость снижена"; }

double PeriodFee(double fee, FeeRule rule, const Period& period, const LocalDate& today,
                 const std::set<LocalDate>& traffic_days) {
  if (rule == FeeRule::kPeriod) return fee;
  const LocalDate last = std::min(today, period.last);
  // Before the period begins the daily rules charge nothing, whereas the once-a-period fee above
  // is due whatever the date.
  if (last < period.first) return 0.0;
  std::int64_t days = 0;
  if (rule == FeeRule::kCalendarDay) {
    // Both ends count: from the 1st to the 10th is 10 days, so a daily fee of 5 makes 50.
    days = DaysBetween(period.first, last) + 1;
  } else {
    for (auto day = traffic_days.lower_bound(period.first);
         day != traffic_days.end() && *day <= last; ++day) {
      ++days;
    }
  }
  return fee * static_cast<double>(days);
}

namespace {

// A period's rows and corrections charged one after another in date order (ChargePeriod).
class PeriodCharger {
 public:
  // Keeps references to the tariff, rows and period and pointers to the corrections, so all of
  // them must outlive the charger.
  PeriodCharger(const Plan& plan, const Tariff& tariff, const std::vector<TariffRow>& rows,
                const Period& period, const std::vector<Correction>& corrections)
      : tariff_(tariff),
        rows_(rows),
        period_(period),
        included_(plan.included_mb * tariff.OctetsPerMegabyte()),
        block_octets_(tariff.blocks.megabytes * tariff.OctetsPerMegabyte()),
        buys_blocks_(tariff.after_package == AfterPackage::kBlocks && block_octets_ > 0.0 &&
                     tariff.blocks.max_count >= 1),
        blocks_capacity_(static_cast<double>(tariff.blocks.max_count) * block_octets_),
        past_blocks_(rows.size(), 0.0) {
    result_.row_charges.assign(rows.size(), 0.0);
    for (const Correction& correction : corrections) {
      if (period.Contains(correction.date)) pending_.push_back(&correction);
    }
    // Corrections of one date keep their given order, which matters because use is held at zero:
    // from 20, -50 then +30 ends at 30, but +30 then -50 ends at 0.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Correction* a, const Correction* b) { return a->date < b->date; });
    // Set only once the list is filled and sorted, since growing the vector could invalidate the
    // iterator.
    next_ = pending_.begin();
  }

  // May be called once: it uses up the corrections' cursor and moves the result out. Before each
  // row it applies corrections of earlier dates, and after the last row all that remain, so use
  // and blocks are final before anything past the package is settled.
  TariffCharge Charge(const Plan& plan, const LocalDate& today) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (!period_.Contains(rows_[i].date)) continue;
      CorrectBefore(&rows_[i].date);
      ChargeRow(i);
    }
    CorrectBefore(nullptr);
    const double traffic_charge = ChargePastPackage();
    result_.fee = PeriodFee(plan.fee, tariff_.fee_rule, period_, today, traffic_days_);
    result_.cost =
        std::max(0.0, AddMoney(AddMoney(result_.fee, traffic_charge), result_.corrected_roubles));
    result_.speed_cut = SpeedCut(tariff_, result_.package_octets, included_);
    return std::move(result_);
  }

 private:
  // Blocks as the package's use passes each one, on the day it does.
  void BuyBlocks(const LocalDate& date) {
    // Dates are added and never removed, so a lower need later leaves the list alone. With blocks
    // of 100 megabytes, a day that brings use to 250 past the package records its date for as many
    // of the three as are not yet bought, within the maximum.
    if (!buys_blocks_ || result_.beyond_octets <= 0.0) return;
    const double needed = std::min(std::ceil(result_.beyond_octets / block_octets_),
                                   static_cast<double>(tariff_.blocks.max_count));
    while (static_cast<double>(result_.block_dates.size()) < needed) {
      result_.block_dates.push_back(date);
    }
  }

  // The corrections of the dates before `before` (every one left, for none).
  void CorrectBefore(const LocalDate* before) {
    for (; next_ != pending_.end() && (before == nullptr || (*next_)->date < *before); ++next_) {
      const Correction& correction = **next_;
      // The totals record the correction as given, even where the package's use is held at zero.
      result_.corrected_octets += static_cast<double>(correction.octets);
      result_.corrected_roubles += correction.roubles;
      result_.package_octets =
          std::max(0.0, result_.package_octets + static_cast<double>(correction.octets));
      result_.beyond_octets = std::max(0.0, result_.package_octets - included_);
      BuyBlocks(correction.date);
    }
  }

  void ChargeRow(std::size_t i) {
    const TariffRow& row = rows_[i];
    const double octets =
        static_cast<double>(row.octets.received) + static_cast<double>(row.octets.sent);
    // Recorded before the package is looked at, so traffic outside it also makes a day count for
    // the fee.
    if (octets > 0.0) traffic_days_.insert(row.date);
    result_.traffic_cost = AddMoney(result_.traffic_cost, row.cost);
    if (!row.uses_package) {
      result_.outside_package = AddMoney(result_.outside_package, row.cost);
      at_prices_ = AddMoney(at_prices_, row.cost);
      result_.row_charges[i] = row.cost;
      return;
    }
    // Both figures are kept from before the row, because the amounts it adds past the package and
    // past the blocks are differences against them.
    const double used_before = result_.package_octets;
    const double beyond_before = result_.beyond_octets;
    const double charged = ChargedBeyondIncluded(row.cost, octets, used_before, included_);
    result_.package_octets += octets;
    if (result_.package_octets > included_) {
      // Adds just the row's part past the package: with 100 included and 90 used, a row of 30 adds
      // 120 - 100 = 20; with 120 used it adds all 30.
      result_.beyond_octets += result_.package_octets - std::max(used_before, included_);
    }
    if (buys_blocks_ && octets > 0.0) {
      // What the row has past every block it could buy, at its own prices.
      const double past = std::max(0.0, result_.beyond_octets - blocks_capacity_) -
                          std::max(0.0, beyond_before - blocks_capacity_);
      // If the blocks can hold 200 and a row of 100 octets takes the excess from 150 to 250, 50 of
      // them are past, and a row costing 40 is charged 20.
      if (past > 0.0) past_blocks_[i] = row.cost * (past / octets);
    }
    at_prices_ = AddMoney(at_prices_, charged);
    beyond_cost_ = AddMoney(beyond_cost_, charged);
    result_.row_charges[i] = charged;
    // Comes after the row has moved beyond_octets, from which the need is worked out.
    BuyBlocks(row.date);
  }

  // What the traffic costs beyond the package by the rule after it, with the rows outside it;
  // the rows' charges become their part of it.
  double ChargePastPackage() {
    if (tariff_.after_package == AfterPackage::kPerMegabyte) {
      result_.beyond.per_megabyte = beyond_cost_;
      return at_prices_;
    }
    result_.beyond = ChargeBeyond(tariff_, result_.beyond_octets, beyond_cost_);
    if (buys_blocks_) {
      // The dates can outnumber what the final traffic needs: 250 megabytes past the package buy
      // three blocks of 100, and a later correction of -100 leaves a need for two, yet three are
      // charged.
      const auto bought = static_cast<int>(result_.block_dates.size());
      if (bought > result_.beyond.blocks) {
        result_.beyond.blocks = bought;
        result_.beyond.blocks_sum = static_cast<double>(bought) * tariff_.blocks.price;
      }
      // Past the blocks each megabyte costs its row's price, on the day it passed them.
      result_.beyond.per_megabyte = 0.0;
      for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].uses_package) continue;
        result_.row_charges[i] = tariff_.blocks.then_per_megabyte ? past_blocks_[i] : 0.0;
        result_.beyond.per_megabyte = AddMoney(result_.beyond.per_megabyte, result_.row_charges[i]);
      }
    } else {
      // Throttled, or blocks that are none (each megabyte then): the rows' share of it.
      const double kept = beyond_cost_ > 0.0 ? result_.beyond.per_megabyte / beyond_cost_ : 0.0;
      // The factor is 0 when throttled and 1 when unusable blocks fell back to the price per
      // megabyte; rows outside the package keep their full charge.
      for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].uses_package) result_.row_charges[i] *= kept;
      }
    }
    return AddMoney(result_.outside_package, result_.beyond.Total());
  }

  const Tariff& tariff_;
  const std::vector<TariffRow>& rows_;
  const Period& period_;
  const double included_;
  // The next two members are computed from this one, so it must stay declared before them.
  const double block_octets_;
  const bool buys_blocks_;
  const double blocks_capacity_;
  TariffCharge result_;
  double at_prices_ = 0.0;  // every row's charge in date order, as the plain plan adds them
  // Holds the charges of rows that use the package, while at_prices_ also includes the rows
  // outside it.
  double beyond_cost_ = 0.0;
  std::set<LocalDate> traffic_days_;
  std::vector<double> past_blocks_;
  std::vector<const Correction*> pending_;
  std::vector<const Correction*>::iterator next_;
};

}  // namespace

// Rows must come in date order, as the cursor over the corrections only moves forward: an earlier
// row after a later one would be charged with corrections it should not yet see.
TariffCharge ChargePeriod(const Plan& plan, const Tariff& tariff,
                          const std::vector<TariffRow>& rows, const Period& period,
                          const LocalDate& today, const std::vector<Correction>& corrections) {
  return PeriodCharger(plan, tariff, rows, period, corrections).Charge(plan, today);
}

}  // namespace ombrisk
