// The plan's dialog on Windows: the plan's fields, the current period's figures, its days and
// the last twelve periods, from the core's model. Not modal: the program goes on while it is
// open, and the dialog reads the model again every second for its figures and tables. A
// dialog-manager window (#32770) made from an empty in-memory template, its controls placed in
// pixels at the screen's dpi like the main window's, in the main window's fonts and colours;
// the program's message loop hands it its messages (PreTranslate), so Tab, Enter and Esc work as
// in any dialog.
#pragma once

#include <functional>
#include <string>

#include <windows.h>

#include "base/scoped_win32.h"
#include "window/plan_dialog.h"

namespace ombrisk::win32 {

// The controls' ids (GetDlgItem). OK and Cancel are IDOK and IDCANCEL; each figure is a label
// and its value, at kFirstFigure + 2 * row and the id after it.
namespace plan_dialog_ids {
inline constexpr int kStartDay = 101;
inline constexpr int kFee = 102;
inline constexpr int kIncludedMb = 103;
inline constexpr int kBudget = 104;
inline constexpr int kOpenFolder = 110;
inline constexpr int kDays = 120;
inline constexpr int kPeriods = 121;
inline constexpr int kPeriod = 130;
inline constexpr int kDaysTitle = 131;
inline constexpr int kPeriodsTitle = 132;
inline constexpr int kLedgerNotice = 133;
inline constexpr int kFirstFigure = 200;
}  // namespace plan_dialog_ids

class PlanDialog {
 public:
  static constexpr UINT kRefreshIntervalMs = 1000;

  PlanDialog(HWND owner, PlanDialogModel& model);
  PlanDialog(const PlanDialog&) = delete;
  PlanDialog& operator=(const PlanDialog&) = delete;
  ~PlanDialog() = default;

  // Asks the model for its view and makes the dialog from it, hidden; false when Windows
  // refused.
  bool Create();
  // Shows the dialog in front, the focus in its first field, and starts its refresh.
  void Show();
  // The message loop's turn: true when the message was the dialog's keyboard and is done.
  bool PreTranslate(MSG& message);
  // Reads the model's view again and shows its period, figures, notice and tables. The fields
  // stay as the user has them: they may be half edited.
  void Refresh();
  // Destroys the dialog and lets go of the model (the program ends: the model goes with the
  // form). Safe from inside one of the dialog's own calls.
  void Close();

  // While it returns true (a handler of the program is running), the refresh waits.
  std::function<bool()> busy;

  bool IsOpen() const { return hwnd_.Get() != nullptr; }
  HWND Handle() const { return hwnd_.Get(); }
  HWND Control(int id) const { return GetDlgItem(hwnd_.Get(), id); }

 private:
  static INT_PTR CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR Handle(UINT message, WPARAM wparam, LPARAM lparam);

  // The controls, made in the dialog's WM_INITDIALOG. Creation order is the order Tab walks.
  void Build();
  void PlaceWindow() const;
  int BuildFields(int top);
  int BuildFigures(int top);
  void AddFigures();
  // The view's figures into their rows; true when the rows were made again (a figure came or
  // went) and what lies below has to move.
  bool ShowFigures();
  void SetText(HWND control, const std::string& text) const;
  void BuildTables();
  // The notice and the tables below the figures, the notice taking room only when shown.
  void PlaceBelowFigures();
  void FillList(HWND list, const TextTable& table) const;
  void BuildButtons(int top);
  HWND Add(const wchar_t* window_class, const std::string& text, DWORD style, int id,
           const RECT& box, HFONT font, DWORD ex_style = 0) const;
  HWND AddTable(const TextTable& table, int id) const;
  void FitColumns(HWND list, const TextTable& table) const;

  void OnOk();
  void OnOpenFolder();
  // Runs a call into the model. This runs inside Windows' message dispatch, which a failure
  // must not unwind through: the user is told, and the dialog stays.
  bool Guarded(const std::function<void()>& call) const;
  void ShowError(const std::string& text) const;
  void FocusFirstField() const;
  void Finish();
  PlanFields ReadFields() const;
  // Pixels at 96 dpi to pixels on this screen.
  int Px(int pixels) const;

  HWND owner_;
  PlanDialogModel* model_;  // null once closed
  PlanDialogView view_;
  double dpi_ = 96.0;
  // In pixels at 96 dpi: where the figures' rows start and end, where the buttons start.
  int figures_top_ = 0;
  int figures_bottom_ = 0;
  int buttons_top_ = 0;
  int figure_rows_ = 0;
  bool notice_shown_ = false;
  // Declared before the dialog, so that they outlive its controls.
  ScopedFont dialog_font_;
  ScopedFont figure_font_;
  ScopedFont period_font_;
  COLORREF period_colour_ = 0;
  ScopedWindow hwnd_;
};

}  // namespace ombrisk::win32
