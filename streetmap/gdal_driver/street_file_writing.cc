#include "streetmap/gdal_driver/street_file_writing.h"

#include <ogrsf_frmts.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/street_file_codec.h"
#include "common/text_utils.h"
#include "streetmap/check/map_info_check.h"
#include "streetmap/gis/class_map.h"
#include "streetmap/gis/feature_mapping.h"
#include "streetmap/gis/georeference.h"
#include "streetmap/gis/line_shaping.h"
#include "streetmap/gis/ogr_dataset.h"
#include "streetmap/gis/ogr_layer.h"
#include "streetmap/io/code_page.h"
#include "streetmap/io/output_file.h"

namespace streetmap {

const char kStreetFileCreationOptions[] =
    "<CreationOptionList>"
    "<Option name='TITLE' type='string' description='the map title, over the one the map information gives'/>"
    "<Option name='MAP_INFO' type='string' description='a map information file, over the layer map_info'/>"
    "<Option name='ENCODING' type='string' default='CP437' description='the code page of the names'/>"
    "</CreationOptionList>";

const char kStreetFileLayerCreationOptions[] =
    "<LayerCreationOptionList>"
    "<Option name='NAME_FIELD' type='string' description='the field of street names (default: name)'/>"
    "<Option name='CLASS_FIELD' type='string' description='the field of classes (default: class)'/>"
    "<Option name='CLASS_MAP' type='string' description='a table of class values, or osm'/>"
    "<Option name='ADDRESSES' type='boolean' default='NO' description='one address record per segment'/>"
    "<Option name='FIT' type='boolean' default='NO' description='scale and shift into the map coordinates'/>"
    "<Option name='GEOTRANSFORM' type='string' description='X0,Y0,SCALE: undo a placement'/>"
    "<Option name='LINES_ONLY' type='boolean' default='NO' description='skip features that are not lines'/>"
    "<Option name='SNAP' type='float' description='join line ends closer than this many map units'/>"
    "<Option name='SIMPLIFY' type='float' description='drop vertices within this many map units of the line'/>"
    // Offered so that ogr2ogr keeps the source's feature ids, which the
    // messages name as import does; the street file keeps none.
    "<Option name='FID' type='string' description='the source feature ids are kept for the messages'/>"
    "</LayerCreationOptionList>";

namespace {

// Import's options as ogr2ogr spells them, for the messages of the
// reading and the mapping that name them.
constexpr std::pair<std::string_view, std::string_view> kOptionWords[] = {
    {"--name-field", "-lco NAME_FIELD="}, {"--class-field", "-lco CLASS_FIELD="},
    {"--lines-only", "-lco LINES_ONLY=YES"}, {"--geotransform", "-lco GEOTRANSFORM="},
    {"--fit", "-lco FIT=YES"},           {"--simplify", "-lco SIMPLIFY="},
    {"--snap", "-lco SNAP="},
    {"--bbox", "-clipsrc"},              {"--where", "-where"},
    {"--t-srs", "-t_srs"},               {"--s-srs", "-s_srs"},
};

std::string InDriverWords(std::string message) {
  for (const auto& [option, words] : kOptionWords) {
    for (std::size_t at = message.find(option); at != std::string::npos; at = message.find(option, at + words.size())) {
      message.replace(at, option.size(), words);
    }
  }
  return message;
}

void Fail(const std::string& message) {
  CPLError(CE_Failure, CPLE_AppDefined, "%s", InDriverWords(message).c_str());
}
void Warn(const std::string& message) {
  CPLError(CE_Warning, CPLE_AppDefined, "%s", InDriverWords(message).c_str());
}

struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};

// Import's choices, from the creation options of the dataset and its layer.
struct ImportChoices {
  std::string title;
  bool titleGiven = false;
  std::string mapInfoFile;
  std::string encoding = kDefaultCodePage;
  std::string nameField;
  std::string classField;
  std::string classMap;
  bool addresses = false;
  bool fit = false;
  std::string geoTransform;
  bool linesOnly = false;
  std::optional<double> snap;      // in map units
  std::optional<double> simplify;
};

// Reads the layer's options into `choices`; false after a CPLError.
bool ReadLayerChoices(char** options, ImportChoices& choices) {
  choices.nameField = CSLFetchNameValueDef(options, "NAME_FIELD", "");
  choices.classField = CSLFetchNameValueDef(options, "CLASS_FIELD", "");
  choices.classMap = CSLFetchNameValueDef(options, "CLASS_MAP", "");
  choices.addresses = CPLFetchBool(options, "ADDRESSES", false);
  choices.fit = CPLFetchBool(options, "FIT", false);
  choices.geoTransform = CSLFetchNameValueDef(options, "GEOTRANSFORM", "");
  choices.linesOnly = CPLFetchBool(options, "LINES_ONLY", false);
  if (choices.fit && !choices.geoTransform.empty()) {
    Fail("FIT=YES and GEOTRANSFORM= exclude each other: the one fits the layer, the other undoes a placement");
    return false;
  }
  GeoTransform unused;
  std::string error;
  if (!choices.geoTransform.empty() && !ParseGeoTransform(choices.geoTransform, unused, error)) {
    Fail("GEOTRANSFORM=" + choices.geoTransform + ": " + error);
    return false;
  }
  for (auto [name, tolerance] : {std::pair{"SNAP", &choices.snap}, std::pair{"SIMPLIFY", &choices.simplify}}) {
    const char* text = CSLFetchNameValue(options, name);
    tolerance->reset();
    if (text == nullptr) continue;
    double value = 0;
    if (!ParseTolerance(text, (std::string("-lco ") + name).c_str(), value, error)) {
      Fail(error);
      return false;
    }
    *tolerance = value;
  }
  return true;
}

// The shortest text that reads back as the value: 2, 0.5.
std::string ShortNumber(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// SNAP and SIMPLIFY as import's --snap and --simplify: in map units, on
// the transform that will place the lines, a fitted one fixed here so that
// the mapping places the shaped lines as they were measured.
void ShapeLines(const ImportChoices& choices, std::vector<SourceFeature>& features, ImportRules& rules) {
  GeoTransform transform;
  if (rules.placement == Placement::fit) transform = FitTransform(features);
  if (rules.placement == Placement::geoTransform) transform = rules.transform;
  std::string unfit;
  // A transform that loses points is refused by the mapping, in its words.
  if (rules.placement != Placement::asIs && !CheckGeoTransform(transform, unfit)) return;
  if (rules.placement == Placement::fit) {
    rules.placement = Placement::geoTransform;
    rules.transform = transform;
  }
  const double scale = std::fabs(transform.scale);
  if (choices.snap) {
    const std::size_t moved = SnapEnds(features, *choices.snap * scale);
    Warn("snapped " + std::to_string(moved) + " end point" + (moved == 1 ? "" : "s") + " within " +
         ShortNumber(*choices.snap) + " map unit" + (*choices.snap == 1 ? "" : "s"));
  }
  if (choices.simplify) {
    SimplifyLines(features, *choices.simplify * scale);
    DropRepeatedMapPoints(features, transform);
  }
}

// The map's files: the street file and the georeference beside it.
struct MapFiles {
  std::vector<uint8_t> streetFile;
  std::string wkt;
  std::string worldFile;
};

// The rules of the mapping and the class field to read, from the choices;
// false after a CPLError. A class map reads the class field named, else
// highway for the built-in map, else class.
bool RulesOf(const ImportChoices& choices, ImportRules& rules, ClassMap& classMapRead, std::string& classField) {
  std::string error;
  rules.withAddresses = choices.addresses;
  rules.linesOnly = choices.linesOnly;
  if (choices.fit) rules.placement = Placement::fit;
  if (!choices.geoTransform.empty() && ParseGeoTransform(choices.geoTransform, rules.transform, error)) {
    rules.placement = Placement::geoTransform;
  }
  classField = choices.classField;
  if (choices.classMap == kOsmClassMapName) {
    rules.classMap = &OsmClassMap();
    if (classField.empty()) classField = "highway";
  } else if (!choices.classMap.empty()) {
    std::string text;
    if (!ReadWholeFile(choices.classMap, text, error) || !ParseClassMap(text, choices.classMap, classMapRead, error)) {
      Fail(error);
      return false;
    }
    rules.classMap = &classMapRead;
    if (classField.empty()) classField = "class";
  }
  return true;
}

// The map information: MAP_INFO first, then the layer's, else the
// defaults; TITLE over the title of any. False after a CPLError.
bool MapInfoOf(const ImportChoices& choices, const std::string& path, const LineLayer& layer,
               const CodePage& codePage, street::MapInfo& info) {
  std::string error;
  info = street::DefaultMapInfo();
  if (!choices.mapInfoFile.empty()) {
    std::string text;
    if (!ReadWholeFile(choices.mapInfoFile, text, error)) {
      Fail(error);
      return false;
    }
    DiagnosticList report;
    info = CheckMapInfo(text, choices.mapInfoFile, report);
    for (const Diagnostic& diagnostic : report.Items()) {
      (diagnostic.severity == Severity::error ? Fail : Warn)(FormatDiagnostic(diagnostic));
    }
    if (report.ErrorCount() > 0) return false;
  } else if (layer.mapInfo && !RowToMapInfo(*layer.mapInfo, codePage, info, error)) {
    Fail(path + ": " + error);
    return false;
  }
  if (choices.titleGiven) {
    MapInfoRow row = MapInfoToRow(info, codePage);
    row.title = choices.title;
    if (!RowToMapInfo(row, codePage, info, error)) {
      Fail("TITLE: " + error);
      return false;
    }
  }
  return true;
}

// What import refuses of a layer before it maps it; false after a CPLError.
bool CheckLayer(const std::string& named, const LineLayer& layer, const ImportRules& rules) {
  if (layer.features.empty()) {
    Fail(named + " holds no feature; nothing written");
    return false;
  }
  if (layer.srsName.empty() && layer.srsWkt.empty() && rules.placement != Placement::geoTransform &&
      LooksLikeLonLat(layer.features)) {
    Fail(named + " has no coordinate system, and these look like longitude/latitude; say what they are "
                 "(-s_srs EPSG:4326)");
    return false;
  }
  if (!layer.exportSchema && layer.geographic && rules.placement == Placement::asIs) {
    Fail(named + " is in longitude and latitude (" + street::VisibleValue(layer.srsName) +
         "); rounded to whole map units it would collapse: give -t_srs, -lco FIT=YES or -lco GEOTRANSFORM=");
    return false;
  }
  return true;
}

// What the mapping skipped, as import says it.
void SaySkipped(const std::string& path, const ImportRules& rules, const ImportOutcome& outcome) {
  auto count = [](int n, const std::string& what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
  if (outcome.shortLines > 0) {
    Warn(path + ": skipped " + count(outcome.shortLines, "empty or one-vertex line") + " of " +
         count(outcome.shortLineFeatures, "feature"));
  }
  if (rules.linesOnly && !outcome.otherGeometries.empty()) {
    std::string kinds;
    for (const GeometryCount& kind : outcome.otherGeometries) {
      kinds += (kinds.empty() ? "" : ", ") + std::to_string(kind.count) + " " + kind.name;
    }
    Warn(path + ": --lines-only skipped " + kinds);
  }
}

// The layer read, checked and mapped as import does it, and encoded; false
// after the CPLErrors of its refusal.
bool MapLayer(const std::string& path, const ImportChoices& choices, GDALDataset& layers, MapFiles& files) {
  std::string error;
  std::unique_ptr<CodePage> codePage = CodePage::Open(choices.encoding, error);
  if (!codePage) {
    Fail("ENCODING=" + choices.encoding + ": " + error);
    return false;
  }
  ImportRules rules;
  ClassMap classMapRead;
  LayerImport request;
  if (!RulesOf(choices, rules, classMapRead, request.classField)) return false;
  request.path = path;
  request.nameField = choices.nameField;
  request.projectLonLat = rules.placement == Placement::fit;
  LineLayer layer;
  if (!ReadDatasetLineLayer(layers, request, layer, error)) {
    Fail(error);
    return false;
  }
  const std::string named = path + ": layer " + street::VisibleValue(layer.layerName);
  street::MapInfo info;
  if (!CheckLayer(named, layer, rules) || !MapInfoOf(choices, path, layer, *codePage, info)) return false;

  const Placement placement = rules.placement;
  if (choices.snap || choices.simplify) ShapeLines(choices, layer.features, rules);
  StreetMap map;
  ImportOutcome outcome = FeaturesToMap(layer.features, rules, *codePage, map);
  if (placement == Placement::fit && rules.placement != Placement::fit) outcome.fitted = rules.transform;
  SaySkipped(path, rules, outcome);
  if (!outcome.ok) {
    for (const std::string& line : FaultReport(outcome, false)) Fail(path + ": " + line);
    return false;
  }
  if (map.SegmentCount() == 0) {
    Fail(named + " holds no line of two vertices; nothing written");
    return false;
  }
  if (layer.classField.empty()) {
    Warn(named + " has no field class: every segment is class 0 (-lco CLASS_FIELD= names the field of classes)");
  }
  map.info = info;
  std::span<const street::AddressRecord> addresses;
  if (choices.addresses) addresses = map.addresses;
  if (!street::EncodeStreetFile(street::kStreetHeaderText, *map.segments, *map.names, map.info, addresses,
                                files.streetFile)) {
    Fail(path + ": the map information's eight parameters do not fit in a street file's " +
         std::to_string(street::kParameterTextMaxLength) + " characters");
    return false;
  }
  files.wkt = layer.srsWkt;
  const GeoTransform transform = rules.placement == Placement::fit            ? outcome.fitted
                                 : rules.placement == Placement::geoTransform ? rules.transform
                                                                              : GeoTransform{};
  if (!IsIdentity(transform)) files.worldFile = FormatWorldFile(transform);
  return true;
}

// Gathers the layers in GDAL's memory driver, then writes the street file
// when closed.
class StreetFileWriter final : public GDALDataset {
 public:
  StreetFileWriter(std::string path, ImportChoices choices, GDALDataset* memory)
      : path_(std::move(path)), choices_(std::move(choices)), memory_(memory) {
    SetDescription(path_.c_str());
    eAccess = GA_Update;
  }
  ~StreetFileWriter() override { Write(); }

  int GetLayerCount() override { return memory_->GetLayerCount(); }
  OGRLayer* GetLayer(int index) override { return memory_->GetLayer(index); }
  int TestCapability(const char* capability) override {
    return EQUAL(capability, ODsCCreateLayer) ? TRUE : FALSE;
  }

 protected:
  OGRLayer* ICreateLayer(const char* name, OGRSpatialReference* srs, OGRwkbGeometryType type,
                         char** options) override {
    if (type != wkbNone && !ReadLayerChoices(options, choices_)) return nullptr;
    return memory_->CreateLayer(name, srs, type, nullptr);
  }

 private:
  void Write() {
    if (written_) return;
    written_ = true;
    MapFiles files;
    if (!MapLayer(path_, choices_, *memory_, files)) return;
    std::vector<std::pair<std::string, std::string_view>> outputs = {
        {path_, std::string_view(reinterpret_cast<const char*>(files.streetFile.data()), files.streetFile.size())}};
    // The georeference goes beside the map; an earlier one that no longer
    // describes it goes.
    const CompanionNames names = CompanionsOf(path_);
    std::vector<std::string> stale;
    for (const auto& [name, bytes] : {std::pair<const std::string&, const std::string&>{names.prj, files.wkt},
                                      std::pair<const std::string&, const std::string&>{names.wld, files.worldFile}}) {
      if (bytes.empty()) {
        stale.push_back(name);
      } else {
        outputs.emplace_back(name, bytes);
      }
    }
    std::string error;
    if (!WriteWholeFiles(outputs, error, stale)) Fail(error);
  }

  std::string path_;
  ImportChoices choices_;
  std::unique_ptr<GDALDataset, DatasetCloser> memory_;
  bool written_ = false;
};

}  // namespace

GDALDataset* CreateStreetFile(const char* path, char** options) {
  std::string error;
  if (!CheckOutputPlace(path, {"a street file", false, true}, error)) {
    Fail(error);
    return nullptr;
  }
  ImportChoices choices;
  if (const char* title = CSLFetchNameValue(options, "TITLE")) {
    choices.title = title;
    choices.titleGiven = true;
  }
  choices.mapInfoFile = CSLFetchNameValueDef(options, "MAP_INFO", "");
  choices.encoding = CSLFetchNameValueDef(options, "ENCODING", kDefaultCodePage);
  std::unique_ptr<CodePage> codePage = CodePage::Open(choices.encoding, error);
  if (!codePage) {
    Fail("ENCODING=" + choices.encoding + ": " + error);
    return nullptr;
  }
  GDALDriver* memory = GetGDALDriverManager()->GetDriverByName("Memory");
  GDALDataset* layers = memory == nullptr ? nullptr : memory->Create("", 0, 0, 0, GDT_Unknown, nullptr);
  if (layers == nullptr) {
    Fail(std::string(path) + ": GDAL's memory driver, which gathers the layers, is not there");
    return nullptr;
  }
  return new StreetFileWriter(path, std::move(choices), layers);
}

}  // namespace streetmap
