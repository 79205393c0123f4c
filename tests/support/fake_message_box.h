// A message box that records what it was asked to show instead of showing it: each Show adds
// (text, caption) to `shown`, in order, and returns at once as if the user had pressed OK.
// `while_open` runs inside Show, as whatever the user does while a real box is open.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/message_box.h"

namespace ombrisk::testing {

struct FakeMessageBox : MessageBox {
  std::vector<std::pair<std::string, std::string>> shown;
  std::function<void()> while_open;

  void Show(const std::string& text, const std::string& caption) override {
    shown.emplace_back(text, caption);
    if (while_open) while_open();
  }
};

}  // namespace ombrisk::testing
