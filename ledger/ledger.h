// The ledger of metered traffic: per local date and interface, the octets received and sent
// and what they cost. Each increment is priced when it is counted, with the two prices the
// window holds at that moment, and never again: a price changed today counts from now on.
//
// The caller reads each interface's full 64-bit counters every tick and passes them to Count
// with today's local date. The first reading of an interface in a run is only a baseline,
// unless the ledger loaded from the file holds that interface's last counters under this same
// boot and the counters have not fallen since: then the traffic in between (the program was
// closed, or another copy wrote last) is recorded on today's date at the current prices.
// After a reboot nothing is invented. A counter that falls was restarted (the interface came
// back, or another one took its name), and the new reading counts from zero.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "ledger/ledger_file.h"
#include "ledger/local_date.h"

namespace ombrisk {

// A price is roubles per megabyte of 1048576 octets; included traffic is counted in them too.
inline constexpr double kOctetsPerMegabyte = 1048576.0;

struct DayTraffic {
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
  double cost = 0.0;  // roubles, at the prices of the moments the octets were counted

  friend bool operator==(const DayTraffic&, const DayTraffic&) = default;
};

// The counters last seen for an interface and the boot they were read under.
struct LastCounters {
  std::string boot;
  std::uint64_t received = 0;
  std::uint64_t sent = 0;

  friend bool operator==(const LastCounters&, const LastCounters&) = default;
};

// What the ledger's file holds.
struct LedgerContent {
  std::map<std::string, std::map<LocalDate, DayTraffic>> days;  // by interface name, then date
  std::map<std::string, LastCounters> last;                     // by interface name

  friend bool operator==(const LedgerContent&, const LedgerContent&) = default;
};

// Adds `add` to `row`: octets saturate at 2^64 - 1, a cost that would stop being finite stays
// as it was. False when the cost could not be added.
bool AddTraffic(DayTraffic& row, const DayTraffic& add);

// The cost of an increment, as the window prices a session: each price divided by 1048576
// (roubles per octet) times the octets of its direction, the two added. A direction whose
// price is not a finite number >= 0, or whose product is not finite, adds nothing: its octets
// are still counted, and no NaN or infinity ever reaches a stored cost.
double IncrementCost(std::uint64_t received, std::uint64_t sent, double price_in, double price_out);

class Ledger {
 public:
  // `loaded` is what the file held; its last counters recorded under another boot are
  // dropped, they can never be compared again. The boot's text is taken once: it does not
  // change while the program runs.
  Ledger(LedgerContent loaded, const BootIdentity& boot);

  void Count(const std::string& interface_name, std::uint64_t received_total,
             std::uint64_t sent_total, double price_in, double price_out, LocalDate today);

  // False when Count with these counters would change nothing: the interface was read before
  // in this run and its last counters are these. The caller then need not work out prices or
  // the date for it.
  bool WouldCount(const std::string& interface_name, std::uint64_t received_total,
                  std::uint64_t sent_total) const;

  const LedgerContent& content() const { return content_; }
  // Grows by one at every change of the content: the store saves when it moved.
  std::uint64_t revision() const { return revision_; }

 private:
  void Record(const std::string& interface_name, std::uint64_t received, std::uint64_t sent,
              double price_in, double price_out, LocalDate today);

  LedgerContent content_;
  std::string boot_;
  // The interfaces read in this run: their last counters in content_ are this run's own.
  std::set<std::string> seen_;
  std::uint64_t revision_ = 0;
};

}  // namespace ombrisk
