// The control models: the toolkit behaviours the form relies on, and the order in which the
// models tell their observers and handlers.
#include "window/controls.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "base/failure.h"

namespace ombrisk {
namespace {

// A chooser with three entries whose change observer and Click handler log into `events`.
struct Chooser {
  // The text given to the constructor is what the box shows until a selection, typing or Clear
  // replaces it; no entry stands behind it.
  ComboBox combo{"Выберете интерфейс"};
  std::vector<std::string> events;

  // The handlers capture this, so a Chooser has to stay where it was built; a copy would still log
  // into the first one.
  Chooser() {
    combo.on_change = [this] { events.push_back("change"); };
    combo.on_click = [this] {
      // The index and text are read inside the handler, so the log also proves that both were
      // updated before Click ran.
      events.push_back("click:" + std::to_string(combo.ListIndex()) + ":" + combo.Text());
    };
    // eth0 stands at 0 and at 2 on purpose: only the index in the log tells these two entries
    // apart.
    for (const char* entry : {"eth0", "wlan0", "eth0"}) combo.AddItem(entry);
    // Whatever the filling logged is dropped, so a test sees its own events only.
    events.clear();
  }
};

TEST(ComboBoxTest, StartsEmptyWithItsTextAndKeepsEntriesInOrderOfAdding) {
  ComboBox combo("Выберете интерфейс");
  EXPECT_EQ(combo.Text(), "Выберете интерфейс");
  EXPECT_EQ(combo.ListIndex(), -1);
  EXPECT_EQ(combo.ListCount(), 0);

  combo.AddItem("wlan0");
  combo.AddItem("eth0");
  combo.AddItem("wlan0");  // equal entries stay separate; the list is not sorted
  EXPECT_EQ(combo.List(), (std::vector<std::string>{"wlan0", "eth0", "wlan0"}));
  EXPECT_EQ(combo.ListIndex(), -1);
  EXPECT_EQ(combo.Text(), "Выберете интерфейс");
}

TEST(ComboBoxTest, IndexFromCodeSelectsShowsTheEntryAndRaisesClickEveryTime) {
  Chooser c;
  c.combo.SetListIndex(1);
  EXPECT_EQ(c.combo.ListIndex(), 1);
  EXPECT_EQ(c.combo.Text(), "wlan0");
  c.combo.SetListIndex(1);  // the same index again still raises Click
  // The change observer comes before Click each time, so a front end can mirror the new text
  // before the form's handler acts.
  EXPECT_EQ(c.events,
            (std::vector<std::string>{"change", "click:1:wlan0", "change", "click:1:wlan0"}));
}

TEST(ComboBoxTest, IndexMinusOneFromCodeTakesTheSelectionAwayAndRaisesClick) {
  Chooser c;
  c.combo.SetListIndex(2);
  c.events.clear();
  c.combo.SetListIndex(-1);
  EXPECT_EQ(c.combo.ListIndex(), -1);
  EXPECT_EQ(c.combo.Text(), "");
  // Nothing follows the last colon because the text is already empty when Click runs.
  EXPECT_EQ(c.events, (std::vector<std::string>{"change", "click:-1:"}));
}

TEST(ComboBoxTest, IndexOutsideTheListFailsWith380AndLeavesEverything) {
  // With three entries -1 to 2 is accepted, so -2 and 3 are the nearest bad values; the last two
  // are the ends of the 16-bit range.
  for (int bad : {-2, 3, 4, 32767, -32768}) {
    SCOPED_TRACE(bad);
    Chooser c;
    // Selecting entry 1 first gives the failed call something it could damage: index, text and log
    // are compared with this state below.
    c.combo.SetListIndex(1);
    c.events.clear();
    try {
      c.combo.SetListIndex(bad);
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // the other values are still tried.
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), ErrorCode::kInvalidPropertyValue);
    }
    EXPECT_EQ(c.combo.ListIndex(), 1);
    EXPECT_EQ(c.combo.Text(), "wlan0");
    EXPECT_TRUE(c.events.empty());
  }
}

TEST(ComboBoxTest, IndexZeroOnAnEmptyListFailsWith380) {
  ComboBox combo("Выберете интерфейс");
  bool clicked = false;
  combo.on_click = [&] { clicked = true; };
  try {
    // Index 0 is the first one past the end when there are no entries.
    combo.SetListIndex(0);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), ErrorCode::kInvalidPropertyValue);
  }
  EXPECT_EQ(combo.ListIndex(), -1);
  EXPECT_EQ(combo.Text(), "Выберете интерфейс");
  EXPECT_FALSE(clicked);
}

TEST(ComboBoxTest, UserChoiceSelectsShowsTheEntryAndRaisesClick) {
  Chooser c;
  c.combo.UserSelect(2);
  EXPECT_EQ(c.combo.ListIndex(), 2);
  EXPECT_EQ(c.combo.Text(), "eth0");
  EXPECT_EQ(c.events, (std::vector<std::string>{"change", "click:2:eth0"}));
}

TEST(ComboBoxTest, TypingLeavesNoSelectionAndRaisesNoClick) {
  Chooser c;
  c.combo.SetListIndex(0);
  c.events.clear();
  // The typed text is the beginning of eth0, yet no entry gets selected by it: the earlier
  // selection is lost and the list stays whole.
  c.combo.UserType("eth");
  EXPECT_EQ(c.combo.Text(), "eth");
  EXPECT_EQ(c.combo.ListIndex(), -1);
  EXPECT_EQ(c.combo.ListCount(), 3);
  EXPECT_EQ(c.events, (std::vector<std::string>{"change"}));
}

TEST(ComboBoxTest, ClearEmptiesListAndTextAndLeavesNoSelectionWithoutClick) {
  Chooser c;
  c.combo.SetListIndex(2);
  c.events.clear();
  c.combo.Clear();
  EXPECT_EQ(c.combo.ListCount(), 0);
  EXPECT_EQ(c.combo.Text(), "");
  EXPECT_EQ(c.combo.ListIndex(), -1);
  // List, text and selection all go in one step, so the observer hears of it once.
  EXPECT_EQ(c.events, (std::vector<std::string>{"change"}));
}

TEST(CheckBoxTest, ValueFromCodeRaisesClickOnlyWhenItChanges) {
  CheckBox box;
  std::vector<std::string> events;
  box.on_change = [&] { events.push_back("change"); };
  box.on_click = [&] { events.push_back("click:" + std::to_string(box.GetValue())); };

  EXPECT_EQ(box.GetValue(), CheckBox::kUnchecked);
  box.SetValue(CheckBox::kUnchecked);
  EXPECT_TRUE(events.empty());
  box.SetValue(CheckBox::kChecked);
  box.SetValue(CheckBox::kChecked);
  box.SetValue(CheckBox::kUnchecked);
  // Of the four assignments two change the value, 0 to 1 and 1 to 0, and each of these gives one
  // change followed by one Click.
  EXPECT_EQ(events, (std::vector<std::string>{"change", "click:1", "change", "click:0"}));
}

TEST(CheckBoxTest, ValueOutsideZeroToTwoFailsWith380) {
  CheckBox box;
  for (int bad : {-1, 3}) {
    try {
      box.SetValue(bad);
      ADD_FAILURE() << "no failure for " << bad;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), ErrorCode::kInvalidPropertyValue);
    }
  }
  EXPECT_EQ(box.GetValue(), CheckBox::kUnchecked);
}

TEST(CheckBoxTest, UserClickTogglesBetweenUntickedAndTickedAndRaisesClick) {
  CheckBox box;
  std::vector<int> clicks;
  box.on_click = [&] { clicks.push_back(box.GetValue()); };
  box.UserClick();
  box.UserClick();
  // The value is read inside the handler, so 1 and then 0 show that the box toggles before Click
  // runs.
  EXPECT_EQ(clicks, (std::vector<int>{1, 0}));
}

TEST(TextBoxTest, CodeChangesTellTheObserverOnlyUserEditsRunTheEditHandler) {
  TextBox box("0.0");
  std::vector<std::string> events;
  box.on_change = [&] { events.push_back("change:" + box.Text()); };
  box.on_user_edit = [&] { events.push_back("edit:" + box.Text()); };
  EXPECT_EQ(box.Text(), "0.0");
  box.SetText("1.5");
  box.UserEdit("2");
  // A user's edit reaches the observer first and the edit handler second, and both already read
  // the new text. Text set from code stops at the observer, so a handler that stores prices is not
  // run by the program's own updates.
  EXPECT_EQ(events, (std::vector<std::string>{"change:1.5", "change:2", "edit:2"}));
}

TEST(LabelTest, CaptionChangesTellTheObserver) {
  Label label("Принято:");
  int changes = 0;
  label.on_change = [&] { ++changes; };
  label.SetCaption("Принято: 0 байт.");
  EXPECT_EQ(label.Caption(), "Принято: 0 байт.");
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace ombrisk
