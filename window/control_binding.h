// Which model on the form stands behind each control of the layout table, and what a user's
// action on it runs, said once for every front end. A front end walks the layout, builds one
// widget per control, mirrors the bound model into it and hands the user's actions to the
// binding; it never names a control of its own.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "window/controls.h"

namespace ombrisk {

class frmInterfaces;

struct ControlBinding {
  // At most one model is set: none for the buttons and the line.
  Label* label = nullptr;
  TextBox* text_box = nullptr;
  ComboBox* combo_box = nullptr;
  CheckBox* check_box = nullptr;
  // What a user's click runs: the buttons' handlers, the link's labels (Label1_Click), the
  // check box's toggle. Empty where a click means nothing.
  std::function<void()> click;
  // What the keyboard focus leaving the control runs: the price boxes store a price typed into
  // them (Text1_LostFocus, Text2_LostFocus). Empty elsewhere.
  std::function<void()> focus_lost;
};

// The binding of the layout control named `name` ("Combo1", "Label1(1)"); an empty binding
// for a name the form does not know.
ControlBinding BindControl(frmInterfaces& form, std::string_view name);

// Keeps a widget's list equal to the chooser's. Entries are only ever appended between two
// clears, so the widget keeps what it shows when that is the start of the model's list, gets
// the new entries appended, and is emptied and refilled otherwise. The mirror remembers what
// it put into the widget (a user cannot add entries), so a widget is never read back.
class ListMirror {
 public:
  void Update(const std::vector<std::string>& model, const std::function<void()>& clear,
              const std::function<void(const std::string&)>& append);

 private:
  std::vector<std::string> shown_;
};

}  // namespace ombrisk
