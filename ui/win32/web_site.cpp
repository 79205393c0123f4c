#include "ui/win32/web_site.h"

#include <windows.h>

#include "base/scoped_win32.h"
#include "base/wide_win32.h"

namespace ombrisk {
namespace {

std::wstring WindowsFolder() {
  std::wstring folder(MAX_PATH, L'\0');
  const UINT length = GetWindowsDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  if (length == 0 || length >= folder.size()) return {};
  folder.resize(length);
  return folder;
}

}  // namespace

ExplorerLaunch ExplorerLaunchFor(const std::string& url) {
  ExplorerLaunch launch;
  const std::wstring folder = WindowsFolder();
  if (!folder.empty()) {
    launch.application = folder;
    if (launch.application.back() != L'\\') launch.application += L'\\';
    launch.application += L"explorer.exe";
  }
  launch.command_line = L"explorer  " + WideFromUtf8(url);
  return launch;
}

void OpenInExplorer(const std::string& url) {
  ExplorerLaunch launch = ExplorerLaunchFor(url);
  // Without the Windows folder the search path would pick the program: better start nothing.
  if (launch.application.empty()) return;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWMINIMIZED;  // 2: minimised and activated
  PROCESS_INFORMATION process{};
  if (CreateProcessW(launch.application.c_str(), launch.command_line.data(), nullptr, nullptr,
                     FALSE, 0, nullptr, nullptr, &startup, &process) != FALSE) {
    // Nothing waits for explorer: its handles go straight back.
    const win32::ScopedHandle started(process.hProcess);
    const win32::ScopedHandle thread(process.hThread);
  }
}

}  // namespace ombrisk
