// Starting at logon: the start-up rule that brings the box and the entry in line with the
// stored choice, and the box's Click.
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/form_harness.h"

namespace ombrisk {
namespace {

using testing::FormHarness;
using testing::Row;
using Calls = std::vector<std::string>;

// The faked logon service logs a write as name, a bar, then the program path; the path here is the
// harness's default one.
const std::string kWrite = "Logon.Write:Ombrisk|/opt/Ombrisk/bin/ombrisk";
const std::string kDelete = "Logon.Delete:Ombrisk";

TEST(AutoStartTest, OutcomeOfAStartByTheStoredText) {
  // Only the exact text "1" or a missing setting turns autostart on. Texts that merely look like
  // it, such as " 1" or "01", count as off and stay in the store as they were.
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    int box;
    bool on;
    Calls logon;
    std::string stored_after;
    Calls writes;
  };
  const std::vector<Case> cases{
      {"missing", std::nullopt, CheckBox::kChecked, true, {kWrite, kWrite}, "1", {"1"}},
      {"on", "1", CheckBox::kChecked, true, {kWrite, kWrite}, "1", {"1"}},
      {"off", "0", CheckBox::kUnchecked, false, {kDelete}, "0", {}},
      {"blank before", " 1", CheckBox::kUnchecked, false, {kDelete}, " 1", {}},
      {"leading zero", "01", CheckBox::kUnchecked, false, {kDelete}, "01", {}},
      {"a word", "yes", CheckBox::kUnchecked, false, {kDelete}, "yes", {}},
      {"empty", "", CheckBox::kUnchecked, false, {kDelete}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormHarness h;
    h.table.SetRows({Row("eth0")});
    if (c.stored) h.Store(settings::kAutoStart, *c.stored);
    frmInterfaces& form = h.Make();
    form.Form_Load();
    EXPECT_EQ(form.Check_autoStart.GetValue(), c.box);
    EXPECT_EQ(form.AutoStartOn(), c.on);
    EXPECT_EQ(h.logon_start.calls, c.logon);
    EXPECT_EQ(h.Stored(settings::kAutoStart), c.stored_after);
    EXPECT_EQ(h.WritesOf(settings::kAutoStart), c.writes);
    EXPECT_EQ(h.logon_start.entry.has_value(), c.on);
  }
}

TEST(AutoStartTest, UntickingDeletesTheEntryAtOnceAndTheNextStartKeepsItOff) {
  FormHarness h;
  h.table.SetRows({Row("eth0")});
  frmInterfaces& form = h.Start();
  h.logon_start.calls.clear();
  form.Check_autoStart.UserClick();
  EXPECT_EQ(form.Check_autoStart.GetValue(), CheckBox::kUnchecked);
  EXPECT_FALSE(form.AutoStartOn());
  // The entry changes before the choice is stored. The journal holds just the click's calls
  // because Start leaves it empty, while logon_start.calls has to be cleared by hand.
  EXPECT_EQ(h.journal, (Calls{kDelete, "Write:Config/AutoStart=0"}));
  EXPECT_FALSE(h.logon_start.entry.has_value());

  // Drops the click's delete, so the one expected below can only come from the next start.
  h.logon_start.calls.clear();
  frmInterfaces& next = h.Start();
  EXPECT_EQ(next.Check_autoStart.GetValue(), CheckBox::kUnchecked);
  EXPECT_EQ(h.logon_start.calls, (Calls{kDelete}));
  EXPECT_EQ(h.Stored(settings::kAutoStart), "0");
}

TEST(AutoStartTest, TickingWritesTheEntryAndStoresOn) {
  FormHarness h;
  h.table.SetRows({Row("eth0")});
  // "yes" reads as off, so the box starts unticked and the click ticks it.
  h.Store(settings::kAutoStart, "yes");
  frmInterfaces& form = h.Start();
  form.Check_autoStart.UserClick();
  EXPECT_EQ(form.Check_autoStart.GetValue(), CheckBox::kChecked);
  EXPECT_TRUE(form.AutoStartOn());
  EXPECT_EQ(h.journal, (Calls{kWrite, "Write:Config/AutoStart=1"}));
}

// Greying a ticked box neither writes nor deletes the entry, stores nothing, and leaves autostart
// on.
TEST(AutoStartTest, AGreyedBoxDoesNeither) {
  FormHarness h;
  h.table.SetRows({Row("eth0")});
  frmInterfaces& form = h.Start();
  form.Check_autoStart.SetValue(CheckBox::kGrayed);
  EXPECT_TRUE(h.journal.empty());
  EXPECT_TRUE(form.AutoStartOn());
}

TEST(AutoStartTest, TheProgramPathIsHandedOverUnquotedWhateverItHolds) {
  FormHarness h;
  h.table.SetRows({Row("eth0")});
  // Set before Start, since start-up already writes the entry with this path.
  h.app_facts.program_path = "/home/user/My Programs/ombrisk";
  h.Start();
  EXPECT_EQ(h.logon_start.entry, "/home/user/My Programs/ombrisk");
  EXPECT_EQ(h.logon_start.calls.back(), "Logon.Write:Ombrisk|/home/user/My Programs/ombrisk");
}

}  // namespace
}  // namespace ombrisk
