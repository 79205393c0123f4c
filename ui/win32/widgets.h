// The window's controls as Win32 child windows, built from the layout table: STATIC labels,
// borderless EDIT boxes, a drop-down COMBOBOX, push buttons, an auto check box and an etched
// line. Each widget mirrors its model in the form through the model's change observer; only
// what the user does goes back to the form (a pick or typing in the chooser, an edit, a click).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>
// windows.h's MessageBox macro would rename the message box's seam in the form's header, and
// the program would hold two types of one name (MessageBoxW here, MessageBox elsewhere).
#undef MessageBox

#include "base/scoped_win32.h"
#include "window/control_binding.h"
#include "window/frm_interfaces.h"
#include "window/layout.h"

namespace ombrisk::win32 {

// Posted to the window after the user typed into the chooser: the chooser's widget catches up
// with its model (no selection) once the edit control has finished with the keystroke.
inline constexpr UINT kChooserCatchUpMessage = WM_APP + 2;

// The window's face as its design assumed it: the light grey of a dialog, whatever the
// system's colour scheme.
inline constexpr COLORREF kFaceColour = RGB(240, 240, 240);

class Widgets {
 public:
  // Runs a form handler for a user action (the window wraps them all in one place).
  using Dispatch = std::function<void(const std::function<void()>&)>;

  Widgets(HWND parent, double dpi, Dispatch dispatch);
  Widgets(const Widgets&) = delete;
  Widgets& operator=(const Widgets&) = delete;
  ~Widgets() = default;

  // Creates every control (tab stops first, in the layout's tab order, so that the z-order is
  // the focus order) and binds them to the form's models.
  void Build(frmInterfaces& form);

  // WM_COMMAND from a control; false when it is none of ours.
  bool OnCommand(WORD id, WORD code, HWND control);
  // The window's colours, its design's whatever the system's (the navy link and the purple
  // cost were chosen against a light face): WM_ERASEBKGND paints the face; WM_CTLCOLORSTATIC
  // and WM_CTLCOLORBTN give a label or the check box its own colour (else black) on it,
  // WM_CTLCOLOREDIT a box black on white. Nothing for any other message.
  std::optional<LRESULT> OnPaintMessage(UINT message, WPARAM wparam, LPARAM lparam) const;
  // kChooserCatchUpMessage: mirror the chooser's model into its widget.
  void CatchUpChooser();
  HWND FirstTabStop() const { return first_tab_stop_; }
  // The control of that layout name ("Combo1", "Label1(1)"), or null.
  HWND Handle(std::string_view name) const;

 private:
  struct Widget {
    const layout::Control* layout = nullptr;
    HWND hwnd = nullptr;
    HFONT font = nullptr;  // one of fonts_
    ControlBinding binding;
  };

  Widget& Create(const layout::Control& control, int id);
  // A font for the widgets, kept until they are gone.
  HFONT MakeFont(const layout::Font& font);
  void FitToText(const Widget& widget) const;
  void BindLabel(Widget& widget, Label& model);
  void BindTextBox(Widget& widget, TextBox& model);
  void BindCombo(Widget& widget, ComboBox& model);
  void BindCheckBox(Widget& widget, CheckBox& model);
  Widget* ById(WORD id);
  int Px(int twips) const;

  HWND parent_;
  double dpi_;
  Dispatch dispatch_;
  frmInterfaces* form_ = nullptr;
  HFONT dialog_font_ = nullptr;  // one of fonts_
  std::vector<ScopedFont> fonts_;
  ScopedGdiObject<HBRUSH> face_brush_{CreateSolidBrush(kFaceColour)};
  std::vector<Widget> widgets_;  // reserved up front: handlers keep pointers into it
  ListMirror chooser_list_;
  HWND first_tab_stop_ = nullptr;
  // Set while a model's state is written into its widget, so that the notifications this
  // causes (EN_CHANGE from SetWindowText) are not taken for the user's.
  bool mirroring_ = false;
  // Set while the user's typing in the chooser is handed to the form: the edit control is in
  // the middle of the keystroke, and changing its text or the selection now would pull the
  // text from under it.
  bool typing_ = false;
};

}  // namespace ombrisk::win32
