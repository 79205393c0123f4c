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

std::string TrayIcon::Tip() const {
  const auto* const end = std::find(szTip.begin(), szTip.end(), u'\0');
  return Utf16ToUtf8(
      std::u16string_view(szTip.data(), static_cast<std::size_t>(end - szTip.begin())));
}

}  // namespace ombrisk
