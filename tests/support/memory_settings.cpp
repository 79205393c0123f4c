/*
 * Keeps settings in one map that both Write and Set fill and Read looks up, while recording the
 * calls to Read and Write.
 */
#include "tests/support/memory_settings.h"

namespace ombrisk::testing {

std::optional<std::string> MemorySettingsBackend::Read(const std::string& app,
                                                       const std::string& section,
                                                       const std::string& key) {
  ++reads;
  const auto found = values.find(Address{app, section, key});
  // Nothing at the address gives nullopt, which stays distinct from a stored empty string.
  if (found == values.end()) return std::nullopt;
  return found->second;
}

bool MemorySettingsBackend::Write(const std::string& app, const std::string& section,
                                  const std::string& key, const std::string& value) {
  writes.emplace_back(app, section, key, value);
  if (fail_writes) return false;
  // Replaces an earlier value, so the map holds the latest one while `writes` keeps both.
  values[Address{app, section, key}] = value;
  return true;
}

void MemorySettingsBackend::Set(const std::string& app, const std::string& section,
                                const std::string& key, const std::string& value) {
  // Works even while fail_writes is set.
  values[Address{app, section, key}] = value;
}

}  // namespace ombrisk::testing
