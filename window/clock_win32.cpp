#include "window/clock_win32.h"

#include <windows.h>

#include "text/conversions.h"

namespace ombrisk {

OleDate ClockWin32::Today() const {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return DateFromYmd(now.wYear, now.wMonth, now.wDay);
}

}  // namespace ombrisk
