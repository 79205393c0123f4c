// UTF-8 <-> UTF-16 for the places the core must count characters (the tray tip field) and for
// the adapters that speak UTF-16. Invalid input never throws: bad sequences become U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ombrisk {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// The length of the sound UTF-8 sequence at the start of `text`, or 0 when there is none
// there (an empty text, a stray continuation byte, a cut sequence, an overlong form, a
// surrogate, past U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view text);

}  // namespace ombrisk
