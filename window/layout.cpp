/*
 * Keeps the window's controls as a constant table and answers questions about it. Controls and
 * TabOrder hand out views of arrays that live as long as the program, and Find returns a pointer
 * into the first of them, so a caller may hold on to either. CaptionRoom reads the same table to
 * see how far a label can grow before it meets a neighbour. The two conversions stand apart from
 * the table and tie twips to a screen's pixels.
 */
#include "window/layout.h"

#include <array>
#include <cmath>

namespace ombrisk::layout {
namespace {

constexpr Font kFigureFont{"Arial", 8.25, true, 204};
constexpr Font kMoneyFont{"Tahoma", 9.75, true, 204};
constexpr Rgb kPurple{128, 0, 128};
constexpr Rgb kNavy{0, 0, 128};

// Designated initialisers keep each row readable; every field left out keeps its default
// (default dialog font, system colour, left aligned, fixed size, with a border, no wrapping).
constexpr std::array kControls{
    Control{.name = "Combo1",
            .kind = Kind::kComboBox,
            .text = "Выберете интерфейс",
            .rect = {120, 120, 4215, 315}},
    Control{.name = "Label3",
            .kind = Kind::kLabel,
            .text = "Принято:",
            .rect = {120, 480, 750, 210},
            .font = kFigureFont,
            .auto_size = true},
    Control{.name = "Command1",
            .kind = Kind::kButton,
            .text = "Обновить",
            .rect = {2640, 480, 855, 375}},
    Control{
        .name = "cmdHide", .kind = Kind::kButton, .text = "Скрыть", .rect = {3480, 480, 855, 375}},
    Control{.name = "Label4",
            .kind = Kind::kLabel,
            .text = "Отправлено:",
            .rect = {120, 720, 1065, 210},
            .font = kFigureFont,
            .auto_size = true},
    Control{.name = "Label8",
            .kind = Kind::kLabel,
            .text = "Цена 1 Мб. входяших данных (руб)",
            .rect = {120, 1080, 2595, 195},
            .auto_size = true},
    Control{.name = "Text1",
            .kind = Kind::kTextBox,
            .text = "0.0",
            .rect = {3000, 1080, 495, 195},
            .align = Align::kCenter,
            .border = false},
    Control{.name = "Label7",
            .kind = Kind::kLabel,
            .text = "Цена 1 Мб. переданных данных (руб)",
            .rect = {120, 1320, 2805, 195},
            .align = Align::kCenter,
            .auto_size = true},
    Control{.name = "Text2",
            .kind = Kind::kTextBox,
            .text = "0.0",
            .rect = {3000, 1320, 495, 195},
            .align = Align::kCenter,
            .border = false},
    // A line runs from (left, top) by (width, height): from (120, 1560) to (4320, 1560).
    Control{.name = "Line2", .kind = Kind::kLine, .text = "", .rect = {120, 1560, 4200, 0}},
    Control{.name = "Check_autoStart",
            .kind = Kind::kCheckBox,
            .text = "Автозагрузка",
            .rect = {120, 1680, 1455, 255}},
    Control{.name = "lblMoney1(0)",
            .kind = Kind::kLabel,
            .text = "Стоимость за сессию: 0 руб.",
            .rect = {2160, 1680, 2175, 480},
            .font = kMoneyFont,
            .fore_color = kPurple,
            .align = Align::kCenter,
            .word_wrap = true},
    Control{.name = "Label1(0)",
            .kind = Kind::kLabel,
            .text = "Сайт бесплатно: ",
            .rect = {120, 1965, 1290, 195},
            .fore_color = kNavy,
            .auto_size = true},
    Control{.name = "Label1(1)",
            .kind = Kind::kLabel,
            .text = kMakerHost,
            .rect = {120, 2160, 1350, 195},
            .fore_color = kNavy,
            .auto_size = true},
};

// These repeat names from kControls as text, so a control renamed there has to be renamed here
// too.
constexpr std::array<std::string_view, 6> kTabOrder{"Text2",           "Text1",   "Combo1",
                                                    "Check_autoStart", "cmdHide", "Command1"};

}  // namespace

std::span<const Control> Controls() { return kControls; }

std::span<const std::string_view> TabOrder() { return kTabOrder; }

const Control* Find(std::string_view name) { return FindNamed(Controls(), name); }

Rect CaptionRoom(const Control& label) {
  if (!label.auto_size) return label.rect;
  const int top = label.rect.top;
  const int bottom = top + label.rect.height;
  // Starts from the window's edge less the label's margin, 4425 - 120 = 4305 for a label at 120.
  // The loop can only lower it, so the nearest neighbour wins whatever the table's order. For
  // Label3 (rows 480 to 690) Command1 brings it to 2640, cmdHide at 3480 no longer counts, and the
  // width returned is 2640 - 120 = 2520.
  int right = kClientWidth - label.rect.left;
  for (const Control& other : Controls()) {
    if (other.name == label.name || other.kind == Kind::kLine) continue;
    // Both comparisons are strict, so a control that ends where the label begins is not beside it:
    // lblMoney1(0) ends at 2160, where Label1(1) starts, and that label keeps its room up to the
    // margin.
    const bool beside = other.rect.top < bottom && top < other.rect.top + other.rect.height;
    if (beside && other.rect.left > label.rect.left && other.rect.left < right) {
      right = other.rect.left;
    }
  }
  return {label.rect.left, top, right - label.rect.left, label.rect.height};
}

// Halves round away from zero. At 120 dpi 4425 twips are 368.75, so 369 pixels.
int TwipsToPixels(int twips, double dpi) {
  // 1440 twips to the inch.
  return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / 1440.0));
}

double PixelsToTwips(double pixels, double dpi) { return pixels * 1440.0 / dpi; }

}  // namespace ombrisk::layout
