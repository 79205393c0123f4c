/*
 * Turns system time into local OLE dates through one helper, which first lets the injected
 * monotonic clock decide whether the zone is due for rereading, so wall clock jumps cannot disturb
 * that interval.
 */
#include "window/clock_linux.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <utility>

#include "text/conversions.h"

namespace ombrisk {

bool ZoneRefresh::Due(std::int64_t now_ms) {
  // With no earlier reading the call is due; after one at 5000 ms, 64999 is refused and 65000
  // accepted.
  if (read_ms_ && now_ms - *read_ms_ < kIntervalMs) return false;
  read_ms_ = now_ms;
  return true;
}

ClockLinux::ClockLinux(std::function<std::int64_t()> monotonic_ms)
    : monotonic_ms_(std::move(monotonic_ms)) {}

std::tm ClockLinux::LocalTime(std::time_t when) const {
  // tzset reads TZ and /etc/localtime again; it reads a file, so not at every tick.
  if (zone_.Due(monotonic_ms_())) tzset();
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

OleDate ClockLinux::Today() const {
  const std::tm local = LocalTime(std::time(nullptr));
  return DateFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

OleDate ClockLinux::Now() const {
  const std::tm local = LocalTime(std::time(nullptr));
  // a leap second is the minute's last one
  const int second = local.tm_sec < 59 ? local.tm_sec : 59;
  // Uncapped, 23:59:60 would add 86400 / 86400 = 1.0 and land on the next day.
  return DateFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         (local.tm_hour * 3600 + local.tm_min * 60 + second) / 86400.0;
}

std::int64_t ClockLinux::MonotonicMs() const { return monotonic_ms_(); }

std::int64_t ClockLinux::SteadyMs() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::int64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace ombrisk
