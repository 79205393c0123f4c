/* The smallest 32-bit Windows program that proves Wine's 32-bit loader runs programs here: it
   reaches its first line, finds kernel32 loaded and, in a 64-bit prefix, the WoW64 system
   folder. scripts/install-deps builds it with mingw-w64 and starts it in the wine32 tier's
   prefix before that tier is run; its exit status and the line it prints are the answer. */
#include <stdio.h>

#include <windows.h>

int main(void) {
  wchar_t folder[MAX_PATH];
  if (sizeof(void*) != 4) {
    puts("loader probe: not a 32-bit program");
    return 2;
  }
  if (GetModuleHandleW(L"kernel32.dll") == NULL) {
    puts("loader probe: kernel32.dll is not loaded");
    return 3;
  }
  if (GetSystemWow64DirectoryW(folder, MAX_PATH) == 0) {
    puts("loader probe: no WoW64 system folder");
    return 4;
  }
  puts("loader probe: a 32-bit program ran");
  return 0;
}
