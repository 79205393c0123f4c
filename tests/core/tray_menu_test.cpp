// The tray icon's menu: its three items in order, each running its own handler of the form.
#include "window/tray_menu.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/form_harness.h"

namespace ombrisk {
namespace {

using testing::FormHarness;
using testing::Row;
using Calls = std::vector<std::string>;

TEST(TrayMenuTest, RestorePlanAndExitInThisOrder) {
  std::vector<std::string> captions;
  for (const TrayMenuItem& item : TrayMenuItems()) captions.emplace_back(item.caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"&Restore", "&Plan...", "&Exit"}));
}

TEST(TrayMenuTest, EachItemRunsItsHandler) {
  struct Case {
    std::size_t index;
    Calls calls;  // on a started form hidden behind its icon
    bool unloaded;
  };
  const std::vector<Case> cases{
      {0, {"State:0", "Foreground", "Show"}, false},
      {1, {"PlanDialog"}, false},
      {2,
       {"Tray.Delete", "Write:Config/interf1=0", "Write:Config/text1.text=0.0",
        "Write:Config/text1.separator=,", "Write:Config/text2.text=0.0",
        "Write:Config/text2.separator=,", "Quit"},
       true},
      {3, {}, false},  // past the menu: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    FormHarness h;
    h.table.SetRows({Row("eth0")});
    frmInterfaces& form = h.Start();
    RunTrayMenuItem(form, c.index);
    EXPECT_EQ(h.journal, c.calls);
    EXPECT_EQ(form.Unloaded(), c.unloaded);
  }
}

}  // namespace
}  // namespace ombrisk
