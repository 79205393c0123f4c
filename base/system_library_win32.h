// Where the program's DLLs come from: the system folder only, never the program's own folder
// (a Downloads folder can hold anything) nor the current one. The KnownDLLs the program
// imports statically always come from the system; every other DLL is loaded through
// LoadSystemLibrary and its calls looked up.
#pragma once

#include <windows.h>

namespace ombrisk::win32 {

// Restricts the search of every later load in the process to the system folder
// (SetDefaultDllDirectories, from Windows 8 and on Windows 7 with its update KB2533623); where
// that is missing, the current folder at least leaves the search (SetDllDirectoryW). Called
// first thing at start. True when the search is the system folder's alone.
bool RestrictDllSearch();

// The system's DLL of this name (e.g. L"iphlpapi.dll"): the one the process has already, or
// the system folder's, or the one the program's manifest names (the common controls of the
// side-by-side store), never one from another folder. Null when it cannot be loaded.
HMODULE LoadSystemLibrary(const wchar_t* name);

}  // namespace ombrisk::win32
