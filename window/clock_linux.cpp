#include "window/clock_linux.h"

#include <ctime>

#include "text/conversions.h"

namespace ombrisk {

OleDate ClockLinux::Today() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return DateFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace ombrisk
