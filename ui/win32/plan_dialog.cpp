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

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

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

int TextWidth(HWND list, const std::string& text) {
  const std::wstring wide = WideFromUtf8(text);
  return static_cast<int>(
      SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(wide.c_str())));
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
      return WC_LISTVIEWW;
    case Kind::kButton:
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
      // Read-only: no label editing, no sorting; the user reads and selects rows. A tab stop, so
      // that the keyboard scrolls it too.
      return style | LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER | LVS_SHOWSELALWAYS;
    case Kind::kButton:
      return style | (control.default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    case Kind::kFigures:
    case Kind::kChart:
      break;
  }
  return style;
}

DWORD ExStyleOf(Kind kind) {
  return kind == Kind::kField || kind == Kind::kTable ? WS_EX_CLIENTEDGE : 0;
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
  // Tab, Enter, Esc and the rest of the dialog keyboard.
  return hwnd_ && IsDialogMessageW(hwnd_.Get(), &message) != FALSE;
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

INT_PTR PlanDialog::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:  // the button, or Enter
          OnOk();
          return TRUE;
        case IDCANCEL:  // the button, Esc or the close button
          Finish();
          return TRUE;
        case ids::kOpenFolder:
          if (HIWORD(wparam) == BN_CLICKED) OnOpenFolder();
          return TRUE;
        default:
          return FALSE;
      }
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
    case WM_CTLCOLORSTATIC:
      // A label in a colour of its own (the period, in the cost line's): that colour on the
      // dialog's background.
      for (std::size_t i = 0; i < windows_.size(); ++i) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the handles come as integers
        if (windows_[i] == nullptr || windows_[i] != reinterpret_cast<HWND>(lparam)) continue;
        const auto colour = plan_layout::ColourOf(plan_layout::Controls()[i].font);
        if (!colour) break;
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        auto* const dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, RGB(colour->r, colour->g, colour->b));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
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
  const std::vector<plan_layout::Placed> placed = plan_layout::Arrange(figure_rows_, notice_shown_);
  windows_.assign(controls.size(), nullptr);
  placed_.assign(controls.size(), plan_layout::Rect{});
  HWND last = nullptr;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const plan_layout::Control& control = controls[i];
    placed_[i] = placed[i].rect;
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
      const plan_layout::Rect pixels = plan_layout::ToPixels(placed[i].rect, dpi_, dpi_);
      MoveWindow(window, pixels.left, pixels.top, pixels.width, pixels.height, FALSE);
      chart_.SetChart(view_.chart);
      windows_[i] = window;
      last = window;
      continue;
    }
    // Each label just before its box in the z-order: screen readers name the box by it.
    HWND window = Add(ClassOf(control.kind), std::string(plan_layout::TextOf(control, view_)),
                      StyleOf(control), control.id, placed[i].rect, FontOf(control.font),
                      ExStyleOf(control.kind));
    if (control.view_table != nullptr) SetUpTable(window, view_.*control.view_table);
    if (!placed[i].shown) ShowWindow(window, SW_HIDE);
    windows_[i] = window;
    last = window;
  }
  SendMessageW(hwnd_.Get(), DM_SETDEFID, IDOK, 0);
}

void PlanDialog::PlaceWindow() const {
  HWND dialog = hwnd_.Get();
  RECT frame{0, 0, plan_layout::ToPixelsX(plan_layout::kClientWidth, dpi_),
             plan_layout::ToPixelsY(plan_layout::kClientHeight, dpi_)};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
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
                     const plan_layout::Rect& box, HFONT font, DWORD ex_style) const {
  const plan_layout::Rect pixels = plan_layout::ToPixels(box, dpi_, dpi_);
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
  HFONT font = FontOf(area != nullptr ? area->font : plan_layout::FontRole::kFigures);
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
  for (const auto& [label, value] : view_.figures) {
    const plan_layout::FigureRow box = plan_layout::FigureRowAt(figures_area_, row++);
    placed(Add(WC_STATICW, label, SS_LEFTNOWORDWRAP | SS_NOPREFIX, id++, box.label, font));
    placed(Add(WC_STATICW, value, SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS, id++, box.value,
               font));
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
  const std::vector<plan_layout::Placed> placed = plan_layout::Arrange(figure_rows_, notice_shown_);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    HWND window = windows_[i];
    if (window == nullptr) continue;  // the figures' rows stay where they were made
    if (!(placed[i].rect == placed_[i])) {
      const plan_layout::Rect pixels = plan_layout::ToPixels(placed[i].rect, dpi_, dpi_);
      MoveWindow(window, pixels.left, pixels.top, pixels.width, pixels.height, TRUE);
      placed_[i] = placed[i].rect;
    }
    if (controls[i].hidden_when_empty) ShowWindow(window, placed[i].shown ? SW_SHOWNA : SW_HIDE);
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
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].view_table != nullptr) FillList(windows_[i], view_.*controls[i].view_table);
  }
}

void PlanDialog::SetUpTable(HWND list, const TextTable& table) const {
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  for (std::size_t column = 0; column < table.headers.size(); ++column) {
    std::wstring header = WideFromUtf8(table.headers[column]);
    LVCOLUMNW item{};
    item.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM;
    // The first column names the row (a date, a period); the figures line up on the right.
    item.fmt = column == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;
    item.pszText = header.data();
    item.iSubItem = static_cast<int>(column);
    SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&item));
  }
  FillList(list, table);
}

void PlanDialog::FillList(HWND list, const TextTable& table) const {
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
  // Each column as wide as its widest text, the room to spare shared out among them. The rows
  // are in: the client area has left room for the scroll bar if they need one.
  std::vector<int> widths;
  for (std::size_t column = 0; column < table.headers.size(); ++column) {
    int width = TextWidth(list, table.headers[column]);
    for (const auto& row : table.rows) {
      if (column < row.size()) width = std::max(width, TextWidth(list, row[column]));
    }
    widths.push_back(width + plan_layout::ToPixelsX(plan_layout::kTableCellPadding, dpi_));
  }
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
    if (controls[i].field != nullptr) fields.*controls[i].field = WindowText(windows_[i]);
  }
  return fields;
}

void PlanDialog::OnOk() {
  if (model_ == nullptr) return;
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
