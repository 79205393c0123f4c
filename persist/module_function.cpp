#include "persist/module_function.h"

#include <string>

namespace ombrisk {

void EnableAutoStart(const AppFacts& facts, LogonStart& logon_start) {
  logon_start.Write(facts.Title(), facts.ProgramPath());
}

void DisableAutoStart(const AppFacts& facts, LogonStart& logon_start) {
  logon_start.Delete(facts.Title());
}

// Only the root of a drive ("C:\") ends with a separator; the path is never quoted here, the
// logon start entry quotes it by its own platform's rules.
std::string WindowsProgramPath(const std::string& folder, const std::string& base_name) {
  std::string path = folder;
  if (path.empty() || path.back() != '\\') path.push_back('\\');
  return path + base_name + ".exe";
}

}  // namespace ombrisk
