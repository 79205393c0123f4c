// The program's window on Windows and the two hosts the form drives: the window itself (show,
// hide, state, the pop-up menu, the end of the program, the maker's site) and its tray icon
// (Shell_NotifyIconW). The window has a fixed dialog frame with a close button only and no
// taskbar button (a hidden window owns it); its controls come from the layout table.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include <windows.h>

#include "base/scoped_win32.h"
#include "window/frm_interfaces.h"
#include "window/hosts.h"
#include "ui/win32/plan_dialog.h"
#include "ui/win32/widgets.h"

namespace ombrisk::win32 {

// The window's class, by which a second start finds the running copy's window.
inline constexpr wchar_t kMainWindowClass[] = L"OmbriskMainWindow";

class MainWindow final : public WindowHost, public TrayHost {
 public:
  explicit MainWindow(HINSTANCE instance);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow() override;

  // Creates the window, hidden and centred on the screen; false when Windows refused.
  bool Create();
  // Builds the controls for the form, runs its start-up sequence and starts the timer.
  void Load(frmInterfaces& form);
  // The message loop, until the program ends; returns the exit code.
  int Run();

  // The window, or null before Create and after Quit.
  HWND Handle() const { return hwnd_.Get(); }
  // A control by its layout name, or null before Load.
  HWND ControlHandle(std::string_view name) const {
    return widgets_ != nullptr ? widgets_->Handle(name) : nullptr;
  }
  // The plan's dialog while it is open, else null.
  HWND PlanDialogHandle() const {
    return plan_dialog_ != nullptr ? plan_dialog_->Handle() : nullptr;
  }

  // WindowHost
  void Show() override;
  void Hide() override;
  void SetWindowState(WindowState state) override;
  void SetForeground() override;
  void PopupMenu() override;
  void Quit() override;
  void OpenWebSite(const std::string& url) override;
  // Opens the plan's dialog, not modal, and returns; an open one is refreshed and brought to the
  // front.
  void ShowPlanDialog(PlanDialogModel& model) override;
  void OpenFolder(const std::string& path) override;
  std::uintptr_t WindowHandle() const override;
  std::uintptr_t IconHandle() const override;

  // TrayHost
  bool Add(const TrayIcon& icon) override;
  bool Modify(const TrayIcon& icon) override;
  void Delete(const TrayIcon& icon) override;
  // The icon's balloon: whether the shell took it (false without an icon).
  bool Notify(const std::string& title, const std::string& text) override;

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  // Runs one form handler. Handlers do not nest: a timer tick, a tray notification, a mouse
  // move or a control's command that arrives inside one (a message box's or a menu's own loop)
  // is dropped. A failure that
  // escapes a handler ends here: it must not unwind through Windows' own frames.
  void Dispatch(const std::function<void()>& handler);
  bool Send(DWORD message, const TrayIcon& icon);
  void EndProgram();

  HINSTANCE instance_;
  // Declared in the reverse of the order they go in: the window first, while its small icon
  // and its controls' fonts (in widgets_) still exist, then its owner, the icon, the fonts.
  std::unique_ptr<Widgets> widgets_;
  // Kept once closed, until the next one: it may be closed from inside one of its own calls.
  std::unique_ptr<PlanDialog> plan_dialog_;
  ScopedIcon small_icon_;
  ScopedWindow owner_;
  ScopedWindow hwnd_;     // null once the window is destroyed
  HICON icon_ = nullptr;  // shared (LR_SHARED): the system's, never destroyed
  UINT taskbar_created_ = 0;
  UINT another_start_ = 0;
  double dpi_ = 96.0;
  frmInterfaces* form_ = nullptr;
  HWND focus_ = nullptr;  // the control that had the focus when the window was deactivated
  WindowState state_ = WindowState::kNormal;
  UINT tray_id_ = 0;  // the icon's id, for its balloon
  bool tray_added_ = false;
  int depth_ = 0;
  bool ended_ = false;
};

}  // namespace ombrisk::win32
