// The modal message box on Windows: MessageBoxW with one OK button and no icon. It is modal to
// the program's window: owned by it while it is shown, and task-modal while it is hidden (an
// unowned box keeps a taskbar button of its own, so the user can always find it). Either way
// the window takes no clicks while the box is open.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "base/message_box.h"

namespace ombrisk {

class MessageBoxWin32 final : public MessageBox {
 public:
  // The program's window (an HWND) at the moment a box opens, null when there is none (yet or
  // any more). No windows.h here: its MessageBox macro would rename the seam.
  using OwnerQuery = std::function<void*()>;

  void SetOwner(OwnerQuery owner) { owner_ = std::move(owner); }
  void Show(const std::string& text, const std::string& caption) override;

 private:
  OwnerQuery owner_;
};

}  // namespace ombrisk
