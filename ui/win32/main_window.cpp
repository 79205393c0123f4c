#include "ui/win32/main_window.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string_view>
#include <utility>

#include <shellapi.h>

#include "base/app_title.h"
#include "base/wide_win32.h"
#include "text/locale_win32.h"
#include "ui/win32/gdi.h"
#include "ui/win32/input.h"
#include "ui/win32/single_instance.h"
#include "ui/win32/web_site.h"
#include "window/layout.h"
#include "window/tray_icon.h"
#include "window/tray_menu.h"

namespace ombrisk::win32 {
namespace {

constexpr wchar_t kOwnerClass[] = L"OmbriskOwner";
constexpr UINT_PTR kTimerId = 2;
constexpr int kIconResource = 1;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// Shows the pop-up menu at the pointer and returns the item chosen, as its position in the
// menu's table plus one (the command ids), 0 for none. The menus are gone when it returns,
// before the chosen item's handler runs.
UINT ChooseFromMenu(HWND window) {
  const ScopedMenu bar(CreatePopupMenu());
  ScopedMenu menu(CreatePopupMenu());
  UINT id = 0;
  for (const TrayMenuItem& item : TrayMenuItems()) {
    AppendMenuW(menu.Get(), MF_STRING, ++id, WideFromUtf8(item.caption).c_str());
  }
  if (AppendMenuW(bar.Get(), MF_POPUP, reinterpret_cast<UINT_PTR>(menu.Get()),
                  WideFromUtf8(layout::kMenuCaption).c_str()) != FALSE) {
    menu.Release();  // the bar destroys it with itself
  }
  POINT pointer{};
  GetCursorPos(&pointer);
  // Without the foreground the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(window);
  const auto chosen = static_cast<UINT>(
      TrackPopupMenu(GetSubMenu(bar.Get(), 0), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                     pointer.x, pointer.y, 0, window, nullptr));
  PostMessageW(window, WM_NULL, 0, 0);
  return chosen;
}

// Whether the shell would show the same for both records: message, icon and tip.
bool SameRecord(const TrayIcon& a, const TrayIcon& b) {
  return a.hWnd == b.hWnd && a.uID == b.uID && a.uFlags == b.uFlags &&
         a.uCallbackMessage == b.uCallbackMessage && a.hIcon == b.hIcon && a.szTip == b.szTip;
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, ShellNotify shell)
    : instance_(instance), shell_(std::move(shell)) {
  if (!shell_) {
    shell_ = [](DWORD message, const NOTIFYICONDATAW& data) {
      NOTIFYICONDATAW copy = data;
      return Shell_NotifyIconW(message, &copy) != FALSE;
    };
  }
}

MainWindow::~MainWindow() = default;

bool MainWindow::Create() {
  // The large icon for Alt+Tab and the like, the small one for the caption and the tray, each
  // the .ico's image of the system's size for it (it has one for each scale from 100 to 200 %).
  icon_ = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                        GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                                        LR_SHARED));
  small_icon_.Reset(static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kIconResource),
                                                  IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                  GetSystemMetrics(SM_CYSMICON), 0)));

  WNDCLASSEXW owner_class{};
  owner_class.cbSize = sizeof owner_class;
  owner_class.lpfnWndProc = DefWindowProcW;
  owner_class.hInstance = instance_;
  owner_class.lpszClassName = kOwnerClass;
  RegisterClassExW(&owner_class);

  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = Procedure;
  window_class.hInstance = instance_;
  window_class.hIcon = icon_;
  window_class.hIconSm = small_icon_.Get();
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  // A system colour's index plus one stands for its brush.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kMainWindowClass;
  if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return false;
  }

  dpi_ = ScreenDpi();

  // Owned windows get no taskbar button; the owner itself is never shown.
  owner_.Reset(CreateWindowExW(0, kOwnerClass, WideFromUtf8(kAppTitle).c_str(), WS_POPUP, 0, 0, 0,
                               0, nullptr, nullptr, instance_, nullptr));

  RECT frame{0, 0, layout::TwipsToPixels(layout::kClientWidth, dpi_),
             layout::TwipsToPixels(layout::kClientHeight, dpi_)};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // Centred on the screen: the owner is an invisible window of no size.
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  hwnd_.Reset(CreateWindowExW(kExStyle, kMainWindowClass,
                              WideFromUtf8(layout::kWindowCaption).c_str(), kStyle, left, top,
                              width, height, owner_.Get(), nullptr, instance_, this));
  if (!hwnd_) return false;
  SendMessageW(hwnd_.Get(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(hwnd_.Get(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_.Get()));
  taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  another_start_ = AnotherStartMessage();
  return true;
}

void MainWindow::Load(frmInterfaces& form) {
  form_ = &form;
  widgets_ = std::make_unique<Widgets>(
      hwnd_.Get(), dpi_, [this](const std::function<void()>& handler) { Dispatch(handler); });
  widgets_->Build(form);
  Dispatch([&form] { form.Form_Load(); });
  if (!ended_) SetTimer(hwnd_.Get(), kTimerId, layout::kTimerIntervalMs, nullptr);
}

int MainWindow::Run() {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab, the arrow keys and the rest of the dialog keyboard, with Unicode text intact, in the
    // window and in the plan's dialog.
    if (plan_dialog_ != nullptr && plan_dialog_->PreTranslate(message)) continue;
    if (hwnd_ && IsDialogMessageW(hwnd_.Get(), &message) != FALSE) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

void MainWindow::Dispatch(const std::function<void()>& handler) {
  ++depth_;
  try {
    handler();
  } catch (const std::exception& failure) {
    OutputDebugStringW((L"Ombrisk: " + WideFromUtf8(failure.what()) + L"\n").c_str());
  }
  --depth_;
}

LRESULT CALLBACK MainWindow::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // A message's parameters and a window's user data hold pointers as integers.
  if (message == WM_NCCREATE) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr || self->hwnd_.Get() != hwnd) {
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  return self->Handle(message, wparam, lparam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  if (form_ != nullptr && message == taskbar_created_ && taskbar_created_ != 0) {
    TrayAreaCreated();
    return 0;
  }
  // The program started again: the window comes up, unless a handler's box or menu is open.
  if (form_ != nullptr && message == another_start_ && another_start_ != 0) {
    if (depth_ == 0) Dispatch([this] { form_->AnotherStart(); });
    return 0;
  }
  if (widgets_ != nullptr) {
    if (const auto painted = widgets_->OnPaintMessage(message, wparam, lparam)) return *painted;
  }
  switch (message) {
    case WM_SETTINGCHANGE:
      SettingChanged(lparam);
      break;
    case WM_TIMER:
      TimerFired(wparam);
      return 0;
    case kTrayCallbackMessage:
      // The word on a balloon is kept even while a handler runs: the form only records it.
      if (BalloonWord(LOWORD(lparam))) return 0;
      if (form_ != nullptr && depth_ == 0) {
        if (const auto event = DecodeTrayCallback(lparam)) {
          Dispatch([this, event] { form_->TrayNotification(*event); });
        }
      }
      return 0;
    case WM_MOUSEMOVE:
      if (form_ != nullptr && depth_ == 0) {
        const int button = ButtonState(wparam);
        const int shift = ShiftState(wparam, GetKeyState(VK_MENU) < 0);
        const double x = layout::PixelsToTwips(static_cast<short>(LOWORD(lparam)), dpi_);
        const double y = layout::PixelsToTwips(static_cast<short>(HIWORD(lparam)), dpi_);
        Dispatch([this, button, shift, x, y] { form_->Form_MouseMove(button, shift, x, y); });
      }
      return 0;
    case kChooserCatchUpMessage:
      if (widgets_ != nullptr) widgets_->CatchUpChooser();
      return 0;
    case WM_COMMAND:
      // A click inside a handler (the reader's message box is open) would run a second one.
      if (widgets_ != nullptr && lparam != 0 && depth_ == 0) {
        FormDecides();  // the user has the window in hand
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the control's window, as an integer
        widgets_->OnCommand(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam));
      }
      return 0;  // Enter and Escape (IDOK, IDCANCEL) do nothing
    case WM_ACTIVATE:
      // Give the focus back to the control that had it, the first in the focus order at first.
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd_.Get(), focus) != FALSE) focus_ = focus;
      } else if (widgets_ != nullptr) {
        SetFocus(focus_ != nullptr ? focus_ : widgets_->FirstTabStop());
      }
      return 0;
    case WM_CLOSE:
      EndProgram();
      return 0;
    case WM_QUERYENDSESSION:
      // The session may end without another word (a forced logoff, a hung shutdown): the
      // ledger, then the settings, are written now; the unload at WM_ENDSESSION follows.
      if (form_ != nullptr) Dispatch([this] { form_->CommitData(); });
      return TRUE;
    case WM_ENDSESSION:
      if (wparam != FALSE) EndProgram();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_.Get(), message, wparam, lparam);
}

void MainWindow::TimerFired(WPARAM timer) {
  if (timer == kTimerId && form_ != nullptr && depth_ == 0) {
    Dispatch([this] { form_->Timer2_Timer(); });
  }
  if (timer == kTrayRetryTimerId) RetryTray();
  if (timer == kBalloonTimerId) BalloonEnded(true);  // up its whole time
}

bool MainWindow::BalloonWord(unsigned word) {
  switch (word) {
    case NIN_BALLOONSHOW:
      if (balloon_up_) {
        // On screen from now: its time starts again.
        balloon_since_ms_ = GetTickCount64();
        SetTimer(hwnd_.Get(), kBalloonTimerId, kBalloonSeenMs, nullptr);
      }
      return true;
    case NIN_BALLOONUSERCLICK:
      BalloonEnded(true);
      return true;
    case NIN_BALLOONTIMEOUT:
      BalloonEnded(GetTickCount64() - balloon_since_ms_ >= kBalloonReadMs);
      return true;
    case NIN_BALLOONHIDE:
      BalloonEnded(false);
      return true;
    default:
      return false;
  }
}

void MainWindow::BalloonEnded(bool seen) {
  if (!balloon_up_) return;
  balloon_up_ = false;
  if (hwnd_) KillTimer(hwnd_.Get(), kBalloonTimerId);
  if (form_ != nullptr) Dispatch([this, seen] { form_->NotificationEnded(seen); });
}

void MainWindow::TrayAreaCreated() {
  // A new notification area has no icon, whatever the shell took before; the add may fail
  // where the old icon is kept (a change of the display's scale) and the modify then take.
  // A balloon of the old one went with it.
  BalloonEnded(false);
  tray_added_ = false;
  tray_may_exist_ = tray_wanted_;
  Dispatch([this] { form_->TrayCreated(); });
}

void MainWindow::SettingChanged(LPARAM section) {
  if (form_ == nullptr || section == 0) return;
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the section's name, as an integer
  const std::wstring_view name(reinterpret_cast<const wchar_t*>(section));
  // The user's regional settings: the form takes the new decimal separator.
  if (name == L"intl") Dispatch([this] { form_->LocaleChanged(SystemLocaleWin32()); });
}

void MainWindow::EndProgram() {
  // The form's Unload runs the shutdown sequence once and asks for Quit; if it never got that
  // far, the program still ends.
  if (form_ != nullptr) Dispatch([this] { form_->Unload(); });
  Quit();
}

void MainWindow::Show() {
  FormDecides();
  ShowWindow(hwnd_.Get(), state_ == WindowState::kMinimized ? SW_SHOWMINIMIZED
                          : IsIconic(hwnd_.Get()) != FALSE  ? SW_RESTORE
                                                            : SW_SHOW);
}

void MainWindow::Hide() {
  FormDecides();
  // Hidden, the window comes back only through the icon: while the shell has none (it refused
  // the last record, and the retry runs) the window is only minimised.
  ShowWindow(hwnd_.Get(), tray_added_ ? SW_HIDE : SW_MINIMIZE);
}

void MainWindow::SetWindowState(WindowState state) {
  FormDecides();
  state_ = state;
  // A hidden window takes its state when it is next shown.
  HWND hwnd = hwnd_.Get();
  if (IsWindowVisible(hwnd) == FALSE) return;
  if (state == WindowState::kMinimized && IsIconic(hwnd) == FALSE) ShowWindow(hwnd, SW_MINIMIZE);
  if (state == WindowState::kNormal && IsIconic(hwnd) != FALSE) ShowWindow(hwnd, SW_RESTORE);
}

void MainWindow::SetForeground() { SetForegroundWindow(hwnd_.Get()); }

void MainWindow::PopupMenu() {
  const UINT chosen = ChooseFromMenu(hwnd_.Get());
  if (form_ == nullptr) return;
  // The chosen item's handler runs before the call that opened the menu returns.
  if (chosen != 0) RunTrayMenuItem(*form_, chosen - 1);
}

void MainWindow::Quit() {
  if (ended_) return;
  ended_ = true;
  KillTimer(hwnd_.Get(), kTimerId);
  KillTimer(hwnd_.Get(), kTrayRetryTimerId);
  retrying_ = false;
  tray_wanted_ = false;
  // An add the shell said no to may have been taken all the same: no icon outlives the program.
  if (tray_added_ || tray_may_exist_) Send(NIM_DELETE, wanted_);
  tray_added_ = false;
  tray_may_exist_ = false;
  // The dialog's model goes with the form.
  if (plan_dialog_ != nullptr) plan_dialog_->Close();
  // Destroyed here, once: the handle is not kept, and the destructor finds nothing to destroy.
  hwnd_.Reset();
  PostQuitMessage(0);
}

void MainWindow::OpenWebSite(const std::string& url) { OpenInExplorer(url); }

void MainWindow::ShowPlanDialog(PlanDialogModel& model) {
  if (ended_) return;
  if (plan_dialog_ == nullptr || !plan_dialog_->IsOpen()) {
    // Owned by the hidden owner, not by the window: hiding or minimising the window to the tray
    // leaves the dialog where it is.
    auto dialog = std::make_unique<PlanDialog>(owner_.Get(), model);
    // Not in the middle of a handler: its message box may be open.
    dialog->busy = [this] { return depth_ > 0; };
    if (!dialog->Create()) return;
    plan_dialog_ = std::move(dialog);
  } else {
    plan_dialog_->Refresh();
  }
  plan_dialog_->Show();
}

void MainWindow::OpenFolder(const std::string& path) {
  // The folder itself is what the shell opens: no command line is put together.
  ShellExecuteW(hwnd_.Get(), L"open", WideFromUtf8(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::uintptr_t MainWindow::WindowHandle() const {
  return reinterpret_cast<std::uintptr_t>(hwnd_.Get());
}

// The tray's: the small icon, at the system's size for it.
HICON MainWindow::TrayIconHandle() const { return small_icon_ ? small_icon_.Get() : icon_; }

std::uintptr_t MainWindow::IconHandle() const {
  return reinterpret_cast<std::uintptr_t>(TrayIconHandle());
}

bool MainWindow::Send(DWORD message, const TrayIcon& icon) {
  // The first version of the record, with the W tip of 64 characters; the callback is the
  // window's own tray message (ui/win32/input.h), not its mouse-move message.
  NOTIFYICONDATAW data{};
  data.cbSize = NOTIFYICONDATAW_V1_SIZE;
  data.hWnd = hwnd_.Get();
  data.uID = icon.uID;
  data.uFlags = icon.uFlags;
  data.uCallbackMessage = kTrayCallbackMessage;
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the record keeps the icon's handle as a number
  data.hIcon = icon.hIcon != 0 ? reinterpret_cast<HICON>(icon.hIcon) : TrayIconHandle();
  static_assert(sizeof data.szTip / sizeof data.szTip[0] >= TrayIcon::kTipLength);
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  std::memcpy(data.szTip, icon.szTip.data(), TrayIcon::kTipLength * sizeof(char16_t));
  data.szTip[TrayIcon::kTipLength - 1] = L'\0';  // the shell always finds the end of the tip
  return shell_(message, data);
}

void MainWindow::Taken(const TrayIcon& icon) {
  tray_added_ = true;
  tray_may_exist_ = true;
  sent_ = icon;
  if (retrying_) {
    KillTimer(hwnd_.Get(), kTrayRetryTimerId);
    retrying_ = false;
  }
}

void MainWindow::Refused() {
  tray_added_ = false;
  if (!retrying_ && hwnd_) {
    retrying_ = SetTimer(hwnd_.Get(), kTrayRetryTimerId, kTrayRetryIntervalMs, nullptr) != 0;
  }
  // A hidden window and no icon: nothing would bring the window back.
  if (hwnd_ && IsWindowVisible(hwnd_.Get()) == FALSE) {
    ShowWindow(hwnd_.Get(), state_ == WindowState::kMinimized ? SW_SHOWMINNOACTIVE : SW_SHOWNA);
    shown_for_icon_ = true;
  }
}

void MainWindow::RetryTray() {
  if (!tray_wanted_ || ended_ || tray_added_) {
    KillTimer(hwnd_.Get(), kTrayRetryTimerId);
    retrying_ = false;
    return;
  }
  // The form's latest record: its tip goes on while no icon shows it.
  if (form_ != nullptr) wanted_ = form_->GetTrayIcon();
  // The icon may be there after all (an add that timed out): a modify first, else an add.
  const bool taken = Send(NIM_MODIFY, wanted_) || Send(NIM_ADD, wanted_);
  if (!taken) return;  // the next tick of the retry tries again
  Taken(wanted_);
  if (shown_for_icon_) {
    shown_for_icon_ = false;
    ShowWindow(hwnd_.Get(), SW_HIDE);
  }
  // A form that was told the icon could not be added learns that it now is (and hides a window
  // shown only for want of an icon), as when a notification area appears.
  if (form_ != nullptr && !form_->TrayIconShown() && depth_ == 0) {
    Dispatch([this] { form_->TrayCreated(); });
  }
}

bool MainWindow::Add(const TrayIcon& icon) {
  tray_id_ = icon.uID;
  tray_wanted_ = true;
  wanted_ = icon;
  // Already in the notification area (the retry put it there): brought up to date.
  if (tray_added_) return Modify(icon);
  tray_may_exist_ = true;
  // A refused add may still have put the icon there (the shell timed out at a busy logon, or
  // kept the icon through a change of the display's scale): a modify then takes.
  if (Send(NIM_ADD, icon) || Send(NIM_MODIFY, icon)) {
    Taken(icon);
    return true;
  }
  Refused();
  return false;
}

bool MainWindow::Modify(const TrayIcon& icon) {
  tray_id_ = icon.uID;
  tray_wanted_ = true;
  wanted_ = icon;
  // Nothing changed: the shell is not woken.
  if (tray_added_ && SameRecord(icon, sent_)) return true;
  // The shell refused the icon: the retry offers it the latest record, not every tick.
  if (retrying_) return false;
  if (Send(NIM_MODIFY, icon)) {
    Taken(icon);
    return true;
  }
  Refused();
  return false;
}

void MainWindow::Delete(const TrayIcon& icon) {
  BalloonEnded(false);  // gone with its icon
  tray_wanted_ = false;
  if (retrying_) {
    KillTimer(hwnd_.Get(), kTrayRetryTimerId);
    retrying_ = false;
  }
  if (tray_added_ || tray_may_exist_) Send(NIM_DELETE, icon);
  tray_added_ = false;
  tray_may_exist_ = false;
}

NotifyResult MainWindow::Notify(const std::string& title, const std::string& text) {
  if (!tray_added_) return NotifyResult::kNotShown;
  // The balloon on screen is replaced before its time: it does not count as seen.
  BalloonEnded(false);
  // The second version of the record carries the balloon; only the balloon changes.
  NOTIFYICONDATAW data{};
  data.cbSize = NOTIFYICONDATAW_V2_SIZE;
  data.hWnd = hwnd_.Get();
  data.uID = tray_id_;
  data.uFlags = NIF_INFO;
  data.dwInfoFlags = NIIF_INFO;
  // Fitted to the fields by whole words: the shell would cut them wherever they fall.
  const auto copy = [](const std::string& from, wchar_t* to, std::size_t size) {
    const std::u16string fitted = BalloonText(from, size - 1);
    std::copy(fitted.begin(), fitted.end(), to);
    to[fitted.size()] = L'\0';
  };
  static_assert(sizeof data.szInfoTitle / sizeof data.szInfoTitle[0] == kBalloonTitleUnits + 1);
  static_assert(sizeof data.szInfo / sizeof data.szInfo[0] == kBalloonTextUnits + 1);
  copy(title, data.szInfoTitle, kBalloonTitleUnits + 1);
  copy(text, data.szInfo, kBalloonTextUnits + 1);
  if (!shell_(NIM_MODIFY, data)) return NotifyResult::kNotShown;
  balloon_up_ = true;
  balloon_since_ms_ = GetTickCount64();
  SetTimer(hwnd_.Get(), kBalloonTimerId, kBalloonSeenMs, nullptr);
  return NotifyResult::kShowing;
}

}  // namespace ombrisk::win32
