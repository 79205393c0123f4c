// The plan's dialog's layout table as both front ends use it: its four pages, every control
// inside its page's area or the client area and none on top of another on the same page, in
// every state the dialog can be in, at its smallest and larger; a dialog that fits the small
// screens people have; names that find their control; a tab order of exactly the controls that
// take the focus, the fields first; each field's label on its row, left of it and just before
// it; the texts, fonts and ids the front ends show and look up; and dialog units that turn into
// the right pixels.
#include "window/plan_dialog_layout.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <optional>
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
  return kind == Kind::kField || kind == Kind::kButton || kind == Kind::kTable ||
         kind == Kind::kPages || kind == Kind::kChoice || kind == Kind::kTick ||
         kind == Kind::kTickTable;
}

const Control& Named(std::string_view name) {
  const Control* control = Find(name);
  EXPECT_NE(control, nullptr) << name;
  static const Control kNothing{.name = "", .kind = Kind::kLabel, .text = "", .rect = {}};
  return control != nullptr ? *control : kNothing;
}

// Shown controls inside their area (the client area for the dialog's own, the page's area for
// a page's) and none over another on the same page or on the dialog itself; the figure rows
// inside their area and on top of nothing else either. The page area, where the table's dialog
// has it, inside the page control.
void ExpectInsideAndApart(const std::vector<Placed>& placed, int rows, int width, int height,
                          Size page) {
  std::map<Page, std::vector<std::pair<std::string, Area>>> areas;
  for (const Placed& item : placed) {
    if (!item.shown) continue;
    const Area area = AreaOf(item.rect);
    const std::string name(item.control->name);
    const Area outer = item.control->page == Page::kNone ? Area{0, 0, width, height}
                                                         : Area{0, 0, page.width, page.height};
    EXPECT_TRUE(Within(area, outer))
        << name << " at " << Describe(area) << " is not inside " << Describe(outer);
    auto& on_its_page = areas[item.control->page];
    if (item.control->kind == Kind::kPages) {
      const Size nominal = PageSize(width, height);
      const Area page_area{kPageArea.left, kPageArea.top, kPageArea.left + nominal.width,
                           kPageArea.top + nominal.height};
      EXPECT_TRUE(Within(page_area, area))
          << "the page area " << Describe(page_area) << " is not inside " << Describe(area);
    }
    if (item.control->kind != Kind::kFigures) {
      EXPECT_FALSE(Empty(area)) << name << " has no room";
      on_its_page.emplace_back(name, area);
      continue;
    }
    for (int row = 0; row < rows; ++row) {
      const FigureRow figure = FigureRowAt(item.rect, row);
      EXPECT_TRUE(Within(AreaOf(figure.label), area)) << "figure label " << row;
      EXPECT_TRUE(Within(AreaOf(figure.value), area)) << "figure value " << row;
      on_its_page.emplace_back("figure label " + std::to_string(row), AreaOf(figure.label));
      on_its_page.emplace_back("figure value " + std::to_string(row), AreaOf(figure.value));
    }
  }
  for (const auto& [where, list] : areas) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      for (std::size_t j = i + 1; j < list.size(); ++j) {
        const Area overlap = Overlap(list[i].second, list[j].second);
        EXPECT_TRUE(Empty(overlap))
            << list[i].first << " and " << list[j].first << " overlap at " << Describe(overlap);
      }
    }
  }
}

TEST(PlanDialogLayoutTest, EveryControlLiesInsideItsAreaAndNoneOverAnother) {
  const Size nominal{kPageArea.width, kPageArea.height};
  // The table itself: the fullest dialog.
  ExpectInsideAndApart(Arrange(kFullFigureRows, true), kFullFigureRows, kClientWidth, kClientHeight,
                       nominal);
  std::vector<Placed> as_the_table;
  for (const Control& control : Controls()) as_the_table.push_back({&control, control.rect, true});
  ExpectInsideAndApart(as_the_table, kFullFigureRows, kClientWidth, kClientHeight, nominal);
  // Every state a view can put it in: at its smallest, at larger sizes (both front ends let the
  // user make it larger), and with a page area a little smaller or larger than the table's, as
  // a toolkit's page control may leave it at the smallest size.
  struct Sizes {
    int width, height;
    std::optional<Size> page;
  };
  const std::vector<Sizes> sizes{
      {kClientWidth, kClientHeight, std::nullopt},
      {kClientWidth + 70, kClientHeight + 150, std::nullopt},
      {kClientWidth + 1, kClientHeight + 1, std::nullopt},
      {kClientWidth * 2, kClientHeight * 2, std::nullopt},
      {kClientWidth, kClientHeight, Size{kPageArea.width - 4, kPageArea.height - 8}},
      {kClientWidth, kClientHeight, Size{kPageArea.width + 2, kPageArea.height + 4}},
  };
  for (const Sizes& size : sizes) {
    for (int rows = 0; rows <= kFullFigureRows; ++rows) {
      for (bool notice : {false, true}) {
        SCOPED_TRACE(
            std::to_string(size.width) + " x " + std::to_string(size.height) + ", page " +
            (size.page
                 ? std::to_string(size.page->width) + " x " + std::to_string(size.page->height)
                 : std::string("as the dialog's")) +
            ", " + std::to_string(rows) + " figures, notice " + (notice ? "shown" : "hidden"));
        const Size page = size.page.value_or(PageSize(size.width, size.height));
        ExpectInsideAndApart(Arrange(rows, notice, size.width, size.height, size.page), rows,
                             size.width, size.height, page);
      }
    }
  }
}

// The dialog at its smallest, with its frame and caption (at most 8 pixels a side and a caption
// of 32, at 100 %; scaled with the screen), stands inside the work area of the small screens
// people have: 1366 x 768 at 100 % and 1920 x 1080 at 150 %, each with a panel of 48 pixels; and
// it is no larger than 600 x 560 pixels at 100 %.
TEST(PlanDialogLayoutTest, TheSmallestDialogFitsTheSmallScreens) {
  EXPECT_LE(ToPixelsX(kClientWidth, 96), 600);
  EXPECT_LE(ToPixelsY(kClientHeight, 96), 560);
  struct Screen {
    int width, height;
    double dpi;
  };
  for (const Screen& screen : {Screen{1366, 768, 96}, Screen{1920, 1080, 144},
                               Screen{1280, 720, 96}, Screen{1024, 768, 96}}) {
    SCOPED_TRACE(std::to_string(screen.width) + " x " + std::to_string(screen.height) + " at " +
                 std::to_string(screen.dpi));
    const double scale = screen.dpi / 96.0;
    const int frame_across = static_cast<int>(std::ceil(2 * 8 * scale));
    const int frame_down = static_cast<int>(std::ceil((32 + 8 + 8) * scale));
    EXPECT_LE(ToPixelsX(kClientWidth, screen.dpi) + frame_across, screen.width);
    EXPECT_LE(ToPixelsY(kClientHeight, screen.dpi) + frame_down, screen.height - 48);
  }
}

// Four pages, in their tabs' order; every control of a page is on one the dialog has, the
// table makes them page by page in that order and the dialog's own last; each page has a
// control to take the focus when the user turns to it; the buttons and the page control stand
// on the dialog, seen on every page.
TEST(PlanDialogLayoutTest, ThePagesHoldTheirControlsAndTheButtonsStandOutside) {
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 4U);
  EXPECT_EQ(pages[0].page, Page::kPlan);
  EXPECT_EQ(pages[0].caption, "План");
  EXPECT_EQ(pages[1].page, Page::kTariff);
  EXPECT_EQ(pages[1].caption, "Тариф");
  EXPECT_EQ(pages[2].page, Page::kPeriod);
  EXPECT_EQ(pages[2].caption, "Период");
  EXPECT_EQ(pages[3].page, Page::kPast);
  EXPECT_EQ(pages[3].caption, "Прошлые периоды");
  EXPECT_EQ(IndexOf(Page::kPlan), 0);
  EXPECT_EQ(IndexOf(Page::kTariff), 1);
  EXPECT_EQ(IndexOf(Page::kPeriod), 2);
  EXPECT_EQ(IndexOf(Page::kPast), 3);
  EXPECT_EQ(IndexOf(Page::kNone), -1);
  std::set<std::string_view> page_names;
  for (const PageInfo& page : pages) {
    EXPECT_TRUE(page_names.insert(page.name).second) << page.name;
    EXPECT_EQ(Find(page.name), nullptr) << page.name << " is also a control's name";
  }

  std::map<std::string, Page> expected{
      {"startDayLabel", Page::kPlan},
      {"startDay", Page::kPlan},
      {"feeLabel", Page::kPlan},
      {"fee", Page::kPlan},
      {"includedMbLabel", Page::kPlan},
      {"includedMb", Page::kPlan},
      {"budgetLabel", Page::kPlan},
      {"budget", Page::kPlan},
      {"networksTitle", Page::kPlan},
      {"networks", Page::kPlan},
      {"networksNote", Page::kPlan},
      {"period", Page::kPeriod},
      {"figures", Page::kPeriod},
      {"operatorTitle", Page::kPeriod},
      {"operatorMbLabel", Page::kPeriod},
      {"operatorMb", Page::kPeriod},
      {"operatorRoublesLabel", Page::kPeriod},
      {"operatorRoubles", Page::kPeriod},
      {"correct", Page::kPeriod},
      {"takeBack", Page::kPeriod},
      {"ledgerNotice", Page::kPeriod},
      {"chart", Page::kPeriod},
      {"daysTitle", Page::kPeriod},
      {"days", Page::kPeriod},
      {"correctionsTitle", Page::kPeriod},
      {"corrections", Page::kPeriod},
      {"periodsTitle", Page::kPast},
      {"periods", Page::kPast},
      {"openFolder", Page::kNone},
      {"ok", Page::kNone},
      {"cancel", Page::kNone},
      {"pages", Page::kNone},
  };
  for (const char* name :
       {"bandsTitle",        "startHeader",     "endHeader",        "priceInHeader",
        "priceOutHeader",    "roundingKbLabel", "roundingKb",       "roundingScope",
        "directionsLabel",   "directions",      "firstUnitKbLabel", "firstUnitKb",
        "countingLabel",     "counting",        "megabyteLabel",    "megabyte",
        "afterPackageLabel", "afterPackage",    "blockMbLabel",     "blockMb",
        "blockPriceLabel",   "blockPrice",      "blockCountLabel",  "blockCount",
        "afterBlocksLabel",  "afterBlocks",     "feeRuleLabel",     "feeRule"}) {
    expected.emplace(name, Page::kTariff);
  }
  for (int band = 1; band <= 4; ++band) {
    for (const char* part : {"Label", "Start", "End", "PriceIn", "PriceOut", "Package"}) {
      expected.emplace("band" + std::to_string(band) + part, Page::kTariff);
    }
  }
  std::map<std::string, Page> seen;
  std::vector<int> order;  // the page index of each control in the table's order; 4 the dialog's
  for (const Control& control : Controls()) {
    seen.emplace(control.name, control.page);
    order.push_back(control.page == Page::kNone ? 4 : IndexOf(control.page));
  }
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_EQ(Controls().back().kind, Kind::kPages);
  for (const PageInfo& page : pages) {
    const auto order_of_tab = TabOrder();
    const bool has_focus = std::any_of(order_of_tab.begin(), order_of_tab.end(), [&](auto name) {
      const Control* control = Find(name);
      return control != nullptr && control->page == page.page;
    });
    EXPECT_TRUE(has_focus) << page.caption << " has nothing to take the focus";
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
       {"startDay",        "fee",          "includedMb",   "budget",     "period",
        "figures",         "ledgerNotice", "chart",        "days",       "periods",
        "daysTitle",       "periodsTitle", "openFolder",   "ok",         "cancel",
        "pages",           "band1Start",   "band4Package", "feeRule",    "operatorMb",
        "operatorRoubles", "correct",      "takeBack",     "corrections"}) {
    EXPECT_NE(Find(name), nullptr) << name;
  }
  for (std::string_view name : {"", "StartDay", "startday", "fee ", "figure", "Label3"}) {
    EXPECT_EQ(Find(name), nullptr) << '"' << name << '"';
  }
}

TEST(PlanDialogLayoutTest, TabOrderIsThePagesControlsThenTheButtonsThenThePageControl) {
  const auto order = TabOrder();
  // The plan's fields; the tariff's, band by band across and then down its rows; the period's
  // boxes, buttons and tables; the past periods'; the buttons below and the tabs.
  std::vector<std::string> expected{"startDay", "fee", "includedMb", "budget", "networks"};
  for (int band = 1; band <= 4; ++band) {
    for (const char* part : {"Start", "End", "PriceIn", "PriceOut", "Package"}) {
      expected.push_back("band" + std::to_string(band) + part);
    }
  }
  for (const char* name :
       {"roundingKb",  "roundingScope", "directions",  "firstUnitKb",     "counting",
        "megabyte",    "afterPackage",  "blockMb",     "blockPrice",      "blockCount",
        "afterBlocks", "feeRule",       "operatorMb",  "operatorRoubles", "correct",
        "takeBack",    "days",          "corrections", "periods",         "openFolder",
        "ok",          "cancel",        "pages"}) {
    expected.emplace_back(name);
  }
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.end()), expected);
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
    EXPECT_TRUE(field.kind == Kind::kField || field.kind == Kind::kChoice) << field.name;
    EXPECT_TRUE(labels.emplace(field.name, label.name).second) << field.name << " named twice";
    // Left of the field, and within the field's height.
    EXPECT_LE(label.rect.left + label.rect.width, field.rect.left);
    EXPECT_GE(label.rect.top, field.rect.top);
    EXPECT_LE(label.rect.top + label.rect.height, field.rect.top + field.rect.height);
  }
  const std::map<std::string_view, std::string_view> expected{
      {"startDay", "startDayLabel"},
      {"fee", "feeLabel"},
      {"includedMb", "includedMbLabel"},
      {"budget", "budgetLabel"},
      {"band1Start", "band1Label"},
      {"band2Start", "band2Label"},
      {"band3Start", "band3Label"},
      {"band4Start", "band4Label"},
      {"roundingKb", "roundingKbLabel"},
      {"directions", "directionsLabel"},
      {"firstUnitKb", "firstUnitKbLabel"},
      {"counting", "countingLabel"},
      {"megabyte", "megabyteLabel"},
      {"afterPackage", "afterPackageLabel"},
      {"blockMb", "blockMbLabel"},
      {"blockPrice", "blockPriceLabel"},
      {"blockCount", "blockCountLabel"},
      {"afterBlocks", "afterBlocksLabel"},
      {"feeRule", "feeRuleLabel"},
      {"operatorMb", "operatorMbLabel"},
      {"operatorRoubles", "operatorRoublesLabel"},
  };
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
      {"bandsTitle", "Часы со своей ценой (руб за Мб):"},
      {"startHeader", "С"},
      {"endHeader", "До"},
      {"priceInHeader", "Принято"},
      {"priceOutHeader", "Отправлено"},
      {"band1Label", "Часы 1:"},
      {"band4Label", "Часы 4:"},
      {"band2Package", "из пакета"},
      {"roundingKbLabel", "Округление (Кб):"},
      {"directionsLabel", "Направления:"},
      {"firstUnitKbLabel", "Первая единица (Кб):"},
      {"countingLabel", "Считать трафик:"},
      {"megabyteLabel", "Мегабайт:"},
      {"afterPackageLabel", "Сверх пакета:"},
      {"blockMbLabel", "Блок (Мб):"},
      {"blockPriceLabel", "Цена блока (руб):"},
      {"blockCountLabel", "Блоков за период:"},
      {"afterBlocksLabel", "Затем:"},
      {"feeRuleLabel", "Плата берётся:"},
      {"operatorTitle", "Счёт оператора:"},
      {"operatorMbLabel", "Мб:"},
      {"operatorRoublesLabel", "Руб:"},
      {"correct", "Учесть"},
      {"takeBack", "Отменить"},
      {"correctionsTitle", "Поправки"},
      {"networksTitle", "Сети плана"},
      {"networksNote", "Без отметок: считается выбранный в окне интерфейс"},
      // The operator's boxes start empty, whatever the view.
      {"operatorMb", ""},
      {"operatorRoubles", ""},
  };
  PlanDialogView view;
  view.fields = {"5", "300", "1024", "1000"};
  view.fields.tariff.bands[0] = {"01:00", "08:00", "0", "0,5", false};
  view.fields.tariff.bands[3].price_out = "7";
  view.fields.tariff.rounding_kb = "100";
  view.fields.tariff.first_unit_kb = "1024";
  view.fields.tariff.block_mb = "500";
  view.fields.tariff.block_price = "150";
  view.fields.tariff.block_count = "5";
  view.period = "Период: 05.03.2027 - 04.04.2027";
  view.ledger_notice = "Журнал не записывается: нет места на диске.";
  for (const auto& [name, text] : fixed) EXPECT_EQ(TextOf(Named(name), view), text) << name;
  const std::vector<std::pair<std::string_view, std::string_view>> from_the_view{
      {"startDay", "5"},
      {"fee", "300"},
      {"includedMb", "1024"},
      {"budget", "1000"},
      {"band1Start", "01:00"},
      {"band1End", "08:00"},
      {"band1PriceIn", "0"},
      {"band1PriceOut", "0,5"},
      {"band4PriceOut", "7"},
      {"band2Start", ""},
      {"roundingKb", "100"},
      {"firstUnitKb", "1024"},
      {"blockMb", "500"},
      {"blockPrice", "150"},
      {"blockCount", "5"},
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
    } else if (control.name == "corrections") {
      EXPECT_EQ(control.view_table, &PlanDialogView::corrections);
    } else if (control.name == "networks") {
      EXPECT_EQ(control.view_table, &PlanDialogView::networks);
    } else {
      EXPECT_EQ(control.view_table, nullptr) << control.name;
    }
    // Only the networks' list has a tick on each row, and it is a tick table.
    EXPECT_EQ(control.kind == Kind::kTickTable, control.name == "networks") << control.name;
    EXPECT_EQ(control.row_ticks != nullptr, control.name == "networks") << control.name;
  }
}

// What the user types, ticks and picks goes back into the part of the fields its control
// shows, and each part has its one control: every box typed with its own name, every tick
// cleared, every choice at its last item, against the fields written out by hand.
TEST(PlanDialogLayoutTest, EachControlHandsBackItsOwnPartOfTheFields) {
  PlanFields typed;
  CorrectionFields operator_typed;
  std::map<std::string, int> parts;  // how many controls each part of the fields has
  for (const Control& control : Controls()) {
    if (std::string* text = TextIn(control, typed)) {
      EXPECT_EQ(TextIn(control, operator_typed), nullptr) << control.name;
      *text = std::string(control.name);
      ++parts[std::string(control.name)];
    } else if (std::string* box = TextIn(control, operator_typed)) {
      *box = std::string(control.name);
    }
    if (bool* tick = TickIn(control, typed)) {
      EXPECT_EQ(control.kind, Kind::kTick) << control.name;
      *tick = false;
    }
    if (int* choice = ChoiceIn(control, typed)) {
      EXPECT_EQ(control.kind, Kind::kChoice) << control.name;
      ASSERT_FALSE(control.items.empty()) << control.name;
      *choice = static_cast<int>(control.items.size()) - 1;
    }
    if (std::vector<NetworkTick>* ticks = TicksIn(control, typed)) {
      EXPECT_EQ(control.kind, Kind::kTickTable) << control.name;
      ticks->push_back({std::string(control.name), true});
      ++parts[std::string(control.name)];
    }
    // The const view of the same fields finds the same part.
    const PlanFields& read = typed;
    if (const std::string* text = TextIn(control, read)) {
      EXPECT_EQ(*text, control.name);
    }
    EXPECT_EQ(TicksIn(control, read), TicksIn(control, typed)) << control.name;
  }
  PlanFields expected{"startDay", "fee", "includedMb", "budget"};
  expected.networks = {{"networks", true}};
  for (int band = 0; band < 4; ++band) {
    const std::string name = "band" + std::to_string(band + 1);
    expected.tariff.bands[static_cast<std::size_t>(band)] = {
        name + "Start", name + "End", name + "PriceIn", name + "PriceOut", false};
  }
  TariffFields& tariff = expected.tariff;
  tariff.rounding_kb = "roundingKb";
  tariff.rounding_scope = 2;  // за сессию, за час, за день
  tariff.directions = 1;      // вместе, отдельно
  tariff.first_unit_kb = "firstUnitKb";
  tariff.counting = 2;       // both, received, the larger
  tariff.megabyte = 1;       // binary, decimal
  tariff.after_package = 2;  // each megabyte, blocks, speed cut
  tariff.block_mb = "blockMb";
  tariff.block_price = "blockPrice";
  tariff.block_count = "blockCount";
  tariff.after_blocks = 1;  // each megabyte, nothing
  tariff.fee_rule = 2;      // once, a traffic day, a calendar day
  EXPECT_EQ(typed, expected);
  EXPECT_EQ(operator_typed, (CorrectionFields{"operatorMb", "operatorRoubles"}));
  for (const auto& [name, count] : parts) EXPECT_EQ(count, 1) << name;
  EXPECT_EQ(parts.size(), 4U + 4U * 4U + 5U + 1U);
  // A choice's list is the tariff's own, item for item.
  EXPECT_EQ(Named("afterPackage").items.size(), std::size(tariff_dialog::kAfterPackageChoices));
  EXPECT_EQ(Named("feeRule").items.front(), "раз за период");
  EXPECT_EQ(Named("megabyte").items.back(), "1 000 000 байт");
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
      {"period", FontRole::kPeriod},        {"figures", FontRole::kFigures},
      {"daysTitle", FontRole::kFigures},    {"correctionsTitle", FontRole::kFigures},
      {"periodsTitle", FontRole::kFigures}, {"networksTitle", FontRole::kFigures},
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
// table. On the period's page: the figures 9 units a row from 18, the operator's column beside
// them down to 67; 4 units below the lower of the two the notice (16 tall), 2 below that the
// chart (80 tall, as its display list, 20 from the left: in the middle of the 276 units), 4
// below it the days' and the corrections' titles side by side (8), their tables under them down
// to 6 above the page's bottom at 234. On the past page the periods' title at 6 and their table
// from 14 down to 228. On the dialog the page control from 4 down to 8 above the buttons at 262
// (12 tall, 6 from the bottom of 280).
TEST(PlanDialogLayoutTest, TheTablesTakeWhatTheFiguresAndTheNoticeLeave) {
  struct Expected {
    Rect figures, notice, chart, days_title, days, corrections, periods, ok, pages;
    bool notice_shown;
  };
  struct Case {
    const char* what;
    int rows;
    bool notice;
    int width, height;
    std::optional<Size> page;
    Expected expected;
  };
  const std::vector<Case> cases{
      // 9 rows end at 99, the notice at 103..119, the chart at 121..201, the titles at 205,
      // the tables 213..228.
      {"full",
       9,
       true,
       300,
       280,
       std::nullopt,
       {{6, 18, 192, 81},
        {6, 103, 276, 16},
        {20, 121, 248, 80},
        {6, 205, 192, 8},
        {6, 213, 192, 15},
        {202, 213, 80, 15},
        {6, 14, 276, 214},
        {206, 262, 42, 12},
        {4, 4, 292, 250},
        true}},
      // 4 rows end at 54, above the column's 67; no notice: the chart at 71..151, the titles
      // at 155, the tables from 163 to 228: the 15 of the table and the 50 the figures and
      // the notice left.
      {"four figures, no notice",
       4,
       false,
       300,
       280,
       std::nullopt,
       {{6, 18, 192, 36},
        {6, 71, 276, 16},
        {20, 71, 248, 80},
        {6, 155, 192, 8},
        {6, 163, 192, 65},
        {202, 163, 80, 65},
        {6, 14, 276, 214},
        {206, 262, 42, 12},
        {4, 4, 292, 250},
        false}},
      // 4 rows and the notice at 71..87, the chart at 89..169, the titles at 173, the tables
      // 181..228.
      {"four figures and the notice",
       4,
       true,
       300,
       280,
       std::nullopt,
       {{6, 18, 192, 36},
        {6, 71, 276, 16},
        {20, 89, 248, 80},
        {6, 173, 192, 8},
        {6, 181, 192, 47},
        {202, 181, 80, 47},
        {6, 14, 276, 214},
        {206, 262, 42, 12},
        {4, 4, 292, 250},
        true}},
      // 9 rows, no notice: the chart moves up into its place, the tables get its 18 units.
      {"full but for the notice",
       9,
       false,
       300,
       280,
       std::nullopt,
       {{6, 18, 192, 81},
        {6, 103, 276, 16},
        {20, 103, 248, 80},
        {6, 187, 192, 8},
        {6, 195, 192, 33},
        {202, 195, 80, 33},
        {6, 14, 276, 214},
        {206, 262, 42, 12},
        {4, 4, 292, 250},
        false}},
      // 40 units wider and 50 taller: the wide ones grow by 40 (the chart too), the column,
      // the corrections and OK move right by 40, the buttons down by 50, and the tables take
      // the 50; the chart keeps its height.
      {"larger",
       9,
       true,
       340,
       330,
       std::nullopt,
       {{6, 18, 232, 81},
        {6, 103, 316, 16},
        {20, 121, 288, 80},
        {6, 205, 232, 8},
        {6, 213, 232, 65},
        {242, 213, 80, 65},
        {6, 14, 316, 264},
        {246, 312, 42, 12},
        {4, 4, 332, 300},
        true}},
      // A page control that leaves 8 units less down and 4 less across than the table's: the
      // tables give up the 8.
      {"a smaller page area",
       9,
       true,
       300,
       280,
       Size{284, 226},
       {{6, 18, 188, 81},
        {6, 103, 272, 16},
        {20, 121, 244, 80},
        {6, 205, 188, 8},
        {6, 213, 188, 7},
        {198, 213, 80, 7},
        {6, 14, 272, 206},
        {206, 262, 42, 12},
        {4, 4, 292, 250},
        true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Placed> placed = Arrange(c.rows, c.notice, c.width, c.height, c.page);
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
    EXPECT_EQ(at("corrections").rect, c.expected.corrections);
    // The corrections' title stands over its list, level with the days'.
    EXPECT_EQ(at("correctionsTitle").rect.top, c.expected.days_title.top);
    EXPECT_EQ(at("correctionsTitle").rect.left, c.expected.corrections.left);
    EXPECT_EQ(at("periods").rect, c.expected.periods);
    EXPECT_EQ(at("ok").rect, c.expected.ok);
    EXPECT_EQ(at("pages").rect, c.expected.pages);
    // What stands at the top and on the left does not move; the operator's column keeps its
    // distance from the right.
    EXPECT_EQ(at("budget").rect, Named("budget").rect);
    EXPECT_EQ(at("feeRule").rect, Named("feeRule").rect);
    EXPECT_EQ(at("periodsTitle").rect.top, Named("periodsTitle").rect.top);
    EXPECT_EQ(at("openFolder").rect.left, Named("openFolder").rect.left);
    EXPECT_EQ(at("operatorMb").rect.top, Named("operatorMb").rect.top);
    EXPECT_EQ(at("operatorMb").rect.left, c.expected.corrections.left + 22);
    EXPECT_EQ(at("cancel").rect.left + at("cancel").rect.width, c.width - 6);
    EXPECT_EQ(at("cancel").rect.top + at("cancel").rect.height, c.height - 6);
  }
}

// The chart stands between the figures (and the notice, when it is shown) and the tables, as
// tall as its display list is worked out for and, at the table's width, as wide; in every state
// a view can put the dialog in.
// Under the plan's four fields: the networks' title, their list as tall as the page leaves it,
// and the line on what no tick means at the page's foot; a taller or wider dialog gives the list
// the room and keeps the line at the foot.
TEST(PlanDialogLayoutTest, TheNetworksStandUnderThePlansFieldsAndTakeTheRoomLeft) {
  struct Case {
    const char* what;
    int width, height;
    Rect title, list, note;
  };
  // The page is 288 x 234 at the table's size: margins of 6, the last field ends at 6 + 3 * 13
  // + 11 = 56; the title 8 below it, the list 2 under the title, the note 6 above the foot and
  // the list 4 above the note.
  const std::vector<Case> cases{
      {"the table's size", 300, 280, {6, 64, 276, 8}, {6, 74, 276, 142}, {6, 220, 276, 8}},
      {"60 taller, 40 wider", 340, 340, {6, 64, 316, 8}, {6, 74, 316, 202}, {6, 280, 316, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Placed> placed = Arrange(kFullFigureRows, true, c.width, c.height);
    const auto at = [&](std::string_view name) {
      for (const Placed& item : placed) {
        if (item.control->name == name) return item.rect;
      }
      ADD_FAILURE() << name;
      return Rect{};
    };
    EXPECT_EQ(at("networksTitle"), c.title);
    EXPECT_EQ(at("networks"), c.list);
    EXPECT_EQ(at("networksNote"), c.note);
    const Rect budget = at("budget");
    EXPECT_GT(c.title.top, budget.top + budget.height);
  }
  // Each row's tick is the fields' own, and the list is a tab stop straight after the fields.
  PlanFields fields;
  fields.networks = {{"home", false}, {"sim", true}};
  EXPECT_EQ(TicksIn(Named("networks"), fields), &fields.networks);
  EXPECT_EQ(TicksIn(Named("budget"), fields), nullptr);
  EXPECT_EQ(TicksIn(Named("days"), fields), nullptr);
}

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
  // Labels from the area's left edge, 100 wide; values 4 further on, to its right edge at 198,
  // short of the operator's column.
  const std::vector<Case> cases{
      {0, {{6, 18, 100, 8}, {110, 18, 88, 8}}},
      {1, {{6, 27, 100, 8}, {110, 27, 88, 8}}},
      {8, {{6, 90, 100, 8}, {110, 90, 88, 8}}},
  };
  for (const Case& c : cases) {
    const FigureRow row = FigureRowAt(area, c.row);
    EXPECT_EQ(row.label, c.expected.label) << c.row;
    EXPECT_EQ(row.value, c.expected.value) << c.row;
  }
  // The values line up with the fields' boxes on the plan's page.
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
  // The dialog: 600 x 560 pixels at 96 dpi.
  EXPECT_EQ(ToPixelsX(kClientWidth, 96), 600);
  EXPECT_EQ(ToPixelsY(kClientHeight, 96), 560);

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
