// The date and time of day from the system's local time.
#pragma once

#include "window/clock.h"

namespace ombrisk {

class ClockWin32 final : public Clock {
 public:
  OleDate Today() const override;
  OleDate Now() const override;
  std::int64_t MonotonicMs() const override;
};

}  // namespace ombrisk
