// Today's date, injected so the first-run step can be tested on any day.
#pragma once

#include "base/ole_date.h"

namespace ombrisk {

class Clock {
 public:
  virtual ~Clock() = default;
  // The current date without time of day, as an OLE date.
  virtual OleDate Today() const = 0;
};

}  // namespace ombrisk
