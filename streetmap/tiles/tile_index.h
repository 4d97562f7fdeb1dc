#pragma once
// A city in many street files: the directory that `import --split` makes
// and that export, draw, check and info read as one map.
//
//   DIR/index.geojson   one polygon feature per tile, its extent in the
//                       world's system (the tiles' common one), with the
//                       properties of a TileEntry below; the collection's
//                       "name" is the city's title, and its "crs" names the
//                       system when it has an EPSG code (GDAL reads it);
//                       "coordinate_system" holds the WKT (GDAL ignores it)
//   DIR/index.prj       the world's system as WKT, one line (when known)
//   DIR/FILE            each tile's street file (FILE as the entry names
//                       it, a plain name in DIR), with its georeference
//                       companions beside it (.prj and .wld of the same
//                       stem): the tile's own transform into the world
//
// Pure: the index's text in, the entries out, and back.

#include <string>
#include <string_view>
#include <vector>

#include "streetmap/geometry.h"
#include "streetmap/gis/feature_mapping.h"

namespace streetmap {

inline constexpr const char* kTileIndexName = "index.geojson";
inline constexpr const char* kTileSystemName = "index.prj";

struct TileEntry {
  std::string file;         // "q012.str": the tile's street file, a plain name in DIR
  Box extent;               // the part of the world the tile holds, world units
  GeoTransform transform;   // map coordinates to world, as the tile's .wld
  int segments = 0;
  int names = 0;
};

struct TileIndex {
  std::string title;              // the city's; each tile's title adds its place
  std::string coordinateSystem;   // WKT, empty when unknown
  std::vector<TileEntry> tiles;
};

// The index as GeoJSON text: one feature per tile, in the order given.
std::string WriteTileIndex(const TileIndex& index);

// False with the reason in `error` for text that is not such an index: not
// JSON, not a FeatureCollection, a tile without its properties, a file
// name that is not a plain name (a path, "..", empty), two tiles of one
// file, an extent or transform that is not finite.
bool ReadTileIndex(std::string_view text, TileIndex& index, std::string& error);

}  // namespace streetmap
