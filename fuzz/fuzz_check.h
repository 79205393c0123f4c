// Invariant checks for the fuzz targets, and the few conversions of their inputs they share. A
// broken invariant prints what broke and aborts, which the fuzzer reports as a crash with its
// input and the corpus replay as a failed test.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#define FUZZ_CHECK(condition, ...)                                                             \
  do {                                                                                         \
    if (!(condition)) {                                                                        \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n  ", __FILE__, __LINE__, #condition); \
      std::fprintf(stderr, __VA_ARGS__);                                                       \
      std::fprintf(stderr, "\n");                                                              \
      std::abort();                                                                            \
    }                                                                                          \
  } while (false)

// For the targets' own reference code: it is not under test, so it needs no coverage feedback,
// and the fuzzer's comparison hooks on its per-byte loops would cost more than the code under
// test. ASan and UBSan still check it.
#if defined(__clang__)
#define FUZZ_UNCOVERED __attribute__((no_sanitize("coverage")))
#else
#define FUZZ_UNCOVERED
#endif

// The input as it can be printed in a report: printable ASCII as is, every other byte as \xNN.
inline std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '\\') {
      out.push_back(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out;
}

// Bytes as text, one character a byte (Latin-1): any bytes make a valid UTF-8 text. Sized once
// and written in place, without a capacity check per byte.
FUZZ_UNCOVERED inline std::string Latin1ToUtf8(std::string_view bytes) {
  std::size_t length = bytes.size();
  for (char c : bytes) length += static_cast<unsigned char>(c) >> 7;
  std::string out(length, '\0');
  std::size_t n = 0;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out[n++] = c;
    } else {
      out[n++] = static_cast<char>(0xC0 | (byte >> 6));
      out[n++] = static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}
