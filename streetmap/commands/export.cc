// streetmap export: a map as a line layer of a GIS format, one feature per
// segment, through GDAL.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/text_utils.h"
#include "streetmap/io/code_page.h"
#include "streetmap/commands/command_support.h"
#include "streetmap/commands/commands.h"
#include "streetmap/commands/map_georeference.h"
#include "streetmap/check/diagnostics.h"
#include "streetmap/gis/feature_mapping.h"
#include "streetmap/gis/gis_module.h"
#include "streetmap/gis/ogr_layer.h"
#include "streetmap/io/output_file.h"
#include "streetmap/check/street_map.h"
#include "streetmap/tiles/road_join.h"
#include "streetmap/tiles/tile_set.h"

namespace streetmap {
namespace {

struct ExportOptions {
  std::string map;
  std::string mapInfo;
  std::string output;
  std::string format;
  std::string assignedSrs;
  std::string targetSrs;
  std::string geoTransform;
  std::string encoding = kDefaultCodePage;
  std::string layer = kStreetLayerName;
  bool overwrite = false;
  bool merge = false;
};

int Fail(const std::string& message) {
  PrintError(message);
  return 1;
}

// "out/town.shp" gives "town.shp"; a path without a slash is returned whole.
std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file of the same directory as `path`.
std::string Beside(const std::string& path, const std::string& name) {
  // The slash is kept with the directory: "out/town.shp" and "town.dbf" give "out/town.dbf".
  // Without a slash the name stands alone, in the current directory.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

// What the driver writes, for the checks before any work.
OutputFormat FormatOf(const OutputDriverTraits& driver) {
  return {driver.formatName, driver.needsFile, driver.binary};
}

// The files the writer made, each where it goes: the output as named for
// its own file, the other files of a set beside it.
std::vector<std::pair<std::string, std::string_view>> PlacesOf(const std::vector<WrittenFile>& files,
                                                                const std::string& output) {
  // The places hold views of the files' bytes, so `files` must stay alive and unchanged until they
  // are written.
  std::vector<std::pair<std::string, std::string_view>> places;
  for (const WrittenFile& file : files) {
    // A single file goes to the output whatever the writer called it, which is what lets "-" work.
    // In a set, only the file with the output's own base name does.
    const bool own = files.size() == 1 || file.name == BaseOf(output);
    places.emplace_back(own ? output : Beside(output, file.name), file.bytes);
  }
  return places;
}

// Puts the files the writer made in place, as one set: a stream takes the
// format's own file alone; a Shapefile's old members that the new set
// lacks go. False after printing the reason.
bool PlaceFiles(std::vector<WrittenFile>& files, const ExportOptions& options, const std::string& driverName,
                const OutputDriverTraits& driver, const OutputTarget& target, const std::vector<std::string>& inputs) {
  if (files.size() > 1 && target.place == OutputPlace::stream) {
    // A stream takes one file: the format's own, without the files beside it.
    std::string left;
    for (std::size_t i = 1; i < files.size(); ++i) left += (left.empty() ? "" : ", ") + files[i].name;
    PrintError("note: " + std::string(target.descriptor >= 0 && options.output == "-" ? "standard output" : options.output) +
               " takes the " + driverName + " file alone; " + left + " beside it left out");
    files.resize(1);
  }
  std::vector<std::pair<std::string, std::string_view>> outputs = PlacesOf(files, options.output);
  std::vector<std::string> staleNames;
  for (const std::string& member : ShapefileSetOf(options.output)) {
    const bool written = std::any_of(outputs.begin(), outputs.end(),
                                     [&](const auto& output) { return output.first == member; });
    if (!written) staleNames.push_back(member);
  }
  if (!driver.shapefileSet) staleNames.clear();
  return WriteOutputs(outputs, inputs, staleNames);
}

int RunTileExport(const ExportOptions& options);

// The output's driver and place, checked before any work.
struct ExportOutput {
  const GisModule* gis = nullptr;
  std::string driverName;
  OutputDriverTraits driver;
  OutputTarget target;
};

// False after printing the reason.
bool OpenOutput(const ExportOptions& options, const std::vector<std::string>& inputs, ExportOutput& out) {
  std::string error;
  out.gis = LoadGisModule(error);
  if (out.gis == nullptr || !out.gis->findOutputDriver(options.output, options.format, out.driverName, error)) {
    PrintError(error);
    return false;
  }
  out.driver = out.gis->describeOutputDriver(out.driverName);
  if (!CheckOutput(options.output, FormatOf(out.driver), inputs)) return false;
  if (!ResolveOutput(options.output, out.target, error)) {
    PrintError(error);
    return false;
  }
  return true;
}

// What every export asks of the writer: the file, the layer, the system.
LayerExport LayerRequest(const ExportOptions& options, const ExportOutput& out, const std::string& assignedSrs) {
  LayerExport request;
  request.fileName = out.target.descriptor >= 0 ? std::string(kStreetLayerName) : BaseOf(out.target.path);
  if (out.driver.addsToExisting && out.target.place == OutputPlace::regularFile && out.target.size > 0) {
    request.existing = out.target.path;
  }
  request.layerName = options.layer;
  request.overwrite = options.overwrite;
  request.driverName = out.driverName;
  request.assignedSrs = assignedSrs;
  return request;
}

int RunExport(const ExportOptions& options) {
  if (IsTileSetPath(options.map)) return RunTileExport(options);
  std::string error;
  std::vector<std::string> inputs = {options.map};
  if (!options.mapInfo.empty()) inputs.push_back(options.mapInfo);
  if (OutputIsAnInput(options.output, inputs, error)) return Fail(error);

  std::unique_ptr<CodePage> codePage = OpenCodePage(options.encoding);
  GeoTransform transform;
  if (!options.geoTransform.empty() && !ParseGeoTransform(options.geoTransform, transform, error)) {
    UsageError(error);
  }
  // The files that import left beside the map place it, unless the options say otherwise.
  MapGeoreference georeference;
  if (!ReadMapGeoreference(options.map, georeference)) return 1;
  std::string assignedSrs = options.assignedSrs;
  if (assignedSrs.empty() && georeference.wkt) {
    assignedSrs = *georeference.wkt;
    inputs.push_back(georeference.prjPath);
  }
  if (options.geoTransform.empty() && georeference.transform) {
    transform = *georeference.transform;
    inputs.push_back(georeference.wldPath);
  }
  if (!options.targetSrs.empty() && assignedSrs.empty()) {
    UsageError("--t-srs needs --a-srs: map units in no coordinate system cannot be reprojected");
  }
  ExportOutput out;
  if (!OpenOutput(options, inputs, out)) return 1;

  MapReading how;
  how.shown = Shown::errorsOnly;  // the warnings are check's to tell
  std::optional<StreetMap> loaded = LoadMap(options.map, options.mapInfo, how);
  if (!loaded) return 1;
  const StreetMap& map = *loaded;

  LayerExport request = LayerRequest(options, out, assignedSrs);
  if (options.assignedSrs.empty() && georeference.wkt) request.assignedSrsFile = georeference.prjPath;
  request.targetSrs = options.targetSrs;
  request.withAddresses = !map.addresses.empty();
  request.mapInfo = MapInfoToRow(map.info, *codePage);
  std::vector<FeatureRecord> records = MapToFeatures(map, *codePage, transform);
  if (options.merge) {
    records = MergeRuns(records);
    request.schema = LayerExport::Schema::runs;
  }

  std::vector<WrittenFile> files;
  if (!out.gis->writeLineLayer(request, records, files, error)) return Fail(options.output + ": " + error);
  if (!PlaceFiles(files, options, out.driverName, out.driver, out.target, inputs)) return 1;
  if (out.driver.dropsEndBlanks) {
    int blanks = 0;
    for (int i = 0; i < map.NameCount(); ++i) {
      const std::string_view name = street::FieldText(map.names->entries[i], street::kNameEntrySize);
      blanks += !name.empty() && (name.front() == ' ' || name.back() == ' ');
    }
    if (blanks > 0) {
      PrintError("note: " + out.driverName + " drops the blanks at either end of a text; " +
                 std::to_string(blanks) + " names lose theirs");
    }
  }
  if (!out.driver.keepsMapInfo) {
    PrintError("note: " + out.driverName +
               " keeps no map information; give the map information file to import with -i");
  }
  return 0;
}

// Each tile's runs (MergeRuns), `tile` and `segments` naming the tile, a
// tile read at a time, its errors told as they come (the warnings are
// check's); `info` the first tile's map information. False when a tile
// could not be read or held an error, its reason told.
bool ReadTileRuns(TileSet& set, const CodePage& codePage, std::vector<FeatureRecord>& runs,
                  std::optional<street::MapInfo>& info) {
  DiagnosticPrinter printer(false, Shown::errorsOnly);
  DiagnosticList report(printer.Sink());
  std::vector<FeatureRecord> segments;
  std::string error;
  for (std::size_t t = 0; t < set.tiles.size(); ++t) {
    if (!ReadTile(set, t, report, error)) {
      printer.Flush();
      PrintError(error);
      return false;
    }
    LoadedTile& tile = set.tiles[t];
    if (!tile.read) continue;
    if (!info) info = tile.map.info;
    MapToFeatures(tile.map, codePage, tile.transform, segments);
    tile.map = StreetMap{};
    for (FeatureRecord& run : MergeRuns(segments)) {
      run.tile = tile.entry.file;
      run.segments = tile.entry.file + ":" + run.segments;
      runs.push_back(std::move(run));
    }
  }
  return report.ErrorCount() == 0;
}

// A field of a fixed width (a Shapefile's, `width` characters; 0: any)
// takes each long list of tile and segments cut (road_join.h); the roads
// cut, each as its name and FID.
std::vector<std::string> CutLongLists(std::vector<FeatureRecord>& roads, int width) {
  std::vector<std::string> cut;
  if (width <= 0) return cut;
  for (std::size_t i = 0; i < roads.size(); ++i) {
    const bool tileCut = CutList(roads[i].tile, static_cast<std::size_t>(width));
    if (CutList(roads[i].segments, static_cast<std::size_t>(width)) || tileCut) {
      cut.push_back((roads[i].name.empty() ? "" : roads[i].name + " ") + "(FID " + std::to_string(i) + ")");
    }
  }
  return cut;
}

void WarnOfCutLists(const std::string& driverName, int width, const std::vector<std::string>& cut) {
  constexpr std::size_t kNamedAtMost = 10;
  std::string named;
  for (std::size_t i = 0; i < cut.size() && i < kNamedAtMost; ++i) named += (i == 0 ? "" : ", ") + cut[i];
  if (cut.size() > kNamedAtMost) named += ", and " + std::to_string(cut.size() - kNamedAtMost) + " more";
  PrintError("warning: " + driverName + " keeps " + std::to_string(width) +
             " characters of a text: the tile or segments " +
             (cut.size() == 1 ? "list of 1 road is cut after its"
                              : "lists of " + std::to_string(cut.size()) + " roads are cut after their") +
             " last whole entry that fits, marked \",...\": " + named + "; a GeoPackage keeps them whole");
}

// A tile directory (or its index): every tile's roads in one layer in the
// world's system, each run of a street one feature, the pieces that the
// split cut joined again.
int RunTileExport(const ExportOptions& options) {
  if (!options.mapInfo.empty()) UsageError("-i: a tile directory's tiles carry their map information");
  if (!options.geoTransform.empty()) UsageError("--geotransform: each tile of a directory has its own, beside it");
  TileSet set;
  std::string error;
  if (!ReadTileSetIndex(options.map, set, error)) return Fail(error);
  const std::vector<std::string> inputs = TileSetFiles(set);
  std::unique_ptr<CodePage> codePage = OpenCodePage(options.encoding);
  std::string assignedSrs = options.assignedSrs;
  if (assignedSrs.empty()) assignedSrs = set.index.coordinateSystem;
  if (!options.targetSrs.empty() && assignedSrs.empty()) {
    UsageError("--t-srs needs --a-srs: the tiles' index names no coordinate system");
  }
  ExportOutput out;
  if (!OpenOutput(options, inputs, out)) return 1;

  std::vector<FeatureRecord> runs;
  std::optional<street::MapInfo> info;
  if (!ReadTileRuns(set, *codePage, runs, info)) return 1;
  std::vector<FeatureRecord> roads = JoinAcrossTiles(std::move(runs), set.index.tiles);
  const std::vector<std::string> cut = CutLongLists(roads, out.driver.listFieldWidth);

  LayerExport request = LayerRequest(options, out, assignedSrs);
  request.targetSrs = options.targetSrs;
  request.schema = LayerExport::Schema::roads;
  request.mapInfo = MapInfoToRow(info ? *info : street::DefaultMapInfo(), *codePage);
  request.mapInfo.title = set.index.title;
  std::vector<WrittenFile> files;
  if (!out.gis->writeLineLayer(request, roads, files, error)) return Fail(options.output + ": " + error);
  if (!PlaceFiles(files, options, out.driverName, out.driver, out.target, inputs)) return 1;
  if (!cut.empty()) WarnOfCutLists(out.driverName, out.driver.listFieldWidth, cut);
  PrintError("exported " + std::to_string(roads.size()) + " roads of " + std::to_string(set.tiles.size()) +
             " tiles");
  return 0;
}

}  // namespace

void SetUpExportCommand(CLI::App* command, int& status) {
  auto options = std::make_shared<ExportOptions>();
  command->add_option("MAP", options->map, "a street file, a street text file, or a tile directory (or its index)")
      ->required()
      ->type_name("");
  command->add_option("-o,--output", options->output,
                      "the GIS file, or - for standard output; its extension names the format unless -f does")
      ->required()
      ->type_name("OUT.gpkg");
  AddMapInfoInput(*command, options->mapInfo);
  command->add_option("-f,--format", options->format,
                      "GDAL's driver name: GPKG, GeoJSON, \"ESRI Shapefile\", CSV, FlatGeobuf ...")
      ->type_name("FORMAT");
  command->add_option("--a-srs", options->assignedSrs,
                      "the coordinate system of the (placed) coordinates: an EPSG code, a PROJ "
                      "string or WKT (default: map units in a local system)")
      ->type_name("SRS");
  command->add_option("--t-srs", options->targetSrs,
                      "reproject into this coordinate system (needs --a-srs)")
      ->type_name("SRS");
  command->add_option("--geotransform", options->geoTransform,
                      "place the map at x = X0 + SCALE * coordX, y = Y0 + SCALE * coordY")
      ->type_name("X0,Y0,SCALE");
  AddEncodingOption(*command, options->encoding);
  command->add_option("--layer", options->layer,
                      "the layer's name; a GeoPackage keeps every other layer it holds")
      ->type_name("NAME")
      ->capture_default_str();
  command->add_flag("--overwrite", options->overwrite,
                    "replace a layer of that name (and its map information) in an existing GeoPackage");
  command->add_flag("--merge", options->merge,
                    "one line feature per run of a street's segments that join end to end, its segments "
                    "listed in the field segments (always so for a tile directory)");
  command->callback([options, &status] { status = RunExport(*options); });
}

}  // namespace streetmap
