/*
 * Each conversion calls Windows twice, first for the output size and then to fill a string of
 * exactly that size.
 */
#include "base/wide_win32.h"

#include <limits>

#include <windows.h>

namespace ombrisk {
namespace {

int Length(std::size_t size) {
  // Texts the program hands to Windows are short; a larger one is cut rather than wrapped.
  constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<int>::max());
  return static_cast<int>(size < kMax ? size : kMax);
}

std::wstring ToWide(unsigned code_page, std::string_view bytes) {
  // Windows rejects a length of zero as an error, so empty text returns early.
  if (bytes.empty()) return {};
  const int units =
      MultiByteToWideChar(code_page, 0, bytes.data(), Length(bytes.size()), nullptr, 0);
  // Zero means the call failed; the caller gets an empty string, as for empty input.
  if (units <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), Length(bytes.size()), wide.data(), units);
  return wide;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view utf8) { return ToWide(CP_UTF8, utf8); }

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  // With CP_UTF8 the last two arguments must be null, or the call fails.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), Length(wide.size()), nullptr, 0,
                                        nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), Length(wide.size()), utf8.data(), bytes, nullptr,
                      nullptr);
  return utf8;
}

// Goes through UTF-16: under code page 1252, byte E9 becomes U+00E9, then C3 A9.
std::string Utf8FromAnsi(std::string_view ansi) { return Utf8FromWide(ToWide(CP_ACP, ansi)); }

}  // namespace ombrisk
