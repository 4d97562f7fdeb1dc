// streetmap import: a line layer of any GIS format GDAL reads as a street
// file, or as a street text file with its map information file.

#include <malloc.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "common/address_record.h"
#include "common/map_info_codec.h"
#include "common/street_file_codec.h"
#include "common/street_text_codec.h"
#include "common/text_utils.h"
#include "streetmap/io/code_page.h"
#include "streetmap/commands/command_support.h"
#include "streetmap/commands/commands.h"
#include "streetmap/commands/import_split.h"
#include "streetmap/check/check_text.h"
#include "streetmap/check/diagnostics.h"
#include "streetmap/gis/class_map.h"
#include "streetmap/gis/feature_mapping.h"
#include "streetmap/gis/georeference.h"
#include "streetmap/check/map_info_check.h"
#include "streetmap/gis/gis_module.h"
#include "streetmap/gis/line_shaping.h"
#include "streetmap/gis/ogr_layer.h"
#include "streetmap/io/output_file.h"
#include "streetmap/check/street_map.h"

namespace streetmap {
namespace {

struct ImportOptions {
  std::string source;
  std::string output;
  std::string layer;
  std::string mapInfo;
  std::string where;
  std::string nameField;
  std::string classField;
  std::string classMap;
  bool fit = false;
  std::string geoTransform;
  std::string sourceSrs;
  std::string targetSrs;
  std::string encoding = kDefaultCodePage;
  bool addresses = false;
  std::string bbox;
  std::string bboxSrs;
  std::string simplify;
  std::string snap;
  bool linesOnly = false;
  bool dryRun = false;
  std::string split;
};

// The shortest text that reads back as the value: 2, 0.5.
std::string ShortNumber(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// --snap and --simplify, in map units: each tolerance read, or absent.
struct Shaping {
  std::optional<double> snap;
  std::optional<double> simplify;
};

Shaping ParseShaping(const ImportOptions& options) {
  Shaping shaping;
  std::string error;
  for (auto [text, option, tolerance] : {std::tuple{&options.snap, "--snap", &shaping.snap},
                                         std::tuple{&options.simplify, "--simplify", &shaping.simplify}}) {
    if (text->empty()) continue;
    double value = 0;
    if (!ParseTolerance(*text, option, value, error)) UsageError(error);
    *tolerance = value;
  }
  return shaping;
}

// Snaps and simplifies the layer's lines with the tolerances in map units,
// on the transform that will place them: a fitted one is fixed here, so
// that the mapping places the shaped lines as they were measured. Gives
// the end points that the snap moved. The ends on the edges of `held` (a
// tile's square) stay where they are.
std::size_t ShapeLines(const Shaping& shaping, std::vector<SourceFeature>& features, ImportRules& rules,
                       const Box* held = nullptr) {
  GeoTransform transform;
  if (rules.placement == Placement::fit) transform = FitTransform(features);
  if (rules.placement == Placement::geoTransform) transform = rules.transform;
  std::string unfit;
  // A transform that loses points is refused by the mapping, in its words.
  if (rules.placement != Placement::asIs && !CheckGeoTransform(transform, unfit)) return 0;
  if (rules.placement == Placement::fit) {
    rules.placement = Placement::geoTransform;
    rules.transform = transform;
  }
  const double scale = std::fabs(transform.scale);
  std::size_t moved = 0;
  if (shaping.snap) moved = SnapEnds(features, *shaping.snap * scale, held);
  if (shaping.simplify) {
    SimplifyLines(features, *shaping.simplify * scale);
    DropRepeatedMapPoints(features, transform);
  }
  return moved;
}

void SaySnapped(const Shaping& shaping, std::size_t moved) {
  PrintError("snapped " + std::to_string(moved) + " end point" + (moved == 1 ? "" : "s") + " within " +
             ShortNumber(*shaping.snap) + " map unit" + (*shaping.snap == 1 ? "" : "s"));
}

int Fail(const std::string& message) {
  PrintError(message);
  return 1;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The map information file that goes with a street text output: the
// same name with .inf for .txt.
std::string MapInfoPathFor(const std::string& streetTextPath) {
  return streetTextPath.substr(0, streetTextPath.size() - 4) + ".inf";
}

// The share of the layer read, on standard error as GDAL's programs show
// it (0...10...20...30 ... 100 - done.), once the read has taken more than
// a moment; GDAL's own printer writes to standard output, which a dry run
// and a street file on standard output keep for themselves.
class ReadProgress {
 public:
  void Update(double fraction) {
    if (shown_ < 0 && std::chrono::steady_clock::now() - start_ < kMoment) return;
    // Steps of 2.5%: a number at every tenth, three dots between.
    const int step = static_cast<int>(fraction * kSteps);
    std::string text;
    while (shown_ < step && shown_ < kSteps) {
      ++shown_;
      text += shown_ % 4 == 0 ? std::to_string(shown_ / 4 * 10) : ".";
    }
    if (shown_ == kSteps && !done_) {
      text += " - done.\n";
      done_ = true;
    }
    if (!text.empty()) {
      std::fwrite(text.data(), 1, text.size(), stderr);
      std::fflush(stderr);
    }
  }
  // Ends a line left open, should the count the layer gave be wrong.
  ~ReadProgress() {
    if (shown_ >= 0 && !done_) std::fputs("\n", stderr);
  }

 private:
  static constexpr auto kMoment = std::chrono::milliseconds(500);
  static constexpr int kSteps = 40;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  int shown_ = -1;  // the last step shown; -1: none yet
  bool done_ = false;
};

// "1 segment", "3 segments".
std::string Count(std::size_t count, const std::string& what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

std::string ClassWord(uint16_t classBits) {
  const int letter = street::ClassLetter(classBits);
  std::string word = std::to_string(street::ClassNumber(classBits));
  if (letter >= 1 && letter <= 10) word += static_cast<char>('a' + letter - 1);
  return word;
}

// --dry-run: what the street file would hold, on standard output; for a
// layer it cannot take, what the whole selection holds.
void PrintDryRun(const ImportOptions& options, const LineLayer& layer, const ImportRules& rules,
                 const ImportOutcome& outcome) {
  std::string text = options.source + ": layer " + street::VisibleValue(layer.layerName) + ", " +
                     Count(layer.features.size(), "feature") + "\n";
  text += "segments: " + std::to_string(outcome.segmentsNeeded) + " of " +
          std::to_string(street::kSegmentCapacity) + "\n";
  text += "names: " + std::to_string(outcome.namesNeeded) + " of " + std::to_string(street::kNameCapacity) + "\n";
  // Classes in number and letter order, each with its segments.
  std::string inUse;
  for (std::size_t key = 0; key < outcome.classSegments.size(); ++key) {
    const int count = outcome.classSegments[key];
    if (count == 0) continue;
    const int number = static_cast<int>(key) / ImportOutcome::kClassWordCount;
    const int letter = static_cast<int>(key) % ImportOutcome::kClassWordCount;
    inUse += (inUse.empty() ? "" : ", ") + ClassWord(street::StoreClass(0, number, letter)) + " (" +
             Count(static_cast<std::size_t>(count), "segment") + ")";
  }
  text += "classes: " + inUse;
  if (layer.classField.empty()) text += " (the layer has no field class)";
  text += "\n";
  const Box& box = outcome.extent;
  auto whole = [](double value) { return std::to_string(static_cast<int>(value)); };
  text += "extent: x " + whole(box.xMin) + ".." + whole(box.xMax) + ", y " + whole(box.yMin) + ".." +
          whole(box.yMax) + "\n";
  text += "transform: ";
  if (rules.placement == Placement::fit) {
    text += "--geotransform " + FormatGeoTransform(outcome.fitted) + " (fitted)\n";
  } else if (rules.placement == Placement::geoTransform) {
    text += "--geotransform " + FormatGeoTransform(rules.transform) + "\n";
  } else {
    text += "none: the layer's coordinates are map units\n";
  }
  WriteStandardOutput(text);
}

// What the mapping skipped, on standard error.
void PrintSkipped(const std::string& source, const ImportRules& rules, const ImportOutcome& outcome) {
  if (outcome.shortLines > 0) {
    PrintError(source + ": skipped " + Count(outcome.shortLines, "empty or one-vertex line") + " of " +
               Count(outcome.shortLineFeatures, "feature"));
  }
  if (rules.linesOnly && !outcome.otherGeometries.empty()) {
    std::string kinds;
    for (const GeometryCount& kind : outcome.otherGeometries) {
      kinds += (kinds.empty() ? "" : ", ") + std::to_string(kind.count) + " " + kind.name;
    }
    PrintError(source + ": --lines-only skipped " + kinds);
  }
}

// The map's georeference, written beside it: its system's WKT and its
// world file, each empty when the map has none.
struct Georeference {
  std::string wkt;
  std::string worldFile;
};

Georeference GeoreferenceOf(const LineLayer& layer, const ImportRules& rules, const ImportOutcome& outcome) {
  Georeference georeference;
  georeference.wkt = layer.srsWkt;
  const GeoTransform transform = rules.placement == Placement::fit            ? outcome.fitted
                                 : rules.placement == Placement::geoTransform ? rules.transform
                                                                              : GeoTransform{};
  if (!IsIdentity(transform)) georeference.worldFile = FormatWorldFile(transform);
  return georeference;
}

// Adds the companions the map has to `outputs` and names in `stale` those
// it lacks, so that an earlier import's do not describe this map. The .prj
// of a Shapefile (an input's, or one beside the output of the same name)
// is never replaced nor removed. False after printing the reason when a
// companion would replace such a file.
bool AddCompanions(const std::string& output, const Georeference& georeference, const std::vector<std::string>& inputs,
                   std::vector<std::pair<std::string, std::string_view>>& outputs, std::vector<std::string>& stale) {
  const CompanionNames names = CompanionsOf(output);
  const std::string shapefile = names.prj.substr(0, names.prj.size() - 4) + ".shp";
  std::error_code ignored;
  std::string error;
  for (const auto& [name, bytes] : {std::pair<const std::string&, const std::string&>{names.prj, georeference.wkt},
                                    std::pair<const std::string&, const std::string&>{names.wld, georeference.worldFile}}) {
    bool taken = OutputIsAnInput(name, inputs, error);
    if (!taken && &name == &names.prj && std::filesystem::exists(shapefile, ignored)) {
      taken = true;
      error = name + ": the .prj of the Shapefile " + shapefile;
    }
    if (bytes.empty()) {
      if (!taken) stale.push_back(name);
      continue;
    }
    if (taken) {
      PrintError(error + "; name the output otherwise, as " + name + " goes beside " + output);
      return false;
    }
    outputs.emplace_back(name, bytes);
  }
  return true;
}

void SayCompanions(const std::string& output, const std::vector<std::pair<std::string, std::string_view>>& companions) {
  if (companions.empty()) return;
  std::string names;
  for (const auto& companion : companions) names += (names.empty() ? "" : " and ") + companion.first;
  PrintError("the map's place on the earth is in " + names + ", which export, info and draw read beside " + output);
}

// Says on standard error how the layer was placed: the local system it was
// projected into, and the transform --fit chose.
void SayPlacement(const LineLayer& layer, Placement asked, const ImportOutcome& outcome) {
  if (!layer.localSystem.empty()) {
    PrintError("projected from longitude and latitude (" + layer.lonLatSystem + ") into " + layer.localSystem +
               ", the local system of the layer's extent");
  }
  if (asked == Placement::fit) {
    PrintError("fitted into the map's coordinates with --geotransform " + FormatGeoTransform(outcome.fitted));
  }
}

// Gives the files of the map's georeference that go with it; false after
// printing the reason.
bool PlaceMap(const ImportOptions& options, const std::vector<std::string>& inputs, const Georeference& georeference,
              std::vector<std::pair<std::string, std::string_view>>& companions, std::vector<std::string>& stale) {
  std::string error;
  OutputTarget target;
  if (!ResolveOutput(options.output, target, error)) {
    PrintError(error);
    return false;
  }
  if (target.place != OutputPlace::stream) {
    return AddCompanions(options.output, georeference, inputs, companions, stale);
  }
  if (!georeference.wkt.empty() || !georeference.worldFile.empty()) {
    PrintError("note: " + std::string(options.output == "-" ? "standard output" : options.output) +
               " takes the street file alone: no .prj or .wld beside it; export needs --a-srs and "
               "--geotransform to place it");
  }
  return true;
}

// --split: the faults of the whole layer first, as one import reports
// them, then the tiles.
int ImportTiles(const ImportOptions& options, const std::vector<std::string>& inputs, const Shaping& shaping,
                const ImportRules& rules, const CodePage& codePage, const street::MapInfo& info,
                const LineLayer& layer) {
  ImportRules whole = rules;
  whole.placement = Placement::fit;
  StreetMap map;
  ImportOutcome outcome = FeaturesToMap(layer.features, whole, codePage, map);
  PrintSkipped(options.source, rules, outcome);
  if (outcome.faultyFeatures > 0) {
    // What the tiles hold is the split's to say.
    outcome.segmentsNeeded = std::min(outcome.segmentsNeeded, street::kSegmentCapacity);
    outcome.namesNeeded = std::min(outcome.namesNeeded, street::kNameCapacity);
    for (const std::string& line : FaultReport(outcome, layer.geometryFilter)) {
      PrintError(options.source + ": " + line);
    }
    return 1;
  }
  if (layer.classField.empty()) {
    PrintError(options.source + ": layer " + street::VisibleValue(layer.layerName) +
               " has no field class: every segment is class 0 (--class-field names the field of classes)");
  }
  SayPlacement(layer, Placement::asIs, outcome);
  SplitImport request;
  request.source = options.source;
  request.directory = options.split;
  while (request.directory.size() > 1 && request.directory.back() == '/') request.directory.pop_back();
  request.dryRun = options.dryRun;
  request.rules = rules;
  request.codePage = &codePage;
  request.info = info;
  request.inputs = inputs;
  if (shaping.snap) {
    request.snapWords = ShortNumber(*shaping.snap) + " map unit" + (*shaping.snap == 1 ? "" : "s");
  }
  if (shaping.snap || shaping.simplify) {
    request.shape = [&shaping](std::vector<SourceFeature>& features, ImportRules& tileRules, const Box& square) {
      return ShapeLines(shaping, features, tileRules, &square);
    };
  }
  return RunSplitImport(request, layer);
}

int RunImport(const ImportOptions& options) {
  // A real layer is read into memory whole, some hundred MB for a city:
  // large blocks come from the heap, which keeps what is freed for the next
  // (not each from the kernel, zeroed page by page, and given back at once).
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, 64 << 20);
  std::string error;
  const bool split = !options.split.empty();
  if (options.output.empty() && !options.dryRun && !split) {
    UsageError("--output is required, unless --split or --dry-run");
  }
  const bool toText = EndsWith(options.output, ".txt");
  std::vector<std::string> inputs = {options.source};
  if (!options.mapInfo.empty()) inputs.push_back(options.mapInfo);
  const bool builtInClassMap = options.classMap == kOsmClassMapName;
  if (!options.classMap.empty() && !builtInClassMap) inputs.push_back(options.classMap);
  if (!options.dryRun && !split) {
    if (!CheckOutput(options.output, toText ? OutputFormat{"a street text", false, false} : kStreetFileOutput,
                     inputs)) {
      return 1;
    }
    if (toText &&
        !CheckOutput(MapInfoPathFor(options.output), {"a map information file", false, false}, inputs)) {
      return 1;
    }
  }

  std::unique_ptr<CodePage> codePage = OpenCodePage(options.encoding);
  ImportRules rules;
  rules.withAddresses = options.addresses;
  rules.forStreetText = toText;
  rules.linesOnly = options.linesOnly;
  if (options.fit) rules.placement = Placement::fit;
  if (!options.geoTransform.empty()) {
    if (!ParseGeoTransform(options.geoTransform, rules.transform, error)) UsageError(error);
    rules.placement = Placement::geoTransform;
  }
  const Shaping shaping = ParseShaping(options);
  std::optional<Box> bbox;
  if (!options.bbox.empty()) {
    bbox.emplace();
    if (!ParseBox(options.bbox, "--bbox", *bbox, error)) UsageError(error);
  }

  // A class map reads the class field named, else highway for the
  // built-in map, else class.
  ClassMap classMapRead;
  std::string classField = options.classField;
  if (builtInClassMap) {
    rules.classMap = &OsmClassMap();
    if (classField.empty()) classField = "highway";
  } else if (!options.classMap.empty()) {
    std::string text;
    if (!ReadInput(options.classMap, text)) return 1;
    if (!ParseClassMap(text, options.classMap, classMapRead, error)) return Fail(error);
    rules.classMap = &classMapRead;
    if (classField.empty()) classField = "class";
  }

  // The map information: -i first, then what the layer carries, else the defaults.
  street::MapInfo info = street::DefaultMapInfo();
  bool infoGiven = false;
  if (!options.mapInfo.empty()) {
    std::string text;
    if (!ReadInput(options.mapInfo, text)) return 1;
    DiagnosticList report;
    info = CheckMapInfo(text, options.mapInfo, report);
    for (const Diagnostic& diagnostic : report.Items()) {
      std::fprintf(stderr, "%s\n", FormatDiagnostic(diagnostic).c_str());
    }
    if (report.ErrorCount() > 0) return 1;
    infoGiven = true;
  }

  const GisModule* gis = LoadGisModule(error);
  if (gis == nullptr) return Fail(error);
  LayerImport request;
  request.path = options.source;
  request.layerName = options.layer;
  request.where = options.where;
  request.nameField = options.nameField;
  request.classField = classField;
  request.sourceSrs = options.sourceSrs;
  request.targetSrs = options.targetSrs;
  request.projectLonLat = (rules.placement == Placement::fit || split) && options.targetSrs.empty();
  request.bbox = bbox;
  request.bboxSrs = options.bboxSrs;
  std::optional<ReadProgress> progress;
  if (isatty(STDERR_FILENO) == 1) {
    progress.emplace();
    request.progress = [&progress](double fraction) { progress->Update(fraction); };
  }
  LineLayer layer;
  const bool read = gis->readLineLayer(request, layer, error);
  progress.reset();
  if (!read) return Fail(error);
  if (layer.features.empty()) {
    std::string selection;
    if (!options.where.empty()) selection = "--where " + Quoted(options.where);
    if (bbox) selection += (selection.empty() ? "--bbox " : " and --bbox ") + options.bbox;
    return Fail(options.source + ": layer " + street::VisibleValue(layer.layerName) +
                (selection.empty() ? " holds no feature" : ": no feature passes " + selection) +
                "; nothing written");
  }
  if (layer.srsName.empty() && layer.srsWkt.empty() && rules.placement != Placement::geoTransform &&
      LooksLikeLonLat(layer.features)) {
    return Fail(options.source + ": layer " + street::VisibleValue(layer.layerName) +
                " has no coordinate system, and these look like longitude/latitude; say what they are "
                "(--s-srs EPSG:4326)");
  }
  if (!layer.exportSchema && layer.geographic && options.targetSrs.empty() &&
      rules.placement == Placement::asIs && !split) {
    return Fail(options.source + ": layer " + street::VisibleValue(layer.layerName) +
                " is in longitude and latitude (" + street::VisibleValue(layer.srsName) +
                "); rounded to whole map units it would collapse: give --t-srs, --fit or "
                "--geotransform");
  }
  if (!infoGiven && layer.mapInfo && !RowToMapInfo(*layer.mapInfo, *codePage, info, error)) {
    return Fail(options.source + ": " + error);
  }

  if (split) return ImportTiles(options, inputs, shaping, rules, *codePage, info, layer);
  const Placement placement = rules.placement;
  if (shaping.snap || shaping.simplify) {
    const std::size_t moved = ShapeLines(shaping, layer.features, rules);
    if (shaping.snap) SaySnapped(shaping, moved);
  }

  StreetMap map;
  ImportOutcome outcome = FeaturesToMap(layer.features, rules, *codePage, map);
  PrintSkipped(options.source, rules, outcome);
  if (placement == Placement::fit && rules.placement != Placement::fit) outcome.fitted = rules.transform;
  if (!outcome.ok) {
    for (const std::string& line : FaultReport(outcome, layer.geometryFilter)) {
      PrintError(options.source + ": " + line);
    }
    // A dry run says what the layer holds all the same: how much to take away.
    if (options.dryRun) {
      SayPlacement(layer, placement, outcome);
      PrintDryRun(options, layer, rules, outcome);
    }
    return 1;
  }
  if (map.SegmentCount() == 0) {
    return Fail(options.source + ": layer " + street::VisibleValue(layer.layerName) +
                " holds no line of two vertices; nothing written");
  }
  if (layer.classField.empty()) {
    PrintError(options.source + ": layer " + street::VisibleValue(layer.layerName) +
               " has no field class: every segment is class 0 (--class-field names the field of classes)");
  }
  map.info = info;
  SayPlacement(layer, placement, outcome);
  if (options.dryRun) {
    PrintDryRun(options, layer, rules, outcome);
    return 0;
  }
  const Georeference georeference = GeoreferenceOf(layer, rules, outcome);
  std::vector<std::pair<std::string, std::string_view>> companions;
  std::vector<std::string> stale;
  if (!PlaceMap(options, inputs, georeference, companions, stale)) return 1;

  // The map's files are all made whole before any is renamed into place:
  // the street file, or the street text with its map information, and the
  // georeference beside them.
  std::vector<std::pair<std::string, std::string_view>> outputs;
  std::string text, infoText;
  std::vector<uint8_t> bytes;
  if (toText) {
    std::vector<uint8_t> tail(options.addresses ? map.addresses.size() * street::kAddressRecordSize : 0);
    if (options.addresses) street::EncodeAddressRecords(map.addresses, tail.data());
    street::FormatStreetText(*map.segments, *map.names, options.addresses, tail, text);
    street::FormatMapInfoText(map.info, infoText);
    outputs = {{options.output, text}, {MapInfoPathFor(options.output), infoText}};
  } else {
    std::span<const street::AddressRecord> addresses;
    if (options.addresses) addresses = map.addresses;
    if (!street::EncodeStreetFile(street::kStreetHeaderText, *map.segments, *map.names, map.info,
                                  addresses, bytes)) {
      return Fail(options.output +
                  ": the map information's eight parameters do not fit in a street file's " +
                  std::to_string(street::kParameterTextMaxLength) + " characters");
    }
    outputs = {{options.output, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())}};
  }
  outputs.insert(outputs.end(), companions.begin(), companions.end());
  if (!WriteOutputs(outputs, inputs, stale)) return 1;
  SayCompanions(options.output, companions);
  return 0;
}

}  // namespace

void SetUpImportCommand(CLI::App* command, int& status) {
  auto options = std::make_shared<ImportOptions>();
  command->add_option("SRC", options->source, "the GIS file (GeoPackage, GeoJSON, Shapefile ...)")
      ->required()
      ->type_name("");
  command->add_option("-o,--output", options->output,
                      "the street file (- for standard output), or a street text file (.txt) with its .inf file")
      ->type_name("OUT.str");
  command->add_option("--layer", options->layer,
                      "the layer to read (default: streets, else the first with geometry)")
      ->type_name("NAME");
  AddMapInfoInput(*command, options->mapInfo);
  command->add_option("--where", options->where, "only the features that pass this attribute filter")
      ->type_name("EXPR");
  command->add_option("--name-field", options->nameField, "the field of street names (default: name)")
      ->type_name("FIELD");
  command->add_option("--class-field", options->classField,
                      "the field of classes, a class word such as 12b or a number (default: class)")
      ->type_name("FIELD");
  command->add_option("--class-map", options->classMap,
                      "a table of the class field's values and their classes (VALUE = 12b a line), "
                      "or osm for OpenStreetMap's highway values (field highway by default)")
      ->type_name("FILE|osm");
  CLI::Option* fit = command->add_flag(
      "--fit", options->fit, "scale and shift uniformly into the coordinate range, and say how");
  command->add_option("--geotransform", options->geoTransform,
                      "undo a placement: coordX = (x - X0) / SCALE, coordY = (y - Y0) / SCALE")
      ->type_name("X0,Y0,SCALE")
      ->excludes(fit);
  command->add_option("--s-srs", options->sourceSrs,
                      "the layer's coordinate system, over the one it names (an EPSG code, a PROJ string or WKT)")
      ->type_name("SRS");
  command->add_option("--t-srs", options->targetSrs, "reproject into this coordinate system first")
      ->type_name("SRS");
  AddEncodingOption(*command, options->encoding);
  command->add_flag("-a,--addresses", options->addresses,
                    "write one address record per segment, from the address fields");
  CLI::Option* bbox =
      command
          ->add_option("--bbox", options->bbox,
                       "only what lies in this box, lines cut at its edges (in the layer's system)")
          ->type_name("XMIN,YMIN,XMAX,YMAX");
  command->add_option("--bbox-srs", options->bboxSrs, "the coordinate system of --bbox")
      ->type_name("SRS")
      ->needs(bbox);
  command->add_option("--snap", options->snap,
                      "join line ends closer than this many map units, and say how many moved")
      ->type_name("TOLERANCE");
  command->add_option("--simplify", options->simplify,
                      "drop vertices within this many map units of the line, keeping ends and junctions")
      ->type_name("TOLERANCE");
  command->add_flag("--lines-only", options->linesOnly,
                    "skip the features that are not lines (points, polygons), counted, instead of refusing the layer");
  command->add_flag("--dry-run", options->dryRun,
                    "read and map the layer, report what the street file would hold on standard output, write nothing");
  command
      ->add_option("--split", options->split,
                   "cut the layer into tiles that each fit a street file, written with their index in DIR")
      ->type_name("DIR")
      ->excludes(fit)
      ->excludes("--geotransform")
      ->excludes("--output");
  command->callback([options, &status] { status = RunImport(*options); });
}

}  // namespace streetmap
