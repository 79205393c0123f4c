// Ombrisk on Windows: the adapters, the window and the form put together; the program ends
// when the form has unloaded. Its own command line (--report, --help, --version) is answered
// first, on the console, and no window is made for it.

// commctrl.h and objbase.h build on windows.h
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
// clang-format on
// windows.h's MessageBox macro would rename the message box's seam in the headers below, and
// the program would hold two types of one name (MessageBoxW here, MessageBox elsewhere).
#undef MessageBox

#include <cstdlib>
#include <exception>
#include <string>

#include "base/message_box_win32.h"
#include "base/system_library_win32.h"
#include "base/wide_win32.h"
#include "ledger/ledger_file_win32.h"
#include "persist/app_facts_win32.h"
#include "persist/logon_start_win32.h"
#include "persist/settings_backend_win32.h"
#include "persist/settings_store.h"
#include "stats/if_table_query_win32.h"
#include "stats/network_source_win32.h"
#include "text/locale_win32.h"
#include "ui/win32/command_line.h"
#include "ui/win32/main_window.h"
#include "ui/win32/single_instance.h"
#include "window/clock_win32.h"
#include "window/frm_interfaces.h"

// What an exception that nobody catches ends in. The toolchain's own handler names the
// exception's type on standard error, which a GUI program does not have, and brings the C++
// name demangler (about 50 KB) along for it; this one ends the program the same way.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace {

// COM for the thread while the program runs, left after everything else has gone.
class ComApartment {
 public:
  ComApartment()
      : status_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (SUCCEEDED(status_)) CoUninitialize();
  }

 private:
  HRESULT status_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*command_line*/,
                    int /*show*/) {
  using namespace ombrisk;
  // Before anything loads a DLL: none from the program's folder or the current one.
  win32::RestrictDllSearch();
  if (const auto status = win32::RunCommandLine()) return *status;
  // The shell's calls (opening a folder or the site) may hand over to COM objects: the thread is
  // a single-threaded apartment for them, without the old DDE.
  const ComApartment apartment;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  // One copy per session: a second start brings the running copy's window up and ends here,
  // before it adds an icon or reads a setting. Without a copy's window it runs.
  const win32::SingleInstance single_instance;
  if (single_instance.AnotherCopyRuns() &&
      win32::SingleInstance::HandOver(win32::kMainWindowClass)) {
    return 0;
  }

  IfTableQueryWin32 table;
  MessageBoxWin32 message_box;
  SettingsBackendWin32 registry;
  // A GUI program has no standard error: a setting that could not be kept goes to the debugger.
  SettingsStore settings(registry, [](const std::string& message) {
    OutputDebugStringW((L"Ombrisk: " + WideFromUtf8(message) + L"\n").c_str());
  });
  LogonStartWin32 logon_start;
  AppFactsWin32 app_facts;
  ClockWin32 clock;
  LedgerFileWin32 ledger_file;
  BootIdentityWin32 boot;
  // The Network List Manager; where it is missing or fails each interface is its own network.
  NetworkSourceWin32 networks;

  win32::MainWindow window(instance);
  if (!window.Create()) return 1;
  // The reader's box is modal to the window, so no click reaches the form while it is open.
  message_box.SetOwner([&window]() -> void* { return window.Handle(); });
  frmInterfaces form(FormServices{table, message_box, settings, logon_start, app_facts, clock,
                                  window, window, SystemLocaleWin32(), &ledger_file, &boot,
                                  LedgerSaving::kInBackground, &networks});
  window.Load(form);
  return window.Run();
}
