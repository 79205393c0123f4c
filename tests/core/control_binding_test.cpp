// What stands behind each control of the layout: the form's model a front end mirrors and the
// handler a user's click runs; and the chooser's list mirror, which keeps a widget's list equal
// to the model's with as few calls as it can.
#include "window/control_binding.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/form_harness.h"
#include "window/layout.h"

namespace ombrisk {
namespace {

using testing::FormHarness;
using testing::Row;
using Calls = std::vector<std::string>;

// Which of the binding's four model pointers is set.
enum class Slot { kNone, kLabel, kTextBox, kComboBox, kCheckBox };

const void* SetModel(const ControlBinding& binding, Slot slot) {
  switch (slot) {
    case Slot::kLabel:
      return binding.label;
    case Slot::kTextBox:
      return binding.text_box;
    case Slot::kComboBox:
      return binding.combo_box;
    case Slot::kCheckBox:
      return binding.check_box;
    case Slot::kNone:
      break;
  }
  return nullptr;
}

int ModelsSet(const ControlBinding& binding) {
  return (binding.label != nullptr ? 1 : 0) + (binding.text_box != nullptr ? 1 : 0) +
         (binding.combo_box != nullptr ? 1 : 0) + (binding.check_box != nullptr ? 1 : 0);
}

const std::string kOpenSite = "Open:http://www.vellicor.ru";

struct BindingCase {
  std::string_view name;
  Slot slot;
  // The form's member the set pointer must point at; nullptr for no model.
  const void* (*model)(frmInterfaces&);
  // What a click journals on a started form with the icon shown and autostart off, and how
  // many entries the chooser holds afterwards (the table has grown from two interfaces to
  // three just before the click); nullopt: a click means nothing here.
  std::optional<Calls> click;
  int entries_after_click;
};

const std::vector<BindingCase>& BindingCases() {
  static const std::vector<BindingCase> cases{
      {"Combo1", Slot::kComboBox, [](frmInterfaces& f) -> const void* { return &f.Combo1; },
       std::nullopt, 2},
      {"Label3", Slot::kLabel, [](frmInterfaces& f) -> const void* { return &f.Label3; },
       std::nullopt, 2},
      // Refresh: a new snapshot fills the list again (three entries now) and the stored
      // position is chosen again, which stores it.
      {"Command1", Slot::kNone, nullptr, Calls{"Write:Config/interf1=1"}, 3},
      // Minimised, then hidden behind the icon.
      {"cmdHide", Slot::kNone, nullptr, Calls{"State:1", "Hide"}, 2},
      {"Label4", Slot::kLabel, [](frmInterfaces& f) -> const void* { return &f.Label4; },
       std::nullopt, 2},
      {"Label8", Slot::kLabel, [](frmInterfaces& f) -> const void* { return &f.Label8; },
       std::nullopt, 2},
      {"Text1", Slot::kTextBox, [](frmInterfaces& f) -> const void* { return &f.Text1; },
       std::nullopt, 2},
      {"Label7", Slot::kLabel, [](frmInterfaces& f) -> const void* { return &f.Label7; },
       std::nullopt, 2},
      {"Text2", Slot::kTextBox, [](frmInterfaces& f) -> const void* { return &f.Text2; },
       std::nullopt, 2},
      {"Line2", Slot::kNone, nullptr, std::nullopt, 2},
      // Unticked at start, the click ticks it: the entry is written and the choice stored.
      {"Check_autoStart", Slot::kCheckBox,
       [](frmInterfaces& f) -> const void* { return &f.Check_autoStart; },
       Calls{"Logon.Write:Ombrisk|/opt/Ombrisk/bin/ombrisk", "Write:Config/AutoStart=1"}, 2},
      {"lblMoney1(0)", Slot::kLabel,
       [](frmInterfaces& f) -> const void* { return &f.lblMoney1.front(); }, std::nullopt, 2},
      {"Label1(0)", Slot::kLabel, [](frmInterfaces& f) -> const void* { return &f.Label1.front(); },
       Calls{kOpenSite}, 2},
      {"Label1(1)", Slot::kLabel, [](frmInterfaces& f) -> const void* { return &f.Label1[1]; },
       Calls{kOpenSite}, 2},
  };
  return cases;
}

TEST(BindControlTest, EveryLayoutControlHasACase) {
  for (const layout::Control& control : layout::Controls()) {
    const auto& cases = BindingCases();
    EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const BindingCase& c) {
      return c.name == control.name;
    })) << control.name;
  }
}

TEST(BindControlTest, EachControlGetsItsModel) {
  FormHarness h;
  frmInterfaces& form = h.Make();
  for (const BindingCase& c : BindingCases()) {
    SCOPED_TRACE(std::string(c.name));
    const ControlBinding binding = BindControl(form, c.name);
    if (c.slot == Slot::kNone) {
      EXPECT_EQ(ModelsSet(binding), 0);
    } else {
      EXPECT_EQ(ModelsSet(binding), 1);
      ASSERT_NE(c.model, nullptr);
      EXPECT_EQ(SetModel(binding, c.slot), c.model(form));
    }
  }
}

TEST(BindControlTest, AClickRunsTheControlsHandler) {
  for (const BindingCase& c : BindingCases()) {
    SCOPED_TRACE(std::string(c.name));
    FormHarness h;
    h.table.SetRows({Row("lo"), Row("eth0")});
    h.Store(settings::kInterf1, "1");
    h.Store(settings::kAutoStart, "0");
    frmInterfaces& form = h.Start();
    ASSERT_TRUE(form.TrayIconShown());
    ASSERT_EQ(form.Check_autoStart.GetValue(), CheckBox::kUnchecked);
    h.table.SetRows({Row("lo"), Row("eth0"), Row("wlan0")});

    const ControlBinding binding = BindControl(form, c.name);
    EXPECT_EQ(static_cast<bool>(binding.click), c.click.has_value());
    if (binding.click) binding.click();
    EXPECT_EQ(h.journal, c.click.value_or(Calls{}));
    EXPECT_EQ(form.Combo1.ListCount(), c.entries_after_click);
  }
}

TEST(BindControlTest, TheCheckBoxClickTogglesItBothWays) {
  FormHarness h;
  h.table.SetRows({Row("eth0")});
  h.Store(settings::kAutoStart, "0");
  frmInterfaces& form = h.Start();
  const ControlBinding binding = BindControl(form, "Check_autoStart");
  ASSERT_TRUE(binding.click);
  binding.click();
  EXPECT_EQ(form.Check_autoStart.GetValue(), CheckBox::kChecked);
  EXPECT_TRUE(form.AutoStartOn());
  binding.click();
  EXPECT_EQ(form.Check_autoStart.GetValue(), CheckBox::kUnchecked);
  EXPECT_FALSE(form.AutoStartOn());
  EXPECT_EQ(h.journal,
            (Calls{"Logon.Write:Ombrisk|/opt/Ombrisk/bin/ombrisk", "Write:Config/AutoStart=1",
                   "Logon.Delete:Ombrisk", "Write:Config/AutoStart=0"}));
}

// Only the price boxes answer the focus leaving them: each stores a price typed into it and
// not stored yet, under its own key, and nothing when nothing was typed.
TEST(BindControlTest, LeavingAPriceBoxStoresItsTypedPrice) {
  FormHarness h;
  h.table.SetRows({Row("eth0")});
  frmInterfaces& form = h.Start();
  for (const layout::Control& control : layout::Controls()) {
    const bool price_box = control.name == "Text1" || control.name == "Text2";
    EXPECT_EQ(static_cast<bool>(BindControl(form, control.name).focus_lost), price_box)
        << control.name;
  }
  const ControlBinding incoming = BindControl(form, "Text1");
  const ControlBinding outgoing = BindControl(form, "Text2");
  incoming.focus_lost();
  EXPECT_TRUE(h.journal.empty());
  form.Text2.UserEdit("2,5");
  form.Text1.UserEdit("1");
  outgoing.focus_lost();
  EXPECT_EQ(h.journal, (Calls{"Write:Config/text2.text=2,5", "Write:Config/text2.separator=,"}));
  incoming.focus_lost();
  outgoing.focus_lost();
  EXPECT_EQ(h.journal, (Calls{"Write:Config/text2.text=2,5", "Write:Config/text2.separator=,",
                              "Write:Config/text1.text=1", "Write:Config/text1.separator=,"}));
}

TEST(BindControlTest, AnUnknownNameGetsAnEmptyBinding) {
  FormHarness h;
  frmInterfaces& form = h.Make();
  // Near misses too: an array without its index, an index past the array, another case.
  for (std::string_view name :
       {"Timer2", "Label1", "Label1(2)", "lblMoney1", "lblMoney1(1)", "combo1", "Command1 ", ""}) {
    SCOPED_TRACE('"' + std::string(name) + '"');
    const ControlBinding binding = BindControl(form, name);
    EXPECT_EQ(ModelsSet(binding), 0);
    EXPECT_FALSE(binding.click);
    EXPECT_FALSE(binding.focus_lost);
  }
  EXPECT_TRUE(h.journal.empty());
}

// ---- the chooser's list mirror -------------------------------------------------------------

using List = std::vector<std::string>;

struct MirrorStep {
  List model;
  Calls calls;  // what the widget is asked to do: "clear", "append:<entry>"
};

struct MirrorCase {
  const char* name;
  std::vector<MirrorStep> steps;  // one mirror, updated step by step
};

TEST(ListMirrorTest, AppendsWhatIsNewAndRefillsWhenTheListsPartWays) {
  const std::string with_nul_one("eth\0one", 7);
  const std::string with_nul_two("eth\0two", 7);
  const std::vector<MirrorCase> cases{
      {"an empty model asks nothing", {{{}, {}}}},
      {"the first list is appended", {{{"a", "b"}, {"append:a", "append:b"}}}},
      {"equal lists ask nothing",
       {{{"a", "b"}, {"append:a", "append:b"}}, {{"a", "b"}, {}}, {{"a", "b"}, {}}}},
      {"grown from the same start: only the new entries",
       {{{"a", "b"}, {"append:a", "append:b"}},
        {{"a", "b", "c", "d"}, {"append:c", "append:d"}},
        {{"a", "b", "c", "d", "e"}, {"append:e"}}}},
      {"a repeated entry is still new",
       {{{"a", "a"}, {"append:a", "append:a"}}, {{"a", "a", "a"}, {"append:a"}}}},
      {"an entry changed: cleared and refilled",
       {{{"a", "b", "c"}, {"append:a", "append:b", "append:c"}},
        {{"a", "x", "c"}, {"clear", "append:a", "append:x", "append:c"}}}},
      {"the last entry changed, same length",
       {{{"a", "b"}, {"append:a", "append:b"}}, {{"a", "c"}, {"clear", "append:a", "append:c"}}}},
      {"grown but the first entry changed",
       {{{"a", "b"}, {"append:a", "append:b"}},
        {{"x", "b", "c"}, {"clear", "append:x", "append:b", "append:c"}}}},
      {"shrunk: cleared and refilled",
       {{{"a", "b", "c"}, {"append:a", "append:b", "append:c"}},
        {{"a", "b"}, {"clear", "append:a", "append:b"}}}},
      {"emptied: cleared once, then nothing",
       {{{"a", "b"}, {"append:a", "append:b"}}, {{}, {"clear"}}, {{}, {}}}},
      {"refilled after emptying",
       {{{"a"}, {"append:a"}}, {{}, {"clear"}}, {{"a", "b"}, {"append:a", "append:b"}}}},
      {"entries that differ only after a NUL",
       {{{with_nul_one}, {"append:" + with_nul_one}},
        {{with_nul_two}, {"clear", "append:" + with_nul_two}}}},
  };
  for (const MirrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    ListMirror mirror;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      Calls calls;
      mirror.Update(
          c.steps[i].model, [&calls] { calls.emplace_back("clear"); },
          [&calls](const std::string& entry) { calls.push_back("append:" + entry); });
      EXPECT_EQ(calls, c.steps[i].calls) << "step " << i;
    }
  }
}

// Two widgets, two mirrors: each remembers what it put into its own widget.
TEST(ListMirrorTest, EachMirrorKeepsItsOwnWidgetsList) {
  ListMirror first;
  ListMirror second;
  Calls calls;
  const auto clear = [&calls] { calls.emplace_back("clear"); };
  const auto append = [&calls](const std::string& entry) { calls.push_back("append:" + entry); };
  first.Update({"a", "b"}, clear, append);
  second.Update({"a"}, clear, append);
  first.Update({"a", "b", "c"}, clear, append);
  EXPECT_EQ(calls, (Calls{"append:a", "append:b", "append:a", "append:c"}));
}

}  // namespace
}  // namespace ombrisk
