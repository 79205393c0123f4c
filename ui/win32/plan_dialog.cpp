#include "ui/win32/plan_dialog.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string_view>
#include <vector>

#include <commctrl.h>

#include "base/app_title.h"
#include "base/wide_win32.h"
#include "ui/win32/gdi.h"

namespace ombrisk::win32 {
namespace {

namespace ids = plan_dialog_ids;
using plan_layout::Kind;

constexpr UINT_PTR kRefreshTimer = 1;

// A frame the user can draw larger, down to the table's size.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME;

// The template of an empty dialog: its frame and caption only. The controls are made once the
// dialog exists, from the layout table at the screen's dpi.
std::vector<WORD> EmptyTemplate(std::string_view caption) {
  DLGTEMPLATE head{};
  head.style = kStyle;
  std::vector<WORD> words(sizeof head / sizeof(WORD));
  static_assert(sizeof head % sizeof(WORD) == 0);
  std::memcpy(words.data(), &head, sizeof head);
  words.push_back(0);  // no menu
  words.push_back(0);  // the dialog manager's own class
  for (wchar_t unit : WideFromUtf8(caption)) words.push_back(static_cast<WORD>(unit));
  words.push_back(0);
  return words;
}

// A text's width in the font selected into the device context.
int TextWidth(HDC dc, const std::string& text) {
  const std::wstring wide = WideFromUtf8(text);
  SIZE size{};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  return size.cx;
}

HFONT FontOfWindow(HWND window) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): WM_GETFONT answers with the handle as an integer
  return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
}

bool IsTabStop(std::string_view name) {
  const auto order = plan_layout::TabOrder();
  return std::find(order.begin(), order.end(), name) != order.end();
}

const wchar_t* ClassOf(Kind kind) {
  switch (kind) {
    case Kind::kField:
      return WC_EDITW;
    case Kind::kTable:
    case Kind::kTickTable:
      return WC_LISTVIEWW;
    case Kind::kPages:
      return WC_TABCONTROLW;
    case Kind::kChoice:
      return WC_COMBOBOXW;
    case Kind::kButton:
    case Kind::kTick:
      return WC_BUTTONW;
    case Kind::kLabel:
    case Kind::kFigures:
    case Kind::kChart:
      break;
  }
  return WC_STATICW;
}

DWORD StyleOf(const plan_layout::Control& control) {
  DWORD style = 0;
  // A group for each part, so that arrow keys stay among its controls (the buttons).
  if (control.starts_group) style |= WS_GROUP;
  if (IsTabStop(control.name)) style |= WS_TABSTOP;
  switch (control.kind) {
    case Kind::kLabel:
      return style | SS_NOPREFIX | (control.word_wrap ? SS_LEFT : SS_LEFTNOWORDWRAP);
    case Kind::kField:
      return style | ES_AUTOHSCROLL;
    case Kind::kTable:
    case Kind::kTickTable:
      // Read-only: no label editing, no sorting; the user reads and selects rows. A tab stop, so
      // that the keyboard scrolls it too.
      return style | LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER | LVS_SHOWSELALWAYS;
    case Kind::kButton:
      return style | (control.default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    case Kind::kPages:
      // Under the pages' controls in the z-order, and painting none of them over.
      return style | WS_CLIPSIBLINGS | TCS_TABS;
    case Kind::kChoice:
      // A list to pick from, never typed into.
      return style | CBS_DROPDOWNLIST | WS_VSCROLL;
    case Kind::kTick:
      return style | BS_AUTOCHECKBOX;
    case Kind::kFigures:
    case Kind::kChart:
      break;
  }
  return style;
}

DWORD ExStyleOf(Kind kind) {
  return kind == Kind::kField || kind == Kind::kTable || kind == Kind::kTickTable ? WS_EX_CLIENTEDGE
                                                                                  : 0;
}

// A drop-down list's window is as tall as the box and its list dropped: room for every item.
plan_layout::Rect WithList(const plan_layout::Control& control, plan_layout::Rect pixels,
                           double dpi) {
  if (control.kind != Kind::kChoice) return pixels;
  const auto items = static_cast<int>(control.items.size());
  pixels.height += plan_layout::ToPixelsY(10 * items + 2, dpi);
  return pixels;
}

bool IsOperatorBox(HWND window) {
  const int id = GetDlgCtrlID(window);
  return id == ids::kOperatorMb || id == ids::kOperatorRoubles;
}

}  // namespace

PlanDialog::PlanDialog(HWND owner, PlanDialogModel& model) : owner_(owner), model_(&model) {}

bool PlanDialog::Create() {
  if (model_ == nullptr) return false;
  view_ = model_->View();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);

  dpi_ = ScreenDpi();
  // The main window's fonts: its default dialog font for the fields, lists and buttons, its
  // figures' font for the figures and the tables' titles, its cost line's for the period.
  dialog_font_ = MakeFont(kDialogFont, dpi_);
  figure_font_ =
      MakeFont(plan_layout::FontOf(plan_layout::FontRole::kFigures).value_or(kDialogFont), dpi_);
  period_font_ =
      MakeFont(plan_layout::FontOf(plan_layout::FontRole::kPeriod).value_or(kDialogFont), dpi_);

  const std::vector<WORD> dialog_template = EmptyTemplate(plan_dialog::kCaption);
  HWND dialog = CreateDialogIndirectParamW(
      GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(dialog_template.data()),
      owner_, Procedure, reinterpret_cast<LPARAM>(this));
  if (dialog == nullptr) {
    hwnd_.Release();  // already destroyed, if WM_INITDIALOG came at all
    return false;
  }
  return true;
}

void PlanDialog::Show() {
  // Shown again, it keeps the focus where the user left it.
  const bool first = IsWindowVisible(hwnd_.Get()) == FALSE;
  ShowWindow(hwnd_.Get(), SW_SHOW);
  SetForegroundWindow(hwnd_.Get());
  if (first) FocusFirstField();
  SetTimer(hwnd_.Get(), kRefreshTimer, kRefreshIntervalMs, nullptr);
}

bool PlanDialog::PreTranslate(MSG& message) {
  if (!hwnd_) return false;
  // Ctrl+Tab and Ctrl+Shift+Tab turn the pages, wherever in the dialog the focus is.
  if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0 &&
      (message.hwnd == hwnd_.Get() || IsChild(hwnd_.Get(), message.hwnd) != FALSE)) {
    TurnPage(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
    return true;
  }
  // Tab, Enter, Esc and the rest of the dialog keyboard.
  return IsDialogMessageW(hwnd_.Get(), &message) != FALSE;
}

void PlanDialog::TurnPage(int step) {
  const auto count = static_cast<int>(plan_layout::Pages().size());
  if (!hwnd_ || tabs_ == nullptr || count == 0) return;
  HWND focus = GetFocus();
  const int left = page_;
  const int page = ((page_ + step) % count + count) % count;
  SendMessageW(tabs_, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
  ShowPage(page);
  // The focus was on the page left: to the new page's first control that takes it.
  const auto controls = plan_layout::Controls();
  bool was_on_it = false;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (windows_[i] == focus && plan_layout::IndexOf(controls[i].page) == left) was_on_it = true;
  }
  if (!was_on_it) return;
  for (std::string_view name : plan_layout::TabOrder()) {
    const plan_layout::Control* control = plan_layout::Find(name);
    if (control == nullptr || plan_layout::IndexOf(control->page) != page) continue;
    SendMessageW(hwnd_.Get(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(control->id)), TRUE);
    return;
  }
}

void PlanDialog::Close() {
  model_ = nullptr;
  // WM_DESTROY lets go of the handle.
  if (hwnd_) DestroyWindow(hwnd_.Get());
}

INT_PTR CALLBACK PlanDialog::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(hwnd, DWLP_USER, lparam);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the dialog's own pointer, as an integer
    auto* self = reinterpret_cast<PlanDialog*>(lparam);
    self->hwnd_.Reset(hwnd);
    self->Build();
    return FALSE;  // the focus is placed once the dialog is shown
  }
  // NOLINTNEXTLINE(performance-no-int-to-ptr): kept as the window's integer user data
  auto* self = reinterpret_cast<PlanDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (self == nullptr || self->hwnd_.Get() != hwnd) return FALSE;
  return self->Handle(message, wparam, lparam);
}

INT_PTR PlanDialog::OnCommand(WPARAM wparam) {
  const bool clicked = HIWORD(wparam) == BN_CLICKED;
  switch (LOWORD(wparam)) {
    case IDOK:  // the button, or Enter
      OnOk();
      return TRUE;
    case IDCANCEL:  // the button, Esc or the close button
      Finish();
      return TRUE;
    case ids::kOpenFolder:
      if (clicked) OnOpenFolder();
      return TRUE;
    case ids::kCorrect:
      if (clicked) OnCorrect();
      return TRUE;
    case ids::kTakeBack:
      if (clicked) OnTakeBack();
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR PlanDialog::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      return OnCommand(wparam);
    case WM_TIMER:
      if (wparam == kRefreshTimer && !(busy && busy())) {
        // A failed read leaves the dialog as it was; the next second tries again.
        try {
          Refresh();
        } catch (const std::exception& failure) {
          OutputDebugStringW((L"Ombrisk: " + WideFromUtf8(failure.what()) + L"\n").c_str());
        }
      }
      return TRUE;
    case WM_NOTIFY: {
      // NOLINTNEXTLINE(performance-no-int-to-ptr): the notice comes as an integer
      const auto* notice = reinterpret_cast<const NMHDR*>(lparam);
      if (notice != nullptr && notice->hwndFrom == tabs_ && notice->code == TCN_SELCHANGE) {
        ShowPage(static_cast<int>(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0)));
        return TRUE;
      }
      return FALSE;
    }
    case WM_SIZE:
      if (wparam != SIZE_MINIMIZED && !windows_.empty()) Place();
      return TRUE;
    case WM_GETMINMAXINFO: {
      // NOLINTNEXTLINE(performance-no-int-to-ptr): the record comes as an integer
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      const SIZE smallest = SmallestFrame();
      info->ptMinTrackSize = {smallest.cx, smallest.cy};
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
      // A label on a page on the page's body; one in a colour of its own (the period, in the
      // cost line's) in that colour.
      for (std::size_t i = 0; i < windows_.size(); ++i) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the handles come as integers
        if (windows_[i] == nullptr || windows_[i] != reinterpret_cast<HWND>(lparam)) continue;
        const plan_layout::Control& control = plan_layout::Controls()[i];
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        auto* const dc = reinterpret_cast<HDC>(wparam);
        const auto colour = plan_layout::ColourOf(control.font);
        if (colour) SetTextColor(dc, RGB(colour->r, colour->g, colour->b));
        if (control.page != plan_layout::Page::kNone && page_brush_) {
          return PageBrushFor(windows_[i], dc);
        }
        if (!colour) break;
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
      }
      // The figures' rows stand on the period's page.
      // NOLINTNEXTLINE(performance-no-int-to-ptr)
      if (const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lparam));
          id >= ids::kFirstFigure && id < ids::kFirstFigure + 2 * figure_rows_ && page_brush_) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        return PageBrushFor(reinterpret_cast<HWND>(lparam), reinterpret_cast<HDC>(wparam));
      }
      return FALSE;
    case WM_DESTROY:
      // Also when its owner takes it along (the program ends under it): the handle is gone.
      KillTimer(hwnd_.Get(), kRefreshTimer);
      hwnd_.Release();
      return FALSE;
    default:
      return FALSE;
  }
}

void PlanDialog::Build() {
  PlaceWindow();
  figure_rows_ = static_cast<int>(view_.figures.size());
  notice_shown_ = !view_.ledger_notice.empty();
  const auto controls = plan_layout::Controls();
  std::vector<plan_layout::Placed> placed = plan_layout::Arrange(figure_rows_, notice_shown_);
  windows_.assign(controls.size(), nullptr);
  placed_.assign(controls.size(), plan_layout::Rect{});
  shown_.assign(controls.size(), true);
  // The tab control first, for the area it leaves the pages; it goes under them in the z-order
  // once they are made.
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const plan_layout::Control& control = controls[i];
    if (control.kind != Kind::kPages) continue;
    placed_[i] = PixelsOf(control, placed[i].rect);
    tabs_ = Add(ClassOf(control.kind), "", StyleOf(control), control.id, placed_[i],
                dialog_font_.Get());
    int index = 0;
    for (const plan_layout::PageInfo& page : plan_layout::Pages()) {
      std::wstring caption = WideFromUtf8(page.caption);
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = caption.data();
      SendMessageW(tabs_, TCM_INSERTITEMW, static_cast<WPARAM>(index++),
                   reinterpret_cast<LPARAM>(&item));
    }
    windows_[i] = tabs_;
    PaintPageBrush();
  }
  const RECT area = PageArea();
  placed = plan_layout::Arrange(
      figure_rows_, notice_shown_, plan_layout::kClientWidth, plan_layout::kClientHeight,
      plan_layout::Size{plan_layout::FromPixelsX(area.right - area.left, dpi_),
                        plan_layout::FromPixelsY(area.bottom - area.top, dpi_)});
  HWND last = nullptr;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const plan_layout::Control& control = controls[i];
    if (control.kind == Kind::kPages) continue;
    placed_[i] = PixelsOf(control, placed[i].rect);
    shown_[i] = placed[i].shown;
    if (control.kind == Kind::kFigures) {
      // The rows just after the control before them, in the z-order as on the screen.
      figures_area_ = placed[i].rect;
      before_figures_ = last;
      AddFigures();
      continue;
    }
    if (control.kind == Kind::kChart) {
      // Drawn by the dialog's own chart window, after the controls before it in the z-order.
      if (!chart_.Create(hwnd_.Get(), control.id, dialog_font_.Get(), dpi_)) continue;
      HWND window = chart_.Handle();
      MoveWindow(window, placed_[i].left, placed_[i].top, placed_[i].width, placed_[i].height,
                 FALSE);
      chart_.SetChart(view_.chart);
      windows_[i] = window;
      last = window;
      continue;
    }
    // Each label just before its box in the z-order: screen readers name the box by it.
    HWND window = Add(ClassOf(control.kind), std::string(plan_layout::TextOf(control, view_)),
                      StyleOf(control), control.id, WithList(control, placed_[i], dpi_),
                      FontOf(control.font), ExStyleOf(control.kind));
    if (control.view_table != nullptr) SetUpTable(window, view_.*control.view_table);
    if (const std::vector<NetworkTick>* ticks = plan_layout::TicksIn(control, view_.fields)) {
      networks_ = *ticks;
      if (control.view_table != nullptr) network_rows_ = view_.*control.view_table;
      SetTicks(window, *ticks);
    }
    if (const int* position = plan_layout::ChoiceIn(control, view_.fields)) {
      for (std::string_view item : control.items) {
        SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromUtf8(item).c_str()));
      }
      SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(*position), 0);
    }
    if (const bool* ticked = plan_layout::TickIn(control, view_.fields)) {
      SendMessageW(window, BM_SETCHECK, *ticked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    windows_[i] = window;
    last = window;
  }
  if (tabs_ != nullptr) {
    SetWindowPos(tabs_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  ShowPage(0);
  SendMessageW(hwnd_.Get(), DM_SETDEFID, IDOK, 0);
}

bool PlanDialog::Shows(const plan_layout::Control& control, bool shown) const {
  return shown &&
         (control.page == plan_layout::Page::kNone || plan_layout::IndexOf(control.page) == page_);
}

void PlanDialog::ShowPage(int page) {
  page_ = page;
  const auto controls = plan_layout::Controls();
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const bool shown = Shows(controls[i], shown_[i]);
    if (windows_[i] != nullptr) ShowWindow(windows_[i], shown ? SW_SHOWNA : SW_HIDE);
    if (controls[i].kind == Kind::kFigures) {
      for (int id = ids::kFirstFigure; id < ids::kFirstFigure + 2 * figure_rows_; ++id) {
        ShowWindow(Control(id), shown ? SW_SHOWNA : SW_HIDE);
      }
    }
  }
}

RECT PlanDialog::PageArea() const {
  RECT area{};
  if (tabs_ == nullptr) return area;
  GetClientRect(tabs_, &area);
  SendMessageW(tabs_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  MapWindowPoints(tabs_, hwnd_.Get(), reinterpret_cast<POINT*>(&area), 2);
  return area;
}

plan_layout::Rect PlanDialog::PixelsOf(const plan_layout::Control& control,
                                       const plan_layout::Rect& units) const {
  plan_layout::Rect pixels = plan_layout::ToPixels(units, dpi_, dpi_);
  if (control.page != plan_layout::Page::kNone) {
    const RECT area = PageArea();
    pixels.left += area.left;
    pixels.top += area.top;
  }
  return pixels;
}

SIZE PlanDialog::SmallestFrame() const {
  RECT frame{0, 0, plan_layout::ToPixelsX(plan_layout::kClientWidth, dpi_),
             plan_layout::ToPixelsY(plan_layout::kClientHeight, dpi_)};
  AdjustWindowRectEx(&frame, kStyle, FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(hwnd_.Get(), GWL_EXSTYLE)));
  return {frame.right - frame.left, frame.bottom - frame.top};
}

void PlanDialog::PlaceWindow() const {
  HWND dialog = hwnd_.Get();
  const SIZE frame = SmallestFrame();
  const int width = frame.cx;
  const int height = frame.cy;
  // Over the owner when it is on the screen, else in the middle of the work area; kept
  // within the work area.
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT over = area;
  if (owner_ != nullptr && IsWindowVisible(owner_) != FALSE && IsIconic(owner_) == FALSE) {
    GetWindowRect(owner_, &over);
  }
  int left = (over.left + over.right - width) / 2;
  int top = (over.top + over.bottom - height) / 2;
  left =
      std::max(static_cast<int>(area.left), std::min(left, static_cast<int>(area.right) - width));
  top = std::max(static_cast<int>(area.top), std::min(top, static_cast<int>(area.bottom) - height));
  SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND PlanDialog::Add(const wchar_t* window_class, const std::string& text, DWORD style, int id,
                     const plan_layout::Rect& pixels, HFONT font, DWORD ex_style) const {
  // NOLINTBEGIN(performance-no-int-to-ptr): a child's id goes as its menu, and the instance
  // is kept as the window's integer
  HWND control = CreateWindowExW(
      ex_style, window_class, WideFromUtf8(text).c_str(), WS_CHILD | WS_VISIBLE | style,
      pixels.left, pixels.top, pixels.width, pixels.height, hwnd_.Get(),
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_.Get(), GWLP_HINSTANCE)), nullptr);
  // NOLINTEND(performance-no-int-to-ptr)
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

HFONT PlanDialog::FontOf(plan_layout::FontRole role) const {
  switch (role) {
    case plan_layout::FontRole::kFigures:
      return figure_font_.Get();
    case plan_layout::FontRole::kPeriod:
      return period_font_.Get();
    case plan_layout::FontRole::kDialog:
      break;
  }
  return dialog_font_.Get();
}

void PlanDialog::AddFigures() {
  const plan_layout::Control* area = plan_layout::Find("figures");
  if (area == nullptr) return;
  HFONT font = FontOf(area->font);
  int id = ids::kFirstFigure;
  int row = 0;
  // Each row just after the one before it in the z-order, the first after the control the
  // table has before them.
  HWND after = before_figures_;
  const auto placed = [&after](HWND control) {
    if (after != nullptr) {
      SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    after = control;
  };
  // Shown only while their page is.
  const bool shown = Shows(*area, true);
  for (const auto& [label, value] : view_.figures) {
    const plan_layout::FigureRow box = plan_layout::FigureRowAt(figures_area_, row++);
    HWND name = Add(WC_STATICW, label, SS_LEFTNOWORDWRAP | SS_NOPREFIX, id++,
                    PixelsOf(*area, box.label), font);
    HWND figure = Add(WC_STATICW, value, SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS, id++,
                      PixelsOf(*area, box.value), font);
    for (HWND made : {name, figure}) {
      if (!shown) ShowWindow(made, SW_HIDE);
      placed(made);
    }
  }
  figure_rows_ = static_cast<int>(view_.figures.size());
}

bool PlanDialog::ShowFigures() {
  if (static_cast<int>(view_.figures.size()) == figure_rows_) {
    // The same rows: only the texts move.
    int id = ids::kFirstFigure;
    for (const auto& [label, value] : view_.figures) {
      SetText(Control(id++), label);
      SetText(Control(id++), value);
    }
    return false;
  }
  // A figure came or went (the projection, once there are days to go by): the rows are made
  // again, and what lies below them moves.
  for (int id = ids::kFirstFigure; id < ids::kFirstFigure + 2 * figure_rows_; ++id) {
    DestroyWindow(Control(id));
  }
  AddFigures();
  return true;
}

void PlanDialog::SetText(HWND control, const std::string& text) const {
  // The same text again would only make the control flicker.
  const std::wstring wide = WideFromUtf8(text);
  if (WindowTextW(control) != wide) SetWindowTextW(control, wide.c_str());
}

void PlanDialog::Place() {
  const auto controls = plan_layout::Controls();
  RECT client{};
  GetClientRect(hwnd_.Get(), &client);
  const int width = plan_layout::FromPixelsX(client.right, dpi_);
  const int height = plan_layout::FromPixelsY(client.bottom, dpi_);
  const auto move = [this, &controls](std::size_t i, const plan_layout::Rect& pixels) {
    if (windows_[i] == nullptr || pixels == placed_[i]) return;
    const plan_layout::Rect window = WithList(controls[i], pixels, dpi_);
    MoveWindow(windows_[i], window.left, window.top, window.width, window.height, TRUE);
    placed_[i] = pixels;
  };
  // The tab control first; then the pages' controls in the area it leaves them.
  std::vector<plan_layout::Placed> placed =
      plan_layout::Arrange(figure_rows_, notice_shown_, width, height);
  bool tabs_moved = false;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].kind != Kind::kPages) continue;
    tabs_moved = !(PixelsOf(controls[i], placed[i].rect) == placed_[i]);
    move(i, PixelsOf(controls[i], placed[i].rect));
  }
  if (tabs_moved) {
    // A larger body: the labels paint theirs from it again.
    PaintPageBrush();
    RedrawWindow(hwnd_.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
  const RECT area = PageArea();
  placed = plan_layout::Arrange(
      figure_rows_, notice_shown_, width, height,
      plan_layout::Size{plan_layout::FromPixelsX(area.right - area.left, dpi_),
                        plan_layout::FromPixelsY(area.bottom - area.top, dpi_)});
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].kind == Kind::kPages) continue;
    if (controls[i].kind == Kind::kFigures) figures_area_ = placed[i].rect;
    move(i, PixelsOf(controls[i], placed[i].rect));
    shown_[i] = placed[i].shown;
  }
  PlaceFigures();
  ShowPage(page_);
}

void PlanDialog::PaintPageBrush() {
  page_brush_.Reset(nullptr);
  page_body_.Reset(nullptr);
  if (tabs_ == nullptr) return;
  RECT client{};
  GetClientRect(tabs_, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  HDC screen = GetDC(tabs_);
  HDC dc = CreateCompatibleDC(screen);
  page_body_.Reset(CreateCompatibleBitmap(screen, client.right, client.bottom));
  if (dc != nullptr && page_body_) {
    HGDIOBJ before = SelectObject(dc, page_body_.Get());
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    SendMessageW(tabs_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    SelectObject(dc, before);
    page_brush_.Reset(CreatePatternBrush(page_body_.Get()));
  }
  if (dc != nullptr) DeleteDC(dc);
  ReleaseDC(tabs_, screen);
}

INT_PTR PlanDialog::PageBrushFor(HWND control, HDC dc) const {
  // The brush's pattern starts at the tab control's corner, wherever the label stands.
  RECT box{};
  GetWindowRect(control, &box);
  POINT corner{0, 0};
  ClientToScreen(tabs_, &corner);
  SetBrushOrgEx(dc, corner.x - box.left, corner.y - box.top, nullptr);
  SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<INT_PTR>(page_brush_.Get());
}

void PlanDialog::PlaceFigures() {
  const plan_layout::Control* area = plan_layout::Find("figures");
  if (area == nullptr) return;
  for (int row = 0; row < figure_rows_; ++row) {
    const plan_layout::FigureRow box = plan_layout::FigureRowAt(figures_area_, row);
    const int id = ids::kFirstFigure + 2 * row;
    for (const auto& [window, units] :
         {std::pair{Control(id), box.label}, std::pair{Control(id + 1), box.value}}) {
      const plan_layout::Rect pixels = PixelsOf(*area, units);
      MoveWindow(window, pixels.left, pixels.top, pixels.width, pixels.height, TRUE);
    }
  }
}

void PlanDialog::Refresh() {
  if (model_ == nullptr || !hwnd_) return;
  view_ = model_->View();
  const auto controls = plan_layout::Controls();
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].view_text != nullptr) SetText(windows_[i], view_.*controls[i].view_text);
  }
  bool moved = ShowFigures();
  moved = notice_shown_ != !view_.ledger_notice.empty() || moved;
  notice_shown_ = !view_.ledger_notice.empty();
  if (moved) Place();
  chart_.SetChart(view_.chart);
  // The networks and their ticks are the user's while the dialog is open, as the fields are.
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].view_table != nullptr && controls[i].kind == Kind::kTable) {
      FillList(windows_[i], view_.*controls[i].view_table);
    }
    // Their columns still fit the list, which may have grown with the dialog.
    if (controls[i].kind == Kind::kTickTable) FitColumns(windows_[i], network_rows_);
  }
}

void PlanDialog::SetUpTable(HWND list, const TextTable& table) const {
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  FillList(list, table);
}

void PlanDialog::SetTicks(HWND list, const std::vector<NetworkTick>& ticks) const {
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
  // Words, not figures: every column's texts from its left.
  for (std::size_t column = 1; column < network_rows_.headers.size(); ++column) {
    LVCOLUMNW format{};
    format.mask = LVCF_FMT;
    format.fmt = LVCFMT_LEFT;
    SendMessageW(list, LVM_SETCOLUMNW, column, reinterpret_cast<LPARAM>(&format));
  }
  const auto rows = static_cast<std::size_t>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (std::size_t row = 0; row < rows && row < ticks.size(); ++row) {
    // The state image: 1 unticked, 2 ticked.
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(ticks[row].ticked ? 2U : 1U);
    SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  }
  // The boxes take room in the first column.
  FitColumns(list, network_rows_);
}

bool PlanDialog::Ticked(HWND list, std::size_t row) {
  const auto state = static_cast<UINT>(
      SendMessageW(list, LVM_GETITEMSTATE, row, static_cast<LPARAM>(LVIS_STATEIMAGEMASK)));
  return (state & LVIS_STATEIMAGEMASK) >> 12U == 2U;
}

void PlanDialog::AddColumns(HWND list, const TextTable& table) const {
  // A view that had no headers yet (no rows to show) gets its columns when they come.
  // NOLINTNEXTLINE(performance-no-int-to-ptr): LVM_GETHEADER answers with the handle
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const auto have = header != nullptr
                        ? static_cast<std::size_t>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0))
                        : std::size_t{0};
  for (std::size_t column = have; column < table.headers.size(); ++column) {
    // A space after the text: a header clips its text to the text's measured width, and Wine
    // draws some letters a pixel or two past what it measures ("Датɛ", "Отправленс").
    std::wstring text = WideFromUtf8(table.headers[column]) + L' ';
    LVCOLUMNW item{};
    item.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM;
    // The first column names the row (a date, a period); the figures line up on the right.
    item.fmt = column == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;
    item.pszText = text.data();
    item.iSubItem = static_cast<int>(column);
    SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&item));
  }
}

void PlanDialog::FillList(HWND list, const TextTable& table) const {
  AddColumns(list, table);
  // Rows that exist are written over, so that a refresh keeps the selected row and the scroll.
  const auto have = static_cast<std::size_t>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (std::size_t row = have; row > table.rows.size(); --row) {
    SendMessageW(list, LVM_DELETEITEM, row - 1, 0);
  }
  for (std::size_t row = 0; row < table.rows.size(); ++row) {
    const auto& cells = table.rows[row];
    for (std::size_t column = 0; column < table.headers.size(); ++column) {
      std::wstring text = column < cells.size() ? WideFromUtf8(cells[column]) : std::wstring();
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(row);
      item.iSubItem = static_cast<int>(column);
      item.pszText = text.data();
      // A new row is made by its first cell; the others, and every cell of a row that exists,
      // are filled in.
      const bool new_row = column == 0 && row >= have;
      SendMessageW(list, new_row ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, new_row ? 0 : row,
                   reinterpret_cast<LPARAM>(&item));
    }
  }
  FitColumns(list, table);
}

void PlanDialog::FitColumns(HWND list, const TextTable& table) const {
  // Each column as wide as the wider of its header's text, in the header's font inside the
  // header's margins, and its widest cell in the list's font with the cell's padding; the room
  // to spare shared out among them. The rows are in: the client area has left room for the
  // scroll bar if they need one.
  // NOLINTNEXTLINE(performance-no-int-to-ptr): LVM_GETHEADER answers with the handle
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  HFONT list_font = FontOfWindow(list);
  HFONT header_font = header != nullptr ? FontOfWindow(header) : nullptr;
  if (header_font == nullptr) header_font = list_font;
  // The header keeps three edges' widths clear on either side of its text.
  const int header_margins = 2 * 3 * GetSystemMetrics(SM_CXEDGE);
  const int cell_padding = plan_layout::ToPixelsX(plan_layout::kTableCellPadding, dpi_);
  HDC dc = GetDC(list);
  HGDIOBJ before = SelectObject(dc, header_font);
  std::vector<int> widths;
  for (const std::string& text : table.headers) {
    widths.push_back(TextWidth(dc, text) + header_margins + cell_padding / 2);
  }
  SelectObject(dc, list_font);
  for (std::size_t column = 0; column < widths.size(); ++column) {
    for (const auto& row : table.rows) {
      if (column < row.size()) {
        widths[column] = std::max(widths[column], TextWidth(dc, row[column]) + cell_padding);
      }
    }
  }
  SelectObject(dc, before);
  ReleaseDC(list, dc);
  RECT client{};
  GetClientRect(list, &client);
  int spare = client.right;
  for (int width : widths) spare -= width;
  for (std::size_t column = 0; column < widths.size(); ++column) {
    const int share = spare > 0 ? spare / static_cast<int>(widths.size()) : 0;
    SendMessageW(list, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(widths[column] + share, 0));
  }
}

PlanFields PlanDialog::ReadFields() const {
  PlanFields fields;
  const auto controls = plan_layout::Controls();
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (std::string* text = plan_layout::TextIn(controls[i], fields)) {
      *text = WindowText(windows_[i]);
    }
    if (bool* ticked = plan_layout::TickIn(controls[i], fields)) {
      *ticked = SendMessageW(windows_[i], BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    if (int* position = plan_layout::ChoiceIn(controls[i], fields)) {
      *position = static_cast<int>(SendMessageW(windows_[i], CB_GETCURSEL, 0, 0));
    }
    if (std::vector<NetworkTick>* ticks = plan_layout::TicksIn(controls[i], fields)) {
      *ticks = networks_;
      for (std::size_t row = 0; row < ticks->size(); ++row) {
        (*ticks)[row].ticked = Ticked(windows_[i], row);
      }
    }
  }
  return fields;
}

CorrectionFields PlanDialog::ReadOperatorFields() const {
  CorrectionFields fields;
  const auto controls = plan_layout::Controls();
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (std::string* text = plan_layout::TextIn(controls[i], fields)) {
      *text = WindowText(windows_[i]);
    }
  }
  return fields;
}

void PlanDialog::OnCorrect() {
  if (model_ == nullptr) return;
  const CorrectionFields fields = ReadOperatorFields();
  bool noted = false;
  std::string error;
  if (!Guarded([&] { noted = model_->Correct(fields, error); })) return;
  if (noted) {
    // Noted: the boxes are ready for the next figure, and the period shows this one.
    SetWindowTextW(Control(ids::kOperatorMb), L"");
    SetWindowTextW(Control(ids::kOperatorRoubles), L"");
    Guarded([this] { Refresh(); });
    return;
  }
  if (!error.empty()) ShowError(error);
  SendMessageW(hwnd_.Get(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(ids::kOperatorMb)),
               TRUE);
}

void PlanDialog::OnTakeBack() {
  if (model_ == nullptr) return;
  const auto row = static_cast<int>(SendMessageW(Control(ids::kCorrections), LVM_GETNEXTITEM,
                                                 static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (row < 0 || static_cast<std::size_t>(row) >= view_.correction_indexes.size()) return;
  const std::size_t index = view_.correction_indexes[static_cast<std::size_t>(row)];
  if (!Guarded([&] { model_->TakeBackCorrection(index); })) return;
  Guarded([this] { Refresh(); });
}

void PlanDialog::OnOk() {
  if (model_ == nullptr) return;
  // Enter in the operator's boxes notes the figure; elsewhere it is OK.
  if (IsOperatorBox(GetFocus())) {
    OnCorrect();
    return;
  }
  const PlanFields fields = ReadFields();
  bool applied = false;
  std::string error;
  if (!Guarded([&] { applied = model_->Apply(fields, error); })) return;
  if (applied) {
    Finish();
    return;
  }
  ShowError(error);
  // The user's text stays, for the user to put right from the first field on.
  FocusFirstField();
}

void PlanDialog::OnOpenFolder() {
  if (model_ != nullptr) Guarded([this] { model_->OpenLedgerFolder(); });
}

bool PlanDialog::Guarded(const std::function<void()>& call) const {
  try {
    call();
    return true;
  } catch (const std::exception& failure) {
    ShowError(failure.what());
  }
  return false;
}

void PlanDialog::ShowError(const std::string& text) const {
  MessageBoxW(hwnd_.Get(), WideFromUtf8(text).c_str(), WideFromUtf8(kAppTitle).c_str(), MB_OK);
}

void PlanDialog::FocusFirstField() const {
  // Through the dialog manager: the default button stays right and the text is selected.
  const plan_layout::Control* first = plan_layout::Find(plan_layout::TabOrder().front());
  SendMessageW(hwnd_.Get(), WM_NEXTDLGCTL,
               reinterpret_cast<WPARAM>(Control(first != nullptr ? first->id : ids::kStartDay)),
               TRUE);
}

void PlanDialog::Finish() {
  // The object stays with its owner; only the window goes.
  if (hwnd_) DestroyWindow(hwnd_.Get());
}

}  // namespace ombrisk::win32
