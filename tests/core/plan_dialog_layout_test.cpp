// The plan's dialog's layout table as both front ends use it: every control inside the client
// area and none on top of another, in every state the dialog can be in; names that find their
// control; a tab order of exactly the controls that take the focus, the fields first; each
// field's label on its row, left of it and just before it; the texts, fonts and ids the front
// ends show and look up; and dialog units that turn into the right pixels.
#include "window/plan_dialog_layout.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/layout_checks.h"

namespace ombrisk::plan_layout {
namespace {

using testing::Area;
using testing::AreaOf;
using testing::Describe;
using testing::Empty;
using testing::Overlap;
using testing::Within;

bool TakesFocus(Kind kind) {
  return kind == Kind::kField || kind == Kind::kButton || kind == Kind::kTable;
}

const Control& Named(std::string_view name) {
  const Control* control = Find(name);
  EXPECT_NE(control, nullptr) << name;
  static const Control kNothing{.name = "", .kind = Kind::kLabel, .text = "", .rect = {}};
  return control != nullptr ? *control : kNothing;
}

// Shown controls inside the client area and none over another; the figure rows inside their
// area and on top of nothing else either.
void ExpectInsideAndApart(const std::vector<Placed>& placed, int rows, int width, int height) {
  const Area client{0, 0, width, height};
  std::vector<std::pair<std::string, Area>> areas;
  for (const Placed& item : placed) {
    if (!item.shown) continue;
    const Area area = AreaOf(item.rect);
    const std::string name(item.control->name);
    EXPECT_TRUE(Within(area, client))
        << name << " at " << Describe(area) << " is not inside " << Describe(client);
    if (item.control->kind != Kind::kFigures) {
      EXPECT_FALSE(Empty(area)) << name << " has no room";
      areas.emplace_back(name, area);
      continue;
    }
    for (int row = 0; row < rows; ++row) {
      const FigureRow figure = FigureRowAt(item.rect, row);
      EXPECT_TRUE(Within(AreaOf(figure.label), area)) << "figure label " << row;
      EXPECT_TRUE(Within(AreaOf(figure.value), area)) << "figure value " << row;
      areas.emplace_back("figure label " + std::to_string(row), AreaOf(figure.label));
      areas.emplace_back("figure value " + std::to_string(row), AreaOf(figure.value));
    }
  }
  for (std::size_t i = 0; i < areas.size(); ++i) {
    for (std::size_t j = i + 1; j < areas.size(); ++j) {
      const Area overlap = Overlap(areas[i].second, areas[j].second);
      EXPECT_TRUE(Empty(overlap)) << areas[i].first << " and " << areas[j].first << " overlap at "
                                  << Describe(overlap);
    }
  }
}

TEST(PlanDialogLayoutTest, EveryControlLiesInsideTheClientAreaAndNoneOverAnother) {
  // The table itself: the fullest dialog.
  ExpectInsideAndApart(Arrange(kFullFigureRows, true), kFullFigureRows, kClientWidth,
                       kClientHeight);
  std::vector<Placed> as_the_table;
  for (const Control& control : Controls()) as_the_table.push_back({&control, control.rect, true});
  ExpectInsideAndApart(as_the_table, kFullFigureRows, kClientWidth, kClientHeight);
  // Every state a view can put it in, at the table's size and at a larger one (the Qt dialog
  // can be made larger).
  for (const auto& [width, height] : {std::pair{kClientWidth, kClientHeight},
                                      std::pair{kClientWidth + 70, kClientHeight + 150}}) {
    for (int rows = 0; rows <= kFullFigureRows; ++rows) {
      for (bool notice : {false, true}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", " +
                     std::to_string(rows) + " figures, notice " + (notice ? "shown" : "hidden"));
        ExpectInsideAndApart(Arrange(rows, notice, width, height), rows, width, height);
      }
    }
  }
}

// The check above, over rectangles worked out by hand, so that it is known to see an overlap.
TEST(PlanDialogLayoutTest, OverlapsAreFoundBetweenRectanglesThatShareAUnit) {
  struct Case {
    const char* what;
    Rect a;
    Rect b;
    bool overlap;
  };
  const std::vector<Case> cases{
      {"side by side", {0, 0, 10, 5}, {10, 0, 10, 5}, false},
      {"one unit across", {0, 0, 10, 5}, {9, 0, 10, 5}, true},
      {"one above the other", {0, 0, 10, 5}, {0, 5, 10, 5}, false},
      {"one unit down", {0, 0, 10, 5}, {0, 4, 10, 5}, true},
      {"one inside the other", {0, 0, 10, 10}, {2, 2, 3, 3}, true},
      {"corner to corner", {0, 0, 10, 10}, {10, 10, 5, 5}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!Empty(Overlap(AreaOf(c.a), AreaOf(c.b))), c.overlap) << c.what;
  }
  EXPECT_TRUE(Within(AreaOf(Rect{0, 0, 260, 280}), Area{0, 0, 260, 280}));
  EXPECT_FALSE(Within(AreaOf(Rect{0, 0, 261, 280}), Area{0, 0, 260, 280}));
}

TEST(PlanDialogLayoutTest, EveryNameIsUniqueAndFindsItsControl) {
  std::set<std::string_view> seen;
  for (const Control& control : Controls()) {
    EXPECT_FALSE(control.name.empty());
    EXPECT_TRUE(seen.insert(control.name).second) << control.name << " twice";
    EXPECT_EQ(Find(control.name), &control) << control.name;
  }
  // The names the Qt front end's widgets answer to, every one in the table.
  for (std::string_view name :
       {"startDay", "fee", "includedMb", "budget", "period", "figures", "ledgerNotice", "chart",
        "days", "periods", "daysTitle", "periodsTitle", "openFolder", "ok", "cancel"}) {
    EXPECT_NE(Find(name), nullptr) << name;
  }
  for (std::string_view name : {"", "StartDay", "startday", "fee ", "figure", "Label3"}) {
    EXPECT_EQ(Find(name), nullptr) << '"' << name << '"';
  }
}

TEST(PlanDialogLayoutTest, TabOrderIsTheFieldsThenTheButtonsThenTheTables) {
  const auto order = TabOrder();
  EXPECT_EQ(std::vector<std::string_view>(order.begin(), order.end()),
            (std::vector<std::string_view>{"startDay", "fee", "includedMb", "budget", "openFolder",
                                           "ok", "cancel", "days", "periods"}));
  for (std::string_view name : order) {
    const Control* control = Find(name);
    ASSERT_NE(control, nullptr) << name;
    EXPECT_TRUE(TakesFocus(control->kind)) << name << " does not take the focus";
  }
  // Every control that takes the focus is in it once; and the table makes them in that order,
  // which is the order Tab walks on Windows.
  std::vector<std::string_view> made;
  for (const Control& control : Controls()) {
    if (!TakesFocus(control.kind)) continue;
    EXPECT_EQ(std::count(order.begin(), order.end(), control.name), 1) << control.name;
    made.push_back(control.name);
  }
  EXPECT_EQ(made, std::vector<std::string_view>(order.begin(), order.end()));
}

TEST(PlanDialogLayoutTest, EachFieldHasItsLabelOnItsRowJustBeforeIt) {
  const auto controls = Controls();
  std::map<std::string_view, std::string_view> labels;  // field, its label
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const Control& label = controls[i];
    if (label.label_for.empty()) continue;
    SCOPED_TRACE(std::string(label.name));
    EXPECT_EQ(label.kind, Kind::kLabel);
    ASSERT_LT(i + 1, controls.size());
    const Control& field = controls[i + 1];
    EXPECT_EQ(field.name, label.label_for) << "the label is not just before its field";
    EXPECT_EQ(field.kind, Kind::kField);
    EXPECT_TRUE(labels.emplace(field.name, label.name).second) << field.name << " named twice";
    // Left of the field, and within the field's height.
    EXPECT_LE(label.rect.left + label.rect.width, field.rect.left);
    EXPECT_GE(label.rect.top, field.rect.top);
    EXPECT_LE(label.rect.top + label.rect.height, field.rect.top + field.rect.height);
  }
  const std::map<std::string_view, std::string_view> expected{{"startDay", "startDayLabel"},
                                                              {"fee", "feeLabel"},
                                                              {"includedMb", "includedMbLabel"},
                                                              {"budget", "budgetLabel"}};
  EXPECT_EQ(labels, expected);
  // The fields one under the other, in the order Tab walks them.
  EXPECT_LT(Named("startDay").rect.top, Named("fee").rect.top);
  EXPECT_LT(Named("fee").rect.top, Named("includedMb").rect.top);
  EXPECT_LT(Named("includedMb").rect.top, Named("budget").rect.top);
}

TEST(PlanDialogLayoutTest, ShowsTheDialogsTextsAndTheViews) {
  const std::vector<std::pair<std::string_view, std::string_view>> fixed{
      {"startDayLabel", "День начала периода:"},
      {"feeLabel", "Абонентская плата (руб):"},
      {"includedMbLabel", "Включено в плату (Мб):"},
      {"budgetLabel", "Бюджет на период (руб):"},
      {"daysTitle", "По дням"},
      {"periodsTitle", "Последние периоды"},
      {"openFolder", "Открыть папку журнала"},
      {"ok", "OK"},
      {"cancel", "Отмена"},
  };
  PlanDialogView view;
  view.fields = {"5", "300", "1024", "1000"};
  view.period = "Период: 05.03.2027 - 04.04.2027";
  view.ledger_notice = "Журнал не записывается: нет места на диске.";
  for (const auto& [name, text] : fixed) EXPECT_EQ(TextOf(Named(name), view), text) << name;
  const std::vector<std::pair<std::string_view, std::string_view>> from_the_view{
      {"startDay", "5"},
      {"fee", "300"},
      {"includedMb", "1024"},
      {"budget", "1000"},
      {"period", "Период: 05.03.2027 - 04.04.2027"},
      {"ledgerNotice", "Журнал не записывается: нет места на диске."},
  };
  for (const auto& [name, text] : from_the_view) {
    EXPECT_EQ(TextOf(Named(name), view), text) << name;
  }
  // The tables show the view's tables of the same names; nothing else shows one.
  for (const Control& control : Controls()) {
    if (control.name == "days") {
      EXPECT_EQ(control.view_table, &PlanDialogView::days);
    } else if (control.name == "periods") {
      EXPECT_EQ(control.view_table, &PlanDialogView::periods);
    } else {
      EXPECT_EQ(control.view_table, nullptr) << control.name;
    }
  }
  // And what the user typed goes back into the same part of the fields.
  PlanFields typed;
  for (const Control& control : Controls()) {
    if (control.field != nullptr) typed.*control.field = std::string(control.name);
  }
  EXPECT_EQ(typed, (PlanFields{"startDay", "fee", "includedMb", "budget"}));
}

TEST(PlanDialogLayoutTest, FontsAndColoursAreTheMainWindows) {
  // Label3's: Arial 8.25 bold, Cyrillic; lblMoney1(0)'s: Tahoma 9.75 bold, purple.
  const std::optional<layout::Font> figures = FontOf(FontRole::kFigures);
  ASSERT_TRUE(figures);
  EXPECT_EQ(figures->face, "Arial");
  EXPECT_DOUBLE_EQ(figures->points, 8.25);
  EXPECT_TRUE(figures->bold);
  const std::optional<layout::Font> period = FontOf(FontRole::kPeriod);
  ASSERT_TRUE(period);
  EXPECT_EQ(period->face, "Tahoma");
  EXPECT_DOUBLE_EQ(period->points, 9.75);
  EXPECT_TRUE(period->bold);
  const std::optional<layout::Rgb> purple = ColourOf(FontRole::kPeriod);
  ASSERT_TRUE(purple);
  EXPECT_EQ(purple->r, 128);
  EXPECT_EQ(purple->g, 0);
  EXPECT_EQ(purple->b, 128);
  EXPECT_FALSE(ColourOf(FontRole::kFigures));
  EXPECT_FALSE(FontOf(FontRole::kDialog));
  EXPECT_FALSE(ColourOf(FontRole::kDialog));

  const std::map<std::string_view, FontRole> roles{
      {"period", FontRole::kPeriod},
      {"figures", FontRole::kFigures},
      {"daysTitle", FontRole::kFigures},
      {"periodsTitle", FontRole::kFigures},
  };
  for (const Control& control : Controls()) {
    const auto role = roles.find(control.name);
    EXPECT_EQ(control.font, role == roles.end() ? FontRole::kDialog : role->second) << control.name;
  }
}

TEST(PlanDialogLayoutTest, IdsAreTheWindowsFrontEndsAndApart) {
  // IDOK and IDCANCEL are 1 and 2 in the Windows headers.
  EXPECT_EQ(Named("ok").id, 1);
  EXPECT_EQ(Named("cancel").id, 2);
  EXPECT_TRUE(Named("ok").default_button);
  EXPECT_FALSE(Named("cancel").default_button);
  EXPECT_FALSE(Named("openFolder").default_button);
  std::set<int> seen;
  for (const Control& control : Controls()) {
    if (control.kind == Kind::kLabel && !control.label_for.empty()) {
      EXPECT_EQ(control.id, ids::kNone) << control.name;  // looked up through its field
      continue;
    }
    EXPECT_NE(control.id, ids::kNone) << control.name;
    EXPECT_TRUE(seen.insert(control.id).second) << control.name << ": id " << control.id;
  }
  // The figure rows' ids, two a row, clear of every other control's.
  EXPECT_EQ(Named("figures").id, ids::kFirstFigure);
  for (int id = ids::kFirstFigure + 1; id < ids::kFirstFigure + 2 * kFullFigureRows; ++id) {
    EXPECT_EQ(seen.count(id), 0U) << id;
  }
}

TEST(PlanDialogLayoutTest, TheFullDialogStandsAsTheTableSays) {
  const std::vector<Placed> placed = Arrange(kFullFigureRows, true);
  const auto controls = Controls();
  ASSERT_EQ(placed.size(), controls.size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    EXPECT_EQ(placed[i].control, &controls[i]);
    EXPECT_EQ(placed[i].rect, controls[i].rect) << controls[i].name;
    EXPECT_TRUE(placed[i].shown) << controls[i].name;
  }
}

// Where the figures, the notice and the dialog's size move things, worked out by hand from the
// table: the figures 9 units a row from 74; 4 units below them the notice (16 tall), 2 below
// that the chart (80 tall, as its display list), 4 below it the days' title (8), the days'
// table under it, 4 below that the periods' title (8), the periods' table under it, 6 above the
// buttons at 346 (buttons 12 tall, 6 from the bottom of 364).
TEST(PlanDialogLayoutTest, TheTablesTakeWhatTheFiguresAndTheNoticeLeave) {
  struct Expected {
    Rect figures, notice, chart, days_title, days, periods_title, periods, ok;
    bool notice_shown;
  };
  struct Case {
    const char* what;
    int rows;
    bool notice;
    int width, height;
    Expected expected;
  };
  const std::vector<Case> cases{
      // 7 rows end at 137, the notice at 141..157, the chart at 159..239; the tables as the
      // table has them.
      {"full",
       7,
       true,
       260,
       364,
       {{6, 74, 248, 63},
        {6, 141, 248, 16},
        {6, 159, 248, 80},
        {6, 243, 248, 8},
        {6, 251, 248, 38},
        {6, 293, 248, 8},
        {6, 301, 248, 39},
        {166, 346, 42, 12},
        true}},
      // 4 rows end at 110; no notice: the chart at 114..194, the days' title at 198. From 114 to
      // 346 are 232 units, of which the chart, the titles, the tables' own heights and the gaps
      // take 80 + 4 + 8 + 38 + 4 + 8 + 39 + 6 = 187: the 45 to spare go 22 to the days and 23 to
      // the periods.
      {"four figures, no notice",
       4,
       false,
       260,
       364,
       {{6, 74, 248, 36},
        {6, 114, 248, 16},
        {6, 114, 248, 80},
        {6, 198, 248, 8},
        {6, 206, 248, 60},
        {6, 270, 248, 8},
        {6, 278, 248, 62},
        {166, 346, 42, 12},
        false}},
      // 4 rows and the notice at 114..130, the chart at 132..212: 27 to spare, 13 and 14.
      {"four figures and the notice",
       4,
       true,
       260,
       364,
       {{6, 74, 248, 36},
        {6, 114, 248, 16},
        {6, 132, 248, 80},
        {6, 216, 248, 8},
        {6, 224, 248, 51},
        {6, 279, 248, 8},
        {6, 287, 248, 53},
        {166, 346, 42, 12},
        true}},
      // 7 rows, no notice: the chart moves up into its place, the 18 units it took go 9 and 9.
      {"full but for the notice",
       7,
       false,
       260,
       364,
       {{6, 74, 248, 63},
        {6, 141, 248, 16},
        {6, 141, 248, 80},
        {6, 225, 248, 8},
        {6, 233, 248, 47},
        {6, 284, 248, 8},
        {6, 292, 248, 48},
        {166, 346, 42, 12},
        false}},
      // 40 units wider and 50 taller: the wide ones grow by 40 (the chart too), OK moves right by
      // 40, the buttons down by 50, and the 50 go 25 and 25; the chart keeps its height.
      {"larger",
       7,
       true,
       300,
       414,
       {{6, 74, 288, 63},
        {6, 141, 288, 16},
        {6, 159, 288, 80},
        {6, 243, 288, 8},
        {6, 251, 288, 63},
        {6, 318, 288, 8},
        {6, 326, 288, 64},
        {206, 396, 42, 12},
        true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Placed> placed = Arrange(c.rows, c.notice, c.width, c.height);
    const auto at = [&placed](std::string_view name) {
      for (const Placed& item : placed) {
        if (item.control->name == name) return item;
      }
      ADD_FAILURE() << name << " not placed";
      return Placed{};
    };
    EXPECT_EQ(at("figures").rect, c.expected.figures);
    EXPECT_EQ(at("ledgerNotice").rect, c.expected.notice);
    EXPECT_EQ(at("ledgerNotice").shown, c.expected.notice_shown);
    EXPECT_EQ(at("chart").rect, c.expected.chart);
    EXPECT_TRUE(at("chart").shown);
    EXPECT_EQ(at("daysTitle").rect, c.expected.days_title);
    EXPECT_EQ(at("days").rect, c.expected.days);
    EXPECT_EQ(at("periodsTitle").rect, c.expected.periods_title);
    EXPECT_EQ(at("periods").rect, c.expected.periods);
    EXPECT_EQ(at("ok").rect, c.expected.ok);
    // What stands at the top and on the left does not move.
    EXPECT_EQ(at("budget").rect, Named("budget").rect);
    EXPECT_EQ(at("openFolder").rect.left, Named("openFolder").rect.left);
  }
}

// The chart stands between the figures (and the notice, when it is shown) and the tables, as
// tall as its display list is worked out for and, at the table's width, as wide; in every state
// a view can put the dialog in.
TEST(PlanDialogLayoutTest, TheChartStandsAboveTheTablesAtItsListsSize) {
  EXPECT_EQ(Named("chart").kind, Kind::kChart);
  EXPECT_EQ(Named("chart").rect.width, kChartWidth);
  EXPECT_EQ(Named("chart").rect.height, kChartHeight);
  for (const auto& [width, height] : {std::pair{kClientWidth, kClientHeight},
                                      std::pair{kClientWidth + 70, kClientHeight + 150}}) {
    for (int rows = 0; rows <= kFullFigureRows; ++rows) {
      for (bool notice : {false, true}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", " +
                     std::to_string(rows) + " figures, notice " + (notice ? "shown" : "hidden"));
        std::map<std::string_view, Placed> at;
        for (const Placed& item : Arrange(rows, notice, width, height)) {
          at.emplace(item.control->name, item);
        }
        const Rect chart = at.at("chart").rect;
        EXPECT_EQ(chart.height, kChartHeight);
        EXPECT_EQ(chart.width, kChartWidth + width - kClientWidth);
        const Rect figures = at.at("figures").rect;
        EXPECT_GE(chart.top, figures.top + figures.height);
        if (notice) {
          const Rect shown = at.at("ledgerNotice").rect;
          EXPECT_GE(chart.top, shown.top + shown.height);
        }
        EXPECT_LE(chart.top + chart.height, at.at("daysTitle").rect.top);
        EXPECT_LE(chart.top + chart.height, at.at("days").rect.top);
      }
    }
  }
}

TEST(PlanDialogLayoutTest, FigureRowsStandAtTheirPitchLabelBeforeValue) {
  const Rect area = Named("figures").rect;
  struct Case {
    int row;
    FigureRow expected;
  };
  // Labels from the area's left edge, 100 wide; values 4 further on, to its right edge.
  const std::vector<Case> cases{
      {0, {{6, 74, 100, 8}, {110, 74, 144, 8}}},
      {1, {{6, 83, 100, 8}, {110, 83, 144, 8}}},
      {6, {{6, 128, 100, 8}, {110, 128, 144, 8}}},
  };
  for (const Case& c : cases) {
    const FigureRow row = FigureRowAt(area, c.row);
    EXPECT_EQ(row.label, c.expected.label) << c.row;
    EXPECT_EQ(row.value, c.expected.value) << c.row;
  }
  // The values line up with the fields' boxes above them.
  EXPECT_EQ(FigureRowAt(area, 0).value.left, Named("fee").rect.left);
}

TEST(PlanDialogLayoutTest, DialogUnitsToPixels) {
  // Two pixels a unit at 96 dpi, both ways; 2.5 at 120 dpi, 3 at 144; half a pixel goes up.
  struct Case {
    int units;
    double dpi;
    int across;
    int down;
  };
  const std::vector<Case> cases{
      {0, 96, 0, 0},        {1, 96, 2, 2},  {260, 96, 520, 520}, {280, 96, 560, 560},
      {1, 120, 3, 3},       {2, 120, 5, 5}, {3, 120, 8, 8},      {260, 120, 650, 650},
      {280, 144, 840, 840}, {1, 72, 2, 2},  {3, 72, 5, 5},       {-3, 96, -6, -6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToPixelsX(c.units, c.dpi), c.across) << c.units << " at " << c.dpi;
    EXPECT_EQ(ToPixelsY(c.units, c.dpi), c.down) << c.units << " at " << c.dpi;
  }
  // The dialog: 520 x 728 pixels at 96 dpi.
  EXPECT_EQ(ToPixelsX(kClientWidth, 96), 520);
  EXPECT_EQ(ToPixelsY(kClientHeight, 96), 728);

  // Back: the whole units that fit.
  const std::vector<std::pair<std::pair<int, double>, int>> back{
      {{520, 96}, 260},  {{521, 96}, 260},  {{519, 96}, 259}, {{650, 120}, 260},
      {{652, 120}, 260}, {{649, 120}, 259}, {{0, 144}, 0},    {{840, 144}, 280},
  };
  for (const auto& [pixels, units] : back) {
    EXPECT_EQ(FromPixelsX(pixels.first, pixels.second), units) << pixels.first;
    EXPECT_EQ(FromPixelsY(pixels.first, pixels.second), units) << pixels.first;
  }
}

TEST(PlanDialogLayoutTest, RectanglesKeepTheirNeighboursInPixels) {
  // The figures' area at 96 dpi: every edge doubled.
  EXPECT_EQ(ToPixels(Rect{6, 74, 248, 63}, 96, 96), (Rect{12, 148, 496, 126}));
  // At 120 dpi the edges round on their own: 6 -> 15, 254 -> 635, 74 -> 185, 137 -> 342.5 -> 343.
  EXPECT_EQ(ToPixels(Rect{6, 74, 248, 63}, 120, 120), (Rect{15, 185, 620, 158}));
  // Controls that meet in units meet in pixels, at any dpi: the days' title on its table, OK
  // beside nothing but its gap to Cancel.
  const Rect title = Named("daysTitle").rect;
  const Rect days = Named("days").rect;
  ASSERT_EQ(title.top + title.height, days.top);
  for (double dpi : {96.0, 110.0, 120.0, 137.0, 144.0}) {
    const Rect title_px = ToPixels(title, dpi, dpi);
    const Rect days_px = ToPixels(days, dpi, dpi);
    EXPECT_EQ(title_px.top + title_px.height, days_px.top) << dpi;
    const Rect ok = ToPixels(Named("ok").rect, dpi, dpi);
    const Rect cancel = ToPixels(Named("cancel").rect, dpi, dpi);
    EXPECT_LT(ok.left + ok.width, cancel.left) << dpi;
  }
}

}  // namespace
}  // namespace ombrisk::plan_layout
