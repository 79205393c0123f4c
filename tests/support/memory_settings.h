// An in-memory settings backend for tests: values in a map, every write logged in order
// (app, section, key, value), and writes that can be made to fail. A failed write is logged
// too (it was attempted) but changes nothing.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "persist/settings_backend.h"

namespace ombrisk::testing {

class MemorySettingsBackend : public SettingsBackend {
 public:
  using Address = std::tuple<std::string, std::string, std::string>;  // app, section, key
  using WriteRecord = std::tuple<std::string, std::string, std::string, std::string>;

  std::optional<std::string> Read(const std::string& app, const std::string& section,
                                  const std::string& key) override;
  bool Write(const std::string& app, const std::string& section, const std::string& key,
             const std::string& value) override;

  // Puts a value in place without logging it as a write (the state a test starts from).
  void Set(const std::string& app, const std::string& section, const std::string& key,
           const std::string& value);

  std::map<Address, std::string> values;
  std::vector<WriteRecord> writes;  // every Write in call order, failed ones included
  int reads = 0;
  bool fail_writes = false;
};

}  // namespace ombrisk::testing
