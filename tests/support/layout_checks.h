// What the layout tables' tests ask of rectangles: the area a rectangle covers, where two
// areas overlap, whether one lies inside another, and an area written out for a failure.
// Shared by the window's table (twips) and the plan's dialog's (dialog units).
#pragma once

#include <algorithm>
#include <string>

namespace ombrisk::testing {

// The units a control covers: from left to right and top to bottom, the right and bottom
// edges left out.
struct Area {
  int left, top, right, bottom;
};

// The area of anything with a left, top, width and height.
template <typename Rect>
Area AreaOf(const Rect& r) {
  return {r.left, r.top, r.left + r.width, r.top + r.height};
}

inline bool Empty(const Area& a) { return a.left >= a.right || a.top >= a.bottom; }

inline Area Overlap(const Area& a, const Area& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

inline bool Within(const Area& inner, const Area& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

inline std::string Describe(const Area& a) {
  // Built by appending: g++ 12 takes "literal" + std::string&& for an overlapping copy.
  std::string text = "(";
  text += std::to_string(a.left);
  text += ", ";
  text += std::to_string(a.top);
  text += ") to (";
  text += std::to_string(a.right);
  text += ", ";
  text += std::to_string(a.bottom);
  text += ")";
  return text;
}

}  // namespace ombrisk::testing
