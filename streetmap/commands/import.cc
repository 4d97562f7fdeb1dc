// streetmap import: a line layer of any GIS format GDAL reads as a street
// file, or as a street text file with its map information file.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "common/address_record.h"
#include "common/map_info_codec.h"
#include "common/street_file_codec.h"
#include "common/street_text_codec.h"
#include "common/text_utils.h"
#include "streetmap/io/code_page.h"
#include "streetmap/commands/command_support.h"
#include "streetmap/commands/commands.h"
#include "streetmap/check/diagnostics.h"
#include "streetmap/gis/feature_mapping.h"
#include "streetmap/gis/georeference.h"
#include "streetmap/check/map_info_check.h"
#include "streetmap/gis/gis_module.h"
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
  bool fit = false;
  std::string geoTransform;
  std::string sourceSrs;
  std::string targetSrs;
  std::string encoding = kDefaultCodePage;
  bool addresses = false;
};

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

// Says on standard error how the layer was placed, and gives the files of
// its georeference that go with the map; false after printing the reason.
bool PlaceMap(const ImportOptions& options, const LineLayer& layer, const ImportRules& rules,
              const ImportOutcome& outcome, const std::vector<std::string>& inputs, const Georeference& georeference,
              std::vector<std::pair<std::string, std::string_view>>& companions, std::vector<std::string>& stale) {
  if (!layer.localSystem.empty()) {
    PrintError("projected from longitude and latitude (" + layer.lonLatSystem + ") into " + layer.localSystem +
               ", the local system of the layer's extent");
  }
  if (rules.placement == Placement::fit) {
    PrintError("fitted into the map's coordinates with --geotransform " + FormatGeoTransform(outcome.fitted));
  }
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

int RunImport(const ImportOptions& options) {
  std::string error;
  const bool toText = EndsWith(options.output, ".txt");
  std::vector<std::string> inputs = {options.source};
  if (!options.mapInfo.empty()) inputs.push_back(options.mapInfo);
  if (!CheckOutput(options.output, toText ? OutputFormat{"a street text", false, false} : kStreetFileOutput, inputs)) {
    return 1;
  }
  if (toText && !CheckOutput(MapInfoPathFor(options.output), {"a map information file", false, false}, inputs)) {
    return 1;
  }

  std::unique_ptr<CodePage> codePage = OpenCodePage(options.encoding);
  ImportRules rules;
  rules.withAddresses = options.addresses;
  rules.forStreetText = toText;
  if (options.fit) rules.placement = Placement::fit;
  if (!options.geoTransform.empty()) {
    if (!ParseGeoTransform(options.geoTransform, rules.transform, error)) UsageError(error);
    rules.placement = Placement::geoTransform;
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
  request.classField = options.classField;
  request.sourceSrs = options.sourceSrs;
  request.targetSrs = options.targetSrs;
  request.projectLonLat = rules.placement == Placement::fit && options.targetSrs.empty();
  LineLayer layer;
  if (!gis->readLineLayer(request, layer, error)) return Fail(error);
  if (layer.srsName.empty() && layer.srsWkt.empty() && rules.placement != Placement::geoTransform &&
      LooksLikeLonLat(layer.features)) {
    return Fail(options.source + ": layer " + street::VisibleValue(layer.layerName) +
                " has no coordinate system, and these look like longitude/latitude; say what they are "
                "(--s-srs EPSG:4326)");
  }
  if (!layer.exportSchema && layer.geographic && options.targetSrs.empty() &&
      rules.placement == Placement::asIs) {
    return Fail(options.source + ": layer " + street::VisibleValue(layer.layerName) +
                " is in longitude and latitude (" + street::VisibleValue(layer.srsName) +
                "); rounded to whole map units it would collapse: give --t-srs, --fit or "
                "--geotransform");
  }
  if (!infoGiven && layer.mapInfo && !RowToMapInfo(*layer.mapInfo, *codePage, info, error)) {
    return Fail(options.source + ": " + error);
  }

  StreetMap map;
  ImportOutcome outcome = FeaturesToMap(layer.features, rules, *codePage, map);
  if (!outcome.ok) return Fail(options.source + ": " + outcome.refusal);
  map.info = info;
  const Georeference georeference = GeoreferenceOf(layer, rules, outcome);
  std::vector<std::pair<std::string, std::string_view>> companions;
  std::vector<std::string> stale;
  if (!PlaceMap(options, layer, rules, outcome, inputs, georeference, companions, stale)) return 1;

  if (toText) {
    // Both files are made whole before either is renamed into place.
    std::vector<uint8_t> tail(options.addresses ? map.addresses.size() * street::kAddressRecordSize : 0);
    if (options.addresses) street::EncodeAddressRecords(map.addresses, tail.data());
    std::string text, infoText;
    street::FormatStreetText(*map.segments, *map.names, options.addresses, tail, text);
    street::FormatMapInfoText(map.info, infoText);
    std::vector<std::pair<std::string, std::string_view>> outputs = {{options.output, text},
                                                                       {MapInfoPathFor(options.output), infoText}};
    outputs.insert(outputs.end(), companions.begin(), companions.end());
    if (!WriteOutputs(outputs, inputs, stale)) return 1;
    SayCompanions(options.output, companions);
    return 0;
  }
  std::vector<uint8_t> bytes;
  std::span<const street::AddressRecord> addresses;
  if (options.addresses) addresses = map.addresses;
  if (!street::EncodeStreetFile(street::kStreetHeaderText, *map.segments, *map.names, map.info,
                                addresses, bytes)) {
    return Fail(options.output +
                ": the map information's eight parameters do not fit in a street file's " +
                std::to_string(street::kParameterTextMaxLength) + " characters");
  }
  std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::vector<std::pair<std::string, std::string_view>> outputs = {{options.output, view}};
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
      ->required()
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
  command->callback([options, &status] { status = RunImport(*options); });
}

}  // namespace streetmap
