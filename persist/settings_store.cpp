#include "persist/settings_store.h"

#include <cstdio>
#include <string>
#include <utility>

namespace ombrisk {
namespace {

// stdio rather than a stream: the line is all it writes, and a stream would bring the locale
// machinery into every program that links the store.
void ReportToStandardError(const std::string& message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace

SettingsStore::SettingsStore(SettingsBackend& backend, WriteFailureReporter on_failure)
    : backend_(backend),
      on_failure_(on_failure ? std::move(on_failure)
                             : WriteFailureReporter(ReportToStandardError)) {}

std::string SettingsStore::ReadSetting(const std::string& app, const std::string& section,
                                       const std::string& key,
                                       std::string_view default_text) const {
  if (auto stored = backend_.Read(app, section, key)) return std::move(*stored);
  return std::string(default_text);
}

std::string SettingsStore::ReadSetting(const std::string& app, const std::string& section,
                                       const std::string& key, int default_number) const {
  return ReadSetting(app, section, key, std::to_string(default_number));
}

// The callers take no step of their own when a write fails, so the store says so once and
// the program goes on with the value it has in hand.
void SettingsStore::WriteSetting(const std::string& app, const std::string& section,
                                 const std::string& key, const std::string& value) {
  if (!backend_.Write(app, section, key, value)) {
    on_failure_("ombrisk: could not store " + section + "/" + key +
                ": the settings store refused the write");
  }
}

std::string SettingsStore::Read(const settings::Setting& setting) const {
  return ReadSetting(std::string(settings::kApp), std::string(setting.section),
                     std::string(setting.key), setting.default_text);
}

void SettingsStore::Write(const settings::Setting& setting, const std::string& value) {
  WriteSetting(std::string(settings::kApp), std::string(setting.section), std::string(setting.key),
               value);
}

}  // namespace ombrisk
