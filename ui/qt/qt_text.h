// The core's UTF-8 texts as Qt's. A text stops at its first NUL, as the platform's controls
// show it (a description may hold NULs).
#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace ombrisk {

inline QString ToQString(std::string_view utf8) {
  const std::size_t end = utf8.find('\0');
  const std::string_view shown = end == std::string_view::npos ? utf8 : utf8.substr(0, end);
  return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

}  // namespace ombrisk
