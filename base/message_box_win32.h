// The modal message box on Windows: MessageBoxW with one OK button and no icon. It has no
// owner: the program's window is hidden most of the time, and an unowned box gets a taskbar
// button of its own, so the user can always find it.
#pragma once

#include "base/message_box.h"

namespace ombrisk {

class MessageBoxWin32 final : public MessageBox {
 public:
  void Show(const std::string& text, const std::string& caption) override;
};

}  // namespace ombrisk
