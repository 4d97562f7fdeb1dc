#include "streetmap/gis/ogr_layer.h"

#include "streetmap/gis/gis_module.h"

#include "common/text_utils.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>

namespace streetmap {
namespace {

// Map units, for a layer that --a-srs does not place anywhere.
constexpr char kLocalSrsWkt[] =
    "LOCAL_CS[\"streetmap map units\",LOCAL_DATUM[\"street map\",32767],"
    "UNIT[\"map unit\",1],AXIS[\"X\",EAST],AXIS[\"Y\",NORTH]]";
constexpr char kMapInfoMetadataPrefix[] = "map_info_";

struct KnownDriver {
  const char* name;
  const char* extensions[2];
  void (*Register)();
};
// The formats that are tested: registered alone, which spares loading
// every driver and plugin at each start.
const KnownDriver kKnownDrivers[] = {
    {"GPKG", {"gpkg", nullptr}, RegisterOGRGeoPackage},
    {"GeoJSON", {"geojson", "json"}, RegisterOGRGeoJSON},
    {"ESRI Shapefile", {"shp", nullptr}, RegisterOGRShape},
    {"CSV", {"csv", nullptr}, RegisterOGRCSV},
    {"FlatGeobuf", {"fgb", nullptr}, RegisterOGRFlatGeobuf},
};

bool allRegistered = false;

void RegisterAll() {
  if (!allRegistered) GDALAllRegister();
  allRegistered = true;
}

const KnownDriver* KnownByName(const std::string& name) {
  for (const KnownDriver& known : kKnownDrivers) {
    if (EQUAL(known.name, name.c_str())) return &known;
  }
  return nullptr;
}

std::string Extension(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot + 1);
}

const KnownDriver* KnownByExtension(const std::string& path) {
  std::string extension = Extension(path);
  for (const KnownDriver& known : kKnownDrivers) {
    for (const char* candidate : known.extensions) {
      if (candidate != nullptr && EQUAL(candidate, extension.c_str())) return &known;
    }
  }
  return nullptr;
}

GDALDriver* DriverNamed(const std::string& name) {
  if (const KnownDriver* known = KnownByName(name)) {
    known->Register();
    return GetGDALDriverManager()->GetDriverByName(known->name);
  }
  RegisterAll();
  return GetGDALDriverManager()->GetDriverByName(name.c_str());
}

// Collects GDAL's failures instead of letting it print them; warnings are
// dropped.
class GdalErrors {
 public:
  GdalErrors() {
    CPLErrorReset();
    CPLPushErrorHandlerEx(Handler, this);
  }
  ~GdalErrors() { CPLPopErrorHandler(); }
  GdalErrors(const GdalErrors&) = delete;
  GdalErrors& operator=(const GdalErrors&) = delete;
  bool Failed() const { return !first_.empty(); }
  std::string Message(const std::string& fallback) const {
    return first_.empty() ? fallback : first_;
  }

 private:
  static void CPL_STDCALL Handler(CPLErr level, CPLErrorNum, const char* message) {
    auto* self = static_cast<GdalErrors*>(CPLGetErrorHandlerUserData());
    // The first line only: some messages go on with the text and a caret.
    if (level >= CE_Failure && self->first_.empty() && message != nullptr) {
      self->first_ = std::string(message).substr(0, std::strcspn(message, "\n"));
    }
  }
  std::string first_;
};

struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;
struct FeatureDeleter {
  void operator()(OGRFeature* feature) const { OGRFeature::DestroyFeature(feature); }
};
using FeaturePtr = std::unique_ptr<OGRFeature, FeatureDeleter>;

bool MakeSrs(const std::string& text, const char* option, OGRSpatialReference& srs,
             std::string& error) {
  GdalErrors errors;
  if (srs.SetFromUserInput(text.c_str(), OGRSpatialReference::SET_FROM_USER_INPUT_LIMITATIONS_get()) !=
      OGRERR_NONE) {
    error = std::string(option) + " \"" + text +
            "\" is not a coordinate system (an EPSG code, a PROJ string or WKT)";
    return false;
  }
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return true;
}

bool IsWgs84LonLat(const OGRSpatialReference& srs) {
  const char* authority = srs.GetAuthorityName(nullptr);
  const char* code = srs.GetAuthorityCode(nullptr);
  return authority != nullptr && code != nullptr && EQUAL(authority, "EPSG") &&
         std::strcmp(code, "4326") == 0;
}

std::string FormatReal(double value) {
  char text[64];
  auto format = std::fabs(value) < 1e15 ? std::chars_format::fixed : std::chars_format::general;
  auto result = std::to_chars(text, text + sizeof text, value, format);
  return std::string(text, result.ptr);
}

nlohmann::json MapInfoJson(const MapInfoRow& row) {
  nlohmann::json info;
  info[kMapInfoFieldNames[0]] = row.title;
  for (int i = 1; i < kMapInfoFieldCount; ++i) info[kMapInfoFieldNames[i]] = row.values[i - 1];
  return info;
}

// A map_info field that holds a whole number: the two boundaries.
bool IsIntegerMapInfoField(int field) { return field == 2 || field == 3; }

// The reals go in as their shortest exact text: a GeoPackage's real column
// keeps a whole value as an integer, which loses the sign of a negative
// zero.
bool WriteMapInfoTable(GDALDataset& dataset, const std::string& tableName, const MapInfoRow& row,
                       std::string& error) {
  OGRLayer* table = dataset.CreateLayer(tableName.c_str(), nullptr, wkbNone, nullptr);
  if (table == nullptr) {
    error = "cannot make the map_info table";
    return false;
  }
  for (int i = 0; i < kMapInfoFieldCount; ++i) {
    OGRFieldDefn field(kMapInfoFieldNames[i], IsIntegerMapInfoField(i) ? OFTInteger : OFTString);
    if (table->CreateField(&field) != OGRERR_NONE) {
      error = "cannot make the map_info table";
      return false;
    }
  }
  OGRFeature feature(table->GetLayerDefn());
  feature.SetField(0, row.title.c_str());
  for (int i = 1; i < kMapInfoFieldCount; ++i) {
    if (IsIntegerMapInfoField(i)) {
      feature.SetField(i, row.values[i - 1]);
    } else {
      feature.SetField(i, FormatReal(row.values[i - 1]).c_str());
    }
  }
  if (table->CreateFeature(&feature) != OGRERR_NONE) {
    error = "cannot write the map_info table";
    return false;
  }
  return true;
}

// GDAL's GeoJSON writer names only EPSG systems in its "crs" member; any
// other (map units above all) is named here by its WKT, so that a reader
// does not take the coordinates for longitude and latitude.
void AddGeoJsonCrs(std::string& text, const OGRSpatialReference& srs) {
  std::size_t features = text.find("\"features\"");
  if (features == std::string::npos || text.rfind("\"crs\":", features) != std::string::npos) return;
  std::size_t open = text.find('{');
  if (open == std::string::npos) return;
  char* wkt = nullptr;
  srs.exportToWkt(&wkt);
  nlohmann::json crs = {{"type", "name"}, {"properties", {{"name", wkt ? wkt : ""}}}};
  CPLFree(wkt);
  text.insert(open + 1, "\n\"crs\": " + crs.dump() + ",");
}

// A directory of GDAL's memory file system, removed with all it holds.
class MemoryDirectory {
 public:
  MemoryDirectory() {
    static int made = 0;
    path_ = "/vsimem/streetmap-" + std::to_string(++made);
    VSIMkdir(path_.c_str(), 0755);
  }
  ~MemoryDirectory() { VSIRmdirRecursive(path_.c_str()); }
  MemoryDirectory(const MemoryDirectory&) = delete;
  MemoryDirectory& operator=(const MemoryDirectory&) = delete;
  const std::string& Path() const { return path_; }

  // Every file left in it, taken out of memory. SQLite's journals are not
  // part of the result.
  std::vector<WrittenFile> TakeFiles() const {
    std::vector<WrittenFile> files;
    CPLStringList names(VSIReadDir(path_.c_str()));
    for (int i = 0; i < names.size(); ++i) {
      std::string name = names[i];
      if (name == "." || name == ".." || name.ends_with("-journal") || name.ends_with("-wal") ||
          name.ends_with("-shm")) {
        continue;
      }
      vsi_l_offset length = 0;
      GByte* data = VSIGetMemFileBuffer((path_ + "/" + name).c_str(), &length, FALSE);
      if (data == nullptr) continue;
      files.push_back({name, std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length))});
    }
    std::sort(files.begin(), files.end(), [](const WrittenFile& a, const WrittenFile& b) { return a.name < b.name; });
    return files;
  }

 private:
  std::string path_;
};

int LayerIndexOf(GDALDataset& dataset, const std::string& name) {
  for (int i = 0; i < dataset.GetLayerCount(); ++i) {
    if (EQUAL(dataset.GetLayer(i)->GetName(), name.c_str())) return i;
  }
  return -1;
}

// The GeoPackage to add to, copied into memory; its layer and map
// information table of the export's names made room for, or refused.
DatasetPtr OpenExisting(const LayerExport& request, const std::string& path, std::string& error) {
  GdalErrors errors;
  if (CPLCopyFile(path.c_str(), request.existing.c_str()) != 0) {
    error = errors.Message("cannot be read");
    return nullptr;
  }
  const char* const drivers[] = {"GPKG", nullptr};
  DatasetPtr dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, drivers));
  if (!dataset) {
    error = "not a GeoPackage that GDAL can open; name another file";
    return nullptr;
  }
  for (const std::string& name : {request.layerName, MapInfoTableOf(request.layerName)}) {
    int index = LayerIndexOf(*dataset, name);
    if (index < 0) continue;
    if (!request.overwrite) {
      error = "it already holds a layer " + name + "; --overwrite replaces it, --layer names another";
      return nullptr;
    }
    if (dataset->DeleteLayer(index) != OGRERR_NONE) {
      error = errors.Message("cannot replace its layer " + name);
      return nullptr;
    }
  }
  return dataset;
}

std::string InMemoryName(const std::string& fileName, GDALDriver& driver) {
  if (!Extension(fileName).empty()) return fileName;
  const char* extension = driver.GetMetadataItem(GDAL_DMD_EXTENSION);
  if (extension == nullptr || *extension == '\0') {
    const char* extensions = driver.GetMetadataItem(GDAL_DMD_EXTENSIONS);
    CPLStringList list(CSLTokenizeString(extensions != nullptr ? extensions : ""));
    extension = list.size() > 0 ? CPLSPrintf("%s", list[0]) : "";
  }
  return *extension == '\0' ? fileName : fileName + "." + extension;
}

}  // namespace

bool FindOutputDriver(const std::string& outputPath, const std::string& requested,
                      std::string& driverName, std::string& error) {
  GdalErrors errors;
  GDALDriver* driver = nullptr;
  if (!requested.empty()) {
    driver = DriverNamed(requested);
    if (driver == nullptr) {
      error = "-f " + requested + ": GDAL has no driver of that name";
      return false;
    }
  } else if (const KnownDriver* known = KnownByExtension(outputPath)) {
    driver = DriverNamed(known->name);
  } else {
    std::string extension = Extension(outputPath);
    RegisterAll();
    GDALDriverManager* manager = GetGDALDriverManager();
    for (int i = 0; i < manager->GetDriverCount() && driver == nullptr && !extension.empty(); ++i) {
      GDALDriver* candidate = manager->GetDriver(i);
      const char* extensions = candidate->GetMetadataItem(GDAL_DMD_EXTENSIONS);
      if (candidate->GetMetadataItem(GDAL_DCAP_VECTOR) == nullptr ||
          candidate->GetMetadataItem(GDAL_DCAP_CREATE) == nullptr || extensions == nullptr) {
        continue;
      }
      CPLStringList list(CSLTokenizeString(extensions));
      for (int e = 0; e < list.size(); ++e) {
        if (EQUAL(list[e], extension.c_str())) driver = candidate;
      }
    }
    if (driver == nullptr) {
      error = outputPath + ": no format known for its extension; name one with -f";
      return false;
    }
  }
  if (driver->GetMetadataItem(GDAL_DCAP_VECTOR) == nullptr ||
      driver->GetMetadataItem(GDAL_DCAP_CREATE) == nullptr) {
    error = std::string("-f ") + driver->GetDescription() + ": not a vector format GDAL can create";
    return false;
  }
  driverName = driver->GetDescription();
  return true;
}

bool DriverKeepsMapInfo(const std::string& driverName) {
  return driverName == "GPKG" || driverName == "GeoJSON";
}

std::string MapInfoTableOf(const std::string& layerName) {
  return layerName == kStreetLayerName ? std::string(kMapInfoLayerName) : layerName + "_" + kMapInfoLayerName;
}

bool WriteLineLayer(const LayerExport& request, const std::vector<FeatureRecord>& records,
                    std::vector<WrittenFile>& files, std::string& error) {
  GDALDriver* driver = DriverNamed(request.driverName);
  if (driver == nullptr) {
    error = "-f " + request.driverName + ": GDAL has no driver of that name";
    return false;
  }
  OGRSpatialReference source;
  if (request.assignedSrs.empty()) {
    source.importFromWkt(kLocalSrsWkt);
  } else if (!MakeSrs(request.assignedSrs, "--a-srs", source, error)) {
    return false;
  }
  source.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  OGRSpatialReference target;
  std::unique_ptr<OGRCoordinateTransformation> transformation;
  if (!request.targetSrs.empty()) {
    if (request.assignedSrs.empty()) {
      error = "--t-srs needs --a-srs: map units in no coordinate system cannot be reprojected";
      return false;
    }
    if (!MakeSrs(request.targetSrs, "--t-srs", target, error)) return false;
    GdalErrors errors;
    transformation.reset(OGRCreateCoordinateTransformation(&source, &target));
    if (!transformation) {
      error = errors.Message("no transformation from --a-srs to --t-srs");
      return false;
    }
  }
  OGRSpatialReference& layerSrs = transformation ? target : source;
  const std::string& driverName = request.driverName;
  const bool geoJson = driverName == "GeoJSON";
  const bool rfc7946 = geoJson && transformation && IsWgs84LonLat(target);
  const bool shortNames = driverName == "ESRI Shapefile";

  MemoryDirectory memory;
  const std::string path = memory.Path() + "/" + InMemoryName(request.fileName, *driver);
  DatasetPtr dataset;
  if (!request.existing.empty()) {
    dataset = OpenExisting(request, path, error);
    if (!dataset) return false;
  }
  GdalErrors errors;
  if (!dataset) dataset.reset(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  if (!dataset) {
    error = errors.Message("GDAL cannot create the file");
    return false;
  }
  CPLStringList options;
  std::string nativeData;
  if (geoJson) {
    if (rfc7946) options.SetNameValue("RFC7946", "YES");
    nativeData = nlohmann::json{{kMapInfoLayerName, MapInfoJson(request.mapInfo)}}.dump();
    options.SetNameValue("NATIVE_DATA", nativeData.c_str());
    options.SetNameValue("NATIVE_MEDIA_TYPE", "application/vnd.geo+json");
  } else if (driverName == "ESRI Shapefile") {
    options.SetNameValue("ENCODING", "UTF-8");
  } else if (driverName == "CSV") {
    options.SetNameValue("GEOMETRY", "AS_WKT");
    options.SetNameValue("CREATE_CSVT", "YES");
  } else if (driverName == "FlatGeobuf") {
    options.SetNameValue("SPATIAL_INDEX", "NO");  // the index would reorder the features
  }
  OGRLayer* layer = dataset->CreateLayer(request.layerName.c_str(), &layerSrs, wkbLineString, options.List());
  if (layer == nullptr) {
    error = errors.Message("GDAL cannot create the layer");
    return false;
  }
  const int fieldCount = request.withAddresses ? kFeatureFieldCount : kBaseFieldCount;
  for (int i = 0; i < fieldCount; ++i) {
    const FeatureFieldSpec& fieldEntry = kFeatureFields[i];
    OGRFieldDefn field(shortNames ? fieldEntry.shortName : fieldEntry.name,
                       fieldEntry.isInteger ? OFTInteger : OFTString);
    if (shortNames) {
      // Widths in bytes of UTF-8: a code page character takes up to three.
      int width = fieldEntry.field == FeatureField::name ? 3 * street::kNameMaxLength
                  : fieldEntry.field == FeatureField::zipCode ? 15
                  : fieldEntry.isInteger ? 11 : 6;
      field.SetWidth(width);
    }
    if (layer->CreateField(&field) != OGRERR_NONE) {
      error = errors.Message(std::string("GDAL cannot create the field ") + fieldEntry.name);
      return false;
    }
  }
  const bool transaction = dataset->StartTransaction() == OGRERR_NONE;

  OGRFeature feature(layer->GetLayerDefn());
  OGRLineString line;
  line.setNumPoints(2);
  for (const FeatureRecord& record : records) {
    double xs[2] = {record.from.x, record.to.x};
    double ys[2] = {record.from.y, record.to.y};
    if (transformation && !transformation->Transform(2, xs, ys)) {
      error = "segment " + std::to_string(record.segment) + " cannot be reprojected to --t-srs";
      return false;
    }
    line.setPoint(0, xs[0], ys[0]);
    line.setPoint(1, xs[1], ys[1]);
    feature.SetGeometry(&line);
    feature.SetFID(OGRNullFID);
    feature.SetField(0, record.segment);
    feature.SetField(1, record.name.c_str());
    feature.SetField(2, record.nameIndex);
    feature.SetField(3, record.classNumber);
    feature.SetField(4, record.classLetter.c_str());
    if (request.withAddresses) {
      feature.SetField(5, record.firstAddress);
      feature.SetField(6, record.firstSuffix.c_str());
      feature.SetField(7, record.secondAddress);
      feature.SetField(8, record.secondSuffix.c_str());
      feature.SetField(9, record.zipCode.c_str());
    }
    if (layer->CreateFeature(&feature) != OGRERR_NONE) {
      error = errors.Message("GDAL cannot write segment " + std::to_string(record.segment));
      return false;
    }
  }
  if (driverName == "GPKG") {
    if (!WriteMapInfoTable(*dataset, MapInfoTableOf(request.layerName), request.mapInfo, error)) return false;
  } else if (!geoJson) {
    MapInfoRow row = request.mapInfo;
    layer->SetMetadataItem((kMapInfoMetadataPrefix + std::string(kMapInfoFieldNames[0])).c_str(),
                           row.title.c_str());
    for (int i = 1; i < kMapInfoFieldCount; ++i) {
      layer->SetMetadataItem((kMapInfoMetadataPrefix + std::string(kMapInfoFieldNames[i])).c_str(),
                             FormatReal(row.values[i - 1]).c_str());
    }
  }
  if (transaction && dataset->CommitTransaction() != OGRERR_NONE) {
    error = errors.Message("GDAL cannot complete the file");
    return false;
  }
  dataset.reset();
  if (errors.Failed()) {
    error = errors.Message("");
    return false;
  }
  files = memory.TakeFiles();
  if (files.empty()) {
    error = "GDAL wrote nothing";
    return false;
  }
  if (geoJson && !rfc7946 && !IsWgs84LonLat(layerSrs) && files.size() == 1) {
    AddGeoJsonCrs(files.front().bytes, layerSrs);
  }
  return true;
}

namespace {

// A message of GDAL's in one of ours: it may quote the file's own bytes.
constexpr std::size_t kGdalMessageBytes = 200;
std::string GdalMessage(const GdalErrors& errors, const std::string& fallback) {
  return street::VisibleValue(errors.Message(fallback), kGdalMessageBytes);
}

// The layers a message lists at most when it names them.
constexpr int kListedLayers = 10;

FieldValue ValueOf(OGRFeature& feature, int index) {
  FieldValue value;
  if (index < 0 || !feature.IsFieldSetAndNotNull(index)) return value;
  switch (feature.GetFieldDefnRef(index)->GetType()) {
    case OFTInteger:
    case OFTInteger64:
      value.kind = FieldValue::Kind::integer;
      value.integer = feature.GetFieldAsInteger64(index);
      break;
    case OFTReal:
      value.kind = FieldValue::Kind::real;
      value.real = feature.GetFieldAsDouble(index);
      break;
    default:
      value.kind = FieldValue::Kind::text;
      value.text = feature.GetFieldAsString(index);
      break;
  }
  return value;
}

int FieldIndex(OGRFeatureDefn& definition, const FeatureFieldSpec& fieldEntry) {
  int index = definition.GetFieldIndex(fieldEntry.name);
  return index >= 0 ? index : definition.GetFieldIndex(fieldEntry.shortName);
}

// A whole text that is a number, as FormatReal writes it.
bool ParseReal(const char* text, double& value) {
  const char* end = text + std::strlen(text);
  auto result = std::from_chars(text, end, value);
  return result.ec == std::errc() && result.ptr == end && result.ptr != text;
}

const FeatureFieldSpec& FieldEntryOf(FeatureField field) { return kFeatureFields[static_cast<int>(field)]; }

bool ReadMapInfoRow(GDALDataset& dataset, OGRLayer& layer, std::optional<MapInfoRow>& info,
                    std::string& error) {
  OGRLayer* table = dataset.GetLayerByName(MapInfoTableOf(layer.GetName()).c_str());
  if (table == nullptr) table = dataset.GetLayerByName(kMapInfoLayerName);
  if (table != nullptr) {
    table->ResetReading();
    FeaturePtr row(table->GetNextFeature());
    if (!row) return true;
    MapInfoRow values;
    for (int i = 0; i < kMapInfoFieldCount; ++i) {
      int index = row->GetFieldIndex(kMapInfoFieldNames[i]);
      if (index < 0 || !row->IsFieldSetAndNotNull(index)) {
        error = std::string("its map_info table lacks ") + kMapInfoFieldNames[i];
        return false;
      }
      if (i == 0) {
        values.title = row->GetFieldAsString(index);
      } else if (row->GetFieldDefnRef(index)->GetType() == OFTString) {
        const char* text = row->GetFieldAsString(index);
        if (!ParseReal(text, values.values[i - 1])) {
          error = std::string("its map_info table holds \"") + text + "\" for " + kMapInfoFieldNames[i] +
                  ", not a number";
          return false;
        }
      } else {
        // A real column, as files written before the texts have it.
        values.values[i - 1] = row->GetFieldAsDouble(index);
      }
    }
    info = values;
    return true;
  }
  if (const char* native = layer.GetMetadataItem("NATIVE_DATA", "NATIVE_DATA")) {
    nlohmann::json data = nlohmann::json::parse(native, nullptr, false);
    if (data.is_object() && data.contains(kMapInfoLayerName)) {
      const nlohmann::json& object = data[kMapInfoLayerName];
      MapInfoRow values;
      for (int i = 0; i < kMapInfoFieldCount; ++i) {
        const char* name = kMapInfoFieldNames[i];
        bool good = object.is_object() && object.contains(name) &&
                    (i == 0 ? object[name].is_string() : object[name].is_number());
        if (!good) {
          error = std::string("its map_info member lacks ") + name;
          return false;
        }
        if (i == 0) {
          values.title = object[name].get<std::string>();
        } else {
          values.values[i - 1] = object[name].get<double>();
        }
      }
      info = values;
    }
    return true;
  }
  const std::string title = kMapInfoMetadataPrefix + std::string(kMapInfoFieldNames[0]);
  if (const char* text = layer.GetMetadataItem(title.c_str())) {
    MapInfoRow values;
    values.title = text;
    for (int i = 1; i < kMapInfoFieldCount; ++i) {
      const std::string key = kMapInfoMetadataPrefix + std::string(kMapInfoFieldNames[i]);
      const char* item = layer.GetMetadataItem(key.c_str());
      if (item == nullptr || !ParseReal(item, values.values[i - 1])) {
        error = "its layer metadata lacks " + key;
        return false;
      }
    }
    info = values;
  }
  return true;
}

// --where must be one expression of OGR's own filter language over the
// layer's fields. Drivers with a database inside (GeoPackage, SQLite) hand
// the filter text to their SQL engine as it stands; checked first against a
// layer of the same fields in memory, it cannot bring a statement of its own.
bool IsPlainFilter(OGRFeatureDefn& definition, const std::string& where) {
  RegisterOGRMEM();
  GDALDriver* memory = GetGDALDriverManager()->GetDriverByName("Memory");
  if (memory == nullptr) return false;
  DatasetPtr scratch(memory->Create("", 0, 0, 0, GDT_Unknown, nullptr));
  if (!scratch) return false;
  OGRLayer* layer = scratch->CreateLayer("filter", nullptr, wkbNone, nullptr);
  if (layer == nullptr) return false;
  for (int i = 0; i < definition.GetFieldCount(); ++i) {
    if (layer->CreateField(definition.GetFieldDefn(i)) != OGRERR_NONE) return false;
  }
  return layer->SetAttributeFilter(where.c_str()) == OGRERR_NONE;
}

OGRLayer* ChooseLayer(GDALDataset& dataset, const std::string& requested, std::string& error) {
  if (!requested.empty()) {
    if (OGRLayer* layer = dataset.GetLayerByName(requested.c_str())) return layer;
    std::string names;
    for (int i = 0; i < dataset.GetLayerCount(); ++i) {
      if (i == kListedLayers) {
        names += ", and " + std::to_string(dataset.GetLayerCount() - i) + " more";
        break;
      }
      names += (i ? ", " : "") + street::VisibleValue(dataset.GetLayer(i)->GetName());
    }
    error = "no layer " + street::VisibleValue(requested) + " (its layers: " + (names.empty() ? "none" : names) + ")";
    return nullptr;
  }
  OGRLayer* streets = dataset.GetLayerByName(kStreetLayerName);
  if (streets != nullptr && streets->GetGeomType() != wkbNone) return streets;
  for (int i = 0; i < dataset.GetLayerCount(); ++i) {
    OGRLayer* layer = dataset.GetLayer(i);
    if (layer->GetGeomType() != wkbNone && !EQUAL(layer->GetName(), kMapInfoLayerName)) {
      return layer;
    }
  }
  error = "no layer with geometry";
  return nullptr;
}

}  // namespace

bool ReadLineLayer(const LayerImport& request, LineLayer& result, std::string& error) {
  const std::string& path = request.path;
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  GdalErrors errors;
  if (const KnownDriver* known = KnownByExtension(path)) {
    known->Register();
  } else {
    RegisterAll();
  }
  const char* const openOptions[] = {"NATIVE_DATA=YES", nullptr};
  auto open = [&] {
    return DatasetPtr(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                                        openOptions, nullptr));
  };
  DatasetPtr dataset = open();
  if (!dataset && !allRegistered) {
    RegisterAll();
    dataset = open();
  }
  if (!dataset) {
    error = path + ": not a vector dataset that GDAL reads";
    return false;
  }
  OGRLayer* layer = ChooseLayer(*dataset, request.layerName, error);
  if (layer == nullptr) {
    error = path + ": " + error;
    return false;
  }
  result = LineLayer{};
  result.layerName = layer->GetName();
  OGRFeatureDefn& definition = *layer->GetLayerDefn();

  std::array<int, kFeatureRoleCount> fields;
  fields.fill(-1);
  auto role = [&](FeatureRole r) -> int& { return fields[static_cast<int>(r)]; };
  result.exportSchema = FieldIndex(definition, FieldEntryOf(FeatureField::segment)) >= 0 &&
                        FieldIndex(definition, FieldEntryOf(FeatureField::name)) >= 0 &&
                        FieldIndex(definition, FieldEntryOf(FeatureField::nameIndex)) >= 0 &&
                        FieldIndex(definition, FieldEntryOf(FeatureField::classNumber)) >= 0 &&
                        FieldIndex(definition, FieldEntryOf(FeatureField::classLetter)) >= 0;
  const std::string nameField = request.nameField.empty() ? "name" : request.nameField;
  role(FeatureRole::name) = definition.GetFieldIndex(nameField.c_str());
  if (role(FeatureRole::name) < 0 && !request.nameField.empty()) {
    error = path + ": layer " + street::VisibleValue(result.layerName) + " has no field " + request.nameField;
    return false;
  }
  if (!request.classField.empty()) {
    role(FeatureRole::classWord) = definition.GetFieldIndex(request.classField.c_str());
    if (role(FeatureRole::classWord) < 0) {
      error = path + ": layer " + street::VisibleValue(result.layerName) + " has no field " + request.classField;
      return false;
    }
  } else if (result.exportSchema) {
    role(FeatureRole::classNumber) = FieldIndex(definition, FieldEntryOf(FeatureField::classNumber));
    role(FeatureRole::classLetter) = FieldIndex(definition, FieldEntryOf(FeatureField::classLetter));
  } else {
    role(FeatureRole::classWord) = definition.GetFieldIndex("class");
  }
  if (result.exportSchema && request.nameField.empty()) {
    role(FeatureRole::nameIndex) = FieldIndex(definition, FieldEntryOf(FeatureField::nameIndex));
  }
  const std::pair<FeatureRole, FeatureField> addressFields[] = {
      {FeatureRole::firstAddress, FeatureField::firstAddress},
      {FeatureRole::firstSuffix, FeatureField::firstSuffix},
      {FeatureRole::secondAddress, FeatureField::secondAddress},
      {FeatureRole::secondSuffix, FeatureField::secondSuffix},
      {FeatureRole::zipCode, FeatureField::zipCode}};
  for (const auto& [r, field] : addressFields) role(r) = FieldIndex(definition, FieldEntryOf(field));

  std::unique_ptr<OGRSpatialReference> source;
  if (const OGRSpatialReference* srs = layer->GetSpatialRef()) {
    source.reset(srs->Clone());
    source->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  }
  OGRSpatialReference target;
  std::unique_ptr<OGRCoordinateTransformation> transformation;
  if (!request.targetSrs.empty()) {
    if (!MakeSrs(request.targetSrs, "--t-srs", target, error)) return false;
    if (!source) {
      error = path + ": layer " + street::VisibleValue(result.layerName) +
              " has no coordinate system to reproject from (--t-srs)";
      return false;
    }
    transformation.reset(OGRCreateCoordinateTransformation(source.get(), &target));
    if (!transformation) {
      error = path + ": " + GdalMessage(errors, "no transformation to --t-srs");
      return false;
    }
  }
  const OGRSpatialReference* placed = transformation ? &target : source.get();
  if (placed != nullptr) {
    result.geographic = placed->IsGeographic();
    result.srsName = placed->GetName() ? placed->GetName() : "";
  }

  if (!request.where.empty() && (!IsPlainFilter(definition, request.where) ||
                                  layer->SetAttributeFilter(request.where.c_str()) != OGRERR_NONE)) {
    error = "--where \"" + request.where + "\": " + GdalMessage(errors, "not a filter over the layer's fields");
    return false;
  }

  layer->ResetReading();
  std::vector<double> xs;
  std::vector<double> ys;
  while (FeaturePtr feature{layer->GetNextFeature()}) {
    SourceFeature source;
    source.id = feature->GetFID();
    auto addLine = [&](const OGRLineString& line) {
      int count = line.getNumPoints();
      xs.resize(count);
      ys.resize(count);
      for (int i = 0; i < count; ++i) {
        xs[i] = line.getX(i);
        ys[i] = line.getY(i);
      }
      if (transformation && count > 0 && !transformation->Transform(count, xs.data(), ys.data())) {
        return false;
      }
      std::vector<Point> points(count);
      for (int i = 0; i < count; ++i) points[i] = Point{xs[i], ys[i]};
      source.lines.push_back(std::move(points));
      return true;
    };
    bool placedWell = true;
    const OGRGeometry* geometry = feature->GetGeometryRef();
    OGRwkbGeometryType type = geometry ? wkbFlatten(geometry->getGeometryType()) : wkbNone;
    if (type == wkbLineString) {
      placedWell = addLine(*geometry->toLineString());
    } else if (type == wkbMultiLineString) {
      for (const OGRLineString* part : *geometry->toMultiLineString()) {
        placedWell = placedWell && addLine(*part);
      }
    } else {
      source.hasLineGeometry = false;
      source.geometryName = geometry ? OGRGeometryTypeToName(geometry->getGeometryType())
                                     : "feature without geometry";
    }
    if (!placedWell) {
      error = path + ": feature " + std::to_string(source.id) +
              " cannot be reprojected to --t-srs";
      return false;
    }
    for (int r = 0; r < kFeatureRoleCount; ++r) source.values[r] = ValueOf(*feature, fields[r]);
    result.features.push_back(std::move(source));
  }
  if (!ReadMapInfoRow(*dataset, *layer, result.mapInfo, error)) {
    error = path + ": " + error;
    return false;
  }
  if (errors.Failed()) {
    error = path + ": " + GdalMessage(errors, "");
    return false;
  }
  return true;
}

}  // namespace streetmap

// The module's table, its only symbol; everything else in it is hidden.
extern "C" __attribute__((visibility("default"))) const streetmap::GisModule StreetmapGisModule{
    streetmap::GisModule::kModule.version, &streetmap::FindOutputDriver, &streetmap::WriteLineLayer,
    &streetmap::DriverKeepsMapInfo, &streetmap::ReadLineLayer};
