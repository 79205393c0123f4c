/*
 * Answers from one local time reading per call, so a date and its time of day belong to the same
 * moment.
 */
#include "window/clock_win32.h"

#include <cstdint>

#include <windows.h>

#include "text/conversions.h"

namespace ombrisk {

OleDate ClockWin32::Today() const {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return DateFromYmd(now.wYear, now.wMonth, now.wDay);
}

OleDate ClockWin32::Now() const {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // At 18:00:00 this adds 64800 / 86400 = 0.75.
  return DateFromYmd(now.wYear, now.wMonth, now.wDay) +
         (now.wHour * 3600 + now.wMinute * 60 + now.wSecond) / 86400.0;
}

std::int64_t ClockWin32::MonotonicMs() const { return static_cast<std::int64_t>(GetTickCount64()); }

}  // namespace ombrisk
