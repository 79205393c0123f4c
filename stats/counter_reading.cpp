/*
 * Turns successive octet counter values into countable amounts, testing each candidate against
 * what the link could have carried. The counting functions keep no state. The sightings do: Saw
 * must take in a table before Read can give a new interface's absence time.
 */
#include "stats/counter_reading.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "stats/c_interface.h"

namespace ombrisk {

bool CouldHaveCarried(std::uint64_t octets, std::int64_t elapsed_ms) {
  // Rounded up: at 1,250,000 octets per ms, 1,250,001 octets need 2 ms and 0 need none.
  const std::uint64_t needed_ms =
      octets / kLinkOctetsPerMs + (octets % kLinkOctetsPerMs == 0 ? 0 : 1);
  return needed_ms <= static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed_ms, 0));
}

CountedReading CountReading(std::uint64_t last, std::uint64_t reading, std::int64_t elapsed_ms) {
  if (reading >= last) {
    const std::uint64_t rise = reading - last;
    if (CouldHaveCarried(rise, elapsed_ms)) return {ReadingKind::kGrowth, rise};
  } else if (CouldHaveCarried(reading, elapsed_ms)) {
    return {ReadingKind::kRestart, reading};
  }
  return {};
}

CountedReading CountReading32(std::uint32_t last, std::uint32_t reading, std::int64_t elapsed_ms) {
  if (reading >= last) return CountReading(last, reading, elapsed_ms);
  // A restart counts the reading, a wrap the distance through 2^32, always the longer: when
  // the restart does not fit, neither does the wrap.
  if (!CouldHaveCarried(reading, elapsed_ms)) return {};
  // From 4294967290 to 10 the wrap is 6 + 10 = 16 octets; if that fits, kWrap still counts only
  // 10.
  const std::uint64_t wrap = (std::uint64_t{1} << 32) - last + reading;
  if (CouldHaveCarried(wrap, elapsed_ms)) return {ReadingKind::kWrap, reading};
  return {ReadingKind::kRestart, reading};
}

void InterfaceSightings::Saw(const CInterfaces& table, std::int64_t now_ms) {
  for (const CInterfacePtr& record : table) {
    if (!record) continue;
    const std::uint64_t identity = record->InterfaceIndex();
    if (identity == 0 || seen_.contains(identity)) continue;
    if (!read_) {
      seen_.emplace(identity, std::nullopt);
    } else if (seen_.size() < kMaxIdentities) {
      seen_.emplace(identity, last_read_ms_);
    }
  }
  read_ = true;
  // Set after the loop, so new identities above got the previous table's time.
  last_read_ms_ = now_ms;
}

ReadingSource InterfaceSightings::Read(std::uint64_t identity) {
  const auto seen = seen_.find(identity);
  if (seen == seen_.end()) return {identity};
  // The exchange empties the stored time, so a second Read gives none.
  return {identity, std::exchange(seen->second, std::nullopt)};
}

}  // namespace ombrisk
