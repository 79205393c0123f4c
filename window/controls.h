// The state of the window's controls and the toolkit behaviours the form relies on, written
// once for every front end:
//   1. assigning the chooser's index from code raises its Click, as a user's choice does;
//   2. an index outside -1 .. count-1 fails with 380 and leaves the selection;
//   3. changing the check box's value from code raises its Click, assigning the same value
//      raises nothing;
//   4. clearing the chooser empties its list and its text field and leaves no selection;
//   5. typing into the chooser's text field leaves no selection and raises no Click.
// User actions come in through the User* methods. Each model calls its observer after every
// change of its state, so a front end mirrors the model into its widget; front ends forward
// only user-originated signals, so nothing loops.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ombrisk {

using ChangeObserver = std::function<void()>;
using ClickHandler = std::function<void()>;

class Label {
 public:
  explicit Label(std::string caption = {}) : caption_(std::move(caption)) {}
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

  ClickHandler on_click;  // Label1 only
  ChangeObserver on_change;

 private:
  std::string caption_;
};

class TextBox {
 public:
  explicit TextBox(std::string text = {}) : text_(std::move(text)) {}
  const std::string& Text() const { return text_; }
  void SetText(std::string text);   // from code
  void UserEdit(std::string text);  // the user typed: text changes, then on_user_edit runs

  ClickHandler on_user_edit;
  ChangeObserver on_change;

 private:
  std::string text_;
};

class ComboBox {
 public:
  explicit ComboBox(std::string text = {}) : text_(std::move(text)) {}

  const std::vector<std::string>& List() const { return list_; }
  int ListCount() const { return static_cast<int>(list_.size()); }
  const std::string& Text() const { return text_; }
  int ListIndex() const { return list_index_; }

  void Clear();                     // behaviour 4
  void AddItem(std::string entry);  // at the end, unsorted
  // Behaviours 1 and 2 (throws Failure 380). An entry's text goes to the text field; -1 takes
  // the selection away and empties the field.
  void SetListIndex(int index);
  void UserSelect(int index);  // the user picked entry index: selection, text, Click
  // True while the Click that UserSelect raises runs: the pick is the user's, not the code's.
  bool ClickFromUser() const { return click_from_user_; }
  void UserType(std::string text);  // behaviour 5

  ClickHandler on_click;
  ChangeObserver on_change;

 private:
  std::vector<std::string> list_;
  std::string text_;
  int list_index_ = -1;
  bool click_from_user_ = false;
};

class CheckBox {
 public:
  enum Value : int { kUnchecked = 0, kChecked = 1, kGrayed = 2 };

  int GetValue() const { return value_; }
  void SetValue(int value);  // behaviour 3
  void UserClick();          // toggles unticked <-> ticked, then Click

  ClickHandler on_click;
  ChangeObserver on_change;

 private:
  int value_ = kUnchecked;
};

}  // namespace ombrisk
