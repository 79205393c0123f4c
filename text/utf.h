// UTF-8 <-> UTF-16 for the places the core must count characters (the tray tip field) and for
// the adapters that speak UTF-16. Invalid input never throws: bad sequences become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace ombrisk {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace ombrisk
