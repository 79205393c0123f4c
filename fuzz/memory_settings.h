// Settings kept in memory for the fuzz targets that read the program's settings through the
// store: the values a target puts in are all there is, and every write is kept.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "persist/settings_backend.h"

class FuzzSettings final : public ombrisk::SettingsBackend {
 public:
  std::optional<std::string> Read(const std::string& app, const std::string& section,
                                  const std::string& key) override {
    const auto found = values_.find({app, section, key});
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }
  bool Write(const std::string& app, const std::string& section, const std::string& key,
             const std::string& value) override {
    values_[{app, section, key}] = value;
    return true;
  }
  void Clear() { values_.clear(); }

 private:
  std::map<std::tuple<std::string, std::string, std::string>, std::string> values_;
};
