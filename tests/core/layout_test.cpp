// The layout table: every control of the window with its place, text and look.
#include "window/layout.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ombrisk::layout {
namespace {

struct Expected {
  std::string_view name;
  Kind kind;
  std::string_view text;
  Rect rect;
};

TEST(LayoutTest, ListsEveryControlTopToBottomWithKindTextAndRectangle) {
  const std::vector<Expected> expected{
      {"Combo1", Kind::kComboBox, "Выберете интерфейс", {120, 120, 4215, 315}},
      {"Label3", Kind::kLabel, "Принято:", {120, 480, 750, 210}},
      {"Command1", Kind::kButton, "Обновить", {2640, 480, 855, 375}},
      {"cmdHide", Kind::kButton, "Скрыть", {3480, 480, 855, 375}},
      {"Label4", Kind::kLabel, "Отправлено:", {120, 720, 1065, 210}},
      {"Label8", Kind::kLabel, "Цена 1 Мб. входяших данных (руб)", {120, 1080, 2595, 195}},
      {"Text1", Kind::kTextBox, "0.0", {3000, 1080, 495, 195}},
      {"Label7", Kind::kLabel, "Цена 1 Мб. переданных данных (руб)", {120, 1320, 2805, 195}},
      {"Text2", Kind::kTextBox, "0.0", {3000, 1320, 495, 195}},
      {"Line2", Kind::kLine, "", {120, 1560, 4200, 0}},
      {"Check_autoStart", Kind::kCheckBox, "Автозагрузка", {120, 1680, 1455, 255}},
      {"lblMoney1(0)", Kind::kLabel, "Стоимость за сессию: 0 руб.", {2160, 1680, 2175, 480}},
      {"Label1(0)", Kind::kLabel, "Сайт бесплатно: ", {120, 1965, 1290, 195}},
      {"Label1(1)", Kind::kLabel, "www.vellicor.ru", {120, 2160, 1350, 195}},
  };
  const auto controls = Controls();
  ASSERT_EQ(controls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(controls[i].name, expected[i].name);
    EXPECT_EQ(controls[i].kind, expected[i].kind);
    EXPECT_EQ(controls[i].text, expected[i].text);
    EXPECT_EQ(controls[i].rect.left, expected[i].rect.left);
    EXPECT_EQ(controls[i].rect.top, expected[i].rect.top);
    EXPECT_EQ(controls[i].rect.width, expected[i].rect.width);
    EXPECT_EQ(controls[i].rect.height, expected[i].rect.height);
  }
}

TEST(LayoutTest, TheLineRunsAcrossFrom120To4320At1560) {
  const Control* line = Find("Line2");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->rect.left, 120);
  EXPECT_EQ(line->rect.top, 1560);
  EXPECT_EQ(line->rect.left + line->rect.width, 4320);
  EXPECT_EQ(line->rect.top + line->rect.height, 1560);
}

TEST(LayoutTest, FiguresAndCostHaveTheirFontsAndColoursTheRestTheDefaults) {
  for (std::string_view name : {"Label3", "Label4"}) {
    const Control* c = Find(name);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->font.has_value()) << name;
    EXPECT_EQ(c->font->face, "Arial");
    EXPECT_DOUBLE_EQ(c->font->points, 8.25);
    EXPECT_TRUE(c->font->bold);
    EXPECT_EQ(c->font->charset, 204);
    EXPECT_FALSE(c->fore_color.has_value());
  }

  const Control* money = Find("lblMoney1(0)");
  ASSERT_NE(money, nullptr);
  ASSERT_TRUE(money->font.has_value());
  EXPECT_EQ(money->font->face, "Tahoma");
  EXPECT_DOUBLE_EQ(money->font->points, 9.75);
  EXPECT_TRUE(money->font->bold);
  EXPECT_EQ(money->font->charset, 204);
  ASSERT_TRUE(money->fore_color.has_value());
  EXPECT_EQ(money->fore_color->r, 128);
  EXPECT_EQ(money->fore_color->g, 0);
  EXPECT_EQ(money->fore_color->b, 128);

  for (std::string_view name : {"Label1(0)", "Label1(1)"}) {
    const Control* c = Find(name);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->fore_color.has_value()) << name;
    EXPECT_EQ(c->fore_color->r, 0);
    EXPECT_EQ(c->fore_color->g, 0);
    EXPECT_EQ(c->fore_color->b, 128);
    EXPECT_FALSE(c->font.has_value());
  }

  for (std::string_view name :
       {"Combo1", "Command1", "cmdHide", "Label8", "Text1", "Label7", "Text2", "Check_autoStart"}) {
    const Control* c = Find(name);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->font.has_value()) << name;
    EXPECT_FALSE(c->fore_color.has_value()) << name;
  }
}

TEST(LayoutTest, AlignmentSizingBordersAndWrapping) {
  struct Look {
    std::string_view name;
    Align align;
    bool auto_size;
    bool border;
    bool word_wrap;
  };
  const std::vector<Look> looks{
      {"Combo1", Align::kLeft, false, true, false},
      {"Label3", Align::kLeft, true, true, false},
      {"Label4", Align::kLeft, true, true, false},
      {"Label8", Align::kLeft, true, true, false},
      {"Text1", Align::kCenter, false, false, false},
      {"Label7", Align::kCenter, true, true, false},
      {"Text2", Align::kCenter, false, false, false},
      {"lblMoney1(0)", Align::kCenter, false, true, true},
      {"Label1(0)", Align::kLeft, true, true, false},
      {"Label1(1)", Align::kLeft, true, true, false},
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.name);
    const Control* c = Find(look.name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->align, look.align);
    EXPECT_EQ(c->auto_size, look.auto_size);
    EXPECT_EQ(c->border, look.border);
    EXPECT_EQ(c->word_wrap, look.word_wrap);
  }
}

TEST(LayoutTest, WindowTimerMenuAndMakersHost) {
  EXPECT_EQ(kWindowCaption, "Tarvelin ® by Mossery");
  EXPECT_EQ(kClientWidth, 4425);
  EXPECT_EQ(kClientHeight, 2400);
  EXPECT_EQ(kTimerIntervalMs, 200);
  EXPECT_EQ(kMenuCaption, "&SysTray");
  EXPECT_EQ(kMenuRestore, "&Restore");
  EXPECT_EQ(kMenuExit, "&Exit");
  // A bare host name: the link adds the scheme.
  EXPECT_EQ(kMakerHost.find_first_of(":/\\ \""), std::string_view::npos);
  EXPECT_EQ(Find("Label1(1)")->text, kMakerHost);
}

TEST(LayoutTest, TabOrderStartsAtTheOutgoingPrice) {
  const auto order = TabOrder();
  EXPECT_EQ(std::vector<std::string_view>(order.begin(), order.end()),
            (std::vector<std::string_view>{"Text2", "Text1", "Combo1", "Check_autoStart", "cmdHide",
                                           "Command1"}));
  for (std::string_view name : order) EXPECT_NE(Find(name), nullptr) << name;
}

TEST(LayoutTest, FindAnswersUnknownNamesWithNothing) {
  EXPECT_EQ(Find("Timer2"), nullptr);
  EXPECT_EQ(Find("Label1"), nullptr);
  EXPECT_EQ(Find(""), nullptr);
}

TEST(LayoutTest, TwipsToPixels) {
  struct Case {
    int twips;
    double dpi;
    int pixels;
  };
  for (const Case& c : std::vector<Case>{{15, 96, 1},
                                         {4425, 96, 295},
                                         {2400, 96, 160},
                                         {4425, 144, 443},  // 442.5 rounds up
                                         {120, 120, 10},
                                         {7, 96, 0},  // 0.47 pixel
                                         {8, 96, 1},  // 0.53 pixel
                                         {0, 96, 0}}) {
    EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " at " << c.dpi;
  }
}

}  // namespace
}  // namespace ombrisk::layout
