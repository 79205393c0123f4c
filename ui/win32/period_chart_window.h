// The plan's dialog's chart on Windows: a child window that draws the core's display list
// (window/period_chart.h) with GDI, its coordinates, pens and patterns scaled from the chart's
// dialog units to the window's pixels at the screen's dpi, in the inks the core works out from
// the system's colours (the dialog's face and its text), so that a dark or high-contrast scheme
// draws it readably. It paints into a memory bitmap and copies it whole, and never erases its
// background on its own, so that following the figures every second does not flicker;
// WM_PRINTCLIENT draws the same into another device context. A tooltip over it says the
// chart's figures in words, for screen readers and the mouse alike; over a day with traffic it
// says that day's, over a block's or a correction's mark what it is.
#pragma once

#include <string>

#include <windows.h>

#include "window/period_chart.h"

namespace ombrisk::win32 {

// What the chart is drawn over and in: the system's dialog face and its text colour.
ChartPalette SystemChartPalette();

class PeriodChartWindow {
 public:
  PeriodChartWindow() = default;
  PeriodChartWindow(const PeriodChartWindow&) = delete;
  PeriodChartWindow& operator=(const PeriodChartWindow&) = delete;
  ~PeriodChartWindow() = default;

  // Makes the window, a child of `parent` with that id and text font, and its tooltip; false
  // when Windows refused. The window goes with its parent.
  bool Create(HWND parent, int id, HFONT font, double dpi);
  // Shows this chart from now on: the window is drawn again and the tooltip says its figures.
  void SetChart(const PeriodChart& chart);

  HWND Handle() const { return hwnd_; }
  HWND Tooltip() const { return tooltip_; }

  // Draws the chart over the dialog's background into `dc`, the window's client area `size`.
  void Draw(HDC dc, SIZE size) const;

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  // Through a bitmap of the client area's size, copied whole into `dc`.
  void DrawBuffered(HDC dc) const;
  // The tooltip says `text` from now on.
  void SetTip(const std::string& text);
  // The mouse at a point of the client area: the tooltip says the day's there, else the chart's.
  void Point(POINT at);

  PeriodChart chart_;
  std::string tip_;  // what the tooltip says now
  HFONT font_ = nullptr;
  double dpi_ = 96.0;
  HWND hwnd_ = nullptr;     // the parent's: destroyed with it
  HWND tooltip_ = nullptr;  // owned by the parent: destroyed with it
};

}  // namespace ombrisk::win32
