// frmInterfaces with every outside service faked, sharing one journal so that a test sees the
// order of window, tray, logon-start and settings calls. The form is made by Make(), after a
// test has put the settings and the interface table in place.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "persist/settings.h"
#include "persist/settings_store.h"
#include "tests/support/fake_ledger_file.h"
#include "tests/support/fake_message_box.h"
#include "tests/support/fakes.h"
#include "tests/support/memory_settings.h"
#include "text/locale.h"
#include "window/frm_interfaces.h"

namespace ombrisk::testing {

struct FormHarness {
  Journal journal;
  SequencedIfTableQuery table;
  FakeMessageBox message_box;
  MemorySettingsBackend memory;
  JournalingSettingsBackend backend{memory, &journal};
  SettingsStore settings{backend};
  FakeLogonStart logon_start{&journal};
  FakeAppFacts app_facts;
  FakeClock clock;
  FakeWindowHost window{&journal};
  FakeTrayHost tray{&journal};
  // The ledger's file and boot, given to the form only when `with_ledger` is set.
  FakeLedgerFile ledger_file;
  FakeBootIdentity boot{"boot-A"};
  bool with_ledger = false;
  // Which network each interface is on; null: each its own.
  NetworkSource* networks = nullptr;
  std::unique_ptr<frmInterfaces> form;

  frmInterfaces& Make(const Locale& locale = Locale::Russian()) {
    form = std::make_unique<frmInterfaces>(
        FormServices{table, message_box, settings, logon_start, app_facts, clock, window, tray,
                     locale, with_ledger ? &ledger_file : nullptr, with_ledger ? &boot : nullptr,
                     LedgerSaving::kInline, networks});
    return *form;
  }

  // Make() and Form_Load(), then forget what start-up journalled.
  frmInterfaces& Start(const Locale& locale = Locale::Russian()) {
    Make(locale).Form_Load();
    journal.clear();
    return *form;
  }

  void Store(const settings::Setting& setting, const std::string& value) {
    memory.Set(std::string(settings::kApp), std::string(setting.section), std::string(setting.key),
               value);
  }

  // The stored text, or "<missing>".
  std::string Stored(const settings::Setting& setting) {
    auto value = memory.Read(std::string(settings::kApp), std::string(setting.section),
                             std::string(setting.key));
    return value ? *value : "<missing>";
  }

  // The journalled settings writes of one key, as "<value>".
  std::vector<std::string> WritesOf(const settings::Setting& setting) const {
    std::vector<std::string> values;
    const std::string prefix =
        "Write:" + std::string(setting.section) + "/" + std::string(setting.key) + "=";
    for (const std::string& call : journal) {
      if (call.rfind(prefix, 0) == 0) values.push_back(call.substr(prefix.size()));
    }
    return values;
  }
};

}  // namespace ombrisk::testing
