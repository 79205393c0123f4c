#include "ledger/ledger.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "ledger/ledger_text.h"
#include "ledger/tariff_rules.h"
#include "stats/sums.h"

namespace ombrisk {
namespace {

// Whether the counters a run left, read at `before.seen`, could have grown to these by `now`
// on a link. Local times are whole seconds, so the span is taken a second longer. Without a
// time, or with one after now (the clock was set back), nothing bounds it.
bool CouldHaveGrown(const LastCounters& before, std::uint64_t received, std::uint64_t sent,
                    const LocalMoment& now) {
  if (!before.seen || *before.seen > now) return true;
  const std::int64_t seconds = DaysBetween(before.seen->date, now.date) * kSecondsPerDay +
                               now.seconds - before.seen->seconds + 1;
  const std::int64_t elapsed_ms = seconds * 1000;
  return CouldHaveCarried(received - before.received, elapsed_ms) &&
         CouldHaveCarried(sent - before.sent, elapsed_ms);
}

// What the ledger counts for one direction: the window's cost, or nothing for a price it does
// not bill (negative, not a number, infinite) and for a product beyond the double range.
double CountedCost(std::uint64_t octets, double price) {
  if (!std::isfinite(price) || price < 0.0) return 0.0;
  const double cost = DirectionCost(octets, price);
  return std::isfinite(cost) ? cost : 0.0;
}

// Keeps `name` for `key` in `names` when it is one of its own (not empty, not the key itself,
// short enough for the file's field), or drops the one kept; true when that changed anything.
bool KeepOwnName(std::map<std::string, std::string>& names, const std::string& key,
                 const std::string& name) {
  const bool own = !name.empty() && name != key && name.size() <= kLedgerMaxFieldBytes;
  const auto kept = names.find(key);
  if (kept == names.end() ? !own : own && kept->second == name) return false;
  if (own) {
    names.insert_or_assign(key, name);
  } else {
    names.erase(kept);
  }
  return true;
}

}  // namespace

const std::string& ShownName(const LedgerContent& content, const std::string& interface_name) {
  const auto shown = content.shown.find(interface_name);
  return shown == content.shown.end() ? interface_name : shown->second;
}

bool AddTraffic(DayTraffic& row, const DayTraffic& add) {
  const bool billed =
      row.billed_received || row.billed_sent || add.billed_received || add.billed_sent;
  const std::uint64_t billed_received = SaturatingAdd(row.BilledReceived(), add.BilledReceived());
  const std::uint64_t billed_sent = SaturatingAdd(row.BilledSent(), add.BilledSent());
  row.received = SaturatingAdd(row.received, add.received);
  row.sent = SaturatingAdd(row.sent, add.sent);
  row.uncounted_readings =
      add.uncounted_readings > std::numeric_limits<std::uint32_t>::max() - row.uncounted_readings
          ? std::numeric_limits<std::uint32_t>::max()
          : row.uncounted_readings + add.uncounted_readings;
  if (billed) {
    // Kept only where it is not the octets themselves, so that a row reads as it was written.
    row.billed_received =
        billed_received == row.received ? std::nullopt : std::optional(billed_received);
    row.billed_sent = billed_sent == row.sent ? std::nullopt : std::optional(billed_sent);
  }
  row.outside_package = row.outside_package || add.outside_package;
  const double cost = row.cost + add.cost;
  if (!std::isfinite(cost)) return false;
  row.cost = cost;
  return true;
}

double IncrementCost(std::uint64_t received, std::uint64_t sent, double price_in,
                     double price_out) {
  const double total = CountedCost(received, price_in) + CountedCost(sent, price_out);
  return std::isfinite(total) ? total : 0.0;
}

Ledger::Ledger(LedgerContent loaded, const BootIdentity& boot)
    : content_(std::move(loaded)), boot_(boot.Current()) {
  std::erase_if(content_.last,
                [&boot](const auto& entry) { return !boot.SameBoot(entry.second.boot); });
  // A session goes on across a restart of the program, never across a reboot.
  for (const auto& [name, last] : content_.last) {
    if (last.piece) pieces_.emplace(name, *last.piece);
  }
}

void Ledger::SetPlan(const Plan& plan) {
  // Pieces open under another rounding are not this one's: the next reading begins anew. The
  // pieces a loaded ledger kept were made under the rounding the plan gives first.
  if (plan_.tariff.rounding.unit_kb > 0.0 && plan.tariff.rounding != plan_.tariff.rounding) {
    pieces_.clear();
  }
  plan_ = plan;
}

void Ledger::AddCorrection(const std::string& interface_name, const Correction& correction) {
  content_.corrections[interface_name].push_back(correction);
  ++revision_;
}

bool Ledger::TakeBackCorrection(const std::string& interface_name, std::size_t index) {
  const auto found = content_.corrections.find(interface_name);
  if (found == content_.corrections.end() || index >= found->second.size()) return false;
  found->second.erase(found->second.begin() + static_cast<std::ptrdiff_t>(index));
  if (found->second.empty()) content_.corrections.erase(found);
  ++revision_;
  return true;
}

void Ledger::Count(const std::string& interface_name, std::uint64_t received_total,
                   std::uint64_t sent_total, double price_in, double price_out,
                   const LocalMoment& now, std::int64_t now_ms, const ReadingSource& source) {
  reading_network_ = source.network;
  if (!source.network.empty()) NoteNetworkName(source.network, source.network_name);
  const auto [read_at, first_reading] = read_at_ms_.try_emplace(interface_name, now_ms);
  const std::int64_t elapsed_ms = now_ms - read_at->second;
  read_at->second = now_ms;
  const auto last = content_.last.find(interface_name);
  const bool known = last != content_.last.end();
  if (known && !first_reading) {
    const LastCounters& before = last->second;
    if (before.identity == source.identity) {
      const CountedReading received = CountReading(before.received, received_total, elapsed_ms);
      const CountedReading sent = CountReading(before.sent, sent_total, elapsed_ms);
      if (received.kind == ReadingKind::kUncounted || sent.kind == ReadingKind::kUncounted) {
        RecordUncounted(interface_name, now.date);
      } else {
        Take(interface_name, received.octets, sent.octets, price_in, price_out, now);
      }
    } else if (source.absent_at_ms) {
      EndSession(interface_name);  // it went away
      CountAppeared(interface_name, received_total, sent_total, price_in, price_out, now,
                    now_ms - *source.absent_at_ms);
    } else {
      // Another interface that was there before now bears the name (a swap of names): what
      // its counters hold was not carried under this name.
      RecordUncounted(interface_name, now.date);
    }
  } else if (known && (last->second.identity == 0 || last->second.identity == source.identity) &&
             received_total >= last->second.received && sent_total >= last->second.sent &&
             CouldHaveGrown(last->second, received_total, sent_total, now)) {
    // Since the loaded counters of this same boot and interface (a file of an earlier version
    // does not know the interface's identity: its name and boot serve, as they did).
    const LastCounters& before = last->second;
    Recover(interface_name, before, received_total - before.received, sent_total - before.sent,
            price_in, price_out, now);
  } else if (source.absent_at_ms) {
    EndSession(interface_name);
    CountAppeared(interface_name, received_total, sent_total, price_in, price_out, now,
                  now_ms - *source.absent_at_ms);
  }
  // An interface that is not up is out of its session: the next traffic begins another.
  const bool session_ended = !source.up && EndSession(interface_name);
  // Any other first reading is the base: an interface there before the program started, whose
  // counters hold what it carried before, or below the loaded counters (another interface, or
  // one restarted while the program was away). Nothing is invented.

  // Unchanged counters of the same interface within the run change nothing, not even the
  // time: WouldCount says so.
  const auto piece = pieces_.find(interface_name);
  const std::optional<RoundingPiece> open =
      piece == pieces_.end() ? std::nullopt : std::optional(piece->second);
  if (known && !first_reading && last->second.received == received_total &&
      last->second.sent == sent_total && last->second.identity == source.identity) {
    if (session_ended) {
      last->second.piece.reset();
      ++revision_;
    }
    return;
  }
  const LastCounters counters{boot_, received_total, sent_total, now, source.identity, open};
  if (!known) {
    content_.last.emplace(interface_name, counters);
    ++revision_;
  } else if (last->second != counters) {
    last->second = counters;
    ++revision_;
  }
}

bool Ledger::WouldCount(const std::string& interface_name, std::uint64_t received_total,
                        std::uint64_t sent_total, std::int64_t now_ms,
                        const ReadingSource& source) {
  const auto read_at = read_at_ms_.find(interface_name);
  if (read_at == read_at_ms_.end()) return true;
  const auto last = content_.last.find(interface_name);
  if (last == content_.last.end()) return true;
  const LastCounters& before = last->second;
  if (before.received != received_total || before.sent != sent_total || before.boot != boot_ ||
      before.identity != source.identity) {
    return true;
  }
  // A session that ends is noted even when nothing moved.
  if (!source.up && plan_.tariff.rounding.scope == RoundingScope::kSession &&
      pieces_.contains(interface_name)) {
    return true;
  }
  read_at->second = now_ms;
  return false;
}

void Ledger::NoteShownName(const std::string& interface_name, const std::string& shown_name) {
  if (!KeepOwnName(content_.shown, interface_name, shown_name)) return;
  ++revision_;
  // The interface's day rows carry the name: all of them are written again.
  const auto days = content_.days.find(interface_name);
  if (days != content_.days.end() && !days->second.empty()) {
    NoteChanged(days->second.begin()->first);
  }
  const auto bands = content_.band_days.find(interface_name);
  if (bands != content_.band_days.end() && !bands->second.empty()) {
    NoteChanged(bands->second.begin()->first.date);
  }
}

void Ledger::Record(const std::string& interface_name, std::uint64_t received, std::uint64_t sent,
                    double price_in, double price_out, LocalDate date) {
  if (received == 0 && sent == 0) return;
  DayTraffic& row = RowOf(interface_name, date, kNoBand);
  AddTraffic(row, {received, sent, IncrementCost(received, sent, price_in, price_out)});
  ++revision_;
  NoteChanged(date);
}

void Ledger::Take(const std::string& interface_name, std::uint64_t received, std::uint64_t sent,
                  double price_in, double price_out, const LocalMoment& now) {
  if (plan_.tariff.IsSet()) {
    RecordTariffed(interface_name, received, sent, price_in, price_out, now,
                   BandAt(plan_.tariff, now.seconds));
  } else {
    Record(interface_name, received, sent, price_in, price_out, now.date);
  }
}

void Ledger::RecordTariffed(const std::string& interface_name, std::uint64_t received,
                            std::uint64_t sent, double price_in, double price_out,
                            const LocalMoment& at, int band) {
  if (received == 0 && sent == 0) return;
  const Tariff& tariff = plan_.tariff;
  Prices prices{price_in, price_out};
  bool uses_package = true;
  const bool banded = band >= 0 && band < kMaxTariffBands &&
                      tariff.bands[static_cast<std::size_t>(band)].has_value();
  if (banded) {
    const TariffBand& held = *tariff.bands[static_cast<std::size_t>(band)];
    prices = {held.price_in, held.price_out};
    uses_package = held.uses_package;
  } else {
    band = kNoBand;
  }
  // Received only drops the sent octets before rounding; the larger direction is told on the
  // row, so both go on until priced.
  const OctetPair counted =
      Counted(tariff.counting == Counting::kReceived ? Counting::kReceived : Counting::kTogether,
              {received, sent});
  OctetPair billed = counted;
  if (tariff.rounding.unit_kb > 0.0) {
    // The unit an octet starts is billed whole at the moment it starts.
    RoundingPiece& piece = PieceAt(interface_name, at);
    if (tariff.rounding.each_direction) {
      const std::uint64_t received_before = RoundedPiece(tariff, piece.received, piece.first);
      const std::uint64_t sent_before = RoundedPiece(tariff, piece.sent, piece.first);
      piece.received = SaturatingAdd(piece.received, counted.received);
      piece.sent = SaturatingAdd(piece.sent, counted.sent);
      billed = {RoundedPiece(tariff, piece.received, piece.first) - received_before,
                RoundedPiece(tariff, piece.sent, piece.first) - sent_before};
    } else {
      const std::uint64_t before =
          RoundedPiece(tariff, SaturatingAdd(piece.received, piece.sent), piece.first);
      piece.received = SaturatingAdd(piece.received, counted.received);
      piece.sent = SaturatingAdd(piece.sent, counted.sent);
      const std::uint64_t units =
          RoundedPiece(tariff, SaturatingAdd(piece.received, piece.sent), piece.first) - before;
      // Shared between the directions as the octets that started them are.
      const std::uint64_t billed_received = ShareOf(units, counted.received, counted.Total());
      billed = {billed_received, units - billed_received};
    }
  }
  DayTraffic& row = RowOf(interface_name, at.date, band);
  double cost = 0.0;
  if (tariff.counting == Counting::kLarger) {
    // What the row's larger direction grew by, at that direction's price.
    const std::uint64_t received_after = SaturatingAdd(row.BilledReceived(), billed.received);
    const std::uint64_t sent_after = SaturatingAdd(row.BilledSent(), billed.sent);
    const std::uint64_t grown =
        std::max(received_after, sent_after) - std::max(row.BilledReceived(), row.BilledSent());
    cost = TariffCost(
        tariff, received_after >= sent_after ? OctetPair{grown, 0} : OctetPair{0, grown}, prices);
  } else {
    cost = TariffCost(tariff, billed, prices);
  }
  DayTraffic add{received, sent, cost};
  add.billed_received = billed.received;
  add.billed_sent = billed.sent;
  add.outside_package = !uses_package;
  AddTraffic(row, add);
  ++revision_;
  NoteChanged(at.date);
}

DayTraffic& Ledger::RowOf(const std::string& interface_name, const LocalDate& date, int band) {
  if (band == kNoBand && reading_network_.empty()) return content_.days[interface_name][date];
  // Every interface with rows has its plain days, empty or not, as a file read gives it.
  content_.days.try_emplace(interface_name);
  return content_.band_days[interface_name][BandDay{date, band, reading_network_}];
}

void Ledger::NoteNetworkName(const std::string& network, const std::string& name) {
  if (!KeepOwnName(content_.network_names, network, name)) return;
  ++revision_;
  // The rows of the network carry its name: those of every interface are written again.
  for (const auto& [interface_name, rows] : content_.band_days) {
    if (!rows.empty()) NoteChanged(rows.begin()->first.date);
  }
}

bool Ledger::EndSession(const std::string& interface_name) {
  // An hour or a day is rounded whole however often the interface comes and goes.
  if (plan_.tariff.rounding.scope != RoundingScope::kSession) return false;
  return pieces_.erase(interface_name) != 0;
}

RoundingPiece& Ledger::PieceAt(const std::string& interface_name, const LocalMoment& at) {
  const RoundingScope scope = plan_.tariff.rounding.scope;
  LocalMoment start = at;
  if (scope == RoundingScope::kHour) start.seconds = at.seconds / 3600 * 3600;
  if (scope == RoundingScope::kDay) start.seconds = 0;
  const auto open = pieces_.find(interface_name);
  if (open != pieces_.end()) {
    // A session runs until the interface goes down or away (the clock set back before its
    // start ends it too); an hour or a day while it lasts.
    const bool goes_on =
        scope == RoundingScope::kSession ? !(at < open->second.start) : open->second.start == start;
    if (goes_on) return open->second;
  }
  const RoundingPiece piece{start, 0, 0, FirstInPeriod(interface_name, at.date)};
  return pieces_.insert_or_assign(interface_name, piece).first->second;
}

bool Ledger::FirstInPeriod(const std::string& interface_name, const LocalDate& date) const {
  const Period period = PeriodContaining(date, plan_.start_day);
  const auto billed = [](const DayTraffic& row) {
    return row.BilledReceived() != 0 || row.BilledSent() != 0;
  };
  if (const auto days = content_.days.find(interface_name); days != content_.days.end()) {
    for (auto row = days->second.lower_bound(period.first);
         row != days->second.end() && row->first <= date; ++row) {
      if (billed(row->second)) return false;
    }
  }
  if (const auto bands = content_.band_days.find(interface_name);
      bands != content_.band_days.end()) {
    for (auto row = bands->second.lower_bound(BandDay{period.first, kNoBand});
         row != bands->second.end() && row->first.date <= date; ++row) {
      if (billed(row->second)) return false;
    }
  }
  return true;
}

void Ledger::Recover(const std::string& interface_name, const LastCounters& before,
                     std::uint64_t received, std::uint64_t sent, double price_in, double price_out,
                     const LocalMoment& now) {
  // Without a time, or with one after now (the clock was set back), nothing shows where the
  // traffic fell: it goes on today, as it always did.
  if (!before.seen || *before.seen > now ||
      (!plan_.tariff.IsSet() && before.seen->date >= now.date)) {
    Take(interface_name, received, sent, price_in, price_out, now);
    return;
  }
  if (plan_.tariff.IsSet()) {
    // Over the days and bands of the gap by the time each had in it. The session the counters
    // were in goes on; a share of an earlier day is rounded in a piece of that day.
    for (const GapShare& share : SplitGap(plan_.tariff, *before.seen, now, {received, sent})) {
      const LocalMoment at = share.date == now.date ? now : LocalMoment{share.date, 0};
      RecordTariffed(interface_name, share.octets.received, share.octets.sent, price_in, price_out,
                     at, share.band);
    }
    return;
  }
  // Each day of the gap takes the share of the gap's time it had: the rest of the day the
  // counters were last seen, whole days, and today up to now. Whole octets rounded down, the
  // remainder on today, so the days add up to the traffic exactly.
  const LocalMoment seen = *before.seen;
  const std::int64_t days = DaysBetween(seen.date, now.date);
  const auto first_share = static_cast<std::uint64_t>(kSecondsPerDay - seen.seconds);
  const auto day_share = static_cast<std::uint64_t>(kSecondsPerDay);
  const std::uint64_t gap = first_share + static_cast<std::uint64_t>(days - 1) * day_share +
                            static_cast<std::uint64_t>(now.seconds);
  std::uint64_t received_left = received;
  std::uint64_t sent_left = sent;
  for (std::int64_t day = 0; day < days; ++day) {
    const std::uint64_t share = day == 0 ? first_share : day_share;
    const std::uint64_t day_received = ShareOf(received, share, gap);
    const std::uint64_t day_sent = ShareOf(sent, share, gap);
    Record(interface_name, day_received, day_sent, price_in, price_out, AddDays(seen.date, day));
    received_left -= day_received;
    sent_left -= day_sent;
  }
  Record(interface_name, received_left, sent_left, price_in, price_out, now.date);
}

void Ledger::CountAppeared(const std::string& interface_name, std::uint64_t received,
                           std::uint64_t sent, double price_in, double price_out,
                           const LocalMoment& now, std::int64_t since_absent_ms) {
  if (CouldHaveCarried(received, since_absent_ms) && CouldHaveCarried(sent, since_absent_ms)) {
    Take(interface_name, received, sent, price_in, price_out, now);
  } else {
    RecordUncounted(interface_name, now.date);
  }
}

void Ledger::RecordUncounted(const std::string& interface_name, LocalDate date) {
  DayTraffic& row = RowOf(interface_name, date, kNoBand);
  AddTraffic(row, {0, 0, 0.0, 1});
  ++revision_;
  NoteChanged(date);
}

void Ledger::NoteChanged(const LocalDate& date) {
  if (!changed_from_ || date < *changed_from_) changed_from_ = date;
}

}  // namespace ombrisk
