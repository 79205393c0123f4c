#include "window/controls.h"

#include <string>
#include <utility>

#include "base/failure.h"

namespace ombrisk {
namespace {

void Notify(const std::function<void()>& handler) {
  if (handler) handler();
}

}  // namespace

void Label::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  Notify(on_change);
}

void TextBox::SetText(std::string text) {
  text_ = std::move(text);
  Notify(on_change);
}

void TextBox::UserEdit(std::string text) {
  text_ = std::move(text);
  Notify(on_change);
  Notify(on_user_edit);
}

void ComboBox::Clear() {
  list_.clear();
  text_.clear();
  list_index_ = -1;
  Notify(on_change);
}

void ComboBox::AddItem(std::string entry) {
  list_.push_back(std::move(entry));
  Notify(on_change);
}

void ComboBox::SetListIndex(int index) {
  if (index < -1 || index >= ListCount()) {
    throw Failure(ErrorCode::kInvalidPropertyValue, "Invalid property value");
  }
  list_index_ = index;
  // A selected entry shows in the text field; taking the selection away empties the field,
  // as the platform's combo box does.
  text_ = index >= 0 ? list_[static_cast<std::size_t>(index)] : std::string();
  Notify(on_change);
  // Raised on every assignment, also of the index the chooser already has.
  Notify(on_click);
}

void ComboBox::UserSelect(int index) {
  // A user can only pick an existing entry; anything else is a front end's mistake.
  if (index < 0 || index >= ListCount()) {
    throw Failure(ErrorCode::kInvalidPropertyValue, "Invalid property value");
  }
  list_index_ = index;
  text_ = list_[static_cast<std::size_t>(index)];
  Notify(on_change);
  click_from_user_ = true;
  try {
    Notify(on_click);
  } catch (...) {
    click_from_user_ = false;
    throw;
  }
  click_from_user_ = false;
}

void ComboBox::UserType(std::string text) {
  text_ = std::move(text);
  list_index_ = -1;
  Notify(on_change);
}

void CheckBox::SetValue(int value) {
  if (value < kUnchecked || value > kGrayed) {
    throw Failure(ErrorCode::kInvalidPropertyValue, "Invalid property value");
  }
  if (value == value_) return;
  value_ = value;
  Notify(on_change);
  Notify(on_click);
}

void CheckBox::UserClick() {
  value_ = value_ == kChecked ? kUnchecked : kChecked;
  Notify(on_change);
  Notify(on_click);
}

}  // namespace ombrisk
