// Text at the Windows boundary: the program's UTF-8 to and from the UTF-16 of the W calls,
// and bytes in the system's ANSI code page (the interface descriptions GetIfTable writes) to
// UTF-8. Lengths are explicit everywhere, so NUL characters survive in both directions.
#pragma once

#include <string>
#include <string_view>

namespace ombrisk {

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
// Decodes bytes from the ANSI code page (CP_ACP); each NUL byte becomes a NUL character.
std::string Utf8FromAnsi(std::string_view ansi);

}  // namespace ombrisk
