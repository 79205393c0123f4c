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

std::int64_t ClockLinux::MonotonicMs() const {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::int64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace ombrisk
