#pragma once
// A uniform grid over line segments, for the segment nearest a point: each
// cell lists the segments that cross it, and a search looks at rings of
// cells around the point until no nearer segment can be left.

#include <cstdint>
#include <vector>

#include "streetmap/geometry.h"

namespace streetmap {

struct GridSegment {
  Point from;
  Point to;
};

// The point of a segment nearest to `p`: `fraction` 0 at `from`, 1 at `to`.
struct NearestPoint {
  int index = -1;  // into the segments given; -1 when there are none
  Point point;
  double fraction = 0;
  double distance = 0;
};

// The closest point of one segment to `p`.
NearestPoint ClosestOnSegment(const GridSegment& segment, Point p);

// At most this many cells, whatever the map's extent.
inline constexpr int64_t kGridCellCapacity = int64_t{1} << 16;

class SegmentGrid {
 public:
  SegmentGrid() = default;
  explicit SegmentGrid(std::vector<GridSegment> segments);

  // The nearest segment, the lowest index of those equally near.
  NearestPoint Nearest(Point p) const;
  int Size() const { return static_cast<int>(segments_.size()); }

 private:
  std::vector<GridSegment> segments_;
  double minX_ = 0, minY_ = 0, cellSize_ = 1;
  int columns_ = 0, rows_ = 0;
  std::vector<int> cellStart_;  // columns_ * rows_ + 1 offsets into cellItems_
  std::vector<int> cellItems_;
  int Column(double x) const;
  int Row(double y) const;
};

}  // namespace streetmap
