// Owners for the Windows handles the program opens: registry keys, menus, device contexts, the
// objects selected into them, GDI objects, icons, kernel handles, windows, file searches and
// loaded modules. Each owner gives
// its handle back exactly once when it goes out of scope, also when a failure passes through;
// owners move and never copy, so a handle has one owner at a time and a moved-from owner gives
// back nothing. The registry keys are opened here too, so that every adapter opens them alike.
#pragma once

#include <utility>

#include <windows.h>

namespace ombrisk::win32 {

// A handle and the call that gives it back; a null handle is none and is given back to no one.
template <typename Handle, typename Close>
class Scoped {
 public:
  Scoped() = default;
  explicit Scoped(Handle handle) noexcept : handle_(handle) {}
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;
  Scoped(Scoped&& other) noexcept : handle_(other.Release()) {}
  Scoped& operator=(Scoped&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~Scoped() { Reset(); }

  Handle Get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != nullptr; }

  // Lets go of the handle without giving it back: something else owns it now.
  Handle Release() noexcept { return std::exchange(handle_, nullptr); }

  // Gives back the handle held, then holds this one. The old handle is still held while it
  // is given back: a window being destroyed is still known as its owner's own, so its
  // WM_DESTROY reaches the owner's window procedure.
  void Reset(Handle handle = nullptr) noexcept {
    if (handle_ != nullptr && handle_ != handle) Close{}(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = nullptr;
};

struct CloseKey {
  void operator()(HKEY key) const noexcept { RegCloseKey(key); }
};
struct DestroyMenuHandle {
  void operator()(HMENU menu) const noexcept { DestroyMenu(menu); }
};
struct DeleteGdiObject {
  void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};
struct DestroyIconHandle {
  void operator()(HICON icon) const noexcept { DestroyIcon(icon); }
};
struct CloseKernelHandle {
  void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
struct DestroyWindowHandle {
  void operator()(HWND window) const noexcept { DestroyWindow(window); }
};
struct CloseFind {
  void operator()(HANDLE search) const noexcept { FindClose(search); }
};
struct FreeModule {
  void operator()(HMODULE module) const noexcept { FreeLibrary(module); }
};

using ScopedKey = Scoped<HKEY, CloseKey>;
// A menu; a pop-up appended to it is destroyed with it.
using ScopedMenu = Scoped<HMENU, DestroyMenuHandle>;
template <typename Object>
using ScopedGdiObject = Scoped<Object, DeleteGdiObject>;
using ScopedFont = ScopedGdiObject<HFONT>;
// An icon of the program's own; a shared one (LR_SHARED) is the system's and is never owned.
using ScopedIcon = Scoped<HICON, DestroyIconHandle>;
// A kernel handle that is null when there is none (CreateProcessW's, CreateEventW's); the ones
// that say INVALID_HANDLE_VALUE instead (CreateFileW's) are not for this owner.
using ScopedHandle = Scoped<HANDLE, CloseKernelHandle>;
using ScopedWindow = Scoped<HWND, DestroyWindowHandle>;
// A search of FindFirstFileW, which says INVALID_HANDLE_VALUE when there is none: FindFirst
// below turns that into no search.
using ScopedFind = Scoped<HANDLE, CloseFind>;
// A module the program loaded itself (LoadLibraryW); GetModuleHandleW's are not owned.
using ScopedModule = Scoped<HMODULE, FreeModule>;

// A window's device context (GetDC), given back to that same window; the screen's for a null
// window.
class WindowDc {
 public:
  explicit WindowDc(HWND window) noexcept : window_(window), dc_(GetDC(window)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  WindowDc(WindowDc&& other) noexcept
      : window_(other.window_), dc_(std::exchange(other.dc_, nullptr)) {}
  WindowDc& operator=(WindowDc&& other) noexcept {
    if (this != &other) {
      GiveBack();
      window_ = other.window_;
      dc_ = std::exchange(other.dc_, nullptr);
    }
    return *this;
  }
  ~WindowDc() { GiveBack(); }

  HDC Get() const noexcept { return dc_; }

 private:
  void GiveBack() noexcept {
    if (dc_ != nullptr) ReleaseDC(window_, std::exchange(dc_, nullptr));
  }

  HWND window_ = nullptr;
  HDC dc_ = nullptr;
};

// An object selected into a device context; the object it replaced is selected again on scope
// exit, so that the context goes back as it came and the object can be deleted.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(SelectObject(dc, object)) {}
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  Selection(Selection&& other) noexcept
      : dc_(other.dc_), previous_(std::exchange(other.previous_, nullptr)) {}
  Selection& operator=(Selection&& other) noexcept {
    if (this != &other) {
      Restore();
      dc_ = other.dc_;
      previous_ = std::exchange(other.previous_, nullptr);
    }
    return *this;
  }
  ~Selection() { Restore(); }

 private:
  void Restore() noexcept {
    // Null (HGDI_ERROR for a region) when the selection failed: nothing was replaced.
    if (previous_ != nullptr && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    previous_ = nullptr;
  }

  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// A key below `parent`, opened with that access; no key when it is missing or refused.
inline ScopedKey OpenKey(HKEY parent, const wchar_t* path, REGSAM access) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(parent, path, 0, access, &key) != ERROR_SUCCESS) return {};
  return ScopedKey(key);
}

// The same, the key and those above it made first when they are missing.
inline ScopedKey CreateKey(HKEY parent, const wchar_t* path, REGSAM access) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(parent, path, 0, nullptr, 0, access, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return {};
  }
  return ScopedKey(key);
}

// The first file that matches `pattern` into `found`, and the search for the next ones; no
// search when nothing matches or the folder cannot be read (the last error says which).
inline ScopedFind FindFirst(const wchar_t* pattern, WIN32_FIND_DATAW& found) {
  HANDLE search = FindFirstFileW(pattern, &found);
  return ScopedFind(search == INVALID_HANDLE_VALUE ? nullptr : search);
}

}  // namespace ombrisk::win32
