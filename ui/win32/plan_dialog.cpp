#include "ui/win32/plan_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <string_view>
#include <vector>

#include <commctrl.h>

#include "base/wide_win32.h"
#include "window/layout.h"

namespace ombrisk::win32 {
namespace {

namespace ids = plan_dialog_ids;

// The client area and its rows, in pixels at 96 dpi.
constexpr int kClientWidth = 520;
constexpr int kClientHeight = 560;
constexpr int kMargin = 12;
constexpr int kValueLeft = 220;  // the fields' boxes and the figures' values
constexpr int kEditWidth = 96;
constexpr int kEditHeight = 21;
constexpr int kFieldPitch = 26;
constexpr int kTextHeight = 16;
constexpr int kFigurePitch = 18;
constexpr int kPeriodHeight = 20;
constexpr int kGap = 8;
constexpr int kButtonWidth = 84;
constexpr int kFolderButtonWidth = 180;
constexpr int kButtonHeight = 25;
constexpr int kCellPadding = 16;                // around a list cell's text
constexpr int kNoticeHeight = 2 * kTextHeight;  // two lines, wrapped
constexpr UINT_PTR kRefreshTimer = 1;

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

constexpr std::array<int, 4> kFieldIds{ids::kStartDay, ids::kFee, ids::kIncludedMb, ids::kBudget};

const wchar_t kMessageBoxCaption[] = L"Ombrisk";

// The template of an empty dialog: its frame and caption only. The controls are made once the
// dialog exists, in pixels at the screen's dpi, as the main window's are.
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

std::wstring WindowTextW(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

// A font of the layout's at the screen's dpi, as the main window makes its own.
ScopedFont MakeFont(const layout::Font& font, double dpi) {
  const int height = -static_cast<int>(std::lround(font.points * dpi / 72.0));
  return ScopedFont(CreateFontW(height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                                FALSE, static_cast<DWORD>(font.charset), OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                                WideFromUtf8(font.face).c_str()));
}

// The font of a control of the main window's layout, the dialog font where it has none.
ScopedFont FontOfControl(std::string_view name, double dpi, const layout::Font& fallback) {
  const layout::Control* control = layout::Find(name);
  return MakeFont(control != nullptr && control->font ? *control->font : fallback, dpi);
}

int TextWidth(HWND list, const std::string& text) {
  const std::wstring wide = WideFromUtf8(text);
  return static_cast<int>(
      SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(wide.c_str())));
}

}  // namespace

PlanDialog::PlanDialog(HWND owner, PlanDialogModel& model) : owner_(owner), model_(&model) {}

int PlanDialog::Px(int pixels) const { return static_cast<int>(std::lround(pixels * dpi_ / 96.0)); }

bool PlanDialog::Create() {
  if (model_ == nullptr) return false;
  view_ = model_->View();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);

  dpi_ = GetDeviceCaps(WindowDc(nullptr).Get(), LOGPIXELSX);
  if (dpi_ <= 0) dpi_ = 96.0;
  // The main window's fonts: its default dialog font for the fields, lists and buttons, its
  // figures' font (Label3, "Принято:") for the figures and the tables' titles, its cost line's
  // font and colour (lblMoney1(0)) for the period.
  const layout::Font dialog_font{"MS Shell Dlg", 8.0, false, DEFAULT_CHARSET};
  dialog_font_ = MakeFont(dialog_font, dpi_);
  figure_font_ = FontOfControl("Label3", dpi_, dialog_font);
  period_font_ = FontOfControl("lblMoney1(0)", dpi_, dialog_font);
  if (const layout::Control* money = layout::Find("lblMoney1(0)");
      money != nullptr && money->fore_color) {
    period_colour_ = RGB(money->fore_color->r, money->fore_color->g, money->fore_color->b);
  } else {
    period_colour_ = GetSysColor(COLOR_BTNTEXT);
  }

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
      // NOLINTNEXTLINE(performance-no-int-to-ptr): the handles come as integers
      if (reinterpret_cast<HWND>(lparam) == Control(ids::kPeriod)) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        auto* const dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, period_colour_);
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
  const int top = BuildFields(kMargin);
  figures_bottom_ = BuildFigures(top + kGap);
  buttons_top_ = kClientHeight - kMargin - kButtonHeight;
  // The buttons before the tables: Tab goes from the fields to the buttons, then the tables.
  BuildButtons(buttons_top_);
  BuildTables();
  SendMessageW(hwnd_.Get(), DM_SETDEFID, IDOK, 0);
}

void PlanDialog::PlaceWindow() const {
  HWND dialog = hwnd_.Get();
  RECT frame{0, 0, Px(kClientWidth), Px(kClientHeight)};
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
                     const RECT& box, HFONT font, DWORD ex_style) const {
  // NOLINTBEGIN(performance-no-int-to-ptr): a child's id goes as its menu, and the instance
  // is kept as the window's integer
  HWND control = CreateWindowExW(
      ex_style, window_class, WideFromUtf8(text).c_str(), WS_CHILD | WS_VISIBLE | style,
      Px(box.left), Px(box.top), Px(box.right - box.left), Px(box.bottom - box.top), hwnd_.Get(),
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_.Get(), GWLP_HINSTANCE)), nullptr);
  // NOLINTEND(performance-no-int-to-ptr)
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

int PlanDialog::BuildFields(int top) {
  const std::array<std::string_view, 4> labels{plan_dialog::kStartDayLabel, plan_dialog::kFeeLabel,
                                               plan_dialog::kIncludedLabel,
                                               plan_dialog::kBudgetLabel};
  const std::array<const std::string*, 4> texts{&view_.fields.start_day, &view_.fields.fee,
                                                &view_.fields.included_mb, &view_.fields.budget};
  for (std::size_t row = 0; row < labels.size(); ++row) {
    const int y = top + static_cast<int>(row) * kFieldPitch;
    // Each label just before its box in the z-order: screen readers name the box by it.
    const int label_top = y + (kEditHeight - kTextHeight) / 2 + 1;
    Add(WC_STATICW, std::string(labels[row]), SS_LEFT | SS_NOPREFIX, -1,
        RECT{kMargin, label_top, kValueLeft - kGap, label_top + kTextHeight}, dialog_font_.Get());
    // The first field starts a group; Tab stops at each.
    const DWORD group = row == 0 ? WS_GROUP : 0;
    Add(WC_EDITW, *texts[row], ES_AUTOHSCROLL | WS_TABSTOP | group, kFieldIds[row],
        RECT{kValueLeft, y, kValueLeft + kEditWidth, y + kEditHeight}, dialog_font_.Get(),
        WS_EX_CLIENTEDGE);
  }
  return top + static_cast<int>(labels.size()) * kFieldPitch;
}

int PlanDialog::BuildFigures(int top) {
  const int right = kClientWidth - kMargin;
  // Each section starts a group, so that arrow keys stay among the buttons.
  Add(WC_STATICW, view_.period, SS_LEFTNOWORDWRAP | SS_NOPREFIX | WS_GROUP, ids::kPeriod,
      RECT{kMargin, top, right, top + kPeriodHeight}, period_font_.Get());
  figures_top_ = top + kPeriodHeight + kGap / 2;
  AddFigures();
  return figures_top_ + figure_rows_ * kFigurePitch;
}

void PlanDialog::AddFigures() {
  const int right = kClientWidth - kMargin;
  int y = figures_top_;
  int id = ids::kFirstFigure;
  // Each row just after the one before it in the z-order, the first after the period.
  HWND after = Control(ids::kPeriod);
  const auto placed = [&after](HWND control) {
    SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = control;
  };
  for (const auto& [label, value] : view_.figures) {
    placed(Add(WC_STATICW, label, SS_LEFTNOWORDWRAP | SS_NOPREFIX, id++,
               RECT{kMargin, y, kValueLeft - kGap, y + kTextHeight}, figure_font_.Get()));
    placed(Add(WC_STATICW, value, SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS, id++,
               RECT{kValueLeft, y, right, y + kTextHeight}, figure_font_.Get()));
    y += kFigurePitch;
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
  figures_bottom_ = figures_top_ + figure_rows_ * kFigurePitch;
  return true;
}

void PlanDialog::SetText(HWND control, const std::string& text) const {
  // The same text again would only make the control flicker.
  const std::wstring wide = WideFromUtf8(text);
  if (WindowTextW(control) != wide) SetWindowTextW(control, wide.c_str());
}

void PlanDialog::BuildTables() {
  // Why the ledger is not kept, when it is not: above the tables, hidden while all is well.
  Add(WC_STATICW, view_.ledger_notice, SS_LEFT | SS_NOPREFIX, ids::kLedgerNotice, RECT{},
      dialog_font_.Get());
  Add(WC_STATICW, std::string(plan_dialog::kDaysTitle), SS_LEFT | SS_NOPREFIX | WS_GROUP,
      ids::kDaysTitle, RECT{}, figure_font_.Get());
  AddTable(view_.days, ids::kDays);
  Add(WC_STATICW, std::string(plan_dialog::kPeriodsTitle), SS_LEFT | SS_NOPREFIX | WS_GROUP,
      ids::kPeriodsTitle, RECT{}, figure_font_.Get());
  AddTable(view_.periods, ids::kPeriods);
  PlaceBelowFigures();
  FillList(Control(ids::kDays), view_.days);
  FillList(Control(ids::kPeriods), view_.periods);
}

void PlanDialog::PlaceBelowFigures() {
  const int right = kClientWidth - kMargin;
  const auto place = [this, right](int id, int top, int bottom) {
    MoveWindow(Control(id), Px(kMargin), Px(top), Px(right - kMargin), Px(bottom - top), TRUE);
  };
  int top = figures_bottom_ + kGap;
  notice_shown_ = !view_.ledger_notice.empty();
  if (notice_shown_) {
    place(ids::kLedgerNotice, top, top + kNoticeHeight);
    top += kNoticeHeight + kGap / 2;
  }
  ShowWindow(Control(ids::kLedgerNotice), notice_shown_ ? SW_SHOWNA : SW_HIDE);
  // Two titled tables share the room left, one above the other.
  const int bottom = buttons_top_ - kMargin;
  const int height = (bottom - top - kGap) / 2 - kTextHeight;
  const int days_top = top + kTextHeight;
  const int periods_title = days_top + height + kGap;
  const int periods_top = periods_title + kTextHeight;
  place(ids::kDaysTitle, top, days_top);
  place(ids::kDays, days_top, days_top + height);
  place(ids::kPeriodsTitle, periods_title, periods_top);
  place(ids::kPeriods, periods_top, periods_top + height);
}

void PlanDialog::Refresh() {
  if (model_ == nullptr || !hwnd_) return;
  view_ = model_->View();
  SetText(Control(ids::kPeriod), view_.period);
  bool moved = ShowFigures();
  SetText(Control(ids::kLedgerNotice), view_.ledger_notice);
  moved = moved || notice_shown_ != !view_.ledger_notice.empty();
  if (moved) PlaceBelowFigures();
  FillList(Control(ids::kDays), view_.days);
  FillList(Control(ids::kPeriods), view_.periods);
}

HWND PlanDialog::AddTable(const TextTable& table, int id) const {
  // Read-only: no label editing, no sorting; the user reads and selects rows. A tab stop, so
  // that the keyboard scrolls it too.
  HWND list = Add(WC_LISTVIEWW, "",
                  LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER | LVS_SHOWSELALWAYS | WS_TABSTOP,
                  id, RECT{}, dialog_font_.Get(), WS_EX_CLIENTEDGE);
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
  return list;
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
    widths.push_back(width + Px(kCellPadding));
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

void PlanDialog::BuildButtons(int top) {
  const int bottom = top + kButtonHeight;
  const int cancel_left = kClientWidth - kMargin - kButtonWidth;
  const int ok_left = cancel_left - kGap - kButtonWidth;
  // Left to right, which is also the order Tab walks them in.
  Add(WC_BUTTONW, std::string(plan_dialog::kOpenFolder), BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP,
      ids::kOpenFolder, RECT{kMargin, top, kMargin + kFolderButtonWidth, bottom},
      dialog_font_.Get());
  Add(WC_BUTTONW, std::string(plan_dialog::kOk), BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK,
      RECT{ok_left, top, ok_left + kButtonWidth, bottom}, dialog_font_.Get());
  Add(WC_BUTTONW, std::string(plan_dialog::kCancel), BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL,
      RECT{cancel_left, top, cancel_left + kButtonWidth, bottom}, dialog_font_.Get());
}

PlanFields PlanDialog::ReadFields() const {
  const auto text = [this](int id) { return Utf8FromWide(WindowTextW(Control(id))); };
  return {text(ids::kStartDay), text(ids::kFee), text(ids::kIncludedMb), text(ids::kBudget)};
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
  MessageBoxW(hwnd_.Get(), WideFromUtf8(text).c_str(), kMessageBoxCaption, MB_OK);
}

void PlanDialog::FocusFirstField() const {
  // Through the dialog manager: the default button stays right and the text is selected.
  SendMessageW(hwnd_.Get(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(ids::kStartDay)), TRUE);
}

void PlanDialog::Finish() {
  // The object stays with its owner; only the window goes.
  if (hwnd_) DestroyWindow(hwnd_.Get());
}

}  // namespace ombrisk::win32
