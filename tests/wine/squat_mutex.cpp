// Another program of the session that makes the single-instance mutex's name first, open to
// anyone (a NULL DACL), as any program of the session could. It leaves a file "held" in its
// working folder once the name is taken and keeps it until a file "release" appears there (an
// hour at most).
#include <windows.h>

int main() {
  SECURITY_DESCRIPTOR open_to_all{};
  if (!InitializeSecurityDescriptor(&open_to_all, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&open_to_all, TRUE, nullptr, FALSE)) {
    return 1;
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &open_to_all, FALSE};
  const HANDLE name = CreateMutexW(&attributes, FALSE, L"Local\\Vellicor.Ombrisk.SingleInstance");
  if (name == nullptr) return 1;
  const HANDLE held = CreateFileW(L"held", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(held);
  for (int step = 0; step < 36000 && GetFileAttributesW(L"release") == INVALID_FILE_ATTRIBUTES;
       ++step) {
    Sleep(100);
  }
  CloseHandle(name);
  return 0;
}
