// streetmap info: what a street file holds, or the map that a street text
// file makes, as text or as JSON; of a tile directory, its tiles summed.
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "common/file_system.h"
#include "common/street_file_codec.h"
#include "common/street_tables.h"
#include "common/text_utils.h"
#include "streetmap/commands/command_support.h"
#include "streetmap/commands/commands.h"
#include "streetmap/commands/map_georeference.h"
#include "streetmap/gis/georeference.h"
#include "streetmap/check/map_summary.h"
#include "streetmap/check/street_map.h"
#include "streetmap/tiles/tile_set.h"

namespace streetmap {
namespace {

// Summarises a map for people or for scripts. RunInfo looks at the input path first: a tile
// directory goes to RunTileInfo, which adds up the summaries of its tiles, and other input is read
// whole and becomes one StreetMap, through the street file loader or the street text reader. That
// map is summarised once, and what its georeference files hold is added to the finished text or
// JSON. Both paths write their result in one call at the end and return 0 or 1, which the
// command's callback stores as the exit status.
struct InfoOptions {
  std::string input;
  std::string mapInfo;
  bool json = false;
  std::string encoding;
};

// The shortest text that reads back as the same number.
std::string FormatNumber(double value) {
  // std::to_chars writes no terminating null, so the string is built from the end pointer. The
  // shortest form of a double takes far fewer than 64 characters, which is why the error code is
  // not looked at.
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// A system's name, or what stands for it when its WKT gives none.
std::string SystemName(const std::string& wkt) {
  const std::string name = WktName(wkt);
  return name.empty() ? "unnamed" : name;
}

// Both axes share one scale and there is no rotation term. With x0 1000 and scale 0.5 the first
// half reads "x = 1000 + 0.5 * coordX".
std::string TransformText(const GeoTransform& transform) {
  return "x = " + FormatNumber(transform.x0) + " + " + FormatNumber(transform.scale) + " * coordX, y = " +
         FormatNumber(transform.y0) + " + " + FormatNumber(transform.scale) + " * coordY";
}

// The lines after the summary, for the files import left beside the map.
std::string GeoreferenceText(const MapGeoreference& georeference) {
  std::string text;
  // The coordinate system and the placement are independent: either may be there without the
  // other, and each gives its own line.
  if (georeference.wkt) {
    text += "coordinate system: " + SystemName(*georeference.wkt) + " (" + georeference.prjPath + ")\n";
  }
  if (georeference.transform) {
    text += "placement: " + TransformText(*georeference.transform) + " (" + georeference.wldPath +
            "; --geotransform " + FormatGeoTransform(*georeference.transform) + ")\n";
  }
  return text;
}

// The summary's object with members for the same.
std::string WithGeoreferenceJson(const std::string& summaryJson, const MapGeoreference& georeference) {
  // The ordered type keeps the summary's members in their order and puts the new ones after them.
  // The input must be valid JSON, since parse throws otherwise.
  nlohmann::ordered_json summary = nlohmann::ordered_json::parse(summaryJson);
  if (georeference.wkt) {
    summary["coordinate_system"] = {{"name", WktName(*georeference.wkt)},
                                    {"file", georeference.prjPath},
                                    {"wkt", *georeference.wkt}};
  }
  if (georeference.transform) {
    summary["geotransform"] = {{"x0", georeference.transform->x0},
                               {"y0", georeference.transform->y0},
                               {"scale", georeference.transform->scale},
                               {"file", georeference.wldPath}};
  }
  return summary.dump(2) + "\n";
}

// A tile directory's tiles summed: segments, names (the city's: a street
// in two tiles has an entry in each, one name), classes, and the box of
// every end point in the world's system.
int RunTileInfo(const InfoOptions& options, const CodePage& codePage) {
  TileSet set;
  std::string error;
  DiagnosticPrinter printer(false, Shown::errorsOnly);
  DiagnosticList report(printer.Sink());
  // Reading can fail in two ways: a false result with a message in error, or a true result with
  // errors counted in report. Both must end the run before anything is summed.
  if (!ReadTileSet(options.input, set, report, error)) {
    PrintError(error);
    return 1;
  }
  printer.Flush();
  if (report.ErrorCount() > 0) return 1;
  MapSummary sum;
  Box box;
  // Holds views, not copies, so the tiles in set must stay unchanged for as long as names is used.
  std::unordered_set<std::string_view> names;
  for (const LoadedTile& tile : set.tiles) {
    for (int i = 0; i < tile.map.NameCount(); ++i) {
      names.insert(street::FieldText(tile.map.names->entries[i], street::kNameEntrySize));
    }
    // The size argument is 0 because no file size is shown for a directory. Only segments, names,
    // class counts and the box are carried over from a tile's summary.
    const MapSummary one = SummarizeMap(tile.map, 0, codePage);
    sum.segments += one.segments;
    sum.names += one.names;
    for (int number = 0; number < 128; ++number) {
      for (int letter = 0; letter <= 10; ++letter) sum.classCounts[number][letter] += one.classCounts[number][letter];
    }
    // A tile without a box must not add its corner values. Two opposite corners are enough as long
    // as World maps each axis on its own, without rotation.
    if (one.hasBox) {
      box.Add(tile.World(one.xMin, one.yMin));
      box.Add(tile.World(one.xMax, one.yMax));
    }
  }
  const std::string system = set.index.coordinateSystem;
  if (options.json) {
    nlohmann::ordered_json json;
    json["source"] = "tile directory";
    json["index"] = set.indexPath;
    json["title"] = set.index.title;
    json["tiles"] = set.tiles.size();
    json["segments"] = sum.segments;
    json["names"] = names.size();
    json["name_entries"] = sum.names;
    // The member is written even when no tile had a box, as null, while coordinate_system further
    // down is left out when the index names none.
    if (box.empty) {
      json["bounding_box"] = nullptr;
    } else {
      json["bounding_box"] = {{"x_min", box.xMin}, {"y_min", box.yMin}, {"x_max", box.xMax}, {"y_max", box.yMax}};
    }
    if (!system.empty()) json["coordinate_system"] = {{"name", WktName(system)}, {"wkt", system}};
    nlohmann::ordered_json classes = nlohmann::ordered_json::array();
    // Classes come out ordered by number, then letter, and those without segments are skipped. The
    // bounds must match those of the summing loop above.
    for (int number = 0; number < 128; ++number) {
      for (int letter = 0; letter <= 10; ++letter) {
        const int count = sum.classCounts[number][letter];
        if (count == 0) continue;
        classes.push_back({{"class", ClassWord(number, letter)}, {"segments", count}});
      }
    }
    json["classes"] = classes;
    nlohmann::ordered_json tiles = nlohmann::ordered_json::array();
    for (const LoadedTile& tile : set.tiles) {
      tiles.push_back({{"file", tile.path},
                       {"segments", tile.map.SegmentCount()},
                       {"names", tile.map.NameCount()},
                       {"scale", tile.transform.scale}});
    }
    json["tile_files"] = tiles;
    return WriteStandardOutput(json.dump(2) + "\n") ? 0 : 1;
  }
  // The first figure for names counts distinct texts, the one in brackets counts table entries.
  // One street in three tiles gives "names: 1 (3 entries in the tiles)".
  std::string text = "source: tile directory (" + set.indexPath + ")\ntitle: " + set.index.title +
                     "\ntiles: " + std::to_string(set.tiles.size()) + "\nsegments: " + std::to_string(sum.segments) +
                     "\nnames: " + std::to_string(names.size()) + " (" + std::to_string(sum.names) +
                     " entries in the tiles)\n";
  if (box.empty) {
    text += "bounding box: none\n";
  } else {
    text += "bounding box: x " + FormatNumber(box.xMin) + " to " + FormatNumber(box.xMax) + ", y " +
            FormatNumber(box.yMin) + " to " + FormatNumber(box.yMax) + " (the world's units)\n";
  }
  if (!system.empty()) text += "coordinate system: " + SystemName(system) + "\n";
  text += "classes:";
  for (int number = 0; number < 128; ++number) {
    for (int letter = 0; letter <= 10; ++letter) {
      const int count = sum.classCounts[number][letter];
      if (count > 0) text += " " + ClassWord(number, letter) + " (" + std::to_string(count) + ")";
    }
  }
  text += "\n";
  return WriteStandardOutput(text) ? 0 : 1;
}

int RunInfo(const InfoOptions& options) {
  std::unique_ptr<CodePage> codePage = OpenCodePage(options.encoding);
  // Must come before ReadInput, because a directory has no bytes of its own to load as a map.
  if (IsTileSetPath(options.input)) {
    if (!options.mapInfo.empty()) UsageError("--map-info: a tile directory's tiles are street files, which hold theirs");
    return RunTileInfo(options, *codePage);
  }
  std::string bytes;
  std::optional<std::string> mapInfo;
  if (!ReadInput(options.input, bytes) || !ReadOptionalInput(options.mapInfo, mapInfo)) return 1;

  // The loader fills the segment and name tables through these pointers, so they have to exist
  // before the load. The text branch replaces the whole map instead.
  StreetMap map = EmptyStreetMap();
  if (IsStreetFile(bytes)) {
    street::StreetFileLoad load;
    // The span refers to the bytes without owning them, so the string must not change until the
    // load is done.
    street::MemoryByteSource source(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    street::LoadResult result = street::LoadStreetFile(source, *map.segments, *map.names, map.info, load);
    if (result != street::LoadResult::ok) {
      ReportStreetFileRefusal(bytes, options.input);
      return 1;
    }
    map.headerText = load.headerText;
  } else {
    // The map that build makes of the street text; its errors only, as
    // draw tells them (the warnings are check's).
    DiagnosticList report;
    // Stays empty when no map info was read, which keeps that case apart from a map info file with
    // no text in it. The view points into mapInfo, which outlives the call.
    std::optional<std::string_view> mapInfoText;
    if (mapInfo) mapInfoText = *mapInfo;
    map = ReadStreetTextMap(bytes, options.input, mapInfoText, options.mapInfo, report);
    DiagnosticList errors;
    for (const Diagnostic& item : report.Items()) {
      if (item.severity == Severity::error) errors.Add(item);
    }
    PrintDiagnostics(errors);
    // Warnings alone do not stop the run. The map is summarised whenever the report has no errors.
    if (report.ErrorCount() > 0) return 1;
  }

  MapGeoreference georeference;
  if (!ReadMapGeoreference(options.input, georeference)) return 1;
  MapSummary summary = SummarizeMap(map, static_cast<long long>(bytes.size()), *codePage);
  std::string text = options.json ? SummaryJson(summary) : SummaryText(summary);
  // With neither a coordinate system nor a placement, the summary goes out just as it was made.
  // For JSON this also spares parsing it again.
  if (georeference.wkt || georeference.transform) {
    text = options.json ? WithGeoreferenceJson(text, georeference) : text + GeoreferenceText(georeference);
  }
  return WriteStandardOutput(text) ? 0 : 1;
}

}  // namespace

void SetUpInfoCommand(CLI::App* command, int& status) {
  // Option parsing fills this object after the function has returned, so the callback holds a
  // share of it. status is captured by reference and must still exist when the callback runs.
  auto options = std::make_shared<InfoOptions>();
  command->add_option("MAP", options->input, "a street file, a street text file, or a tile directory (or its index.geojson)")->required()->type_name("");
  AddMapInfoInput(*command, options->mapInfo);
  command->add_flag("--json", options->json, "write JSON instead of text");
  AddEncodingOption(*command, options->encoding);
  command->callback([options, &status] { status = RunInfo(*options); });
}

}  // namespace streetmap
