/*
 * Sorts segments into square cells once, then finds the one nearest a point by reading only the
 * cells around it. The constructor picks the cell size, lists the cells that each segment crosses
 * and packs the lists into cellItems_, with cellStart_ marking where each begins. Nearest starts
 * at the point's cell and widens ring by ring, comparing squared distances. Both place coordinates
 * through Row and Column, so they agree on the cells.
 */
#include "streetmap/locate/segment_grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace streetmap {
namespace {

// The squared distance and the fraction of the closest point.
double SquaredDistance(const GridSegment& s, Point p, double& fraction) {
  const double dx = s.to.x - s.from.x;
  const double dy = s.to.y - s.from.y;
  const double length2 = dx * dx + dy * dy;
  fraction = 0;
  // The projection on the line, held to the segment's ends; a segment of no length keeps fraction
  // 0 and avoids the division. From (0,0) to (10,0), the point (13,4) gives 130 / 100, cut to 1,
  // and a squared distance of 9 + 16 = 25.
  if (length2 > 0) fraction = std::clamp(((p.x - s.from.x) * dx + (p.y - s.from.y) * dy) / length2, 0.0, 1.0);
  const double ex = s.from.x + fraction * dx - p.x;
  const double ey = s.from.y + fraction * dy - p.y;
  return ex * ex + ey * ey;
}

}  // namespace

NearestPoint ClosestOnSegment(const GridSegment& segment, Point p) {
  NearestPoint nearest;
  nearest.index = 0;
  nearest.distance = std::sqrt(SquaredDistance(segment, p, nearest.fraction));
  nearest.point = {segment.from.x + nearest.fraction * (segment.to.x - segment.from.x),
                   segment.from.y + nearest.fraction * (segment.to.y - segment.from.y)};
  return nearest;
}

SegmentGrid::SegmentGrid(std::vector<GridSegment> segments) : segments_(std::move(segments)) {
  if (segments_.empty()) return;
  double maxX = segments_[0].from.x, maxY = segments_[0].from.y;
  minX_ = maxX;
  minY_ = maxY;
  for (const GridSegment& s : segments_) {
    minX_ = std::min({minX_, s.from.x, s.to.x});
    minY_ = std::min({minY_, s.from.y, s.to.y});
    maxX = std::max({maxX, s.from.x, s.to.x});
    maxY = std::max({maxY, s.from.y, s.to.y});
  }
  // About two segments a cell over the extent's area, fewer cells than the
  // capacity however thin the extent.
  const double width = maxX - minX_, height = maxY - minY_;
  // 50 segments over 400 by 100 give the root of 1600, a cell of 40. The floor of 1 keeps the size
  // above zero when the extent has no area, as with a single horizontal line.
  cellSize_ = std::max(1.0, std::sqrt(width * height * 2 / static_cast<double>(segments_.size())));
  // Sets columns_ and rows_ as well as counting, so the last call of the loop below leaves the
  // final grid. The added 1 gives the largest coordinate a cell of its own.
  const auto cells = [&] {
    columns_ = static_cast<int>(width / cellSize_) + 1;
    rows_ = static_cast<int>(height / cellSize_) + 1;
    return int64_t{columns_} * rows_;
  };
  while (cells() > kGridCellCapacity) cellSize_ *= 2;

  // Each segment into the cells it crosses: row by row, the columns that
  // its part within the row's band spans.
  std::vector<std::pair<int, int>> entries;  // (cell, segment)
  for (int i = 0; i < static_cast<int>(segments_.size()); ++i) {
    const GridSegment& s = segments_[i];
    const int firstRow = Row(std::min(s.from.y, s.to.y));
    const int lastRow = Row(std::max(s.from.y, s.to.y));
    for (int row = firstRow; row <= lastRow; ++row) {
      double x0 = s.from.x, x1 = s.to.x;
      if (s.from.y != s.to.y) {
        // The band is cut to the segment's own ends, so the line is not followed past them. With
        // cells of 10 from corner (0,0), the segment (0,0) to (30,20) spans x 0 to 15 in row 0,
        // columns 0 and 1, and x 15 to 30 in row 1, columns 1 to 3.
        const double bandLow = std::max(minY_ + row * cellSize_, std::min(s.from.y, s.to.y));
        const double bandHigh = std::min(minY_ + (row + 1) * cellSize_, std::max(s.from.y, s.to.y));
        const double slope = (s.to.x - s.from.x) / (s.to.y - s.from.y);
        x0 = s.from.x + (bandLow - s.from.y) * slope;
        x1 = s.from.x + (bandHigh - s.from.y) * slope;
      }
      const int firstColumn = Column(std::min(x0, x1));
      const int lastColumn = Column(std::max(x0, x1));
      for (int column = firstColumn; column <= lastColumn; ++column) entries.emplace_back(row * columns_ + column, i);
    }
  }
  cellStart_.assign(static_cast<std::size_t>(columns_) * rows_ + 1, 0);
  // Counted one place late, so that the running sum gives starts: counts 2, 0, 1 become 0, 2, 2,
  // 3.
  for (const auto& entry : entries) ++cellStart_[entry.first + 1];
  for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  cellItems_.resize(entries.size());
  std::vector<int> next(cellStart_.begin(), cellStart_.end() - 1);
  for (const auto& entry : entries) cellItems_[next[entry.first]++] = entry.second;
}

namespace {

// The cell of an offset from the grid's corner, the first or the last for
// one outside it.
int CellOf(double offset, double cellSize, int cells) {
  const double cell = offset / cellSize;
  // Written as a negation so that NaN also lands in cell 0. Both bounds are tested before the
  // cast, which is undefined for a double outside int's range.
  if (!(cell >= 0)) return 0;
  if (cell >= cells) return cells - 1;
  return static_cast<int>(cell);
}

}  // namespace

int SegmentGrid::Column(double x) const { return CellOf(x - minX_, cellSize_, columns_); }
int SegmentGrid::Row(double y) const { return CellOf(y - minY_, cellSize_, rows_); }

NearestPoint SegmentGrid::Nearest(Point p) const {
  NearestPoint nearest;
  if (segments_.empty()) return nearest;
  const int column = Column(p.x), row = Row(p.y);
  double best = 0;
  const auto visit = [&](int c, int r) {
    if (c < 0 || r < 0 || c >= columns_ || r >= rows_) return;
    const int cell = r * columns_ + c;
    for (int k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
      const int i = cellItems_[k];
      double fraction = 0;
      const double d = SquaredDistance(segments_[i], p, fraction);
      // A segment met again in another cell changes nothing, and an equal distance goes to the
      // lower index whatever the order of the visits.
      if (nearest.index < 0 || d < best || (d == best && i < nearest.index)) {
        best = d;
        nearest.index = i;
        nearest.fraction = fraction;
      }
    }
  };
  const int rings = std::max(columns_, rows_);
  for (int ring = 0; ring <= rings; ++ring) {
    // A cell of this ring or beyond lies ring - 1 whole cells away on one axis.
    const double bound = (ring - 1) * cellSize_;
    // Strictly less, so that an equally near segment of lower index is still found. With cells of
    // 10, ring 3 is skipped once best is under 20 * 20 = 400.
    if (nearest.index >= 0 && ring > 1 && best < bound * bound) break;
    if (ring == 0) {
      visit(column, row);
      continue;
    }
    for (int c = column - ring; c <= column + ring; ++c) {
      visit(c, row - ring);
      visit(c, row + ring);
    }
    // The rows above have taken the corners, so the sides leave them out.
    for (int r = row - ring + 1; r <= row + ring - 1; ++r) {
      visit(column - ring, r);
      visit(column + ring, r);
    }
  }
  const GridSegment& s = segments_[nearest.index];
  nearest.distance = std::sqrt(best);
  nearest.point = {s.from.x + nearest.fraction * (s.to.x - s.from.x), s.from.y + nearest.fraction * (s.to.y - s.from.y)};
  return nearest;
}

}  // namespace streetmap
