#pragma once
// The paths that street names are set along: a street's segments that join
// end to end, in picture coordinates. Where more than two segments of a
// name meet, the two that turn least continue each other and the others
// end there.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "streetmap/draw/label_placer.h"
#include "streetmap/geometry.h"

namespace streetmap {

// The angle in (-pi, pi].
inline double WrapAngle(double a) {
  while (a > M_PI) a -= 2 * M_PI;
  while (a <= -M_PI) a += 2 * M_PI;
  return a;
}

// A polyline in picture coordinates through segments that join end to end.
struct LabelPath {
  std::vector<Point> points;
  std::vector<double> along;  // distance from the first point to each point
  std::vector<int> pieces;    // the segment (index into the labels' segments) from point i to i + 1
  int nameId = 0;
  int classNumber = 0;
  double Length() const { return along.back(); }
  // The point at distance `s` and the piece it lies on.
  Point At(double s, int* piece = nullptr) const {
    s = std::clamp(s, 0.0, Length());
    const std::size_t i = PieceAt(s);
    if (piece != nullptr) *piece = pieces[i];
    return OnPiece(i, s);
  }
  // The index of the piece at distance `s` (from 0 to the length).
  std::size_t PieceAt(double s) const {
    const std::size_t i = std::upper_bound(along.begin(), along.end(), s) - along.begin();
    return std::clamp<std::size_t>(i, 1, pieces.size()) - 1;
  }
  // The same point as At, its piece found by walking from piece `i` (left
  // at the piece found), for distances that move little from one to the next.
  Point Walk(double s, std::size_t& i) const {
    s = std::clamp(s, 0.0, Length());
    if (std::isnan(s)) i = PieceAt(s);
    while (i + 1 < pieces.size() && along[i + 1] <= s) ++i;
    while (i > 0 && along[i] > s) --i;
    return OnPiece(i, s);
  }

 private:
  Point OnPiece(std::size_t i, double s) const {
    const double span = along[i + 1] - along[i];
    const double t = span > 0 ? (s - along[i]) / span : 0;
    return Point{points[i].x + t * (points[i + 1].x - points[i].x), points[i].y + t * (points[i + 1].y - points[i].y)};
  }
};

// The segments' paths, each segment in one; a ring is opened at its first
// segment. A path's class is the most important of its segments'.
std::vector<LabelPath> BuildLabelPaths(const std::vector<LabelSegment>& segments);

}  // namespace streetmap
