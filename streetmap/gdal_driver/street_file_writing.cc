#include "streetmap/gdal_driver/street_file_writing.h"

#include <ogrsf_frmts.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/street_file_codec.h"
#include "common/text_utils.h"
#include "streetmap/check/map_info_check.h"
#include "streetmap/gis/class_map.h"
#include "streetmap/gis/feature_mapping.h"
#include "streetmap/gis/layer_import.h"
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
// reading and the mapping that name them; an option followed by its value
// gets the value after its = sign.
constexpr std::pair<std::string_view, std::string_view> kOptionWords[] = {
    {"--name-field", "-lco NAME_FIELD="}, {"--class-field", "-lco CLASS_FIELD="},
    {"--lines-only", "-lco LINES_ONLY=YES"}, {"--geotransform ", "-lco GEOTRANSFORM="},
    {"--geotransform", "-lco GEOTRANSFORM="},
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

// The messages of the mapping on GDAL's channel: a refusal as a failure,
// a warning as a warning, and what import notes of its work (the placement)
// as debugging output, which GDAL shows on request (CPL_DEBUG=ON).
void Tell(ImportNote note, const std::string& message) {
  if (note == ImportNote::error) {
    Fail(message);
  } else if (note == ImportNote::warning) {
    Warn(message);
  } else {
    CPLDebug("StreetFile", "%s", InDriverWords(message).c_str());
  }
}

// Import's choices, from the creation options of the dataset and its layer.
struct DriverChoices {
  std::string title;
  bool titleGiven = false;
  std::string mapInfoFile;
  std::string encoding = kDefaultCodePage;
  std::string nameField;
  ImportChoices mapping;
};

// Reads the layer's options into `choices`; false after a CPLError.
bool ReadLayerChoices(char** options, DriverChoices& choices) {
  ImportChoices& mapping = choices.mapping;
  choices.nameField = CSLFetchNameValueDef(options, "NAME_FIELD", "");
  mapping.classField = CSLFetchNameValueDef(options, "CLASS_FIELD", "");
  mapping.classMap = CSLFetchNameValueDef(options, "CLASS_MAP", "");
  mapping.addresses = CPLFetchBool(options, "ADDRESSES", false);
  mapping.fit = CPLFetchBool(options, "FIT", false);
  mapping.linesOnly = CPLFetchBool(options, "LINES_ONLY", false);
  const std::string geoTransform = CSLFetchNameValueDef(options, "GEOTRANSFORM", "");
  if (mapping.fit && !geoTransform.empty()) {
    Fail("FIT=YES and GEOTRANSFORM= exclude each other: the one fits the layer, the other undoes a placement");
    return false;
  }
  std::string error;
  mapping.geoTransform.reset();
  if (!geoTransform.empty()) {
    GeoTransform transform;
    if (!ParseGeoTransform(geoTransform, transform, error)) {
      Fail("GEOTRANSFORM=" + geoTransform + ": " + error);
      return false;
    }
    mapping.geoTransform = transform;
  }
  for (auto [name, tolerance] : {std::pair{"SNAP", &mapping.snap}, std::pair{"SIMPLIFY", &mapping.simplify}}) {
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

// The rules of the mapping, with the class map the choices name read and
// parsed into `classMapRead`; false after a CPLError.
bool RulesOf(const DriverChoices& choices, ClassMap& classMapRead, ImportRules& rules) {
  std::string text, error;
  if (ReadsClassMapFile(choices.mapping) && !ReadWholeFile(choices.mapping.classMap, text, error)) {
    Fail(error);
    return false;
  }
  if (!RulesOf(choices.mapping, text, classMapRead, rules, error)) {
    Fail(error);
    return false;
  }
  return true;
}

// The map information of MAP_INFO, or none; false after a CPLError.
bool ReadMapInfoChoice(const DriverChoices& choices, std::optional<street::MapInfo>& info) {
  if (choices.mapInfoFile.empty()) return true;
  std::string text, error;
  if (!ReadWholeFile(choices.mapInfoFile, text, error)) {
    Fail(error);
    return false;
  }
  DiagnosticList report;
  info = CheckMapInfo(text, choices.mapInfoFile, report);
  for (const Diagnostic& diagnostic : report.Items()) {
    (diagnostic.severity == Severity::error ? Fail : Warn)(FormatDiagnostic(diagnostic));
  }
  return report.ErrorCount() == 0;
}

// TITLE over the title of the map information; false after a CPLError.
bool SetTitle(const DriverChoices& choices, const CodePage& codePage, street::MapInfo& info) {
  if (!choices.titleGiven) return true;
  MapInfoRow row = MapInfoToRow(info, codePage);
  row.title = choices.title;
  std::string error;
  if (!RowToMapInfo(row, codePage, info, error)) {
    Fail("TITLE: " + error);
    return false;
  }
  return true;
}

// The layer read, checked and mapped by import's code, and encoded; false
// after the CPLErrors of its refusal. The output names the source in the
// messages: the driver is not told what ogr2ogr read.
bool MapLayer(const std::string& path, const DriverChoices& choices, GDALDataset& layers, MapFiles& files) {
  std::string error;
  std::unique_ptr<CodePage> codePage = CodePage::Open(choices.encoding, error);
  if (!codePage) {
    Fail("ENCODING=" + choices.encoding + ": " + error);
    return false;
  }
  LayerMapping mapping;
  mapping.source = path;
  mapping.output = path;
  mapping.codePage = codePage.get();
  mapping.choices = choices.mapping;
  ClassMap classMapRead;
  ImportRules rules;
  if (!RulesOf(choices, classMapRead, rules) || !ReadMapInfoChoice(choices, mapping.mapInfo)) return false;
  LayerImport request;
  request.path = path;
  request.nameField = choices.nameField;
  request.classField = ClassFieldOf(mapping.choices);
  request.projectLonLat = ProjectsLonLat(mapping.choices);
  LineLayer layer;
  if (!ReadDatasetLineLayer(layers, request, layer, error)) {
    Fail(error);
    return false;
  }
  // The layers are GDAL's copy in memory: an attribute filter would not
  // reach the source that ogr2ogr read, so the refusal offers none.
  layer.geometryFilter = false;
  street::MapInfo info;
  MappedLayer mapped;
  return CheckLayerRead(mapping, layer, rules, info, Tell) && SetTitle(choices, *codePage, info) &&
         MapLayerRead(mapping, layer, rules, info, mapped, Tell) && MapFilesOf(mapping, layer, mapped, files, Tell);
}

// Gathers the layers in GDAL's memory driver, then writes the street file
// when closed.
class StreetFileWriter final : public GDALDataset {
 public:
  StreetFileWriter(std::string path, DriverChoices choices, GDALDataset* memory)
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
    // describes it goes, but never a Shapefile's .prj.
    std::vector<std::string> stale;
    std::string error;
    if (!CompanionOutputs(path_, files, {}, outputs, stale, error)) {
      Fail(error);
      return;
    }
    if (!WriteWholeFiles(outputs, error, stale)) Fail(error);
  }

  std::string path_;
  DriverChoices choices_;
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
  DriverChoices choices;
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
