/*
 * Rewrites text byte by byte or sequence by sequence for a terminal, for markup, or for joining
 * with separator marks. The three writers are independent of each other and accept arbitrary
 * bytes. Only the percent form has a reader here, which gives back the exact bytes or nullopt.
 */
#include "text/escapes.h"

#include <cstddef>

#include "text/utf.h"

namespace ombrisk {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendHex(std::string& out, unsigned char byte) {
  out += kHex[byte >> 4U];
  out += kHex[byte & 0xFU];
}

}  // namespace

std::string VisibleControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto lead = static_cast<unsigned char>(text.front());
    const std::size_t length = Utf8SequenceLength(text);
    // Zero length must be caught here: the last branch would then remove nothing and the loop
    // would never end.
    if (length == 0 || lead < 0x20U || lead == 0x7FU) {
      out += "\\x";
      AppendHex(out, lead);
      text.remove_prefix(1);
    } else if (lead == '\\') {
      out += "\\\\";
      text.remove_prefix(1);
    } else if (lead == 0xC2U && static_cast<unsigned char>(text[1]) < 0xA0U) {
      out += "\\u00";  // U+0080..U+009F: C2 80..C2 9F
      AppendHex(out, static_cast<unsigned char>(text[1]));
      text.remove_prefix(2);
    } else {
      out += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  return out;
}

std::string MarkupEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // One pass over the input means the ampersand of an entity just written is not escaped again.
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string PercentEncoded(std::string_view text, std::string_view marks) {
  static constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The percent sign is encoded even when `marks` lacks it, so each one in the result starts an
    // escape. With "," as marks, "a,%" becomes "a%2C%25".
    if (byte > ' ' && byte <= '~' && c != '%' && marks.find(c) == std::string_view::npos) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4U];
      encoded += kHex[byte & 0x0FU];
    }
  }
  return encoded;
}

std::optional<std::string> PercentDecoded(std::string_view text) {
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    // Both digits must exist: "%4" fails as 0 + 2 >= 2, while "%41" passes and gives 4 * 16 + 1 =
    // 65, "A".
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = digit(text[i + 1]);
    const int low = digit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

}  // namespace ombrisk
