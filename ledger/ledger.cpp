#include "ledger/ledger.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace ombrisk {
namespace {

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

double DirectionCost(std::uint64_t octets, double price) {
  if (!std::isfinite(price) || price < 0.0) return 0.0;
  const double cost = price / kOctetsPerMegabyte * static_cast<double>(octets);
  return std::isfinite(cost) ? cost : 0.0;
}

}  // namespace

bool AddTraffic(DayTraffic& row, const DayTraffic& add) {
  row.received = SaturatingAdd(row.received, add.received);
  row.sent = SaturatingAdd(row.sent, add.sent);
  const double cost = row.cost + add.cost;
  if (!std::isfinite(cost)) return false;
  row.cost = cost;
  return true;
}

double IncrementCost(std::uint64_t received, std::uint64_t sent, double price_in,
                     double price_out) {
  const double total = DirectionCost(received, price_in) + DirectionCost(sent, price_out);
  return std::isfinite(total) ? total : 0.0;
}

Ledger::Ledger(LedgerContent loaded, const BootIdentity& boot)
    : content_(std::move(loaded)), boot_(boot.Current()) {
  std::erase_if(content_.last,
                [&boot](const auto& entry) { return !boot.SameBoot(entry.second.boot); });
}

void Ledger::Count(const std::string& interface_name, std::uint64_t received_total,
                   std::uint64_t sent_total, double price_in, double price_out, LocalDate today) {
  const auto last = content_.last.find(interface_name);
  const bool first_reading = seen_.insert(interface_name).second;
  if (last != content_.last.end()) {
    const LastCounters& before = last->second;
    const bool grew = received_total >= before.received && sent_total >= before.sent;
    if (grew) {
      // Within this run, or since the loaded counters of this same boot.
      Record(interface_name, received_total - before.received, sent_total - before.sent, price_in,
             price_out, today);
    } else if (!first_reading) {
      // The interface started its count again: what it shows now was all sent since.
      Record(interface_name, received_total, sent_total, price_in, price_out, today);
    }
    // A first reading below the loaded counters: another interface, or one restarted while
    // the program was away. What it carried meanwhile is unknown, and nothing is invented.
  }
  const LastCounters now{boot_, received_total, sent_total};
  if (last == content_.last.end()) {
    content_.last.emplace(interface_name, now);
    ++revision_;
  } else if (last->second != now) {
    last->second = now;
    ++revision_;
  }
}

bool Ledger::WouldCount(const std::string& interface_name, std::uint64_t received_total,
                        std::uint64_t sent_total) const {
  if (!seen_.contains(interface_name)) return true;
  const auto last = content_.last.find(interface_name);
  if (last == content_.last.end()) return true;
  const LastCounters& before = last->second;
  return before.received != received_total || before.sent != sent_total || before.boot != boot_;
}

void Ledger::Record(const std::string& interface_name, std::uint64_t received, std::uint64_t sent,
                    double price_in, double price_out, LocalDate today) {
  if (received == 0 && sent == 0) return;
  DayTraffic& row = content_.days[interface_name][today];
  AddTraffic(row, {received, sent, IncrementCost(received, sent, price_in, price_out)});
  ++revision_;
}

}  // namespace ombrisk
