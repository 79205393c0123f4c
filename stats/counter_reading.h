// What one reading of an interface's octet counters may count, the one rule the ledger and the
// meter's 32-bit carrying (octet_counter.h) both follow.
//
// A reading continues an interface only when it is the same interface: the same name and the
// same identity the system gives it (Linux: its ifindex; Windows: its row's index). Then:
// - a rise counts only what the link could have carried since that interface's last reading
//   (kLinkOctetsPerMs over the time between them);
// - a fall is a restart of the interface's count only when the link could have carried the new
//   value since: the new value is then what was carried;
// - a 32-bit counter's fall is also a wrap through 2^32 when the link could have carried the
//   distance; where a wrap and a restart both fit, the smaller count is taken (the restart's);
// - an identity first seen while the program runs, not in the first table it read, is a new
//   interface: its counters are what it carried since it appeared, counted when the link could
//   have carried them since the last table it was not in.
// Any other reading (a dip, a source answering wrong once, another interface under the name,
// a rise faster than any link) counts nothing: its value becomes the base. Counting too little
// is the smaller error on a bill.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "stats/c_interfaces.h"

namespace ombrisk {

// The most a link is taken to carry in each direction, in octets per millisecond: 10 Gbit/s.
inline constexpr std::uint64_t kLinkOctetsPerMs = 10'000'000'000 / 8 / 1000;

// Whether a link could have carried `octets` in `elapsed_ms`; a time that went back allows
// nothing. Compared without the product that could overflow.
bool CouldHaveCarried(std::uint64_t octets, std::int64_t elapsed_ms);

enum class ReadingKind {
  kGrowth,     // the counter rose by what the link could carry
  kRestart,    // it fell to what the link could carry since: the count began again
  kWrap,       // a 32-bit counter fell where a wrap fits as well as a restart
  kUncounted,  // nothing explains it: the reading is the new base
};

struct CountedReading {
  ReadingKind kind = ReadingKind::kUncounted;
  std::uint64_t octets = 0;  // what the reading counts; 0 when uncounted
};

// A 64-bit counter's reading after `last`, read `elapsed_ms` earlier on the same interface.
CountedReading CountReading(std::uint64_t last, std::uint64_t reading, std::int64_t elapsed_ms);
// The same for a 32-bit counter, which may also have wrapped.
CountedReading CountReading32(std::uint32_t last, std::uint32_t reading, std::int64_t elapsed_ms);

// Which interface a reading is of.
struct ReadingSource {
  // The system's identity of the interface; 0 where unknown.
  std::uint64_t identity = 0;
  // Set for an interface that appeared while the program runs: the monotonic time of the last
  // table read before it was first seen. What it shows was all carried since then.
  std::optional<std::int64_t> absent_at_ms = std::nullopt;
  // False when the system says the interface is not up: a session it was in has ended.
  bool up = true;
  // The network the interface is on, recorded with its traffic when a plan names networks:
  // its id (empty: none recorded, the interface is its own) and the name people know it by.
  std::string network = {};
  std::string network_name = {};
};

// The identities of the interfaces in the tables the program read, and when each was first
// seen, so that an interface that appears (a modem plugged in) is told from one that was
// there all along and only now is read under another name.
class InterfaceSightings {
 public:
  // Beyond this many identities the newest are no longer told apart as new: they count as
  // there from the start, which counts too little rather than too much.
  static constexpr std::size_t kMaxIdentities = 4096;

  // Notes the identities in a table read at `now_ms` (a monotonic clock).
  void Saw(const CInterfaces& table, std::int64_t now_ms);
  // What is known of the interface with this identity, as a reading of it is taken: only its
  // first reading since it appeared tells when that was; later ones continue what it counted.
  ReadingSource Read(std::uint64_t identity);

 private:
  bool read_ = false;
  std::int64_t last_read_ms_ = 0;
  // By identity: the time of the last table read before it appeared; empty for one there in
  // the first table.
  std::map<std::uint64_t, std::optional<std::int64_t>> seen_;
};

}  // namespace ombrisk
