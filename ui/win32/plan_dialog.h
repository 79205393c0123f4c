// The plan's dialog on Windows: the plan's fields, the current period's figures, its chart, its
// days and the last twelve periods, from the core's model. Not modal: the program goes on while
// it is open, and the dialog reads the model again every second for its figures, chart and
// tables. A dialog-manager window (#32770) made from an empty in-memory template, its controls
// made from the core's layout table (window/plan_dialog_layout.h), dialog units turned into
// pixels at the screen's dpi, in the main window's fonts and colours: a tab control over four
// pages (the networks a list view with a check box a row, the tariff's lists drop-down lists, its
// ticks check boxes), whose controls are the dialog's own children shown while their page is, and
// the buttons below it. The user may make it larger; the tables take the room. The program's
// message loop hands it its messages (PreTranslate), so Tab, Enter and Esc work as in any dialog,
// and Ctrl+Tab and Ctrl+Shift+Tab turn the pages.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "base/scoped_win32.h"
#include "ui/win32/period_chart_window.h"
#include "window/plan_dialog.h"
#include "window/plan_dialog_layout.h"

namespace ombrisk::win32 {

// The controls' ids (GetDlgItem), the layout table's. OK and Cancel are IDOK and IDCANCEL; each
// figure is a label and its value, at kFirstFigure + 2 * row and the id after it.
namespace plan_dialog_ids = plan_layout::ids;
static_assert(plan_dialog_ids::kOk == IDOK && plan_dialog_ids::kCancel == IDCANCEL);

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
  // The tooltip that says the chart's figures.
  HWND ChartTooltip() const { return chart_.Tooltip(); }
  // The page shown, as an index of plan_layout::Pages().
  int CurrentPage() const { return page_; }
  // Turns to the next page (step 1) or the one before (-1), round from the last to the first;
  // the focus goes to the new page's first control when it was on the page left.
  void TurnPage(int step);

 private:
  static INT_PTR CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR Handle(UINT message, WPARAM wparam, LPARAM lparam);
  // WM_COMMAND: the buttons, Enter and Esc.
  INT_PTR OnCommand(WPARAM wparam);

  // The controls, made in the dialog's WM_INITDIALOG in the layout table's order, which is the
  // order Tab walks.
  void Build();
  void PlaceWindow() const;
  // The dialog's frame around the table's client area at the screen's dpi.
  SIZE SmallestFrame() const;
  // The pages' controls of the page shown, the others hidden.
  void ShowPage(int page);
  bool Shows(const plan_layout::Control& control, bool shown) const;
  // Where the tab control leaves the pages' area, in the dialog's pixels.
  RECT PageArea() const;
  // A control's rectangle in the dialog's pixels: a page's from the pages' area's corner.
  plan_layout::Rect PixelsOf(const plan_layout::Control& control,
                             const plan_layout::Rect& units) const;
  void AddFigures();
  // The view's figures into their rows; true when the rows were made again (a figure came or
  // went) and what lies below has to move.
  bool ShowFigures();
  void SetText(HWND control, const std::string& text) const;
  // Every control where the layout puts it for the figures and the notice shown now.
  void Place();
  void PlaceFigures();
  // The tab control's page body as a brush, for the labels on it: they paint their background
  // as the body does (white under visual styles), not in the dialog's face colour.
  void PaintPageBrush();
  // The page brush set up for a label's device context; the label's own offset taken away.
  INT_PTR PageBrushFor(HWND control, HDC dc) const;
  void FillList(HWND list, const TextTable& table) const;
  HWND Add(const wchar_t* window_class, const std::string& text, DWORD style, int id,
           const plan_layout::Rect& pixels, HFONT font, DWORD ex_style = 0) const;
  void SetUpTable(HWND list, const TextTable& table) const;
  // A list view's rows given a tick box each, ticked as `ticks` says; and a row's tick read back.
  void SetTicks(HWND list, const std::vector<NetworkTick>& ticks) const;
  static bool Ticked(HWND list, std::size_t row);
  void AddColumns(HWND list, const TextTable& table) const;
  void FitColumns(HWND list, const TextTable& table) const;
  HFONT FontOf(plan_layout::FontRole role) const;

  void OnOk();
  void OnOpenFolder();
  // "Учесть": the operator's figure to the model; "Отменить": the selected correction back.
  void OnCorrect();
  void OnTakeBack();
  // Runs a call into the model. This runs inside Windows' message dispatch, which a failure
  // must not unwind through: the user is told, and the dialog stays.
  bool Guarded(const std::function<void()>& call) const;
  void ShowError(const std::string& text) const;
  void FocusFirstField() const;
  void Finish();
  PlanFields ReadFields() const;
  CorrectionFields ReadOperatorFields() const;

  HWND owner_;
  PlanDialogModel* model_;  // null once closed
  PlanDialogView view_;
  // The networks offered, a row each, as first ticked, and their rows' texts.
  std::vector<NetworkTick> networks_;
  TextTable network_rows_;
  double dpi_ = 96.0;
  // One window a control of the layout table, in its order (none for the figures' area), where
  // each stands now in pixels, and whether the view shows it (the notice only when there is one).
  std::vector<HWND> windows_;
  std::vector<plan_layout::Rect> placed_;
  std::vector<bool> shown_;
  HWND tabs_ = nullptr;
  int page_ = 0;
  plan_layout::Rect figures_area_{};  // in the period's page's units
  HWND before_figures_ = nullptr;     // the figure rows come just after it in the z-order
  int figure_rows_ = 0;
  bool notice_shown_ = false;
  // Declared before the dialog, so that they outlive its controls.
  PeriodChartWindow chart_;
  ScopedGdiObject<HBITMAP> page_body_;
  ScopedGdiObject<HBRUSH> page_brush_;
  ScopedFont dialog_font_;
  ScopedFont figure_font_;
  ScopedFont period_font_;
  ScopedWindow hwnd_;
};

}  // namespace ombrisk::win32
