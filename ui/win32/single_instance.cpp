#include "ui/win32/single_instance.h"

namespace ombrisk::win32 {
namespace {

// In the session's namespace: one copy per user session, not per machine.
constexpr wchar_t kMutexName[] = L"Local\\Vellicor.Ombrisk.SingleInstance";
constexpr wchar_t kMessageName[] = L"Vellicor.Ombrisk.AnotherStart";
// How long a second start looks for the first copy's window, which a copy that is still
// starting may not have made yet.
constexpr DWORD kFindMs = 5000;
constexpr DWORD kFindStepMs = 100;

}  // namespace

UINT AnotherStartMessage() {
  static const UINT message = RegisterWindowMessageW(kMessageName);
  return message;
}

// The error is read at once, before another call can set its own.
SingleInstance::SingleInstance()
    : mutex_(CreateMutexW(nullptr, FALSE, kMutexName)),
      another_copy_runs_(mutex_ && GetLastError() == ERROR_ALREADY_EXISTS) {}

bool SingleInstance::HandOver(const wchar_t* window_class) {
  const UINT message = AnotherStartMessage();
  if (message == 0) return false;
  HWND window = nullptr;
  for (DWORD waited = 0;; waited += kFindStepMs) {
    window = FindWindowW(window_class, nullptr);
    if (window != nullptr || waited >= kFindMs) break;
    Sleep(kFindStepMs);
  }
  // No copy's window after all this while: the mutex is a program's that squats its name (or a
  // copy's that hangs before its window), and this start runs on its own.
  if (window == nullptr) return false;
  // The user started this copy, so it may give the foreground away: the first copy raises its
  // window, which Windows would otherwise only flash on the taskbar.
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != 0) AllowSetForegroundWindow(process);
  // Posted, not sent: a sent message would reach the window inside any cross-process call the
  // running copy makes (the tray icon's update is one), where its handlers do not nest and it
  // would be dropped; a posted one waits for the copy's own message loop.
  return PostMessageW(window, message, 0, 0) != FALSE;
}

}  // namespace ombrisk::win32
