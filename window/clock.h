// The local date and time and a monotonic time, injected so the first-run step can be tested
// on any day and the pause after typing without waiting.
#pragma once

#include <cstdint>

#include "base/ole_date.h"

namespace ombrisk {

class Clock {
 public:
  virtual ~Clock() = default;
  // The current date without time of day, as an OLE date.
  virtual OleDate Today() const = 0;
  // The current local date and time of day, to the second, as an OLE date.
  virtual OleDate Now() const = 0;
  // Milliseconds from an arbitrary start that never go back, whatever the wall clock does.
  virtual std::int64_t MonotonicMs() const = 0;
};

}  // namespace ombrisk
