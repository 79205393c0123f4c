/*
 * Folds 32-bit readings into one 64-bit count, judging each against the last reading and the time
 * since it.
 */
#include "stats/octet_counter.h"

#include "stats/counter_reading.h"

namespace ombrisk {

std::uint64_t OctetCounter::Extend(std::uint32_t reading, std::int64_t now_ms) {
  if (!started_) {
    started_ = true;
    full_ = reading;
  } else {
    const CountedReading counted = CountReading32(last_, reading, now_ms - last_ms_);
    switch (counted.kind) {
      case ReadingKind::kGrowth:
      case ReadingKind::kWrap:
        full_ += counted.octets;
        break;
      case ReadingKind::kRestart:
      case ReadingKind::kUncounted:
        full_ = reading;
        break;
    }
  }
  // Stored whatever the verdict, so the next reading is measured from this one.
  last_ = reading;
  last_ms_ = now_ms;
  return full_;
}

void OctetCounter::Seed(std::uint64_t full, std::int64_t now_ms) {
  started_ = true;
  full_ = full;
  // A seed of 4294967301 leaves 5 here, comparable with the next 32-bit reading.
  last_ = static_cast<std::uint32_t>(full);
  last_ms_ = now_ms;
}

}  // namespace ombrisk
