// The ledger of metered traffic: per local date and interface, the octets received and sent
// and what they cost. Each increment is priced when it is counted, with the two prices the
// window holds at that moment, and never again: a price changed today counts from now on.
//
// The caller reads each interface's full 64-bit counters every tick and passes them to Count
// with the local date and time and a monotonic time. The first reading of an interface in a
// run is only a baseline, unless the ledger loaded from the file holds that interface's last
// counters under this same boot and identity (a file of an earlier version knows no identity:
// the name serves) and the counters have not fallen since, nor risen beyond what the link
// could carry since they were last seen: then the traffic in
// between (the program was closed, or another copy wrote last) is recovered. It goes on the
// day the counters were last seen if that is today; across days it is spread over the days of
// the gap in proportion to the time each day had in it, an estimate: only the total is known.
// After a reboot nothing is invented.
//
// Within a run each reading is judged by the counters' rule (stats/counter_reading.h): a
// reading continues the interface only under the same name and the same system identity; a
// rise counts what the link could have carried since the interface's last reading, a fall
// the new value when the link could have carried it since (a restart); an interface that
// appeared while the program runs counts what it shows, when the link could have carried it
// since the last table it was not in. Any other reading (a dip, a source answering wrong, a
// rise faster than any link, another interface taking the name) becomes the new base, counts
// nothing, and the day's row says how often that happened. Counting too little is the smaller
// error on a bill.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ledger/ledger_file.h"
#include "ledger/local_date.h"
#include "ledger/plan.h"
#include "stats/counter_reading.h"
#include "stats/traffic_cost.h"

namespace ombrisk {

struct DayTraffic {
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
  double cost = 0.0;  // roubles, at the prices of the moments the octets were counted
  // Readings no rule could count (a fall no restart explains, a rise beyond what the link
  // could carry, another interface under the name): each was taken as a new base and
  // whatever it hid was not counted.
  std::uint32_t uncounted_readings = 0;
  // What the tariff bills of the octets where that is not the octets themselves: counted by
  // its rule (received only, the larger direction) and rounded up to started units. nullopt:
  // the octets as counted, as ever without a tariff.
  std::optional<std::uint64_t> billed_received = std::nullopt;
  std::optional<std::uint64_t> billed_sent = std::nullopt;
  // A band's traffic that leaves the package alone (the band said so when it was counted).
  bool outside_package = false;

  std::uint64_t BilledReceived() const { return billed_received.value_or(received); }
  std::uint64_t BilledSent() const { return billed_sent.value_or(sent); }

  friend bool operator==(const DayTraffic&, const DayTraffic&) = default;
};

// A day's row of one of the tariff's time bands (the band's number in the tariff, from 0: the
// settings' Band1; kNoBand outside every band) or of a network the interface was on (its id;
// empty: none recorded). Traffic outside every band and of no recorded network is in the plain
// day rows.
struct BandDay {
  LocalDate date;
  int band = 0;
  std::string network = {};

  friend auto operator<=>(const BandDay&, const BandDay&) = default;
  friend bool operator==(const BandDay&, const BandDay&) = default;
};

// The operator's own figure for the current period, kept as the difference from the ledger's
// on the day it was typed: octets (as the tariff bills them) and roubles (the period's cost,
// the fee included). Either may be 0: the user gave only the other.
struct Correction {
  LocalDate date;
  std::int64_t octets = 0;
  double roubles = 0.0;

  friend bool operator==(const Correction&, const Correction&) = default;
};

// The piece of traffic a rounding unit is taken over that is open now (a session, an hour or
// a day, as the tariff rounds): where it began and the octets counted in it so far, by the
// tariff's rule. `first`: it is the period's first piece, rounded with the first unit. A
// restart of the program within the same boot goes on with it.
struct RoundingPiece {
  LocalMoment start;
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
  bool first = false;

  friend bool operator==(const RoundingPiece&, const RoundingPiece&) = default;
};

// The counters last seen for an interface, the boot they were read under, and the local time
// they were last read moving: a reading that changed nothing is not noted, so an idle interface
// costs no save. A file of an earlier version has no time.
struct LastCounters {
  std::string boot;
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
  std::optional<LocalMoment> seen = std::nullopt;
  // The system's own identity of the interface the counters were read from (Linux: its
  // ifindex; Windows: its row's index), so that another interface under the same name is not
  // taken for it; 0 where unknown (a file of an earlier version).
  std::uint64_t identity = 0;
  // The rounding piece open when they were read; none without rounding.
  std::optional<RoundingPiece> piece = std::nullopt;

  friend bool operator==(const LastCounters&, const LastCounters&) = default;
};

// What the ledger's file holds. Everything is kept by the interface's name, which readings,
// the plan and the chooser's stored choice are matched with; beside it, the name people know
// the interface by where that is another (Windows: its description), for the texts to show.
struct LedgerContent {
  std::map<std::string, std::map<LocalDate, DayTraffic>> days;  // by interface name, then date
  std::map<std::string, LastCounters> last;                     // by interface name
  std::map<std::string, std::string> shown = {};                // by interface name
  // The rows of the tariff's bands, by interface name, then date and band.
  std::map<std::string, std::map<BandDay, DayTraffic>> band_days = {};
  // The operator's figures typed, by interface name, in the order they were typed.
  std::map<std::string, std::vector<Correction>> corrections = {};
  // The names of the networks rows were recorded on, by the network's id: the newest.
  std::map<std::string, std::string> network_names = {};

  friend bool operator==(const LedgerContent&, const LedgerContent&) = default;
};

// The name `interface_name` is shown by: the one the ledger last noted for it, else the name
// itself (a Linux interface, a file of an earlier version).
const std::string& ShownName(const LedgerContent& content, const std::string& interface_name);

// Adds `add` to `row`: octets and falls saturate at their type's top, a cost that would stop
// being finite stays as it was. False when the cost could not be added.
bool AddTraffic(DayTraffic& row, const DayTraffic& add);

// The cost of an increment, as the window prices a session (DirectionCost of each direction,
// the two added), save that a direction whose price is not a finite number >= 0, or whose
// product is not finite, adds nothing: its octets are still counted, and no NaN, infinity or
// negative amount ever reaches a stored cost.
double IncrementCost(std::uint64_t received, std::uint64_t sent, double price_in, double price_out);

class Ledger {
 public:
  // `loaded` is what the file held; its last counters recorded under another boot are
  // dropped, they can never be compared again. The boot's text is taken once: it does not
  // change while the program runs.
  Ledger(LedgerContent loaded, const BootIdentity& boot);

  // `now` is the local date and time of the reading, `now_ms` a monotonic clock's reading
  // (Clock::MonotonicMs) taken with it, `source` which interface the counters were read from.
  void Count(const std::string& interface_name, std::uint64_t received_total,
             std::uint64_t sent_total, double price_in, double price_out, const LocalMoment& now,
             std::int64_t now_ms, const ReadingSource& source = {});

  // False when Count with these counters would change nothing: the interface was read before
  // in this run and its last counters are these. The caller then need not work out prices or
  // the time for it. Such a reading is still noted as taken at `now_ms`: how far a counter
  // could have run after a restart is measured from the last reading, not the last change.
  bool WouldCount(const std::string& interface_name, std::uint64_t received_total,
                  std::uint64_t sent_total, std::int64_t now_ms, const ReadingSource& source = {});

  // The name people know the interface by, as the window reads it now; the ledger keeps the
  // newest, and one equal to the interface's name (or empty) is none of its own. A name past
  // what the file's field holds is not kept: the interface's name serves. Every row of the
  // interface carries it, so a change writes them again.
  void NoteShownName(const std::string& interface_name, const std::string& shown_name);

  // The plan (its tariff and start day) the readings are priced and rounded by from now on:
  // what was counted before keeps its price. Without it (or with no tariff) every reading is
  // priced at the window's prices, as ever.
  void SetPlan(const Plan& plan);

  // The operator's figure noted for the interface (a correction row), and one taken back by
  // its place in content().corrections; false when there is none there.
  void AddCorrection(const std::string& interface_name, const Correction& correction);
  bool TakeBackCorrection(const std::string& interface_name, std::size_t index);

  const LedgerContent& content() const { return content_; }
  // Grows by one at every change of the content: the store saves when it moved.
  std::uint64_t revision() const { return revision_; }
  // The earliest date whose day row changed since the last call (none: no day row did), and
  // starts again: a save that keeps the rows' text writes again only the rows from there on.
  std::optional<LocalDate> TakeChangedFrom() { return std::exchange(changed_from_, std::nullopt); }

 private:
  void Record(const std::string& interface_name, std::uint64_t received, std::uint64_t sent,
              double price_in, double price_out, LocalDate date);
  // The octets counted at `now`: priced by the tariff when one is set, else as ever.
  void Take(const std::string& interface_name, std::uint64_t received, std::uint64_t sent,
            double price_in, double price_out, const LocalMoment& now);
  // With a tariff: the octets counted at `at` (in `band`: the band of that moment, or the one a
  // gap's share was found in), rounded in the interface's open piece and priced at the band's
  // prices or the window's.
  void RecordTariffed(const std::string& interface_name, std::uint64_t received, std::uint64_t sent,
                      double price_in, double price_out, const LocalMoment& at, int band);
  // The rounding piece `at` falls in for the interface, begun anew when the open one is over.
  RoundingPiece& PieceAt(const std::string& interface_name, const LocalMoment& at);
  // The row of the reading being counted: its date, band and network.
  DayTraffic& RowOf(const std::string& interface_name, const LocalDate& date, int band);
  // The name people know a network by, as the source said it last; one equal to the id (or
  // empty) is none of its own.
  void NoteNetworkName(const std::string& network, const std::string& name);
  // The interface's session ends (it went down or away): true when one was open.
  bool EndSession(const std::string& interface_name);
  // No billed traffic of the interface yet in the period that holds `date`, up to it.
  bool FirstInPeriod(const std::string& interface_name, const LocalDate& date) const;
  // The traffic since counters kept by an earlier run, up to the reading at `now`.
  void Recover(const std::string& interface_name, const LastCounters& before,
               std::uint64_t received, std::uint64_t sent, double price_in, double price_out,
               const LocalMoment& now);
  // The first counters of an interface that appeared `since_absent_ms` ago.
  void CountAppeared(const std::string& interface_name, std::uint64_t received, std::uint64_t sent,
                     double price_in, double price_out, const LocalMoment& now,
                     std::int64_t since_absent_ms);
  void RecordUncounted(const std::string& interface_name, LocalDate date);
  void NoteChanged(const LocalDate& date);

  LedgerContent content_;
  std::string boot_;
  // The interfaces read in this run, with the monotonic time of their last reading: their last
  // counters in content_ are this run's own.
  std::map<std::string, std::int64_t> read_at_ms_;
  std::uint64_t revision_ = 0;
  std::optional<LocalDate> changed_from_;
  Plan plan_;
  std::string reading_network_;  // the network of the reading Count is counting
  // The open rounding pieces, by interface name: kept in the last counters as they are saved.
  std::map<std::string, RoundingPiece> pieces_;
};

}  // namespace ombrisk
