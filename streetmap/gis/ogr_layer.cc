/*
 * Turns street records into the bytes of a vector file through GDAL, and reads a line layer of a
 * GDAL dataset back into features. The kKnownDrivers table steers both directions: it says how a
 * driver is registered and, for export, which options, field widths and place for the map
 * information it gets. Export settles the coordinate systems, builds the dataset in GDAL's memory
 * file system, closes it and only then takes its files. Import picks a layer, resolves field
 * indexes and systems, sets the filters, then reads, clips and reprojects feature by feature.
 * GdalErrors objects form a stack of handlers, so a failure is heard by the innermost one alive at
 * that moment.
 */
#include "streetmap/gis/ogr_layer.h"

#include "streetmap/gis/georeference.h"
#include "streetmap/gis/ogr_dataset.h"
#include "streetmap/gis/line_shaping.h"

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
constexpr const char* kLocalSrsWkt = kMapUnitsSrsWkt;
// Must equal the name inside kMapUnitsSrsWkt: CompanionWkt compares a local system's name with it
// to tell map units from other local systems.
constexpr char kLocalSrsName[] = "streetmap map units";
// WriteLineLayer puts this before each field name to make a metadata key and ReadMapInfoRow builds
// the same keys, so a change here hides the information in files already written.
constexpr char kMapInfoMetadataPrefix[] = "map_info_";

// Where a format keeps a layer's map information.
enum class MapInfoPlace {
  table,          // a map_info table beside the layer (MapInfoTableOf)
  foreignMember,  // a "map_info" member of the file's own object
  metadata,       // the layer's metadata, offered to formats that do not keep it
};

// A null name marks an unused slot in KnownDriver::layerOptions, which WriteLineLayer passes over.
struct LayerOption {
  const char* name = nullptr;
  const char* value = nullptr;
};

// A list of segments or tiles in a dBase field: as long as the field goes.
constexpr int kListFieldWidth = 254;

// A dBase field's width in bytes of UTF-8: a code page character takes up
// to three.
int DbaseFieldWidth(const FeatureFieldEntry& field) {
  // Eleven characters hold any 32-bit integer with its sign: -2147483648 fills them exactly. The
  // switch is on entries of kFeatureFields alone; the lists and other fields of LayerFields get
  // kListFieldWidth.
  return field.field == FeatureField::name ? 3 * street::kNameMaxLength
         : field.field == FeatureField::zipCode ? 15
         : field.isInteger ? 11 : 6;
}

// What this module knows of a GDAL driver: the only place that names the
// driver of an output format.
struct KnownDriver {
  // Compared without regard to case. It is null only in kOtherDriver, which is not in the table,
  // so KnownByName has no null to compare.
  const char* name = nullptr;             // GDAL's driver name
  // Without the dot. Unused slots are null and have to be skipped in a search.
  const char* extensions[2] = {};         // an output of one of these names picks the driver
  void (*Register)() = nullptr;           // registers it alone; null: with every driver
  const char* formatName = nullptr;       // for messages; null: the driver's name
  LayerOption layerOptions[2] = {};       // always given to CreateLayer
  bool shortFieldNames = false;           // the short names of kFeatureFields
  // A driver with its own widths also limits the list fields: DescribeOutputDriver then reports
  // kListFieldWidth instead of 0.
  int (*FieldWidth)(const FeatureFieldEntry&) = nullptr;  // null: GDAL's own widths
  MapInfoPlace mapInfo = MapInfoPlace::metadata;
  bool needsFile = false;                 // cannot be streamed
  bool binary = true;                     // not for a terminal
  // Only reported, through DescribeOutputDriver. WriteLineLayer itself opens an existing file
  // whenever request.existing is given.
  bool addsToExisting = false;            // adds its layer to an existing file of the format
  bool shapefileSet = false;              // writes a Shapefile's set of files
  // A fact for the caller, passed on by DescribeOutputDriver; nothing here trims a text.
  bool dropsEndBlanks = false;            // texts lose the blanks at either end
  bool lonLatStandard = false;            // RFC 7946 for longitude and latitude on WGS 84, any
                                          // other system named in a "crs" member by its WKT
};
// The formats that are tested, registered alone, which spares loading every
// driver and plugin at each start; then text formats known for the output
// checks only, found by their name alone.
const KnownDriver kKnownDrivers[] = {
    {.name = "GPKG",
     .extensions = {"gpkg"},
     .Register = RegisterOGRGeoPackage,
     .formatName = "a GeoPackage",
     .mapInfo = MapInfoPlace::table,
     .needsFile = true,
     .addsToExisting = true},
    {.name = "GeoJSON",
     .extensions = {"geojson", "json"},
     .Register = RegisterOGRGeoJSON,
     .layerOptions = {{"NATIVE_MEDIA_TYPE", "application/vnd.geo+json"}},
     .mapInfo = MapInfoPlace::foreignMember,
     .binary = false,
     .lonLatStandard = true},
    {.name = "ESRI Shapefile",
     .extensions = {"shp"},
     .Register = RegisterOGRShape,
     .formatName = "a Shapefile",
     .layerOptions = {{"ENCODING", "UTF-8"}},
     .shortFieldNames = true,
     .FieldWidth = DbaseFieldWidth,
     .needsFile = true,
     .shapefileSet = true,
     .dropsEndBlanks = true},
    {.name = "CSV",
     .extensions = {"csv"},
     .Register = RegisterOGRCSV,
     .layerOptions = {{"GEOMETRY", "AS_WKT"}, {"CREATE_CSVT", "YES"}},
     .binary = false},
    {.name = "FlatGeobuf",
     .extensions = {"fgb"},
     .Register = RegisterOGRFlatGeobuf,
     .layerOptions = {{"SPATIAL_INDEX", "NO"}}},  // the index would reorder the features
    {.name = "GeoJSONSeq", .binary = false},
    {.name = "GML", .binary = false},
    {.name = "KML", .binary = false},
    {.name = "GPX", .binary = false},
};
// Any other driver.
const KnownDriver kOtherDriver;

// True once every driver is registered in this process. ReadLineLayer also asks it whether a
// second attempt at opening could find a driver that the first one lacked.
bool allRegistered = false;

void RegisterAll() {
  if (!allRegistered) GDALAllRegister();
  allRegistered = true;
}

// EQUAL ignores case, so "geojson" finds the GeoJSON entry. Null means that the table does not
// know the name, though GDAL still may.
const KnownDriver* KnownByName(const std::string& name) {
  for (const KnownDriver& known : kKnownDrivers) {
    if (EQUAL(known.name, name.c_str())) return &known;
  }
  return nullptr;
}

// The text after the last dot of the last path component, without the dot. "a/b.tar.gz" gives
// "gz"; "maps.d/city" gives "", because its dot stands before the last slash and belongs to a
// directory. A name that ends in a dot gives "" as well.
std::string Extension(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot + 1);
}

// A path without an extension matches no entry, since the table holds no empty extension. Entries
// without extensions, such as GML, are found by name only.
const KnownDriver* KnownByExtension(const std::string& path) {
  std::string extension = Extension(path);
  for (const KnownDriver& known : kKnownDrivers) {
    for (const char* candidate : known.extensions) {
      if (candidate != nullptr && EQUAL(candidate, extension.c_str())) return &known;
    }
  }
  return nullptr;
}

// The reference is to a static object, so it stays valid. An unknown driver gets the defaults of
// KnownDriver: map information in the metadata, binary output, GDAL's own names and widths.
const KnownDriver& KnownOrOther(const std::string& name) {
  const KnownDriver* known = KnownByName(name);
  return known != nullptr ? *known : kOtherDriver;
}

// The names in the table carry their article, so that a message can run "not a GeoPackage that
// GDAL can open". Without one, the driver's name is given back as it came in.
std::string FormatNameOf(const std::string& driverName) {
  const char* name = KnownOrOther(driverName).formatName;
  return name != nullptr ? name : driverName;
}

// Registers what the lookup needs and no more: an entry with Register brings in that driver alone,
// while an entry without it (KML, say) and a name outside the table need every driver. Null when
// GDAL has none of that name. The driver belongs to GDAL's manager and is not to be freed.
GDALDriver* DriverNamed(const std::string& name) {
  const KnownDriver* known = KnownByName(name);
  if (known != nullptr && known->Register != nullptr) {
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
  // The handler gets this object's address as its user data, so the object must not move while it
  // lives; that is why copying is deleted. Handlers nest: while an inner GdalErrors is alive, an
  // outer one hears nothing, and its Failed() does not change. They must end in the reverse order
  // of their making, which scopes see to.
  GdalErrors() {
    CPLErrorReset();
    CPLPushErrorHandlerEx(Handler, this);
  }
  ~GdalErrors() { CPLPopErrorHandler(); }
  GdalErrors(const GdalErrors&) = delete;
  GdalErrors& operator=(const GdalErrors&) = delete;
  bool Failed() const { return !first_.empty(); }
  // The fallback serves the calls that fail without reporting an error text, so the user still
  // gets a reason.
  std::string Message(const std::string& fallback) const {
    return first_.empty() ? fallback : first_;
  }

 private:
  static void CPL_STDCALL Handler(CPLErr level, CPLErrorNum, const char* message) {
    auto* self = static_cast<GdalErrors*>(CPLGetErrorHandlerUserData());
    // The first line only: some messages go on with the text and a caret.
    if (level >= CE_Failure && self->first_.empty() && message != nullptr) {
      // Only the first failure is kept, as first_ is then no longer empty; later ones are ignored.
      self->first_ = std::string(message).substr(0, std::strcspn(message, "\n"));
    }
  }
  std::string first_;
};

// Closing is part of writing: GDAL may complete a file only here. WriteLineLayer therefore resets
// its pointer before it looks at the files.
struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;
// A feature handed out by GetNextFeature belongs to the caller, and GDAL wants it given back
// through its own function, which frees it on the heap it came from.
struct FeatureDeleter {
  void operator()(OGRFeature* feature) const { OGRFeature::DestroyFeature(feature); }
};
using FeaturePtr = std::unique_ptr<OGRFeature, FeatureDeleter>;

// Shared by all the options that name a system; `option` only serves the message. On failure
// GDAL's own text is swallowed and replaced by one that lists the accepted forms.
bool MakeSrs(const std::string& text, const char* option, OGRSpatialReference& srs,
             std::string& error) {
  GdalErrors errors;
  // The limitations keep GDAL from taking the text for a file name or a web address to fetch: it
  // has to be the definition itself.
  if (srs.SetFromUserInput(text.c_str(), OGRSpatialReference::SET_FROM_USER_INPUT_LIMITATIONS_get()) !=
      OGRERR_NONE) {
    error = std::string(option) + " \"" + text +
            "\" is not a coordinate system (an EPSG code, a PROJ string or WKT)";
    return false;
  }
  // EPSG:4326 defines latitude as its first axis. With the traditional order x is longitude and y
  // latitude, as the points here have it; without this line a transformation would take and give
  // the two swapped.
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return true;
}

// Goes by the identifier alone. A system that means the same but carries no EPSG code, or another
// authority's, answers false, and its GeoJSON is then treated like that of any other system.
bool IsWgs84LonLat(const OGRSpatialReference& srs) {
  const char* authority = srs.GetAuthorityName(nullptr);
  const char* code = srs.GetAuthorityCode(nullptr);
  return authority != nullptr && code != nullptr && EQUAL(authority, "EPSG") &&
         std::strcmp(code, "4326") == 0;
}

// The system as one line of WKT, as a Shapefile's .prj holds it: WKT 1
// where it can say the system, else WKT 2. Empty for a street file's map
// units, which are no place on the earth.
std::string CompanionWkt(const OGRSpatialReference& srs) {
  if (srs.IsLocal() && srs.GetName() != nullptr && std::strcmp(srs.GetName(), kLocalSrsName) == 0) return "";
  // A system that WKT 1 cannot express makes the first attempt fail. This object keeps that
  // failure from the caller's GdalErrors, whose Failed() would otherwise refuse a good import at
  // its end.
  GdalErrors quiet;
  for (const char* format : {"FORMAT=WKT1", "FORMAT=WKT2_2019"}) {
    const char* const options[] = {format, "MULTILINE=NO", nullptr};
    char* wkt = nullptr;
    // exportToWkt allocates the text with GDAL's allocator, so it is copied before CPLFree
    // releases it. CPLFree takes null too, which covers an attempt that gave nothing.
    const bool made = srs.exportToWkt(&wkt, options) == OGRERR_NONE && wkt != nullptr && *wkt != '\0';
    std::string text = made ? wkt : "";
    CPLFree(wkt);
    if (made) return text;
  }
  return "";
}

// to_chars without a precision gives the fewest digits that read back as the same double, whatever
// the locale: 0.1 gives "0.1", 250.0 gives "250" and -0.0 gives "-0". From 1e15 on the general
// form may use an exponent, as in "1e+15". ParseReal reads both forms.
std::string FormatReal(double value) {
  char text[64];
  auto format = std::fabs(value) < 1e15 ? std::chars_format::fixed : std::chars_format::general;
  auto result = std::to_chars(text, text + sizeof text, value, format);
  return std::string(text, result.ptr);
}

// Keeps the numbers as JSON numbers and the title as a string; ReadMapInfoRow insists on just
// these types when it reads the member back.
nlohmann::json MapInfoJson(const MapInfoRow& row) {
  nlohmann::json info;
  for (const MapInfoFieldSpec& field : kMapInfoFields) {
    if (field.kind == MapInfoKind::text) {
      info[field.name] = row.title;
    } else {
      info[field.name] = row.values[field.value];
    }
  }
  return info;
}

// A map information field's value as a text: the title, or a number's
// shortest exact text.
std::string MapInfoText(const MapInfoRow& row, const MapInfoFieldSpec& field) {
  return field.kind == MapInfoKind::text ? row.title : FormatReal(row.values[field.value]);
}

// The reals go in as their shortest exact text: a GeoPackage's real column
// keeps a whole value as an integer, which loses the sign of a negative
// zero.
bool WriteMapInfoTable(GDALDataset& dataset, const std::string& tableName, const MapInfoRow& row,
                       std::string& error) {
  // wkbNone makes a table without geometry, which ChooseLayer passes over when it looks for a
  // layer to import. The table belongs to the dataset.
  OGRLayer* table = dataset.CreateLayer(tableName.c_str(), nullptr, wkbNone, nullptr);
  if (table == nullptr) {
    error = "cannot make the map_info table";
    return false;
  }
  for (const MapInfoFieldSpec& entry : kMapInfoFields) {
    OGRFieldDefn field(entry.name, entry.kind == MapInfoKind::integer ? OFTInteger : OFTString);
    if (table->CreateField(&field) != OGRERR_NONE) {
      error = "cannot make the map_info table";
      return false;
    }
  }
  OGRFeature feature(table->GetLayerDefn());
  // The fields were created in the order of kMapInfoFields, so position i in the new table is
  // entry i of that array.
  for (int i = 0; i < kMapInfoFieldCount; ++i) {
    const MapInfoFieldSpec& entry = kMapInfoFields[i];
    if (entry.kind == MapInfoKind::integer) {
      feature.SetField(i, row.values[entry.value]);
    } else {
      feature.SetField(i, MapInfoText(row, entry).c_str());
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
  // The search for an existing member stops at the features, because a street name or other value
  // inside them could hold the same text. If the writer has already named the system, or the text
  // has no "features", nothing is changed.
  std::size_t features = text.find("\"features\"");
  if (features == std::string::npos || text.rfind("\"crs\":", features) != std::string::npos) return;
  std::size_t open = text.find('{');
  if (open == std::string::npos) return;
  char* wkt = nullptr;
  srs.exportToWkt(&wkt);
  // Each inner list is a pair that starts with a string, which the JSON library turns into an
  // object member. dump() escapes the quotation marks that WKT is full of.
  nlohmann::json crs = {{"type", "name"}, {"properties", {{"name", wkt ? wkt : ""}}}};
  CPLFree(wkt);
  // Goes in right after the first brace, so it becomes the first member. The comma at its end is
  // correct because at least "features" follows it.
  text.insert(open + 1, "\n\"crs\": " + crs.dump() + ",");
}

// Sets the feature's field `index`, the layer's field for `field`, to the
// record's value.
void SetFeatureField(OGRFeature& feature, int index, FeatureField field, const FeatureRecord& record) {
  // `index` and `field` are separate because a layer need not hold the fields in the order of the
  // enumerators: the roads schema takes the name alone from them. Each enumerator has its case and
  // there is no default, so a compiler can warn when a new one is not handled.
  switch (field) {
    case FeatureField::segment:
      feature.SetField(index, record.segment);
      return;
    case FeatureField::name:
      feature.SetField(index, record.name.c_str());
      return;
    case FeatureField::nameIndex:
      feature.SetField(index, record.nameIndex);
      return;
    case FeatureField::classNumber:
      feature.SetField(index, record.classNumber);
      return;
    case FeatureField::classLetter:
      feature.SetField(index, record.classLetter.c_str());
      return;
    case FeatureField::firstAddress:
      feature.SetField(index, record.firstAddress);
      return;
    case FeatureField::firstSuffix:
      feature.SetField(index, record.firstSuffix.c_str());
      return;
    case FeatureField::secondAddress:
      feature.SetField(index, record.secondAddress);
      return;
    case FeatureField::secondSuffix:
      feature.SetField(index, record.secondSuffix.c_str());
      return;
    case FeatureField::zipCode:
      feature.SetField(index, record.zipCode.c_str());
      return;
  }
}

// A directory of GDAL's memory file system, removed with all it holds.
class MemoryDirectory {
 public:
  // The memory file system is one for the whole process. The counter gives each object a path of
  // its own (streetmap-1, streetmap-2), so that exports one after another, or two alive together,
  // do not meet in a directory.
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
    // CPLStringList takes over the list and frees it; a null list counts as an empty one.
    CPLStringList names(VSIReadDir(path_.c_str()));
    for (int i = 0; i < names.size(); ++i) {
      std::string name = names[i];
      if (name == "." || name == ".." || name.ends_with("-journal") || name.ends_with("-wal") ||
          name.ends_with("-shm")) {
        continue;
      }
      vsi_l_offset length = 0;
      // With FALSE the buffer stays the property of the memory file system, so the bytes are
      // copied into the string here and the destructor can still remove the file. An entry without
      // a buffer is skipped.
      GByte* data = VSIGetMemFileBuffer((path_ + "/" + name).c_str(), &length, FALSE);
      if (data == nullptr) continue;
      files.push_back({name, std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length))});
    }
    // Fixes the order, so that the result does not depend on how the directory happens to be
    // listed.
    std::sort(files.begin(), files.end(), [](const WrittenFile& a, const WrittenFile& b) { return a.name < b.name; });
    return files;
  }

 private:
  std::string path_;
};

// DeleteLayer wants an index, not a name. Case is ignored, as SQLite ignores it in table names:
// "Streets" and "streets" could not stand side by side. -1 when there is no such layer.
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
  // The new path comes first, then the old one. All changes go into the copy, so the file on disk
  // stays as it was whether the export succeeds or fails.
  if (CPLCopyFile(path.c_str(), request.existing.c_str()) != 0) {
    error = errors.Message("cannot be read");
    return nullptr;
  }
  // Only the requested driver may open the copy, so a file of another format is refused rather
  // than extended by whichever driver recognises it.
  const char* const drivers[] = {request.driverName.c_str(), nullptr};
  DatasetPtr dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, drivers));
  if (!dataset) {
    error = "not " + FormatNameOf(request.driverName) + " that GDAL can open; name another file";
    return nullptr;
  }
  // The index is looked up anew for each name, because deleting the first layer shifts the ones
  // after it. Without --overwrite either name is enough to refuse, even a map information table
  // left without its layer.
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

// A name that has an extension is kept. Otherwise the driver's preferred extension is added, or
// the first of its list: "town" with a driver for "gpkg" becomes "town.gpkg". A driver that states
// none leaves the name bare.
std::string InMemoryName(const std::string& fileName, GDALDriver& driver) {
  if (!Extension(fileName).empty()) return fileName;
  const char* extension = driver.GetMetadataItem(GDAL_DMD_EXTENSION);
  if (extension == nullptr || *extension == '\0') {
    const char* extensions = driver.GetMetadataItem(GDAL_DMD_EXTENSIONS);
    CPLStringList list(CSLTokenizeString(extensions != nullptr ? extensions : ""));
    // The list is destroyed at the end of this block. CPLSPrintf copies its first entry into a
    // buffer of GDAL's that outlives the block, so the pointer can still be used below.
    extension = list.size() > 0 ? CPLSPrintf("%s", list[0]) : "";
  }
  return *extension == '\0' ? fileName : fileName + "." + extension;
}

}  // namespace

// Settles the driver in three steps: the name given with -f, then the extension in kKnownDrivers,
// then the extension lists of all of GDAL's drivers. The first step that applies decides; a name
// given with -f does not fall back on the extension.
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
    // Takes the first suitable driver in the order of registration. An empty extension keeps the
    // loop from running at all, so a path such as "out" ends in the message that asks for -f.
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
  // The loop above has checked this already, but a driver named with -f has not been through it: a
  // raster format, such as PNG, is turned away here.
  if (driver->GetMetadataItem(GDAL_DCAP_VECTOR) == nullptr ||
      driver->GetMetadataItem(GDAL_DCAP_CREATE) == nullptr) {
    error = std::string("-f ") + driver->GetDescription() + ": not a vector format GDAL can create";
    return false;
  }
  // Gives back GDAL's own spelling, so "-f geojson" is passed on as "GeoJSON".
  driverName = driver->GetDescription();
  return true;
}

// Reads the table only and needs no driver registered, so it can be asked before any GDAL work. An
// unknown name gets the cautious defaults, binary among them.
OutputDriverTraits DescribeOutputDriver(const std::string& driverName) {
  const KnownDriver& known = KnownOrOther(driverName);
  OutputDriverTraits traits;
  traits.formatName = FormatNameOf(driverName);
  traits.needsFile = known.needsFile;
  traits.binary = known.binary;
  traits.addsToExisting = known.addsToExisting;
  traits.shapefileSet = known.shapefileSet;
  traits.dropsEndBlanks = known.dropsEndBlanks;
  // Metadata does not count as kept: it is offered to the driver, and many formats drop it without
  // an error.
  traits.keepsMapInfo = known.mapInfo != MapInfoPlace::metadata;
  traits.listFieldWidth = known.FieldWidth != nullptr ? kListFieldWidth : 0;
  return traits;
}

// A separate table for each layer lets several exports share one GeoPackage: layer "roads" gets
// "roads_map_info", while the layer named kStreetLayerName has the plain name. OpenExisting, the
// writer and the reader all ask here, so they agree on the name.
std::string MapInfoTableOf(const std::string& layerName) {
  return layerName == kStreetLayerName ? std::string(kMapInfoLayerName) : layerName + "_" + kMapInfoLayerName;
}

namespace {

// The fields of a layer beyond export's own.
enum class OwnField { none, segments, tile, classWord };
// When `own` is not none, `field` is only a filler (FeatureField::name) and must not be used to
// look anything up.
struct LayerField {
  FeatureField field;  // for OwnField::none
  OwnField own;
  const char* name;
  const char* shortName;
  bool isInteger;
};
// The order of this list is the order in which the fields are created, and so each entry's
// position is the index that SetLayerField gets. The roads schema has four fields and ignores
// withAddresses; the others have the base fields, the address fields if wanted, and for runs the
// segment list last.
std::vector<LayerField> LayerFields(const LayerExport& request) {
  std::vector<LayerField> fields;
  // Takes a position in kFeatureFields. The roads schema computes it from the enumerator, which
  // holds only while that table stands in the order of FeatureField.
  auto base = [&](int i) {
    const FeatureFieldEntry& entry = kFeatureFields[i];
    fields.push_back({entry.field, OwnField::none, entry.name, entry.shortName, entry.isInteger});
  };
  if (request.schema == LayerExport::Schema::roads) {
    base(static_cast<int>(FeatureField::name));
    fields.push_back({FeatureField::name, OwnField::classWord, "class", "class", false});
    fields.push_back({FeatureField::name, OwnField::tile, "tile", "tile", false});
    fields.push_back({FeatureField::name, OwnField::segments, "segments", "segments", false});
    return fields;
  }
  // Counts from the start of kFeatureFields, so the address fields have to stay behind the first
  // kBaseFieldCount entries.
  const int fieldCount = request.withAddresses ? kFeatureFieldCount : kBaseFieldCount;
  for (int i = 0; i < fieldCount; ++i) base(i);
  if (request.schema == LayerExport::Schema::runs) {
    fields.push_back({FeatureField::name, OwnField::segments, "segments", "segments", false});
  }
  return fields;
}

void SetLayerField(OGRFeature& feature, int index, const LayerField& field, const FeatureRecord& record) {
  switch (field.own) {
    case OwnField::none:
      SetFeatureField(feature, index, field.field, record);
      return;
    case OwnField::segments:
      feature.SetField(index, record.segments.c_str());
      return;
    case OwnField::tile:
      feature.SetField(index, record.tile.c_str());
      return;
    case OwnField::classWord:
      // Number and letter in one word: 3 and "B" give "3B".
      feature.SetField(index, (std::to_string(record.classNumber) + record.classLetter).c_str());
      return;
  }
}

}  // namespace

// Writes the records in their order as one layer. The systems are settled before anything is
// created, and the bytes leave memory only after the dataset has been closed without a failure, so
// an error at any record abandons the whole export rather than leaving half a file.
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
    // The text came from a file, so the message names that file instead of quoting a whole WKT
    // definition.
    if (!request.assignedSrsFile.empty()) {
      error = request.assignedSrsFile + ": not a coordinate system (WKT) that GDAL reads";
    }
    return false;
  }
  // MakeSrs has done this for a given system; the map units, imported directly, still need it.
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
  const KnownDriver& known = KnownOrOther(request.driverName);
  // Only for coordinates reprojected here into EPSG:4326. A layer that --a-srs places there
  // without --t-srs is written without the option.
  const bool rfc7946 = known.lonLatStandard && transformation && IsWgs84LonLat(target);

  // Declared before the dataset, so it is destroyed after it. On an early return GDAL then closes
  // its files while their directory still exists.
  MemoryDirectory memory;
  const std::string path = memory.Path() + "/" + InMemoryName(request.fileName, *driver);
  DatasetPtr dataset;
  if (!request.existing.empty()) {
    dataset = OpenExisting(request, path, error);
    if (!dataset) return false;
  }
  // Stays in force to the end, so that it also hears the failures that GDAL reports while the
  // dataset is being closed.
  GdalErrors errors;
  if (!dataset) dataset.reset(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  if (!dataset) {
    error = errors.Message("GDAL cannot create the file");
    return false;
  }
  CPLStringList options;
  if (rfc7946) options.SetNameValue("RFC7946", "YES");
  std::string nativeData;
  // The GeoJSON writer adds the members of this object to the file's own object, but only if
  // NATIVE_MEDIA_TYPE names the matching type; that option comes from the driver's table entry,
  // set just below. The information has to be ready now, before the layer is created.
  if (known.mapInfo == MapInfoPlace::foreignMember) {
    nativeData = nlohmann::json{{kMapInfoLayerName, MapInfoJson(request.mapInfo)}}.dump();
    options.SetNameValue("NATIVE_DATA", nativeData.c_str());
  }
  for (const LayerOption& option : known.layerOptions) {
    if (option.name != nullptr) options.SetNameValue(option.name, option.value);
  }
  OGRLayer* layer = dataset->CreateLayer(request.layerName.c_str(), &layerSrs, wkbLineString, options.List());
  if (layer == nullptr) {
    error = errors.Message("GDAL cannot create the layer");
    return false;
  }
  const std::vector<LayerField> fields = LayerFields(request);
  for (const LayerField& entry : fields) {
    OGRFieldDefn field(known.shortFieldNames ? entry.shortName : entry.name,
                       entry.isInteger ? OFTInteger : OFTString);
    if (known.FieldWidth != nullptr) {
      // The index is valid only for export's own fields, hence the test of `own` first; all
      // others, class and tile included, take the full list width.
      field.SetWidth(entry.own == OwnField::none ? known.FieldWidth(kFeatureFields[static_cast<int>(entry.field)])
                                                 : kListFieldWidth);
    }
    if (layer->CreateField(&field) != OGRERR_NONE) {
      error = errors.Message(std::string("GDAL cannot create the field ") + entry.name);
      return false;
    }
  }
  // Not every driver has transactions, so a refusal is no error and the writing goes on without
  // one. Where there is one, as in GeoPackage, it spares the database a commit for each feature.
  const bool transaction = dataset->StartTransaction() == OGRERR_NONE;

  // One feature and one line serve all the records, so whatever a record does not set anew would
  // carry over from the one before it.
  OGRFeature feature(layer->GetLayerDefn());
  OGRLineString line;
  std::vector<double> xs, ys;
  for (const FeatureRecord& record : records) {
    xs.clear();
    ys.clear();
    // A record without a line of its own is the straight segment between its two ends.
    if (record.line.empty()) {
      xs = {record.from.x, record.to.x};
      ys = {record.from.y, record.to.y};
    } else {
      for (const Point& p : record.line) {
        xs.push_back(p.x);
        ys.push_back(p.y);
      }
    }
    const int count = static_cast<int>(xs.size());
    // Works in place on all vertices of the record and fails if any of them fails, so no record
    // goes out with some of its vertices still in the old system.
    if (transformation && !transformation->Transform(count, xs.data(), ys.data())) {
      error = "segment " + std::to_string(record.segment) + " cannot be reprojected to --t-srs";
      return false;
    }
    line.setPoints(count, xs.data(), ys.data());
    feature.SetGeometry(&line);
    // CreateFeature notes the id it assigned in the feature. Without this reset the next record
    // would ask for the same id again.
    feature.SetFID(OGRNullFID);
    for (std::size_t i = 0; i < fields.size(); ++i) SetLayerField(feature, static_cast<int>(i), fields[i], record);
    if (layer->CreateFeature(&feature) != OGRERR_NONE) {
      error = errors.Message("GDAL cannot write segment " + std::to_string(record.segment));
      return false;
    }
  }
  // The third place, a foreign member, was dealt with through NATIVE_DATA when the layer was
  // created. The table is written before the commit, so that it and the layer are completed
  // together.
  if (known.mapInfo == MapInfoPlace::table) {
    if (!WriteMapInfoTable(*dataset, MapInfoTableOf(request.layerName), request.mapInfo, error)) return false;
  } else if (known.mapInfo == MapInfoPlace::metadata) {
    for (const MapInfoFieldSpec& field : kMapInfoFields) {
      layer->SetMetadataItem((kMapInfoMetadataPrefix + std::string(field.name)).c_str(),
                             MapInfoText(request.mapInfo, field).c_str());
    }
  }
  // Has to come before the close: work in a transaction that was not committed is not kept.
  if (transaction && dataset->CommitTransaction() != OGRERR_NONE) {
    error = errors.Message("GDAL cannot complete the file");
    return false;
  }
  // Closing writes what GDAL still holds back, so the files are complete only after this. The
  // close gives no result through the pointer; a failure shows only in `errors`.
  dataset.reset();
  if (errors.Failed()) {
    error = errors.Message("");
    return false;
  }
  files = memory.TakeFiles();
  // The dataset's own file first, then the files beside it.
  const std::string own = path.substr(path.rfind('/') + 1);
  // Stable, so the other files keep the order of their names: a.dbf, a.shp, a.shx become a.shp,
  // a.dbf, a.shx. The caller can rely on the first entry being the dataset itself.
  std::stable_partition(files.begin(), files.end(), [&](const WrittenFile& file) { return file.name == own; });
  if (files.empty() || files.front().name != own) {
    error = "GDAL wrote nothing";
    return false;
  }
  // Longitude and latitude on WGS 84 is what a reader of GeoJSON assumes, so that system needs no
  // member of its own.
  if (known.lonLatStandard && !rfc7946 && !IsWgs84LonLat(layerSrs) && files.size() == 1) {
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
constexpr int kListedFields = 20;
// The fields a layer may keep its own ids in, the first found taken:
// OpenStreetMap's exports, GeoJSON's string ids, osm2pgsql and Geofabrik.
constexpr const char* kIdFields[] = {"@id", "id", "osm_id"};

// The layer's fields, for a message: "highway, ref, @id", cut after
// kListedFields.
std::string FieldNames(OGRFeatureDefn& definition) {
  // With 23 fields the text holds the first 20 and ends in ", and 3 more". A layer without fields
  // gives "none".
  std::string names;
  for (int i = 0; i < definition.GetFieldCount(); ++i) {
    if (i == kListedFields) {
      names += ", and " + std::to_string(definition.GetFieldCount() - i) + " more";
      break;
    }
    names += (i ? ", " : "") + street::VisibleValue(definition.GetFieldDefn(i)->GetNameRef());
  }
  return names.empty() ? "none" : names;
}

// An index of -1 stands for a role that has no field; it, an unset field and a null all give the
// default FieldValue. Types other than integers and reals, such as dates and lists, come through
// as GDAL's text for them.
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

// The long name goes first, then the short one, so that a Shapefile written by export is
// recognised as well. -1 when the layer has neither.
int FieldIndex(OGRFeatureDefn& definition, const FeatureFieldEntry& fieldEntry) {
  int index = definition.GetFieldIndex(fieldEntry.name);
  return index >= 0 ? index : definition.GetFieldIndex(fieldEntry.shortName);
}

// A whole text that is a number, as FormatReal writes it.
bool ParseReal(const char* text, double& value) {
  // from_chars stops at the first character that does not fit, so the end has to be checked:
  // "12.5" is taken, while "12.5 m", " 12" and an empty text are refused. It does not depend on
  // the locale's decimal sign.
  const char* end = text + std::strlen(text);
  auto result = std::from_chars(text, end, value);
  return result.ec == std::errc() && result.ptr == end && result.ptr != text;
}

// Relies on kFeatureFields standing in the order of the enumerators.
const FeatureFieldEntry& FieldEntryOf(FeatureField field) { return kFeatureFields[static_cast<int>(field)]; }

// Looks for the map information where export may have put it: a table, then a foreign member, then
// the layer's metadata. The first place found decides. Finding none is no error: the result is
// true and `info` stays as it was. Information that is there but incomplete is an error, and
// `info` is set only once every field has been read.
bool ReadMapInfoRow(GDALDataset& dataset, OGRLayer& layer, std::optional<MapInfoRow>& info,
                    std::string& error) {
  OGRLayer* table = dataset.GetLayerByName(MapInfoTableOf(layer.GetName()).c_str());
  // The layer's own table comes first; the plain name serves a layer that has none of its own.
  if (table == nullptr) table = dataset.GetLayerByName(kMapInfoLayerName);
  if (table != nullptr) {
    // Only the first row counts. A table without rows means no information, and the other places
    // are then not tried.
    table->ResetReading();
    FeaturePtr row(table->GetNextFeature());
    if (!row) return true;
    MapInfoRow values;
    for (const MapInfoFieldSpec& field : kMapInfoFields) {
      int index = row->GetFieldIndex(field.name);
      if (index < 0 || !row->IsFieldSetAndNotNull(index)) {
        error = std::string("its map_info table lacks ") + field.name;
        return false;
      }
      if (field.kind == MapInfoKind::text) {
        values.title = row->GetFieldAsString(index);
      } else if (row->GetFieldDefnRef(index)->GetType() == OFTString) {
        const char* text = row->GetFieldAsString(index);
        if (!ParseReal(text, values.values[field.value])) {
          error = std::string("its map_info table holds \"") + text + "\" for " + field.name +
                  ", not a number";
          return false;
        }
      } else {
        // A real column, as files written before the texts have it.
        values.values[field.value] = row->GetFieldAsDouble(index);
      }
    }
    info = values;
    return true;
  }
  // Filled when the dataset was opened with NATIVE_DATA=YES, as ReadLineLayer does. The parse is
  // told not to throw: text that is not JSON gives a value that is no object and so counts as no
  // map information.
  if (const char* native = layer.GetMetadataItem("NATIVE_DATA", "NATIVE_DATA")) {
    nlohmann::json data = nlohmann::json::parse(native, nullptr, false);
    if (data.is_object() && data.contains(kMapInfoLayerName)) {
      const nlohmann::json& object = data[kMapInfoLayerName];
      MapInfoRow values;
      for (const MapInfoFieldSpec& field : kMapInfoFields) {
        const char* name = field.name;
        const bool isTitle = field.kind == MapInfoKind::text;
        bool good = object.is_object() && object.contains(name) &&
                    (isTitle ? object[name].is_string() : object[name].is_number());
        if (!good) {
          error = std::string("its map_info member lacks ") + name;
          return false;
        }
        if (isTitle) {
          values.title = object[name].get<std::string>();
        } else {
          values.values[field.value] = object[name].get<double>();
        }
      }
      info = values;
    }
    return true;
  }
  // The title's item says that the layer holds the map information.
  const auto title = std::find_if(kMapInfoFields.begin(), kMapInfoFields.end(),
                                  [](const MapInfoFieldSpec& field) { return field.kind == MapInfoKind::text; });
  // Only a null pointer means absence, so an empty title still announces the rest, and from there
  // on each number must be present and readable.
  if (const char* text = layer.GetMetadataItem((kMapInfoMetadataPrefix + std::string(title->name)).c_str())) {
    MapInfoRow values;
    values.title = text;
    for (const MapInfoFieldSpec& field : kMapInfoFields) {
      if (field.kind == MapInfoKind::text) continue;
      const std::string key = kMapInfoMetadataPrefix + std::string(field.name);
      const char* item = layer.GetMetadataItem(key.c_str());
      if (item == nullptr || !ParseReal(item, values.values[field.value])) {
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
  // Registered here because the other drivers may have been registered one by one, without this
  // one. If the scratch layer cannot be made for whatever reason, the filter is refused rather
  // than passed on unchecked.
  RegisterOGRMEM();
  GDALDriver* memory = GetGDALDriverManager()->GetDriverByName("Memory");
  if (memory == nullptr) return false;
  DatasetPtr scratch(memory->Create("", 0, 0, 0, GDT_Unknown, nullptr));
  if (!scratch) return false;
  OGRLayer* layer = scratch->CreateLayer("filter", nullptr, wkbNone, nullptr);
  if (layer == nullptr) return false;
  // Every field is copied with its type, since a filter that names a field the scratch layer lacks
  // would not compile.
  for (int i = 0; i < definition.GetFieldCount(); ++i) {
    if (layer->CreateField(definition.GetFieldDefn(i)) != OGRERR_NONE) return false;
  }
  return layer->SetAttributeFilter(where.c_str()) == OGRERR_NONE;
}

// Every vertex of the layer, in longitude and latitude of `lonLat`, into
// the local metric system of its extent.
bool ProjectToLocalSystem(const OGRSpatialReference& lonLat, LineLayer& layer, std::string& error) {
  // A layer without vertices has no extent to choose a system from; it is left as it is, still
  // marked geographic.
  const Box extent = ExtentOf(layer.features);
  if (extent.empty) return true;
  const LocalSystem local = ChooseLocalSystem(extent);
  OGRSpatialReference target;
  if (!MakeSrs(local.definition, "the local system", target, error)) return false;
  GdalErrors errors;
  if (local.utmZone == 0) {
    // On WGS 84 by its name, which a PROJ string's datum alone does not give.
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    target.CopyGeogCSFrom(&wgs84);
    target.SetProjCS(local.name.c_str());
  }
  std::unique_ptr<OGRCoordinateTransformation> transformation(OGRCreateCoordinateTransformation(&lonLat, &target));
  if (!transformation) {
    error = GdalMessage(errors, "no transformation to " + local.name);
    return false;
  }
  // Every vertex in one call: each call to PROJ costs about as much as a
  // line of twenty vertices.
  std::vector<double> xs;
  std::vector<double> ys;
  for (const SourceFeature& feature : layer.features) {
    for (const std::vector<Point>& line : feature.lines) {
      for (const Point& point : line) {
        xs.push_back(point.x);
        ys.push_back(point.y);
      }
    }
  }
  // One flag for each vertex. The call as a whole fails if any vertex does, and the flags then
  // lead to the feature to name in the message.
  std::vector<int> fine(xs.size(), TRUE);
  if (!xs.empty() && !transformation->Transform(xs.size(), xs.data(), ys.data(), nullptr, fine.data())) {
    // The first feature with a vertex that cannot be projected.
    std::size_t at = 0;
    // `at` counts vertices in the same nesting as the loops that filled xs and ys, so the two stay
    // in step: after a line of 3 vertices, the first vertex of the next line has index 3.
    for (const SourceFeature& feature : layer.features) {
      for (const std::vector<Point>& line : feature.lines) {
        for (std::size_t i = 0; i < line.size(); ++i, ++at) {
          if (!fine[at]) {
            error = "feature " + std::to_string(feature.id) + " cannot be projected into " + local.name;
            return false;
          }
        }
      }
    }
    // For a call that fails without a flag on any vertex.
    error = "the layer cannot be projected into " + local.name;
    return false;
  }
  std::size_t at = 0;
  // The points are written back only after the whole transformation has succeeded, in the order in
  // which they were gathered.
  for (SourceFeature& feature : layer.features) {
    for (std::vector<Point>& line : feature.lines) {
      for (Point& point : line) {
        point = Point{xs[at], ys[at]};
        ++at;
      }
    }
  }
  // Has to come before srsName is replaced two lines below, as it keeps the old name.
  layer.lonLatSystem = layer.srsName;
  layer.localSystem = local.name + " (" + local.definition + ")";
  layer.srsName = local.name;
  layer.srsWkt = CompanionWkt(target);
  layer.geographic = false;
  return true;
}

// A requested name must exist, and the message lists the first few layers if it does not. Without
// a request the street layer is taken if it has geometry, else the first layer with geometry that
// is not the map information. The layer belongs to the dataset and lives no longer than it.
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
    // Only a declared absence of geometry excludes a layer. One of mixed or unknown type passes,
    // and its features are judged one by one as they are read.
    if (layer->GetGeomType() != wkbNone && !EQUAL(layer->GetName(), kMapInfoLayerName)) {
      return layer;
    }
  }
  error = "no layer with geometry";
  return nullptr;
}

// The --bbox box in the layer's system: as given, or with --bbox-srs the
// extent of its outline (densified, so that curved edges count) there.
bool BoxInLayerSystem(const std::string& boxSrs, const OGRSpatialReference* layerSrs, Box& box,
                      std::string& error) {
  if (boxSrs.empty()) return true;
  OGRSpatialReference given;
  if (!MakeSrs(boxSrs, "--bbox-srs", given, error)) return false;
  if (layerSrs == nullptr) {
    error = "no coordinate system to take the box of --bbox-srs into";
    return false;
  }
  GdalErrors errors;
  std::unique_ptr<OGRCoordinateTransformation> transformation(
      OGRCreateCoordinateTransformation(&given, layerSrs));
  Box placed;
  // 21 points are added along each edge, so a curved edge widens the extent as it should. The
  // comparisons are negated so that NaN is refused too, and so is a result whose minimum x exceeds
  // its maximum, which GDAL gives for a box across the antimeridian.
  if (!transformation ||
      !transformation->TransformBounds(box.xMin, box.yMin, box.xMax, box.yMax, &placed.xMin, &placed.yMin,
                                       &placed.xMax, &placed.yMax, 21) ||
      !(placed.xMin < placed.xMax) || !(placed.yMin < placed.yMax)) {
    error = GdalMessage(errors, "the --bbox box cannot be taken from --bbox-srs into the layer's system");
    return false;
  }
  // `placed` was filled field by field, so its flag has to be set by hand.
  placed.empty = false;
  box = placed;
  return true;
}

}  // namespace

// Opens the file, then leaves the work to ReadDatasetLineLayer. The stat comes first so that a
// missing or unreachable file gets the system's own reason instead of GDAL's failure to recognise
// it.
bool ReadLineLayer(const LayerImport& request, LineLayer& result, std::string& error) {
  const std::string& path = request.path;
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  GdalErrors errors;
  if (const KnownDriver* known = KnownByExtension(path); known != nullptr && known->Register != nullptr) {
    known->Register();
  } else {
    RegisterAll();
  }
  // Asks the GeoJSON driver to keep the members outside the features, among which ReadMapInfoRow
  // finds the map information.
  const char* const openOptions[] = {"NATIVE_DATA=YES", nullptr};
  auto open = [&] {
    return DatasetPtr(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                                        openOptions, nullptr));
  };
  DatasetPtr dataset = open();
  // The extension may not match the content: a file named .json can hold a format other than
  // GeoJSON. The second attempt has all drivers, and is left out if the first already had them.
  if (!dataset && !allRegistered) {
    RegisterAll();
    dataset = open();
  }
  if (!dataset) {
    error = path + ": not a vector dataset that GDAL reads";
    return false;
  }
  if (!ReadDatasetLineLayer(*dataset, request, result, error)) return false;
  // The inner reader collects its own failures; this catches those reported while the drivers were
  // registered and the file was opened.
  if (errors.Failed()) {
    error = path + ": " + GdalMessage(errors, "");
    return false;
  }
  return true;
}

// Everything that can be refused without reading (fields, systems, filter, box) is settled before
// the first feature is fetched. The dataset stays the caller's. On false `result` may be partly
// filled and is not to be used.
bool ReadDatasetLineLayer(GDALDataset& dataset, const LayerImport& request, LineLayer& result,
                          std::string& error) {
  const std::string& path = request.path;
  GdalErrors errors;
  OGRLayer* layer = ChooseLayer(dataset, request.layerName, error);
  if (layer == nullptr) {
    error = path + ": " + error;
    return false;
  }
  result = LineLayer{};
  result.layerName = layer->GetName();
  OGRFeatureDefn& definition = *layer->GetLayerDefn();

  // The layer's field index for each role. -1 means that no field fills it, which ValueOf turns
  // into an empty value, so optional roles need no further test.
  std::array<int, kFeatureRoleCount> fields;
  fields.fill(-1);
  auto role = [&](FeatureRole r) -> int& { return fields[static_cast<int>(r)]; };
  // All five fields are needed, under their long or short names. This decides below whether the
  // class is read from two fields or from one, and whether the name index is used.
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
  // Only the default name gets here, so the message lists the fields there are and says which
  // option picks one.
  if (role(FeatureRole::name) < 0) {
    error = path + ": layer " + street::VisibleValue(result.layerName) +
            " has no field name for the street names (its fields: " + FieldNames(definition) +
            "): give the one that holds them with --name-field";
    return false;
  }
  // A field the user names must exist and wins over export's own two fields. Failing both, a field
  // "class" is taken if there is one; its absence is no error.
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
  const int classIndex = role(result.exportSchema && request.classField.empty() ? FeatureRole::classNumber
                                                                                : FeatureRole::classWord);
  if (classIndex >= 0) result.classField = definition.GetFieldDefn(classIndex)->GetNameRef();
  int idIndex = -1;
  for (const char* field : kIdFields) {
    // The condition keeps the first match: with both "@id" and "osm_id" in the layer, "@id" stays.
    if (idIndex < 0) idIndex = definition.GetFieldIndex(field);
  }
  if (idIndex >= 0) result.idField = definition.GetFieldDefn(idIndex)->GetNameRef();
  // The index belongs to export's own name field, so it is left out when another field supplies
  // the names.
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
  // --s-srs takes precedence over the system that the layer states. That one belongs to the layer,
  // so a clone is made before its axis order is changed.
  if (!request.sourceSrs.empty()) {
    source = std::make_unique<OGRSpatialReference>();
    if (!MakeSrs(request.sourceSrs, "--s-srs", *source, error)) return false;
  } else if (const OGRSpatialReference* srs = layer->GetSpatialRef()) {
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
  // The system the vertices will be in once read: the target if they are reprojected, else the
  // source, or null for a layer without one. It points at objects of this function and is used
  // again for the local projection at the end.
  const OGRSpatialReference* placed = transformation ? &target : source.get();
  if (placed != nullptr) {
    result.geographic = placed->IsGeographic();
    result.srsName = placed->GetName() ? placed->GetName() : "";
    result.srsWkt = CompanionWkt(*placed);
  }

  if (!request.where.empty() && (!IsPlainFilter(definition, request.where) ||
                                  layer->SetAttributeFilter(request.where.c_str()) != OGRERR_NONE)) {
    error = "--where \"" + request.where + "\": " + GdalMessage(errors, "not a filter over the layer's fields");
    return false;
  }

  std::optional<Box> clip = request.bbox;
  // The box is brought into the source system, not the target, because the cutting happens before
  // the reprojection. The filter set on the layer only spares reading features away from the box;
  // ClipFeature does the exact cut.
  if (clip) {
    if (!BoxInLayerSystem(request.bboxSrs, source.get(), *clip, error)) {
      error = path + ": layer " + street::VisibleValue(result.layerName) + ": " + error;
      return false;
    }
    layer->SetSpatialFilterRect(clip->xMin, clip->yMin, clip->xMax, clip->yMax);
  }

  layer->ResetReading();
  // A count that the layer knows without reading, for the progress.
  const GIntBig total = layer->GetFeatureCount(FALSE);
  // Room for every feature at once where the layer knows how many (a
  // layer of 100,000 segments otherwise moves its features a dozen times).
  if (total > 0 && !clip) result.features.reserve(static_cast<std::size_t>(total));
  GIntBig done = 0;
  std::vector<double> xs;
  std::vector<double> ys;
  while (FeaturePtr feature{layer->GetNextFeature()}) {
    SourceFeature source;
    source.id = feature->GetFID();
    auto addLine = [&](const OGRLineString& line) {
      int count = line.getNumPoints();
      std::vector<Point> points(count);
      for (int i = 0; i < count; ++i) points[i] = Point{line.getX(i), line.getY(i)};
      source.lines.push_back(std::move(points));
    };
    const OGRGeometry* geometry = feature->GetGeometryRef();
    // Flattening drops the Z and M variants, so a line with heights counts as a line; only its x
    // and y are kept.
    OGRwkbGeometryType type = geometry ? wkbFlatten(geometry->getGeometryType()) : wkbNone;
    if (type == wkbLineString) {
      addLine(*geometry->toLineString());
    } else if (type == wkbMultiLineString) {
      for (const OGRLineString* part : *geometry->toMultiLineString()) addLine(*part);
    } else {
      // Kept with its geometry's name rather than dropped, so that the mapping can refuse it by
      // its id.
      source.hasLineGeometry = false;
      source.geometryName = geometry ? OGRGeometryTypeToName(geometry->getGeometryType())
                                     : "feature without geometry";
    }
    // Cut in the layer's own system, before any reprojection bends the edges.
    if (clip) {
      ClipFeature(source, *clip);
      // A line feature with no part left in the box is left out. One without line geometry has no
      // lines either, hence the first condition, which lets it through.
      if (source.hasLineGeometry && source.lines.empty()) continue;
    }
    bool placedWell = true;
    for (std::vector<Point>& points : source.lines) {
      if (!transformation || points.empty()) continue;
      const int count = static_cast<int>(points.size());
      xs.resize(count);
      ys.resize(count);
      for (int i = 0; i < count; ++i) {
        xs[i] = points[i].x;
        ys[i] = points[i].y;
      }
      // In place and a line at a time, with xs and ys reused for every line. One failed vertex
      // fails the import, so no line is kept with a part of its vertices moved.
      if (!transformation->Transform(count, xs.data(), ys.data())) {
        placedWell = false;
        break;
      }
      for (int i = 0; i < count; ++i) points[i] = Point{xs[i], ys[i]};
    }
    if (!placedWell) {
      error = path + ": feature " + std::to_string(source.id) +
              " cannot be reprojected to --t-srs";
      return false;
    }
    for (int r = 0; r < kFeatureRoleCount; ++r) source.values[r] = ValueOf(*feature, fields[r]);
    if (idIndex >= 0 && feature->IsFieldSetAndNotNull(idIndex)) {
      // The field's name and its value, for example "osm_id 1234", so that a message can name the
      // feature as its source does.
      source.sourceId = result.idField + " " + feature->GetFieldAsString(idIndex);
    }
    result.features.push_back(std::move(source));
    if (total > 0 && request.progress) request.progress(static_cast<double>(++done) / static_cast<double>(total));
  }
  // Whether --where can leave out what is not a line: drivers that hand the
  // filter to their SQL engine (GeoPackage) know no OGR_GEOMETRY. Tried
  // after the read, with its own errors, and only when it matters.
  const bool otherGeometries = std::any_of(result.features.begin(), result.features.end(),
                                           [](const SourceFeature& f) { return !f.hasLineGeometry; });
  if (otherGeometries) {
    // Being the innermost handler, it keeps the trial's failures out of `errors`, which would
    // otherwise fail the import below.
    GdalErrors probe;
    // Some fail only when the first feature is asked for.
    if (layer->SetAttributeFilter(kLinesOnlyFilter) == OGRERR_NONE) {
      layer->ResetReading();
      FeaturePtr first{layer->GetNextFeature()};
      result.geometryFilter = !probe.Failed();
    }
    // Takes the trial filter off. The features have been read by now, so the --where filter it
    // replaced is not put back.
    layer->SetAttributeFilter(nullptr);
  }
  // Waits until all features are in, because the local system is chosen from their common extent.
  // `geographic` is set only where `placed` is not null, so the dereference holds.
  if (request.projectLonLat && result.geographic && !ProjectToLocalSystem(*placed, result, error)) {
    error = path + ": " + error;
    return false;
  }
  if (!ReadMapInfoRow(dataset, *layer, result.mapInfo, error)) {
    error = path + ": " + error;
    return false;
  }
  // GetNextFeature gives null for a read error just as for the end of the layer. Without this
  // check a layer cut short in the middle would pass for a complete one.
  if (errors.Failed()) {
    error = path + ": " + GdalMessage(errors, "");
    return false;
  }
  return true;
}

// Makes the helper of the unnamed namespace available outside, so that both users write numbers in
// the same exact form.
std::string MapInfoFieldText(const MapInfoRow& row, const MapInfoFieldSpec& field) {
  return MapInfoText(row, field);
}

void SetRecordField(OGRFeature& feature, int index, FeatureField field, const FeatureRecord& record) {
  SetFeatureField(feature, index, field, record);
}

}  // namespace streetmap
