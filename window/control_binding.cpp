/*
 * Turns a control's name into pointers to the form's models and callbacks that run its handlers,
 * and brings a widget's list in line with a model's. BindControl tries the labels first, then the
 * text boxes, then the remaining controls by name. A binding points into the form, so the form
 * must outlive it.
 */
#include "window/control_binding.h"

#include <algorithm>
#include <cstddef>

#include "window/frm_interfaces.h"

namespace ombrisk {

namespace {

Label* LabelNamed(frmInterfaces& form, std::string_view name) {
  if (name == "Label3") return &form.Label3;
  if (name == "Label4") return &form.Label4;
  if (name == "Label8") return &form.Label8;
  if (name == "Label7") return &form.Label7;
  if (name == "lblMoney1(0)") return form.lblMoney1.data();
  if (name == "Label1(0)") return form.Label1.data();
  if (name == "Label1(1)") return &form.Label1[1];
  return nullptr;
}

TextBox* TextBoxNamed(frmInterfaces& form, std::string_view name) {
  if (name == "Text1") return &form.Text1;
  if (name == "Text2") return &form.Text2;
  return nullptr;
}

}  // namespace

ControlBinding BindControl(frmInterfaces& form, std::string_view name) {
  ControlBinding binding;
  if (Label* label = LabelNamed(form, name)) {
    binding.label = label;
    // Only the link's labels answer a click (Label1_Click); the form set their handlers.
    if (label->on_click) binding.click = [label] { label->on_click(); };
  } else if (TextBox* box = TextBoxNamed(form, name)) {
    binding.text_box = box;
    if (box == &form.Text1) binding.focus_lost = [&form] { form.Text1_LostFocus(); };
    if (box == &form.Text2) binding.focus_lost = [&form] { form.Text2_LostFocus(); };
  } else if (name == "Combo1") {
    binding.combo_box = &form.Combo1;
  } else if (name == "Check_autoStart") {
    binding.check_box = &form.Check_autoStart;
    // Goes through the model, which flips its value before raising its Click; calling the handler
    // directly would leave the tick unchanged.
    binding.click = [&form] { form.Check_autoStart.UserClick(); };
  } else if (name == "Command1") {
    binding.click = [&form] { form.Command1_Click(); };
  } else if (name == "cmdHide") {
    binding.click = [&form] { form.cmdHide_Click(); };
  }
  return binding;
}

void ListMirror::Update(const std::vector<std::string>& model, const std::function<void()>& clear,
                        const std::function<void(const std::string&)>& append) {
  // The size test comes first because std::equal would otherwise read past the end of a shorter
  // model. With A, B shown, a model of A, B, C appends only C, while A, C clears the widget and
  // appends both.
  const bool prefix =
      shown_.size() <= model.size() && std::equal(shown_.begin(), shown_.end(), model.begin());
  if (!prefix) {
    clear();
    shown_.clear();
  }
  for (std::size_t i = shown_.size(); i < model.size(); ++i) {
    append(model[i]);
    // Noted after the append, so an entry whose append throws is not taken as shown.
    shown_.push_back(model[i]);
  }
}

}  // namespace ombrisk
