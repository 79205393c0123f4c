// The metered interface's octets received and sent, in full: the source's own 64-bit counters
// where it has them, else its 32-bit ones made whole across readings. Another interface (by
// index or name) starts the count again. The tables it is read from tell which interfaces
// appeared while the program runs, for the ledger to know what a reading may count.
#pragma once

#include <cstdint>
#include <string>

#include "stats/c_interface.h"
#include "stats/c_interfaces.h"
#include "stats/counter_reading.h"
#include "stats/octet_counter.h"

namespace ombrisk {

// The table's operational status from which an interface is up (MIB_IF_OPER_STATUS_CONNECTED).
inline constexpr std::uint32_t kOperConnected = 4;

struct Octets {
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
};

class Meter {
 public:
  // The full counts of `record`, a row of `table`, read at `now_ms` (a monotonic clock).
  Octets Read(const CInterfaces& table, const CInterface& record, std::int64_t now_ms);
  // The name of the interface the counts are of; empty before the first reading.
  const std::string& CountedName() const { return counted_name_; }
  // Which interface the counts are of, as the ledger is told it.
  const ReadingSource& CountedSource() const { return source_; }

 private:
  OctetCounter received_;
  OctetCounter sent_;
  std::uint32_t counted_index_ = 0;
  std::string counted_name_;
  InterfaceSightings sightings_;
  ReadingSource source_;
};

}  // namespace ombrisk
