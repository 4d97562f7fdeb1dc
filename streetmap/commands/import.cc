// streetmap import: a line layer of any GIS format GDAL reads as a street
// file, or as a street text file with its map information file.

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "common/street_file_codec.h"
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
#include "streetmap/gis/layer_import.h"
#include "streetmap/gis/line_shaping.h"
#include "streetmap/check/map_info_check.h"
#include "streetmap/gis/gis_module.h"
#include "streetmap/gis/ogr_layer.h"
#include "streetmap/io/output_file.h"
#include "streetmap/check/street_map.h"

namespace streetmap {
namespace {

// An empty string means the option was not given, and the code below tests for that; only encoding
// starts with a value. The parser fills one instance, and the run then reads it without changing
// it.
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

int Fail(const std::string& message) {
  PrintError(message);
  return 1;
}

// For steps that return bool: as the right side of ||, it prints only when the left side failed
// and passes that false on.
bool Refuse(const std::string& message) {
  PrintError(message);
  return false;
}

// The sizes are compared first because text.size() - end.size() is unsigned and would wrap for a
// text shorter than the ending. The match is by exact case, so OUT.TXT does not count as .txt.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The map information file that goes with a street text output: the
// same name with .inf for .txt.
std::string MapInfoPathFor(const std::string& streetTextPath) {
  // Cuts four characters off without looking at them, so the caller must have seen the .txt ending
  // first: roads.txt gives roads.inf.
  return streetTextPath.substr(0, streetTextPath.size() - 4) + ".inf";
}

// The share of the layer read, on standard error as GDAL's programs show
// it (0...10...20...30 ... 100 - done.), once the read has taken more than
// a moment; GDAL's own printer writes to standard output, which a dry run
// and a street file on standard output keep for themselves.
class ReadProgress {
 public:
  // Catches up from the last step shown to the step of this fraction. If the first call after the
  // waiting time brings 0.5, step is 20 and the whole of 0...10...20...30...40...50 comes out at
  // once. Once anything is shown, the clock is no longer asked.
  void Update(double fraction) {
    if (shown_ < 0 && std::chrono::steady_clock::now() - start_ < kMoment) return;
    // Steps of 2.5%: a number at every tenth, three dots between.
    const int step = static_cast<int>(fraction * kSteps);
    std::string text;
    // The bound kSteps keeps a fraction above 1 from printing past 100, and a fraction lower than
    // before prints nothing, as shown_ never goes back.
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
    // A read that finished before anything was shown has no line to end, so it stays silent.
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

// Writes a class as a number and a letter, 1 for a up to 10 for j: number 12 with letter 2 gives
// 12b. Any other letter value, such as 0, leaves the number alone.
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
  // The needed counts may stand above the capacity here; that is how a layer that is too large
  // shows by how much.
  text += "segments: " + std::to_string(outcome.segmentsNeeded) + " of " +
          std::to_string(street::kSegmentCapacity) + "\n";
  text += "names: " + std::to_string(outcome.namesNeeded) + " of " + std::to_string(street::kNameCapacity) + "\n";
  // Classes in number and letter order, each with its segments.
  std::string inUse;
  // The place in classSegments is number * kClassWordCount + letter, so division and remainder
  // give the two back, and walking the keys upward gives the order. StoreClass packs them again
  // because ClassWord takes the packed bits.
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
  // With a fit the transform is a result of the mapping, so it comes from the outcome; a transform
  // given by the user stands in the rules.
  if (rules.placement == Placement::fit) {
    text += "--geotransform " + FormatGeoTransform(outcome.fitted) + " (fitted)\n";
  } else if (rules.placement == Placement::geoTransform) {
    text += "--geotransform " + FormatGeoTransform(rules.transform) + "\n";
  } else {
    text += "none: the layer's coordinates are map units\n";
  }
  WriteStandardOutput(text);
}

void SayCompanions(const std::string& output, const std::vector<std::pair<std::string, std::string_view>>& companions) {
  if (companions.empty()) return;
  std::string names;
  for (const auto& companion : companions) names += (names.empty() ? "" : " and ") + companion.first;
  PrintError("the map's place on the earth is in " + names + ", which export, info and draw read beside " + output);
}

// Passed as the callback through which the mapping steps report. The kind of note is dropped, so
// each one is printed like an error message, without changing the exit status.
void Tell(ImportNote, const std::string& message) { PrintError(message); }

// Gives the files of the map's georeference that go with it; false after
// printing the reason.
bool PlaceMap(const ImportOptions& options, const std::vector<std::string>& inputs, const MapFiles& files,
              std::vector<std::pair<std::string, std::string_view>>& companions, std::vector<std::string>& stale) {
  std::string error;
  OutputTarget target;
  if (!ResolveOutput(options.output, target, error)) return Refuse(error);
  // Only an output that is no stream can have files beside it. For a stream the two lists stay
  // empty, so WriteMap writes the street file alone and SayCompanions stays silent.
  if (target.place != OutputPlace::stream) {
    return CompanionOutputs(options.output, files, inputs, companions, stale, error) || Refuse(error);
  }
  if (!files.wkt.empty() || !files.worldFile.empty()) {
    PrintError("note: " + std::string(options.output == "-" ? "standard output" : options.output) +
               " takes the street file alone: no .prj or .wld beside it; export needs --a-srs and "
               "--geotransform to place it");
  }
  return true;
}

// Import's choices from its options; a value that does not read is a
// usage error.
ImportChoices ChoicesOf(const ImportOptions& options) {
  ImportChoices choices;
  std::string error;
  choices.fit = options.fit;
  if (!options.geoTransform.empty()) {
    GeoTransform transform;
    if (!ParseGeoTransform(options.geoTransform, transform, error)) UsageError(error);
    choices.geoTransform = transform;
  }
  choices.addresses = options.addresses;
  choices.linesOnly = options.linesOnly;
  // Decided by the ending alone. RunImport and WriteMap make the same test on the same name, and
  // the three must agree on which kind of output is made.
  choices.streetText = EndsWith(options.output, ".txt");
  choices.reprojected = !options.targetSrs.empty();
  choices.split = !options.split.empty();
  // One pass for each tolerance: its text, the option's name for the message, and where the number
  // goes. An option not given leaves its optional empty, which later code tests, so a missing
  // tolerance is not the same as 0.
  for (auto [text, option, tolerance] : {std::tuple{&options.snap, "--snap", &choices.snap},
                                         std::tuple{&options.simplify, "--simplify", &choices.simplify}}) {
    if (text->empty()) continue;
    double value = 0;
    if (!ParseTolerance(*text, option, value, error)) UsageError(error);
    *tolerance = value;
  }
  choices.classMap = options.classMap;
  choices.classField = options.classField;
  return choices;
}

// --split: the faults of the whole layer first, as one import reports
// them, then the tiles.
int ImportTiles(const ImportOptions& options, const std::vector<std::string>& inputs, const LayerMapping& mapping,
                const ImportRules& rules, const street::MapInfo& info, const LineLayer& layer) {
  // A rehearsal on the whole layer: fit scales the extent into the coordinate range, so a wide
  // layer is not refused for its coordinates and the faults of its features come to light. The map
  // made here is thrown away; the tiles are mapped again from layer.features with the caller's
  // rules.
  ImportRules whole = rules;
  whole.placement = Placement::fit;
  StreetMap map;
  ImportOutcome outcome = FeaturesToMap(layer.features, whole, *mapping.codePage, map);
  TellSkipped(mapping, rules, outcome, Tell);
  // Only faulty features stop the split. outcome.ok is not asked, since a layer larger than one
  // street file is just what --split is for. For the same reason the two counts are cut to the
  // capacity, so that the report leaves size out.
  if (outcome.faultyFeatures > 0) {
    // What the tiles hold is the split's to say.
    outcome.segmentsNeeded = std::min(outcome.segmentsNeeded, street::kSegmentCapacity);
    outcome.namesNeeded = std::min(outcome.namesNeeded, street::kNameCapacity);
    for (const std::string& line : FaultReport(outcome, layer.geometryFilter)) {
      PrintError(options.source + ": " + line);
    }
    return 1;
  }
  TellNoClassField(mapping, layer, Tell);
  TellPlacement(layer, mapping.choices, outcome, Tell);
  SplitImport request;
  request.source = options.source;
  // Paths are later built as directory + "/" + name, so tiles/ and tiles// both become tiles here;
  // a lone / stays as it is.
  request.directory = options.split;
  while (request.directory.size() > 1 && request.directory.back() == '/') request.directory.pop_back();
  request.dryRun = options.dryRun;
  request.rules = rules;
  request.codePage = mapping.codePage;
  request.info = info;
  request.inputs = inputs;
  const ImportChoices& choices = mapping.choices;
  if (choices.snap) request.snapWords = MapUnitsWords(*choices.snap);
  if (choices.snap || choices.simplify) {
    // The lambda keeps a reference to choices, which belongs to mapping in RunImport and outlives
    // the call below. It is set only when there is something to do; otherwise request.shape stays
    // empty and the split skips the step.
    request.shape = [&choices](std::vector<SourceFeature>& features, ImportRules& tileRules, const Box& square) {
      return ShapeLines(choices, features, tileRules, &square);
    };
  }
  return RunSplitImport(request, layer);
}

// The map information of -i, or none; false after printing its faults.
bool ReadMapInfoOption(const ImportOptions& options, std::optional<street::MapInfo>& info) {
  // Without -i this succeeds and leaves info empty, so a caller must look at info, not at the
  // result, to know whether one was given.
  if (options.mapInfo.empty()) return true;
  std::string text;
  if (!ReadInput(options.mapInfo, text)) return false;
  DiagnosticList report;
  info = CheckMapInfo(text, options.mapInfo, report);
  for (const Diagnostic& diagnostic : report.Items()) {
    std::fprintf(stderr, "%s\n", FormatDiagnostic(diagnostic).c_str());
  }
  return report.ErrorCount() == 0;
}

// Reads the layer of SRC that the options choose; false after printing
// the reason.
bool ReadLayer(const ImportOptions& options, const ImportChoices& choices, const std::optional<Box>& bbox,
               LineLayer& layer) {
  std::string error;
  const GisModule* gis = LoadGisModule(error);
  if (gis == nullptr) return Refuse(error);
  LayerImport request;
  request.path = options.source;
  request.layerName = options.layer;
  request.where = options.where;
  request.nameField = options.nameField;
  request.classField = ClassFieldOf(choices);
  request.sourceSrs = options.sourceSrs;
  request.targetSrs = options.targetSrs;
  request.projectLonLat = ProjectsLonLat(choices);
  request.bbox = bbox;
  request.bboxSrs = options.bboxSrs;
  std::optional<ReadProgress> progress;
  // The dots are for someone watching a terminal; with standard error sent to a file or a pipe,
  // request.progress stays unset and a log gets none.
  if (isatty(STDERR_FILENO) == 1) {
    progress.emplace();
    request.progress = [&progress](double fraction) { progress->Update(fraction); };
  }
  const bool read = gis->readLineLayer(request, layer, error);
  // Destroys the printer before an error is printed: its destructor ends a line left open, so the
  // message of Refuse starts on a line of its own.
  progress.reset();
  return read || Refuse(error);
}

// Writes the map's files, all made whole before any is renamed into place:
// the street file, or the street text with its map information, and the
// georeference beside them. False after printing the reason.
bool WriteMap(const ImportOptions& options, const std::vector<std::string>& inputs, const MapFiles& files) {
  std::vector<std::pair<std::string, std::string_view>> companions;
  std::vector<std::string> stale;
  if (!PlaceMap(options, inputs, files, companions, stale)) return false;
  // The outputs hold views, not copies, so files must stay alive and unchanged until WriteOutputs
  // returns.
  std::vector<std::pair<std::string, std::string_view>> outputs;
  if (EndsWith(options.output, ".txt")) {
    outputs = {{options.output, files.streetText}, {MapInfoPathFor(options.output), files.mapInfoText}};
  } else {
    outputs = {{options.output, std::string_view(reinterpret_cast<const char*>(files.streetFile.data()),
                                                 files.streetFile.size())}};
  }
  outputs.insert(outputs.end(), companions.begin(), companions.end());
  if (!WriteOutputs(outputs, inputs, stale)) return false;
  SayCompanions(options.output, companions);
  return true;
}

// The cheap checks come first: the options, the output names, the class map and the map
// information are judged before the layer is read, which can take long. The exit status is 0 only
// when the files are written or a dry run found that the layer can be taken.
int RunImport(const ImportOptions& options) {
  // A real layer is read into memory whole, some hundred MB for a city:
  // large blocks come from the heap, which keeps what is freed for the next
  // (not each from the kernel, zeroed page by page, and given back at once).
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  // Each time the heap must grow, it asks for 64 MiB more than needed, so that many small blocks
  // cause fewer system calls.
  mallopt(M_TOP_PAD, 64 << 20);
  std::string error;
  const bool split = !options.split.empty();
  if (options.output.empty() && !options.dryRun && !split) {
    UsageError("--output is required, unless --split or --dry-run");
  }
  const bool toText = EndsWith(options.output, ".txt");
  // The files this run reads, handed to the checks and the writers of the outputs. The name in
  // kOsmClassMapName stands for a built-in table and is no file, so it stays off the list.
  std::vector<std::string> inputs = {options.source};
  if (!options.mapInfo.empty()) inputs.push_back(options.mapInfo);
  if (!options.classMap.empty() && options.classMap != kOsmClassMapName) inputs.push_back(options.classMap);
  // A dry run writes nothing and --split checks its directory in RunSplitImport, so both skip
  // this. A street text is two files, and the derived .inf name must pass as well before the layer
  // is read.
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

  // Owned by this function; mapping, and through it the split's request, hold only the bare
  // pointer, so it must stay alive to the end of the run.
  std::unique_ptr<CodePage> codePage = OpenCodePage(options.encoding);
  LayerMapping mapping;
  mapping.source = options.source;
  mapping.output = options.output;
  mapping.codePage = codePage.get();
  mapping.choices = ChoicesOf(options);
  std::optional<Box> bbox;
  if (!options.bbox.empty()) {
    bbox.emplace();
    if (!ParseBox(options.bbox, "--bbox", *bbox, error)) UsageError(error);
  }
  if (!options.where.empty()) mapping.selection = "--where " + Quoted(options.where);
  if (bbox) mapping.selection += (mapping.selection.empty() ? "--bbox " : " and --bbox ") + options.bbox;

  std::string classMapText;
  if (ReadsClassMapFile(mapping.choices) && !ReadInput(options.classMap, classMapText)) return 1;
  ClassMap classMapRead;
  ImportRules rules;
  if (!RulesOf(mapping.choices, classMapText, classMapRead, rules, error)) return Fail(error);
  // The map information: -i first, then what the layer carries, else the defaults.
  if (!ReadMapInfoOption(options, mapping.mapInfo)) return 1;

  LineLayer layer;
  street::MapInfo info;
  // CheckLayerRead runs only on a layer that was read. It is also what gives info its value, so
  // both the split and the single import start after it.
  if (!ReadLayer(options, mapping.choices, bbox, layer) || !CheckLayerRead(mapping, layer, rules, info, Tell)) {
    return 1;
  }
  if (split) return ImportTiles(options, inputs, mapping, rules, info, layer);
  MappedLayer mapped;
  if (!MapLayerRead(mapping, layer, rules, info, mapped, Tell)) {
    // A dry run says what the layer holds all the same: how much to take away.
    if (options.dryRun && !mapped.outcome.ok) {
      TellPlacement(layer, mapping.choices, mapped.outcome, Tell);
      PrintDryRun(options, layer, mapped.rules, mapped.outcome);
    }
    // The status is 1 even when a dry run has printed its report, so a script can tell that the
    // import would fail.
    return 1;
  }
  if (options.dryRun) {
    PrintDryRun(options, layer, mapped.rules, mapped.outcome);
    return 0;
  }
  MapFiles files;
  if (!MapFilesOf(mapping, layer, mapped, files, Tell)) return 1;
  return WriteMap(options, inputs, files) ? 0 : 1;
}

}  // namespace

// The parser writes into the fields of options after this function has returned; the callback's
// copy of the shared pointer keeps them alive until then. status is held by reference, so the
// caller's variable must outlive the parse.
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
  // Excludes --fit and --geotransform because each tile gets a transform of its own, and --output
  // because the files go into DIR. The names given as strings are looked up at once, so those two
  // options must be added above.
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
