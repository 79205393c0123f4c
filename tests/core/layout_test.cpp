// The layout table as a window needs it: every control inside the client area, none on top of
// another unless allowed below by name, names that find their control, a tab order of controls
// that take the focus, and twips that turn into the right pixels. How each control looks is
// checked where a front end draws it (tests/qt).
#include "window/layout.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "tests/support/layout_checks.h"

namespace ombrisk::layout {
namespace {

using testing::Area;
using testing::Describe;
using testing::Empty;
using testing::Overlap;
using testing::Within;

// The twips a control covers (tests/support/layout_checks.h). A line covers the twips it runs
// along, one twip thick.
Area AreaOf(const Control& control) {
  const Rect& r = control.rect;
  if (control.kind == Kind::kLine) {
    return {std::min(r.left, r.left + r.width), std::min(r.top, r.top + r.height),
            std::max(r.left, r.left + r.width) + 1, std::max(r.top, r.top + r.height) + 1};
  }
  return testing::AreaOf(r);
}

bool TakesFocus(Kind kind) {
  return kind == Kind::kTextBox || kind == Kind::kComboBox || kind == Kind::kButton ||
         kind == Kind::kCheckBox;
}

TEST(LayoutTest, EveryControlLiesInsideTheClientArea) {
  const Area client{0, 0, kClientWidth, kClientHeight};
  for (const Control& control : Controls()) {
    SCOPED_TRACE(std::string(control.name));
    const Area area = AreaOf(control);
    if (control.kind == Kind::kLine) {
      EXPECT_TRUE(control.rect.width != 0 || control.rect.height != 0) << "a line of no length";
    } else {
      EXPECT_GT(control.rect.width, 0);
      EXPECT_GT(control.rect.height, 0);
    }
    EXPECT_TRUE(Within(area, client)) << Describe(area) << " is not inside " << Describe(client);
  }
}

// Two controls may cover the same twips only where one of these says so, and no further.
struct AllowedOverlap {
  std::string_view first;
  std::string_view second;
  Area at_most;
};

// The two buttons stand edge on edge and share one pixel column of their borders: Command1
// ends at 3495, cmdHide starts at 3480, 15 twips (one pixel at 96 dpi) over their whole height.
constexpr AllowedOverlap kButtonsShareABorderColumn{"Command1", "cmdHide", {3480, 480, 3495, 855}};

constexpr std::array kAllowedOverlaps{kButtonsShareABorderColumn};

const AllowedOverlap* AllowanceFor(std::string_view a, std::string_view b) {
  for (const AllowedOverlap& allowed : kAllowedOverlaps) {
    if ((allowed.first == a && allowed.second == b) || (allowed.first == b && allowed.second == a))
      return &allowed;
  }
  return nullptr;
}

TEST(LayoutTest, NoTwoControlsOverlapBeyondWhatIsAllowed) {
  for (const AllowedOverlap& allowed : kAllowedOverlaps) {
    EXPECT_NE(Find(allowed.first), nullptr) << allowed.first;
    EXPECT_NE(Find(allowed.second), nullptr) << allowed.second;
  }
  const auto controls = Controls();
  for (std::size_t i = 0; i < controls.size(); ++i) {
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const Control& a = controls[i];
      const Control& b = controls[j];
      const Area overlap = Overlap(AreaOf(a), AreaOf(b));
      if (Empty(overlap)) continue;
      const AllowedOverlap* allowed = AllowanceFor(a.name, b.name);
      if (allowed == nullptr) {
        ADD_FAILURE() << a.name << " and " << b.name << " overlap at " << Describe(overlap);
      } else {
        EXPECT_TRUE(Within(overlap, allowed->at_most))
            << a.name << " and " << b.name << " overlap at " << Describe(overlap)
            << ", more than the allowed " << Describe(allowed->at_most);
      }
    }
  }
}

// The check above, over areas worked out by hand, so that it is known to see an overlap.
TEST(LayoutTest, OverlapsAreFoundBetweenAreasThatShareATwip) {
  const auto at = [](Kind kind, Rect rect) {
    return Control{.name = "", .kind = kind, .text = "", .rect = rect};
  };
  struct Case {
    const char* what;
    Control a;
    Control b;
    bool overlap;
  };
  const std::vector<Case> cases{
      {"side by side", at(Kind::kButton, {0, 0, 100, 50}), at(Kind::kButton, {100, 0, 100, 50}),
       false},
      {"one twip across", at(Kind::kButton, {0, 0, 100, 50}), at(Kind::kButton, {99, 0, 100, 50}),
       true},
      {"one above the other", at(Kind::kLabel, {0, 0, 100, 50}), at(Kind::kLabel, {0, 50, 100, 50}),
       false},
      {"one inside the other", at(Kind::kLabel, {0, 0, 100, 100}),
       at(Kind::kTextBox, {10, 10, 20, 20}), true},
      {"a line along the bottom edge", at(Kind::kLine, {0, 50, 100, 0}),
       at(Kind::kLabel, {0, 0, 100, 50}), false},
      {"a line through a box", at(Kind::kLine, {0, 25, 100, 0}), at(Kind::kLabel, {50, 0, 100, 50}),
       true},
      {"a line drawn right to left", at(Kind::kLine, {200, 25, -100, 0}),
       at(Kind::kLabel, {0, 0, 101, 50}), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!Empty(Overlap(AreaOf(c.a), AreaOf(c.b))), c.overlap) << c.what;
  }
}

// The room each caption may take, worked out by hand from the table: a label that sizes
// itself runs up to the control beside it on its rows (the buttons at 2640, the price boxes at
// 3000, the cost at 2160) or to the window's edge less its 120-twip margin; a fixed box is
// its own room.
TEST(LayoutTest, EachCaptionsRoomEndsAtTheControlBesideIt) {
  struct Case {
    std::string_view label;
    Rect room;
  };
  const std::vector<Case> cases{
      {"Label3", {120, 480, 2520, 210}},         {"Label4", {120, 720, 2520, 210}},
      {"Label8", {120, 1080, 2880, 195}},        {"Label7", {120, 1320, 2880, 195}},
      {"lblMoney1(0)", {2160, 1680, 2175, 480}}, {"Label1(0)", {120, 1965, 2040, 195}},
      {"Label1(1)", {120, 2160, 4185, 195}},
  };
  std::size_t labels = 0;
  for (const Control& control : Controls()) labels += control.kind == Kind::kLabel ? 1U : 0U;
  EXPECT_EQ(cases.size(), labels) << "a label without its room here";
  const Area client{0, 0, kClientWidth, kClientHeight};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label));
    const Control* label = Find(c.label);
    ASSERT_NE(label, nullptr);
    const Rect room = CaptionRoom(*label);
    EXPECT_EQ(room.left, c.room.left);
    EXPECT_EQ(room.top, c.room.top);
    EXPECT_EQ(room.width, c.room.width);
    EXPECT_EQ(room.height, c.room.height);
    // The room holds the caption's box as drawn, and crosses no other control.
    const Area area = testing::AreaOf(room);
    EXPECT_TRUE(Within(AreaOf(*label), area));
    EXPECT_TRUE(Within(area, client));
    for (const Control& other : Controls()) {
      if (other.name == label->name) continue;
      EXPECT_TRUE(Empty(Overlap(area, AreaOf(other)))) << "crosses " << other.name;
    }
  }
}

TEST(LayoutTest, EveryNameIsUniqueAndFindsItsControl) {
  std::set<std::string_view> seen;
  for (const Control& control : Controls()) {
    EXPECT_FALSE(control.name.empty());
    EXPECT_TRUE(seen.insert(control.name).second) << control.name << " twice";
    EXPECT_EQ(Find(control.name), &control) << control.name;
  }
}

TEST(LayoutTest, FindAnswersUnknownNamesWithNothing) {
  // Near misses too: an array without its index, an index past the array, another case.
  for (std::string_view name :
       {"Timer2", "Label1", "Label1(2)", "lblMoney1", "combo1", "Combo1 ", "Command", ""}) {
    EXPECT_EQ(Find(name), nullptr) << '"' << name << '"';
  }
}

TEST(LayoutTest, TabOrderStartsAtTheOutgoingPriceAndHoldsOnlyControlsThatTakeTheFocus) {
  const auto order = TabOrder();
  EXPECT_EQ(std::vector<std::string_view>(order.begin(), order.end()),
            (std::vector<std::string_view>{"Text2", "Text1", "Combo1", "Check_autoStart", "cmdHide",
                                           "Command1"}));
  for (std::string_view name : order) {
    const Control* control = Find(name);
    ASSERT_NE(control, nullptr) << name;
    EXPECT_TRUE(TakesFocus(control->kind)) << name << " is a label or a line";
  }
  // And the other way round: no control that takes the focus is left out of it.
  for (const Control& control : Controls()) {
    if (!TakesFocus(control.kind)) continue;
    EXPECT_EQ(std::count(order.begin(), order.end(), control.name), 1) << control.name;
  }
}

TEST(LayoutTest, TheLinkLabelShowsTheMakersBareHostName) {
  // A bare host name: the link adds the scheme, and nothing in it can make it another link.
  EXPECT_FALSE(kMakerHost.empty());
  EXPECT_EQ(kMakerHost.find_first_of(":/\\ \"?#@"), std::string_view::npos);
  const Control* link = Find("Label1(1)");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->text, kMakerHost);
}

TEST(LayoutTest, TwipsToPixelsRoundsToTheNearestPixel) {
  // 1440 twips to the inch: 15 twips a pixel at 96 dpi, 12 at 120 dpi.
  struct Case {
    int twips;
    double dpi;
    int pixels;
  };
  const std::vector<Case> cases{
      {0, 96, 0},        // 0
      {7, 96, 0},        // 0.47
      {8, 96, 1},        // 0.53
      {15, 96, 1},       // 1
      {22, 96, 1},       // 1.47
      {23, 96, 2},       // 1.53
      {3495, 96, 233},   // 233: where Command1 ends
      {4425, 96, 295},   // 295: the client width
      {2400, 96, 160},   // 160: the client height
      {5, 120, 0},       // 0.42
      {6, 120, 1},       // 0.5: half a pixel goes up, as MulDiv rounds
      {7, 120, 1},       // 0.58
      {12, 120, 1},      // 1
      {17, 120, 1},      // 1.42
      {18, 120, 2},      // 1.5
      {195, 120, 16},    // 16.25
      {1965, 120, 164},  // 163.75
      {4425, 120, 369},  // 368.75
      {2400, 120, 200},  // 200
      {4425, 144, 443},  // 442.5
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi;
  }
}

TEST(LayoutTest, PixelsToTwipsAtTheScreensDpi) {
  // 1440 twips to the inch: a pixel is 1440 / dpi twips, and nothing is rounded (the form
  // takes the mouse's position in fractions of a twip).
  struct Case {
    double pixels;
    double dpi;
    double twips;
  };
  const std::vector<Case> cases{
      {0, 96, 0},        // the origin
      {1, 96, 15},       // 1440 / 96
      {1, 120, 12},      // 1440 / 120
      {1, 144, 10},      // 1440 / 144
      {1, 72, 20},       // a point a pixel
      {295, 96, 4425},   // the client width
      {160, 96, 2400},   // the client height
      {-2, 96, -30},     // left of the window: the pointer captured outside it
      {2.5, 96, 37.5},   // Qt's positions are fractional
      {233, 120, 2796},  // 233 * 12
      {1, 90, 16},       // 1440 / 90
      {3, 128, 33.75},   // 3 * 11.25: a fraction of a twip stays
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(PixelsToTwips(c.pixels, c.dpi), c.twips) << c.pixels << " px at " << c.dpi;
  }
  // And back: a whole number of twips a pixel returns the pixels it came from.
  for (int pixels : {0, 1, 7, 233, 295}) {
    for (double dpi : {96.0, 120.0, 144.0}) {
      EXPECT_EQ(TwipsToPixels(static_cast<int>(PixelsToTwips(pixels, dpi)), dpi), pixels)
          << pixels << " px at " << dpi;
    }
  }
}

}  // namespace
}  // namespace ombrisk::layout
