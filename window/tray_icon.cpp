#include "window/tray_icon.h"

#include <algorithm>
#include <string>

#include "text/utf.h"

namespace ombrisk {

void TrayIcon::SetTip(std::string_view utf8_text) {
  // The field counts UTF-16 units, as the shell's wide tip does.
  std::u16string text = Utf8ToUtf16(utf8_text);
  const bool has_nul = text.find(u'\0') != std::u16string::npos;
  if (text.size() > kTipLength || !has_nul) {
    // Cut to 63 units and end with a NUL, so the shell always finds the end of the tip. A
    // surrogate pair is never split.
    std::size_t keep = std::min(text.size(), kTipLength - 1);
    if (keep > 0 && text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) --keep;
    text.resize(keep);
    text.push_back(u'\0');
  }
  szTip.fill(u' ');
  std::copy(text.begin(), text.end(), szTip.begin());
}

namespace {

constexpr char16_t kNoBreakSpace = u'\u00A0';
constexpr char16_t kEllipsis = u'\u2026';

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

std::u16string BalloonText(std::string_view utf8_text, std::size_t units) {
  std::u16string text = Utf8ToUtf16(utf8_text);
  if (units == 0) return {};
  if (text.size() + 1 <= units) return text + kNoBreakSpace;
  // Room for the words, "…" and the space after it.
  const std::size_t room = units >= 2 ? units - 2 : 0;
  std::size_t keep = 0;
  for (std::size_t at = 0; at <= room && at < text.size(); ++at) {
    if (text[at] == u' ' || text[at] == u'\n') keep = at;
  }
  // The words kept end where a space or a line break stood; the spaces before it go too.
  while (keep > 0 && (text[keep - 1] == u' ' || text[keep - 1] == u'\n')) --keep;
  if (keep == 0) {
    keep = room;
    if (keep > 0 && IsHighSurrogate(text[keep - 1])) --keep;
  }
  text.resize(keep);
  if (units >= 2) text += kEllipsis;
  text += kNoBreakSpace;
  return text;
}

std::string TrayIcon::Tip() const {
  const auto* const end = std::find(szTip.begin(), szTip.end(), u'\0');
  return Utf16ToUtf8(
      std::u16string_view(szTip.data(), static_cast<std::size_t>(end - szTip.begin())));
}

}  // namespace ombrisk
