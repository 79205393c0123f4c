#include "ui/win32/single_instance.h"

namespace ombrisk::win32 {
namespace {

// In the session's namespace: one copy per user session, not per machine.
constexpr wchar_t kMutexName[] = L"Local\\Vellicor.Ombrisk.SingleInstance";
constexpr wchar_t kMessageName[] = L"Vellicor.Ombrisk.AnotherStart";
// How long a second start looks for the first copy's window, and waits for its answer.
constexpr DWORD kFindMs = 5000;
constexpr DWORD kFindStepMs = 100;
constexpr UINT kAnswerMs = 5000;

}  // namespace

UINT AnotherStartMessage() {
  static const UINT message = RegisterWindowMessageW(kMessageName);
  return message;
}

SingleInstance::SingleInstance() : mutex_(CreateMutexW(nullptr, FALSE, kMutexName)) {
  // Read at once: the next call may set another error.
  another_copy_runs_ = mutex_ && GetLastError() == ERROR_ALREADY_EXISTS;
}

void SingleInstance::HandOver(const wchar_t* window_class) {
  const UINT message = AnotherStartMessage();
  if (message == 0) return;
  HWND window = nullptr;
  for (DWORD waited = 0;; waited += kFindStepMs) {
    window = FindWindowW(window_class, nullptr);
    if (window != nullptr || waited >= kFindMs) break;
    Sleep(kFindStepMs);
  }
  if (window == nullptr) return;
  // The user started this copy, so it may give the foreground away: the first copy raises its
  // window, which Windows would otherwise only flash on the taskbar.
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != 0) AllowSetForegroundWindow(process);
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, message, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &result);
}

}  // namespace ombrisk::win32
