#pragma once
// The quadtree split of a layer's lines into tiles that each fit a street
// file. Pure: source features in the world's system in, tiles of features
// out; the caller maps each tile with its transform.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/street_tables.h"
#include "streetmap/geometry.h"
#include "streetmap/gis/feature_mapping.h"

namespace streetmap {

// A tile is cut in four at most this many times below the whole extent:
// past it, one place holds more than a street file can (at 16 levels a
// city of 20 km is cut into tiles of 30 cm).
inline constexpr int kTileDepthLimit = 16;
// The map coordinates a tile's extent spans either way: -32767 to 32767,
// so that a tile edge is a whole map unit of the tiles on both sides.
inline constexpr int kTileHalfSpan = 32767;

struct TileLimits {
  int segments = street::kSegmentCapacity;
  int names = street::kNameCapacity;
};

struct Tile {
  // "q" for the whole extent, then a digit for each cut: 0 south-west,
  // 1 south-east, 2 north-west, 3 north-east.
  std::string place;
  Box extent;               // a square, world units
  GeoTransform transform;   // its centre at map (0, 0), its edges at +-kTileHalfSpan
  int segments = 0;         // the segments of its lines, as counted for the split
  int names = 0;
  std::vector<SourceFeature> features;  // the parts of the lines in the extent, in layer order
};

struct SplitOutcome {
  bool ok = false;
  std::string refusal;  // "tile q0312 (x 1.5..2.5, y ...) holds 4500 segments ..."
  std::vector<Tile> tiles;  // in place order, tiles without a line left out
};

// The square about the extent that the split starts from: its centre the
// extent's, its side the longer of the two (1 world unit for a point).
Box SplitSquare(const Box& extent);

// The finest transform that fits the square into the map's coordinates.
GeoTransform TileTransform(const Box& square);

// Splits the square in four wherever a part holds more segments (pairs of
// consecutive vertices) or names (distinct values of the name, and of the
// name_index where given) than `limits`, until each fits. Lines that cross
// a tile edge are cut there, the cut point an end of a line in both tiles,
// moved along the edge onto a whole map unit of both (the coarser tile's
// grid, which the finer one's holds), so that the tiles join exactly; a
// segment that runs along an edge belongs to the tile north or east of it,
// so that every segment is in one tile. A
// part that cannot fit after kTileDepthLimit cuts refuses the whole split.
// Features that are not lines, and lines of fewer than two vertices, are
// left out.
SplitOutcome SplitIntoTiles(std::span<const SourceFeature> features, const Box& square,
                            const TileLimits& limits = {});

// The tile's title in the map's code page (a byte a character): the
// city's, cut where needed so that a blank and the place fit in `maxBytes`.
std::string TileTitle(std::string_view cityTitle, const std::string& place, std::size_t maxBytes);

}  // namespace streetmap
