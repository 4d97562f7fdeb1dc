#include "streetmap/draw/label_grid.h"

#include <algorithm>
#include <cmath>

namespace streetmap {
namespace {

// The most cells along either side of the grid.
constexpr int kMaxGridSide = 512;

// Separating axes: the two edge directions of each box.
bool SeparatedOn(const std::array<Point, 4>& a, const std::array<Point, 4>& b, Point axis) {
  double minA = 1e300, maxA = -1e300, minB = 1e300, maxB = -1e300;
  for (const Point& p : a) {
    const double d = p.x * axis.x + p.y * axis.y;
    minA = std::min(minA, d);
    maxA = std::max(maxA, d);
  }
  for (const Point& p : b) {
    const double d = p.x * axis.x + p.y * axis.y;
    minB = std::min(minB, d);
    maxB = std::max(maxB, d);
  }
  constexpr double kTouch = 1e-9;
  return maxA <= minB + kTouch || maxB <= minA + kTouch;
}

// The corners of `box`, given the cosine and sine of its angle.
std::array<Point, 4> CornersOf(const TextBox& box, double c, double s) {
  const double hw = box.width / 2, hh = box.height / 2;
  const Point m = box.centre;
  // Along the street (c, s), across it (-s, c).
  return {Point{m.x - hw * c + hh * s, m.y - hw * s - hh * c}, Point{m.x + hw * c + hh * s, m.y + hw * s - hh * c},
          Point{m.x + hw * c - hh * s, m.y + hw * s + hh * c}, Point{m.x - hw * c - hh * s, m.y - hw * s + hh * c}};
}

}  // namespace

std::array<Point, 4> TextBox::Corners() const { return CornersOf(*this, std::cos(angle), std::sin(angle)); }

Box TextBox::Bounds() const {
  Box box;
  for (const Point& p : Corners()) box.Add(p);
  return box;
}

bool BoxesOverlap(const TextBox& a, const TextBox& b) {
  return BoxGrid::Overlap(BoxGrid::Prepare(a), BoxGrid::Prepare(b));
}

BoxGrid::Prepared BoxGrid::Prepare(const TextBox& box) {
  Prepared p;
  const double c = std::cos(box.angle), s = std::sin(box.angle);
  p.corners = CornersOf(box, c, s);
  p.axes = {Point{c, s}, Point{-s, c}};
  for (const Point& q : p.corners) p.bounds.Add(q);
  return p;
}

bool BoxGrid::Overlap(const Prepared& a, const Prepared& b) {
  if (!a.bounds.Overlaps(b.bounds)) return false;
  for (const Point& axis : {a.axes[0], a.axes[1], b.axes[0], b.axes[1]}) {
    if (SeparatedOn(a.corners, b.corners, axis)) return false;
  }
  return true;
}

BoxGrid::BoxGrid(const Box& area, double cellSize) : area_(area), cell_(std::max(cellSize, 1.0)) {
  if (area_.empty) area_ = Box{0, 0, 1, 1, false};
  const double widest = std::max(area_.Width(), area_.Height());
  // Cells larger than asked where the area would need too many.
  cell_ = std::max(cell_, widest / kMaxGridSide);
  columns_ = std::clamp(static_cast<int>(std::ceil(area_.Width() / cell_)), 1, kMaxGridSide);
  rows_ = std::clamp(static_cast<int>(std::ceil(area_.Height() / cell_)), 1, kMaxGridSide);
  cells_.resize(static_cast<std::size_t>(columns_) * rows_);
}

int BoxGrid::Index(double v, double least, int count) const {
  // NaN fails every comparison and lands in the first cell.
  const double c = std::floor((v - least) / cell_);
  if (!(c >= 0)) return 0;
  return c >= count - 1 ? count - 1 : static_cast<int>(c);
}

template <typename Visit>
bool BoxGrid::ForCells(const Box& bounds, Visit visit) const {
  auto index = [this](double v, double least, int count) { return Index(v, least, count); };
  const int c0 = index(bounds.xMin, area_.xMin, columns_), c1 = index(bounds.xMax, area_.xMin, columns_);
  const int r0 = index(bounds.yMin, area_.yMin, rows_), r1 = index(bounds.yMax, area_.yMin, rows_);
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      if (visit(cells_[static_cast<std::size_t>(r) * columns_ + c], static_cast<std::size_t>(r) * columns_ + c))
        return true;
    }
  }
  return false;
}

void BoxGrid::Add(const TextBox& box) {
  const int id = static_cast<int>(boxes_.size());
  boxes_.push_back(Prepare(box));
  seen_.push_back(0);
  ForCells(boxes_.back().bounds, [&](const std::vector<int>&, std::size_t cell) {
    cells_[cell].push_back(id);
    return false;
  });
}

std::vector<int> BoxGrid::Overlapping(const TextBox& box) const {
  std::vector<int> found;
  const Prepared query = Prepare(box);
  ForCells(query.bounds, [&](const std::vector<int>& members, std::size_t) {
    for (int id : members) {
      if (Overlap(query, boxes_[id])) found.push_back(id);
    }
    return false;
  });
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

unsigned BoxGrid::NextQuery() const {
  if (++query_ == 0) {  // wrapped: no box has been seen by this query
    std::fill(seen_.begin(), seen_.end(), 0);
    query_ = 1;
  }
  return query_;
}

void BoxGrid::Near(const Prepared& box, std::vector<int>& ids) const {
  ids.clear();
  if (box.bounds.empty) return;
  NextQuery();
  // Row by row, the cells from the least to the most x of the box within
  // the row's band, band and cells taken a little wider for rounding (the
  // first and last rows reach on past the area, as their cells do).
  const double slack = cell_ / 64;
  const int r0 = Index(box.bounds.yMin, area_.yMin, rows_), r1 = Index(box.bounds.yMax, area_.yMin, rows_);
  for (int r = r0; r <= r1; ++r) {
    const double top = r == 0 ? -HUGE_VAL : area_.yMin + r * cell_ - slack;
    const double bottom = r == rows_ - 1 ? HUGE_VAL : area_.yMin + (r + 1) * cell_ + slack;
    double xMin = HUGE_VAL, xMax = -HUGE_VAL;
    for (int k = 0; k < 4; ++k) {
      const Point p = box.corners[k], q = box.corners[(k + 1) % 4];
      double t0 = 0, t1 = 1;  // the part of the edge from p to q within the band
      if (p.y == q.y) {
        if (p.y < top || p.y > bottom) continue;
      } else {
        double ta = (top - p.y) / (q.y - p.y), tb = (bottom - p.y) / (q.y - p.y);
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (!(t0 <= t1)) continue;
      }
      for (double t : {t0, t1}) {
        const double x = p.x + t * (q.x - p.x);
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
      }
    }
    if (!(xMin <= xMax)) continue;
    const int c0 = Index(xMin - slack, area_.xMin, columns_), c1 = Index(xMax + slack, area_.xMin, columns_);
    for (int c = c0; c <= c1; ++c) {
      for (int id : cells_[static_cast<std::size_t>(r) * columns_ + c]) {
        if (seen_[id] == query_) continue;
        seen_[id] = query_;
        ids.push_back(id);
      }
    }
  }
}

bool BoxGrid::OverlapsAny(const TextBox& box) const {
  const Prepared query = Prepare(box);
  NextQuery();
  return ForCells(query.bounds, [&](const std::vector<int>& members, std::size_t) {
    for (int id : members) {
      if (seen_[id] == query_) continue;
      seen_[id] = query_;
      if (Overlap(query, boxes_[id])) return true;
    }
    return false;
  });
}

}  // namespace streetmap
