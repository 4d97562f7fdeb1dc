#pragma once
// A tile directory read whole (tile_index.h): its index, and each tile's
// street file with the transform that places it in the world. What check,
// info and draw take for a DIR argument.

#include <optional>
#include <string>
#include <vector>

#include "streetmap/check/diagnostics.h"
#include "streetmap/check/street_map.h"
#include "streetmap/geometry.h"
#include "streetmap/gis/feature_mapping.h"
#include "streetmap/tiles/tile_index.h"
#include "streetmap/tiles/tile_seams.h"

namespace streetmap {

// One tile of the directory as read. (Not "Tile": tile_split.h has that.)
struct LoadedTile {
  TileEntry entry;           // as the index gives it
  std::string path;          // DIR/FILE: the name every message about the tile gives
  StreetMap map;             // no tables before ReadTile; then empty unless `read`
  bool read = false;         // its street file read without an error
  GeoTransform transform;    // the tile's .wld, else the index's
  // The world's place of a map coordinate of the tile.
  Point World(int x, int y) const { return Point{transform.x0 + transform.scale * x, transform.y0 + transform.scale * y}; }
};

struct TileSet {
  std::string directory;     // where the tiles' files are: "city" for city/; empty for a plain index.geojson
  std::string indexPath;     // DIR/index.geojson, or the index file named
  TileIndex index;           // its coordinate system from index.prj when the index has none
  std::vector<LoadedTile> tiles;  // in the index's order
};

// Whether a command's MAP argument names a tile directory: a directory
// that holds index.geojson, or a file of that name.
bool IsTileSetPath(const std::string& path);

// Reads the index of DIR or of the index file named, with the world's
// system from index.prj when the index has none: `set.tiles` holds each
// entry with its path, nothing of its files read. False with the reason in
// `error` (naming the file) when the index cannot be read or is not one.
bool ReadTileSetIndex(const std::string& path, TileSet& set, std::string& error);

// Reads tile `t` of the set: its transform (the .wld beside it, else the
// index's, either checked as a world file's is) and its street file, whose
// diagnostics go to `report`, each naming the tile's file; the map is kept
// only when its reading reported no error (the caller counts them; a file
// that is not a street file is one). False with the reason in `error`
// when a file cannot be read or a transform is unfit. With
// `addressChecks`, the warnings of check's address faults too.
bool ReadTile(TileSet& set, std::size_t t, DiagnosticList& report, std::string& error,
              AddressChecks addressChecks = AddressChecks::skip);

// The index and then every tile, as above: what check, info and draw take
// for a DIR argument (export reads a tile at a time).
bool ReadTileSet(const std::string& path, TileSet& set, DiagnosticList& report, std::string& error,
                 AddressChecks addressChecks = AddressChecks::skip);

// The files of the set: the index, index.prj where it is, and each tile's
// street file with its .prj and .wld (there or not); what an output must
// not be, and what a new split replaces.
std::vector<std::string> TileSetFiles(const TileSet& set);

// The seam ends of the tiles read (tile_seams.h), each tile's end points
// placed by its transform.
std::vector<SeamEnd> FindSeamEnds(const TileSet& set);

// The diagnostics of reading the tiles (`read`, as ReadTileSet gave them)
// as the tile set's: an end point on a seam that meets its neighbour's is
// no fault, so its warning that it meets nothing is dropped; one that does
// not is told in its place with the neighbour's name; and a tile whose
// counts are not its entry's is told.
DiagnosticList TileSetDiagnostics(const TileSet& set, const std::vector<Diagnostic>& read);

}  // namespace streetmap
