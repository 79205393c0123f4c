// The date and time of day from the system clock in the user's time zone.
#pragma once

#include "window/clock.h"

namespace ombrisk {

class ClockLinux final : public Clock {
 public:
  OleDate Today() const override;
  OleDate Now() const override;
  std::int64_t MonotonicMs() const override;
};

}  // namespace ombrisk
