/*
 * Cuts a layer already in memory into tiles that each become a street file, and writes them to one
 * directory with an index. CheckDirectory runs first and settles whether the directory must be
 * made and which files an older set left there. The layer is then split, and MakeTiles turns the
 * tiles into finished bytes held in memory, as a list of MadeTile. Only when that has succeeded
 * for the whole list does WriteTileSet touch the disk; a dry run skips the directory check and
 * prints the list instead.
 */
#include "streetmap/commands/import_split.h"

#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

#include "common/street_file_codec.h"
#include "common/text_utils.h"
#include "streetmap/check/street_map.h"
#include "streetmap/commands/command_support.h"
#include "streetmap/gis/georeference.h"
#include "streetmap/tiles/tile_index.h"
#include "streetmap/tiles/tile_set.h"
#include "streetmap/tiles/tile_split.h"

namespace streetmap {

namespace {

int Fail(const std::string& message) {
  PrintError(message);
  return 1;
}

// Rounds to the nearest whole number, 12.6 to 13. The text is made from the double directly, so
// large projected coordinates need not fit an int.
std::string Whole(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

// One tile made: its entry in the index and its files' bytes.
struct MadeTile {
  TileEntry entry;
  std::vector<uint8_t> bytes;
  std::string worldFile;
};

// What DIR holds now: nothing (made by this run), an empty directory, or a
// tile directory whose files the new set replaces; false after printing
// why DIR cannot take the tiles. `stale` receives the old tiles' files.
bool CheckDirectory(const std::string& directory, bool& create, std::vector<std::string>& stale) {
  std::error_code error;
  create = false;
  // Looks at the name itself without following a link, so a dangling link counts as present and is
  // then refused as no directory, while a link to a directory is accepted. The error_code forms
  // report a failure without throwing.
  const auto status = std::filesystem::symlink_status(directory, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    create = true;
    return true;
  }
  if (!std::filesystem::is_directory(directory, error)) {
    PrintError(directory + ": not a directory; --split names a directory for the tiles");
    return false;
  }
  if (std::filesystem::is_empty(directory, error)) return true;
  if (!IsTileSetPath(directory)) {
    PrintError(directory + ": holds files but no " + kTileIndexName +
               "; --split writes into a new or empty directory, or replaces a tile directory's tiles");
    return false;
  }
  TileSet old;
  std::string reason;
  if (!ReadTileSetIndex(directory, old, reason)) {
    PrintError(reason);
    return false;
  }
  // The list comes from the old index, so other files that a user keeps in the directory are not
  // marked for removal.
  stale = TileSetFiles(old);
  return true;
}

void PrintTiles(const SplitImport& request, const LineLayer& layer, const std::vector<MadeTile>& tiles) {
  int segments = 0;
  for (const MadeTile& tile : tiles) segments += tile.entry.segments;
  std::string text = request.source + ": layer " + street::VisibleValue(layer.layerName) + ", " +
                     std::to_string(segments) + " segments in " + std::to_string(tiles.size()) + " tile" +
                     (tiles.size() == 1 ? "" : "s") + " of at most " + std::to_string(street::kSegmentCapacity) +
                     " segments and " + std::to_string(street::kNameCapacity) + " names\n";
  for (const MadeTile& tile : tiles) {
    const Box& e = tile.entry.extent;
    text += request.directory + "/" + tile.entry.file + ": " + std::to_string(tile.entry.segments) +
            " segments, " + std::to_string(tile.entry.names) + " names, x " + Whole(e.xMin) + ".." +
            Whole(e.xMax) + ", y " + Whole(e.yMin) + ".." + Whole(e.yMax) + ", --geotransform " +
            FormatGeoTransform(tile.entry.transform) + "\n";
  }
  WriteStandardOutput(text);
}

}  // namespace

namespace {

// The city's title in the code page: the map information's, or for the
// default's blanks the name of the source (roads for roads.gpkg).
std::string CityTitle(const SplitImport& request) {
  std::string title(street::FieldText(request.info.title, street::kTitleSize));
  if (title.find_first_not_of(' ') != std::string::npos) return title;
  std::size_t bad = 0;
  // If the code page cannot hold the file's name, the title falls back to plain city.
  if (!request.codePage->FromUtf8(std::filesystem::path(request.source).stem().string(), title, bad)) {
    title = "city";
  }
  return title;
}

// Maps each tile with its transform into its street file's bytes; tiles
// left without a segment are dropped. False after printing the reason.
bool MakeTiles(const SplitImport& request, SplitOutcome& split, const std::string& cityTitle,
               std::vector<MadeTile>& tiles) {
  // One map serves all tiles in turn, so what a tile needs from it must be copied or encoded
  // before the next FeaturesToMap.
  StreetMap map = EmptyStreetMap();
  std::size_t snapped = 0;
  for (Tile& tile : split.tiles) {
    // A copy for each tile: the transform differs, and request.shape may change the rules, which
    // must not reach the next tile.
    ImportRules rules = request.rules;
    rules.placement = Placement::geoTransform;
    rules.transform = tile.transform;
    std::string unfit;
    if (!CheckGeoTransform(tile.transform, unfit)) {
      PrintError(request.source + ": tile " + tile.place + ": " + unfit + "; nothing written");
      return false;
    }
    std::vector<SourceFeature> features = std::move(tile.features);
    if (request.shape) snapped += request.shape(features, rules, tile.extent);
    const ImportOutcome outcome = FeaturesToMap(features, rules, *request.codePage, map);
    // Swapping with an empty vector gives the memory back at once, before the encoding; clear()
    // would keep it.
    std::vector<SourceFeature>().swap(features);
    if (!outcome.ok) {
      for (const std::string& line : FaultReport(outcome, false)) {
        PrintError(request.source + ": tile " + tile.place + ": " + line);
      }
      return false;
    }
    // Tested before emplace_back, so a dropped tile has neither a file nor an entry in the index.
    if (map.SegmentCount() == 0) continue;
    MadeTile& made = tiles.emplace_back();
    made.entry.file = tile.place + ".str";
    made.entry.extent = tile.extent;
    made.entry.transform = tile.transform;
    made.entry.segments = map.SegmentCount();
    made.entry.names = map.NameCount();
    // Puts the common information back, since the tile before left its own title there.
    map.info = request.info;
    const std::string title = TileTitle(cityTitle, tile.place, street::kTitleMaxLength);
    // string::copy writes no ending zero, so the field is zeroed first and a short title has
    // nothing but zeros after it.
    std::fill(std::begin(map.info.title), std::end(map.info.title), '\0');
    title.copy(map.info.title, street::kTitleMaxLength);
    std::span<const street::AddressRecord> addresses;
    if (request.rules.withAddresses) addresses = map.addresses;
    if (!street::EncodeStreetFile(street::kStreetHeaderText, *map.segments, *map.names, map.info, addresses,
                                  made.bytes)) {
      PrintError(request.directory + "/" + made.entry.file +
                 ": the map information's eight parameters do not fit in a street file's " +
                 std::to_string(street::kParameterTextMaxLength) + " characters");
      return false;
    }
    made.worldFile = FormatWorldFile(tile.transform);
  }
  if (!request.snapWords.empty()) {
    PrintError("snapped " + std::to_string(snapped) + " end point" + (snapped == 1 ? "" : "s") + " within " +
               request.snapWords + " of their tiles");
  }
  return true;
}

// The tiles, their georeference files, the index and its system, as one
// set, with the old tiles the set lacks removed; a directory made for it
// is removed again when the set cannot be written. False after printing
// the reason.
bool WriteTileSet(const SplitImport& request, const LineLayer& layer, const std::string& cityTitle,
                  const std::vector<MadeTile>& tiles, bool create, const std::vector<std::string>& stale) {
  TileIndex index;
  index.title = request.codePage->ToUtf8(cityTitle);
  index.coordinateSystem = layer.srsWkt;
  for (const MadeTile& tile : tiles) index.tiles.push_back(tile.entry);
  const std::string indexText = WriteTileIndex(index);
  // A layer without a coordinate system leaves this empty, and then no .prj and no system file are
  // written; the .wld files are written in any case.
  const std::string systemText = layer.srsWkt.empty() ? std::string() : layer.srsWkt + "\n";

  // These are views into indexText, systemText and the tiles, which must all live until
  // WriteOutputs returns.
  std::vector<std::pair<std::string, std::string_view>> outputs;
  const std::string& directory = request.directory;
  for (const MadeTile& tile : tiles) {
    const std::string path = directory + "/" + tile.entry.file;
    const CompanionNames companions = CompanionsOf(path);
    outputs.emplace_back(path, std::string_view(reinterpret_cast<const char*>(tile.bytes.data()), tile.bytes.size()));
    if (!systemText.empty()) outputs.emplace_back(companions.prj, systemText);
    outputs.emplace_back(companions.wld, tile.worldFile);
  }
  if (!systemText.empty()) outputs.emplace_back(directory + "/" + kTileSystemName, systemText);
  outputs.emplace_back(directory + "/" + kTileIndexName, indexText);
  std::set<std::string> written;
  for (const auto& output : outputs) written.insert(output.first);
  std::vector<std::string> gone;
  // Old files that the new set writes again must not be removed: with a.str and b.str before and
  // a.str and c.str now, only b.str goes. The names are compared as text, so both lists must spell
  // the directory alike.
  for (const std::string& name : stale) {
    if (written.count(name) == 0) gone.push_back(name);
  }

  std::error_code error;
  // The directory is made only now that the tiles are encoded. create_directory returns false
  // without an error when the directory exists already, which here means that it appeared after
  // CheckDirectory looked.
  if (create && !std::filesystem::create_directory(directory, error)) {
    PrintError(directory + ": " + (error ? error.message() : "made by another run meanwhile; run again"));
    return false;
  }
  if (!WriteOutputs(outputs, request.inputs, gone)) {
    // Only a directory made by this run is taken away, and remove deletes it only when it is
    // empty.
    if (create) std::filesystem::remove(directory, error);
    return false;
  }
  return true;
}

}  // namespace

int RunSplitImport(const SplitImport& request, const LineLayer& layer) {
  bool create = false;
  std::vector<std::string> stale;
  if (!request.dryRun && !CheckDirectory(request.directory, create, stale)) return 1;

  SplitOutcome split = SplitIntoTiles(layer.features, SplitSquare(ExtentOf(layer.features)));
  if (!split.ok) return Fail(request.source + ": " + split.refusal + "; nothing written");
  const std::string cityTitle = CityTitle(request);
  std::vector<MadeTile> tiles;
  if (!MakeTiles(request, split, cityTitle, tiles)) return 1;
  if (request.dryRun) {
    PrintTiles(request, layer, tiles);
    return 0;
  }
  if (!WriteTileSet(request, layer, cityTitle, tiles, create, stale)) return 1;
  PrintError("wrote " + std::to_string(tiles.size()) + " tile" + (tiles.size() == 1 ? "" : "s") + " and " +
             kTileIndexName + " in " + request.directory + "; export " + request.directory +
             " gives the city back as one layer");
  return 0;
}

}  // namespace streetmap
