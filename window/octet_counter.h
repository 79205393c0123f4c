// A 32-bit octet counter made whole across readings, for a source that gives no 64-bit figure.
// A reading below the last one is a wrap when the distance it travelled through 2^32 is what
// a link could carry since the last reading (at most 10 Gbit/s over the time elapsed); the
// count then goes on past 2^32. Any other decrease is the interface restarting its count, and
// the count starts again from the new reading, as a session that began anew.
#pragma once

#include <cstdint>

namespace ombrisk {

class OctetCounter {
 public:
  // The most a link is allowed to carry: 10 Gbit/s, in octets per millisecond.
  static constexpr std::uint64_t kOctetsPerMs = 10'000'000'000 / 8 / 1000;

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
