#include "persist/app_facts_win32.h"

#include <windows.h>

#include "base/wide_win32.h"

namespace ombrisk {
namespace {

std::wstring ModuleFileName() {
  // MAX_PATH is not the limit on long-path systems: grow until the name fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (got == 0) return {};
    if (got < path.size()) {
      path.resize(got);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

ModulePathParts SplitModulePath(std::wstring_view path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  std::wstring_view folder =
      slash == std::wstring_view::npos ? std::wstring_view{} : path.substr(0, slash);
  const std::wstring_view file = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
  // The root of a drive keeps its backslash ("C:\"); any other folder is given without one.
  if (folder.size() == 2 && folder[1] == L':') folder = path.substr(0, 3);
  const std::size_t dot = file.find_last_of(L'.');
  const std::wstring_view base = dot == std::wstring_view::npos ? file : file.substr(0, dot);
  return {Utf8FromWide(folder), Utf8FromWide(base)};
}

AppFactsWin32::AppFactsWin32() : parts_(SplitModulePath(ModuleFileName())) {}

std::string AppFactsWin32::ProgramPath() const {
  return WindowsProgramPath(parts_.folder, parts_.base_name);
}

}  // namespace ombrisk
