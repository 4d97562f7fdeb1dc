/*
 * Loads a tile directory from disk and compares its tiles with the index and with each other.
 * ReadTileSetIndex comes first and makes one LoadedTile per entry, which ReadTile then fills one
 * by one; ReadTileSet does both. A file that cannot be read or a bad transform ends the reading
 * with `error`, while faults inside a street file go to the report and leave that tile empty and
 * marked unread. TileSetDiagnostics afterwards takes the warnings of that reading, drops or
 * rewords those that come from roads cut at tile edges, and adds the differences from the index.
 */
#include "streetmap/tiles/tile_set.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "streetmap/gis/georeference.h"
#include "streetmap/io/output_file.h"

namespace streetmap {
namespace {

// The directory part of a path, empty for a plain name.
std::string DirectoryOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

// A file of the directory: for the index named as a plain name, the name
// alone, as the index's own path is.
std::string Join(const std::string& directory, const std::string& name) {
  return directory.empty() ? name : (std::filesystem::path(directory) / name).string();
}

// The plural is a bare "s", so the word must be a regular one: "1 segment", "0 segments".
std::string Count(int count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// The shortest text that reads back as the same number.
std::string FormatNumber(double value) {
  char text[64];
  // to_chars writes no terminating zero, so the string's end has to come from result.ptr.
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// Gives the point in map coordinates. An `end` other than 1 is taken as the second.
std::string EndPointText(const street::StreetSegment& s, int end) {
  return end == 1 ? "(" + std::to_string(s.coord1) + ", " + std::to_string(s.coord2) + ")"
                  : "(" + std::to_string(s.coord3) + ", " + std::to_string(s.coord4) + ")";
}

// The warning that the street file check gives an end point that meets no
// other segment of its map, word for word, so that a seam end's can be
// told from the rest.
std::string DanglingEndMessage(const street::StreetSegment& s, int segment, int end) {
  return "segment " + std::to_string(segment + 1) + ": end point " + EndPointText(s, end) + " meets no other segment";
}

// Needs a seam with a neighbour, as FindSeamEnds gives, and a tile whose map still holds the
// segment.
std::string SeamFaultMessage(const TileSet& set, const SeamEnd& seam) {
  const street::StreetSegment& s = set.tiles[seam.tile].map.segments->records[seam.segment];
  return "segment " + std::to_string(seam.segment + 1) + ": end point " + EndPointText(s, seam.end) + " (" +
         FormatNumber(seam.at.x) + ", " + FormatNumber(seam.at.y) + " in the world) lies on the edge with " +
         set.tiles[seam.neighbour].path + " and meets none of its end points";
}

}  // namespace

// A directory counts only when it holds an index. Any other path is judged by its file name alone,
// so a missing index.geojson still passes here and fails when it is read.
bool IsTileSetPath(const std::string& path) {
  if (path.empty() || path == "-") return false;
  // The error code keeps the file system calls from throwing; a path that cannot be examined
  // counts as no directory.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    return std::filesystem::is_regular_file(std::filesystem::path(path) / kTileIndexName, ignored);
  }
  return std::filesystem::path(path).filename() == kTileIndexName;
}

bool ReadTileSetIndex(const std::string& path, TileSet& set, std::string& error) {
  set = TileSet{};
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    // Trailing slashes go, so "town//" becomes "town". A lone "/" must stay: an empty directory
    // would make Join return bare names.
    set.directory = path;
    while (set.directory.size() > 1 && set.directory.back() == '/') set.directory.pop_back();
    set.indexPath = (std::filesystem::path(set.directory) / kTileIndexName).string();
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
  // The index's own text of the system wins, and index.prj is read only when that is empty. If the
  // file exists but cannot be read, the whole call fails.
  if (set.index.coordinateSystem.empty() && std::filesystem::exists(systemPath, ignored)) {
    std::string wkt;
    if (!ReadWholeFile(systemPath, wkt, error)) return false;
    while (!wkt.empty() && (wkt.back() == '\n' || wkt.back() == '\r' || wkt.back() == ' ')) wkt.pop_back();
    set.index.coordinateSystem = wkt;
  }
  set.tiles.reserve(set.index.tiles.size());
  // The tiles keep the order of the index, so one number serves both lists. The transform is the
  // index's until ReadTile finds a world file.
  for (const TileEntry& entry : set.index.tiles) {
    LoadedTile& tile = set.tiles.emplace_back();
    tile.entry = entry;
    tile.path = Join(set.directory, entry.file);
    tile.transform = entry.transform;
  }
  return true;
}

// `t` must be a tile made by ReadTileSetIndex. True does not mean that the tile was read: a faulty
// street file is reported and also returns true, so that the caller can go on to the next tile;
// `tile.read` tells the two apart.
bool ReadTile(TileSet& set, std::size_t t, DiagnosticList& report, std::string& error, AddressChecks addressChecks) {
  LoadedTile& tile = set.tiles[t];
  // Everything is reset first, so an early return leaves an empty, unread tile even when it had
  // been read before.
  tile.read = false;
  tile.map = EmptyStreetMap();
  tile.transform = tile.entry.transform;
  std::string reason;
  std::error_code ignored;
  const CompanionNames companions = CompanionsOf(tile.path);
  // A world file beside the tile replaces the index's transform, which serves only when there is
  // none. Either one must pass the check, and the error names the file it came from.
  if (std::filesystem::exists(companions.wld, ignored)) {
    std::string world;
    if (!ReadWholeFile(companions.wld, world, error)) return false;
    if (!ParseWorldFile(world, tile.transform, reason) || !CheckGeoTransform(tile.transform, reason)) {
      error = companions.wld + ": " + reason;
      return false;
    }
  } else if (!CheckGeoTransform(tile.transform, reason)) {
    error = set.indexPath + ": " + tile.entry.file + ": " + reason;
    return false;
  }
  std::string bytes;
  if (!ReadWholeFile(tile.path, bytes, error)) return false;
  if (!IsStreetFile(bytes)) {
    report.Add({tile.path, 0, 0, Severity::error, "not a street file, where the index " + set.indexPath +
                                                      " has a tile", -1});
    return true;
  }
  // The report is shared by all tiles, so only errors added during this read count against the
  // tile: 3 before and 3 after means it was read, whatever warnings came.
  const int errorsBefore = report.ErrorCount();
  tile.map = ReadStreetFileMap(bytes, tile.path, report, addressChecks);
  tile.read = report.ErrorCount() == errorsBefore;
  // A partly read map is thrown away, or its end points would take part in the seam search.
  if (!tile.read) tile.map = EmptyStreetMap();
  return true;
}

bool ReadTileSet(const std::string& path, TileSet& set, DiagnosticList& report, std::string& error,
                 AddressChecks addressChecks) {
  if (!ReadTileSetIndex(path, set, error)) return false;
  for (std::size_t t = 0; t < set.tiles.size(); ++t) {
    if (!ReadTile(set, t, report, error, addressChecks)) return false;
  }
  return true;
}

// The tiles' .prj and .wld names are listed whether or not the files exist; index.prj is listed
// only if it does.
std::vector<std::string> TileSetFiles(const TileSet& set) {
  std::vector<std::string> files = {set.indexPath};
  std::error_code ignored;
  const std::string systemPath = Join(set.directory, kTileSystemName);
  if (std::filesystem::exists(systemPath, ignored)) files.push_back(systemPath);
  for (const LoadedTile& tile : set.tiles) {
    const CompanionNames companions = CompanionsOf(tile.path);
    files.insert(files.end(), {tile.path, companions.prj, companions.wld});
  }
  return files;
}

// `read` holds the diagnostics of reading the same set. The result gives those first, in their
// order, then the seam faults that had no warning, then the differences from the index.
DiagnosticList TileSetDiagnostics(const TileSet& set, const std::vector<Diagnostic>& read) {
  DiagnosticList shown;
  std::vector<Diagnostic> counts;
  for (const LoadedTile& tile : set.tiles) {
    if (!tile.read) continue;  // its errors are told
    if (tile.map.SegmentCount() != tile.entry.segments || tile.map.NameCount() != tile.entry.names) {
      counts.push_back({tile.path, 0, 0, Severity::warning,
                        "holds " + Count(tile.map.SegmentCount(), "segment") + " and " +
                            Count(tile.map.NameCount(), "name") + ", where the index " + set.indexPath + " says " +
                            Count(tile.entry.segments, "segment") + " and " + Count(tile.entry.names, "name"),
                        -1});
    }
    // The world file is the tile's own; the index's copy should say the same.
    const GeoTransform& own = tile.transform;
    const GeoTransform& listed = tile.entry.transform;
    const double unit = std::abs(own.scale);
    // Offsets may differ by half a map unit, the scale by a billionth of itself. With a scale of
    // 0.5, an x0 that is off by 0.2 passes and one off by 0.3 is reported.
    if (std::abs(own.x0 - listed.x0) > unit / 2 || std::abs(own.y0 - listed.y0) > unit / 2 ||
        std::abs(own.scale - listed.scale) > unit * 1e-9) {
      counts.push_back({tile.path, 0, 0, Severity::warning,
                        "its world file places it by " + FormatGeoTransform(own) + ", where the index " +
                            set.indexPath + " says " + FormatGeoTransform(listed) + "; the world file is taken",
                        -1});
    }
    // Every end point within the tile's extent, give or take its grid.
    const Box& e = tile.entry.extent;
    int outside = 0;
    for (int i = 0; i < tile.map.SegmentCount(); ++i) {
      const street::StreetSegment& s = tile.map.segments->records[i];
      for (const Point p : {tile.World(s.coord1, s.coord2), tile.World(s.coord3, s.coord4)}) {
        // The comparison adds 0 or 1, so a point outside on both axes counts once, but a point
        // shared by two segments counts for each.
        outside += p.x < e.xMin - unit || p.x > e.xMax + unit || p.y < e.yMin - unit || p.y > e.yMax + unit;
      }
    }
    if (outside > 0) {
      counts.push_back({tile.path, 0, 0, Severity::warning,
                        Count(outside, "end point") + " outside the tile's extent in the index (x " +
                            FormatNumber(e.xMin) + " to " + FormatNumber(e.xMax) + ", y " + FormatNumber(e.yMin) +
                            " to " + FormatNumber(e.yMax) + ")",
                        -1});
    }
  }
  // The seam ends by the warning each has, file and message.
  // Not against a tile that could not be read: its errors say why.
  std::vector<SeamEnd> seams = FindSeamEnds(set);
  // An unread neighbour has no end points, so each such seam would look unmet. Once dropped, its
  // warning in `read` matches nothing below and is shown unchanged.
  std::erase_if(seams, [&](const SeamEnd& seam) { return !set.tiles[seam.neighbour].read; });
  std::unordered_map<std::string, std::size_t> seamOf;
  for (std::size_t k = 0; k < seams.size(); ++k) {
    const LoadedTile& tile = set.tiles[seams[k].tile];
    const street::StreetSegment& s = tile.map.segments->records[seams[k].segment];
    seamOf.emplace(tile.path + '\n' + DanglingEndMessage(s, seams[k].segment, seams[k].end), k);
  }
  std::vector<bool> told(seams.size(), false);
  for (const Diagnostic& item : read) {
    // The match is by exact text. Should DanglingEndMessage drift from the wording of the file
    // check, each unmet seam end would be shown twice and the warnings of met ones would stay.
    const auto found = item.severity == Severity::warning && item.segment >= 0
                           ? seamOf.find(item.fileName + '\n' + item.message)
                           : seamOf.end();
    if (found == seamOf.end()) {
      shown.Add(item);
      continue;
    }
    told[found->second] = true;
    const SeamEnd& seam = seams[found->second];
    // The road goes on in the neighbouring tile, so the warning is left out altogether.
    if (seam.Meets()) continue;
    // The copy keeps the place and severity of the original warning; only the message changes.
    Diagnostic fault = item;
    fault.message = SeamFaultMessage(set, seam);
    shown.Add(std::move(fault));
  }
  // Unmet seam ends for which `read` had no warning are added here, without a line position.
  for (std::size_t k = 0; k < seams.size(); ++k) {
    if (told[k] || seams[k].Meets()) continue;
    shown.Add({set.tiles[seams[k].tile].path, 0, 0, Severity::warning, SeamFaultMessage(set, seams[k]),
               seams[k].segment});
  }
  for (Diagnostic& item : counts) shown.Add(std::move(item));
  return shown;
}

// Every tile gets a SeamTile, unread ones too, so that the tile numbers in the result are also
// indexes into set.tiles.
std::vector<SeamEnd> FindSeamEnds(const TileSet& set) {
  std::vector<SeamTile> tiles;
  tiles.reserve(set.tiles.size());
  for (const LoadedTile& tile : set.tiles) {
    SeamTile& seam = tiles.emplace_back();
    // The extent comes from the index, but grid size and points come from the transform in use,
    // which may be the world file's.
    seam.extent = tile.entry.extent;
    seam.resolution = std::abs(tile.transform.scale);
    const int count = tile.map.SegmentCount();
    seam.ends.reserve(static_cast<std::size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
      const street::StreetSegment& s = tile.map.segments->records[i];
      // Both ends go in, first then second, because the search works out the segment from the
      // position: index 7 is segment 3, end 2.
      seam.ends.push_back(tile.World(s.coord1, s.coord2));
      seam.ends.push_back(tile.World(s.coord3, s.coord4));
    }
  }
  return FindSeamEnds(tiles);
}

}  // namespace streetmap
