#include "base/system_library_win32.h"

#include <string>

#include <windows.h>

namespace ombrisk::win32 {
namespace {

// FARPROC goes through void (*)(): the one function type a cast to any other is allowed from.
template <typename Call>
Call Lookup(HMODULE module, const char* name) {
  return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Whether the program's manifest names a DLL of this name (the common controls 6), which the
// loader then takes from the side-by-side store whatever the search.
bool Redirected(const wchar_t* name) {
  ACTCTX_SECTION_KEYED_DATA data{};
  data.cbSize = sizeof data;
  return FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, name,
                                  &data) != FALSE;
}

}  // namespace

bool RestrictDllSearch() {
  using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD flags);
  const auto set_default = Lookup<SetDefaultDllDirectoriesCall>(GetModuleHandleW(L"kernel32.dll"),
                                                                "SetDefaultDllDirectories");
  if (set_default != nullptr && set_default(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE) return true;
  SetDllDirectoryW(L"");
  return false;
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
  if (HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
  // A system that knows the flag has no such DLL.
  if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
  // Windows 7 without its update knows no search flags: the manifest's DLL by its name, which
  // the side-by-side store answers; any other by its full path in the system folder.
  if (Redirected(name)) return LoadLibraryExW(name, nullptr, 0);
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::wstring path(folder, length);
  path += L'\\';
  path += name;
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace ombrisk::win32
