// The window's layout, listed once: every control with its kind, caption or initial text,
// rectangle in twips, font, colour and alignment, plus the window's own caption, client size,
// tab order, timer interval and pop-up menu. Both front ends build their widgets from this
// table (15 twips are one pixel at 96 dpi; they scale by the screen's dpi).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ombrisk::layout {

enum class Kind { kLabel, kTextBox, kComboBox, kButton, kCheckBox, kLine };
enum class Align { kLeft, kCenter };

struct Font {
  std::string_view face;  // "Arial", "Tahoma"
  double points;          // 8.25, 9.75
  bool bold;
  int charset;  // 204: Cyrillic
};

struct Rgb {
  std::uint8_t r, g, b;
};

struct Rect {
  int left, top, width, height;  // twips; a line runs from (left, top) by (width, height)
};

struct Control {
  std::string_view name;  // "Combo1", "Label1(1)", ...
  Kind kind;
  std::string_view text;  // caption or initial text
  Rect rect;
  std::optional<Font> font = std::nullopt;       // none: the default dialog font
  std::optional<Rgb> fore_color = std::nullopt;  // none: the system colour
  Align align = Align::kLeft;
  bool auto_size = false;  // sizes itself to its caption
  bool border = true;      // text boxes: false for the borderless price boxes
  bool word_wrap = false;
};

inline constexpr std::string_view kWindowCaption = "Tarvelin \u00ae by Mossery";
inline constexpr int kClientWidth = 4425;   // twips
inline constexpr int kClientHeight = 2400;  // twips
inline constexpr int kTwipsPerPixelAt96Dpi = 15;
inline constexpr int kTimerIntervalMs = 200;

// The maker's site: the host name Label1(1) shows and the link opens.
inline constexpr std::string_view kMakerHost = "www.vellicor.ru";

inline constexpr std::string_view kMenuCaption = "&SysTray";
inline constexpr std::string_view kMenuRestore = "&Restore";
// Between "&Restore" and "&Exit": the plan's dialog.
inline constexpr std::string_view kMenuPlan = "&Plan...";
inline constexpr std::string_view kMenuExit = "&Exit";

// Every control, top to bottom.
std::span<const Control> Controls();
// The controls that take the keyboard focus, in order: Text2, Text1, Combo1,
// Check_autoStart, cmdHide, Command1.
std::span<const std::string_view> TabOrder();
// The control of that name, or nullptr.
const Control* Find(std::string_view name);

// The entry of a table of named entries (this layout's, the plan dialog's) that is named
// `name`, or nullptr.
template <typename Entry>
const Entry* FindNamed(std::span<const Entry> table, std::string_view name) {
  for (const Entry& entry : table) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The room a label's caption may take, in twips. A label of fixed size has its box; one that
// sizes itself to its caption runs right from its corner, on one line of its own height, up to
// the first control beside it on its rows, or the window's edge less the label's own margin.
// A front end draws a caption that needs more room smaller, never cut.
Rect CaptionRoom(const Control& label);

// Twips to pixels at the given dpi, rounded to the nearest pixel.
int TwipsToPixels(int twips, double dpi);
// Pixels at the given dpi to twips, unrounded: the mouse's position as the form takes it.
double PixelsToTwips(double pixels, double dpi);

}  // namespace ombrisk::layout
