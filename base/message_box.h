// The toolkit's modal message box: one OK button, no icon. Show returns once the user has
// closed the box. The interface table reader is its only user.
#pragma once

#include <string>

namespace ombrisk {

class MessageBox {
 public:
  virtual ~MessageBox() = default;
  virtual void Show(const std::string& text, const std::string& caption) = 0;
};

}  // namespace ombrisk
