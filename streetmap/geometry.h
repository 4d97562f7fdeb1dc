#pragma once
// The points and boxes of every room: map coordinates, picture coordinates
// and a GIS layer's coordinates alike. Which way y grows is the caller's:
// a box has a least and a greatest y, no top or bottom.

#include <algorithm>

namespace streetmap {

struct Point {
  double x = 0;
  double y = 0;
};

// The axis-aligned box around the points added; empty until the first.
struct Box {
  double xMin = 0;
  double yMin = 0;
  double xMax = 0;
  double yMax = 0;
  bool empty = true;

  void Add(Point p) {
    if (empty) {
      *this = Box{p.x, p.y, p.x, p.y, false};
      return;
    }
    xMin = std::min(xMin, p.x);
    xMax = std::max(xMax, p.x);
    yMin = std::min(yMin, p.y);
    yMax = std::max(yMax, p.y);
  }
  double Width() const { return xMax - xMin; }
  double Height() const { return yMax - yMin; }
  Point Centre() const { return Point{xMin + (xMax - xMin) / 2, yMin + (yMax - yMin) / 2}; }
  // True when the two share any area: touching edges do not count, and an
  // empty box overlaps nothing.
  bool Overlaps(const Box& other) const {
    if (empty || other.empty) return false;
    return !(xMax <= other.xMin || other.xMax <= xMin || yMax <= other.yMin || other.yMax <= yMin);
  }
};

}  // namespace streetmap
