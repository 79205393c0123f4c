// The program's window on Windows and the two hosts the form drives: the window itself (show,
// hide, state, the pop-up menu, the end of the program, the maker's site) and its tray icon
// (Shell_NotifyIconW). The window has a fixed dialog frame with a close button only and no
// taskbar button (a hidden window owns it); its controls come from the layout table.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

// shellapi.h builds on windows.h
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
// windows.h's MessageBox macro would rename the message box's seam in the form's header, and
// the program would hold two types of one name (MessageBoxW here, MessageBox elsewhere).
#undef MessageBox

#include "base/scoped_win32.h"
#include "ui/win32/plan_dialog.h"
#include "ui/win32/widgets.h"
#include "window/frm_interfaces.h"
#include "window/hosts.h"
#include "window/tray_icon.h"

namespace ombrisk::win32 {

// The window's class, by which a second start finds the running copy's window.
inline constexpr wchar_t kMainWindowClass[] = L"OmbriskMainWindow";
// The timer that offers the icon to the shell again after the shell refused it, and how often.
inline constexpr UINT_PTR kTrayRetryTimerId = 3;
inline constexpr UINT kTrayRetryIntervalMs = 2000;
// The timer that counts a balloon seen once it has stayed kBalloonSeenMs: the longest a shell
// keeps one, and what a shell that says nothing of its balloons (Wine's, Windows 10's toasts
// once they leave the screen) is given.
inline constexpr UINT_PTR kBalloonTimerId = 4;
inline constexpr UINT kBalloonSeenMs = 30'000;
// A balloon whose time ran out sooner than this after it appeared was taken off the screen
// (replaced, hidden), not read.
inline constexpr ULONGLONG kBalloonReadMs = 2'000;

// The shell's notification-area call (Shell_NotifyIconW): whether the shell took the record.
using ShellNotify = std::function<bool(DWORD message, const NOTIFYICONDATAW& data)>;

class MainWindow final : public WindowHost, public TrayHost {
 public:
  // `shell` stands in for Shell_NotifyIconW where given (the tests script the shell's answers).
  explicit MainWindow(HINSTANCE instance, ShellNotify shell = {});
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

  // TrayHost. The record goes to the shell only when something in it (message, icon, tip)
  // differs from what the shell last took. A record the shell refused is offered again every
  // kTrayRetryIntervalMs (a modify first: an add that timed out may have been taken after all,
  // then an add; a refused add is followed by a modify at once, too) until the shell takes it;
  // meanwhile a hidden window is shown, so that the program is never out of reach, and hidden again
  // once the icon stands for it. An icon that may have been added is deleted when the program ends,
  // whatever the form believes.
  bool Add(const TrayIcon& icon) override;
  bool Modify(const TrayIcon& icon) override;
  void Delete(const TrayIcon& icon) override;
  // The icon's balloon (kNotShown without an icon or when the shell refused it). It counts as
  // seen when the user clicks it (NIN_BALLOONUSERCLICK), when its time runs out or the user
  // closes it (NIN_BALLOONTIMEOUT) kBalloonReadMs or more after it appeared, or when it has
  // been up kBalloonSeenMs without a word; not when it went sooner or was hidden
  // (NIN_BALLOONHIDE), another balloon took its place, or its icon went. The form hears which.
  NotifyResult Notify(const std::string& title, const std::string& text) override;

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  // Runs one form handler. Handlers do not nest: a timer tick, a tray notification, a mouse
  // move or a control's command that arrives inside one (a message box's or a menu's own loop)
  // is dropped. A failure that
  // escapes a handler ends here: it must not unwind through Windows' own frames.
  void Dispatch(const std::function<void()>& handler);
  HICON TrayIconHandle() const;
  // WM_TIMER: the refresh tick, or the tray's retry.
  void TimerFired(WPARAM timer);
  // TaskbarCreated: a notification area appeared (a late one at logon, a restarted shell).
  void TrayAreaCreated();
  // WM_SETTINGCHANGE for the settings' section named by `section`.
  void SettingChanged(LPARAM section);
  bool Send(DWORD message, const TrayIcon& icon);
  // The shell took the record `icon`, or refused it (the retry starts, the window shows).
  void Taken(const TrayIcon& icon);
  void Refused();
  void RetryTray();
  // The shell's word on the icon's balloon (NIN_BALLOON...): true when it was one.
  bool BalloonWord(unsigned word);
  // The balloon on screen is done with: the form hears whether it was seen.
  void BalloonEnded(bool seen);
  // The window takes the state the form gave it (hidden, minimised or shown) from the form
  // alone from now on.
  void FormDecides() { shown_for_icon_ = false; }
  void EndProgram();

  HINSTANCE instance_;
  ShellNotify shell_;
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
  // The shell has the icon with the record `sent_`.
  bool tray_added_ = false;
  TrayIcon sent_;
  // The record the form wants shown, from its add until its delete.
  bool tray_wanted_ = false;
  TrayIcon wanted_;
  // An add was sent, and the icon may be in the notification area even if the shell said no.
  bool tray_may_exist_ = false;
  bool retrying_ = false;
  // Shown by the window itself because the shell had no icon, untouched since.
  bool shown_for_icon_ = false;
  int depth_ = 0;
  bool ended_ = false;
  // A balloon of ours is up, since then (its NIN_BALLOONSHOW, else its sending).
  bool balloon_up_ = false;
  ULONGLONG balloon_since_ms_ = 0;
};

}  // namespace ombrisk::win32
