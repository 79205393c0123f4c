// The date and time of day from the system clock in the user's time zone. The zone is read
// again at most once a minute, so a change of zone (travel, the user's setting) shows within a
// minute without a restart: localtime_r alone keeps the zone it first read.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>

#include "window/clock.h"

namespace ombrisk {

// When the time zone is read again: at the first local time, then once at least a minute has
// passed since the last reading.
class ZoneRefresh {
 public:
  static constexpr std::int64_t kIntervalMs = 60'000;
  // True when the zone is to be read now; the reading counts from `now_ms`.
  bool Due(std::int64_t now_ms);

 private:
  std::optional<std::int64_t> read_ms_;
};

class ClockLinux final : public Clock {
 public:
  // `monotonic_ms` is the steady clock's; tests pass their own.
  explicit ClockLinux(std::function<std::int64_t()> monotonic_ms = SteadyMs);

  OleDate Today() const override;
  OleDate Now() const override;
  std::int64_t MonotonicMs() const override;

  static std::int64_t SteadyMs();

 private:
  // The local time of `when`, the zone read again when it is due.
  std::tm LocalTime(std::time_t when) const;

  std::function<std::int64_t()> monotonic_ms_;
  mutable ZoneRefresh zone_;
};

}  // namespace ombrisk
