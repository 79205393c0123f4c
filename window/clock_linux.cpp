#include "window/clock_linux.h"

#include <chrono>
#include <cstdint>
#include <ctime>

#include "text/conversions.h"

namespace ombrisk {

OleDate ClockLinux::Today() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return DateFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

OleDate ClockLinux::Now() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // a leap second is the minute's last one
  const int second = local.tm_sec < 59 ? local.tm_sec : 59;
  return DateFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         (local.tm_hour * 3600 + local.tm_min * 60 + second) / 86400.0;
}

std::int64_t ClockLinux::MonotonicMs() const {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::int64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace ombrisk
