/*
 * Recognises a tile directory given either as the directory or as its index file, and loads its
 * index. Both spellings are reduced to the same pair of directory and index path, from which
 * TilePath then builds the paths of the tiles.
 */
#include "streetmap/commands/tile_files.h"

#include <filesystem>
#include <system_error>

#include "streetmap/commands/command_support.h"

namespace streetmap {

namespace {

// The name must be the whole last component: "city/index.geojson" matches, "city/myindex.geojson"
// does not.
bool EndsWithIndexName(const std::string& path) {
  const std::string name = kTileIndexName;
  return path == name || (path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0 &&
                          path[path.size() - name.size() - 1] == '/');
}

}  // namespace

bool NamesTileDirectory(const std::string& path) {
  std::error_code ignored;
  if (EndsWithIndexName(path)) return std::filesystem::is_regular_file(path, ignored);
  return std::filesystem::is_directory(path, ignored) &&
         std::filesystem::is_regular_file(std::filesystem::path(path) / kTileIndexName, ignored);
}

bool ReadTileDirectory(const std::string& path, TileDirectory& tiles) {
  tiles = TileDirectory{};
  if (EndsWithIndexName(path)) {
    // A bare index name gives ".", and "/index.geojson" gives an empty directory, to which
    // TilePath adds the slash again.
    const std::size_t slash = path.rfind('/');
    tiles.directory = slash == std::string::npos ? "." : path.substr(0, slash);
    tiles.indexPath = path;
  } else {
    // "city//" becomes "city", while a lone "/" is kept.
    tiles.directory = path;
    while (tiles.directory.size() > 1 && tiles.directory.back() == '/') tiles.directory.pop_back();
    tiles.indexPath = tiles.directory + "/" + kTileIndexName;
  }
  std::string text;
  if (!ReadInput(tiles.indexPath, text)) return false;
  std::string error;
  if (!ReadTileIndex(text, tiles.index, error)) {
    PrintError(tiles.indexPath + ": not the index of a tile directory: " + error);
    return false;
  }
  return true;
}

std::string TilePath(const TileDirectory& tiles, const std::string& file) { return tiles.directory + "/" + file; }

}  // namespace streetmap
