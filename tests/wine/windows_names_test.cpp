// Windows names an interface by a device path (MIB_IFROW's wszName, "\DEVICE\TCPIP_{...}") and
// shows its description in every list. Over the system's own table, the window keeps the path
// as the interface's name (the chosen one, the ledger's rows) and shows the description in the
// plan's dialog and in the report's three forms.
#include <gtest/gtest.h>
#include <string>

#include "ledger/ledger_text.h"
#include "tests/wine/system_table_form.h"

namespace ombrisk {
namespace {

using testing::FindLoopback;
using testing::Loopback;
using testing::SystemTableForm;

TEST(WindowsNames, TheTablesNamesAreDevicePathsAndItsDescriptionsAreShown) {
  SystemTableForm f;
  EXPECT_EQ(f.table.Naming(), InterfaceNaming::kByDescription);
  const Loopback loopback = FindLoopback(f.table);
  ASSERT_GE(loopback.entry, 0) << "no loopback in the system's table";
  EXPECT_EQ(loopback.name.rfind("\\DEVICE\\TCPIP_{", 0), 0u) << loopback.name;
  // Wine describes a host interface by the host's name for it.
  EXPECT_EQ(loopback.shown, "lo");

  frmInterfaces& form = f.Start(loopback.entry, loopback.name);
  ASSERT_NE(form.CurrentInterface(), nullptr);
  EXPECT_EQ(form.CurrentInterface()->InterfaceName(), loopback.name);
  EXPECT_EQ(form.ChosenName(), loopback.name);
  const PlanDialogView view = f.DialogView();
  ASSERT_FALSE(view.figures.empty());
  EXPECT_EQ(view.figures[0], (std::pair<std::string, std::string>{"Интерфейс:", "lo"}));
  form.Unload();

  // the ledger keeps the path and shows the description
  const LedgerContent saved = ParseLedgerText(f.ledger_file.content.value_or("")).content;
  ASSERT_TRUE(saved.last.contains(loopback.name)) << f.ledger_file.content.value_or("");
  EXPECT_EQ(ShownName(saved, loopback.name), "lo");

  const report::Outcome text = f.Report("text");
  EXPECT_NE(text.out.find("\nИнтерфейс:"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find(" lo\n"), std::string::npos) << text.out;
  const report::Outcome csv = f.Report("csv");
  EXPECT_NE(csv.out.find(",lo,"), std::string::npos) << csv.out;
  const report::Outcome json = f.Report("json");
  EXPECT_NE(json.out.find("  \"interface\": \"lo\",\n  \"interface_chosen\": true,\n"),
            std::string::npos)
      << json.out;
  for (const report::Outcome& outcome : {text, csv, json}) {
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out.find("DEVICE"), std::string::npos) << outcome.out;
  }
}

}  // namespace
}  // namespace ombrisk
