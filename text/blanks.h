// Blanks around a typed or stored value: a space or a tab before or after a number, a date or a
// word the program reads is no part of it, and every reader takes them away alike.
#pragma once

#include <string_view>

namespace ombrisk {

// `text` without the spaces and tabs at either end.
inline std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace ombrisk
