/*
 * Joins successive 32-bit readings into one 64-bit count, each compared with the one before.
 */
#include "window/octet_counter.h"

namespace ombrisk {

std::uint64_t OctetCounter::Extend(std::uint32_t reading, std::int64_t now_ms) {
  if (!started_) {
    started_ = true;
    full_ = reading;
  } else if (reading >= last_) {
    full_ += reading - last_;
  } else {
    // From 4294967000 to 500 the distance is 796; one elapsed millisecond allows 1250000, so full_
    // grows by 796. With no time elapsed it restarts at 500.
    const std::uint64_t distance = (std::uint64_t{1} << 32) - last_ + reading;
    const std::int64_t elapsed = now_ms > last_ms_ ? now_ms - last_ms_ : 0;
    const std::uint64_t carried = static_cast<std::uint64_t>(elapsed) * kOctetsPerMs;
    full_ = distance <= carried ? full_ + distance : reading;
  }
  last_ = reading;
  last_ms_ = now_ms;
  return full_;
}

void OctetCounter::Seed(std::uint64_t full, std::int64_t now_ms) {
  started_ = true;
  full_ = full;
  last_ = static_cast<std::uint32_t>(full);
  last_ms_ = now_ms;
}

}  // namespace ombrisk
