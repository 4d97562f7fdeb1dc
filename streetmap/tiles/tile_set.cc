#include "streetmap/tiles/tile_set.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "streetmap/gis/georeference.h"
#include "streetmap/io/output_file.h"

namespace streetmap {
namespace {

// The directory part of a path, "." for a plain name.
std::string DirectoryOf(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

std::string Join(const std::string& directory, const std::string& name) {
  return directory == "." ? name : (std::filesystem::path(directory) / name).string();
}

}  // namespace

bool IsTileSetPath(const std::string& path) {
  if (path.empty() || path == "-") return false;
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    return std::filesystem::is_regular_file(std::filesystem::path(path) / kTileIndexName, ignored);
  }
  return std::filesystem::path(path).filename() == kTileIndexName;
}

bool ReadTileSet(const std::string& path, TileSet& set, DiagnosticList& report, std::string& error,
                 AddressChecks addressChecks) {
  set = TileSet{};
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    set.directory = path;
    set.indexPath = (std::filesystem::path(path) / kTileIndexName).string();
  } else {
    set.directory = DirectoryOf(path);
    set.indexPath = path;
  }
  std::string text;
  if (!ReadWholeFile(set.indexPath, text, error)) return false;
  std::string reason;
  if (!ReadTileIndex(text, set.index, reason)) {
    error = set.indexPath + ": not the index of a tile directory: " + reason;
    return false;
  }
  const std::string systemPath = Join(set.directory, kTileSystemName);
  if (set.index.coordinateSystem.empty() && std::filesystem::exists(systemPath, ignored)) {
    std::string wkt;
    if (!ReadWholeFile(systemPath, wkt, error)) return false;
    while (!wkt.empty() && (wkt.back() == '\n' || wkt.back() == '\r' || wkt.back() == ' ')) wkt.pop_back();
    set.index.coordinateSystem = wkt;
  }
  set.tiles.reserve(set.index.tiles.size());
  for (const TileEntry& entry : set.index.tiles) {
    Tile& tile = set.tiles.emplace_back();
    tile.entry = entry;
    tile.path = Join(set.directory, entry.file);
    tile.transform = entry.transform;
    const CompanionNames companions = CompanionsOf(tile.path);
    if (std::filesystem::exists(companions.wld, ignored)) {
      std::string world;
      if (!ReadWholeFile(companions.wld, world, error)) return false;
      if (!ParseWorldFile(world, tile.transform, reason) || !CheckGeoTransform(tile.transform, reason)) {
        error = companions.wld + ": " + reason;
        return false;
      }
    }
    std::string bytes;
    if (!ReadWholeFile(tile.path, bytes, error)) return false;
    const int errorsBefore = report.ErrorCount();
    if (!IsStreetFile(bytes)) {
      report.Add({tile.path, 0, 0, Severity::error, "not a street file, where the index " + set.indexPath +
                                                        " has a tile", -1});
      tile.map = EmptyStreetMap();
      continue;
    }
    tile.map = ReadStreetFileMap(bytes, tile.path, report, addressChecks);
    if (report.ErrorCount() > errorsBefore) tile.map = EmptyStreetMap();
  }
  return true;
}

std::vector<SeamEnd> FindSeamEnds(const TileSet& set) {
  std::vector<SeamTile> tiles;
  tiles.reserve(set.tiles.size());
  for (const Tile& tile : set.tiles) {
    SeamTile& seam = tiles.emplace_back();
    seam.extent = tile.entry.extent;
    seam.resolution = std::abs(tile.transform.scale);
    const int count = tile.map.SegmentCount();
    seam.ends.reserve(static_cast<std::size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
      const street::StreetSegment& s = tile.map.segments->records[i];
      seam.ends.push_back(tile.World(s.coord1, s.coord2));
      seam.ends.push_back(tile.World(s.coord3, s.coord4));
    }
  }
  return FindSeamEnds(tiles);
}

}  // namespace streetmap
