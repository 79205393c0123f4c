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

}  // namespace ombrisk
