#include "ui/win32/command_line.h"

// shellapi.h builds on windows.h
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <string>
#include <vector>

#include "base/wide_win32.h"
#include "ledger/ledger_file_win32.h"
#include "ledger/local_date.h"
#include "persist/settings_backend_win32.h"
#include "persist/settings_store.h"
#include "report/report.h"
#include "text/locale_win32.h"
#include "window/clock_win32.h"

namespace ombrisk::win32 {
namespace {

constexpr const char* kProgram = "Ombrisk.exe";

std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(words[i]));
  LocalFree(static_cast<HLOCAL>(words));
  return arguments;
}

bool Usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// UTF-16 through WriteConsoleW on a console, so every character shows whatever the console's
// code page; the UTF-8 bytes as they are to a file or a pipe.
void Write(HANDLE handle, const std::string& text) {
  if (text.empty() || !Usable(handle)) return;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode) != 0) {
    const std::wstring wide = WideFromUtf8(text);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  const char* data = text.data();
  auto left = static_cast<DWORD>(text.size());
  while (left > 0) {
    DWORD written = 0;
    if (WriteFile(handle, data, left, &written, nullptr) == 0 || written == 0) return;
    data += written;
    left -= written;
  }
}

}  // namespace

std::optional<int> RunCommandLine() {
  const report::Options options =
      report::ParseCommandLine(Arguments(), report::ToolkitArguments::kNone);
  if (options.action == report::Action::kWindow) return std::nullopt;

  // A GUI program has standard handles only when its starter redirected them; otherwise it
  // writes to the console it was started from, if any.
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (!Usable(out) || !Usable(err)) {
    if (AttachConsole(ATTACH_PARENT_PROCESS) != 0) {
      if (!Usable(out)) out = GetStdHandle(STD_OUTPUT_HANDLE);
      if (!Usable(err)) err = GetStdHandle(STD_ERROR_HANDLE);
    }
  }

  SettingsBackendWin32 registry;
  // Nothing is written here; a failure would have nothing to say.
  SettingsStore settings(registry, [](const std::string&) {});
  LedgerFileWin32 file;
  const ClockWin32 clock;
  const report::Outcome outcome = report::Run(options, kProgram, OMBRISK_VERSION, file, settings,
                                              SystemLocaleWin32(), DateFromOle(clock.Today()));
  Write(out, outcome.out);
  Write(err, outcome.err);
  return outcome.status;
}

}  // namespace ombrisk::win32
