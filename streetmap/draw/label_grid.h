#pragma once
// The boxes that labels cover, turned rectangles in picture coordinates,
// and the grid of cells that finds which of them a new box would overlap
// without comparing it with every one.

#include <array>
#include <vector>

#include "streetmap/geometry.h"

namespace streetmap {

// A rectangle turned by `angle` (radians from the x axis, y down) about its
// centre, in picture coordinates.
struct TextBox {
  Point centre;
  double angle = 0;
  double width = 0;   // along `angle`
  double height = 0;  // across it
  std::array<Point, 4> Corners() const;
  Box Bounds() const;
};

// True when the two boxes share any area (touching edges do not count).
bool BoxesOverlap(const TextBox& a, const TextBox& b);

// The boxes added so far, found by the cells of a uniform grid over an
// area (a box outside it lands in the border cells), so that a query
// compares only with the boxes near it.
class BoxGrid {
 public:
  BoxGrid(const Box& area, double cellSize);
  void Add(const TextBox& box);
  // The indices (in the order added) of the boxes that overlap `box`, ascending.
  std::vector<int> Overlapping(const TextBox& box) const;
  bool OverlapsAny(const TextBox& box) const;

  // A box with its corners, edge directions and bounds worked out once.
  struct Prepared {
    std::array<Point, 4> corners;
    std::array<Point, 2> axes;
    Box bounds;
  };
  static Prepared Prepare(const TextBox& box);
  static bool Overlap(const Prepared& a, const Prepared& b);
  // The box added as number `id` (from 0).
  const Prepared& At(int id) const { return boxes_[id]; }
  // Into `ids`, each once and in no order, the boxes in the cells that
  // `box` reaches into: among them every box that overlaps it.
  void Near(const Prepared& box, std::vector<int>& ids) const;

 private:
  template <typename Visit>
  bool ForCells(const Box& bounds, Visit visit) const;
  unsigned NextQuery() const;
  int Index(double v, double least, int count) const;  // of the row or column at v
  Box area_;
  double cell_;
  int columns_, rows_;
  std::vector<Prepared> boxes_;
  std::vector<std::vector<int>> cells_;
  // The query that last compared each box, so that a box in many of a
  // query's cells is compared once.
  mutable std::vector<unsigned> seen_;
  mutable unsigned query_ = 0;
};

}  // namespace streetmap
