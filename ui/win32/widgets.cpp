#include "ui/win32/widgets.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include <commctrl.h>

#include "base/wide_win32.h"
#include "ui/win32/gdi.h"

namespace ombrisk::win32 {
namespace {

constexpr int kFirstId = 100;  // clear of IDOK and IDCANCEL, which no button answers
constexpr int kComboListRows = 10;

bool IsTabStop(std::string_view name) {
  const std::span<const std::string_view> order = layout::TabOrder();
  return std::ranges::find(order, name) != order.end();
}

DWORD StyleOf(const layout::Control& control, bool clickable) {
  const bool center = control.align == layout::Align::kCenter;
  switch (control.kind) {
    case layout::Kind::kLabel: {
      DWORD style = SS_NOPREFIX | (center ? SS_CENTER : SS_LEFT);
      // A label that sizes itself to its caption has no room to align in: drawn from the left,
      // the room to spare stays at its right end.
      if ((!center || control.auto_size) && !control.word_wrap) {
        style = SS_NOPREFIX | SS_LEFTNOWORDWRAP;
      }
      if (clickable) style |= SS_NOTIFY;  // the link takes clicks
      return style;
    }
    case layout::Kind::kTextBox:
      return ES_AUTOHSCROLL | (center ? ES_CENTER : ES_LEFT);
    case layout::Kind::kComboBox:
      return CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;  // no CBS_SORT: the list keeps its order
    case layout::Kind::kButton:
      return BS_PUSHBUTTON;
    case layout::Kind::kCheckBox:
      return BS_AUTOCHECKBOX;
    case layout::Kind::kLine:
      return SS_ETCHEDHORZ;
  }
  return 0;
}

const wchar_t* ClassOf(layout::Kind kind) {
  switch (kind) {
    case layout::Kind::kTextBox:
      return WC_EDITW;
    case layout::Kind::kComboBox:
      return WC_COMBOBOXW;
    case layout::Kind::kButton:
    case layout::Kind::kCheckBox:
      return WC_BUTTONW;
    case layout::Kind::kLabel:
    case layout::Kind::kLine:
      return WC_STATICW;
  }
  return WC_STATICW;
}

}  // namespace

Widgets::Widgets(HWND parent, double dpi, Dispatch dispatch)
    : parent_(parent), dpi_(dpi), dispatch_(std::move(dispatch)) {
  // Not in the initializers: the font is kept in fonts_, which is made after dialog_font_.
  dialog_font_ = MakeFont(kDialogFont);  // NOLINT(cppcoreguidelines-prefer-member-initializer)
}

int Widgets::Px(int twips) const { return layout::TwipsToPixels(twips, dpi_); }

HFONT Widgets::MakeFont(const layout::Font& font) {
  ScopedFont owned = win32::MakeFont(font, dpi_);
  HFONT handle = owned.Get();
  fonts_.push_back(std::move(owned));
  return handle;
}

void Widgets::Build(frmInterfaces& form) {
  form_ = &form;
  const auto controls = layout::Controls();
  widgets_.reserve(controls.size());
  // Creation order is z-order, and z-order is the order Tab walks: the focus order first.
  for (std::string_view name : layout::TabOrder()) {
    const layout::Control* control = layout::Find(name);
    if (control != nullptr) Create(*control, kFirstId + static_cast<int>(widgets_.size()));
  }
  for (const layout::Control& control : controls) {
    if (!IsTabStop(control.name)) Create(control, kFirstId + static_cast<int>(widgets_.size()));
  }
  if (!widgets_.empty()) first_tab_stop_ = widgets_.front().hwnd;

  for (Widget& widget : widgets_) {
    if (Label* model = widget.binding.label) BindLabel(widget, *model);
    if (TextBox* model = widget.binding.text_box) BindTextBox(widget, *model);
    if (ComboBox* model = widget.binding.combo_box) BindCombo(widget, *model);
    if (CheckBox* model = widget.binding.check_box) BindCheckBox(widget, *model);
  }
}

Widgets::Widget& Widgets::Create(const layout::Control& control, int id) {
  ControlBinding binding = BindControl(*form_, control.name);
  DWORD style = WS_CHILD | WS_VISIBLE | StyleOf(control, static_cast<bool>(binding.click));
  if (IsTabStop(control.name)) style |= WS_TABSTOP;
  const DWORD ex_style =
      control.kind == layout::Kind::kTextBox && control.border ? WS_EX_CLIENTEDGE : 0;
  int width = Px(control.rect.width);
  int height = Px(control.rect.height);
  if (control.kind == layout::Kind::kLine) height = 2;  // the etched line is two pixels tall
  // A combo box's height includes its drop-down list; the box itself takes its font's height.
  if (control.kind == layout::Kind::kComboBox) height += kComboListRows * Px(195);
  // NOLINTBEGIN(performance-no-int-to-ptr): a child's id goes as its menu, and the instance
  // is kept as the window's integer
  HWND hwnd = CreateWindowExW(
      ex_style, ClassOf(control.kind), WideFromUtf8(control.text).c_str(), style,
      Px(control.rect.left), Px(control.rect.top), width, height, parent_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent_, GWLP_HINSTANCE)), nullptr);
  // NOLINTEND(performance-no-int-to-ptr)
  HFONT font = control.font ? MakeFont(*control.font) : dialog_font_;
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  widgets_.push_back(Widget{&control, hwnd, font, std::move(binding)});
  Widget& widget = widgets_.back();
  if (control.auto_size) FitToText(widget);
  return widget;
}

void Widgets::FitToText(const Widget& widget) const {
  // An auto-sized label keeps its place and takes the size of its caption in its font.
  const std::wstring text = WindowTextW(widget.hwnd);
  RECT box{0, 0, 0, 0};
  TEXTMETRICW metrics{};
  {
    // The context goes back before the label is resized.
    const WindowDc dc(widget.hwnd);
    const Selection font(dc.Get(), widget.font);
    DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &box,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    GetTextMetricsW(dc.Get(), &metrics);
  }
  // One character to spare: where the font's glyphs are drawn from a linked face (Wine's
  // Latin in a Cyrillic font) they come out wider than measured, and the last one was lost.
  const int width = text.empty() ? 0 : box.right - box.left + metrics.tmAveCharWidth;
  SetWindowPos(widget.hwnd, nullptr, 0, 0, width, metrics.tmHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Widgets::BindLabel(Widget& widget, Label& model) {
  const Widget* self = &widget;
  model.on_change = [this, self, &model] {
    // The figures are rewritten five times a second, mostly with the same text.
    if (WindowText(self->hwnd) == model.Caption()) return;
    SetWindowTextW(self->hwnd, WideFromUtf8(model.Caption()).c_str());
    if (self->layout->auto_size) FitToText(*self);
  };
  model.on_change();
}

void Widgets::BindTextBox(Widget& widget, TextBox& model) {
  const Widget* self = &widget;
  model.on_change = [this, self, &model] {
    // Only when the texts differ: rewriting what the user just typed would move the caret.
    if (WindowText(self->hwnd) == model.Text()) return;
    mirroring_ = true;
    SetWindowTextW(self->hwnd, WideFromUtf8(model.Text()).c_str());
    mirroring_ = false;
  };
  model.on_change();
}

void Widgets::BindCombo(Widget& widget, ComboBox& model) {
  const Widget* self = &widget;
  model.on_change = [this, self, &model] {
    if (typing_) return;  // kChooserCatchUpMessage follows
    HWND combo = self->hwnd;
    mirroring_ = true;
    chooser_list_.Update(
        model.List(), [combo] { SendMessageW(combo, CB_RESETCONTENT, 0, 0); },
        [combo](const std::string& entry) {
          SendMessageW(combo, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(WideFromUtf8(entry).c_str()));
        });
    // The selection, then the text field: taking the selection away empties the field, so
    // typed text is put back with its caret.
    const auto selected = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    if (selected != model.ListIndex()) {
      DWORD start = 0;
      DWORD end = 0;
      SendMessageW(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(model.ListIndex()), 0);
      if (WindowText(combo) != model.Text()) {
        SetWindowTextW(combo, WideFromUtf8(model.Text()).c_str());
        SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(start, end));
      }
    } else if (WindowText(combo) != model.Text()) {
      SetWindowTextW(combo, WideFromUtf8(model.Text()).c_str());
    }
    mirroring_ = false;
  };
  model.on_change();
}

void Widgets::BindCheckBox(Widget& widget, CheckBox& model) {
  const Widget* self = &widget;
  model.on_change = [self, &model] {
    const int value = model.GetValue();
    const WPARAM state = value == CheckBox::kChecked  ? BST_CHECKED
                         : value == CheckBox::kGrayed ? BST_INDETERMINATE
                                                      : BST_UNCHECKED;
    SendMessageW(self->hwnd, BM_SETCHECK, state, 0);
  };
  model.on_change();
}

void Widgets::CatchUpChooser() {
  for (const Widget& widget : widgets_) {
    ComboBox* chooser = widget.binding.combo_box;
    if (chooser != nullptr && chooser->on_change) chooser->on_change();
  }
}

HWND Widgets::Handle(std::string_view name) const {
  for (const Widget& widget : widgets_) {
    if (widget.layout->name == name) return widget.hwnd;
  }
  return nullptr;
}

Widgets::Widget* Widgets::ById(WORD id) {
  const int index = static_cast<int>(id) - kFirstId;
  if (index < 0 || index >= static_cast<int>(widgets_.size())) return nullptr;
  return &widgets_[static_cast<std::size_t>(index)];
}

bool Widgets::OnCommand(WORD id, WORD code, HWND control) {
  Widget* widget = ById(id);
  if (widget == nullptr || widget->hwnd != control || form_ == nullptr) return false;
  const ControlBinding& binding = widget->binding;
  if (ComboBox* chooser = binding.combo_box) {
    if (code == CBN_SELCHANGE) {
      const auto index = static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
      if (index >= 0) dispatch_([chooser, index] { chooser->UserSelect(index); });
    } else if (code == CBN_EDITCHANGE && !mirroring_) {
      std::string text = WindowText(control);
      typing_ = true;
      dispatch_([chooser, &text] { chooser->UserType(std::move(text)); });
      typing_ = false;
      PostMessageW(parent_, kChooserCatchUpMessage, 0, 0);
    }
  } else if (TextBox* box = binding.text_box) {
    if (code == EN_CHANGE && !mirroring_) {
      std::string text = WindowText(control);
      dispatch_([box, &text] { box->UserEdit(std::move(text)); });
    } else if (code == EN_KILLFOCUS && binding.focus_lost) {
      // Leaving a price box stores the price typed into it.
      dispatch_(binding.focus_lost);
    }
  } else if (binding.click) {
    // Buttons and the check box say BN_CLICKED, the link's labels STN_CLICKED: the same code.
    static_assert(STN_CLICKED == BN_CLICKED);
    if (code == BN_CLICKED) dispatch_(binding.click);
  }
  return true;
}

std::optional<LRESULT> Widgets::OnPaintMessage(UINT message, WPARAM wparam, LPARAM lparam) const {
  // NOLINTBEGIN(performance-no-int-to-ptr): the context and the control come as integers
  auto* const dc = reinterpret_cast<HDC>(wparam);
  auto* const control = reinterpret_cast<HWND>(lparam);
  // NOLINTEND(performance-no-int-to-ptr)
  if (message == WM_ERASEBKGND) {
    RECT client{};
    GetClientRect(parent_, &client);
    FillRect(dc, &client, face_brush_.Get());
    return 1;
  }
  if (message == WM_CTLCOLOREDIT) {
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
  }
  if (message != WM_CTLCOLORSTATIC && message != WM_CTLCOLORBTN) return std::nullopt;
  COLORREF text = RGB(0, 0, 0);
  for (const Widget& widget : widgets_) {
    if (widget.hwnd != control) continue;
    if (const auto& colour = widget.layout->fore_color) {
      text = RGB(colour->r, colour->g, colour->b);
    }
    break;
  }
  SetTextColor(dc, text);
  SetBkColor(dc, kFaceColour);
  return reinterpret_cast<LRESULT>(face_brush_.Get());
}

}  // namespace ombrisk::win32
