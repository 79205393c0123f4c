/*
 * Paints a chart, given as bands, bars, lines, marks, keys and labels in its own units, in a child
 * window, with a tooltip that follows the mouse. Create registers the window class and makes the
 * window and its tooltip; SetChart stores a new chart and has the window painted again. The window
 * procedure finds the object through the window's user data, so the object must stay at its
 * address while the window lives. Painting turns units into pixels through Scale, the mouse turns
 * pixels back into units in Point, and both read the same stored chart.
 */
#include "ui/win32/period_chart_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <commctrl.h>

#include "base/scoped_win32.h"
#include "base/wide_win32.h"

namespace ombrisk::win32 {
namespace {

constexpr wchar_t kClassName[] = L"OmbriskPeriodChart";

// A memory device context is deleted with DeleteDC; ReleaseDC is only for those obtained from a
// window.
struct DeleteDcHandle {
  void operator()(HDC dc) const noexcept { DeleteDC(dc); }
};
using ScopedMemoryDc = Scoped<HDC, DeleteDcHandle>;

// A class is registered once per instance, so a second chart finds the first one's class and
// counts that as success.
bool RegisterChartClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(instance, kClassName, &existing) != FALSE) return true;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kClassName;
  return RegisterClassExW(&window_class) != 0;
}

layout::Rgb RgbOf(COLORREF colour) {
  return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

COLORREF ColourOf(ChartInk ink, const ChartPalette& palette) {
  const layout::Rgb rgb = InkColour(ink, palette);
  return RGB(rgb.r, rgb.g, rgb.b);
}

COLORREF BackgroundOf(const ChartPalette& palette) {
  return RGB(palette.background.r, palette.background.g, palette.background.b);
}

// A bar's hatching: stripes of the background across it, this far apart and this wide, at
// least a pixel; the room over the budget: thin lines of its ink, further apart.
constexpr double kBarHatchSpacing = 2.5;  // dialog units
// At 1.5 pixels to a unit the spacing is 3.75, rounded to 4, and the width 0.9, rounded to 1: one
// pixel of background in every four.
constexpr double kBarHatchWidth = 0.6;
constexpr double kBandHatchSpacing = 6.0;
constexpr double kBandHatchWidth = 0.35;
// The free hours' crossing: lines of the ink both ways over the background, inside a frame.
constexpr double kCrossSpacing = 2.0;
constexpr double kCrossWidth = 0.4;

// The chart's coordinates in the window's pixels.
class Scale {
 public:
  // The two directions scale separately, so the chart fills the window whatever its proportions.
  // In a window twice kChartWidth wide, across_ is 2.0 and X(10.3) is 20.6, rounded to 21.
  explicit Scale(SIZE size)
      : across_(size.cx / static_cast<double>(kChartWidth)),
        down_(size.cy / static_cast<double>(kChartHeight)) {}

  int X(double x) const { return static_cast<int>(std::lround(x * across_)); }
  int Y(double y) const { return static_cast<int>(std::lround(y * down_)); }
  POINT Point(const ChartPoint& point) const { return {X(point.x), Y(point.y)}; }
  // The edges are rounded, not the width and height, so boxes that share an edge in units meet at
  // the same pixel, with neither gap nor overlap.
  RECT Box(const ChartBox& box) const {
    return {X(box.left), Y(box.top), X(box.Right()), Y(box.Bottom())};
  }
  // A length down, at least a pixel.
  DWORD Length(double units) const {
    // Pen widths and spacings follow the vertical scale whichever way a line runs. The minimum
    // matters to Hatch as well: its loop steps by this length and would not end with a step of 0.
    return static_cast<DWORD>(std::max(1L, std::lround(units * down_)));
  }

 private:
  double across_;
  double down_;
};

// A geometric pen is used because it takes a width in pixels together with a dash pattern and flat
// ends; round ends would grow into the gaps. At 2 pixels to a unit, dashes are 8 on and 4 off,
// dots 2 on and 3 off.
ScopedGdiObject<HPEN> MakePen(const Scale& scale, COLORREF colour, double width,
                              ChartStroke stroke) {
  LOGBRUSH brush{BS_SOLID, colour, 0};
  const DWORD pixels = scale.Length(width);
  // Dashes and dots in units too, so that they keep their look at every scale.
  std::array<DWORD, 2> pattern{};
  DWORD style = PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_ROUND;
  if (stroke == ChartStroke::kDashed) pattern = {scale.Length(4.0), scale.Length(2.0)};
  if (stroke == ChartStroke::kDotted) pattern = {scale.Length(1.0), scale.Length(1.5)};
  if (stroke == ChartStroke::kSolid) {
    return ScopedGdiObject<HPEN>(ExtCreatePen(style | PS_SOLID, pixels, &brush, 0, nullptr));
  }
  return ScopedGdiObject<HPEN>(
      ExtCreatePen(style | PS_USERSTYLE, pixels, &brush, pattern.size(), pattern.data()));
}

// Lines up to the right across the rectangle, and with `both` down to the right as well.
void Hatch(HDC dc, const RECT& rect, COLORREF colour, const Scale& scale, double spacing,
           double width, bool both = false) {
  // The clipping set next belongs to this rectangle alone; restoring the context at the end lifts
  // it, or everything drawn later would be cut to it.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  const ScopedGdiObject<HPEN> pen = MakePen(scale, colour, width, ChartStroke::kSolid);
  const Selection selected(dc, pen.Get());
  const int height = rect.bottom - rect.top;
  const auto step = static_cast<int>(scale.Length(spacing));
  // The lines run at 45 degrees, so the first starts one height to the left to reach the top left
  // corner. For a rectangle from 10 to 30 across and 0 to 20 down with a step of 5, x runs from
  // -10 to 25: eight lines, the first from (-10, 20) to (10, 0). The clipping cuts off what sticks
  // out.
  for (int x = rect.left - height; x < rect.right; x += step) {
    MoveToEx(dc, x, rect.bottom, nullptr);
    LineTo(dc, x + height, rect.top);
    if (both) {
      MoveToEx(dc, x, rect.top, nullptr);
      LineTo(dc, x + height, rect.bottom);
    }
  }
  RestoreDC(dc, saved);
}

void Fill(HDC dc, const ChartBox& box, ChartInk ink, ChartFill fill, const Scale& scale,
          const ChartPalette& palette) {
  const RECT rect = scale.Box(box);
  const ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(ColourOf(ink, palette)));
  if (fill == ChartFill::kCrossed) {
    // The background inside a frame of the ink, crossed by lines of it.
    const ScopedGdiObject<HBRUSH> background(CreateSolidBrush(BackgroundOf(palette)));
    FillRect(dc, &rect, background.Get());
    Hatch(dc, rect, ColourOf(ink, palette), scale, kCrossSpacing, kCrossWidth, true);
    // The frame comes last, so that the crossing lines do not run over it.
    FrameRect(dc, &rect, brush.Get());
    return;
  }
  FillRect(dc, &rect, brush.Get());
  if (fill == ChartFill::kHatched) {
    // The bar is already solid ink here; the stripes take the background's colour and so look like
    // gaps in it.
    Hatch(dc, rect, BackgroundOf(palette), scale, kBarHatchSpacing, kBarHatchWidth);
  }
}

void DrawLine(HDC dc, const std::vector<ChartPoint>& points, COLORREF colour, double width,
              ChartStroke stroke, const Scale& scale) {
  // A single point makes no line, and an empty list has nothing to draw.
  if (points.size() < 2) return;
  const ScopedGdiObject<HPEN> pen = MakePen(scale, colour, width, stroke);
  const Selection selected(dc, pen.Get());
  std::vector<POINT> pixels;
  pixels.reserve(points.size());
  for (const ChartPoint& point : points) pixels.push_back(scale.Point(point));
  Polyline(dc, pixels.data(), static_cast<int>(pixels.size()));
}

void DrawLines(HDC dc, const std::vector<ChartLine>& lines, const Scale& scale,
               const ChartPalette& palette) {
  for (const ChartLine& line : lines) {
    DrawLine(dc, line.points, ColourOf(line.ink, palette), line.width, line.stroke, scale);
  }
}

// A square filled with the ink, or a diamond inside the mark's box.
void DrawMark(HDC dc, const ChartMark& mark, const Scale& scale, const ChartPalette& palette) {
  const RECT rect = scale.Box(mark.box);
  const ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(ColourOf(mark.ink, palette)));
  if (mark.shape == ChartMarkShape::kSquare) {
    FillRect(dc, &rect, brush.Get());
    return;
  }
  // Polygon outlines with the selected pen and fills with the selected brush; a pen of the same
  // ink keeps the context's own pen from edging the diamond in another colour.
  const ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, ColourOf(mark.ink, palette)));
  const Selection pen_selected(dc, pen.Get());
  const Selection brush_selected(dc, brush.Get());
  // Whole-number halves: a box from 10 to 15 has its middle at 12. Polygon joins the last corner
  // to the first by itself.
  const int middle_x = (rect.left + rect.right) / 2;
  const int middle_y = (rect.top + rect.bottom) / 2;
  const std::array<POINT, 4> corners{{{middle_x, rect.top},
                                      {rect.right, middle_y},
                                      {middle_x, rect.bottom},
                                      {rect.left, middle_y}}};
  Polygon(dc, corners.data(), static_cast<int>(corners.size()));
}

UINT AlignmentOf(ChartAlign align) {
  switch (align) {
    case ChartAlign::kCentre:
      return DT_CENTER;
    case ChartAlign::kRight:
      return DT_RIGHT;
    case ChartAlign::kLeft:
      break;
  }
  return DT_LEFT;
}

}  // namespace

// Draw asks for this at each painting, so a change of the system's colours shows the next time the
// chart is painted.
ChartPalette SystemChartPalette() {
  return {RgbOf(GetSysColor(COLOR_BTNFACE)), RgbOf(GetSysColor(COLOR_BTNTEXT))};
}

// The window starts with no size, and nothing is drawn until it is given one. The font is only
// kept as a handle, so it must exist as long as the chart is painted. A tooltip that can't be
// created is no failure: the chart then works without tips.
bool PeriodChartWindow::Create(HWND parent, int id, HFONT font, double dpi) {
  font_ = font;
  dpi_ = dpi;
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the instance is kept as the window's integer
  auto* const instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
  if (!RegisterChartClass(instance, Procedure)) return false;
  // NOLINTBEGIN(performance-no-int-to-ptr): a child's id goes as its menu
  hwnd_ = CreateWindowExW(0, kClassName, WideFromUtf8(kChartName).c_str(), WS_CHILD | WS_VISIBLE, 0,
                          0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          instance, this);
  // NOLINTEND(performance-no-int-to-ptr)
  if (hwnd_ == nullptr) return false;
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, instance, nullptr);
  if (tooltip_ != nullptr) {
    std::wstring text = WideFromUtf8(chart_.description);
    TOOLINFOW tool{};
    // The older structure size is accepted by both version 5 and version 6 of the common controls;
    // version 5 refuses the full one.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    // The tool is the chart window itself, named by its handle, and the tooltip subclasses it to
    // see its mouse messages, so the procedure need not relay them.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = parent;
    tool.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    tool.lpszText = text.data();
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // Kept in step with what the tooltip holds, since SetTip compares against it.
    tip_ = chart_.description;
    // The description is long: it wraps, a third of the screen wide at most.
    SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0,
                 static_cast<LPARAM>(std::lround(320.0 * dpi_ / 96.0)));
  }
  return true;
}

// Before Create the chart is only stored, and Create then takes its description as the first tip.
// Later, the tip falls back to the new description until the mouse next moves, as the old tip may
// belong to a mark or day that is gone.
void PeriodChartWindow::SetChart(const PeriodChart& chart) {
  chart_ = chart;
  if (hwnd_ == nullptr) return;
  SetTip(chart_.description);
  // Drawn again whole from the buffer, the background not erased first.
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void PeriodChartWindow::SetTip(const std::string& text) {
  // Point calls this at every mouse move; an unchanged text sends the tooltip nothing.
  if (text == tip_ || tooltip_ == nullptr) return;
  tip_ = text;
  std::wstring wide = WideFromUtf8(tip_);
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  // The tooltip finds its tool by this pair of parent and window handle, which must match the one
  // given in Create.
  tool.hwnd = GetParent(hwnd_);
  tool.uId = reinterpret_cast<UINT_PTR>(hwnd_);
  tool.lpszText = wide.data();
  SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

// The inverse of Scale, without the rounding: in a client area twice kChartWidth wide, pixel 51 is
// 25.5 units. An empty area is left early, since its size is the divisor.
void PeriodChartWindow::Point(POINT at) {
  RECT client{};
  GetClientRect(hwnd_, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  const double x = at.x * static_cast<double>(kChartWidth) / client.right;
  const double y = at.y * static_cast<double>(kChartHeight) / client.bottom;
  // A mark is small: a unit around it still takes its tip.
  for (const ChartMark& mark : chart_.marks) {
    // Marks are tried before days, so a mark lying on a day wins, and the first match in the list
    // wins among marks. With the margin, a box from 20 to 23 takes x from 19 up to, but not
    // including, 24.
    if (!mark.tip.empty() && x >= mark.box.left - 1.0 && x < mark.box.Right() + 1.0 &&
        y >= mark.box.top - 1.0 && y < mark.box.Bottom() + 1.0) {
      SetTip(mark.tip);
      return;
    }
  }
  for (const ChartDay& day : chart_.days) {
    // The right and bottom edges are excluded, so a point on the edge between two adjoining days
    // belongs to the later one only.
    if (x >= day.box.left && x < day.box.Right() && y >= day.box.top && y < day.box.Bottom()) {
      SetTip(day.tip);
      return;
    }
  }
  SetTip(chart_.description);
}

LRESULT CALLBACK PeriodChartWindow::Procedure(HWND hwnd, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  if (message == WM_NCCREATE) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the creation's parameters come as an integer
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    // Create passes the object as the creation parameter; it is stored this early so that the
    // messages that follow find it. Until then, and after WM_NCDESTROY, the pointer is null, hence
    // the checks below.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  // NOLINTBEGIN(performance-no-int-to-ptr): kept as the window's integer user data
  auto* self = reinterpret_cast<PeriodChartWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // NOLINTEND(performance-no-int-to-ptr)
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the painting covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      // BeginPaint and EndPaint run even without an object: they validate the window, and without
      // them Windows would keep sending WM_PAINT.
      HDC dc = BeginPaint(hwnd, &paint);
      if (self != nullptr) self->DrawBuffered(dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      // NOLINTNEXTLINE(performance-no-int-to-ptr): the device context comes as an integer
      if (self != nullptr) self->DrawBuffered(reinterpret_cast<HDC>(wparam));
      return 0;
    case WM_MOUSEMOVE:
      if (self != nullptr) {
        // Coordinates are signed 16-bit values, negative left of or above the window: 0xFFFF must
        // become -1, not 65535.
        self->Point({static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))});
      }
      break;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The chart is drawn whole into a bitmap and copied in one go, so no half-drawn state flickers on
// the screen.
void PeriodChartWindow::DrawBuffered(HDC dc) const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  const SIZE size{client.right, client.bottom};
  if (size.cx <= 0 || size.cy <= 0) return;
  const ScopedMemoryDc memory(CreateCompatibleDC(dc));
  // Made to match the target, not the memory context: a new memory context holds a monochrome
  // bitmap, and one made to match it would lose the colours.
  const ScopedGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(dc, size.cx, size.cy));
  if (!memory || !bitmap) {
    Draw(dc, size);  // no memory for a buffer: drawn straight
    return;
  }
  {
    // The selection ends with this block, before the bitmap is deleted: a bitmap can't be deleted
    // while it is selected into a context.
    const Selection selected(memory.Get(), bitmap.Get());
    Draw(memory.Get(), size);
    BitBlt(dc, 0, 0, size.cx, size.cy, memory.Get(), 0, 0, SRCCOPY);
  }
}

// The order of drawing is the order of layers: each step covers what came before, so bars hide the
// grid, lines and marks lie over the bars, and the labels come last.
void PeriodChartWindow::Draw(HDC dc, SIZE size) const {
  const Scale scale(size);
  const ChartPalette palette = SystemChartPalette();
  const RECT whole{0, 0, size.cx, size.cy};
  {
    const ScopedGdiObject<HBRUSH> background(CreateSolidBrush(BackgroundOf(palette)));
    FillRect(dc, &whole, background.Get());
  }
  for (const ChartBand& band : chart_.bands) {
    const RECT rect = scale.Box(band.box);
    // Only hatching is told apart here; a band with another fill is painted solid.
    if (band.fill == ChartFill::kHatched) {
      Hatch(dc, rect, ColourOf(band.ink, palette), scale, kBandHatchSpacing, kBandHatchWidth);
    } else {
      const ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(ColourOf(band.ink, palette)));
      FillRect(dc, &rect, brush.Get());
    }
  }
  DrawLines(dc, chart_.grid, scale, palette);
  for (const ChartBar& bar : chart_.bars) Fill(dc, bar.box, bar.ink, bar.fill, scale, palette);
  DrawLines(dc, chart_.lines, scale, palette);
  for (const ChartMark& mark : chart_.marks) DrawMark(dc, mark, scale, palette);
  for (const ChartKey& key : chart_.keys) {
    if (key.line) {
      // A line's key is a sample stroke across its box at half height: top 10 and height 4 put it
      // at 12.
      const double middle = key.box.top + key.box.height / 2.0;
      DrawLine(dc, {{key.box.left, middle}, {key.box.Right(), middle}}, ColourOf(key.ink, palette),
               key.width, key.stroke, scale);
    } else {
      Fill(dc, key.box, key.ink, key.fill, scale, palette);
    }
  }
  const Selection font_selected(dc, font_);
  // Without this, DrawTextW would paint a box of the context's background colour behind the text;
  // only backed labels get a backing, from the brush above.
  SetBkMode(dc, TRANSPARENT);
  const ScopedGdiObject<HBRUSH> backing(CreateSolidBrush(BackgroundOf(palette)));
  for (const ChartLabel& label : chart_.labels) {
    RECT rect = scale.Box(label.box);
    if (label.backed) FillRect(dc, &rect, backing.Get());
    SetTextColor(dc, ColourOf(label.ink, palette));
    std::wstring text = WideFromUtf8(label.text);
    // Vertical centring works only together with a single line. A text wider than its box runs
    // past it rather than being cut, and an ampersand is drawn as it stands instead of underlining
    // the next letter.
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &rect,
              AlignmentOf(label.align) | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX);
  }
}

}  // namespace ombrisk::win32
