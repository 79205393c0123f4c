// The running program's facts on Windows: the folder and base name of the executable from
// GetModuleFileNameW, and the path that starts it at logon built from them.
#pragma once

#include <string>
#include <string_view>

#include "persist/app_facts.h"

namespace ombrisk {

struct ModulePathParts {
  std::string folder;     // ends with "\" only at the root of a drive
  std::string base_name;  // the file name without its extension
};

// Splits a full executable path ("C:\Program Files\Ombrisk\Ombrisk.exe").
ModulePathParts SplitModulePath(std::wstring_view path);

class AppFactsWin32 final : public AppFacts {
 public:
  AppFactsWin32();
  std::string ProgramPath() const override;
  const ModulePathParts& Parts() const { return parts_; }

 private:
  ModulePathParts parts_;
};

}  // namespace ombrisk
