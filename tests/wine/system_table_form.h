// The form over the system's own interface table (GetIfTable, as Wine gives the host's
// interfaces) with every other service faked: what the window, its plan's dialog and the
// report make of the names Windows gives.
#pragma once

// The message box's seam is named MessageBox: windows.h, which a test of windows includes
// first, would rename it to MessageBoxW here and nowhere else.
#ifdef MessageBox
#undef MessageBox
#endif

#include <memory>
#include <string>

#include "ledger/ledger_file.h"
#include "persist/settings.h"
#include "persist/settings_store.h"
#include "report/report.h"
#include "stats/c_ip_helper.h"
#include "stats/if_table_query_win32.h"
#include "stats/shown_name.h"
#include "tests/support/fake_ledger_file.h"
#include "tests/support/fake_message_box.h"
#include "tests/support/fakes.h"
#include "tests/support/memory_settings.h"
#include "text/locale.h"
#include "window/frm_interfaces.h"
#include "window/plan_dialog.h"

namespace ombrisk::testing {

// The loopback of the system's table: its 0-based entry in the chooser, its name and the name
// it is shown by; entry -1 when the table has none.
struct Loopback {
  int entry = -1;
  std::string name;
  std::string shown;
};

inline Loopback FindLoopback(IfTableQuery& table) {
  FakeMessageBox message_box;
  CIpHelper reader(table, message_box);
  Loopback loopback;
  int entry = 0;
  for (const auto& record : *reader.Interfaces()) {
    if (record->InterfaceType() == 24) {  // software loopback
      loopback = {entry, record->InterfaceName(), ShownName(*record, table.Naming())};
      break;
    }
    ++entry;
  }
  return loopback;
}

struct SystemTableForm {
  IfTableQueryWin32 table;
  FakeMessageBox message_box;
  MemorySettingsBackend memory;
  SettingsStore settings{memory};
  FakeLogonStart logon_start;
  FakeAppFacts app_facts;
  FakeClock clock;
  FakeWindowHost window;
  FakeTrayHost tray;
  FakeLedgerFile ledger_file;
  FakeBootIdentity boot{"boot-A"};
  std::unique_ptr<frmInterfaces> form;

  // Loads the form with the interface at 0-based `entry` chosen by its `name`, and refreshes
  // it twice, as the timer would.
  frmInterfaces& Start(int entry, const std::string& name) {
    Store(settings::kInterf1, std::to_string(entry));
    Store(settings::kInterfaceName, name);
    Store(settings::kText1, "1");
    Store(settings::kText2, "1");
    form = std::make_unique<frmInterfaces>(
        FormServices{table, message_box, settings, logon_start, app_facts, clock, window, tray,
                     Locale::Russian(), &ledger_file, &boot, LedgerSaving::kInline});
    form->Form_Load();
    for (int tick = 0; tick < 2; ++tick) {
      clock.monotonic_ms += 200;
      form->Timer2_Timer();
    }
    return *form;
  }

  void Store(const settings::Setting& setting, const std::string& value) {
    memory.Set(std::string(settings::kApp), std::string(setting.section), std::string(setting.key),
               value);
  }

  // What the plan's dialog is given to show, the ledger as it stands.
  PlanDialogView DialogView() {
    PlanDialogView view;
    window.on_plan_dialog = [&view](PlanDialogModel& model) { view = model.View(); };
    form->mPopPlan_Click();
    return view;
  }

  // The report in one form over what the form wrote.
  report::Outcome Report(const std::string& format) {
    return report::Run(report::ParseCommandLine({"--report=" + format}), "Ombrisk", "1",
                       ledger_file, settings, Locale::Russian(), DateFromOle(clock.Today()));
  }
};

}  // namespace ombrisk::testing
