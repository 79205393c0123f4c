// The common controls' one call, InitCommonControlsEx, defined here in place of the import
// library's. The common controls are no KnownDLL: imported by name, a comctl32.dll beside the
// program would be loaded instead. So nothing imports them; this forwards to the DLL the
// system gives (LoadSystemLibrary: the side-by-side store's version 6, which the manifest
// names), loaded at the first call and kept for the program's life. The front end is compiled
// with _COMCTL32_, so that commctrl.h declares its functions as ours, not as imports: a call
// of any other would fail to link rather than import the DLL.

// commctrl.h builds on windows.h
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include "base/system_library_win32.h"

namespace {

using InitCommonControlsExCall = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX* controls);

InitCommonControlsExCall Resolve() {
  HMODULE module = ombrisk::win32::LoadSystemLibrary(L"comctl32.dll");
  if (module == nullptr) return nullptr;
  // FARPROC goes through void (*)(): the one function type a cast to any other is allowed from.
  return reinterpret_cast<InitCommonControlsExCall>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "InitCommonControlsEx")));
}

}  // namespace

extern "C" BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls) {
  static const InitCommonControlsExCall call = Resolve();
  return call != nullptr && call(controls) != FALSE ? TRUE : FALSE;
}
