// A 32-bit octet counter made whole across readings, for a source that gives no 64-bit figure.
// Each reading is judged by the counters' rule (stats/counter_reading.h): a rise the link
// could carry adds; a fall that a wrap through 2^32 and a restart both explain adds the
// smaller, the restart's count, so the count goes on past 2^32; a fall only a restart explains
// starts the count again from the new reading, as a session that began anew; any other
// reading becomes the new base and the count starts again from it (the ledger then sees a
// reading it cannot count either, and says so).
#pragma once

#include <cstdint>

namespace ombrisk {

class OctetCounter {
 public:
  // The full count after a reading of the 32-bit counter taken at `now_ms` (a monotonic
  // clock). The first reading is the count itself.
  std::uint64_t Extend(std::uint32_t reading, std::int64_t now_ms);
  // Forgets the readings: the next one starts the count again.
  void Reset() { started_ = false; }
  // A full 64-bit reading of the same counter taken at `now_ms`: a 32-bit reading after it
  // (a read that lacked the full figures) goes on from it, its low 32 bits compared as above,
  // so the two kinds of reading make one count.
  void Seed(std::uint64_t full, std::int64_t now_ms);

 private:
  bool started_ = false;
  std::uint32_t last_ = 0;
  std::uint64_t full_ = 0;
  std::int64_t last_ms_ = 0;
};

}  // namespace ombrisk
