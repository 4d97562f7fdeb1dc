#pragma once
// A tile directory as the commands find it on disk: DIR, or its index file
// named, read into the index with the paths of the tiles' files.

#include <string>

#include "streetmap/tiles/tile_index.h"

namespace streetmap {

struct TileDirectory {
  std::string directory;  // "city" for city/ and for city/index.geojson
  std::string indexPath;  // city/index.geojson
  TileIndex index;
};

// Whether `path` names a tile directory or its index: a directory with an
// index file, or a file of the index's name.
bool NamesTileDirectory(const std::string& path);

// Reads the index of DIR or of the index file named; false after printing
// the reason.
bool ReadTileDirectory(const std::string& path, TileDirectory& tiles);

// The path of a file of the directory.
std::string TilePath(const TileDirectory& tiles, const std::string& file);

}  // namespace streetmap
