#pragma once
// Where the tiles of a directory meet. A road that crosses a tile edge is
// cut there, its cut point in both tiles, each rounded to its own tile's
// grid: so an end point that meets nothing in its own tile but lies on an
// edge shared with another tile should meet an end point of that tile at
// the same place of the world. Pure: world points in, the seam ends out.

#include <vector>

#include "streetmap/geometry.h"

namespace streetmap {

struct SeamTile {
  Box extent;              // the part of the world the tile holds
  double resolution = 1;   // world units of one map unit: the tile's grid
  std::vector<Point> ends; // in the world: segment i's first end at 2i, its second at 2i + 1
};

struct SeamEnd {
  int tile = 0;
  int segment = 0;
  int end = 1;             // 1: the segment's first end point, 2: its second
  Point at;
  int neighbour = -1;      // the tile on the other side of the edge
  // The end point of `neighbour` it meets, within the coarser of the two
  // tiles' resolutions on either axis; metSegment -1 when it meets none.
  int metSegment = -1;
  int metEnd = 0;
  Point metAt;
  bool Meets() const { return metSegment >= 0; }
};

// Every end point that meets no other end point of its own tile and lies on
// its tile's edge (within the tile's resolution) where another tile's
// extent touches it; in tile order, then segment and end. An end point on
// the edge of the whole set (no tile beyond) is not a seam end. Where tiles
// touch at a corner, the end meets when it meets an end of any of them.
std::vector<SeamEnd> FindSeamEnds(const std::vector<SeamTile>& tiles);

}  // namespace streetmap
